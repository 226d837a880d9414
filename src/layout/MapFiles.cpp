/*
 * Reads an LED layout from a map file and writes a layout out as a map file. ReadMapFile reads the
 * file through ReadRegularFile, capped at MaxMapBytes, then passes the bytes to ReadMapBytes,
 * which picks a reader from the name and the first non-blank byte. WriteMapFile encodes the layout
 * through MapFileBytes, then hands the bytes to WriteFileSafely. In both switches, Csv breaks out
 * so that CSV is the result after the switch.
 */
#include "layout/MapFiles.h"

#include "layout/LayoutFile.h"
#include "layout/LedMaps.h"
#include "model/SafeFile.h"

#include <QDir>

QString MapFormatName(MapFormat format) {
    switch (format) {
    case MapFormat::Ledmap:
        return QStringLiteral("WLED ledmap.json");
    case MapFormat::Coordinates:
        return QStringLiteral("[x, y] list");
    case MapFormat::Csv:
        break;
    }
    return QStringLiteral("CSV");
}

std::optional<LedLayout> ReadMapBytes(const QByteArray& bytes, const QString& fileName, QString* error) {
    const QByteArray trimmed = bytes.trimmed();
    // The name is tested first, so "a.csv" holding "[1,2]" is still read as CSV. Content is also
    // CSV when, after trimming whitespace, it starts with neither "{" nor "[".
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
        (!trimmed.startsWith('{') && !trimmed.startsWith('[')))
        return ReadCsvMap(bytes, error);
    if (trimmed.startsWith('['))
        return ReadCoordinateList(bytes, error);
    // If FromJson gives no layout, the ledmap reader runs, and its error is the one reported.
    if (auto own = LayoutFile::FromJson(bytes))
        return own;
    return ReadWledLedmap(bytes, error);
}

std::optional<LedLayout> ReadMapFile(const QString& path, QString* error) {
    const ReadResult read = ReadRegularFile(path, MaxMapBytes);
    // An empty problem means the read succeeded.
    QString problem =
        read.Missing ? QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(path)) : read.Error;
    if (problem.isEmpty()) {
        if (auto layout = ReadMapBytes(read.Bytes, path, &problem))
            return layout;
        // Only a parse failure gets the path prefixed here, since read.Error is passed on as it
        // is.
        problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem);
    }
    if (error)
        *error = problem;
    return std::nullopt;
}

std::optional<QByteArray> MapFileBytes(const LedLayout& layout, MapFormat format, QString* error) {
    switch (format) {
    case MapFormat::Ledmap:
        return WledLedmapBytes(layout, error);
    case MapFormat::Coordinates:
        return CoordinateListBytes(layout, error);
    case MapFormat::Csv:
        break;
    }
    return CsvMapBytes(layout);
}

QString WriteMapFile(const QString& path, const LedLayout& layout, MapFormat format) {
    QString error;
    const auto bytes = MapFileBytes(layout, format, &error);
    // The encoder's reason is wrapped with the path and the format name; on success, the result of
    // WriteFileSafely is returned.
    if (!bytes)
        return QStringLiteral("%1 cannot be written as a %2: %3")
            .arg(QDir::toNativeSeparators(path), MapFormatName(format), error);
    return WriteFileSafely(path, *bytes);
}
