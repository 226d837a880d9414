#include "model/Quantize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The level below or at `value` and the share (0..1) of the way to the next level.
struct LevelBracket {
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

LevelBracket Bracket(float value) {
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

// The nearest level of a value in 0..255 by its whole part: below byte n + 1 the level is Level[n], or
// Level[n] + 1 from Up[n] on (the first value whose share of the way between the two levels, computed as
// Bracket does, exceeds one half; above n + 1 when the level does not change inside byte n). So the
// nearest level, ties to the lower one, needs two lookups and a comparison, and gives exactly what
// bracketing and comparing the share gives. Byte 255 is level 15.
struct NearestLevelTable {
    std::array<std::uint8_t, 256> Level{};
    std::array<float, 256> Up{};
    std::array<std::array<float, 2>, 256> Byte{}; // OutputLevels[Level[n]], OutputLevels[Level[n] + 1]
};

const NearestLevelTable NearestTable = [] {
    // The first value of [a, b) whose share (v - a) / (b - a) is above one half: found among the floats
    // themselves (their bit patterns count up with the value), so it holds for every float.
    auto firstAbove = [](int low) {
        const float a = OutputLevels[static_cast<std::size_t>(low)];
        const float b = OutputLevels[static_cast<std::size_t>(low) + 1];
        auto above = [&](float v) { return (v - a) / (b - a) > 0.5f; };
        std::uint32_t lo = std::bit_cast<std::uint32_t>(a); // not above
        std::uint32_t hi = std::bit_cast<std::uint32_t>(b); // above
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            (above(std::bit_cast<float>(mid)) ? hi : lo) = mid;
        }
        return std::bit_cast<float>(hi);
    };
    std::array<float, 15> up{};
    for (int low = 0; low < 15; ++low)
        up[static_cast<std::size_t>(low)] = firstAbove(low);
    NearestLevelTable t;
    for (int n = 0; n < 256; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const int low = n < 255 ? LowLevel[i] : 15;
        t.Level[i] = static_cast<std::uint8_t>(low);
        t.Up[i] = low < 15 ? up[static_cast<std::size_t>(low)] : 256.0f;
        t.Byte[i][0] = OutputLevels[static_cast<std::size_t>(low)];
        t.Byte[i][1] = OutputLevels[static_cast<std::size_t>(std::min(low + 1, 15))];
    }
    return t;
}();

// 0..255 for any value, 0 for NaN. Without branches where the processor has min and max instructions:
// compilers make jumps of the plain comparisons, which are mispredicted on varied values.
inline float Clip(float value) {
#if defined(__SSE2__)
    // max(v, 0) is v only when v > 0 (NaN gives 0); min(x, 255) is x only when x < 255.
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(value), _mm_setzero_ps()), _mm_set_ss(255.0f)));
#else
    value = value > 0.0f ? value : 0.0f;
    return value < 255.0f ? value : 255.0f;
#endif
}

// Nearest level of a value in 0..255, ties to the lower level; `byte` receives its output byte.
inline int NearestOf(float value, float& byte) {
    const std::size_t n = static_cast<std::size_t>(static_cast<int>(value));
    const std::size_t up = value >= NearestTable.Up[n] ? 1 : 0;
    byte = NearestTable.Byte[n][up];
    return NearestTable.Level[n] + static_cast<int>(up);
}

// Nearest level of a real value, ties to the lower level.
int Nearest(float value) {
    float byte;
    return NearestOf(Clip(value), byte);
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
    const LevelBracket br = Bracket(value);
    if (br.Share <= 0.0f)
        return br.Low;
    return br.Share > OrderedThresholds[static_cast<std::size_t>(led & 15)] ? br.Low + 1 : br.Low;
}

} // namespace

int NearestLevel(int byte) {
    return Nearest(static_cast<float>(std::clamp(byte, 0, 255)));
}

void QuantizeFrames(const float* rgb, int frames, int leds, DitherMode dither, FrameStore& out,
                    int firstFrame) {
    if (rgb == nullptr || frames <= 0 || leds <= 0)
        return;
    const int ledsOut = std::min(leds, out.LedCount());

    if (dither != DitherMode::Diffusion) {
        for (int f = 0; f < frames; ++f) {
            FrameStore::Cell* cells = out.Frame(firstFrame + f);
            if (cells == nullptr)
                continue;
            const float* px = rgb + static_cast<std::size_t>(f) * static_cast<std::size_t>(leds) * 3;
            for (int i = 0; i < ledsOut; ++i) {
                const float* c = px + static_cast<std::size_t>(i) * 3;
                if (dither == DitherMode::Ordered)
                    cells[i] = FrameStore::MakeCell(Ordered(c[0], i), Ordered(c[1], i), Ordered(c[2], i));
                else
                    cells[i] = FrameStore::MakeCell(Nearest(c[0]), Nearest(c[1]), Nearest(c[2]));
            }
        }
        return;
    }

    // Error diffusion with frames as rows and LEDs as columns: 7/16 of the error to the next LED,
    // 3/16, 5/16 and 1/16 to the previous, same and next LED of the next frame. At the ends of the
    // strip the shares of missing neighbours go to the others, so no error is dropped there (a single
    // LED passes all of it on to its next frame). The error is measured from the wanted value clipped
    // to 0..255, so out-of-range input is not owed to the neighbours.
    //
    // The first LED, the inner ones and the last one are separate loops, so the inner loop tests no
    // neighbours; there the three channels run side by side and the error owed to the next LED stays in
    // a register (carry). Dividing by 16 or 8 is a multiplication by 1/16 or 1/8, which is exact, and
    // every sum is formed in the order of the plain loop over LEDs, so the levels are bit for bit those
    // of that loop.
    const std::size_t width = static_cast<std::size_t>(leds) * 3;
    std::vector<float> cur(width, 0.0f);
    std::vector<float> next(width, 0.0f);
    for (int f = 0; f < frames; ++f) {
        std::fill(next.begin(), next.end(), 0.0f);
        FrameStore::Cell* cells = out.Frame(firstFrame + f);
        const int cellsOut = cells != nullptr ? ledsOut : 0;
        const float* px = rgb + static_cast<std::size_t>(f) * width;
        const float* c = cur.data();
        float* n = next.data();
        int level[3];
        float byte;
        if (leds == 1) {
            for (std::size_t ch = 0; ch < 3; ++ch) {
                const float want = Clip(Clip(px[ch]) + c[ch]);
                level[ch] = NearestOf(want, byte);
                n[ch] += (want - byte) / 5.0f * 5.0f;
            }
            if (cellsOut > 0)
                cells[0] = FrameStore::MakeCell(level[0], level[1], level[2]);
            std::swap(cur, next);
            continue;
        }
        // LED 0: no previous LED, 13 shares.
        float carry[3];
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const float want = Clip(Clip(px[ch]) + c[ch]);
            level[ch] = NearestOf(want, byte);
            const float err = (want - byte) / 13.0f;
            carry[ch] = err * 7.0f;
            n[ch + 3] += err;
            n[ch] += err * 5.0f;
        }
        if (cellsOut > 0)
            cells[0] = FrameStore::MakeCell(level[0], level[1], level[2]);
        float carry0 = carry[0], carry1 = carry[1], carry2 = carry[2];
        const int last = leds - 1;
        const int innerOut = std::min(last, cellsOut);
        for (int i = 1; i < last; ++i) {
            const std::size_t k = static_cast<std::size_t>(i) * 3;
            const float w0 = Clip(Clip(px[k]) + (c[k] + carry0));
            const float w1 = Clip(Clip(px[k + 1]) + (c[k + 1] + carry1));
            const float w2 = Clip(Clip(px[k + 2]) + (c[k + 2] + carry2));
            float b0, b1, b2;
            const int l0 = NearestOf(w0, b0);
            const int l1 = NearestOf(w1, b1);
            const int l2 = NearestOf(w2, b2);
            const float e0 = (w0 - b0) * 0.0625f;
            const float e1 = (w1 - b1) * 0.0625f;
            const float e2 = (w2 - b2) * 0.0625f;
            carry0 = e0 * 7.0f;
            carry1 = e1 * 7.0f;
            carry2 = e2 * 7.0f;
            n[k + 3] += e0;
            n[k + 4] += e1;
            n[k + 5] += e2;
            n[k - 3] += e0 * 3.0f;
            n[k - 2] += e1 * 3.0f;
            n[k - 1] += e2 * 3.0f;
            n[k] += e0 * 5.0f;
            n[k + 1] += e1 * 5.0f;
            n[k + 2] += e2 * 5.0f;
            if (i < innerOut)
                cells[i] = FrameStore::MakeCell(l0, l1, l2);
        }
        // The last LED: no next LED, 8 shares.
        carry[0] = carry0;
        carry[1] = carry1;
        carry[2] = carry2;
        const std::size_t base = static_cast<std::size_t>(last) * 3;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const std::size_t k = base + ch;
            const float want = Clip(Clip(px[k]) + (c[k] + carry[ch]));
            level[ch] = NearestOf(want, byte);
            const float err = (want - byte) * 0.125f;
            n[k - 3] += err * 3.0f;
            n[k] += err * 5.0f;
        }
        if (last < cellsOut)
            cells[last] = FrameStore::MakeCell(level[0], level[1], level[2]);
        std::swap(cur, next);
    }
}
