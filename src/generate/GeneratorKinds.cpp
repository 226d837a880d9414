// The generators' parameter descriptions and the run by name that the dialog and the tool share.

#include "Generators.h"

#include "model/Levels.h"

#include <algorithm>
#include <cmath>

namespace Generate {

namespace {

// The default is stored as given and never checked: ResolveParams inserts defaults unchanged, so
// each must already be valid and in canonical form.
ParamInfo Color(const QString& name, const QString& label, const QString& fallback, const QString& help) {
    ParamInfo p;
    p.Name = name;
    p.Label = label;
    p.Type = ParamType::Color;
    p.Default = fallback;
    p.Help = help;
    return p;
}

// The minimum count is checked only in ResolveParams.
ParamInfo Colors(const QString& name, const QString& label, const QString& fallback, int minCount,
                 const QString& help) {
    ParamInfo p = Color(name, label, fallback, help);
    p.Type = ParamType::Colors;
    p.MinCount = minCount;
    return p;
}

// The default is written as a whole number through qint64, so fallback 5 gives "5" and a fraction
// would be cut off.
ParamInfo Integer(const QString& name, const QString& label, double min, double max, double fallback,
                  const QString& help) {
    ParamInfo p;
    p.Name = name;
    p.Label = label;
    p.Type = ParamType::Integer;
    p.Min = min;
    p.Max = max;
    p.Default = QString::number(qint64(fallback));
    p.Help = help;
    return p;
}

// Built on Integer so range and help are shared; the default is then replaced so that fractions
// stay: 0.5 gives "0.5".
ParamInfo Number(const QString& name, const QString& label, double min, double max, double fallback,
                 const QString& help) {
    ParamInfo p = Integer(name, label, min, max, 0, help);
    p.Type = ParamType::Number;
    p.Default = QString::number(fallback);
    return p;
}

// The first choice is the default; an empty list gives an empty default, since value(0) is then an
// empty string. Choices are compared with lower-cased input, so they must be lower case.
ParamInfo Choice(const QString& name, const QString& label, const QStringList& choices, const QString& help) {
    ParamInfo p;
    p.Name = name;
    p.Label = label;
    p.Type = ParamType::Choice;
    p.Choices = choices;
    p.Default = choices.value(0);
    p.Help = help;
    return p;
}

// Shared parameters keep one name across generators, so Run reads "background", "direction",
// "seed" and "dither" the same way for each kind.
ParamInfo Background() {
    return Color(QStringLiteral("background"), QStringLiteral("Background"), QStringLiteral("000"),
                 QStringLiteral("color of the unlit LEDs"));
}

ParamInfo Direction() {
    return Choice(QStringLiteral("direction"), QStringLiteral("Direction"),
                  {QStringLiteral("up"), QStringLiteral("down")},
                  QStringLiteral("up runs from LED 0 towards the last LED, down the other way"));
}

// The range fits an unsigned 32-bit value; Run converts the seed to std::uint64_t.
ParamInfo Seed() {
    return Integer(QStringLiteral("seed"), QStringLiteral("Seed"), 0, 4294967295.0, 1,
                   QStringLiteral("the same seed gives the same frames"));
}

ParamInfo Dither() {
    return Choice(QStringLiteral("dither"), QStringLiteral("Dithering"),
                  {QStringLiteral("none"), QStringLiteral("ordered"), QStringLiteral("diffusion")},
                  QStringLiteral("none: nearest level; ordered: spread across LEDs; diffusion: across LEDs "
                                 "and frames"));
}

QList<GeneratorKind> MakeGenerators() {
    QList<GeneratorKind> list;
    // Every kind gets Dither appended last, so each generator carries the "dither" parameter that
    // Run reads at the end.
    auto add = [&](const char* kind, const char* title, const char* summary, QList<ParamInfo> params) {
        GeneratorKind kindInfo;
        kindInfo.Kind = QLatin1String(kind);
        kindInfo.Title = QLatin1String(title);
        kindInfo.Summary = QLatin1String(summary);
        kindInfo.Params = std::move(params);
        kindInfo.Params << Dither();
        list << kindInfo;
    };
    add("solid", "Solid", "every LED in one color",
        {Color(QStringLiteral("color"), QStringLiteral("Color"), QStringLiteral("FFF"),
               QStringLiteral("the color"))});
    add("gradient", "Gradient", "a gradient along the strip through two or more colors",
        {Colors(QStringLiteral("colors"), QStringLiteral("Colors"), QStringLiteral("F00,00F"), 2,
                QStringLiteral("colors from LED 0 to the last LED, separated by commas"))});
    add("tween", "Tween", "each LED fades from its color in the first frame to its color in the last",
        {Color(QStringLiteral("from"), QStringLiteral("From"), QStringLiteral("000"),
               QStringLiteral("color of the first frame (the editor takes the first marked frame)")),
         Color(QStringLiteral("to"), QStringLiteral("To"), QStringLiteral("FFF"),
               QStringLiteral("color of the last frame (the editor takes the last marked frame)"))});
    // list.last() is the tween just added by add, so its flag is set here after the call.
    list.last().UsesEnds = true;
    add("chase", "Chase / comet", "a block or a comet with a fading tail running along the strip",
        {Color(QStringLiteral("color"), QStringLiteral("Color"), QStringLiteral("FFF"),
               QStringLiteral("color of the head")),
         Background(),
         Integer(QStringLiteral("length"), QStringLiteral("Length"), 1, 256, 5,
                 QStringLiteral("LEDs lit, head and tail")),
         Integer(QStringLiteral("tail"), QStringLiteral("Tail fade %"), 0, 100, 100,
                 QStringLiteral("0 keeps the block solid, 100 fades the tail out to nothing")),
         Number(QStringLiteral("speed"), QStringLiteral("Speed"), 0, 256, 1,
                QStringLiteral("LEDs per frame; fractions blend two positions")),
         Direction(),
         Choice(QStringLiteral("bounce"), QStringLiteral("Bounce"),
                {QStringLiteral("off"), QStringLiteral("on")},
                QStringLiteral("on turns at both ends, off wraps round"))});
    add("theatre", "Theatre chase", "every n-th LED lit, the pattern stepping along the strip",
        {Color(QStringLiteral("color"), QStringLiteral("Color"), QStringLiteral("FF0"),
               QStringLiteral("color of the lit LEDs")),
         Background(),
         Integer(QStringLiteral("spacing"), QStringLiteral("Spacing"), 2, 64, 3,
                 QStringLiteral("one LED of every so many is lit")),
         Integer(QStringLiteral("hold"), QStringLiteral("Frames per step"), 1, 1000, 2,
                 QStringLiteral("frames before the pattern moves on by one LED")),
         Direction()});
    add("rainbow", "Rainbow", "the color wheel along the strip, turning in time",
        {Number(QStringLiteral("span"), QStringLiteral("Turns along strip"), 0, 16, 1,
                QStringLiteral("hue turns from LED 0 to the end of the strip")),
         Number(QStringLiteral("speed"), QStringLiteral("Degrees per frame"), -360, 360, 10,
                QStringLiteral("how far the hue turns each frame; negative turns the other way")),
         Integer(QStringLiteral("brightness"), QStringLiteral("Brightness %"), 0, 100, 100,
                 QStringLiteral("light of the colors"))});
    add("twinkle", "Twinkle / sparkle", "LEDs light up at random and fade out",
        {Colors(QStringLiteral("colors"), QStringLiteral("Colors"), QStringLiteral("FFF"), 1,
                QStringLiteral("spark colors, one chosen at random per spark, separated by commas")),
         Background(),
         Number(QStringLiteral("density"), QStringLiteral("Density %"), 0, 100, 5,
                QStringLiteral("chance per LED and frame that a spark starts")),
         Integer(QStringLiteral("fade"), QStringLiteral("Fade frames"), 1, 1000, 10,
                 QStringLiteral("frames a spark takes to fade out")),
         Seed()});
    add("fire", "Fire", "flames rising from the base of the strip (a simple cellular model)",
        {Integer(QStringLiteral("cooling"), QStringLiteral("Cooling"), 0, 100, 20,
                 QStringLiteral("how fast the flames cool: higher gives shorter flames")),
         Integer(QStringLiteral("sparking"), QStringLiteral("Sparking %"), 0, 100, 50,
                 QStringLiteral("chance per frame that a new spark ignites at the base")),
         Direction(), Seed()});
    add("scanner", "Scanner", "an eye sweeping back and forth with a fading trail",
        {Color(QStringLiteral("color"), QStringLiteral("Color"), QStringLiteral("F00"),
               QStringLiteral("color of the eye")),
         Background(),
         Integer(QStringLiteral("width"), QStringLiteral("Width"), 1, 256, 3,
                 QStringLiteral("LEDs of the eye")),
         Number(QStringLiteral("speed"), QStringLiteral("Speed"), 0, 256, 1,
                QStringLiteral("LEDs per frame")),
         Integer(QStringLiteral("trail"), QStringLiteral("Trail %"), 0, 100, 50,
                 QStringLiteral("light the trail keeps from one frame to the next"))});
    add("breathing", "Breathing", "the whole strip fading in and out",
        {Color(QStringLiteral("color"), QStringLiteral("Color"), QStringLiteral("00F"),
               QStringLiteral("the color")),
         Integer(QStringLiteral("period"), QStringLiteral("Period"), 1, 65535, 50,
                 QStringLiteral("frames of one breath, in and out")),
         Integer(QStringLiteral("low"), QStringLiteral("Low %"), 0, 100, 0,
                 QStringLiteral("darkest brightness")),
         Integer(QStringLiteral("high"), QStringLiteral("High %"), 0, 100, 100,
                 QStringLiteral("brightest brightness")),
         Choice(QStringLiteral("curve"), QStringLiteral("Curve"),
                {QStringLiteral("sine"), QStringLiteral("triangle")},
                QStringLiteral("sine eases in and out, triangle changes at an even rate"))});
    return list;
}

// Empty parts are skipped, so "F00,,00F" gives two colours; an invalid part stays in the list as
// -1 for the caller to test.
std::vector<int> ColorList(const QString& text) {
    std::vector<int> colors;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        colors.push_back(ParseColor(part));
    return colors;
}

// The 'g' format with 12 digits prints 4294967295 in full; the default precision of 6 would write
// 4.29497e+09.
QString RangeText(const ParamInfo& p) {
    return QStringLiteral("%1 to %2").arg(QString::number(p.Min, 'g', 12), QString::number(p.Max, 'g', 12));
}

} // namespace

bool IsHexDigit(QChar c) {
    return c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
}

// Built once on first use as a function-local static, so pointers returned by FindGenerator stay
// valid.
const QList<GeneratorKind>& Generators() {
    static const QList<GeneratorKind> list = MakeGenerators();
    return list;
}

// A linear, case-sensitive search on Kind; nullptr when no kind matches.
const GeneratorKind* FindGenerator(const QString& kind) {
    for (const GeneratorKind& kindInfo : Generators())
        if (kindInfo.Kind == kind)
            return &kindInfo;
    return nullptr;
}

// An optional "$" or "#", then exactly three hex digits in either case: "#f80" gives 0xF80 (3968),
// anything else gives -1.
int ParseColor(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    if (t.size() != 3 || !std::all_of(t.begin(), t.end(), [](QChar c) { return IsHexDigit(c); }))
        return -1;
    return t.toInt(nullptr, 16);
}

// Masked to 12 bits, padded and upper-cased: 0x0a gives "00A".
QString ColorText(int code) {
    return QStringLiteral("%1").arg(code & 0xFFF, 3, 16, QLatin1Char('0')).toUpper();
}

// Works in two passes: any key the kind does not declare is refused first; then each declared
// parameter is filled with its default or checked and rewritten in canonical form. Returns an
// empty string on success, otherwise the first error; values may then already be partly rewritten.
QString ResolveParams(const GeneratorKind& kindInfo, ParamValues& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool known = false;
        for (const ParamInfo& p : kindInfo.Params)
            known = known || p.Name == it.key();
        if (!known)
            return QStringLiteral("%1 takes no parameter \"%2\"").arg(kindInfo.Kind, it.key());
    }
    for (const ParamInfo& p : kindInfo.Params) {
        if (!values.contains(p.Name)) {
            values.insert(p.Name, p.Default);
            continue;
        }
        // The value is trimmed before checks; whole numbers are written back canonically, so " 007
        // " becomes "7".
        const QString value = values.value(p.Name).trimmed();
        bool ok = false;
        switch (p.Type) {
        case ParamType::Integer: {
            const qint64 n = value.toLongLong(&ok);
            // The range is compared in double, since Min and Max are doubles.
            if (!ok || double(n) < p.Min || double(n) > p.Max)
                return QStringLiteral("%1 must be a whole number from %2, not \"%3\"")
                    .arg(p.Name, RangeText(p), value);
            values[p.Name] = QString::number(n);
            break;
        }
        case ParamType::Number: {
            const double n = value.toDouble(&ok);
            if (!ok || !std::isfinite(n) || n < p.Min || n > p.Max)
                return QStringLiteral("%1 must be a number from %2, not \"%3\"")
                    .arg(p.Name, RangeText(p), value);
            // Number values are checked but kept as given.
            break;
        }
        case ParamType::Color:
            if (ParseColor(value) < 0)
                return QStringLiteral(
                           "%1 must be a color of three hex digits (red, green, blue levels 0..F), "
                           "e.g. $F80, not \"%2\"")
                    .arg(p.Name, value);
            // Stored canonically, so "#f80" becomes "F80".
            values[p.Name] = ColorText(ParseColor(value));
            break;
        case ParamType::Colors: {
            const std::vector<int> colors = ColorList(value);
            const bool valid = std::none_of(colors.begin(), colors.end(), [](int c) { return c < 0; });
            // An empty text gives no colours and fails any MinCount of 1 or more.
            if (!valid || int(colors.size()) < p.MinCount)
                return QStringLiteral(
                           "%1 must be at least %2 colors of three hex digits separated by commas, "
                           "e.g. $F00,$00F, not \"%3\"")
                    .arg(p.Name)
                    .arg(p.MinCount)
                    .arg(value);
            QStringList texts;
            for (int c : colors)
                texts << ColorText(c);
            values[p.Name] = texts.join(QLatin1Char(','));
            break;
        }
        case ParamType::Choice:
            if (!p.Choices.contains(value.toLower()))
                return QStringLiteral("%1 must be one of %2, not \"%3\"")
                    .arg(p.Name, p.Choices.join(QStringLiteral(", ")), value);
            // Stored lower case, so Run's exact comparisons in is() match whatever case was typed.
            values[p.Name] = value.toLower();
            break;
        }
    }
    return {};
}

// Relies on values resolved by ResolveParams: every parameter present and canonical, since the
// lambdas below read without defaults. A missing key reads as an empty string, so color() gives -1
// and integer() gives 0.
FrameStore Run(const GeneratorKind& kindInfo, const ParamValues& v, int leds, int frames,
               const std::vector<FrameStore::Cell>* first, const std::vector<FrameStore::Cell>* last) {
    auto color = [&](const char* name) { return ParseColor(v.value(QLatin1String(name))); };
    auto integer = [&](const char* name) { return v.value(QLatin1String(name)).toLongLong(); };
    auto number = [&](const char* name) { return v.value(QLatin1String(name)).toDouble(); };
    auto is = [&](const char* name, const char* choice) {
        return v.value(QLatin1String(name)) == QLatin1String(choice);
    };
    const QString& kind = kindInfo.Kind;
    RgbFrames rgb(0, 0);
    if (kind == QLatin1String("solid")) {
        rgb = Render(Solid{color("color")}, leds, frames);
    } else if (kind == QLatin1String("gradient")) {
        rgb = Render(Gradient{ColorList(v.value(QStringLiteral("colors")))}, leds, frames);
    } else if (kind == QLatin1String("tween")) {
        Tween p;
        // The tween uses the given first and last cells only when both are supplied; otherwise
        // each end is a uniform fill of leds cells from the "from" and "to" colours.
        if (first && last) {
            p.First = *first;
            p.Last = *last;
        } else {
            const int from = color("from");
            const int to = color("to");
            p.First.assign(std::size_t(leds),
                           FrameStore::MakeCell(CodeRed(from), CodeGreen(from), CodeBlue(from)));
            p.Last.assign(std::size_t(leds), FrameStore::MakeCell(CodeRed(to), CodeGreen(to), CodeBlue(to)));
        }
        rgb = Render(p, leds, frames);
    } else if (kind == QLatin1String("chase")) {
        rgb = Render(Chase{color("color"), color("background"), int(integer("length")), int(integer("tail")),
                           number("speed"), is("direction", "down"), is("bounce", "on")},
                     leds, frames);
    } else if (kind == QLatin1String("theatre")) {
        rgb = Render(Theatre{color("color"), color("background"), int(integer("spacing")),
                             int(integer("hold")), is("direction", "down")},
                     leds, frames);
    } else if (kind == QLatin1String("rainbow")) {
        rgb = Render(Rainbow{number("span"), number("speed"), int(integer("brightness"))}, leds, frames);
    } else if (kind == QLatin1String("twinkle")) {
        rgb = Render(Twinkle{ColorList(v.value(QStringLiteral("colors"))), color("background"),
                             number("density"), int(integer("fade")), std::uint64_t(integer("seed"))},
                     leds, frames);
    } else if (kind == QLatin1String("fire")) {
        rgb = Render(Fire{int(integer("cooling")), int(integer("sparking")), is("direction", "down"),
                          std::uint64_t(integer("seed"))},
                     leds, frames);
    } else if (kind == QLatin1String("scanner")) {
        rgb = Render(Scanner{color("color"), color("background"), int(integer("width")), number("speed"),
                             int(integer("trail"))},
                     leds, frames);
    } else if (kind == QLatin1String("breathing")) {
        rgb = Render(Breathing{color("color"), int(integer("period")), int(integer("low")),
                               int(integer("high")), is("curve", "triangle")},
                     leds, frames);
    } else {
        // A kind not named above gets RgbFrames(leds, frames) as constructed, with no generator
        // applied.
        rgb = RgbFrames(leds, frames);
    }
    // Anything but "ordered" or "diffusion", including a missing value, means no dithering.
    const DitherMode dither = is("dither", "ordered")     ? DitherMode::Ordered
                              : is("dither", "diffusion") ? DitherMode::Diffusion
                                                          : DitherMode::None;
    // Quantize turns the rendered RGB frames into level cells with the chosen dithering.
    return Quantize(rgb, dither);
}

} // namespace Generate
