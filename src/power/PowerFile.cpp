/*
 * Turns a workspace's power setup into its JSON form and back, and reads or writes that file in a
 * workspace folder. ToJson writes every field. FromJson first checks the size, the JSON shape, the
 * format name and the version. It then lays the optional "ledType" and "supply" objects over
 * PowerSetup's defaults, through a Reader that keeps only the first problem it finds. Read and
 * Write wrap these with the file helpers, and Read reports a missing file apart from a refused
 * one.
 */
#include "power/PowerFile.h"

#include "model/SafeFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace PowerFile {

namespace {

// FromJson refuses the whole file when its "format" or "version" differs from these.
const QString FormatName = QStringLiteral("kelvorn-power");
constexpr int Version = 1;

// Sets `error` only when the caller passed one, and returns nullopt so that each check can end
// with `return Fail(...)`.
std::optional<PowerSetup> Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return std::nullopt;
}

// Reads numbers of one object, remembering the first thing wrong.
class Reader {
public:
    Reader(const QJsonObject& object, QString where) : m_object(object), m_where(std::move(where)) {}

    // An absent key quietly gives `fallback`. A value that is not a finite double within [low,
    // high] records a problem and still returns `fallback`, so reading goes on. For example,
    // "red": 2000 against a high of 1000 records "\"red\" must be a number from 0 to 1000" and
    // keeps the previous figure.
    double Number(const char* key, double low, double high, double fallback) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        const double number = value.toDouble(NAN);
        if (!value.isDouble() || !std::isfinite(number) || number < low || number > high) {
            Wrong(QStringLiteral("\"%1\" must be a number from %2 to %3")
                      .arg(QLatin1String(key))
                      .arg(low)
                      .arg(high));
            return fallback;
        }
        return number;
    }
    // A non-boolean value records a problem, and toBool then yields `fallback` for it.
    bool Flag(const char* key, bool fallback) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isBool())
            Wrong(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return value.toBool(fallback);
    }
    // Only the first message is kept, prefixed with the file and section, so later checks cannot
    // hide the first fault.
    void Wrong(const QString& what) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1: %2").arg(m_where, what);
    }
    const QString& Problem() const { return m_problem; }

private:
    QJsonObject m_object;
    QString m_where;
    QString m_problem;
};

} // namespace

// Each figure is written out, not only the name, because FromJson lets the file's figures override
// a preset's.
QByteArray ToJson(const PowerSetup& setup) {
    const LedType& type = setup.Type;
    const QJsonObject root{
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), Version},
        {QStringLiteral("ledType"), QJsonObject{{QStringLiteral("name"), type.Name},
                                                {QStringLiteral("red"), type.RedMa},
                                                {QStringLiteral("green"), type.GreenMa},
                                                {QStringLiteral("blue"), type.BlueMa},
                                                {QStringLiteral("idle"), type.IdleMa},
                                                {QStringLiteral("largestChannel"), type.LargestChannel}}},
        {QStringLiteral("supply"), QJsonObject{{QStringLiteral("volts"), setup.Supply.Volts},
                                               {QStringLiteral("amps"), setup.Supply.Amps},
                                               {QStringLiteral("controllerMa"), setup.Supply.ControllerMa}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<PowerSetup> FromJson(const QByteArray& bytes, QString* error) {
    // The size is checked before parsing, so an oversized file is never parsed.
    if (bytes.size() > MaxBytes)
        return Fail(error, QStringLiteral("%1 is larger than %2 bytes").arg(FileName).arg(MaxBytes));
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject())
        return Fail(error, QStringLiteral("%1 is not a JSON object (%2)")
                               .arg(FileName, parse.error != QJsonParseError::NoError
                                                  ? parse.errorString()
                                                  : QStringLiteral("no object")));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != FormatName)
        return Fail(error, QStringLiteral("%1: \"format\" must be \"%2\"").arg(FileName, FormatName));
    // A missing or non-numeric version reads as NaN, which never equals Version, so it is refused.
    // A version of 1.0 passes as well.
    if (root.value(QLatin1String("version")).toDouble(NAN) != Version)
        return Fail(error, QStringLiteral("%1: version %2 is not known; this Kelvorn reads version %3")
                               .arg(FileName, root.value(QLatin1String("version")).toVariant().toString())
                               .arg(Version));
    // The setup starts from the WS2812B preset and a default supply. A section the file leaves out
    // keeps these defaults.
    PowerSetup setup;
    const QJsonValue typeValue = root.value(QLatin1String("ledType"));
    if (!typeValue.isUndefined()) {
        if (!typeValue.isObject())
            return Fail(error, QStringLiteral("%1: \"ledType\" must be an object").arg(FileName));
        const QJsonObject object = typeValue.toObject();
        Reader reader(object, FileName + QStringLiteral(", ledType"));
        const QJsonValue name = object.value(QLatin1String("name"));
        // A bad name only records a problem here. The file is still refused after the figures are
        // read.
        if (!name.isUndefined() && (!name.isString() || name.toString().size() > 64))
            reader.Wrong(QStringLiteral("\"name\" must be a text of at most 64 characters"));
        LedType& type = setup.Type;
        // An unknown name starts from all-zero figures, so figures the file omits count as 0 mA.
        // For example, {"name": "custom", "red": 20} gives red 20 and green, blue and idle 0.
        if (name.isString()) {
            // A preset's figures are the starting point; the file's figures override them.
            if (auto preset = LedTypePreset(name.toString()))
                type = *preset;
            else
                type = LedType{name.toString(), QString(), 0, 0, 0, 0, false};
        }
        type.RedMa = reader.Number("red", 0, MaxChannelMa, type.RedMa);
        type.GreenMa = reader.Number("green", 0, MaxChannelMa, type.GreenMa);
        type.BlueMa = reader.Number("blue", 0, MaxChannelMa, type.BlueMa);
        type.IdleMa = reader.Number("idle", 0, MaxChannelMa, type.IdleMa);
        type.LargestChannel = reader.Flag("largestChannel", type.LargestChannel);
        // Any problem refuses the whole file, so a setup is never returned half-applied.
        if (!reader.Problem().isEmpty())
            return Fail(error, reader.Problem());
    }
    const QJsonValue supplyValue = root.value(QLatin1String("supply"));
    if (!supplyValue.isUndefined()) {
        if (!supplyValue.isObject())
            return Fail(error, QStringLiteral("%1: \"supply\" must be an object").arg(FileName));
        Reader reader(supplyValue.toObject(), FileName + QStringLiteral(", supply"));
        setup.Supply.Volts = reader.Number("volts", 0, MaxVolts, setup.Supply.Volts);
        setup.Supply.Amps = reader.Number("amps", 0, MaxAmps, setup.Supply.Amps);
        // The ceiling is MaxAmps expressed in milliamps: 1000 A is 1,000,000 mA.
        setup.Supply.ControllerMa =
            reader.Number("controllerMa", 0, MaxAmps * 1000, setup.Supply.ControllerMa);
        if (!reader.Problem().isEmpty())
            return Fail(error, reader.Problem());
    }
    return setup;
}

Result Read(const QString& folder) {
    Result result;
    const ::ReadResult file = ReadRegularFile(QDir(folder).filePath(FileName), MaxBytes, folder);
    // A missing file is not an error: Setup keeps its defaults, Missing is set and Error stays
    // empty.
    if (file.Missing) {
        result.Missing = true;
        return result;
    }
    if (!file.Error.isEmpty()) {
        result.Error = file.Error;
        return result;
    }
    QString error;
    // A refused file leaves Setup at its defaults and sets Error to the reason, which names the
    // file.
    if (const auto setup = FromJson(file.Bytes, &error))
        result.Setup = *setup;
    else
        result.Error = error;
    return result;
}

QString Write(const QString& folder, const PowerSetup& setup) {
    // Returns WriteFileSafely's result unchanged: an empty string on success, otherwise the error
    // message.
    return WriteFileSafely(QDir(folder).filePath(FileName), ToJson(setup), folder);
}

} // namespace PowerFile
