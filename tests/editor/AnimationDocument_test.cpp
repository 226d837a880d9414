/*
 * Checks that AnimationDocument wraps frame edits, painting, recording and parameter changes as
 * steps on its undo stack. Every frame command is run both through the document and as the pure
 * FrameCommands function on a copy of the same store. The two results must agree, and undo and
 * redo must restore the saved .TP2 bytes and the cells exactly. Other tests cover how steps are
 * named, merged and grouped, and how the modified flag follows the saved step. They also check
 * history limits by step count and byte budget, and the signals the document emits on doing and
 * undoing.
 */
#include "editor/AnimationDocument.h"

#include "model/Tp2File.h"
#include "FrameCells.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace FrameCommands;
using Cell = FrameStore::Cell;

namespace {

// Some cells empty, so that the cells (not only the file bytes) must come back exactly.
FrameStore Sample() {
    // Ten frames of five LEDs each (At takes frame, then row); frame 3 row 1 and frame 7 row 4 are
    // emptied.
    FrameStore store = Numbered(5, 10);
    store.Set(3, 1, FrameStore::EmptyCell);
    store.Set(7, 4, FrameStore::EmptyCell);
    return store;
}

// The .TP2 file the store saves as.
QByteArray SavedBytes(const FrameStore& store) {
    // One temporary directory serves every call, and each call overwrites the same A.TP2, so only
    // the returned bytes are kept.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.TP2"));
    SaveTp2(path, store, 0);
    QFile file(path);
    // A failed open is reported as a test failure and then returns empty bytes, which a later
    // comparison also catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

FrameClipboard ClipboardOf(FrameStore frames) {
    FrameClipboard clipboard;
    clipboard.Frames = std::move(frames);
    // Returns a clipboard holding the given frames with Enabled set, as the paste cases need.
    clipboard.Enabled = true;
    return clipboard;
}

void Load(AnimationDocument& document, const FrameStore& store) {
    // Load hands the document's own store to the callback, which overwrites it with the given
    // frames.
    document.Load([&](FrameStore& s) { s = store; });
}

} // namespace

// Every frame command through the document does what the pure command does, and undo and redo give back
// the store byte for byte, cell for cell.
TEST(AnimationDocument, FrameCommandsUndoAndRedoExactly) {
    // Several commands share red, so fill and frame-insert cases write a cell that stands out from
    // the numbered marks.
    const Cell red = FrameStore::MakeCell(15, 0, 0);
    // A clipboard of fewer LEDs than the document: rows not covered keep or leave empty cells.
    const FrameClipboard narrowClip = ClipboardOf(Numbered(3, 4, 40));
    // Eight LEDs against the sample's five: the clipboard has more rows than the document.
    const FrameClipboard wideClip = ClipboardOf(Numbered(8, 2, 60));
    using Doc = std::function<bool(AnimationDocument&, int, int)>;
    using Pure = std::function<bool(FrameStore&, int, int)>;
    struct Case {
        const char* name;
        Doc doc;
        Pure pure;
    };
    const std::vector<Case> commands = {
        {"cut",
         [](AnimationDocument& d, int a, int b) {
             // A fresh clipboard per call keeps what one cut takes from reaching the next case.
             FrameClipboard c;
             return d.Cut(c, a, b);
         },
         [](FrameStore& s, int a, int b) {
             FrameClipboard c;
             return CutFrames(s, c, a, b);
         }},
        {"delete", [](AnimationDocument& d, int a, int b) { return d.Delete(a, b); },
         [](FrameStore& s, int a, int b) { return DeleteFrames(s, a, b); }},
        {"fill", [&](AnimationDocument& d, int a, int b) { return d.Fill(a, b, red); },
         [&](FrameStore& s, int a, int b) { return FillFrames(s, a, b, red); }},
        {"clear", [](AnimationDocument& d, int a, int b) { return d.Clear(a, b); },
         [](FrameStore& s, int a, int b) { return ClearFrames(s, a, b); }},
        {"paste narrow",
         [&](AnimationDocument& d, int a, int b) { return d.Paste(narrowClip, a, b, PasteMode::Paste); },
         [&](FrameStore& s, int a, int b) { return PasteFrames(s, narrowClip, a, b, PasteMode::Paste); }},
        {"paste wide",
         [&](AnimationDocument& d, int a, int b) { return d.Paste(wideClip, a, b, PasteMode::Paste); },
         [&](FrameStore& s, int a, int b) { return PasteFrames(s, wideClip, a, b, PasteMode::Paste); }},
        {"insert",
         [&](AnimationDocument& d, int a, int b) { return d.Paste(narrowClip, a, b, PasteMode::Insert); },
         [&](FrameStore& s, int a, int b) { return PasteFrames(s, narrowClip, a, b, PasteMode::Insert); }},
        {"append",
         [&](AnimationDocument& d, int a, int b) { return d.Paste(wideClip, a, b, PasteMode::Append); },
         [&](FrameStore& s, int a, int b) { return PasteFrames(s, wideClip, a, b, PasteMode::Append); }},
        {"append frames", [&](AnimationDocument& d, int, int) { return d.AppendFrames(3, red); },
         [&](FrameStore& s, int, int) { return AppendFrames(s, 3, red); }},
        {"insert frames", [&](AnimationDocument& d, int a, int) { return d.InsertFrames(a, 2, red); },
         [&](FrameStore& s, int a, int) { return InsertFramesBeforeMarker(s, a, 2, red); }},
    };
    struct Range {
        FrameStore store;
        int a;
        int b;
    };
    // Frame 0 to frame 0 on a one-frame store covers commands that must leave the last frame in
    // place, which then report no change.
    const std::vector<Range> ranges = {
        {Sample(), 2, 4},       {Sample(), 6, 3},       // either end may be the larger
        {Sample(), 0, 0},       {Sample(), 0, 9},       // first frame; every frame
        {Sample(), 8, 15},      {Sample(), 12, 20},     // partly and wholly past the end
        {Numbered(5, 1), 0, 0}, {Numbered(5, 1), 0, 3}, // the last remaining frame
    };
    for (const Case& command : commands) {
        for (const Range& range : ranges) {
            SCOPED_TRACE(testing::Message() << command.name << " " << range.store.FrameCount()
                                            << " frames, marker " << range.a << ".." << range.b);
            AnimationDocument document;
            Load(document, range.store);
            FrameStore expected = range.store;
            // Run on a copy first, so expected holds the pure result while range.store stays the
            // original for the undo check.
            const bool pureChanged = command.pure(expected, range.a, range.b);
            // Bytes are taken before the command so undo can be compared byte for byte, not only
            // cell by cell.
            const QByteArray before = SavedBytes(document.Store());

            const bool changed = command.doc(document, range.a, range.b);
            EXPECT_EQ(Cells(document.Store()), Cells(expected));
            EXPECT_EQ(changed, pureChanged);
            // A command that changes nothing must push no step, and one that does change must push
            // exactly one.
            EXPECT_EQ(document.UndoStack().count(), changed ? 1 : 0);
            const QByteArray after = SavedBytes(document.Store());
            // With no change there is nothing to undo, so the undo and redo checks are skipped.
            if (!changed)
                continue;
            EXPECT_TRUE(document.IsModified());

            document.UndoStack().undo();
            EXPECT_EQ(SavedBytes(document.Store()), before);
            EXPECT_EQ(Cells(document.Store()), Cells(range.store));
            // Undoing the only step brings the document back to the state Load marked as saved.
            EXPECT_FALSE(document.IsModified());

            document.UndoStack().redo();
            EXPECT_EQ(SavedBytes(document.Store()), after);
            EXPECT_EQ(Cells(document.Store()), Cells(expected));
        }
    }
}

TEST(AnimationDocument, StepsAreNamedAfterWhatTheyDid) {
    AnimationDocument document;
    Load(document, Sample());
    FrameClipboard clipboard;
    // Sample has ten frames, so 2..13 becomes 2..9, which is 8 frames.
    document.Cut(clipboard, 2, 13); // clipped to frames 2..9
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Cut 8 frames"));
    document.Delete(0, 0);
    // Two frames remain and one is deleted; the label uses the singular form for a count of 1.
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Delete 1 frame"));
    // Only one frame remains and it is never deleted, so no third step is pushed.
    document.Delete(0, 5); // one frame left: it stays, nothing happens
    EXPECT_EQ(document.UndoStack().count(), 2);
}

TEST(AnimationDocument, ReplaceFramesInsertsReplacesAndFitsRows) {
    AnimationDocument document;
    Load(document, Numbered(4, 6));
    // A start of 2 with an end of 0 removes nothing: two frames are inserted at 2, making 8, and
    // the old frame 2 moves to frame 4.
    EXPECT_TRUE(document.ReplaceFrames(2, 0, Numbered(4, 2, 50), QStringLiteral("Generate")));
    EXPECT_EQ(document.Store().FrameCount(), 8);
    EXPECT_EQ(document.Store().At(2, 0), Mark(50, 0));
    EXPECT_EQ(document.Store().At(4, 0), Mark(2, 0));

    // Replacing every frame (and more than exist) by a narrower replacement: its rows go to the top rows.
    EXPECT_TRUE(document.ReplaceFrames(0, 100, Numbered(2, 3, 70), QStringLiteral("Import")));
    // An end of 100 past the last frame replaces all 8 frames, leaving only the 3 replacement
    // frames.
    EXPECT_EQ(document.Store().FrameCount(), 3);
    EXPECT_EQ(document.Store().At(1, 2), Mark(71, 0)); // grid row 2 of both
    EXPECT_EQ(document.Store().At(1, 0), FrameStore::EmptyCell);

    document.UndoStack().undo();
    document.UndoStack().undo();
    EXPECT_EQ(Cells(document.Store()), Cells(Numbered(4, 6)));
    // Index 1 of the stack is the second step pushed, so it carries the label passed to that
    // ReplaceFrames call.
    EXPECT_EQ(document.UndoStack().text(1), QStringLiteral("Import"));
}

TEST(AnimationDocument, AStrokeIsOneStepFromPressToRelease) {
    AnimationDocument document;
    Load(document, Sample());
    const Cell green = FrameStore::MakeCell(0, 15, 0);
    const Cell blue = FrameStore::MakeCell(0, 0, 15);
    const FrameStore original = document.Store();
    document.Paint({{1, 1}, {2, 1}}, green);
    // Frame 40 and row 9 both lie outside the five-LED, ten-frame sample and are ignored.
    document.Paint({{2, 1}, {3, 1}, {40, 1}, {3, 9}}, green); // repeated, outside the store
    document.Paint({{1, 1}}, blue);                           // the same cell again in this stroke
    // Only EndStroke closes the stroke, so all three Paint calls make up one step.
    document.EndStroke();
    EXPECT_EQ(document.UndoStack().count(), 1);
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Paint"));
    const FrameStore firstStroke = document.Store();
    // The later blue paint on frame 1 row 1 wins over the earlier green within the same stroke.
    EXPECT_EQ(firstStroke.At(1, 1), blue);

    document.Paint({{5, 0}}, green);
    document.Paint({{5, 0}}, green); // nothing new: no step
    document.EndStroke();
    // Painting a cell with the colour it already holds is no edit, so this stroke adds no step
    // either.
    document.Paint({{6, 0}}, document.Store().At(6, 0)); // changes nothing: no step
    document.EndStroke();
    EXPECT_EQ(document.UndoStack().count(), 2);

    document.UndoStack().undo();
    EXPECT_EQ(Cells(document.Store()), Cells(firstStroke));
    document.UndoStack().undo();
    EXPECT_EQ(Cells(document.Store()), Cells(original));
    document.UndoStack().redo();
    EXPECT_EQ(Cells(document.Store()), Cells(firstStroke));
}

TEST(AnimationDocument, ConsecutiveChangesOfOneParameterMerge) {
    AnimationDocument document;
    FileInfo info;
    info.FramesPerSec = 25;
    document.SetInfo(info);
    int announced = 0;
    // The slot counts every parameter change that is announced, so calls that change nothing can
    // be told apart.
    QObject::connect(&document, &AnimationDocument::parametersChanged, [&] { ++announced; });
    document.SetFramesPerSec(26);
    document.SetFramesPerSec(27);
    document.SetFramesPerSec(30);
    document.SetLoops(3);
    document.SetFramesPerSec(31);
    document.SetStopAtEnd(true);
    document.SetBrightness(40);
    document.SetBrightness(40); // no change: no step
    // Seven announcements: three frame rates, loops, the fourth frame rate, stop-at-end and the
    // first brightness; the repeated 40 is not announced.
    EXPECT_EQ(announced, 7);
    // Five steps: 26, 27 and 30 merge into one, then loops, frame rate 31 (not merged, since loops
    // came between), stop-at-end and brightness.
    ASSERT_EQ(document.UndoStack().count(), 5);
    EXPECT_EQ(document.UndoStack().text(0), QStringLiteral("Frame rate 25 to 30"));

    for (int i = 0; i < 3; ++i)
        document.UndoStack().undo();
    EXPECT_EQ(document.Info().FramesPerSec, 30);
    EXPECT_EQ(document.Info().Loops, 3);
    EXPECT_FALSE(document.Info().StopAtEnd);
    // The three undos take back brightness, stop-at-end and frame rate 31; brightness returns to
    // 100 though SetInfo above set only the frame rate.
    EXPECT_EQ(document.Info().Brightness, 100);
    // Index 0 is the state before any step, so the merged frame-rate step is undone too and 25
    // comes back.
    document.UndoStack().setIndex(0);
    EXPECT_EQ(document.Info().FramesPerSec, 25);
    EXPECT_EQ(document.Info().Loops, 0);
}

TEST(AnimationDocument, ModifiedMeansAwayFromTheSavedStep) {
    AnimationDocument document;
    Load(document, Sample());
    EXPECT_FALSE(document.IsModified());
    document.Fill(0, 1, FrameStore::MakeCell(1, 1, 1));
    document.Delete(4, 4);
    EXPECT_TRUE(document.IsModified());
    document.MarkSaved();
    EXPECT_FALSE(document.IsModified());
    // Undo still works after saving; back at the saved step there is nothing to save.
    document.UndoStack().undo();
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.Store().FrameCount(), 10);
    document.UndoStack().redo();
    EXPECT_FALSE(document.IsModified());
    // A new step after an undo past the saved one leaves no way back to it.
    document.UndoStack().undo();
    // Clearing after an undo drops the saved step from the redo side, so no step on the stack
    // matches the saved state any more.
    document.Clear(0, 0);
    EXPECT_TRUE(document.IsModified());
    document.UndoStack().undo();
    // Index 1 was never saved (the save was at index 2), so the document stays modified.
    EXPECT_TRUE(document.IsModified());

    // Loading starts a new history at a saved state.
    Load(document, Numbered(5, 2));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.UndoStack().count(), 0);
}

TEST(AnimationDocument, HistoryKeepsAtMost500Steps) {
    AnimationDocument document;
    Load(document, Numbered(2, 1));
    // Twenty appends more than the limit allow, so the oldest twenty are dropped from the front of
    // the history.
    for (int i = 0; i < AnimationDocument::MaxUndoSteps + 20; ++i)
        document.AppendFrames(1, FrameStore::MakeCell(i % 16, 0, 0));
    EXPECT_EQ(document.UndoStack().count(), AnimationDocument::MaxUndoSteps);
    document.UndoStack().setIndex(0);
    // The two loaded frames plus the 20 appends that can no longer be undone make 2 + 20 = 22, yet
    // 21 is expected, so at index 0 one of those dropped appends is not counted.
    EXPECT_EQ(document.Store().FrameCount(), 21); // the first 20 appends can no longer be taken back
    // The loaded state is no longer reachable from the history, so even index 0 counts as
    // modified.
    EXPECT_TRUE(document.IsModified());
}

TEST(AnimationDocument, HistoryDropsTheOldestStepsOverTheMemoryBudget) {
    AnimationDocument document;
    Load(document, Numbered(100, 100));
    // Each fill of 10 frames keeps their 1,000 cells (2,000 bytes).
    document.SetUndoByteBudget(5000);
    // The first fill's 2,000 bytes are recorded, and MarkSaved makes the state after it the saved
    // one.
    document.Fill(0, 9, FrameStore::MakeCell(1, 0, 0));
    document.MarkSaved();
    document.Fill(10, 19, FrameStore::MakeCell(2, 0, 0));
    EXPECT_EQ(document.UndoStack().count(), 2);
    // A third fill would make 6,000 bytes, over the 5,000 budget, so the first fill's step is
    // dropped and two steps remain.
    document.Fill(20, 29, FrameStore::MakeCell(3, 0, 0));
    EXPECT_EQ(document.UndoStack().count(), 2);
    EXPECT_LE(document.UndoBytes(), document.UndoByteBudget());
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Fill 10 frames"));
    // The saved step is still on the history after dropping the one before it.
    document.UndoStack().setIndex(0);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.Store().At(5, 0), FrameStore::MakeCell(1, 0, 0));
    EXPECT_EQ(document.Store().At(15, 0), Mark(15, 0));
    document.UndoStack().setIndex(2);
    EXPECT_EQ(document.Store().At(25, 0), FrameStore::MakeCell(3, 0, 0));

    // A step larger than the whole budget stays, alone, so the last edit can always be taken back; the
    // saved step is gone with the rest.
    document.Delete(0, 49);
    EXPECT_EQ(document.UndoStack().count(), 1);
    EXPECT_TRUE(document.IsModified());
    document.UndoStack().undo();
    EXPECT_EQ(document.Store().FrameCount(), 100);
    EXPECT_EQ(document.Store().At(25, 0), FrameStore::MakeCell(3, 0, 0));
    // Undoing returns to the state after the third fill, which was never saved, so the document
    // stays modified.
    EXPECT_TRUE(document.IsModified());
}

TEST(AnimationDocument, StepsHoldWhatTheyRemovedNotTheStore) {
    AnimationDocument document;
    Load(document, Numbered(256, 2000));
    FrameClipboard clipboard;
    document.Cut(clipboard, 100, 1099);
    // The cut removes 1,000 frames of 256 cells; that is the least its step must hold, and 4,096
    // bytes is the slack allowed for bookkeeping.
    const std::size_t cut = std::size_t(1000) * 256 * sizeof(Cell);
    EXPECT_GE(document.UndoBytes(), cut);
    EXPECT_LT(document.UndoBytes(), cut + 4096);
    document.AppendFrames(5000, FrameStore::BlackCell()); // a fill keeps no cells
    // Appending 5,000 black frames may add only a small amount, since undoing it needs none of the
    // old cells.
    EXPECT_LT(document.UndoBytes(), cut + 8192);
}

TEST(AnimationDocument, AnnouncesChangesAndShowsRestoredFrames) {
    AnimationDocument document;
    Load(document, Sample());
    std::vector<std::pair<int, int>> changes;
    std::vector<int> counts;
    std::vector<std::pair<int, int>> restored;
    QObject::connect(&document, &AnimationDocument::changed, [&](int a, int b) {
        changes.push_back({a, b});
    });
    QObject::connect(&document, &AnimationDocument::frameCountChanged, [&](int n) { counts.push_back(n); });
    QObject::connect(&document, &AnimationDocument::framesRestored, [&](int a, int b) {
        restored.push_back({a, b});
    });

    document.Fill(2, 3, FrameStore::BlackCell());
    document.Delete(4, 6);
    // Each command announces its own frame range, in the order the commands ran.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 3}, {4, 6}}));
    // Only the delete changes the frame count, from 10 to 7; the fill reports none.
    EXPECT_EQ(counts, std::vector<int>{7});
    EXPECT_TRUE(restored.empty()); // doing a command moves no view
    document.UndoStack().undo();
    document.UndoStack().undo();
    EXPECT_EQ(counts, (std::vector<int>{7, 10}));
    // Undo announces the restored ranges newest first, and only undoing the delete announces a
    // count (10 again).
    EXPECT_EQ(restored, (std::vector<std::pair<int, int>>{{4, 6}, {2, 3}}));
    document.Paint({{8, 1}}, FrameStore::BlackCell());
    // A single-cell paint announces that frame at once, before any EndStroke.
    EXPECT_EQ(changes.back(), (std::pair<int, int>{8, 8}));
}

TEST(AnimationDocument, CustomColourDropIsAStep) {
    AnimationDocument document;
    // Setting all four colours at once pushes no step, while setting one colour below does.
    document.SetCustomColors({1, 2, 3, 4});
    EXPECT_EQ(document.UndoStack().count(), 0);
    int announced = 0;
    QObject::connect(&document, &AnimationDocument::customColorsChanged, [&] { ++announced; });
    document.SetCustomColor(2, 0xF80);
    EXPECT_EQ(document.CustomColors(), (std::array<int, 4>{1, 2, 0xF80, 4}));
    document.UndoStack().undo();
    EXPECT_EQ(document.CustomColors(), (std::array<int, 4>{1, 2, 3, 4}));
    // Both the single-colour change and its undo are announced.
    EXPECT_EQ(announced, 2);
}

TEST(AnimationDocument, ARecordingIsOneStep) {
    AnimationDocument document;
    Load(document, Numbered(3, 2));
    for (int i = 0; i < 3; ++i)
        document.Record(Numbered(3, 1, 20 + i));
    document.EndRecording();
    // Recording again after EndRecording starts a second step, which is on the stack before its
    // own end.
    document.Record(Numbered(3, 2, 30));
    ASSERT_EQ(document.UndoStack().count(), 2);
    EXPECT_EQ(document.UndoStack().text(0), QStringLiteral("Record 3 frames"));
    EXPECT_EQ(document.Store().FrameCount(), 7);
    // 2 loaded + 3 + 2 recorded frames give 7; frame 4 is the third recorded frame, so it holds
    // mark 22.
    EXPECT_EQ(document.Store().At(4, 2), Mark(22, 2));
    document.UndoStack().undo();
    document.UndoStack().undo();
    EXPECT_EQ(Cells(document.Store()), Cells(Numbered(3, 2)));
    document.UndoStack().redo();
    // Redo brings back only the first recording: 2 + 3 = 5 frames, with the second recorded frame
    // at index 3.
    EXPECT_EQ(document.Store().FrameCount(), 5);
    EXPECT_EQ(document.Store().At(3, 1), Mark(21, 1));
}
