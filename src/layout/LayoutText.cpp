/*
 * Turns the short text form of a layout into a LedLayout, reads map files of several formats, and
 * describes a layout in words. ParseLayoutText handles map:FILE and ring:N first. It treats
 * anything else as a kind followed by comma-separated options that fill one MatrixWiring. Strips
 * starting on the left become true strips; every other layout of that form becomes a matrix.
 * ReadLayoutFile picks a map reader from the file's suffix and first character.
 */
#include "layout/LayoutText.h"

#include "layout/LayoutFile.h"
#include "layout/LedMaps.h"
#include "model/Plural.h"
#include "model/SafeFile.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

const char* const CornerNames[] = {"tl", "tr", "bl", "br"};

// Sets whichever of the two outputs the caller asked for and yields no layout.
std::optional<LedLayout> Fail(QString* error, LayoutTextProblem* problem, LayoutTextProblem kind,
                              const QString& message) {
    if (error)
        *error = message;
    if (problem)
        *problem = kind;
    return std::nullopt;
}

// The first word of the text form, lower case: "strip", "matrix:16x8", "ring:24", ...
QString KindOf(const QString& text) {
    // For example " Matrix:16x8,tl " gives "matrix:16x8"; an empty text gives an empty string.
    return text.trimmed().section(QLatin1Char(','), 0, 0).toLower();
}

} // namespace

// True only for the forms whose length comes from the `leds` argument rather than from the text.
bool LayoutTextTakesLength(const QString& text) {
    const QString kind = KindOf(text);
    return kind == QLatin1String("strip") || kind == QLatin1String("row") || kind == QLatin1String("column");
}

std::optional<LedLayout> ParseLayoutText(const QString& text, int leds, QString* error,
                                         LayoutTextProblem* problem) {
    using P = LayoutTextProblem;
    // Reset first, so a caller sees None on success.
    if (problem)
        *problem = P::None;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("map:"), Qt::CaseInsensitive)) {
        // Everything after the prefix is the path, commas included; its case is kept because it is
        // cut from `trimmed`, not from lowered text.
        const QString path = trimmed.mid(4);
        if (path.isEmpty())
            return Fail(error, problem, P::Text, QStringLiteral("map:FILE needs the map file's name"));
        QString why;
        auto layout = ReadLayoutFile(path, &why);
        if (!layout)
            return Fail(error, problem, P::File, why);
        return layout;
    }
    if (trimmed.startsWith(QLatin1String("ring:"), Qt::CaseInsensitive)) {
        bool ok = false;
        // toInt fails on anything but a bare number, so ring:N takes no options: "ring:24,tl" is
        // refused.
        const int n = trimmed.mid(5).toInt(&ok);
        if (!ok || n < 1 || n > LedLayout::MaxLeds)
            return Fail(error, problem, P::Text,
                        QStringLiteral("ring:N takes 1 to %1 LEDs, not \"%2\"")
                            .arg(LedLayout::MaxLeds)
                            .arg(trimmed.mid(5)));
        RingShape ring;
        ring.Leds = n;
        // Only the LED count is set and the rest of RingShape keeps its defaults; a refusal by the
        // factory reaches the caller with no message.
        return LedLayout::Ring(ring);
    }

    // The whole text is lowered, so kinds and options match in any case. split always yields at
    // least one part, so front() is valid even for empty text, which then fails as no layout.
    const QStringList parts = trimmed.toLower().split(QLatin1Char(','));
    const QString& kind = parts.front();
    const bool strip = kind == QLatin1String("strip") || kind == QLatin1String("row");
    const bool column = kind == QLatin1String("column");
    MatrixWiring wiring;
    if (strip || column) {
        // Only strip, row and column use `leds`; a matrix ignores it.
        if (leds < 1 || leds > LedLayout::MaxLeds)
            return Fail(
                error, problem, P::Text,
                QStringLiteral("a %1 has 1 to %2 LEDs, not %3").arg(kind).arg(LedLayout::MaxLeds).arg(leds));
        // A column is a one-wide matrix starting bottom left, so LED 0 is at the bottom; options
        // may still change its start.
        wiring.Width = column ? 1 : leds;
        wiring.Height = column ? leds : 1;
        wiring.Start = column ? MatrixWiring::Corner::BottomLeft : MatrixWiring::Corner::TopLeft;
    } else if (kind.startsWith(QLatin1String("matrix:"))) {
        // "16x8" splits into two parts. A size with any other count, such as "16" or "4x4x4",
        // leaves okW and okH false and is refused.
        const QStringList size = kind.mid(7).split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const int w = size.size() == 2 ? size[0].toInt(&okW) : 0;
        const int h = size.size() == 2 ? size[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 1 || h < 1 || w > LedLayout::MaxGridSide || h > LedLayout::MaxGridSide)
            return Fail(error, problem, P::Text,
                        QStringLiteral("\"%1\" is no matrix size; give matrix:WxH with W and H from 1 to %2")
                            .arg(kind.mid(7))
                            .arg(LedLayout::MaxGridSide));
        wiring.Width = w;
        wiring.Height = h;
    } else {
        return Fail(error, problem, P::Text,
                    QStringLiteral("\"%1\" is no layout; give strip, column, matrix:WxH, ring:N or map:FILE")
                        .arg(kind));
    }
    // Options apply in order, so a later one overrides an earlier one: "tl,br" starts bottom
    // right. "rows" switches serpentine off, while h and v set the order.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Each name is compared with part as a std::string; the found index is the corner's enum
        // value.
        const auto corner = std::find(std::begin(CornerNames), std::end(CornerNames), part.toStdString());
        if (corner != std::end(CornerNames))
            wiring.Start = static_cast<MatrixWiring::Corner>(corner - std::begin(CornerNames));
        else if (part == QLatin1String("h"))
            wiring.ColumnsFirst = false;
        else if (part == QLatin1String("v"))
            wiring.ColumnsFirst = true;
        else if (part == QLatin1String("zigzag"))
            wiring.Serpentine = true;
        else if (part == QLatin1String("rows"))
            wiring.Serpentine = false;
        else
            return Fail(
                error, problem, P::Text,
                QStringLiteral("\"%1\" is no layout option; give tl, tr, bl, br, h, v, zigzag or rows")
                    .arg(part));
    }
    if (strip) {
        // A strip runs from one end to the other, whatever the options; only its start end counts.
        const bool fromRight = wiring.Start == MatrixWiring::Corner::TopRight ||
                               wiring.Start == MatrixWiring::Corner::BottomRight;
        if (!fromRight)
            return LedLayout::Strip(leds);
        // A right-started strip becomes a one-row matrix from the top right, so tr and br give the
        // same layout.
        wiring.Start = MatrixWiring::Corner::TopRight;
    }
    QString why;
    auto layout = LedLayout::Matrix(wiring, &why);
    if (!layout)
        return Fail(error, problem, P::Text, QStringLiteral("\"%1\": %2").arg(trimmed, why));
    return layout;
}

std::optional<LedLayout> ReadLayoutFile(const QString& path, QString* error) {
    // No folder is passed, so the path is read as named, with MaxMapBytes as its size limit.
    const ReadResult read = ReadRegularFile(path, MaxMapBytes);
    if (read.Missing || !read.Error.isEmpty()) {
        if (error)
            *error = read.Missing ? QStringLiteral("%1 does not exist").arg(path) : read.Error;
        return std::nullopt;
    }
    const QByteArray trimmed = read.Bytes.trimmed();
    QString why;
    std::optional<LedLayout> layout;
    // A .csv suffix, or text starting with neither { nor [, goes to the CSV reader whatever it
    // holds.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
        (!trimmed.startsWith('{') && !trimmed.startsWith('[')))
        layout = ReadCsvMap(read.Bytes, &why);
    else if (trimmed.startsWith('{')) {
        // An object is tried as this program's own layout file first; if that fails its message is
        // dropped and the WLED ledmap reader's message is reported.
        if (auto own = LayoutFile::FromJson(read.Bytes); own)
            return own;
        layout = ReadWledLedmap(read.Bytes, &why);
    } else
        layout = ReadCoordinateList(read.Bytes, &why);
    if (!layout && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return layout;
}

namespace {

const char* CornerText(MatrixWiring::Corner corner) {
    // Indexed by int(corner), in the same order as the Corner enum.
    static const char* const texts[] = {"top left", "top right", "bottom left", "bottom right"};
    return texts[int(corner)];
}

} // namespace

QString DescribeLayout(const LedLayout& layout) {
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
    // Only custom maps reach here. They report how many of their LEDs have a place, so three LEDs
    // with one null place count 2 placed.
    int placed = 0;
    for (int i = 0; i < layout.LedCount(); ++i)
        placed += layout.Place(i).has_value();
    return QStringLiteral("map of %1, %2 placed").arg(leds).arg(placed);
}
