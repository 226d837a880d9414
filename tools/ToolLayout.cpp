// kelvorn_tool layout: shows where the LEDs of a layout sit, converts map files and reads or writes a
// workspace's layout file (never its _CONFIG_).

#include "ToolArgs.h"

#include "layout/LayoutFile.h"
#include "layout/LedMaps.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "layout/LayoutText.h"
#include "workspace/IniImage.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The layout help, printed for "layout --help". The four actions it lists match the branches of
// RunLayout.
const char* const LayoutHelp = R"(Usage: kelvorn_tool layout show LAYOUT|FILE|WORKSPACE [--leds N]
       kelvorn_tool layout convert IN OUT [--to ledmap|coordinates|csv]
       kelvorn_tool layout get WORKSPACE
       kelvorn_tool layout set WORKSPACE LAYOUT|FILE [--leds N]

show     prints each place of the layout with the number of the LED sitting there (gaps as dots), so
         LED 0 and the run of the strip can be seen; a ring prints its LEDs' angles.
convert  converts a map file between WLED's ledmap.json, a JSON list of [x, y] and CSV "index,x,y".
         The format of OUT comes from --to, else from its name: .csv is CSV, a .json whose name
         holds "ledmap" is a ledmap, any other .json a coordinate list. A map the target cannot
         hold (a ledmap of places off the grid, a coordinate list with LEDs without a place) is
         refused and nothing is written.
get      prints the workspace's layout ("strip of N LEDs" without a layout file).
set      writes the workspace's layout file (kelvorn-layout.json); _CONFIG_ is left untouched.

LAYOUT is strip, column or matrix:WxH with ,tl ,tr ,bl or ,br (LED 0's corner), ,h or ,v (rows or
columns first) and ,zigzag or ,rows; ring:N (N LEDs on a circle); or map:FILE (a map file,
format from its extension or content), as preview, import and generate take it. FILE is a map
file or a layout file.

Options:
  --leds N   LEDs of a strip or column LAYOUT, 1..256 (default: the workspace's LED count for set,
             else 16)
  --to F     format of OUT: ledmap, coordinates or csv

Exit codes: 0 success, 1 input unreadable or refused, 2 wrong arguments, 3 output cannot be written.
)";

// A folder counts as a workspace only when _CONFIG_ inside it is a regular file. A folder named
// _CONFIG_ does not count.
bool IsWorkspace(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(IniKeys::ConfigFileName)).isFile();
}

// Reads a map or layout file. A read failure is an input error, exit code 1, and carries the
// reader's own message.
LedLayout ReadMap(const QString& path) {
    QString error;
    auto layout = ReadLayoutFile(path, &error);
    if (!layout)
        throw InputError(error);
    return *layout;
}

// An unreadable map:FILE is an input problem, exit code 1. Any other bad LAYOUT text is a usage
// error, exit code 2.
LedLayout FromLayoutText(const QString& text, int leds) {
    QString error;
    LayoutTextProblem problem = LayoutTextProblem::None;
    auto layout = ParseLayoutText(text, leds, &error, &problem);
    if (!layout) {
        if (problem == LayoutTextProblem::File)
            throw InputError(error);
        throw UsageError(error);
    }
    return *layout;
}

// A workspace's LED count as _CONFIG_ gives it (16 when it cannot be read).
int ConfigLeds(const QString& folder) {
    // _CONFIG_ is read only as a regular file of at most 1 MiB. A missing or refused file, or a
    // parse failure of any kind, falls back to 16 LEDs.
    const ReadResult read =
        ReadRegularFile(QDir(folder).filePath(IniKeys::ConfigFileName), 1024 * 1024, folder);
    if (!read.Error.isEmpty() || read.Missing)
        return 16;
    try {
        return ConfigReader(IniImage::Parse(QString::fromLatin1(read.Bytes))).LedCount();
    } catch (...) {
        return 16;
    }
}

// Refuses a folder that is no workspace. A broken layout file is an input error. When missing is
// given it reports whether the layout file is absent, and in that case the returned layout is
// ignored by "get".
LedLayout WorkspaceLayout(const QString& folder, bool* missing = nullptr) {
    if (!IsWorkspace(folder))
        throw InputError(
            QStringLiteral("%1 is no workspace (it has no %2)").arg(folder, IniKeys::ConfigFileName));
    const LayoutFile::Result result = LayoutFile::Read(folder);
    if (!result.Error.isEmpty())
        throw InputError(result.Error);
    if (missing)
        *missing = result.Missing;
    return result.Layout;
}

// LAYOUT, a map or layout file, or a workspace folder.
LedLayout LayoutOf(const QString& what, int leds) {
    const QFileInfo info(what);
    if (info.isDir())
        return WorkspaceLayout(what);
    if (info.isFile())
        return ReadMap(what);
    return FromLayoutText(what, leds);
}

void PrintPicture(const LedLayout& layout) {
    // A ring prints each LED's angle with one decimal. For example, LED 5 at 75 degrees prints "
    // 5: 75.0 degrees".
    if (layout.Kind() == LedLayout::Category::Ring) {
        for (int i = 0; i < layout.LedCount(); ++i)
            Out() << QStringLiteral("%1: %2 degrees\n")
                         .arg(i, 3)
                         .arg(layout.RingParameters().AngleOf(i), 0, 'f', 1);
        return;
    }
    // A layout that is not a grid prints each LED's coordinates, or "no place" for an LED the map
    // does not place.
    if (!layout.IsGrid()) {
        for (int i = 0; i < layout.LedCount(); ++i) {
            const auto place = layout.Place(i);
            Out() << QStringLiteral("%1: ").arg(i, 3)
                  << (place ? QStringLiteral("%1, %2").arg(place->x()).arg(place->y())
                            : QStringLiteral("no place"))
                  << '\n';
        }
        return;
    }
    // The column width is the digit count of the highest LED number: 64 LEDs give "63", so 2
    // characters. The max keeps a layout without LEDs at width 1.
    const int width = int(QString::number(std::max(0, layout.LedCount() - 1)).size());
    const GridSize grid = layout.Grid();
    // Rows print in the grid's row order. A cell without an LED shows a dot padded to the same
    // width.
    for (int row = 0; row < grid.Rows; ++row) {
        QStringList cells;
        for (int column = 0; column < grid.Columns; ++column) {
            const auto led = layout.LedAt({column, row});
            cells << (led ? QString::number(*led) : QStringLiteral(".")).rightJustified(width);
        }
        Out() << cells.join(QLatin1Char(' ')) << '\n';
    }
}

// CSV output cannot be refused, so no error is collected for it. A ledmap or coordinate list the
// layout cannot be written as becomes an InputError, before anything is written. The text returned
// is WriteFileSafely's error, empty on success.
QString WriteMap(const LedLayout& layout, const QString& out, const QString& format) {
    QString error;
    std::optional<QByteArray> bytes;
    if (format == QLatin1String("csv"))
        bytes = CsvMapBytes(layout);
    else if (format == QLatin1String("ledmap"))
        bytes = WledLedmapBytes(layout, &error);
    else
        bytes = CoordinateListBytes(layout, &error);
    if (!bytes)
        throw InputError(QStringLiteral("%1 cannot be written as %2: %3").arg(out, format, error));
    return WriteFileSafely(out, *bytes);
}

} // namespace

// The first positional selects the action. rest drops it, so each ExpectPositionals call counts
// only that action's own arguments.
int RunLayout(const QStringList& args) {
    const ToolArguments parsed = ParseArgs(args, {QStringLiteral("leds"), QStringLiteral("to")});
    if (parsed.Help) {
        Out() << LayoutHelp;
        return ExitOk;
    }
    const QString action = parsed.Positional.value(0);
    ToolArguments rest = parsed;
    if (!rest.Positional.isEmpty())
        rest.Positional.removeFirst();
    // --leds is checked for every action, so a bad value fails even for convert and get, which do
    // not use it. When it is not given, show uses 16.
    const int leds = IntOption(parsed, QStringLiteral("leds"), 1, LedLayout::MaxLeds, 16);

    if (action == QLatin1String("show")) {
        ExpectPositionals(rest, {QStringLiteral("LAYOUT")});
        const LedLayout layout = LayoutOf(rest.Positional[0], leds);
        Out() << DescribeLayout(layout) << '\n';
        PrintPicture(layout);
        return ExitOk;
    }
    if (action == QLatin1String("convert")) {
        ExpectPositionals(rest, {QStringLiteral("IN"), QStringLiteral("OUT")});
        const QString in = rest.Positional[0], out = rest.Positional[1];
        static const QStringList formats = {QStringLiteral("ledmap"), QStringLiteral("coordinates"),
                                            QStringLiteral("csv")};
        QString format = parsed.Options.value(QStringLiteral("to"));
        // --to must match one of the three names exactly, including lower case.
        if (!format.isEmpty() && !formats.contains(format))
            throw UsageError(QStringLiteral("--to takes ledmap, coordinates or csv, not \"%1\"").arg(format));
        const QString name = QFileInfo(out).fileName();
        // Without --to the format comes from OUT's name. For example, "my-LEDMAP.json" gives
        // ledmap, "points.json" gives coordinates, and "map.txt" is refused.
        if (format.isEmpty()) {
            if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
                format = QStringLiteral("csv");
            else if (!name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
                throw UsageError(
                    QStringLiteral("OUT must end in .csv or .json, or name its format with --to"));
            else if (name.contains(QLatin1String("ledmap"), Qt::CaseInsensitive))
                format = QStringLiteral("ledmap");
            else
                format = QStringLiteral("coordinates");
        }
        // IN goes through ReadMap, so it must be a map or layout file. Layout text or a workspace
        // folder cannot be converted.
        const LedLayout layout = ReadMap(in);
        const QString error = WriteMap(layout, out, format);
        if (!error.isEmpty())
            throw OutputError(error);
        Out() << "wrote " << DescribeLayout(layout) << " to " << out << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("get")) {
        ExpectPositionals(rest, {QStringLiteral("WORKSPACE")});
        const QString folder = rest.Positional[0];
        bool missing = false;
        const LedLayout layout = WorkspaceLayout(folder, &missing);
        // Without a layout file the workspace is shown as a strip of its _CONFIG_ LED count, or 16
        // when _CONFIG_ cannot be read.
        if (missing)
            Out() << "strip of " << Plural(ConfigLeds(folder), "LED", "LEDs") << '\n';
        else
            Out() << DescribeLayout(layout) << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("set")) {
        ExpectPositionals(rest, {QStringLiteral("WORKSPACE"), QStringLiteral("LAYOUT")});
        const QString folder = rest.Positional[0];
        // This call is made only for its checks: it refuses a folder that is no workspace, and an
        // existing layout file that cannot be read, before anything is written.
        WorkspaceLayout(folder);
        // The default for a strip or column is the workspace's LED count, clamped into 1..MaxLeds.
        // A count in _CONFIG_ above MaxLeds becomes MaxLeds.
        const int stripLeds = IntOption(parsed, QStringLiteral("leds"), 1, LedLayout::MaxLeds,
                                        std::clamp(ConfigLeds(folder), 1, LedLayout::MaxLeds));
        const LedLayout layout = LayoutOf(rest.Positional[1], stripLeds);
        // Only the layout file is written. An error text here means the write failed and becomes
        // exit code 3.
        const QString error = LayoutFile::Write(folder, layout);
        if (!error.isEmpty())
            throw OutputError(error);
        Out() << "wrote " << DescribeLayout(layout) << " to " << QDir(folder).filePath(LayoutFile::FileName)
              << '\n';
        return ExitOk;
    }
    // Both an empty action and an unknown action end here, each as a usage error with exit code 2.
    throw UsageError(action.isEmpty() ? QStringLiteral("layout needs show, convert, get or set")
                                      : QStringLiteral("unknown layout action \"%1\"").arg(action));
}
