#include "model/Quantize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// The level below or at `value` and the share (0..1) of the way to the next level.
struct TBracket {
    int Low;
    float Share;
};

// The level at or below every whole byte value below 255 (never 15: 255 is the only byte at level 15),
// so bracketing a value needs no search.
constexpr std::array<std::uint8_t, 255> LowLevel = [] {
    std::array<std::uint8_t, 255> t{};
    int low = 0;
    for (int v = 0; v < 255; ++v) {
        while (low < 14 && v >= OutputLevels[static_cast<std::size_t>(low + 1)])
            ++low;
        t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(low);
    }
    return t;
}();

TBracket Bracket(float value) {
    if (!(value > 0.0f)) // also NaN
        return {0, 0.0f};
    if (value >= 255.0f)
        return {15, 0.0f};
    // Level bytes are whole numbers, so the level below `value` is the level below its whole part.
    const int low = LowLevel[static_cast<std::size_t>(value)];
    const float a = OutputLevels[static_cast<std::size_t>(low)];
    const float b = OutputLevels[static_cast<std::size_t>(low) + 1];
    return {low, (value - a) / (b - a)};
}

// Nearest level of a real value, ties to the lower level.
int Nearest(float value) {
    const TBracket br = Bracket(value);
    return br.Share > 0.5f ? br.Low + 1 : br.Low;
}

// Thresholds of a 16-step ordered pattern (bit-reversed counting), centred in their slots, so
// neighbouring LEDs differ as much as possible and any run of 16 LEDs covers every step once.
constexpr std::array<float, 16> OrderedThresholds = [] {
    std::array<float, 16> t{};
    for (int i = 0; i < 16; ++i) {
        const int r = ((i & 1) << 3) | ((i & 2) << 1) | ((i & 4) >> 1) | ((i & 8) >> 3);
        t[static_cast<std::size_t>(i)] = (static_cast<float>(r) + 0.5f) / 16.0f;
    }
    return t;
}();

int Ordered(float value, int led) {
    const TBracket br = Bracket(value);
    if (br.Share <= 0.0f)
        return br.Low;
    return br.Share > OrderedThresholds[static_cast<std::size_t>(led & 15)] ? br.Low + 1 : br.Low;
}

} // namespace

int NearestLevel(int byte) {
    return Nearest(static_cast<float>(std::clamp(byte, 0, 255)));
}

void QuantizeFrames(const float* rgb, int frames, int leds, TDither dither, TFrameStore& out,
                    int firstFrame) {
    if (rgb == nullptr || frames <= 0 || leds <= 0)
        return;
    const int ledsOut = std::min(leds, out.LedCount());

    if (dither != TDither::Diffusion) {
        for (int f = 0; f < frames; ++f) {
            TFrameStore::Cell* cells = out.Frame(firstFrame + f);
            if (cells == nullptr)
                continue;
            const float* px = rgb + static_cast<std::size_t>(f) * static_cast<std::size_t>(leds) * 3;
            for (int i = 0; i < ledsOut; ++i) {
                const float* c = px + static_cast<std::size_t>(i) * 3;
                if (dither == TDither::Ordered)
                    cells[i] = TFrameStore::MakeCell(Ordered(c[0], i), Ordered(c[1], i), Ordered(c[2], i));
                else
                    cells[i] = TFrameStore::MakeCell(Nearest(c[0]), Nearest(c[1]), Nearest(c[2]));
            }
        }
        return;
    }

    // Error diffusion with frames as rows and LEDs as columns: 7/16 of the error to the next LED,
    // 3/16, 5/16 and 1/16 to the previous, same and next LED of the next frame. At the ends of the
    // strip the shares of missing neighbours go to the others, so no error is dropped there (a single
    // LED passes all of it on to its next frame). The error is measured from the wanted value clipped
    // to 0..255, so out-of-range input is not owed to the neighbours.
    const std::size_t width = static_cast<std::size_t>(leds) * 3;
    std::vector<float> cur(width, 0.0f);
    std::vector<float> next(width, 0.0f);
    for (int f = 0; f < frames; ++f) {
        std::fill(next.begin(), next.end(), 0.0f);
        TFrameStore::Cell* cells = out.Frame(firstFrame + f);
        const float* px = rgb + static_cast<std::size_t>(f) * width;
        for (int i = 0; i < leds; ++i) {
            const bool hasPrev = i > 0;
            const bool hasNext = i + 1 < leds;
            const float right = hasNext ? 7.0f : 0.0f;
            const float downLeft = hasPrev ? 3.0f : 0.0f;
            const float down = 5.0f;
            const float downRight = hasNext ? 1.0f : 0.0f;
            const float total = right + downLeft + down + downRight;
            int level[3];
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t k = static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(ch);
                float v = px[k];
                if (!(v == v)) // NaN
                    v = 0.0f;
                v = std::clamp(v, 0.0f, 255.0f);
                const float want = std::clamp(v + cur[k], 0.0f, 255.0f);
                level[ch] = Nearest(want);
                const float err =
                    (want - static_cast<float>(OutputLevels[static_cast<std::size_t>(level[ch])])) / total;
                if (hasNext) {
                    cur[k + 3] += err * right;
                    next[k + 3] += err * downRight;
                }
                if (hasPrev)
                    next[k - 3] += err * downLeft;
                next[k] += err * down;
            }
            if (cells != nullptr && i < ledsOut)
                cells[i] = TFrameStore::MakeCell(level[0], level[1], level[2]);
        }
        std::swap(cur, next);
    }
}
