/*
 * Tests the frame-range commands of FrameCommands (copy, cut, delete, three paste modes, fill,
 * clear, append and insert) on small stores built by Numbered, whose frames are told apart through
 * Ids. Each case gives a marker start and end, sometimes backwards or beyond the last frame, and
 * checks the resulting frame order, what the clipboard holds and the boolean the command returns.
 * The helpers above the tests turn a store into a list of ids and build expected lists, so each
 * case compares two int vectors rather than cells.
 */
#include "editor/FrameCommands.h"
#include "FrameCells.h"

#include <gtest/gtest.h>

#include <vector>

using namespace FrameCommands;
using Cell = FrameStore::Cell;

namespace {

// The frame id each frame carries, -1 for a frame of empty cells; fails when a frame is mixed up.
std::vector<int> Ids(const FrameStore& store) {
    std::vector<int> ids;
    for (int f = 0; f < store.FrameCount(); ++f) {
        const Cell first = store.At(f, 0);
        // A frame whose LED 0 is empty is recorded as -1; otherwise the code of LED 0 divided by
        // 16 is taken as its id, e.g. a code of 50 gives id 3.
        const int id = FrameStore::IsEmpty(first) ? -1 : FrameStore::Code(first) / 16;
        // Every LED is then checked against Mark(id, led) or the empty cell, so a frame put
        // together from cells of two frames fails here instead of passing on LED 0 alone.
        for (int led = 0; led < store.LedCount(); ++led)
            EXPECT_EQ(store.At(f, led), id < 0 ? FrameStore::EmptyCell : Mark(id, led))
                << "frame " << f << " led " << led;
        ids.push_back(id);
    }
    return ids;
}

// Both ends are included: Range(3, 5) is {3, 4, 5}, and a first above last gives an empty vector.
std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// Joins the parts in order, so an expected store is written as runs of ids.
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// A clipboard holding the given frames with Enabled set; a default FrameClipboard, like `never` in
// the paste test, is one the commands are expected to refuse.
FrameClipboard ClipboardOf(FrameStore frames) {
    FrameClipboard clipboard;
    clipboard.Frames = std::move(frames);
    clipboard.Enabled = true;
    return clipboard;
}

} // namespace

TEST(FrameCommands, CopyTakesTheMarkedFramesAndLeavesTheStoreAlone) {
    const FrameStore store = Numbered(4, 10);
    FrameClipboard clipboard;
    // The marker is given backwards (5, 3), yet the clipboard receives frames 3, 4, 5 in store
    // order and takes the store's LED count of 4.
    EXPECT_TRUE(CopyFrames(store, clipboard, 5, 3));
    EXPECT_TRUE(clipboard.Enabled);
    EXPECT_EQ(clipboard.Frames.LedCount(), 4);
    EXPECT_EQ(Ids(clipboard.Frames), Range(3, 5));
    EXPECT_EQ(Ids(store), Range(0, 9));

    // A marker wholly beyond the last frame copies nothing and keeps the clipboard.
    EXPECT_FALSE(CopyFrames(store, clipboard, 12, 10));
    EXPECT_EQ(Ids(clipboard.Frames), Range(3, 5));
    // Partly beyond: clipped to the frames that exist.
    EXPECT_TRUE(CopyFrames(store, clipboard, 8, 15));
    EXPECT_EQ(Ids(clipboard.Frames), Range(8, 9));
}

TEST(FrameCommands, DeleteAndCutRemoveTheClippedMarkedRange) {
    struct Case {
        int markStart, markEnd;
        std::vector<int> left;    // frames left in the store
        std::vector<int> removed; // frames the clipboard receives on Cut
    };
    // An end past the last frame is clipped to 9, so {0, 30} behaves like {0, 9} and {8, 12} like
    // {8, 9}; {9, 9} removes only the last frame.
    const Case cases[] = {
        {3, 5, Concat({Range(0, 2), Range(6, 9)}), Range(3, 5)},
        {7, 3, Concat({Range(0, 2), Range(8, 9)}), Range(3, 7)},
        {0, 9, {9}, Range(0, 9)}, // all frames: the old last frame stays
        {9, 0, {9}, Range(0, 9)},
        {0, 30, {9}, Range(0, 9)},
        {8, 12, Range(0, 7), Range(8, 9)},
        {9, 9, Range(0, 8), {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "marker " << c.markStart << ".." << c.markEnd);
        // Delete and Cut each get a fresh 3-LED, 10-frame store, so both are held to the same
        // expectation independently.
        FrameStore deleted = Numbered(3, 10);
        EXPECT_TRUE(DeleteFrames(deleted, c.markStart, c.markEnd));
        EXPECT_EQ(Ids(deleted), c.left);

        FrameStore cut = Numbered(3, 10);
        FrameClipboard clipboard;
        EXPECT_TRUE(CutFrames(cut, clipboard, c.markStart, c.markEnd));
        EXPECT_EQ(Ids(cut), c.left);
        EXPECT_EQ(Ids(clipboard.Frames), c.removed);
    }
}

TEST(FrameCommands, CommandsOnAMarkerBeyondTheLastFrameChangeNothing) {
    FrameStore store = Numbered(3, 10);
    // The clipboard starts with ids 100 and 101, so a Cut that replaced it would change the ids
    // checked at the end.
    FrameClipboard clipboard = ClipboardOf(Numbered(3, 2, 100));
    // Every marker here starts at frame 10 or later in a store whose last index is 9, so each
    // command must return false.
    EXPECT_FALSE(DeleteFrames(store, 10, 14));
    EXPECT_FALSE(CutFrames(store, clipboard, 14, 10));
    EXPECT_FALSE(FillFrames(store, 10, 10, FrameStore::MakeCell(1, 2, 3)));
    EXPECT_FALSE(ClearFrames(store, 10, 11));
    EXPECT_FALSE(PasteFrames(store, clipboard, 10, 10, PasteMode::Paste));
    EXPECT_EQ(Ids(store), Range(0, 9));
    EXPECT_EQ(Ids(clipboard.Frames), Range(100, 101));

    // A single frame cannot be removed.
    FrameStore single = Numbered(3, 1);
    EXPECT_FALSE(DeleteFrames(single, 0, 0));
    EXPECT_EQ(Ids(single), std::vector<int>{0});
}

TEST(FrameCommands, PasteInsertAndAppendPlaceTheClipboardFrames) {
    struct Case {
        PasteMode mode;
        int markStart, markEnd;
        std::vector<int> result;
    };
    // The clipboard holds three frames with ids 100..102; each case states where those three land
    // among ids 0..9.
    const std::vector<int> clip = Range(100, 102);
    // Paste overwrites from the lower marker end for the clip's length, so 3..3 and 7..3 both
    // replace frames 3 to 5; Insert puts the clip before the lower end and adds three frames;
    // Append ignores the marker.
    const Case cases[] = {
        {PasteMode::Paste, 3, 3, Concat({Range(0, 2), clip, Range(6, 9)})},
        {PasteMode::Paste, 7, 3, Concat({Range(0, 2), clip, Range(6, 9)})},
        {PasteMode::Paste, 9, 9, Concat({Range(0, 8), {100}})}, // clipped at the end
        {PasteMode::Insert, 4, 6, Concat({Range(0, 3), clip, Range(4, 9)})},
        {PasteMode::Insert, 0, 0, Concat({clip, Range(0, 9)})},
        {PasteMode::Insert, 15, 12, Concat({Range(0, 9), clip})}, // beyond the last frame: at the end
        {PasteMode::Append, 2, 2, Concat({Range(0, 9), clip})},
        {PasteMode::Append, 20, 20, Concat({Range(0, 9), clip})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " marker " << c.markStart
                                        << ".." << c.markEnd);
        FrameStore store = Numbered(5, 10);
        const FrameClipboard clipboard = ClipboardOf(Numbered(5, 3, 100));
        EXPECT_TRUE(PasteFrames(store, clipboard, c.markStart, c.markEnd, c.mode));
        EXPECT_EQ(Ids(store), c.result);
        // The clipboard is const and must still hold 100..102 after any mode.
        EXPECT_EQ(Ids(clipboard.Frames), clip);
    }

    FrameStore store = Numbered(5, 10);
    // A default clipboard that was never filled makes every mode fail and leaves the store at
    // 0..9.
    const FrameClipboard never;
    for (PasteMode mode : {PasteMode::Paste, PasteMode::Insert, PasteMode::Append})
        EXPECT_FALSE(PasteFrames(store, never, 0, 0, mode));
    EXPECT_EQ(Ids(store), Range(0, 9));
}

TEST(FrameCommands, ClipboardRowsMeetTheTargetRowByRow) {
    // Grid row r of the clipboard goes to grid row r of the target; rows the clipboard lacks stay as
    // they were on Paste and empty in added frames, rows the target lacks are dropped.
    for (const int clipLeds : {3, 8}) {
        const FrameClipboard clipboard = ClipboardOf(Numbered(clipLeds, 1, 100));
        for (PasteMode mode : {PasteMode::Paste, PasteMode::Insert, PasteMode::Append}) {
            SCOPED_TRACE(testing::Message()
                         << clipLeds << " clipboard LEDs, mode " << static_cast<int>(mode));
            FrameStore store = Numbered(5, 2);
            // Paste and Insert at marker 0 put the single clipboard frame at column 0; Append puts
            // it after the two store frames, at column 2.
            const int column = mode == PasteMode::Append ? 2 : 0;
            ASSERT_TRUE(PasteFrames(store, clipboard, 0, 0, mode));
            // Row 0 is left out of the loop and checked after it, where it must be empty in every
            // mode.
            for (int row = 1; row <= 5; ++row) {
                Cell expected = clipboard.Frames.AtRow(0, row);
                if (row > clipLeds)
                    expected = mode == PasteMode::Paste ? Mark(0, 5 - row) : FrameStore::EmptyCell;
                EXPECT_EQ(store.AtRow(column, row), expected) << "row " << row;
            }
            EXPECT_EQ(store.AtRow(column, 0), FrameStore::EmptyCell);
        }
    }
}

TEST(FrameCommands, FillAndClearWriteEveryLedOfTheClippedRange) {
    const Cell red = FrameStore::MakeCell(15, 0, 0);
    struct Case {
        int markStart, markEnd, first, last;
    };
    // A backwards marker (7..3 covers frames 3 to 7), a single frame, and an end clipped from 20
    // to 9; first and last name the frames expected to change.
    for (const Case& c : {Case{7, 3, 3, 7}, Case{0, 0, 0, 0}, Case{8, 20, 8, 9}}) {
        for (const bool clear : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "marker " << c.markStart << ".." << c.markEnd << " clear " << clear);
            FrameStore store = Numbered(4, 10);
            EXPECT_TRUE(clear ? ClearFrames(store, c.markStart, c.markEnd)
                              : FillFrames(store, c.markStart, c.markEnd, red));
            for (int f = 0; f < 10; ++f)
                for (int led = 0; led < 4; ++led) {
                    const bool inside = f >= c.first && f <= c.last;
                    EXPECT_EQ(store.At(f, led),
                              inside ? (clear ? FrameStore::BlackCell() : red) : Mark(f, led));
                }
        }
    }
}

TEST(FrameCommands, AppendAndInsertFramesOfOneColour) {
    const Cell green = FrameStore::MakeCell(0, 15, 0);
    struct Case {
        bool append;
        int markStart, count;
        int insertedAt;
    };
    // insertedAt is where the green frames are expected to begin: 25 lies past the 4 frames, so
    // they go at index 4, and Append lands at 4 whatever markStart is.
    const Case cases[] = {
        {false, 0, 10, 0}, // the old frame 0 moves to 10
        {false, 2, 1, 2},
        {false, 25, 3, 4}, // beyond the last frame: at the end
        {true, 0, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "append " << c.append << " at " << c.markStart << " count " << c.count);
        FrameStore store = Numbered(3, 4);
        EXPECT_TRUE(c.append ? AppendFrames(store, c.count, green)
                             : InsertFramesBeforeMarker(store, c.markStart, c.count, green));
        ASSERT_EQ(store.FrameCount(), 4 + c.count);
        for (int f = 0; f < store.FrameCount(); ++f) {
            // Frames before insertedAt keep their index; later frames hold the old frame count
            // places to the left, e.g. with insertedAt 2 and count 1, frame 3 holds old frame 2.
            const bool inserted = f >= c.insertedAt && f < c.insertedAt + c.count;
            for (int led = 0; led < 3; ++led)
                EXPECT_EQ(store.At(f, led), inserted ? green : Mark(f < c.insertedAt ? f : f - c.count, led))
                    << "frame " << f << " led " << led;
        }
    }

    FrameStore store = Numbered(3, 4);
    // A count of 0 or below adds nothing and returns false, so the store still reads 0..3.
    EXPECT_FALSE(AppendFrames(store, 0, green));
    EXPECT_FALSE(InsertFramesBeforeMarker(store, 0, -2, green));
    EXPECT_EQ(Ids(store), Range(0, 3));
}
