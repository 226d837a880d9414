#include "power/SupplyCurrent.h"

#include "model/Levels.h"

#include <algorithm>
#include <cmath>

const QVector<LedType>& LedTypePresets() {
    static const QVector<LedType> presets = {
        {QStringLiteral("ws2812b"), QStringLiteral("WS2812B at 5 V: 16, 11 and 15 mA at full, 1 mA idle"), 16,
         11, 15, 1, false},
        {QStringLiteral("55ma"), QStringLiteral("55 mA per LED at full white, 1 mA idle"), 55.0 / 3, 55.0 / 3,
         55.0 / 3, 1, false},
        // The WS2811 drives each channel's string of three LEDs in series at its constant 18.5 mA: the
        // channels add up as on a 5 V LED, at 12 V.
        {QStringLiteral("ws2811-12v"),
         QStringLiteral("12 V, one WS2811 for three LEDs in series: 18.5 mA a channel at full, 1 mA idle"),
         18.5, 18.5, 18.5, 1, false},
    };
    return presets;
}

std::optional<LedType> LedTypePreset(const QString& name) {
    for (const LedType& type : LedTypePresets())
        if (type.Name == name)
            return type;
    return std::nullopt;
}

namespace {

double LedMa(const LedType& type, int red, int green, int blue, int brightness) {
    const double r = type.RedMa * LevelToByte(red, brightness) / 255.0;
    const double g = type.GreenMa * LevelToByte(green, brightness) / 255.0;
    const double b = type.BlueMa * LevelToByte(blue, brightness) / 255.0;
    return type.IdleMa + (type.LargestChannel ? std::max({r, g, b}) : r + g + b);
}

std::uint64_t ToNanoamps(double ma) {
    return std::uint64_t(std::llround(std::max(0.0, ma) * LedCurrentTable::NanoampsPerMa));
}

} // namespace

LedCurrentTable::LedCurrentTable(const LedType& type, int brightness) {
    for (int code = 0; code < 4096; ++code)
        m_na[code] = ToNanoamps(LedMa(type, CodeRed(code), CodeGreen(code), CodeBlue(code), brightness));
}

ByteCurrentTable::ByteCurrentTable(const LedType& type, int brightness)
    : m_idleNa(ToNanoamps(type.IdleMa)), m_largest(type.LargestChannel), m_type(type),
      m_brightness(std::clamp(brightness, 0, 100)) {
    const int b = m_brightness;
    const double full[3] = {type.RedMa, type.GreenMa, type.BlueMa};
    for (int channel = 0; channel < 3; ++channel)
        for (int byte = 0; byte < 256; ++byte)
            m_channelNa[channel][byte] = ToNanoamps(full[channel] * (byte * b / 100) / 255.0);
}

double ByteCurrentTable::Ma(const std::uint8_t* data, int leds, int colorOrder) const {
    const ColorChannels at = ChannelOffsets(colorOrder);
    const auto& red = m_channelNa[0];
    const auto& green = m_channelNa[1];
    const auto& blue = m_channelNa[2];
    std::uint64_t sum = std::uint64_t(leds) * m_idleNa;
    if (m_largest) {
        for (int led = 0; led < leds; ++led, data += 3)
            sum += std::max({red[data[at.Red]], green[data[at.Green]], blue[data[at.Blue]]});
        return double(sum) / LedCurrentTable::NanoampsPerMa;
    }
    // A channel's current is linear in the byte the strip receives, so a frame needs only each channel's
    // sum of received bytes. Byte i of the frame belongs to channel i mod 3; 48 running sums (16 LEDs a
    // round, a whole number of LEDs) keep the loop free of that modulo, and 16-bit lanes let it run on
    // vector units: x = byte x brightness is below 2^15, and (x * 41944) >> 22 is x / 100 rounded down
    // for every such x. A lane holds at most 128 rounds of 255 before it is emptied.
    const std::uint16_t brightness = std::uint16_t(m_brightness);
    const auto received = [brightness](std::uint8_t byte) {
        const std::uint16_t x = std::uint16_t(byte * brightness);
        const std::uint16_t high = std::uint16_t((std::uint32_t(x) * std::uint32_t(41944)) >> 16);
        return std::uint16_t(high >> 6);
    };
    const int bytes = leds * 3;
    std::uint64_t channel[3] = {0, 0, 0}; // by byte position in the LED
    int i = 0;
    while (i + 48 <= bytes) {
        std::uint16_t lanes[48] = {};
        for (int round = 0; round < 128 && i + 48 <= bytes; ++round, i += 48)
            for (int k = 0; k < 48; ++k)
                lanes[k] = std::uint16_t(lanes[k] + received(data[i + k]));
        for (int k = 0; k < 48; k += 3) {
            channel[0] += lanes[k];
            channel[1] += lanes[k + 1];
            channel[2] += lanes[k + 2];
        }
    }
    for (; i < bytes; ++i)
        channel[i % 3] += received(data[i]);
    return (double(sum) / LedCurrentTable::NanoampsPerMa) + m_type.RedMa * double(channel[at.Red]) / 255.0 +
           m_type.GreenMa * double(channel[at.Green]) / 255.0 +
           m_type.BlueMa * double(channel[at.Blue]) / 255.0;
}

double FrameCurrentMa(const FrameStore& store, int frame, const LedCurrentTable& table) {
    const FrameStore::Cell* cells = store.Frame(frame);
    if (!cells)
        return 0;
    // An empty cell (0) reads as code 0, black: the mask gives that without a branch. Two sums, so the
    // additions do not wait on each other.
    std::uint64_t even = 0, odd = 0;
    const int leds = store.LedCount();
    int led = 0;
    for (; led + 1 < leds; led += 2) {
        even += table.Nanoamps(cells[led]);
        odd += table.Nanoamps(cells[led + 1]);
    }
    if (led < leds)
        even += table.Nanoamps(cells[led]);
    return double(even + odd) / LedCurrentTable::NanoampsPerMa;
}

CurrentProfile MeasureCurrent(const FrameStore& store, const LedType& type, int brightness,
                              const std::atomic<bool>* cancel) {
    const LedCurrentTable table(type, brightness);
    CurrentProfile profile;
    profile.FrameMa.resize(store.FrameCount());
    double total = 0;
    for (int frame = 0; frame < store.FrameCount(); ++frame) {
        if (cancel && (frame & 1023) == 0 && cancel->load(std::memory_order_relaxed)) {
            profile.FrameMa.resize(frame);
            break;
        }
        const double ma = FrameCurrentMa(store, frame, table);
        profile.FrameMa[frame] = float(ma);
        total += ma;
        if (ma > profile.PeakMa) {
            profile.PeakMa = ma;
            profile.PeakFrame = frame;
        }
    }
    if (!profile.FrameMa.isEmpty())
        profile.MeanMa = total / profile.FrameMa.size();
    return profile;
}

namespace {

double PeakMa(const FrameStore& store, const LedType& type, int brightness) {
    const LedCurrentTable table(type, brightness);
    double peak = 0;
    for (int frame = 0; frame < store.FrameCount(); ++frame)
        peak = std::max(peak, FrameCurrentMa(store, frame, table));
    return peak;
}

// Tolerance for sums of fractions: a peak equal to the budget fits.
constexpr double Slack = 1e-9;

} // namespace

int HighestBrightnessThatFits(const FrameStore& store, const LedType& type, double budgetMa) {
    // The peak grows with the brightness (every output byte does), so the fitting brightnesses are
    // 0..answer.
    if (PeakMa(store, type, 0) > budgetMa + Slack)
        return -1;
    int low = 0;    // fits
    int high = 101; // first that does not (101: all fit)
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (PeakMa(store, type, middle) > budgetMa + Slack)
            high = middle;
        else
            low = middle;
    }
    return low;
}

int HighestBrightnessThatFits(const std::vector<std::vector<std::uint8_t>>& frames, int colorOrder,
                              const LedType& type, double budgetMa) {
    const auto peak = [&](int brightness) {
        const ByteCurrentTable table(type, brightness);
        double most = 0;
        for (const auto& frame : frames)
            most = std::max(most, table.Ma(frame.data(), int(frame.size() / 3), colorOrder));
        return most;
    };
    if (peak(0) > budgetMa + Slack)
        return -1;
    int low = 0, high = 101;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (peak(middle) > budgetMa + Slack ? high : low) = middle;
    }
    return low;
}

namespace {

// `cell`'s colour with each channel's output byte scaled by k/255, each channel taking the largest level
// whose byte does not exceed it. Empty cells stay empty.
FrameStore::Cell ScaledCell(FrameStore::Cell cell, int k) {
    if (!(cell & FrameStore::SetBit))
        return cell;
    const int code = cell & 0xFFF;
    const auto scale = [k](int level) { return ByteToLevel(std::uint8_t(OutputLevels[level] * k / 255)); };
    return FrameStore::Cell(FrameStore::SetBit |
                            ColorCode(scale(CodeRed(code)), scale(CodeGreen(code)), scale(CodeBlue(code))));
}

double CellsMa(const std::vector<FrameStore::Cell>& cells, const LedCurrentTable& table) {
    std::uint64_t sum = 0;
    for (FrameStore::Cell cell : cells)
        sum += table.Nanoamps(cell);
    return double(sum) / LedCurrentTable::NanoampsPerMa;
}

} // namespace

std::optional<std::vector<FrameStore::Cell>> FitFrame(const FrameStore& store, int frame, const LedType& type,
                                                      int brightness, double budgetMa) {
    const FrameStore::Cell* cells = store.Frame(frame);
    if (!cells)
        return std::nullopt;
    const LedCurrentTable table(type, brightness);
    const std::vector<FrameStore::Cell> original(cells, cells + store.LedCount());
    if (CellsMa(original, table) <= budgetMa + Slack)
        return std::nullopt;
    const auto scaled = [&](int k) {
        std::vector<FrameStore::Cell> out(original.size());
        std::transform(original.begin(), original.end(), out.begin(),
                       [k](FrameStore::Cell cell) { return ScaledCell(cell, k); });
        return out;
    };
    // The current falls as k falls (no channel gets brighter); find the largest k that fits.
    int low = -1;   // fits (-1: none does)
    int high = 255; // does not
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (CellsMa(scaled(middle), table) <= budgetMa + Slack)
            low = middle;
        else
            high = middle;
    }
    return scaled(std::max(low, 0));
}
