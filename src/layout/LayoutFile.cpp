/*
 * Converts a LedLayout to and from the workspace layout file's JSON, and reads or writes that file
 * in a folder. ToJson writes one object with format, version and kind, plus each kind's own keys.
 * FromJson checks size, syntax, format and version in that order. It then reads typed keys through
 * a Reader that keeps only the first problem, and hands only fully checked values to the LedLayout
 * factories. Read and Write wrap these with the shared file helpers, telling a missing file apart
 * from a refused one.
 */
#include "layout/LayoutFile.h"

#include "model/SafeFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace LayoutFile {

namespace {

// Indexed by int(MatrixWiring::Corner), so the order must match the enum's; Reader::Wiring lists
// the same names in the same order.
const char* const CornerNames[] = {"tl", "tr", "bl", "br"};
const QString FormatName = QStringLiteral("kelvorn-layout");
constexpr int Version = 1;

// The wiring keys shared by a matrix, which merges them into the top-level object, and by each
// tile, which adds its x and y beside them.
QJsonObject WiringObject(const MatrixWiring& wiring) {
    return {
        {QStringLiteral("width"), wiring.Width},
        {QStringLiteral("height"), wiring.Height},
        {QStringLiteral("start"), QLatin1String(CornerNames[int(wiring.Start)])},
        {QStringLiteral("order"), wiring.ColumnsFirst ? QStringLiteral("columns") : QStringLiteral("rows")},
        {QStringLiteral("serpentine"), wiring.Serpentine}};
}

// Reads the keys of one JSON object, remembering the first thing wrong.
class Reader {
public:
    // `where` prefixes every message, such as the file name or the file name and tile number.
    Reader(const QJsonObject& object, QString where) : m_object(object), m_where(std::move(where)) {}

    // A required integer. A missing key, a non-number, a fraction such as 2.5 or a value outside
    // low..high records a problem and yields low, so the caller goes on reading with a value in
    // range.
    int Whole(const char* key, int low, int high) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        const double number = value.toDouble(NAN);
        if (!value.isDouble() || number != std::floor(number) || number < low || number > high) {
            Wrong(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                      .arg(QLatin1String(key))
                      .arg(low)
                      .arg(high));
            return low;
        }
        return int(number);
    }
    double Number(const char* key, double fallback) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            Wrong(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return value.toDouble(fallback);
    }
    // An optional boolean handled like Number: missing or of another type gives fallback, the
    // latter with a problem recorded.
    bool Flag(const char* key, bool fallback) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isBool())
            Wrong(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return value.toBool(fallback);
    }
    // The index of the key's text among `names`; 0 when the key is missing.
    int Choice(const char* key, std::initializer_list<const char*> names) {
        // A value that is not a string never matches any name, so it reaches the error listing
        // every allowed name.
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return 0;
        int i = 0;
        for (const char* name : names) {
            if (value.isString() && value.toString() == QLatin1String(name))
                return i;
            ++i;
        }
        QStringList list;
        for (const char* name : names)
            list << QStringLiteral("\"%1\"").arg(QLatin1String(name));
        Wrong(QStringLiteral("\"%1\" must be one of %2")
                  .arg(QLatin1String(key), list.join(QStringLiteral(", "))));
        // Index 0 keeps the caller's switch on a valid branch; FromJson checks Problem before any
        // layout is built.
        return 0;
    }
    // Width and height are required; a missing start means tl, a missing order means rows, a
    // missing serpentine means true.
    MatrixWiring Wiring() {
        MatrixWiring wiring;
        wiring.Width = Whole("width", 1, LedLayout::MaxGridSide);
        wiring.Height = Whole("height", 1, LedLayout::MaxGridSide);
        wiring.Start = MatrixWiring::Corner(Choice("start", {"tl", "tr", "bl", "br"}));
        wiring.ColumnsFirst = Choice("order", {"rows", "columns"}) == 1;
        wiring.Serpentine = Flag("serpentine", true);
        return wiring;
    }
    // Keeps only the first problem, so the message names the earliest wrong key in reading order.
    void Wrong(const QString& what) {
        if (m_problem.isEmpty())
            m_problem = m_where.isEmpty() ? what : m_where + QStringLiteral(": ") + what;
    }
    const QString& Problem() const { return m_problem; }

private:
    QJsonObject m_object;
    QString m_where;
    QString m_problem;
};

// Lets each refusal be one return; `error` may be null when the caller wants no message.
std::optional<LedLayout> Fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

QByteArray ToJson(const LedLayout& layout) {
    QJsonObject object{{QStringLiteral("format"), FormatName}, {QStringLiteral("version"), Version}};
    // Each case writes only the keys its kind needs, the same keys FromJson reads back.
    switch (layout.Kind()) {
    case LedLayout::Category::Strip:
        object.insert(QStringLiteral("kind"), QStringLiteral("strip"));
        object.insert(QStringLiteral("leds"), layout.LedCount());
        break;
    case LedLayout::Category::Ring:
        object.insert(QStringLiteral("kind"), QStringLiteral("ring"));
        object.insert(QStringLiteral("leds"), layout.LedCount());
        object.insert(QStringLiteral("startDegrees"), layout.RingParameters().StartDegrees);
        object.insert(QStringLiteral("clockwise"), layout.RingParameters().Clockwise);
        break;
    case LedLayout::Category::Matrix: {
        object.insert(QStringLiteral("kind"), QStringLiteral("matrix"));
        const QJsonObject wiring = WiringObject(layout.MatrixParameters());
        for (auto it = wiring.begin(); it != wiring.end(); ++it)
            object.insert(it.key(), it.value());
        break;
    }
    case LedLayout::Category::Tiles: {
        object.insert(QStringLiteral("kind"), QStringLiteral("tiles"));
        QJsonArray tiles;
        for (const LayoutTile& tile : layout.TileList()) {
            QJsonObject entry = WiringObject(tile.Wiring);
            entry.insert(QStringLiteral("x"), tile.Origin.Column);
            entry.insert(QStringLiteral("y"), tile.Origin.Row);
            tiles.append(entry);
        }
        object.insert(QStringLiteral("tiles"), tiles);
        break;
    }
    case LedLayout::Category::Custom: {
        object.insert(QStringLiteral("kind"), QStringLiteral("custom"));
        // An LED without a place is written as null, not left out, so each array index stays the
        // LED number.
        QJsonArray places;
        for (int led = 0; led < layout.LedCount(); ++led) {
            const auto place = layout.Place(led);
            places.append(place ? QJsonValue(QJsonArray{place->x(), place->y()})
                                : QJsonValue(QJsonValue::Null));
        }
        object.insert(QStringLiteral("places"), places);
        break;
    }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<LedLayout> FromJson(const QByteArray& bytes, QString* error) {
    // The size check comes first, so an oversized buffer is refused before it is parsed.
    if (bytes.size() > MaxBytes)
        return Fail(error, QStringLiteral("%1 has %2 bytes, more than the %3 a layout file may have")
                               .arg(FileName)
                               .arg(bytes.size())
                               .arg(MaxBytes));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Fail(error, QStringLiteral("%1 is no valid JSON (%2 at byte %3)")
                               .arg(FileName, parseError.errorString())
                               .arg(parseError.offset));
    if (!document.isObject() || document.object().value(QLatin1String("format")).toString() != FormatName)
        return Fail(error, QStringLiteral("%1 is no Kelvorn layout file (\"format\" is not \"%2\")")
                               .arg(FileName, FormatName));
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    // Compared as a number, so 1 and 1.0 both pass, while the string "1" fails isDouble.
    if (!version.isDouble() || version.toDouble() != Version)
        return Fail(error, QStringLiteral("%1 has a version other than %2; it was written by a newer Kelvorn")
                               .arg(FileName)
                               .arg(Version));
    Reader reader(object, FileName);
    std::optional<LedLayout> layout;
    QString problem;
    // A missing kind yields index 0 and reads as a strip. An unknown kind records a problem and
    // also falls into case 0; its leds key is still read, but the earlier problem is the one
    // reported.
    switch (reader.Choice("kind", {"strip", "ring", "matrix", "tiles", "custom"})) {
    case 0: {
        const int leds = reader.Whole("leds", 1, LedLayout::MaxLeds);
        // The factory runs only when every key so far was valid; its own refusal lands in
        // `problem`.
        if (reader.Problem().isEmpty())
            layout = LedLayout::Strip(leds, &problem);
        break;
    }
    case 1: {
        RingShape ring;
        ring.Leds = reader.Whole("leds", 1, LedLayout::MaxLeds);
        ring.StartDegrees = reader.Number("startDegrees", 0);
        ring.Clockwise = reader.Flag("clockwise", true);
        if (reader.Problem().isEmpty())
            layout = LedLayout::Ring(ring, &problem);
        break;
    }
    case 2: {
        const MatrixWiring wiring = reader.Wiring();
        if (reader.Problem().isEmpty())
            layout = LedLayout::Matrix(wiring, &problem);
        break;
    }
    case 3: {
        // toArray gives an empty array for a missing or non-array value, so those are refused by
        // the same check as an empty list.
        const QJsonArray list = object.value(QLatin1String("tiles")).toArray();
        if (list.isEmpty() || list.size() > LedLayout::MaxLeds) {
            reader.Wrong(QStringLiteral("\"tiles\" must list 1 to %1 tiles").arg(LedLayout::MaxLeds));
            break;
        }
        QVector<LayoutTile> tiles;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Each tile gets its own Reader whose messages name the file and the tile, counted
            // from 1; the first wrong tile ends the read at once.
            Reader tileReader(list[i].toObject(), QStringLiteral("%1, tile %2").arg(FileName).arg(i + 1));
            LayoutTile tile;
            tile.Origin.Column = tileReader.Whole("x", 0, LedLayout::MaxGridSide - 1);
            tile.Origin.Row = tileReader.Whole("y", 0, LedLayout::MaxGridSide - 1);
            tile.Wiring = tileReader.Wiring();
            if (!tileReader.Problem().isEmpty())
                return Fail(error, tileReader.Problem());
            tiles.append(tile);
        }
        // LedLayout::Tiles judges the tiles as a set; its refusal comes back through `problem`.
        layout = LedLayout::Tiles(tiles, &problem);
        break;
    }
    case 4: {
        const QJsonValue value = object.value(QLatin1String("places"));
        const QJsonArray list = value.toArray();
        // isArray is checked separately because toArray alone would turn a missing or wrong value
        // into an empty list.
        if (!value.isArray() || list.size() > LedLayout::MaxLeds) {
            reader.Wrong(QStringLiteral("\"places\" must list [x, y] or null for 1 to %1 LEDs")
                             .arg(LedLayout::MaxLeds));
            break;
        }
        QVector<std::optional<QPointF>> places;
        // Each entry must be null or exactly two numbers; the first other entry records a problem
        // naming the LED, counted from 0, and stops the loop.
        for (qsizetype led = 0; led < list.size(); ++led) {
            const QJsonArray pair = list[led].toArray();
            if (list[led].isNull()) {
                places.append(std::nullopt);
            } else if (pair.size() == 2 && pair[0].isDouble() && pair[1].isDouble()) {
                places.append(QPointF(pair[0].toDouble(), pair[1].toDouble()));
            } else {
                reader.Wrong(QStringLiteral("the place of LED %1 is neither [x, y] nor null").arg(led));
                break;
            }
        }
        if (reader.Problem().isEmpty())
            layout = LedLayout::Custom(places, &problem);
        break;
    }
    }
    // A key problem is reported first: once one is recorded no factory ran, so `layout` is empty.
    if (!reader.Problem().isEmpty())
        return Fail(error, reader.Problem());
    // Factory messages carry no file name, so it is added here.
    if (!layout)
        return Fail(error, QStringLiteral("%1: %2").arg(FileName, problem));
    return layout;
}

// A missing file sets only Missing, with Error empty. A file that cannot be read or parsed sets
// Error. In both cases Layout keeps its default.
Result Read(const QString& folder) {
    Result result;
    const ::ReadResult file = ReadRegularFile(QDir(folder).filePath(FileName), MaxBytes, folder);
    if (file.Missing) {
        result.Missing = true;
        return result;
    }
    if (!file.Error.isEmpty()) {
        result.Error = file.Error;
        return result;
    }
    QString error;
    if (const auto layout = FromJson(file.Bytes, &error))
        result.Layout = *layout;
    else
        result.Error = error;
    return result;
}

QString Write(const QString& folder, const LedLayout& layout) {
    // Serialises first, then returns WriteFileSafely's result string as is.
    return WriteFileSafely(QDir(folder).filePath(FileName), ToJson(layout), folder);
}

} // namespace LayoutFile
