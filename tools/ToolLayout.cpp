// kelvorn_tool layout: shows where the LEDs of a layout sit, converts map files and reads or writes a
// workspace's layout file (never its _CONFIG_).

#include "ToolArgs.h"

#include "layout/LayoutFile.h"
#include "layout/LedMaps.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "preview/StripLayout.h"
#include "workspace/IniImage.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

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
columns first) and ,zigzag or ,rows, as the preview takes it; ring:N (N LEDs on a circle); or
map:FILE (a map file, format from its extension or content). FILE is a map file or a layout file.

Options:
  --leds N   LEDs of a strip or column LAYOUT, 1..256 (default: the workspace's LED count for set,
             else 16)
  --to F     format of OUT: ledmap, coordinates or csv

Exit codes: 0 success, 1 input unreadable or refused, 2 wrong arguments, 3 output cannot be written.
)";

bool IsWorkspace(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(IniKeys::ConfigFileName)).isFile();
}

std::optional<LedLayout> ReadMap(const QString& path) {
    const ReadResult read = ReadRegularFile(path, MaxMapBytes);
    if (!read.Error.isEmpty() || read.Missing)
        throw InputError(read.Missing ? QStringLiteral("%1 does not exist").arg(path) : read.Error);
    const QByteArray trimmed = read.Bytes.trimmed();
    QString error;
    std::optional<LedLayout> layout;
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
        (!trimmed.startsWith('{') && !trimmed.startsWith('[')))
        layout = ReadCsvMap(read.Bytes, &error);
    else if (trimmed.startsWith('{')) {
        if (auto own = LayoutFile::FromJson(read.Bytes); own)
            return own;
        layout = ReadWledLedmap(read.Bytes, &error);
    } else
        layout = ReadCoordinateList(read.Bytes, &error);
    if (!layout)
        throw InputError(QStringLiteral("%1: %2").arg(path, error));
    return layout;
}

LedLayout FromLayoutText(const QString& text, int leds) {
    QString error;
    if (text.startsWith(QLatin1String("map:")))
        return *ReadMap(text.mid(4));
    if (text.startsWith(QLatin1String("ring:"))) {
        bool ok = false;
        const int n = text.mid(5).toInt(&ok);
        if (!ok || n < 1 || n > LedLayout::MaxLeds)
            throw UsageError(QStringLiteral("ring:N takes 1 to %1 LEDs, not \"%2\"")
                                 .arg(LedLayout::MaxLeds)
                                 .arg(text.mid(5)));
        RingShape ring;
        ring.Leds = n;
        return *LedLayout::Ring(ring);
    }
    const auto strip = ParseLayout(text, &error);
    if (!strip)
        throw UsageError(error);
    std::optional<LedLayout> layout;
    if (strip->Kind == StripLayout::Category::Row)
        layout = LedLayout::Strip(leds, &error);
    else {
        MatrixWiring wiring;
        wiring.Width = strip->Kind == StripLayout::Category::Column ? 1 : strip->Width;
        wiring.Height = strip->Kind == StripLayout::Category::Column ? leds : strip->Height;
        wiring.Start = MatrixWiring::Corner(int(strip->Start));
        wiring.ColumnsFirst = strip->Direction == StripLayout::StripDirection::Vertical;
        wiring.Serpentine = strip->Kind == StripLayout::Category::Column || strip->Serpentine;
        layout = LedLayout::Matrix(wiring, &error);
    }
    if (!layout)
        throw UsageError(QStringLiteral("\"%1\": %2").arg(text, error));
    return *layout;
}

// A workspace's LED count as _CONFIG_ gives it (16 when it cannot be read).
int ConfigLeds(const QString& folder) {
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
        return *ReadMap(what);
    return FromLayoutText(what, leds);
}

const char* CornerText(MatrixWiring::Corner corner) {
    static const char* const texts[] = {"top left", "top right", "bottom left", "bottom right"};
    return texts[int(corner)];
}

QString Describe(const LedLayout& layout) {
    const QString leds = Plural(layout.LedCount(), "LED", "LEDs");
    switch (layout.Kind()) {
    case LedLayout::Category::Strip:
        return QStringLiteral("strip of ") + leds;
    case LedLayout::Category::Ring: {
        const RingShape& ring = layout.RingParameters();
        return QStringLiteral("ring of %1, LED 0 at %2 degrees, %3")
            .arg(leds)
            .arg(ring.StartDegrees)
            .arg(ring.Clockwise ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise"));
    }
    case LedLayout::Category::Matrix: {
        const MatrixWiring& m = layout.MatrixParameters();
        return QStringLiteral("matrix %1 x %2 of %3, LED 0 at the %4, %5 first%6")
            .arg(m.Width)
            .arg(m.Height)
            .arg(leds, QLatin1String(CornerText(m.Start)),
                 m.ColumnsFirst ? QStringLiteral("columns") : QStringLiteral("rows"),
                 m.Serpentine ? QStringLiteral(", serpentine") : QString());
    }
    case LedLayout::Category::Tiles:
        return QStringLiteral("%1 of %2").arg(Plural(int(layout.TileList().size()), "tile", "tiles"), leds);
    case LedLayout::Category::Custom:
        break;
    }
    int placed = 0;
    for (int i = 0; i < layout.LedCount(); ++i)
        placed += layout.Place(i).has_value();
    return QStringLiteral("map of %1, %2 placed").arg(leds).arg(placed);
}

void PrintPicture(const LedLayout& layout) {
    if (layout.Kind() == LedLayout::Category::Ring) {
        for (int i = 0; i < layout.LedCount(); ++i)
            Out() << QStringLiteral("%1: %2 degrees\n")
                         .arg(i, 3)
                         .arg(layout.RingParameters().AngleOf(i), 0, 'f', 1);
        return;
    }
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
    const int width = int(QString::number(std::max(0, layout.LedCount() - 1)).size());
    const GridSize grid = layout.Grid();
    for (int row = 0; row < grid.Rows; ++row) {
        QStringList cells;
        for (int column = 0; column < grid.Columns; ++column) {
            const auto led = layout.LedAt({column, row});
            cells << (led ? QString::number(*led) : QStringLiteral(".")).rightJustified(width);
        }
        Out() << cells.join(QLatin1Char(' ')) << '\n';
    }
}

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
    const int leds = IntOption(parsed, QStringLiteral("leds"), 1, LedLayout::MaxLeds, 16);

    if (action == QLatin1String("show")) {
        ExpectPositionals(rest, {QStringLiteral("LAYOUT")});
        const LedLayout layout = LayoutOf(rest.Positional[0], leds);
        Out() << Describe(layout) << '\n';
        PrintPicture(layout);
        return ExitOk;
    }
    if (action == QLatin1String("convert")) {
        ExpectPositionals(rest, {QStringLiteral("IN"), QStringLiteral("OUT")});
        const QString in = rest.Positional[0], out = rest.Positional[1];
        static const QStringList formats = {QStringLiteral("ledmap"), QStringLiteral("coordinates"),
                                            QStringLiteral("csv")};
        QString format = parsed.Options.value(QStringLiteral("to"));
        if (!format.isEmpty() && !formats.contains(format))
            throw UsageError(QStringLiteral("--to takes ledmap, coordinates or csv, not \"%1\"").arg(format));
        const QString name = QFileInfo(out).fileName();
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
        const LedLayout layout = *ReadMap(in);
        const QString error = WriteMap(layout, out, format);
        if (!error.isEmpty())
            throw OutputError(error);
        Out() << "wrote " << Describe(layout) << " to " << out << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("get")) {
        ExpectPositionals(rest, {QStringLiteral("WORKSPACE")});
        const QString folder = rest.Positional[0];
        bool missing = false;
        const LedLayout layout = WorkspaceLayout(folder, &missing);
        if (missing)
            Out() << "strip of " << Plural(ConfigLeds(folder), "LED", "LEDs") << '\n';
        else
            Out() << Describe(layout) << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("set")) {
        ExpectPositionals(rest, {QStringLiteral("WORKSPACE"), QStringLiteral("LAYOUT")});
        const QString folder = rest.Positional[0];
        WorkspaceLayout(folder);
        const int stripLeds = IntOption(parsed, QStringLiteral("leds"), 1, LedLayout::MaxLeds,
                                        std::clamp(ConfigLeds(folder), 1, LedLayout::MaxLeds));
        const LedLayout layout = LayoutOf(rest.Positional[1], stripLeds);
        const QString error = LayoutFile::Write(folder, layout);
        if (!error.isEmpty())
            throw OutputError(error);
        Out() << "wrote " << Describe(layout) << " to " << QDir(folder).filePath(LayoutFile::FileName)
              << '\n';
        return ExitOk;
    }
    throw UsageError(action.isEmpty() ? QStringLiteral("layout needs show, convert, get or set")
                                      : QStringLiteral("unknown layout action \"%1\"").arg(action));
}
