// Reads the window placement from an arbitrary settings file, decides the restore against a few
// screen layouts, writes the placement back and checks that it reads back unchanged (for one of the
// two desktop sizes, picked by the input's length).
//
// Input: Latin-1 text of the settings file (section "Main" and anything else).
#include "workspace/IniImage.h"
#include "workspace/IniKeys.h"
#include "workspace/Placement.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_placement: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

bool OnScreen(const QList<QRect>& screens, QPoint p) {
    for (const QRect& r : screens)
        if (r.contains(p))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const IniImage ini = IniImage::Parse(text);
    const QList<QList<QRect>> layouts{
        {},
        {QRect(0, 0, 1920, 1080)},
        {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)},
        {QRect(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647)},
    };

    const QSize desktops[] = {QSize(1920, 1080), QSize(800, 600)};
    const QSize roundTripDesktop = desktops[size % 2];
    for (const QSize desktop : desktops) {
        const StoredPlacement stored = ReadPlacement(ini, desktop);
        for (const QList<QRect>& screens : layouts) {
            for (const int ppi : {96, 120}) {
                const RestoreDecision d = DecideRestore(stored, ppi, screens);
                if (d.ApplyPosition) {
                    Check(stored.NormPos.has_value() && stored.FormVersion.value_or(0) >= 0,
                          "position applied without a stored rectangle");
                    Check(stored.PixelsPerInch.value_or(ppi) == ppi, "position applied at another ppi");
                    const auto& n = *stored.NormPos;
                    Check(n[0] < n[2] && d.Position == QPoint(n[0], n[1]), "applied position");
                    Check(OnScreen(screens, d.Position), "applied position off every screen");
                } else {
                    Check(!d.MinimizedPosition.has_value(), "minimized position without a position");
                }
                if (stored.FormVersion.value_or(0) < 0)
                    Check(!d.ApplyPosition && d.State == ShowState::Keep, "negative version restored");
            }
        }

        // Write back what was read (defaults where nothing valid was stored) and read it again, for
        // the desktop the input's length picks: a round trip costs as much as everything above.
        if (desktop != roundTripDesktop)
            continue;
        WindowPlacement p;
        p.FormVersion = stored.FormVersion.value_or(p.FormVersion);
        p.ShowCmd = stored.ShowCmd.value_or(p.ShowCmd);
        p.Flags = stored.Flags.value_or(p.Flags);
        p.PixelsPerInch = stored.PixelsPerInch.value_or(p.PixelsPerInch);
        p.MinMaxPos = stored.MinMaxPos.value_or(p.MinMaxPos);
        p.NormPos = stored.NormPos.value_or(p.NormPos);
        Check(ParseFour(FormatFour(p.NormPos)) == std::optional(p.NormPos), "four values do not round-trip");

        IniImage written = ini;
        WritePlacement(written, p, desktop);
        const QStringList sectionsBefore = ini.Sections();
        const IniImage back = IniImage::Parse(written.ToText());
        const StoredPlacement again = ReadPlacement(back, desktop);
        Check(again.FormVersion == p.FormVersion && again.ShowCmd == p.ShowCmd && again.Flags == p.Flags &&
                  again.PixelsPerInch == p.PixelsPerInch && again.MinMaxPos == std::optional(p.MinMaxPos) &&
                  again.NormPos == std::optional(p.NormPos),
              "placement does not read back");
        const QStringList sectionsAfter = back.Sections();
        Check(sectionsAfter.mid(0, sectionsBefore.size()) == sectionsBefore, "other sections moved");
        for (const QString& section : sectionsBefore) {
            if (section.compare(IniKeys::SecMain, Qt::CaseInsensitive) == 0)
                continue;
            for (const QString& key : ini.SectionKeys(section))
                Check(back.ReadString(section, key, QString()) == ini.ReadString(section, key, QString()),
                      "a key outside Main changed");
        }
    }
    return 0;
}
