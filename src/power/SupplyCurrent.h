#pragma once

#include "model/FrameStore.h"

#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// What the LEDs draw from the supply, worked out from the frames before they play.
//
// One LED draws its idle current plus, for each of its three channels, the channel's current at full
// times the byte the strip receives over 255. That byte is the level's output byte scaled by the
// entry's brightness as the line carries it (LevelToByte). An LED type whose one driver feeds several
// LEDs in series (LargestChannel) draws as much as its largest channel asks instead of the sum. A frame
// draws the sum over its LEDs; the controller's own draw comes on top when a frame is held against a
// supply.

// The figures of one kind of LED, in milliamperes.
struct LedType {
    QString Name;        // a preset's key ("ws2812b", "55ma", "ws2811-12v") or "custom"
    QString Description; // for people, one line
    double RedMa = 0;    // each channel at full (byte 255)
    double GreenMa = 0;
    double BlueMa = 0;
    double IdleMa = 0;           // an LED showing black
    bool LargestChannel = false; // the LED draws as much as its largest channel asks, not the sum

    friend bool operator==(const LedType&, const LedType&) = default;
};

// The presets: a 5 V WS2812B, the "55 mA at full white" rule, a 12 V strip with one driver per three LEDs.
const QVector<LedType>& LedTypePresets();
// The preset named `name`; nullopt for any other name.
std::optional<LedType> LedTypePreset(const QString& name);

// The power supply of the installation.
struct PowerSupply {
    double Volts = 5;        // its voltage (for the watts shown)
    double Amps = 0;         // what it delivers; 0 when not known (nothing is held against it)
    double ControllerMa = 0; // the player's own draw from it
    bool Known() const { return Amps > 0; }
    // Milliamperes left for the LEDs.
    double LedBudgetMa() const { return Amps * 1000.0 - ControllerMa; }

    friend bool operator==(const PowerSupply&, const PowerSupply&) = default;
};

// The current of one LED for each of the 4,096 colour codes, at one brightness.
class LedCurrentTable {
public:
    LedCurrentTable(const LedType& type, int brightness);
    double Ma(int code) const { return double(m_na[code & 0xFFF]) / NanoampsPerMa; }
    // In nanoamperes: sums of whole numbers, exact in any order and quick to add up.
    std::uint64_t Nanoamps(int code) const { return m_na[code & 0xFFF]; }

    static constexpr double NanoampsPerMa = 1e6;

private:
    std::array<std::uint64_t, 4096> m_na{};
};

// The current of one LED for each byte a channel may receive, at one brightness: for frames as the line
// or a file carries them (bytes at full brightness, in the strip's colour order). A byte b is received as
// b x brightness / 100 (truncated), as the level table's bytes are.
class ByteCurrentTable {
public:
    ByteCurrentTable(const LedType& type, int brightness);
    // The current of `leds` LEDs of `data` (3 bytes each, in colour order 0 GRB or 1 RGB).
    double Ma(const std::uint8_t* data, int leds, int colorOrder) const;

private:
    std::array<std::array<std::uint64_t, 256>, 3> m_channelNa{}; // red, green, blue, in nanoamperes
    std::uint64_t m_idleNa = 0;
    bool m_largest = false;
    LedType m_type;
    int m_brightness = 100; // 0..100
};

// The highest brightness (0..100) at which none of `frames` (each the bytes of one frame, 3 per LED in
// `colorOrder`) draws more than `budgetMa`; -1 when not even brightness 0 fits.
int HighestBrightnessThatFits(const std::vector<std::vector<std::uint8_t>>& frames, int colorOrder,
                              const LedType& type, double budgetMa);

// The current of one frame of `store` in milliamperes (its LEDs; empty cells draw as black).
double FrameCurrentMa(const FrameStore& store, int frame, const LedCurrentTable& table);

struct CurrentProfile {
    QVector<float> FrameMa; // each frame's current
    double PeakMa = 0;
    int PeakFrame = 0; // the first frame drawing the peak (from 0)
    double MeanMa = 0;
};

// The current of every frame. `cancel`, when set, stops the work early (the profile is then partial).
CurrentProfile MeasureCurrent(const FrameStore& store, const LedType& type, int brightness,
                              const std::atomic<bool>* cancel = nullptr);

// The highest brightness (0..100) at which no frame draws more than `budgetMa`; -1 when not even
// brightness 0 fits (the LEDs' idle current alone is more).
int HighestBrightnessThatFits(const FrameStore& store, const LedType& type, double budgetMa);

// For one frame drawing more than `budgetMa` at `brightness`: the frame with every channel's level
// lowered to the highest common fraction of its output byte that fits (each channel then takes the
// largest level whose byte does not exceed the scaled byte, so nothing gets brighter). Returns nullopt
// when the frame fits as it is; a frame whose idle current alone is too much comes back black.
std::optional<std::vector<FrameStore::Cell>> FitFrame(const FrameStore& store, int frame, const LedType& type,
                                                      int brightness, double budgetMa);
