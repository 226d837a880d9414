#pragma once

#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Quantize.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Generators: animations computed from a few parameters, for `leds` LEDs and `frames` frames.
//
// Every generator is a pure function. It computes the output byte of every channel (what the LED
// receives, 0..255) in full precision, and the result is quantised to the 16 levels of a cell with the
// same nearest-level rule (and optional dithering) as image import, so the editor's dialog and
// kelvorn_tool give the same cells for the same parameters.
//
// Two rules hold throughout: colours are mixed in level space (even steps to the eye: a gradient or a
// tween from level 0 to level 15 passes level 7.5 half way), and brightness scales light, i.e. output
// bytes (a comet's tail, a breath, a spark fading out).
//
// Colours are 12-bit codes (red*256 + green*16 + blue levels), written as three hex digits ("F80").
// LED 0 is the first LED of the strip ("up" runs from LED 0 towards the last LED).
namespace Generate {

// Output bytes of the frames: frame after frame, LED 0 first, R,G,B per LED (what QuantizeFrames takes).
struct RgbFrames {
    int Leds = 0;
    int Frames = 0;
    std::vector<float> Values; // Frames * Leds * 3

    RgbFrames(int leds, int frames);
    float* Led(int frame, int led) { return Values.data() + (std::size_t(frame) * Leds + led) * 3; }
    const float* Led(int frame, int led) const {
        return Values.data() + (std::size_t(frame) * Leds + led) * 3;
    }
};

struct Solid {
    int Color = 0xFFF;
};

// A gradient along the strip through two or more colours spaced evenly from the first to the last LED.
struct Gradient {
    std::vector<int> Colors{0xF00, 0x00F};
};

// Each LED fades from its cell in First to its cell in Last (empty cells count as black); the first
// frame equals First, the last equals Last.
struct Tween {
    std::vector<FrameStore::Cell> First; // one cell per LED
    std::vector<FrameStore::Cell> Last;
};

// A block of Length LEDs running along the strip at Speed LEDs per frame, wrapping round at the end or,
// with Bounce, turning at both ends. Tail (percent) fades the block from the head backwards: 0 keeps it
// solid, 100 fades it linearly to nothing. Fractional speeds blend the two nearest positions.
struct Chase {
    int Color = 0xFFF;
    int Background = 0x000;
    int Length = 1;
    int Tail = 0;
    double Speed = 1;
    bool Down = false;
    bool Bounce = false;
};

// Every Spacing-th LED lit, the pattern moving on by one LED every Hold frames.
struct Theatre {
    int Color = 0xFFF;
    int Background = 0x000;
    int Spacing = 3;
    int Hold = 1;
    bool Down = false;
};

// The colour wheel: Span turns of hue along the strip, turning Speed degrees per frame.
struct Rainbow {
    double Span = 1;
    double Speed = 10;
    int Brightness = 100;
};

// Sparks: every frame each dark or fading LED lights up with the chance Density (percent) in one of
// Colors (chosen at random), then fades out linearly over Fade frames. The same Seed gives the same
// frames.
struct Twinkle {
    std::vector<int> Colors{0xFFF};
    int Background = 0x000;
    double Density = 5;
    int Fade = 10;
    std::uint64_t Seed = 1;
};

// A simple cellular fire: every frame each cell cools at random, heat rises by averaging with the cells
// below it, and new sparks ignite near the base with the chance Sparking (percent). Heat is drawn from
// black through red and yellow to white. The same Seed gives the same frames.
struct Fire {
    int Cooling = 20;
    int Sparking = 50;
    bool Down = false;
    std::uint64_t Seed = 1;
};

// An eye of Width LEDs sweeping back and forth at Speed LEDs per frame, leaving a trail that keeps
// Trail percent of its light from one frame to the next.
struct Scanner {
    int Color = 0xF00;
    int Background = 0x000;
    int Width = 3;
    double Speed = 1;
    int Trail = 50;
};

// The whole strip in one colour, its brightness moving between Low and High percent and back once every
// Period frames (starting at Low), along a sine or a straight (triangle) curve.
struct Breathing {
    int Color = 0x00F;
    int Period = 50;
    int Low = 0;
    int High = 100;
    bool Triangle = false;
};

// The generators' full-precision output. `leds` 1..256 and `frames` >= 1.
RgbFrames Render(const Solid& p, int leds, int frames);
RgbFrames Render(const Gradient& p, int leds, int frames);
RgbFrames Render(const Tween& p, int leds, int frames);
RgbFrames Render(const Chase& p, int leds, int frames);
RgbFrames Render(const Theatre& p, int leds, int frames);
RgbFrames Render(const Rainbow& p, int leds, int frames);
RgbFrames Render(const Twinkle& p, int leds, int frames);
RgbFrames Render(const Fire& p, int leds, int frames);
RgbFrames Render(const Scanner& p, int leds, int frames);
RgbFrames Render(const Breathing& p, int leds, int frames);

// Quantises rendered frames into a new store of the same size.
FrameStore Quantize(const RgbFrames& rgb, DitherMode dither);

// The output byte of a fractional level (0..15): linear between the bytes of the two levels around it,
// so the nearest level of the result is the rounded level (halves round down).
inline float LevelByte(float level) {
    if (!(level > 0.f))
        return 0.f;
    if (level >= 15.f)
        return 255.f;
    const int low = int(level);
    const float a = float(OutputLevels[low]);
    return a + (float(OutputLevels[low + 1]) - a) * (level - float(low));
}

// --- Parameter descriptions, shared by the Generate dialog and `kelvorn_tool generate` ---

enum class ParamType {
    Integer, // whole number in Min..Max
    Number,  // decimal number in Min..Max
    Color,   // three hex digits
    Colors,  // two or more (Colors: MinCount) colours separated by commas
    Choice   // one of Choices
};

struct ParamInfo {
    QString Name;  // as the tool's option (--Name) and the dialog's field
    QString Label; // dialog label
    ParamType Type = ParamType::Integer;
    double Min = 0;
    double Max = 0;
    QString Default;
    QStringList Choices;
    QString Help;     // one line
    int MinCount = 1; // Colors: at least this many
};

struct GeneratorKind {
    QString Kind;  // command-line name, e.g. "chase"
    QString Title; // dialog name, e.g. "Chase / comet"
    QString Summary;
    QList<ParamInfo> Params; // every generator ends with "dither"; twinkle and fire also take "seed"
    bool UsesEnds = false;   // tween: works between the first and last frame it is given
};

const QList<GeneratorKind>& Generators();
const GeneratorKind* FindGenerator(const QString& kind);

// Parameter values by name, as text (the form the tool's options and the dialog's fields share).
using ParamValues = QMap<QString, QString>;

// Checks `values` against `kindInfo` and fills in the defaults of those not given. Returns an empty string
// when all are valid, otherwise a message naming the parameter and what it takes.
QString ResolveParams(const GeneratorKind& kindInfo, ParamValues& values);

// Parses a colour ("F80", "$F80" or "#F80"); -1 when it is not one.
int ParseColor(const QString& text);
bool IsHexDigit(QChar c);
QString ColorText(int code);

// Runs the generator named by kindInfo.Kind on resolved parameter values. Tween takes its ends from
// `first` and `last` (one cell per LED) when both are given, otherwise from its "from" and "to" colours.
FrameStore Run(const GeneratorKind& kindInfo, const ParamValues& resolved, int leds, int frames,
               const std::vector<FrameStore::Cell>* first = nullptr,
               const std::vector<FrameStore::Cell>* last = nullptr);

} // namespace Generate
