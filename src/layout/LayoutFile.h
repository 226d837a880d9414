#pragma once

#include "layout/LedLayout.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The workspace's layout file: where the LEDs sit, kept beside _CONFIG_ in a file of Kelvorn's own that
// the player never sees (the card check ignores it, the card writer never copies it). A workspace
// without it is a strip. Its JSON form (docs/formats.md, "The layout file"):
//   {"format": "kelvorn-layout", "version": 1, "kind": "strip", "leds": 60}
//   {..., "kind": "ring", "leds": 24, "startDegrees": 0, "clockwise": true}
//   {..., "kind": "matrix", "width": 16, "height": 16, "start": "tl", "order": "rows", "serpentine": true}
//   {..., "kind": "tiles", "tiles": [{"x": 0, "y": 0, "width": 8, "height": 8, "start": "tl", ...}, ...]}
//   {..., "kind": "custom", "places": [[x, y], null, ...]}   (null: an LED without a place)
namespace LayoutFile {

inline const QString FileName = QStringLiteral("kelvorn-layout.json");
constexpr qint64 MaxBytes = 1024 * 1024;

QByteArray ToJson(const LedLayout& layout);
// nullopt and `error` for anything but a valid layout of the form above.
std::optional<LedLayout> FromJson(const QByteArray& bytes, QString* error = nullptr);

struct Result {
    LedLayout Layout;     // the file's layout; a strip when the file is missing or refused
    bool Missing = false; // no layout file: the workspace is a strip
    QString Error;        // why the file was refused, naming it; empty when read or missing
};

// Reads the layout file of the workspace `folder`: a regular file (a link only to one inside the
// folder) of at most MaxBytes.
Result Read(const QString& folder);
// Writes it atomically; returns an empty string on success, else the error naming the file.
QString Write(const QString& folder, const LedLayout& layout);

} // namespace LayoutFile
