#pragma once

#include "layout/LedLayout.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Map files on disk: reading one whose format comes from its content and name, writing a layout in a
// format chosen by the caller. The map formats themselves are in LedMaps.h.

enum class MapFormat { Ledmap, Coordinates, Csv };

// "WLED ledmap.json", "[x, y] list", "CSV".
QString MapFormatName(MapFormat format);

// The layout in a map file's bytes. A file named *.csv, or whose content starts with neither "{" nor
// "[", is CSV; a JSON object is Kelvorn's own layout file when it says so, else a ledmap; a JSON array is
// an [x, y] list. nullopt and `error` (what is wrong, without the file's name) otherwise.
std::optional<LedLayout> ReadMapBytes(const QByteArray& bytes, const QString& fileName,
                                      QString* error = nullptr);
// Reads the map file at `path` (a regular file of at most MaxMapBytes); the error names the file.
std::optional<LedLayout> ReadMapFile(const QString& path, QString* error = nullptr);

// The layout in `format`; nullopt and `error` when the format cannot hold it (a ledmap of a plane
// layout, an [x, y] list with an LED without a place).
std::optional<QByteArray> MapFileBytes(const LedLayout& layout, MapFormat format, QString* error = nullptr);
// Writes the layout to `path` in `format` atomically; returns an empty string on success, else the error
// naming the file.
QString WriteMapFile(const QString& path, const LedLayout& layout, MapFormat format);
