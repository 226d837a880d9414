/*
 * Keeps an animation's frames, playback parameters and four custom colours behind an undo history.
 * Each edit builds a DocumentCommand step for whole frames, a paint stroke, the parameters or a
 * custom colour. Submit wraps the step in a StackEntry and pushes it on the QUndoStack, whose redo
 * runs the step; Apply then turns the returned DocumentChange into signals. Steps reach the
 * document's state only through the StoreOf/InfoOf/CustomColorsOf accessors. EnforceBudget drops
 * the oldest steps once their bytes exceed the budget, rebuilding the stack while m_rebuilding
 * makes the entries run nothing.
 */
#include "editor/AnimationDocument.h"

#include <QUndoCommand>

#include <algorithm>
#include <climits>

using Cell = FrameStore::Cell;

// ---- Stack entries ----------------------------------------------------------------------------------

// What the QUndoStack holds: a step of the document. The step lives apart from the entry so that the
// history can be rebuilt without its oldest steps (QUndoStack can only drop them by count).
class StackEntry : public QUndoCommand {
public:
    // `done` is false for a fresh submission and true for an entry pushed again while the stack is
    // rebuilt.
    StackEntry(AnimationDocument& document, std::unique_ptr<DocumentCommand> step, bool done)
        : QUndoCommand(step->Text()), m_document(document), m_step(std::move(step)), m_done(done) {}

    // QUndoStack::push calls redo at once. That first run passes replay = false, so no
    // framesRestored is emitted for the user's own edit. Every later redo is a replay.
    void redo() override {
        // While rebuilding, the store already holds this step's result, so running it again would
        // apply it twice.
        if (m_document.m_rebuilding)
            return;
        const DocumentChange change = m_step->Redo(m_document);
        m_document.Apply(change, m_done);
        m_done = true;
    }
    void undo() override {
        if (m_document.m_rebuilding)
            return;
        // An undo is always a replay, so frame steps report the range to show again.
        m_document.Apply(m_step->Undo(m_document), true);
    }
    // QUndoStack tries mergeWith only between consecutive entries with the same id, never with -1.
    // Within this file, the ids 1, 2 and 100 and up each belong to one step class, which the
    // static casts in the steps' MergeWith rely on.
    int id() const override { return m_step->Id(); }
    bool mergeWith(const QUndoCommand* other) override {
        if (m_document.m_rebuilding)
            return false;
        const auto* entry = static_cast<const StackEntry*>(other);
        if (!m_step->MergeWith(*entry->m_step))
            return false;
        // The merged step's text can change, for example a frame count, so the stack's text is
        // refreshed.
        setText(m_step->Text());
        return true;
    }

    const DocumentCommand& Step() const { return *m_step; }
    // This leaves the entry without a step. It is used only in EnforceBudget, just before the
    // stack is cleared.
    std::unique_ptr<DocumentCommand> Take() { return std::move(m_step); }

private:
    AnimationDocument& m_document;
    std::unique_ptr<DocumentCommand> m_step;
    bool m_done;
};

// These accessors give the step classes write access to the document's private state.
FrameStore& DocumentCommand::StoreOf(AnimationDocument& document) {
    return document.m_store;
}
FileInfo& DocumentCommand::InfoOf(AnimationDocument& document) {
    return document.m_info;
}
std::array<int, 4>& DocumentCommand::CustomColorsOf(AnimationDocument& document) {
    return document.m_customColors;
}

namespace {

// ("Cut", 1) gives "Cut 1 frame"; ("Cut", 3) gives "Cut 3 frames".
QString FramesText(const char* verb, int frames) {
    return frames == 1 ? QStringLiteral("%1 1 frame").arg(QLatin1String(verb))
                       : QStringLiteral("%1 %2 frames").arg(QLatin1String(verb)).arg(frames);
}

// Writes frames [from, from + count) of `slice` into the store from frame `at` on.
void WriteSlice(FrameStore& store, int at, const FrameSlice& slice, int from, int count) {
    if (count <= 0)
        return;
    // A slice with no cells means every one of its frames is filled with slice.Fill.
    if (slice.Cells.empty()) {
        store.FillFrames(at, at + count - 1, slice.Fill);
        return;
    }
    const std::size_t leds = static_cast<std::size_t>(store.LedCount());
    if (leds == 0)
        return;
    // The cells are taken from frame `from` of the slice onward. Frames are stored one after
    // another, `leds` cells each.
    std::copy_n(slice.Cells.data() + static_cast<std::size_t>(from) * leds,
                static_cast<std::size_t>(count) * leds, store.Frame(at));
}

// Frames [first, first + out.Frames) of the store are `out`; afterwards [first, first + in.Frames) are
// `in`. Frames both hold are overwritten in place; only the difference is inserted or removed.
DocumentChange SwapFrames(FrameStore& store, int first, const FrameSlice& out, const FrameSlice& in) {
    // Example: first = 10, 3 frames out, 5 frames in. Frames 10..12 are overwritten, then 2 frames
    // are inserted at 13 and filled from the slice's frames 3..4. With 5 out and 2 in, frames
    // 10..11 are overwritten and 3 frames are removed from 12.
    const int kept = std::min(out.Frames, in.Frames);
    WriteSlice(store, first, in, 0, kept);
    if (in.Frames > out.Frames) {
        store.InsertFrames(first + kept, in.Frames - kept);
        WriteSlice(store, first + kept, in, kept, in.Frames - kept);
    } else if (out.Frames > in.Frames) {
        store.RemoveFrames(first + kept, out.Frames - kept);
    }
    DocumentChange change;
    change.FirstFrame = first;
    // With equal counts, only the rewritten frames change. Otherwise every later frame has
    // shifted, so the change runs to the store's end.
    change.LastFrame = in.Frames == out.Frames ? first + kept - 1 : store.FrameCount() - 1;
    change.FrameCommand = true;
    // This range clamps to the last frame. Removing the last frame of 10 at first = 9 leaves 9
    // frames, and ShownFirst and ShownLast are both 8.
    change.ShownFirst = std::min(first, store.FrameCount() - 1);
    change.ShownLast = std::max(change.ShownFirst, std::min(first + in.Frames, store.FrameCount()) - 1);
    return change;
}

// Whole frames removed, overwritten or added. Steps of one recording session (>= 0) merge as long as each
// appends right after the frames of the one before.
class FramesStep : public DocumentCommand {
public:
    static constexpr int RecordId = 2;

    FramesStep(int first, FrameSlice removed, FrameSlice inserted, const QString& text, int session)
        : DocumentCommand(text), m_first(first), m_removed(std::move(removed)),
          m_inserted(std::move(inserted)), m_session(session) {}
    DocumentChange Redo(AnimationDocument& document) override {
        return SwapFrames(StoreOf(document), m_first, m_removed, m_inserted);
    }
    DocumentChange Undo(AnimationDocument& document) override {
        return SwapFrames(StoreOf(document), m_first, m_inserted, m_removed);
    }
    std::size_t Bytes() const override { return sizeof(*this) + m_removed.Bytes() + m_inserted.Bytes(); }
    // A session below 0 gives id -1, so such a step never merges.
    int Id() const override { return m_session >= 0 ? RecordId : -1; }
    bool MergeWith(const DocumentCommand& next) override {
        const auto& other = static_cast<const FramesStep&>(next);
        // Only pure insertions of the same session merge, and only when the next one starts right
        // after this one's frames. Filled slices (no cells) never merge.
        if (other.m_session != m_session || other.m_first != m_first + m_inserted.Frames ||
            m_removed.Frames != 0 || other.m_removed.Frames != 0 || m_inserted.Cells.empty() ||
            other.m_inserted.Cells.empty())
            return false;
        // The number of cells per frame comes back from the slice. For 2 frames of 4 LEDs, 8 cells
        // give 4.
        const std::size_t cells =
            m_inserted.Cells.size() / static_cast<std::size_t>(std::max(m_inserted.Frames, 1));
        m_inserted.Cells.resize(cells * static_cast<std::size_t>(m_inserted.Frames)); // drops a placeholder
        m_inserted.Cells.insert(
            m_inserted.Cells.end(), other.m_inserted.Cells.begin(),
            other.m_inserted.Cells.begin() +
                static_cast<std::ptrdiff_t>(cells * static_cast<std::size_t>(other.m_inserted.Frames)));
        // With zero LEDs, everything is trimmed away. One cell is put back so the slice is not
        // read as a fill.
        if (m_inserted.Cells.empty())
            m_inserted.Cells.resize(1);
        m_inserted.Frames += other.m_inserted.Frames;
        // The first word of the newer text is kept with the total count. "Record 3 frames" merged
        // with "Record 1 frame" becomes "Record 4 frames".
        SetText(other.Text().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                (m_inserted.Frames == 1 ? QStringLiteral("1 frame")
                                        : QStringLiteral("%1 frames").arg(m_inserted.Frames)));
        return true;
    }

private:
    int m_first;
    FrameSlice m_removed;
    FrameSlice m_inserted;
    int m_session;
};

// The cells one stroke changed, in the order it changed them.
class PaintStep : public DocumentCommand {
public:
    struct Recorded {
        int Frame;
        int Led;
        Cell Before;
        Cell After;
    };
    static constexpr int StepId = 1;

    explicit PaintStep(int stroke) : DocumentCommand(QStringLiteral("Paint")), m_stroke(stroke) {}
    // Records are kept in painting order; Undo relies on that order.
    void Add(int frame, int led, Cell before, Cell after) {
        m_records.push_back({frame, led, before, after});
    }
    bool IsEmpty() const { return m_records.empty(); }

    DocumentChange Redo(AnimationDocument& document) override {
        FrameStore& store = StoreOf(document);
        for (const Recorded& r : m_records)
            store.Set(r.Frame, r.Led, r.After);
        return Range();
    }
    DocumentChange Undo(AnimationDocument& document) override {
        FrameStore& store = StoreOf(document);
        // Backwards, so a cell painted twice gets the value it had before the stroke.
        for (auto r = m_records.rbegin(); r != m_records.rend(); ++r)
            store.Set(r->Frame, r->Led, r->Before);
        return Range();
    }
    // Capacity is counted rather than size, since that is what the vector holds in memory.
    std::size_t Bytes() const override { return sizeof(*this) + m_records.capacity() * sizeof(Recorded); }
    int Id() const override { return StepId; }
    bool MergeWith(const DocumentCommand& next) override {
        const auto& other = static_cast<const PaintStep&>(next);
        // Only parts of the same stroke merge. EndStroke and Load start a new stroke number.
        if (other.m_stroke != m_stroke)
            return false;
        m_records.insert(m_records.end(), other.m_records.begin(), other.m_records.end());
        return true;
    }

private:
    DocumentChange Range() const {
        DocumentChange change;
        // With no records, LastFrame stays below FirstFrame, which Apply treats as no frame
        // change.
        change.FirstFrame = INT_MAX;
        change.LastFrame = -1;
        for (const Recorded& r : m_records) {
            change.FirstFrame = std::min(change.FirstFrame, r.Frame);
            change.LastFrame = std::max(change.LastFrame, r.Frame);
        }
        return change;
    }

    int m_stroke;
    std::vector<Recorded> m_records;
};

using ParameterArray = std::array<int, 4>; // frame rate, loops, brightness, stop at end (0/1)

ParameterArray ParametersOf(const FileInfo& info) {
    return {info.FramesPerSec, info.Loops, info.Brightness, info.StopAtEnd ? 1 : 0};
}

QString ParameterText(AnimationDocument::Parameter field, const ParameterArray& before,
                      const ParameterArray& after) {
    const auto i = static_cast<std::size_t>(field);
    switch (field) {
    case AnimationDocument::Parameter::FramesPerSec:
        return QStringLiteral("Frame rate %1 to %2").arg(before[i]).arg(after[i]);
    case AnimationDocument::Parameter::Loops:
        return QStringLiteral("Loops %1 to %2").arg(before[i]).arg(after[i]);
    case AnimationDocument::Parameter::Brightness:
        return QStringLiteral("Brightness %1% to %2%").arg(before[i]).arg(after[i]);
    case AnimationDocument::Parameter::StopAtEnd:
        break;
    }
    // StopAtEnd leaves the switch and is described by its new value only.
    return after[i] != 0 ? QStringLiteral("Stop at end on") : QStringLiteral("Stop at end off");
}

// The playback parameters, named after the field the user changed; consecutive changes of the same
// field merge.
class ParameterStep : public DocumentCommand {
public:
    ParameterStep(AnimationDocument::Parameter field, const ParameterArray& before,
                  const ParameterArray& after, bool merges)
        : DocumentCommand(ParameterText(field, before, after)), m_field(field), m_before(before),
          m_after(after), m_merges(merges) {}
    DocumentChange Redo(AnimationDocument& document) override { return Set(document, m_after); }
    DocumentChange Undo(AnimationDocument& document) override { return Set(document, m_before); }
    std::size_t Bytes() const override { return sizeof(*this); }
    // -1: the undo stack merges it with nothing.
    int Id() const override { return m_merges ? 100 + static_cast<int>(m_field) : -1; }
    bool MergeWith(const DocumentCommand& next) override {
        // The first value before is kept and the newest value after is taken. 25→30 followed by
        // 30→35 becomes "Frame rate 25 to 35".
        m_after = static_cast<const ParameterStep&>(next).m_after;
        SetText(ParameterText(m_field, m_before, m_after));
        return true;
    }

private:
    // All four values are written, so undo and redo restore the whole set, not just the changed
    // field.
    static DocumentChange Set(AnimationDocument& document, const ParameterArray& values) {
        FileInfo& info = InfoOf(document);
        info.FramesPerSec = values[0];
        info.Loops = values[1];
        info.Brightness = values[2];
        info.StopAtEnd = values[3] != 0;
        DocumentChange change;
        change.Parameters = true;
        return change;
    }

    AnimationDocument::Parameter m_field;
    ParameterArray m_before;
    ParameterArray m_after;
    bool m_merges = true;
};

// A colour dropped on a custom colour panel.
class CustomColorStep : public DocumentCommand {
public:
    // The index counts from 0, the text from 1: index 2 reads "Custom color 3".
    CustomColorStep(int index, int before, int after)
        : DocumentCommand(QStringLiteral("Custom color %1").arg(index + 1)), m_index(index), m_before(before),
          m_after(after) {}
    DocumentChange Redo(AnimationDocument& document) override { return Set(document, m_after); }
    DocumentChange Undo(AnimationDocument& document) override { return Set(document, m_before); }
    std::size_t Bytes() const override { return sizeof(*this); }

private:
    DocumentChange Set(AnimationDocument& document, int value) {
        CustomColorsOf(document)[static_cast<std::size_t>(m_index)] = value;
        DocumentChange change;
        change.CustomColors = true;
        return change;
    }

    int m_index;
    int m_before;
    int m_after;
};

} // namespace

// ---- Document ---------------------------------------------------------------------------------------

AnimationDocument::AnimationDocument(QObject* parent) : QObject(parent) {
    // Besides the byte budget, the stack itself keeps at most MaxUndoSteps entries.
    m_stack.setUndoLimit(MaxUndoSteps);
    // m_frames caches the frame count, so frameCountChanged is emitted only when the count really
    // changes.
    m_frames = m_store.FrameCount();
}

AnimationDocument::~AnimationDocument() {
    // The entries run no step while the stack goes.
    m_rebuilding = true;
    m_stack.clear();
}

// SetInfo and SetCustomColors below replace state without a history step or a signal.
void AnimationDocument::SetInfo(const FileInfo& info) {
    m_info = info;
}

void AnimationDocument::SetCustomColors(const std::array<int, 4>& colors) {
    m_customColors = colors;
}

// Load empties the history, and the stroke and recording numbers are bumped so nothing merges
// across a load. Listeners hear of the new content even when the loader throws; the exception is
// then passed on.
void AnimationDocument::Load(const std::function<void(FrameStore&)>& load) {
    m_stack.clear();
    ++m_stroke;
    ++m_recording;
    auto announce = [this] {
        emit changed(0, m_store.FrameCount() - 1);
        if (m_frames != m_store.FrameCount()) {
            m_frames = m_store.FrameCount();
            emit frameCountChanged(m_frames);
        }
    };
    try {
        load(m_store);
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

// `replay` is false only for a step's first run. Frame steps then skip framesRestored, since the
// view already shows the edit.
void AnimationDocument::Apply(const DocumentChange& change, bool replay) {
    if (change.LastFrame >= change.FirstFrame)
        emit changed(change.FirstFrame, change.LastFrame);
    if (m_frames != m_store.FrameCount()) {
        m_frames = m_store.FrameCount();
        emit frameCountChanged(m_frames);
    }
    if (change.Parameters)
        emit parametersChanged();
    if (change.CustomColors)
        emit customColorsChanged();
    if (replay && change.FrameCommand)
        emit framesRestored(change.ShownFirst, change.ShownLast);
}

void AnimationDocument::Submit(std::unique_ptr<DocumentCommand> command) {
    if (!command)
        return;
    // The push runs the step through StackEntry::redo before the budget is checked.
    m_stack.push(new StackEntry(*this, std::move(command), false));
    EnforceBudget();
}

// The total is summed from the steps' own Bytes(), over the whole stack, undone entries included.
std::size_t AnimationDocument::UndoBytes() const {
    std::size_t bytes = 0;
    for (int i = 0; i < m_stack.count(); ++i)
        bytes += static_cast<const StackEntry*>(m_stack.command(i))->Step().Bytes();
    return bytes;
}

void AnimationDocument::SetUndoByteBudget(std::size_t bytes) {
    m_byteBudget = bytes;
    EnforceBudget();
}

void AnimationDocument::EnforceBudget() {
    // Only with every step done (right after a submission) can the oldest go: the stack is then at
    // its top, and what is dropped is history the user can no longer reach.
    const int count = m_stack.count();
    if (count < 2 || m_stack.index() != count)
        return;
    std::size_t bytes = UndoBytes();
    int drop = 0;
    // The newest step is always kept. With steps of 40, 30 and 50 bytes and a budget of 60,
    // dropping 40 leaves 80 and dropping 30 leaves 50, so 2 are dropped.
    while (bytes > m_byteBudget && drop < count - 1) {
        bytes -= static_cast<const StackEntry*>(m_stack.command(drop))->Step().Bytes();
        ++drop;
    }
    if (drop == 0)
        return;
    const int clean = m_stack.cleanIndex();
    // The clean index shifts down by the steps dropped. Clean at 3 with 2 dropped becomes 1. Clean
    // at 1 with 2 dropped was among the dropped history and can no longer be reached, so it
    // becomes -1.
    const int newClean = clean >= drop ? clean - drop : -1;
    std::vector<std::unique_ptr<DocumentCommand>> kept;
    for (int i = drop; i < count; ++i)
        kept.push_back(static_cast<StackEntry*>(const_cast<QUndoCommand*>(m_stack.command(i)))->Take());
    // Rebuilt without running anything: the store already holds the result of every kept step.
    m_rebuilding = true;
    m_stack.clear();
    // A clean index of 0 marks the empty stack, so it is set before any push.
    if (newClean == 0)
        m_stack.setClean();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Pushed with done = true, so a later redo counts as a replay. redo itself returns early
        // here because m_rebuilding is set.
        m_stack.push(new StackEntry(*this, std::move(kept[i]), true));
        if (newClean == static_cast<int>(i) + 1)
            m_stack.setClean();
    }
    if (newClean < 0)
        m_stack.resetClean();
    m_rebuilding = false;
}

// Copies `count` frames from `first` into a slice that undo can put back.
FrameSlice AnimationDocument::SliceOf(int first, int count) const {
    FrameSlice slice;
    slice.Frames = count;
    const std::size_t cells = static_cast<std::size_t>(count) * static_cast<std::size_t>(m_store.LedCount());
    slice.Cells.resize(cells == 0 ? 1 : cells); // never empty: empty cells would read as a fill
    if (cells > 0)
        std::copy_n(m_store.Frame(first), cells, slice.Cells.data());
    return slice;
}

bool AnimationDocument::SubmitFrames(int first, FrameSlice removed, FrameSlice inserted, const QString& text,
                                     int session) {
    // A step that neither removes nor inserts a frame is not submitted, and callers get false.
    if (removed.Frames <= 0 && inserted.Frames <= 0)
        return false;
    Submit(std::make_unique<FramesStep>(first, std::move(removed), std::move(inserted), text, session));
    return true;
}

namespace {

// Frames that can still be added without overflowing the frame count.
int AddableFrames(const FrameStore& store, int count) {
    // For example, 5 frames with a frame count of INT_MAX - 2 gives 2. A negative count gives 0.
    return std::clamp(count, 0, INT_MAX - store.FrameCount());
}

// `count` frames of `leds` LEDs holding `source`'s frames row by row as a paste places them (target rows
// the source lacks stay empty), as a slice.
FrameSlice FittedSlice(const FrameStore& source, int leds, int count) {
    FrameSlice slice;
    slice.Frames = count;
    const std::size_t cells = static_cast<std::size_t>(count) * static_cast<std::size_t>(leds);
    // With the same LED count, the frames are copied straight. Otherwise they go through a paste
    // into a fresh store of the target size.
    if (source.LedCount() == leds) {
        slice.Cells.resize(cells == 0 ? 1 : cells);
        if (cells > 0)
            std::copy_n(source.Frame(0), cells, slice.Cells.data());
        return slice;
    }
    FrameStore fitted(leds, count);
    FrameClipboard clipboard;
    clipboard.Frames = source;
    clipboard.Enabled = true;
    FrameCommands::PasteFrames(fitted, clipboard, 0, 0, FrameCommands::PasteMode::Paste);
    slice.Cells.resize(cells == 0 ? 1 : cells);
    if (cells > 0)
        std::copy_n(fitted.Frame(0), cells, slice.Cells.data());
    return slice;
}

} // namespace

bool AnimationDocument::ReplaceFrames(int first, int removeCount, const FrameStore& replacement,
                                      const QString& text) {
    // `first` may be the frame count, which appends. removeCount is cut to the frames after
    // `first`.
    first = std::clamp(first, 0, m_store.FrameCount());
    removeCount = std::clamp(removeCount, 0, m_store.FrameCount() - first);
    // Never more frames than a frame count can hold.
    const int inserted = std::min(replacement.FrameCount(), INT_MAX - (m_store.FrameCount() - removeCount));
    return SubmitFrames(first, SliceOf(first, removeCount),
                        FittedSlice(replacement, m_store.LedCount(), inserted), text);
}

bool AnimationDocument::RemoveFrames(int first, int count, const QString& text) {
    const int frames = m_store.FrameCount();
    // Nothing is removed if the range lies wholly before 0 or at or after the end.
    if (count <= 0 || first >= frames || first + count <= 0)
        return false;
    const int from = std::max(first, 0);
    // The range is cut at 0 and at the end, and at most frames - 1 are removed so one frame
    // remains. With 10 frames: first -2, count 5 gives 3 from frame 0; first 0, count 10 gives 9.
    const int n = std::min({count - (from - first), frames - from, frames - 1});
    if (n <= 0)
        return false;
    return SubmitFrames(from, SliceOf(from, n), FrameSlice{}, text);
}

bool AnimationDocument::Cut(FrameClipboard& clipboard, int markStart, int markEnd) {
    const FrameCommands::FrameRange range = FrameCommands::MarkedRange(m_store, markStart, markEnd);
    // Copying comes first, and a failed copy removes nothing.
    if (!FrameCommands::CopyFrames(m_store, clipboard, markStart, markEnd))
        return false;
    // The count in the text matches the cap RemoveFrames applies.
    const int removed = std::min(range.Count(), m_store.FrameCount() - 1);
    return RemoveFrames(range.First, range.Count(), FramesText("Cut", removed));
}

bool AnimationDocument::Paste(const FrameClipboard& clipboard, int markStart, int markEnd,
                              FrameCommands::PasteMode mode) {
    if (!clipboard.Enabled)
        return false;
    const int frames = m_store.FrameCount();
    const int leds = m_store.LedCount();
    // Work starts from the lower of the two marks, never below 0.
    int start = std::max(std::min(markStart, markEnd), 0);
    switch (mode) {
    case FrameCommands::PasteMode::Paste: {
        if (start >= frames)
            return false;
        // Paste overwrites without changing the frame count. With 10 frames, a start of 8 and 5
        // clipboard frames, only 2 are replaced.
        const int count = std::min(clipboard.Frames.FrameCount(), frames - start);
        // The overwritten frames with the clipboard's rows put over them.
        FrameStore result(leds, count);
        if (leds > 0)
            std::copy_n(m_store.Frame(start), static_cast<std::size_t>(count) * leds, result.Frame(0));
        FrameCommands::PasteFrames(result, clipboard, 0, 0, mode);
        return SubmitFrames(start, SliceOf(start, count), FittedSlice(result, leds, count),
                            FramesText("Paste", count));
    }
    case FrameCommands::PasteMode::Insert:
    case FrameCommands::PasteMode::Append: {
        const bool append = mode == FrameCommands::PasteMode::Append;
        // Insert goes before the lower mark, clamped to the end. Append always goes after the last
        // frame.
        start = append ? frames : std::min(start, frames);
        const int count = AddableFrames(m_store, clipboard.Frames.FrameCount());
        if (count <= 0)
            return false;
        return SubmitFrames(start, FrameSlice{}, FittedSlice(clipboard.Frames, leds, count),
                            FramesText(append ? "Append" : "Insert", count));
    }
    }
    return false;
}

bool AnimationDocument::Delete(int markStart, int markEnd) {
    const FrameCommands::FrameRange range = FrameCommands::MarkedRange(m_store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    const int removed = std::min(range.Count(), m_store.FrameCount() - 1);
    return RemoveFrames(range.First, range.Count(), FramesText("Delete", removed));
}

bool AnimationDocument::Fill(int markStart, int markEnd, Cell cell) {
    const FrameCommands::FrameRange range = FrameCommands::MarkedRange(m_store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    // A slice with a count and no cells is a fill, so undo keeps only the old frames.
    return SubmitFrames(range.First, SliceOf(range.First, range.Count()), FrameSlice{range.Count(), {}, cell},
                        FramesText("Fill", range.Count()));
}

bool AnimationDocument::Clear(int markStart, int markEnd) {
    const FrameCommands::FrameRange range = FrameCommands::MarkedRange(m_store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    return SubmitFrames(range.First, SliceOf(range.First, range.Count()),
                        FrameSlice{range.Count(), {}, FrameStore::BlackCell()},
                        FramesText("Clear", range.Count()));
}

bool AnimationDocument::AppendFrames(int count, Cell cell) {
    // The count is capped against overflow. A count of 0 makes SubmitFrames return false.
    count = AddableFrames(m_store, count);
    return SubmitFrames(m_store.FrameCount(), FrameSlice{}, FrameSlice{count, {}, cell},
                        FramesText("Append", count));
}

bool AnimationDocument::InsertFrames(int markStart, int count, Cell cell) {
    count = AddableFrames(m_store, count);
    // A mark past the end inserts at the end.
    const int at = std::clamp(markStart, 0, m_store.FrameCount());
    return SubmitFrames(at, FrameSlice{}, FrameSlice{count, {}, cell}, FramesText("Insert", count));
}

bool AnimationDocument::Record(const FrameStore& frames) {
    const int count = std::min(frames.FrameCount(), INT_MAX - m_store.FrameCount());
    // Records passed with the same m_recording merge into one "Record n frames" step while each
    // follows the last.
    return SubmitFrames(m_store.FrameCount(), FrameSlice{}, FittedSlice(frames, m_store.LedCount(), count),
                        FramesText("Record", count), m_recording);
}

void AnimationDocument::EndRecording() {
    // The next Record starts a new step instead of extending this one.
    ++m_recording;
}

// Cells outside the store, and cells that already hold `cell`, are skipped. A stroke that changes
// nothing adds no step.
void AnimationDocument::Paint(const std::vector<CellRef>& cells, Cell cell) {
    auto step = std::make_unique<PaintStep>(m_stroke);
    for (const CellRef& c : cells) {
        if (c.Frame < 0 || c.Frame >= m_store.FrameCount() || c.Led < 0 || c.Led >= m_store.LedCount())
            continue;
        const Cell before = m_store.At(c.Frame, c.Led);
        if (before != cell)
            step->Add(c.Frame, c.Led, before, cell);
    }
    if (!step->IsEmpty())
        Submit(std::move(step));
}

void AnimationDocument::EndStroke() {
    // Later Paint calls form a new step instead of merging into this stroke.
    ++m_stroke;
}

void AnimationDocument::SetParameters(int framesPerSec, int loops, int brightness, bool stopAtEnd,
                                      Parameter changed, bool merges) {
    // All four values are compared, and an unchanged set adds no step. `changed` only names the
    // step and chooses which merge id it gets.
    const ParameterArray before = ParametersOf(m_info);
    const ParameterArray after = {framesPerSec, loops, brightness, stopAtEnd ? 1 : 0};
    if (before == after)
        return;
    Submit(std::make_unique<ParameterStep>(changed, before, after, merges));
}

void AnimationDocument::SetFramesPerSec(int value) {
    // Each setter keeps the other three current values and names the field it changes.
    SetParameters(value, m_info.Loops, m_info.Brightness, m_info.StopAtEnd, Parameter::FramesPerSec);
}
void AnimationDocument::SetLoops(int value) {
    SetParameters(m_info.FramesPerSec, value, m_info.Brightness, m_info.StopAtEnd, Parameter::Loops);
}
void AnimationDocument::SetBrightness(int value) {
    SetParameters(m_info.FramesPerSec, m_info.Loops, value, m_info.StopAtEnd, Parameter::Brightness);
}
void AnimationDocument::SetStopAtEnd(bool value) {
    SetParameters(m_info.FramesPerSec, m_info.Loops, m_info.Brightness, value, Parameter::StopAtEnd);
}

void AnimationDocument::SetCustomColor(int index, int code) {
    // Indexes outside the four slots and unchanged codes are ignored.
    if (index < 0 || index >= static_cast<int>(m_customColors.size()))
        return;
    const int before = m_customColors[static_cast<std::size_t>(index)];
    if (before == code)
        return;
    Submit(std::make_unique<CustomColorStep>(index, before, code));
}
