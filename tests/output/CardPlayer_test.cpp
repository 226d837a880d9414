/*
 * Tests that CardPlayer walks a list of card entries frame by frame. It skips disabled or empty
 * entries, repeats each entry for its loop count and stops after a stop-at-end entry. It also
 * checks that stepping back, jumping, seeking and listing a pass agree with that order. Each test
 * builds the list with Entry, passes it to SetEntries, and reads steps through Current, Tick,
 * StepBack, JumpTo, Seek and ListPass.
 */
#include "output/CardPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Brightness and FramesPerSec keep CardEntry's own defaults here; the second test sets them
// afterwards on the built entry.
CardEntry Entry(const char* name, int frames, int loops, bool enabled = true, bool stop = false) {
    CardEntry e;
    e.Name = QString::fromLatin1(name);
    e.Frames = frames;
    e.Loops = loops;
    e.Enabled = enabled;
    e.StopAtEnd = stop;
    return e;
}

// The first `ticks` frames the player shows, as "A0 A1 ..."; "|" once it stops.
std::string Trace(const std::vector<CardEntry>& entries, int ticks) {
    CardPlayer player;
    player.SetEntries(entries);
    std::string trace;
    CardPlayerStep step = player.Current();
    // The step is read once before the first Tick, so the first item is the starting frame, and a
    // player that is finished from the start yields just "|".
    for (int i = 0; i < ticks; ++i) {
        if (step.What == CardPlayerStep::Category::Finished) {
            trace += "|";
            break;
        }
        trace += entries[std::size_t(step.Entry)].Name.toStdString() + std::to_string(step.Frame) + " ";
        step = player.Tick();
    }
    return trace;
}

} // namespace

TEST(CardPlayer, PlayOrder) {
    struct TestCase {
        const char* What;
        std::vector<CardEntry> Entries;
        std::string Expected;
    };
    const TestCase cases[] = {
        {"disabled and empty entries are passed over; the list starts again after the last",
         {Entry("A", 2, 1), Entry("B", 3, 1, false), Entry("C", 0, 1), Entry("D", 1, 1)},
         "A0 A1 D0 A0 A1 D0 A0 A1 "},
        {"loops 3 plays the entry three times",
         {Entry("A", 2, 3), Entry("B", 1, 1)},
         "A0 A1 A0 A1 A0 A1 B0 A0 "},
        {"loops 0 repeats the entry endlessly, the list never gets past it",
         {Entry("A", 1, 1), Entry("B", 2, 0), Entry("C", 1, 1)},
         "A0 B0 B1 B0 B1 B0 B1 B0 "},
        {"stop at end in the middle stops the list after that entry's last pass",
         {Entry("A", 1, 1), Entry("B", 2, 2, true, true), Entry("C", 1, 1)},
         "A0 B0 B1 B0 B1 |"},
        {"stop at end on an endless entry never comes",
         {Entry("A", 1, 0, true, true), Entry("B", 1, 1)},
         "A0 A0 A0 A0 A0 A0 A0 A0 "},
        {"nothing enabled plays nothing", {Entry("A", 2, 1, false)}, "|"},
    };
    // Each case runs eight ticks. In the first case B is disabled and C has zero frames, so after
    // A0 A1 only D0 plays before A comes round again.
    for (const TestCase& c : cases)
        EXPECT_EQ(Trace(c.Entries, 8), c.Expected) << c.What;
}

TEST(CardPlayer, StepBackJumpAndTimes) {
    std::vector<CardEntry> entries = {Entry("A", 2, 2), Entry("B", 2, 1, false),
                                      Entry("C", 3, 1, true, true)};
    entries[0].FramesPerSec = 8;
    entries[0].Brightness = 40;
    CardPlayer player;
    player.SetEntries(entries);
    // Eight frames per second gives 1000 / 8 = 125 ms for each frame.
    EXPECT_EQ(player.Current().DurationMs, 125);
    EXPECT_EQ(player.Current().Brightness, 40);

    ASSERT_TRUE(player.JumpTo(2));
    // B is disabled, so this JumpTo fails and leaves the player on C, as the next check shows.
    EXPECT_FALSE(player.JumpTo(1)); // disabled
    EXPECT_EQ(player.Current().Entry, 2);
    // Back from C's first frame: A's last frame of its last pass.
    const CardPlayerStep back = player.StepBack();
    EXPECT_EQ(back.Entry, 0);
    EXPECT_EQ(back.Frame, 1);
    EXPECT_EQ(back.Pass, 2);
    // Two more steps back give A frame 0 of pass 2, then A's last frame in pass 1.
    EXPECT_EQ(player.StepBack().Frame, 0);
    EXPECT_EQ(player.StepBack().Pass, 1);

    // Past the stopping entry's end and back to its last frame.
    ASSERT_TRUE(player.Seek(2, 99));
    // C has three frames, so a seek to frame 99 lands on its last frame, frame 2.
    EXPECT_EQ(player.Current().Frame, 2);
    // C stops at its end, so the tick after its last frame finishes the list, and a step back from
    // there returns to that last frame.
    EXPECT_EQ(player.Tick().What, CardPlayerStep::Category::Finished);
    EXPECT_EQ(player.StepBack().Frame, 2);

    const std::vector<CardSegment> pass = player.ListPass();
    // Only two segments come back, A with its two passes and C, because the disabled B is left out
    // of the pass.
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_EQ(pass[0].Passes, 2);
    EXPECT_EQ(pass[1].Entry, 2);
}
