/*
 * Tests the pattern generators by rendering each parameter set over a few LEDs and frames,
 * quantizing without dither so results fall on exact levels, and comparing every cell as three hex
 * digits per frame. Typed parameter structs go through Render, while named generators go through
 * FindGenerator, ResolveParams and Run, and one test checks that both routes give the same frames.
 * Other tests cover the LevelByte light curve, repeatable seeded randomness, how parameter text is
 * checked, normalized and completed with defaults, and that every registered generator fills every
 * cell on strips of 1, 2 and 256 LEDs.
 */
#include "generate/Generators.h"

#include <gtest/gtest.h>

#include <string>

using namespace Generate;

namespace {

// The store as text: one string per frame, the cells of LED 0 first as three hex digits.
std::vector<std::string> Cells(const FrameStore& store) {
    std::vector<std::string> frames;
    for (int f = 0; f < store.FrameCount(); ++f) {
        std::string text;
        for (int i = 0; i < store.LedCount(); ++i) {
            if (i > 0)
                text += ' ';
            const FrameStore::Cell c = store.At(f, i);
            // Set cells are printed through ColorText, so the strings follow that function's hex
            // format.
            text += FrameStore::IsEmpty(c) ? "---" : ColorText(FrameStore::Code(c)).toStdString();
        }
        frames.push_back(text);
    }
    return frames;
}

template <typename P> std::vector<std::string> Cells(const P& params, int leds, int frames) {
    // DitherMode::None rounds each cell on its own, so equal inputs always give equal text
    // regardless of neighbouring cells.
    return Cells(Quantize(Render(params, leds, frames), DitherMode::None));
}

// ResolveParams must report no error (an empty message) and fills defaults into values before Run
// uses them.
FrameStore RunByName(const QString& kind, ParamValues values, int leds, int frames) {
    const GeneratorKind* kindInfo = FindGenerator(kind);
    EXPECT_NE(kindInfo, nullptr) << kind.toStdString();
    EXPECT_EQ(ResolveParams(*kindInfo, values), QString());
    return Generate::Run(*kindInfo, values, leds, frames);
}

using FrameTexts = std::vector<std::string>;

} // namespace

TEST(Generators, LevelByteIsExactOnLevelsAndLinearBetween) {
    // On whole levels LevelByte gives the table entry exactly, which is why these use EXPECT_EQ
    // and not a tolerance.
    for (int l = 0; l < 16; ++l)
        EXPECT_EQ(LevelByte(float(l)), float(OutputLevels[l]));
    EXPECT_FLOAT_EQ(LevelByte(7.5f), 21.f); // half way between 17 and 25
    // Inputs outside the level range are clamped: below 0 to 0 and above 15 to 255.
    EXPECT_EQ(LevelByte(-1.f), 0.f);
    EXPECT_EQ(LevelByte(20.f), 255.f);
}

// Each Chase lists colour, background, length, tail, speed, direction down and bounce, in that
// order, matching the named parameters compared in the by-name test below.
TEST(Generators, ChaseOnFourLedsOverEightFrames) {
    struct TestCase {
        const char* Name;
        Chase Params;
        FrameTexts Expected;
    };
    // Bounce visits LEDs 0, 1, 2, 3, 2, 1, 0, 1, so the end LEDs light once per turn. The comet's
    // head leads with E00 and C00 behind it, wrapping past LED 0 to LEDs 3 and 2. At half an LED
    // per frame the odd frames split the light between two LEDs, each at half light (D00), and
    // frame 7 sits between LED 3 and LED 0.
    const TestCase cases[] = {
        {"one LED up, wrapping",
         {0xF00, 0x000, 1, 0, 1, false, false},
         {"F00 000 000 000", "000 F00 000 000", "000 000 F00 000", "000 000 000 F00", "F00 000 000 000",
          "000 F00 000 000", "000 000 F00 000", "000 000 000 F00"}},
        {"down",
         {0xF00, 0x000, 1, 0, 1, true, false},
         {"000 000 000 F00", "000 000 F00 000", "000 F00 000 000", "F00 000 000 000", "000 000 000 F00",
          "000 000 F00 000", "000 F00 000 000", "F00 000 000 000"}},
        {"bounce turns at both ends",
         {0x0F0, 0x000, 1, 0, 1, false, true},
         {"0F0 000 000 000", "000 0F0 000 000", "000 000 0F0 000", "000 000 000 0F0", "000 000 0F0 000",
          "000 0F0 000 000", "0F0 000 000 000", "000 0F0 000 000"}},
        {"comet of three fades its tail and wraps it round",
         {0xF00, 0x000, 3, 100, 1, false, false},
         {"F00 000 C00 E00", "E00 F00 000 C00", "C00 E00 F00 000", "000 C00 E00 F00", "F00 000 C00 E00",
          "E00 F00 000 C00", "C00 E00 F00 000", "000 C00 E00 F00"}},
        {"solid block of two on a background, two LEDs per frame",
         {0xFFF, 0x001, 2, 0, 2, false, false},
         {"FFF 001 001 FFF", "001 FFF FFF 001", "FFF 001 001 FFF", "001 FFF FFF 001", "FFF 001 001 FFF",
          "001 FFF FFF 001", "FFF 001 001 FFF", "001 FFF FFF 001"}},
        {"half an LED per frame blends two positions",
         {0xF00, 0x000, 1, 0, 0.5, false, false},
         {"F00 000 000 000", "D00 D00 000 000", "000 F00 000 000", "000 D00 D00 000", "000 000 F00 000",
          "000 000 D00 D00", "000 000 000 F00", "D00 000 000 D00"}},
    };
    // Every case runs on 4 LEDs over 8 frames, so the moves wrap within the run.
    for (const TestCase& c : cases)
        EXPECT_EQ(Cells(c.Params, 4, 8), c.Expected) << c.Name;
}

TEST(Generators, TweenFadesInLevelSpaceBetweenTheEnds) {
    // Three frames between two colours: the middle frame is half way in levels (7.5 rounds down).
    EXPECT_EQ(Cells(Tween{std::vector(2, FrameStore::MakeCell(0, 15, 0)),
                          std::vector(2, FrameStore::MakeCell(15, 0, 0))},
                    2, 3),
              (FrameTexts{"0F0 0F0", "770 770", "F00 F00"}));
    // Each LED between its own ends; an empty end counts as black; the ends come out unchanged.
    const Tween perLed{
        {FrameStore::MakeCell(0, 0, 4), FrameStore::EmptyCell, FrameStore::MakeCell(1, 2, 3)},
        {FrameStore::MakeCell(0, 0, 8), FrameStore::MakeCell(6, 0, 0), FrameStore::MakeCell(1, 2, 3)}};
    // LED 0 steps one level per frame from 4 to 8. The empty LED 1 starts as black and goes 0,
    // 1.5, 3, 4.5, 6, with each half rounding down to 1 and 4. LED 2 has equal ends and never
    // changes.
    EXPECT_EQ(Cells(perLed, 3, 5),
              (FrameTexts{"004 000 123", "005 100 123", "006 300 123", "007 400 123", "008 600 123"}));
    // With a single frame only the first end is shown.
    EXPECT_EQ(Cells(perLed, 3, 1), (FrameTexts{"004 000 123"}));
}

TEST(Generators, StillPatterns) {
    EXPECT_EQ(Cells(Solid{0x5A3}, 3, 2), (FrameTexts{"5A3 5A3 5A3", "5A3 5A3 5A3"}));
    // Each channel of the middle LED lies half way at 7.5, giving 7. With three stops over 5 LEDs,
    // LED 1 lies half way between the first two, giving 770, and a single LED shows the first
    // colour.
    EXPECT_EQ(Cells(Gradient{{0xF00, 0x00F}}, 3, 1), (FrameTexts{"F00 707 00F"}));
    EXPECT_EQ(Cells(Gradient{{0xF00, 0x0F0, 0x00F}}, 5, 1), (FrameTexts{"F00 770 0F0 077 00F"}));
    EXPECT_EQ(Cells(Gradient{{0xF00, 0x00F}}, 1, 1), (FrameTexts{"F00"}));
}

TEST(Generators, MovingPatterns) {
    // Theatre: every third LED, moving on every second frame; down mirrors it.
    EXPECT_EQ(Cells(Theatre{0xFF0, 0x000, 3, 2, false}, 5, 4),
              (FrameTexts{"FF0 000 000 FF0 000", "FF0 000 000 FF0 000", "000 FF0 000 000 FF0",
                          "000 FF0 000 000 FF0"}));
    // With a step every frame and down set, the pattern moves toward LED 0: LED 1 in frame 0, then
    // LED 0.
    EXPECT_EQ(Cells(Theatre{0xFF0, 0x000, 3, 1, true}, 5, 2),
              (FrameTexts{"000 FF0 000 000 FF0", "FF0 000 000 FF0 000"}));
    // Rainbow: a third of a turn per LED, turning a third per frame.
    EXPECT_EQ(Cells(Rainbow{1, 120, 100}, 3, 2), (FrameTexts{"F00 0F0 00F", "00F F00 0F0"}));
    EXPECT_EQ(Cells(Rainbow{0, 0, 50}, 2, 1), (FrameTexts{"D00 D00"})); // 127.5 is nearest to 133
    // Breathing: dark, half, full, half light over a period of four frames.
    EXPECT_EQ(Cells(Breathing{0xF00, 4, 0, 100, false}, 1, 5),
              (FrameTexts{"000", "D00", "F00", "D00", "000"}));
    // The true flag gives the same four frames here as the false one.
    EXPECT_EQ(Cells(Breathing{0xF00, 4, 0, 100, true}, 1, 4), (FrameTexts{"000", "D00", "F00", "D00"}));
    // Equal low and high values keep the colour steady at full light.
    EXPECT_EQ(Cells(Breathing{0x0F0, 2, 100, 100, false}, 1, 2), (FrameTexts{"0F0", "0F0"}));
    // Scanner: a one-LED eye sweeping back; the trail keeps half the light of the frame before.
    EXPECT_EQ(Cells(Scanner{0xF00, 0x000, 1, 1, 0}, 3, 5),
              (FrameTexts{"F00 000 000", "000 F00 000", "000 000 F00", "000 F00 000", "F00 000 000"}));
    // Frame 0 already shows a trail on LEDs 1 and 2, so the trail does not start from darkness,
    // and each step behind the eye is dimmer: D00, then B00, then 900.
    EXPECT_EQ(Cells(Scanner{0xF00, 0x000, 1, 1, 50}, 3, 3),
              (FrameTexts{"F00 D00 B00", "D00 F00 900", "B00 D00 F00"}));
}

// Twinkle lists colours, background, a rate, a fade and the seed; the same seed must give the same
// frames, and another seed different ones.
TEST(Generators, SeededGeneratorsRepeatTheirFrames) {
    const Twinkle twinkle{{0xF00, 0x0F0, 0x00F}, 0x000, 20, 4, 42};
    const FrameTexts a = Cells(twinkle, 16, 30);
    EXPECT_EQ(Cells(twinkle, 16, 30), a);
    Twinkle other = twinkle;
    other.Seed = 43;
    EXPECT_NE(Cells(other, 16, 30), a);
    // Sparks only in the colours given (one channel each), fading from the full colour.
    bool lit = false;
    // Cells sit at every fourth character; since each spark colour and the black background use at
    // most one channel, no cell may show more than one non-zero digit.
    for (const std::string& frame : a)
        for (std::size_t at = 0; at < frame.size(); at += 4) {
            const std::string cell = frame.substr(at, 3);
            lit = lit || cell == "F00" || cell == "0F0" || cell == "00F";
            EXPECT_LE(int(cell[0] != '0') + int(cell[1] != '0') + int(cell[2] != '0'), 1) << cell;
        }
    EXPECT_TRUE(lit);
    // A rate of 0 leaves only the background, and 100 with a fade of 1 keeps every LED at the full
    // colour.
    EXPECT_EQ(Cells(Twinkle{{0xFFF}, 0x001, 0, 4, 1}, 2, 2), (FrameTexts{"001 001", "001 001"}));
    EXPECT_EQ(Cells(Twinkle{{0xFFF}, 0x001, 100, 1, 1}, 2, 2), (FrameTexts{"FFF FFF", "FFF FFF"}));

    const Fire fire{20, 50, false, 7};
    const FrameStore up = Quantize(Render(fire, 24, 40), DitherMode::None);
    // Rendering the same Fire twice must give the same frames.
    EXPECT_EQ(Cells(up), Cells(fire, 24, 40));
    Fire down = fire;
    down.Down = true;
    const FrameStore mirrored = Quantize(Render(down, 24, 40), DitherMode::None);
    int bright = 0;
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < 24; ++i) {
            // Setting Down mirrors the strip: LED i of the mirrored run equals LED 23 - i of the
            // upward one.
            EXPECT_EQ(mirrored.At(f, i), up.At(f, 23 - i));
            // Counts cells whose red level is above 8, so a fire that never lights up fails.
            bright += FrameStore::Red(up.At(f, i)) > 8;
        }
    EXPECT_GT(bright, 0) << "the fire burns";
    Fire seed8 = fire;
    seed8.Seed = 8;
    EXPECT_NE(Cells(seed8, 24, 40), Cells(up));
}

TEST(Generators, ParametersAreCheckedAndCompleted) {
    const GeneratorKind& chase = *FindGenerator(QStringLiteral("chase"));
    ParamValues values{{QStringLiteral("color"), QStringLiteral("$f80")},
                       {QStringLiteral("direction"), QStringLiteral("Down")}};
    EXPECT_EQ(ResolveParams(chase, values), QString());
    // Parameter text is normalized: the "$" prefix is dropped, hex digits are upper-cased and
    // choices lower-cased, and missing parameters get their defaults.
    EXPECT_EQ(values.value(QStringLiteral("color")), QStringLiteral("F80"));
    EXPECT_EQ(values.value(QStringLiteral("direction")), QStringLiteral("down"));
    EXPECT_EQ(values.value(QStringLiteral("length")), QStringLiteral("5"));
    EXPECT_EQ(values.value(QStringLiteral("dither")), QStringLiteral("none"));

    struct Bad {
        const char* Kind;
        const char* Name;
        const char* Value;
        const char* Message;
    };
    const Bad bad[] = {
        {"chase", "colour", "F00", "takes no parameter \"colour\""},
        {"chase", "length", "0", "length must be a whole number from 1 to 256"},
        {"chase", "length", "2.5", "whole number"},
        {"chase", "speed", "-1", "speed must be a number from 0 to 256"},
        {"chase", "speed", "nan", "speed must be a number"},
        {"chase", "color", "FF", "three hex digits"},
        {"chase", "color", "GGG", "three hex digits"},
        {"chase", "bounce", "yes", "bounce must be one of off, on"},
        {"gradient", "colors", "F00", "at least 2 colors"},
        {"gradient", "colors", "F00,0x1", "at least 2 colors"},
        {"twinkle", "seed", "-1", "seed must be a whole number from 0 to 4294967295"},
        {"solid", "dither", "random", "dither must be one of none, ordered, diffusion"},
    };
    // Each bad value is resolved alone; only a part of the message is matched, and a misspelled
    // name is reported as an unknown parameter.
    for (const Bad& b : bad) {
        ParamValues v{{QLatin1String(b.Name), QLatin1String(b.Value)}};
        const QString message = ResolveParams(*FindGenerator(QLatin1String(b.Kind)), v);
        EXPECT_TRUE(message.contains(QLatin1String(b.Message)))
            << b.Kind << " " << b.Name << ": " << message.toStdString();
    }
    // An unknown generator name gives nullptr, not an error message.
    EXPECT_EQ(FindGenerator(QStringLiteral("plasma")), nullptr);
}

TEST(Generators, EveryGeneratorRunsByNameOnTinyAndLargeStrips) {
    for (const GeneratorKind& kindInfo : Generators()) {
        for (int leds : {1, 2, 256}) {
            // Empty values mean every parameter takes its default, and the generator must fill
            // every cell.
            const FrameStore store = RunByName(kindInfo.Kind, {}, leds, 3);
            ASSERT_EQ(store.LedCount(), leds);
            ASSERT_EQ(store.FrameCount(), 3);
            for (int f = 0; f < 3; ++f)
                for (int i = 0; i < leds; ++i)
                    ASSERT_FALSE(FrameStore::IsEmpty(store.At(f, i))) << kindInfo.Kind.toStdString();
        }
        EXPECT_FALSE(kindInfo.Params.isEmpty());
        // The dither parameter comes last in every generator's list.
        EXPECT_EQ(kindInfo.Params.last().Name, QStringLiteral("dither"));
    }
    // By name equals the typed call, tween from its colours or from given ends.
    EXPECT_EQ(Cells(RunByName(QStringLiteral("chase"),
                              {{QStringLiteral("color"), QStringLiteral("F00")},
                               {QStringLiteral("length"), QStringLiteral("1")},
                               {QStringLiteral("tail"), QStringLiteral("0")}},
                              4, 8)),
              Cells(Chase{0xF00, 0, 1, 0, 1, false, false}, 4, 8));
    EXPECT_EQ(Cells(RunByName(QStringLiteral("tween"),
                              {{QStringLiteral("from"), QStringLiteral("0F0")},
                               {QStringLiteral("to"), QStringLiteral("F00")}},
                              2, 3)),
              (FrameTexts{"0F0 0F0", "770 770", "F00 F00"}));
    ParamValues none;
    const GeneratorKind& tween = *FindGenerator(QStringLiteral("tween"));
    // The returned message is ignored here; the call fills tween's defaults into none before Run.
    ResolveParams(tween, none);
    const std::vector<FrameStore::Cell> first{FrameStore::MakeCell(15, 15, 15)};
    const std::vector<FrameStore::Cell> last{FrameStore::EmptyCell};
    // Given end cells are used in place of the colour parameters; the empty last end counts as
    // black, so F fades through 7.5, which rounds down to 7, to 0.
    EXPECT_EQ(Cells(Generate::Run(tween, none, 1, 3, &first, &last)), (FrameTexts{"FFF", "777", "000"}));
}
