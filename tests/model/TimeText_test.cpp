/*
 * Checks how times and frame numbers become text and back. DurationText shows milliseconds as
 * minutes, seconds and tenths, rounded to the nearest tenth, and adds hours only once they are
 * reached. FramesDurationMs gives the playing time of a frame count at a rate. Frames are shown
 * counted from 1, while ParseFrameRange reads FIRST..LAST counted from 1 and the older FIRST:LAST
 * form counted from 0.
 */
#include "model/FrameNumbers.h"
#include "model/TimeText.h"

#include <gtest/gtest.h>

TEST(DurationText, MinutesSecondsAndTenthsRoundedToTheNearestTenth) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "0:00.0"},          {4800, "0:04.8"}, // not "0:4.20" (4 s and 20 frames) nor "0:4.8"
        {64800, "1:04.8"},      {4949, "0:04.9"}, // rounds to the nearest tenth
        {4950, "0:05.0"},                         // halves up
        {59960, "1:00.0"},                        // the carry reaches the minutes
        {3599949, "59:59.9"},                     // the last time without hours
        {3599950, "1:00:00.0"},                   // rounding up to an hour shows the hour
        {3723000, "1:02:03.0"}, {36000000 + 61000, "10:01:01.0"},
        {-4800, "-0:04.8"},     {-40, "0:00.0"}, // rounds to zero: no "-0:00.0"
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.ms).toStdString(), c.text) << c.ms << " ms";
}

TEST(DurationText, FramesAtARate) {
    EXPECT_EQ(FramesDurationMs(48, 10), 4800);
    // One frame at 3 fps lasts 333.33 ms and two last 666.67 ms, so 333 and 667 show rounding to
    // the nearest millisecond rather than truncation.
    EXPECT_EQ(FramesDurationMs(1, 3), 333);
    EXPECT_EQ(FramesDurationMs(2, 3), 667);
    EXPECT_EQ(FramesDurationMs(5, 0), 5000); // a rate below 1 plays at 1 fps
    // 8388607 s is 2330 hours (8388000 s) plus 607 s, or 10 min 7 s, so the hours field grows past
    // two digits.
    EXPECT_EQ(DurationText(FramesDurationMs(8388607, 1)), QStringLiteral("2330:10:07.0"));
}

TEST(FrameNumbers, ShownFromOne) {
    EXPECT_EQ(FrameNumberText(0), QStringLiteral("1"));
    EXPECT_EQ(FrameRangeText(4, 4), QStringLiteral("frame 5"));
    EXPECT_EQ(FrameRangeText(2, 4), QStringLiteral("frames 3..5"));
}

TEST(FrameNumbers, ParsesRangesFromOneAndTheOlderFormFromZero) {
    const struct {
        const char* text;
        int first, last; // -1: refused
    } cases[] = {
        {"3..5", 2, 4},
        {"1..1", 0, 0},
        {"4", 3, 3},
        {" 2 .. 7 ", 1, 6}, // numbered from 1
        {"2:4", 2, 4},
        {"0:0", 0, 0}, // counted from 0, as before
        {"0..3", -1, -1},
        {"5..3", -1, -1},
        {"3:2", -1, -1},
        {"-1:2", -1, -1},
        {"1..", -1, -1},
        {"a..b", -1, -1},
        {"1..2..3", -1, -1},
        {"1:2:3", -1, -1},
        {"", -1, -1},
        {"1..8388608", 0, 8388607},
        {"1..8388609", -1, -1},
        {"0:8388608", -1, -1},
    };
    for (const auto& c : cases) {
        // Both start at -7, so a success that leaves them unset fails the checks below.
        int first = -7;
        int last = -7;
        const QString problem = ParseFrameRange(QString::fromLatin1(c.text), first, last);
        if (c.first < 0) {
            EXPECT_TRUE(problem.contains(QStringLiteral("FIRST..LAST"))) << c.text;
        } else {
            EXPECT_TRUE(problem.isEmpty()) << c.text << ": " << problem.toStdString();
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
}
