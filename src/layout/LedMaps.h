#pragma once

#include "layout/LedLayout.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Map files that place the LEDs of a strip, read into a custom LedLayout and written from any layout.
// Readers never trust their input: a file larger than MaxMapBytes, more than LedLayout::MaxLeds LEDs, a
// grid beyond LedLayout::MaxGridSide places a side, a negative or repeated LED, two LEDs at one place,
// a coordinate that is no finite number or a value of the wrong type each give nullopt and an `error`
// that says what is wrong and where.

constexpr qint64 MaxMapBytes = 1024 * 1024;

// WLED's ledmap.json: {"map": [...], "width": W, "height": H}. The map lists the places of a W x H grid
// row by row from the top left; each holds the LED shown there, or -1 for a place without one. Without
// "width" and "height" the map is one row; with one of them the other follows from the map's length.
// Other keys (such as "n", the map's name) are ignored.
std::optional<LedLayout> ReadWledLedmap(const QByteArray& bytes, QString* error = nullptr);
// The grid layout as a ledmap.json with "width" and "height"; nullopt (and `error`) for a plane layout.
std::optional<QByteArray> WledLedmapBytes(const LedLayout& layout, QString* error = nullptr);

// A JSON array with one [x, y] per LED, in LED order (coordinates of any scale).
std::optional<LedLayout> ReadCoordinateList(const QByteArray& bytes, QString* error = nullptr);
// nullopt (and `error`) when an LED has no place: the list has no way to leave one out.
std::optional<QByteArray> CoordinateListBytes(const LedLayout& layout, QString* error = nullptr);

// CSV lines "index,x,y", optionally after a header line "index,x,y"; blank lines are skipped. LEDs not
// listed have no place.
std::optional<LedLayout> ReadCsvMap(const QByteArray& bytes, QString* error = nullptr);
// A header line, then one line per LED with a place.
QByteArray CsvMapBytes(const LedLayout& layout);
