/*
 * Provides the file helpers the tool commands share: checking an output path, loading frames, and
 * choosing an LED layout. LoadFrames reads the LED count from the first frame header when none is
 * given, then fills a FrameStore of that width. ChooseLayout settles the layout from --layout, or
 * from a layout file next to the first input that has a configuration file. LayoutChoice::For then
 * builds the final layout once the real LED count is known.
 */
#include "ToolFiles.h"

#include "ToolArgs.h"

#include "layout/LayoutFile.h"
#include "model/Errors.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/IniKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The LED count of the first frame of the open input, or nullopt when it does not start with a frame
// header. The header's bytes are read and put back, so a pipe loses nothing.
std::optional<int> FirstFrameLeds(QFile& file) {
    char header[4];
    qint64 got = 0;
    // The loop repeats because a pipe may deliver fewer bytes than asked for; it stops at end or
    // on error.
    while (got < 4) {
        const qint64 n = file.read(header + got, 4 - got);
        if (n <= 0)
            break;
        got += n;
    }
    // The bytes are put back in reverse order so that the next read sees them in their original
    // order.
    for (qint64 i = got - 1; i >= 0; --i)
        file.ungetChar(header[i]);
    if (got != 4 || static_cast<std::uint8_t>(header[0]) != 0xC9 ||
        static_cast<std::uint8_t>(header[1]) != 0xDA)
        return std::nullopt;
    // The third and fourth bytes form a big-endian number that is divided by three: 0x00 0xB4
    // gives 180, which gives 60.
    return (static_cast<std::uint8_t>(header[2]) * 256 + static_cast<std::uint8_t>(header[3])) / 3;
}

} // namespace

// Problems reported by CheckFile come first. The device and inode test then catches the input
// under another name or link; it is skipped when no input status is given.
void CheckOutput(const QString& out, const struct stat* input) {
    const FileCheck check = CheckFile(out);
    if (!check.Problem.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, check.Problem));
    struct stat target {};
    if (input && check.Exists && ::stat(QFile::encodeName(check.Path).constData(), &target) == 0 &&
        input->st_dev == target.st_dev && input->st_ino == target.st_ino)
        throw OutputError(
            QStringLiteral("cannot write %1: it is the input file; give another output").arg(out));
}

void CheckOutput(const QString& out, const QFile& input) {
    struct stat in {};
    // When fstat fails, only the path checks of CheckFile apply.
    CheckOutput(out, ::fstat(input.handle(), &in) == 0 ? &in : nullptr);
}

FrameStore LoadFrames(QFile& file, int leds, int colorOrder) {
    const QString path = file.fileName();
    // A count of 0 means "take it from the first frame". A count above 256 is cut to 256 with a
    // warning on Err.
    if (leds == 0) {
        const std::optional<int> first = FirstFrameLeds(file);
        if (!first)
            throw InputError(QStringLiteral("%1 holds no complete frame").arg(path));
        if (*first < 1)
            throw InputError(QStringLiteral("the first frame of %1 holds no LEDs; give --leds N").arg(path));
        if (*first > 256)
            Err() << "kelvorn_tool: the first frame holds " << *first << " LEDs; using 256\n";
        leds = std::min(*first, 256);
    }
    FrameStore store(leds, 1);
    Tp2LoadResult result;
    try {
        result = LoadTp2(file, store, colorOrder);
    } catch (const KelvornError& e) {
        throw InputError(QStringLiteral("cannot read %1: %2").arg(path, e.Message()));
    }
    if (result.Frames == 0)
        throw InputError(QStringLiteral("%1 holds no complete frame").arg(path));
    return store;
}

LedLayout LayoutChoice::For(int leds) const {
    leds = std::clamp(leds, 1, LedLayout::MaxLeds);
    // A strip or column is parsed again at the real length; ChooseLayout has already accepted this
    // text at one LED.
    if (!Text.isEmpty() && LayoutTextTakesLength(Text))
        return *ParseLayoutText(Text, leds);
    if (Layout)
        return *Layout;
    // With no layout given or found, a strip of the clamped LED count is used.
    return *LedLayout::Strip(leds);
}

// With --layout, the text is parsed once to check it. A missing layout file gives InputError, and
// any other problem gives UsageError. A strip or column with no --leds count is then dropped, so
// For builds it at the real length. A fixed-size layout must match a --leds count when one is
// given.
LayoutChoice ChooseLayout(const ToolArguments& args, const QStringList& files, int leds) {
    LayoutChoice choice;
    choice.Text = args.Options.value(QStringLiteral("layout")).trimmed();
    if (args.Options.contains(QStringLiteral("layout"))) {
        if (choice.Text.isEmpty())
            throw UsageError(
                QStringLiteral("--layout needs a LAYOUT: strip, column, matrix:WxH, ring:N or map:FILE"));
        const bool takesLength = LayoutTextTakesLength(choice.Text);
        QString error;
        LayoutTextProblem problem = LayoutTextProblem::None;
        // A strip or column is checked at one LED until its length is known.
        choice.Layout = ParseLayoutText(choice.Text, std::max(leds, 1), &error, &problem);
        if (!choice.Layout) {
            if (problem == LayoutTextProblem::File)
                throw InputError(QStringLiteral("--layout: ") + error);
            throw UsageError(QStringLiteral("--layout: ") + error);
        }
        if (takesLength && leds <= 0)
            choice.Layout.reset();
        if (!takesLength && leds > 0 && choice.Layout->LedCount() != leds)
            throw UsageError(
                QStringLiteral("--layout %1 has %2, but --leds says %3; leave --leds out or make "
                               "them agree")
                    .arg(choice.Text, Plural(choice.Layout->LedCount(), "LED", "LEDs"))
                    .arg(leds));
        return choice;
    }
    // Without --layout, only the first input whose folder holds the configuration file is used,
    // even when that folder has no layout file. A layout of the Strip kind is left out, so For
    // makes a strip of the real length.
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!QFileInfo(QDir(folder).filePath(IniKeys::ConfigFileName)).isFile())
            continue;
        const LayoutFile::Result read = LayoutFile::Read(folder);
        if (!read.Error.isEmpty())
            throw InputError(read.Error);
        if (!read.Missing && read.Layout.Kind() != LedLayout::Category::Strip)
            choice.Layout = read.Layout;
        break;
    }
    return choice;
}
