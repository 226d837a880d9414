/*
 * Stores and restores a window's placement in the Main section of the settings. Each rectangle is
 * written twice: under a key suffixed with the desktop size and under the plain key. Reading
 * prefers the suffixed key, so each desktop size keeps its own rectangles and falls back to the
 * last one written. Every value read back is optional. DecideRestore then uses the stored values,
 * the current pixel density and the screen rectangles to choose whether to apply the position and
 * which show state to use.
 */
#include "workspace/Placement.h"

#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/IntText.h"

#include <algorithm>
#include <climits>

QString PlacementSizeSuffix(QSize desktop) {
    // A 1920 by 1080 desktop gives "(1920x1080)" and so the key "NormPos(1920x1080)".
    return QStringLiteral("(%1x%2)").arg(desktop.width()).arg(desktop.height());
}

QString FormatFour(const std::array<int, 4>& values) {
    return QStringLiteral("%1,%2,%3,%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
}

std::optional<std::array<int, 4>> ParseFour(const QString& text) {
    // "1, 2, 3, 4" is accepted because each part is trimmed; three or five parts are rejected.
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> values{};
    for (int i = 0; i < 4; ++i) {
        const auto v = ParseInt(parts[i].trimmed());
        if (!v)
            return std::nullopt;
        // One part that is not an integer rejects the whole text.
        values[static_cast<std::size_t>(i)] = *v;
    }
    return values;
}

void WritePlacement(IniImage& ini, const WindowPlacement& p, QSize desktop) {
    using namespace IniKeys;
    const QString suffix = PlacementSizeSuffix(desktop);
    ini.WriteString(SecMain, FormVersion, QString::number(p.FormVersion));
    ini.WriteString(SecMain, ShowCmd, QString::number(p.ShowCmd));
    ini.WriteString(SecMain, Flags, QString::number(p.Flags));
    ini.WriteString(SecMain, PixelsPerInch, QString::number(p.PixelsPerInch));
    ini.WriteString(SecMain, MinMaxPos + suffix, FormatFour(p.MinMaxPos));
    ini.WriteString(SecMain, MinMaxPos, FormatFour(p.MinMaxPos));
    ini.WriteString(SecMain, NormPos + suffix, FormatFour(p.NormPos));
    ini.WriteString(SecMain, NormPos, FormatFour(p.NormPos));
}

void WritePlacement(IniFile& ini, const WindowPlacement& placement, QSize desktop) {
    // A single Update writes all eight keys with one reload check and one flush.
    ini.Update([&](IniImage& image) { WritePlacement(image, placement, desktop); });
}

namespace {

std::optional<int> ReadInt(const IniImage& ini, const QString& key) {
    if (!ini.HasKey(IniKeys::SecMain, key))
        return std::nullopt;
    // An absent key and a text that is not an integer both give no value.
    return ParseInt(ini.ReadString(IniKeys::SecMain, key, QString()));
}

std::optional<std::array<int, 4>> ReadFour(const IniImage& ini, const QString& key, const QString& suffix) {
    const QString sized = key + suffix;
    // The suffixed key wins when present; otherwise the plain key is used, whichever desktop size
    // wrote it.
    const QString& name = ini.HasKey(IniKeys::SecMain, sized) ? sized : key;
    if (!ini.HasKey(IniKeys::SecMain, name))
        return std::nullopt;
    return ParseFour(ini.ReadString(IniKeys::SecMain, name, QString()));
}

bool OnSomeScreen(const QList<QRect>& screens, QPoint point) {
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QRect& r) { return r.contains(point); });
}

} // namespace

StoredPlacement ReadPlacement(const IniImage& ini, QSize desktop) {
    using namespace IniKeys;
    const QString suffix = PlacementSizeSuffix(desktop);
    StoredPlacement s;
    s.FormVersion = ReadInt(ini, FormVersion);
    s.ShowCmd = ReadInt(ini, ShowCmd);
    s.Flags = ReadInt(ini, Flags);
    s.PixelsPerInch = ReadInt(ini, PixelsPerInch);
    s.MinMaxPos = ReadFour(ini, MinMaxPos, suffix);
    s.NormPos = ReadFour(ini, NormPos, suffix);
    return s;
}

// Codes not listed here, such as 0 or 4, give Keep.
ShowState ShowStateFromCmd(int showCmd) {
    switch (showCmd) {
    case 1:
    case 5:
    case 9:
        return ShowState::Normal;
    case 2:
    case 6:
    case 7:
        return ShowState::Minimized;
    case 3:
        return ShowState::Maximized;
    default:
        return ShowState::Keep;
    }
}

RestoreDecision DecideRestore(const StoredPlacement& stored, int currentPpi, const QList<QRect>& screens) {
    RestoreDecision d;
    // A negative stored FormVersion returns the default decision unchanged; a missing version
    // counts as 0.
    if (stored.FormVersion.value_or(0) < 0)
        return d;
    // The position is used only when the stored pixel density matches the current one or none is
    // stored. A stored 144 against a current 96 skips the position, but the show state still
    // applies.
    if (stored.NormPos && stored.PixelsPerInch.value_or(currentPpi) == currentPpi) {
        const auto& [left, top, right, bottom] = *stored.NormPos;
        // right - 1 and bottom - 1 are taken in 64 bits so stored extremes cannot overflow.
        const qint64 lastX = qint64(right) - 1;
        const qint64 lastY = qint64(bottom) - 1;
        // The check fails only when a stored right or bottom is INT_MIN. It ensures the corner
        // converts back to int unchanged.
        const bool inRange = lastX >= INT_MIN && lastY >= INT_MIN;
        // The top-left corner and the inner bottom-right corner must each lie on some screen, not
        // necessarily the same one.
        if (left < right && inRange && OnSomeScreen(screens, QPoint(left, top)) &&
            OnSomeScreen(screens, QPoint(int(lastX), int(lastY)))) {
            d.ApplyPosition = true;
            d.Position = QPoint(left, top);
            if (stored.MinMaxPos)
                d.MinimizedPosition = QPoint((*stored.MinMaxPos)[0], (*stored.MinMaxPos)[1]);
        }
    }
    if (stored.ShowCmd)
        d.State = ShowStateFromCmd(*stored.ShowCmd);
    return d;
}

std::optional<QPoint> FrameCorrection(QPoint wanted, const QRect& frame, const QRect& client) {
    // A correction is returned only when the frame missed the wanted point but the client area
    // landed on it. For wanted (100,100), frame at (92,69) and client at (100,100), the result is
    // (108,131).
    if (frame.topLeft() == wanted || client.topLeft() != wanted)
        return std::nullopt;
    return wanted + (client.topLeft() - frame.topLeft());
}
