/*
 * Tests PlaySequencer and PlayInterval. After Start(first, last, sendOff, loops), each Tick of
 * PlaySequencer decides whether to send a column, send an all-off frame, stay silent or finish.
 * PlayInterval turns frames per second into milliseconds per frame.
 */
#include "output/PlaySequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One letter per tick: a column digit, 'O' all-off frame, '-' silent, 'F' finished.
std::string Ticks(PlaySequencer& sequencer, int ticks) {
    // Stops early at Finished, so a case's string ends with F exactly when the sequencer finished
    // within the ticks allowed.
    std::string out;
    for (int i = 0; i < ticks; ++i) {
        const TickAction action = sequencer.Tick();
        switch (action.What) {
        case TickAction::Kind::SendColumn:
            out += char('0' + action.Column);
            break;
        case TickAction::Kind::SendOff:
            out += 'O';
            break;
        case TickAction::Kind::Silent:
            out += '-';
            break;
        case TickAction::Kind::Finished:
            out += 'F';
            return out;
        }
    }
    return out;
}

} // namespace

TEST(PlaySequencer, TickDecisions) {
    struct Case {
        const char* name;
        int first, last;
        bool sendOff;
        int loops;
        std::string ticks; // until Finished, or 12 ticks
    };
    // One silent tick separates the passes, and loops of 0 or below never finish. When first is
    // above last the range is empty, which sends only the off frame if asked. After a range, the
    // off frame follows the first pass only, as "45O-45F" shows.
    const std::vector<Case> cases = {
        {"all, 3 frames, 2 loops", 0, 2, false, 2, "012-012F"},
        {"all, 1 loop", 0, 2, false, 1, "012F"},
        {"endless", 0, 1, false, 0, "01-01-01-01-"},
        {"negative loops play endlessly", 0, 1, false, -3, "01-01-01-01-"},
        {"single marked column", 3, 3, false, 1, "3F"},
        {"range", 2, 5, false, 1, "2345F"},
        {"off", 1, 0, true, 1, "OF"},
        {"empty range", 1, 0, false, 1, "F"},
        {"empty range, endless", 1, 0, false, 0, "------------"},
        {"off after a range", 4, 5, true, 2, "45O-45F"},
    };
    for (const Case& c : cases) {
        PlaySequencer sequencer;
        sequencer.Start(c.first, c.last, c.sendOff, c.loops);
        EXPECT_EQ(Ticks(sequencer, 12), c.ticks) << c.name;
    }
}

TEST(PlaySequencer, StartReplacesRunningState) {
    PlaySequencer sequencer;
    sequencer.Start(0, 9, true, 0);
    EXPECT_EQ(Ticks(sequencer, 4), "0123");
    // Start resets the position to first and the off flag, even while an endless play is running.
    sequencer.Start(0, 2, false, 1);
    EXPECT_EQ(sequencer.PlayNext, 0);
    EXPECT_FALSE(sequencer.SendOff);
    EXPECT_EQ(Ticks(sequencer, 12), "012F");
}

TEST(PlayInterval, MillisecondsPerFrame) {
    // The result is 1000 / fps rounded down, so 30 gives 33 and 7 gives 142. Zero and negative
    // rates give 1000, the same as 1 fps.
    const std::vector<std::pair<int, int>> cases = {{25, 40},  {30, 33},  {50, 20},  {7, 142},
                                                    {1, 1000}, {0, 1000}, {-5, 1000}};
    for (const auto& [fps, ms] : cases)
        EXPECT_EQ(PlayInterval(fps), ms) << fps << " fps";
}
