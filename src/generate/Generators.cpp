/*
 * Renders each generator's parameters into full-precision output bytes per LED and frame, then
 * passes them to QuantizeFrames to become cells. Each Render builds an RgbFrames of leds by
 * frames. Static patterns fill frame 0 and copy it forward; moving ones compute every frame.
 * Directional generators render running up from LED 0 and mirror the LEDs afterwards when Down is
 * set. Two colours are mixed either in level space through LevelByte or directly on bytes, and the
 * random generators draw from a seeded SplitMix64 so a seed repeats its frames.
 */
#include "Generators.h"

#include "model/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Generate {

namespace {

using ByteColor = std::array<float, 3>;

// The output bytes of a colour code.
ByteColor Bytes(int code) {
    // Each channel's level indexes OutputLevels, so the result is the byte the LED receives for
    // exactly that level.
    return {float(OutputLevels[CodeRed(code)]), float(OutputLevels[CodeGreen(code)]),
            float(OutputLevels[CodeBlue(code)])};
}

void Put(float* led, const ByteColor& c) {
    led[0] = c[0];
    led[1] = c[1];
    led[2] = c[2];
}

// a + (b - a) * t per channel (light mixing in byte space).
void PutMix(float* led, const ByteColor& a, const ByteColor& b, float t) {
    // t = 0 gives a and t = 1 gives b; t is used as given, without clamping.
    for (int k = 0; k < 3; ++k)
        led[k] = a[k] + (b[k] - a[k]) * t;
}

// The colour between two codes at t (0..1), mixed in level space.
ByteColor LevelMix(int a, int b, float t) {
    const int la[3] = {CodeRed(a), CodeGreen(a), CodeBlue(a)};
    const int lb[3] = {CodeRed(b), CodeGreen(b), CodeBlue(b)};
    ByteColor out{};
    // Interpolating levels and then converting with LevelByte keeps steps even in level: from
    // level 0 to 15 at t = 0.5 the level is 7.5, whose byte lies half way between the bytes of
    // levels 7 and 8.
    for (int k = 0; k < 3; ++k)
        out[k] = LevelByte(float(la[k]) + float(lb[k] - la[k]) * t);
    return out;
}

// Copies frame 0 into every other frame (generators whose frames do not change).
void RepeatFirstFrame(RgbFrames& out) {
    // Frame 0 starts at Values.data(); each later frame receives the same Leds*3 floats.
    const std::size_t size = std::size_t(out.Leds) * 3;
    for (int f = 1; f < out.Frames; ++f)
        std::copy_n(out.Values.data(), size, out.Led(f, 0));
}

// Reverses the LED order of every frame (for "down").
void MirrorLeds(RgbFrames& out) {
    // LED i swaps with LED Leds-1-i until the indices meet, so the middle LED of an odd strip
    // stays in place.
    for (int f = 0; f < out.Frames; ++f)
        for (int i = 0, j = out.Leds - 1; i < j; ++i, --j)
            std::swap_ranges(out.Led(f, i), out.Led(f, i) + 3, out.Led(f, j));
}

// SplitMix64: a small, fully specified generator, so a seed gives the same frames on every system.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Each call advances the state by a fixed increment and scrambles the result, so the sequence
    // depends only on the seed.
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
    // Uniform in 0..n-1.
    int Below(int n) { return int(Uniform() * n); }

private:
    std::uint64_t m_state;
};

// Light share of LED `i` for a chase whose head is at step `q` (a whole number of LEDs travelled).
float ChaseShare(const Chase& p, int leds, long long q, int i) {
    // The head gets 1, and the share falls by Tail percent over the block's Length; LEDs at or
    // past Length behind the head, or on the far side of it, get 0.
    int head = 0;
    int direction = 1;
    long long d = 0;
    if (p.Bounce) {
        // Bouncing, the head runs 0..leds-1 and back over 2*(leds-1) steps: with 5 LEDs and q = 6,
        // r = 6 > 4, so head = 8 - 6 = 2 moving down. A single LED gives period 0 and keeps the
        // head at 0.
        const long long period = 2LL * (leds - 1);
        const long long r = period > 0 ? q % period : 0;
        if (r <= leds - 1) {
            head = int(r);
        } else {
            head = int(period - r);
            direction = -1;
        }
        // d counts LEDs behind the head against its direction of travel; LEDs ahead give negative
        // d and stay dark, and a bouncing block does not wrap past the ends.
        d = (static_cast<long long>(head) - i) * direction;
    } else {
        head = int(q % leds);
        // Wrapping, d is the distance back from the head modulo leds, so the tail continues past
        // LED 0 onto the last LEDs; adding leds before the second modulo keeps d non-negative.
        d = ((static_cast<long long>(head) - i) % leds + leds) % leds;
    }
    if (d < 0 || d >= p.Length)
        return 0.f;
    // Example: Length 4, Tail 100 gives 1, 0.75, 0.5 and 0.25 for d = 0..3; Tail 0 keeps all four
    // at 1.
    return 1.f - float(p.Tail) / 100.f * float(d) / float(p.Length);
}

} // namespace

// Every value starts at 0, the byte of black, until a Render writes it.
RgbFrames::RgbFrames(int leds, int frames)
    : Leds(leds), Frames(frames), Values(std::size_t(leds) * std::size_t(frames) * 3, 0.f) {}

RgbFrames Render(const Solid& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor c = Bytes(p.Color);
    for (int i = 0; i < leds; ++i)
        Put(out.Led(0, i), c);
    RepeatFirstFrame(out);
    return out;
}

RgbFrames Render(const Gradient& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const int stops = int(p.Colors.size());
    for (int i = 0; i < leds; ++i) {
        // With no colours the whole frame stays black.
        if (stops == 0)
            break;
        // One colour, or a single LED (which would divide by zero below), puts the first colour
        // everywhere.
        if (stops == 1 || leds == 1) {
            Put(out.Led(0, i), Bytes(p.Colors[0]));
            continue;
        }
        // Positions in whole segments: LED 0 at the first colour, the last LED at the last one.
        const double x = double(i) * (stops - 1) / (leds - 1);
        // Example: 3 colours on 5 LEDs: LED 3 has x = 1.5, so segment 1 at t = 0.5; the last LED
        // has x = 2, which the min keeps in segment 1 at t = 1 rather than reading past the last
        // colour.
        const int segment = std::min(int(x), stops - 2);
        Put(out.Led(0, i), LevelMix(p.Colors[segment], p.Colors[segment + 1], float(x - segment)));
    }
    RepeatFirstFrame(out);
    return out;
}

RgbFrames Render(const Tween& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    // Levels of both ends, channel by channel.
    std::vector<float> from(std::size_t(leds) * 3), step(std::size_t(leds) * 3);
    for (int i = 0; i < leds; ++i) {
        // LEDs past the end of either list use code 0.
        const int a = i < int(p.First.size()) ? FrameStore::Code(p.First[i]) : 0;
        const int b = i < int(p.Last.size()) ? FrameStore::Code(p.Last[i]) : 0;
        const int la[3] = {CodeRed(a), CodeGreen(a), CodeBlue(a)};
        const int lb[3] = {CodeRed(b), CodeGreen(b), CodeBlue(b)};
        for (int k = 0; k < 3; ++k) {
            from[std::size_t(i) * 3 + k] = float(la[k]);
            step[std::size_t(i) * 3 + k] = float(lb[k] - la[k]);
        }
    }
    for (int f = 0; f < frames; ++f) {
        // t runs from 0 on the first frame to 1 on the last; a single frame shows First.
        const float t = frames > 1 ? float(f) / float(frames - 1) : 0.f;
        float* led = out.Led(f, 0);
        // A frame's LEDs are contiguous, so one loop over leds*3 channels covers the whole frame.
        for (std::size_t k = 0; k < from.size(); ++k)
            led[k] = LevelByte(from[k] + step[k] * t);
    }
    return out;
}

RgbFrames Render(const Chase& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor fg = Bytes(p.Color);
    const ByteColor bg = Bytes(p.Background);
    for (int f = 0; f < frames; ++f) {
        // The head moves Speed LEDs per frame; q is its whole position and t the fraction towards
        // the next one, e.g. Speed 0.25 at frame 3 gives q = 0 and t = 0.75.
        const double position = p.Speed * f;
        const long long q = (long long)std::floor(position);
        const float t = float(position - double(q));
        for (int i = 0; i < leds; ++i) {
            float share = ChaseShare(p, leds, q, i);
            // A fractional position blends the shares at q and q+1, so a slow chase glides between
            // LEDs; whole positions skip the second evaluation.
            if (t > 0.f)
                share += (ChaseShare(p, leds, q + 1, i) - share) * t;
            // share mixes in byte space from Background at 0 to Color at 1.
            PutMix(out.Led(f, i), bg, fg, share);
        }
    }
    if (p.Down)
        MirrorLeds(out);
    return out;
}

RgbFrames Render(const Theatre& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor fg = Bytes(p.Color);
    const ByteColor bg = Bytes(p.Background);
    // Spacing and Hold below 1 count as 1, so the division and modulo below never see zero.
    const int spacing = std::max(1, p.Spacing);
    const int hold = std::max(1, p.Hold);
    for (int f = 0; f < frames; ++f) {
        // Example: Spacing 3, Hold 2: frames 0 and 1 light LEDs 0, 3, 6 and so on, frames 2 and 3
        // light LEDs 1, 4, 7; the double modulo keeps i - step non-negative.
        const int step = (f / hold) % spacing;
        for (int i = 0; i < leds; ++i)
            Put(out.Led(f, i), ((i - step) % spacing + spacing) % spacing == 0 ? fg : bg);
    }
    if (p.Down)
        MirrorLeds(out);
    return out;
}

RgbFrames Render(const Rainbow& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const float scale = float(std::clamp(p.Brightness, 0, 100)) / 100.f;
    // Each LED's place on the wheel, the same in every frame.
    std::vector<double> along(std::size_t(std::max(leds, 0)));
    for (int i = 0; i < leds; ++i)
        along[std::size_t(i)] = p.Span * i / leds;
    for (int f = 0; f < frames; ++f) {
        // Speed is in degrees per frame; dividing by 360 gives turns, e.g. Speed 10 moves the
        // wheel 1/36 turn each frame.
        const double turn = p.Speed * f / 360.0;
        for (int i = 0; i < leds; ++i) {
            double h = along[std::size_t(i)] - turn; // positive speeds run the colours up the strip
            // h - floor(h); without the library call while h converts to a whole number exactly.
            if (std::abs(h) < 4.0e15) {
                const double whole = double(static_cast<long long>(h));
                // Truncation rounds towards zero, so for negative h the whole part lies above h
                // and is lowered by one: h = -0.25 truncates to 0, and subtracting -1 gives 0.75.
                h -= whole > h ? whole - 1.0 : whole;
            } else {
                h -= std::floor(h);
            }
            // The hue wheel at full saturation, in levels.
            const double h6 = h * 6.0;
            // Example: h6 = 0 gives red 1 with green and blue 0; h6 = 2 gives only green and h6 =
            // 4 only blue, with the channels crossing linearly between.
            const double r = std::clamp(std::abs(h6 - 3.0) - 1.0, 0.0, 1.0);
            const double g = std::clamp(2.0 - std::abs(h6 - 2.0), 0.0, 1.0);
            const double b = std::clamp(2.0 - std::abs(h6 - 4.0), 0.0, 1.0);
            float* led = out.Led(f, i);
            // Channel values 0..1 become levels 0..15, then bytes, and only then does Brightness
            // scale the light.
            led[0] = LevelByte(float(r * 15.0)) * scale;
            led[1] = LevelByte(float(g * 15.0)) * scale;
            led[2] = LevelByte(float(b * 15.0)) * scale;
        }
    }
    return out;
}

RgbFrames Render(const Twinkle& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor bg = Bytes(p.Background);
    std::vector<ByteColor> colors;
    for (int c : p.Colors)
        colors.push_back(Bytes(c));
    // Without colours the fallback 0xFFF ensures colors[color[i]] always has an entry.
    if (colors.empty())
        colors.push_back(Bytes(0xFFF));
    const float density = float(std::clamp(p.Density, 0.0, 100.0) / 100.0);
    // A lit LED loses 1/Fade of its light each frame, so a spark is gone Fade frames after it
    // lights.
    const float decay = 1.f / float(std::max(1, p.Fade));
    std::vector<float> light(std::size_t(leds), 0.f);
    std::vector<int> color(std::size_t(leds), 0);
    Random random(p.Seed);
    // Frames before the first, so the animation starts with the sparks of a running twinkle.
    const int warmUp = std::max(1, p.Fade);
    // Warm-up frames advance the light and the random sequence exactly as shown frames do, but
    // write nothing.
    for (int f = -warmUp; f < frames; ++f) {
        for (int i = 0; i < leds; ++i) {
            light[i] = std::max(0.f, light[i] - decay);
            // The spark check follows the fade, so an LED that lights this frame shows at full
            // light; an LED that is still fading can relight and change colour.
            if (random.Uniform() < density) {
                light[i] = 1.f;
                color[i] = colors.size() > 1 ? random.Below(int(colors.size())) : 0;
            }
            if (f >= 0)
                PutMix(out.Led(f, i), bg, colors[color[i]], light[i]);
        }
    }
    return out;
}

RgbFrames Render(const Fire& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    std::vector<float> heat(std::size_t(leds), 0.f);
    Random random(p.Seed);
    // The most a cell cools in one frame; shorter strips cool faster so the flames keep their height.
    const float cooling = (float(std::clamp(p.Cooling, 0, 100)) * 2.55f * 10.f / float(leds) + 2.f) / 255.f;
    const double sparking = std::clamp(p.Sparking, 0, 100) / 100.0;
    // Sparks land in the first six cells, or anywhere on a shorter strip.
    const int base = std::min(6, leds);
    // The warm-up frames run the same steps unseen, so frame 0 already shows flames that have
    // risen up the strip.
    const int warmUp = 2 * leds + 20;
    for (int f = -warmUp; f < frames; ++f) {
        for (int i = 0; i < leds; ++i)
            heat[i] = std::max(0.f, heat[i] - float(random.Uniform()) * cooling);
        // Working down from the top, each cell takes the heat of the two cells below before those
        // change this frame, weighting the one two below twice; cells 0 and 1 keep their own heat.
        for (int i = leds - 1; i >= 2; --i)
            heat[i] = (heat[i - 1] + 2.f * heat[i - 2]) / 3.f;
        // With two cells the loop above does nothing, so cell 1 is blended with cell 0 here to let
        // heat rise at all.
        if (leds == 2)
            heat[1] = (heat[1] + 2.f * heat[0]) / 3.f;
        if (random.Uniform() < sparking) {
            const int at = random.Below(base);
            // A spark adds between 160/255 and 255/255 of heat, capped at 1.
            heat[at] = std::min(1.f, heat[at] + float(160.0 + random.Uniform() * 95.0) / 255.f);
        }
        if (f < 0)
            continue;
        for (int i = 0; i < leds; ++i) {
            // Heat maps in thirds: the first third raises red, the second adds green (yellow), the
            // last adds blue (white); e.g. heat 0.5 gives t = 1.5 and bytes 255, 127.5, 0.
            const float t = heat[i] * 3.f;
            float* led = out.Led(f, i);
            led[0] = 255.f * std::clamp(t, 0.f, 1.f);
            led[1] = 255.f * std::clamp(t - 1.f, 0.f, 1.f);
            led[2] = 255.f * std::clamp(t - 2.f, 0.f, 1.f);
        }
    }
    if (p.Down)
        MirrorLeds(out);
    return out;
}

RgbFrames Render(const Scanner& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor fg = Bytes(p.Color);
    const ByteColor bg = Bytes(p.Background);
    // The eye runs 0..leds-1 and back over 2*(leds-1); a single LED gives period 0 and keeps the
    // eye at 0.
    const double period = 2.0 * (leds - 1);
    const float keep = float(std::clamp(p.Trail, 0, 100)) / 100.f;
    // An LED lights fully within Width/2 of the eye and fades over one more LED: Width 3 gives
    // reach 2, so distance 1 gives 1, 1.5 gives 0.5 and 2 gives 0.
    const double reach = std::max(1, p.Width) / 2.0 + 0.5;
    std::vector<float> light(std::size_t(leds), 0.f);
    // One sweep there and back before the first frame, so the trail is there from the start.
    const int warmUp = p.Speed > 0 ? int(std::min(10000.0, std::ceil(period / p.Speed))) : 0;
    for (int f = -warmUp; f < frames; ++f) {
        double x = 0;
        if (period > 0) {
            // fmod keeps the sign of its argument, so negative positions are moved into 0..period
            // before the return half is folded back: with 5 LEDs, x = 6 becomes 8 - 6 = 2.
            x = std::fmod(p.Speed * f, period);
            if (x < 0)
                x += period;
            if (x > leds - 1)
                x = period - x;
        }
        for (int i = 0; i < leds; ++i) {
            const float eye = float(std::clamp(reach - std::abs(i - x), 0.0, 1.0));
            // The trail keeps Trail percent of its light each frame, and the eye replaces it
            // wherever the eye is brighter.
            light[i] = std::max(eye, light[i] * keep);
            if (f >= 0)
                PutMix(out.Led(f, i), bg, fg, light[i]);
        }
    }
    return out;
}

RgbFrames Render(const Breathing& p, int leds, int frames) {
    RgbFrames out(leds, frames);
    const ByteColor c = Bytes(p.Color);
    // A Period below 1 counts as 1, which holds the brightness at Low since the phase then stays
    // 0.
    const int period = std::max(1, p.Period);
    const float low = float(std::clamp(p.Low, 0, 100)) / 100.f;
    const float high = float(std::clamp(p.High, 0, 100)) / 100.f;
    for (int f = 0; f < frames; ++f) {
        const double phase = double(f % period) / period;
        // Both curves are 0 at phase 0 and 1 at phase 0.5: Period 50 at frame 25 gives phase 0.5
        // and full High.
        const double shape = p.Triangle ? 1.0 - std::abs(2.0 * phase - 1.0)
                                        : (1.0 - std::cos(2.0 * std::numbers::pi * phase)) / 2.0;
        const float scale = low + (high - low) * float(shape);
        for (int i = 0; i < leds; ++i) {
            float* led = out.Led(f, i);
            for (int k = 0; k < 3; ++k)
                led[k] = c[k] * scale;
        }
    }
    return out;
}

FrameStore Quantize(const RgbFrames& rgb, DitherMode dither) {
    // The store always has at least one frame; with zero LEDs or frames QuantizeFrames is skipped
    // and the store is returned as constructed.
    FrameStore store(rgb.Leds, std::max(1, rgb.Frames));
    if (rgb.Leds > 0 && rgb.Frames > 0)
        QuantizeFrames(rgb.Values.data(), rgb.Frames, rgb.Leds, dither, store, 0);
    return store;
}

} // namespace Generate
