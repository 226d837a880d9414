#include "editor/FrameToolSteps.h"
#include "FrameCells.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Cell = FrameStore::Cell;

namespace {

// Every cell different (and a few empty), so that any moved, lost or mixed-up cell shows.
FrameStore Sample() {
    FrameStore store(5, 8);
    for (int f = 0; f < 8; ++f)
        for (int led = 0; led < 5; ++led)
            store.Set(f, led, Cell(FrameStore::SetBit | ((f * 16 + led * 3) & 0x0FFF)));
    store.Set(2, 1, FrameStore::EmptyCell);
    store.Set(5, 4, FrameStore::EmptyCell);
    return store;
}

} // namespace

// Each tool through the document changes exactly what the pure tool changes on the marked frames, as
// one step; undo gives back the store cell for cell, redo the tool's result.
TEST(FrameToolSteps, EachToolIsOneStepThatUndoesExactly) {
    using Tool = std::function<bool(FrameStore&, int, int)>;
    struct Case {
        const char* Name;
        Tool Run;
    };
    const Case cases[] = {
        {"reverse", [](FrameStore& s, int a, int b) { return FrameTools::Reverse(s, a, b); }},
        {"mirror", [](FrameStore& s, int a, int b) { return FrameTools::Mirror(s, a, b); }},
        {"rotate", [](FrameStore& s, int a, int b) { return FrameTools::ShiftLeds(s, a, b, 2, true); }},
        {"shift", [](FrameStore& s, int a, int b) { return FrameTools::ShiftLeds(s, a, b, -1, false); }},
        {"time shift", [](FrameStore& s, int a, int b) { return FrameTools::ShiftTime(s, a, b, 1); }},
        {"brightness", [](FrameStore& s, int a, int b) { return FrameTools::ScaleBrightness(s, a, b, 40); }},
        {"replace", [](FrameStore& s, int a, int b) { return FrameTools::ReplaceColor(s, a, b, 0, 0xF0F); }},
    };
    const FrameStore sample = Sample();
    for (const Case& c : cases) {
        AnimationDocument document;
        document.Load([&](FrameStore& s) { s = sample; });
        FrameStore expected = sample;
        ASSERT_TRUE(c.Run(expected, 2, 6)) << c.Name;
        // The marker may be given backwards and reach beyond the last frame.
        EXPECT_TRUE(FrameToolSteps::Apply(document, 6, 2, QString::fromLatin1(c.Name), c.Run)) << c.Name;
        EXPECT_EQ(Cells(document.Store()), Cells(expected)) << c.Name;
        EXPECT_EQ(document.UndoStack().count(), 1) << c.Name;
        EXPECT_EQ(document.UndoStack().undoText(), QString::fromLatin1(c.Name));
        document.UndoStack().undo();
        EXPECT_EQ(Cells(document.Store()), Cells(sample)) << c.Name;
        document.UndoStack().redo();
        EXPECT_EQ(Cells(document.Store()), Cells(expected)) << c.Name;
    }
    // A tool that changes nothing leaves no step.
    AnimationDocument document;
    document.Load([&](FrameStore& s) { s = sample; });
    EXPECT_FALSE(
        FrameToolSteps::Apply(document, 3, 3, QStringLiteral("reverse"),
                              [](FrameStore& s, int a, int b) { return FrameTools::Reverse(s, a, b); }));
    EXPECT_FALSE(
        FrameToolSteps::Apply(document, 20, 30, QStringLiteral("mirror"),
                              [](FrameStore& s, int a, int b) { return FrameTools::Mirror(s, a, b); }));
    EXPECT_EQ(document.UndoStack().count(), 0);
}

TEST(FrameToolSteps, RectangleFillAndPasteAreOneStepEach) {
    const FrameStore sample = Sample();
    AnimationDocument document;
    document.Load([&](FrameStore& s) { s = sample; });
    const FrameTools::CellArea rect{3, 5, 1, 2};
    const FrameTools::CellBlock block = FrameTools::CopyRect(sample, rect);

    // Cut: the rectangle black, everything else as it was.
    ASSERT_TRUE(
        FrameToolSteps::FillRect(document, rect, FrameStore::BlackCell(), QStringLiteral("Cut cells")));
    for (int f = 0; f < 8; ++f)
        for (int led = 0; led < 5; ++led) {
            const bool inside = f >= 3 && f <= 5 && led >= 1 && led <= 2;
            EXPECT_EQ(document.Store().At(f, led), inside ? FrameStore::BlackCell() : sample.At(f, led));
        }
    // Paste near the end: the part beyond the last frame and above the top LED is dropped.
    ASSERT_TRUE(FrameToolSteps::PasteBlock(document, block, 6, 4, QStringLiteral("Paste cells")));
    EXPECT_EQ(document.Store().At(6, 4), block.At(0, 1));
    EXPECT_EQ(document.Store().At(7, 3), block.At(1, 0));
    EXPECT_EQ(document.UndoStack().count(), 2);
    document.UndoStack().undo();
    document.UndoStack().undo();
    EXPECT_EQ(Cells(document.Store()), Cells(sample));
    EXPECT_FALSE(FrameToolSteps::PasteBlock(document, block, 8, 4, QStringLiteral("Paste cells")));
    EXPECT_FALSE(FrameToolSteps::FillRect(document, {9, 12, 0, 4}, FrameStore::BlackCell(), QString()));
}
