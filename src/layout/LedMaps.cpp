/*
 * Reads three kinds of LED map into a custom LedLayout and writes layouts back: WLED ledmap JSON,
 * a JSON list of [x, y] pairs, and CSV lines of index,x,y. Each reader refuses input over
 * MaxMapBytes, checks every value's type and range, rejects a repeated LED and collects (LED,
 * place) pairs. PlacesOf turns those pairs into one optional place per LED, and LedLayout::Custom
 * makes the last checks on count, coordinates and shared places. The writers walk the layout
 * through Place or, for a ledmap, through Grid and LedAt.
 */
#include "layout/LedMaps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <cmath>
#include <set>

namespace {

// Sets `error` when given and returns an empty layout; ParseJson calls it only for that side
// effect.
std::optional<LedLayout> Fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

QString TooLarge(qint64 size) {
    return QStringLiteral("the map file has %1 bytes, more than the %2 a map may have")
        .arg(size)
        .arg(MaxMapBytes);
}

// A whole JSON number in [low, high], else nullopt.
std::optional<int> WholeNumber(const QJsonValue& value, int low, int high) {
    // Only JSON numbers pass: 3.0 is taken as 3, while 3.5 and the string "3" are refused.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return int(number);
}

// A finite coordinate, else nullopt.
std::optional<double> Coordinate(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QJsonDocument> ParseJson(const QByteArray& bytes, QString* error) {
    // The size is checked before parsing, so an oversized input never reaches the JSON parser.
    if (bytes.size() > MaxMapBytes) {
        Fail(error, TooLarge(bytes.size()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The offset is passed on so the message says where in the bytes parsing stopped.
        Fail(error, QStringLiteral("the map is no valid JSON (%1 at byte %2)")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
        return std::nullopt;
    }
    return document;
}

// A JSON value as written, cut to a length fit for a message.
QString JsonText(const QJsonValue& value) {
    // QJsonDocument holds only an object or an array, so the value is wrapped in a one-element
    // array, written compactly and stripped of the outer brackets: the string abc comes out as
    // "abc" with its quotes.
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// Custom places from (LED, place) pairs; LEDs are unique, 0..MaxLeds-1.
QVector<std::optional<QPointF>> PlacesOf(const QList<std::pair<int, QPointF>>& leds) {
    // The vector runs to the highest LED plus one; LEDs not among the pairs stay without a place:
    // pairs for LEDs 0 and 3 give four entries, 1 and 2 empty.
    int count = 0;
    for (const auto& [led, place] : leds)
        count = std::max(count, led + 1);
    QVector<std::optional<QPointF>> places(count);
    for (const auto& [led, place] : leds)
        places[led] = place;
    return places;
}

} // namespace

std::optional<LedLayout> ReadWledLedmap(const QByteArray& bytes, QString* error) {
    const auto document = ParseJson(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject() || !document->object().value(QLatin1String("map")).isArray())
        return Fail(error, QStringLiteral("the ledmap has no \"map\" list; give {\"map\": [...]}"));
    const QJsonObject object = document->object();
    const QJsonArray map = object.value(QLatin1String("map")).toArray();
    if (map.isEmpty())
        return Fail(error, QStringLiteral("the ledmap's \"map\" list is empty"));
    // The largest grid a ledmap may describe: 256 x 256 = 65536 places.
    constexpr int maxPlaces = LedLayout::MaxGridSide * LedLayout::MaxGridSide;
    if (map.size() > maxPlaces)
        return Fail(error, QStringLiteral("the ledmap has %1 places, more than the %2 of a %3 x %3 grid")
                               .arg(map.size())
                               .arg(maxPlaces)
                               .arg(LedLayout::MaxGridSide));
    // A missing key leaves the side unknown and succeeds; a present key must be a whole number
    // from 1 to MaxGridSide.
    const auto side = [&](const char* key, std::optional<int>& value) -> bool {
        const QJsonValue given = object.value(QLatin1String(key));
        if (given.isUndefined())
            return true;
        value = WholeNumber(given, 1, LedLayout::MaxGridSide);
        return value.has_value();
    };
    std::optional<int> width, height;
    if (!side("width", width) || !side("height", height))
        return Fail(error,
                    QStringLiteral("the ledmap's \"width\" and \"height\" must be whole numbers from 1 "
                                   "to %1")
                        .arg(LedLayout::MaxGridSide));
    const int length = int(map.size());
    // With neither side the map is one row; with one side the other is rounded up so every place
    // fits: 10 places and height 3 give width (10 + 3 - 1) / 3 = 4.
    if (!width && !height)
        width = length, height = 1;
    else if (!width)
        width = (length + *height - 1) / *height;
    else if (!height)
        height = (length + *width - 1) / *width;
    // Only a derived side can exceed MaxGridSide, as given sides were range-checked: 300 places
    // with neither side give 300 x 1 and fail.
    if (*width > LedLayout::MaxGridSide || *height > LedLayout::MaxGridSide)
        return Fail(error, QStringLiteral("the ledmap's grid of %1 x %2 is larger than %3 x %3; give its "
                                          "\"width\" and \"height\"")
                               .arg(*width)
                               .arg(*height)
                               .arg(LedLayout::MaxGridSide));
    // Fewer places than the grid holds are accepted; more are refused: width 4, height 2 and 9
    // places fail.
    if (length > *width * *height)
        return Fail(error, QStringLiteral("the ledmap lists %1 places, more than its %2 x %3 grid holds")
                               .arg(length)
                               .arg(*width)
                               .arg(*height));
    QList<std::pair<int, QPointF>> leds;
    std::set<int> seen;
    for (int i = 0; i < length; ++i) {
        const auto led = WholeNumber(map[i], -1, LedLayout::MaxLeds - 1);
        if (!led)
            return Fail(error,
                        QStringLiteral("place %1 of the ledmap holds %2; give an LED from 0 to %3, or -1 "
                                       "for none")
                            .arg(i)
                            .arg(JsonText(map[i]))
                            .arg(LedLayout::MaxLeds - 1));
        if (*led < 0)
            continue;
        if (!seen.insert(*led).second)
            return Fail(error,
                        QStringLiteral("LED %1 is at two places of the ledmap (the second is place %2)")
                            .arg(*led)
                            .arg(i));
        // Place i lies at column i % width, row i / width: with width 4, place 6 is column 2, row
        // 1.
        leds.append({*led, QPointF(i % *width, i / *width)});
    }
    if (leds.isEmpty())
        return Fail(error, QStringLiteral("the ledmap places no LED; every place is -1"));
    // Each LED has a distinct whole place from 0, so Custom makes a grid layout; its grid reaches
    // only the last placed column and row, so trailing -1 places and the given width and height
    // are not kept.
    return LedLayout::Custom(PlacesOf(leds), error);
}

std::optional<QByteArray> WledLedmapBytes(const LedLayout& layout, QString* error) {
    if (!layout.IsGrid()) {
        if (error)
            *error = QStringLiteral("a ledmap holds grid places only; this layout places LEDs in a plane");
        return std::nullopt;
    }
    const GridSize grid = layout.Grid();
    QJsonArray map;
    // Rows go top to bottom, each left to right, the order ReadWledLedmap reads them back in; an
    // empty cell is written as -1.
    for (int row = 0; row < grid.Rows; ++row)
        for (int column = 0; column < grid.Columns; ++column)
            map.append(layout.LedAt({column, row}).value_or(-1));
    const QJsonObject object{{QStringLiteral("width"), grid.Columns},
                             {QStringLiteral("height"), grid.Rows},
                             {QStringLiteral("map"), map}};
    // Width and height are always written, so reading the output back derives neither.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<LedLayout> ReadCoordinateList(const QByteArray& bytes, QString* error) {
    const auto document = ParseJson(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray())
        return Fail(error, QStringLiteral("the coordinate list is no JSON array; give [[x, y], ...]"));
    const QJsonArray list = document->array();
    // The count is checked before any entry is read.
    if (list.size() > LedLayout::MaxLeds)
        return Fail(error,
                    QStringLiteral("the coordinate list has %1 LEDs, more than the %2 the player drives")
                        .arg(list.size())
                        .arg(LedLayout::MaxLeds));
    QVector<std::optional<QPointF>> places;
    for (qsizetype led = 0; led < list.size(); ++led) {
        // An entry that is no array converts to an empty one and so fails the two-element test,
        // like a pair of the wrong length or holding a non-number.
        const QJsonArray pair = list[led].toArray();
        const auto x = pair.size() == 2 ? Coordinate(pair[0]) : std::nullopt;
        const auto y = pair.size() == 2 ? Coordinate(pair[1]) : std::nullopt;
        if (!x || !y)
            return Fail(
                error, QStringLiteral("LED %1 of the coordinate list is no [x, y] pair of numbers").arg(led));
        places.append(QPointF(*x, *y));
    }
    return LedLayout::Custom(places, error);
}

std::optional<QByteArray> CoordinateListBytes(const LedLayout& layout, QString* error) {
    QJsonArray list;
    for (int led = 0; led < layout.LedCount(); ++led) {
        const auto place = layout.Place(led);
        // A list entry's position is its LED, so an LED without a place cannot be written.
        if (!place) {
            if (error)
                *error = QStringLiteral("LED %1 has no place, and a coordinate list cannot leave one out")
                             .arg(led);
            return std::nullopt;
        }
        list.append(QJsonArray{place->x(), place->y()});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<LedLayout> ReadCsvMap(const QByteArray& bytes, QString* error) {
    if (bytes.size() > MaxMapBytes)
        return Fail(error, TooLarge(bytes.size()));
    QList<std::pair<int, QPointF>> leds;
    std::set<int> seen;
    // Lines are trimmed, so CRLF endings and surrounding spaces are accepted; the line numbers in
    // messages count blank lines too, matching the file.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        // A header is recognised only before the first data line, as three fields whose first is
        // index in any case; a later such line fails as an LED.
        if (leds.isEmpty() && seen.empty() && fields.size() == 3 && fields[0].trimmed().toLower() == "index")
            continue; // the header
        const QString where = QStringLiteral("line %1 of the CSV map").arg(i + 1);
        if (fields.size() != 3)
            return Fail(error,
                        QStringLiteral("%1 has %2 fields; give index,x,y").arg(where).arg(fields.size()));
        bool okIndex = false, okX = false, okY = false;
        const int led = fields[0].trimmed().toInt(&okIndex);
        const double x = fields[1].trimmed().toDouble(&okX);
        const double y = fields[2].trimmed().toDouble(&okY);
        if (!okIndex || led < 0 || led >= LedLayout::MaxLeds)
            return Fail(error, QStringLiteral("%1: \"%2\" is no LED; give an index from 0 to %3")
                                   .arg(where, QString::fromUtf8(fields[0].trimmed()))
                                   .arg(LedLayout::MaxLeds - 1));
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
            return Fail(error, QStringLiteral("%1: x and y must be numbers").arg(where));
        if (!seen.insert(led).second)
            return Fail(error, QStringLiteral("%1 lists LED %2 again").arg(where).arg(led));
        leds.append({led, QPointF(x, y)});
    }
    if (leds.isEmpty())
        return Fail(error, QStringLiteral("the CSV map lists no LED; give lines index,x,y"));
    return LedLayout::Custom(PlacesOf(leds), error);
}

QByteArray CsvMapBytes(const LedLayout& layout) {
    QByteArray bytes = "index,x,y\n";
    // LEDs without a place are left out, so unplaced LEDs at the end of a layout are lost on
    // reading back, where the LED count ends at the last listed LED.
    for (int led = 0; led < layout.LedCount(); ++led)
        if (const auto place = layout.Place(led))
            bytes += QByteArray::number(led) + ',' + QByteArray::number(place->x(), 'g', 17) + ',' +
                     QByteArray::number(place->y(), 'g', 17) + '\n';
    return bytes;
}
