#pragma once

#include "power/SupplyCurrent.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a workspace's LEDs are and what feeds them, kept beside _CONFIG_ in a file of Kelvorn's own that
// the player never sees (the card check ignores it, the card writer never copies it). A workspace
// without it has WS2812B LEDs and no known supply. Its JSON form (docs/formats.md, "The power file"):
//   {"format": "kelvorn-power", "version": 1,
//    "ledType": {"name": "ws2812b", "red": 16, "green": 11, "blue": 15, "idle": 1, "largestChannel": false},
//    "supply": {"volts": 5, "amps": 10, "controllerMa": 80}}
struct PowerSetup {
    LedType Type = *LedTypePreset(QStringLiteral("ws2812b"));
    PowerSupply Supply;
    friend bool operator==(const PowerSetup&, const PowerSetup&) = default;
};

namespace PowerFile {

inline const QString FileName = QStringLiteral("kelvorn-power.json");
constexpr qint64 MaxBytes = 64 * 1024;
// Figures beyond these are refused as typing errors.
constexpr double MaxChannelMa = 1000;
constexpr double MaxAmps = 1000;
constexpr double MaxVolts = 60;

QByteArray ToJson(const PowerSetup& setup);
// nullopt and `error` for anything but a valid file of the form above.
std::optional<PowerSetup> FromJson(const QByteArray& bytes, QString* error = nullptr);

struct Result {
    PowerSetup Setup;     // the file's; the defaults when it is missing or refused
    bool Missing = false; // no power file
    QString Error;        // why the file was refused, naming it; empty when read or missing
};

// Reads the power file of the workspace `folder` (a regular file of at most MaxBytes inside it).
Result Read(const QString& folder);
// Writes it atomically; returns an empty string on success, else the error naming the file.
QString Write(const QString& folder, const PowerSetup& setup);

} // namespace PowerFile
