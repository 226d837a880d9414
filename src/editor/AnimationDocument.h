#pragma once

#include "editor/FrameCommands.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "model/FrameStore.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class AnimationDocument;

// Whole frames of the document's LED count, as a step keeps them: either the cells themselves, frame
// after frame, or (Cells empty) `Frames` frames of one cell value `Fill`.
struct FrameSlice {
    int Frames = 0;
    std::vector<FrameStore::Cell> Cells;
    FrameStore::Cell Fill = FrameStore::EmptyCell;

    std::size_t Bytes() const { return Cells.capacity() * sizeof(FrameStore::Cell); }
};

// What a step changed, for the document's announcements.
struct DocumentChange {
    int FirstFrame = 0; // frames FirstFrame..LastFrame changed (none when LastFrame < FirstFrame)
    int LastFrame = -1;
    bool FrameCommand = false; // a whole-frame command: undo and redo show frames ShownFirst..ShownLast
    int ShownFirst = 0;
    int ShownLast = -1;
    bool Parameters = false;
    bool CustomColors = false;
};

// One undoable edit of a document. The document runs it (Redo) when it is submitted and again on every
// redo, Undo takes it back. A step keeps only what it needs for both: what it removed or overwrote and
// what it put in, never a copy of the whole store. Steps reach the document's store and entry record
// only through the accessors below; the document announces the change they report.
class DocumentCommand {
public:
    explicit DocumentCommand(QString text) : m_text(std::move(text)) {}
    virtual ~DocumentCommand() = default;
    DocumentCommand(const DocumentCommand&) = delete;
    DocumentCommand& operator=(const DocumentCommand&) = delete;

    // The step as the history and the undo hints name it ("Paint", "Cut 12 frames").
    const QString& Text() const { return m_text; }

    virtual DocumentChange Redo(AnimationDocument& document) = 0;
    virtual DocumentChange Undo(AnimationDocument& document) = 0;
    // Memory the step holds, counted against the document's history budget.
    virtual std::size_t Bytes() const = 0;
    // Consecutive steps with the same Id() (>= 0) may merge: true when `next`, already run, was folded
    // into this step (it is then dropped).
    virtual int Id() const { return -1; }
    virtual bool MergeWith(const DocumentCommand& next) {
        (void)next;
        return false;
    }

protected:
    static FrameStore& StoreOf(AnimationDocument& document);
    static FileInfo& InfoOf(AnimationDocument& document);
    static std::array<int, 4>& CustomColorsOf(AnimationDocument& document);
    void SetText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// A cell of the store by frame and LED.
struct CellRef {
    int Frame = 0;
    int Led = 0;
};

// The animation of one entry as it is edited: the frame store, the entry's record (file and playback
// parameters), its four custom colours and the history of edits. Every change goes through a step on
// the undo stack, so each one can be taken back; readers get the store and the record read-only and
// follow the signals.
//
// The history holds at most MaxUndoSteps steps and MaxUndoBytes bytes of step data (UndoByteBudget()),
// dropping the oldest steps first; the newest step is always kept, however large.
class AnimationDocument : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxUndoSteps = 500;
    static constexpr std::size_t MaxUndoBytes = std::size_t(64) << 20;

    explicit AnimationDocument(QObject* parent = nullptr);
    ~AnimationDocument() override;

    const FrameStore& Store() const { return m_store; }
    const FileInfo& Info() const { return m_info; }
    const std::array<int, 4>& CustomColors() const { return m_customColors; }
    QUndoStack& UndoStack() { return m_stack; }
    const QUndoStack& UndoStack() const { return m_stack; }

    // ---- Without a step (taking over content; the history is cleared) ----
    // Takes over the entry record. Keeps the frames and the history; announces nothing (the caller
    // takes over the content and shows it).
    void SetInfo(const FileInfo& info);
    // Sets the custom colours as stored for the entry; announces nothing either.
    void SetCustomColors(const std::array<int, 4>& colors);
    // New content from outside (opening, reading the file again): `load` fills the store; the history
    // is cleared and the result counts as saved. What `load` throws is passed on after the
    // announcements (the store then holds what `load` left in it).
    void Load(const std::function<void(FrameStore&)>& load);

    // ---- Saving ----
    // The document differs from what was last saved: the stack is not at its clean index.
    bool IsModified() const { return !m_stack.isClean(); }
    // The current state is what the file holds now.
    void MarkSaved() { m_stack.setClean(); }
    // The file does not hold the current state (it could not be written): the document is modified until
    // the next MarkSaved(), whatever is undone or redone.
    void MarkUnsaved() { m_stack.resetClean(); }

    // ---- Steps ----
    // Runs `command` and puts it on the history (or folds it into the step before).
    void Submit(std::unique_ptr<DocumentCommand> command);

    // One step that replaces frames [first, first + removeCount) by all frames of `replacement`.
    // removeCount 0 inserts; `first` is clamped to 0..FrameCount() and the count to the frames that
    // exist. A replacement of another LED count is fitted row by row as a paste is (grid row r to grid
    // row r). Returns true when the store changed.
    bool ReplaceFrames(int first, int removeCount, const FrameStore& replacement, const QString& text);
    // Removes frames [first, first + count) clipped to the store, never the last remaining frame
    // (removing all leaves the old last frame).
    bool RemoveFrames(int first, int count, const QString& text);

    // The frame commands of the editor's popup menu on the marker range (FrameCommands.h tells which
    // frames each one takes). Each is one step named after what it did ("Cut 12 frames"); Copy is none
    // (it leaves the store alone), and Cut copies even when nothing can be removed. Return true when
    // the store changed.
    bool Cut(FrameClipboard& clipboard, int markStart, int markEnd);
    bool Paste(const FrameClipboard& clipboard, int markStart, int markEnd, FrameCommands::PasteMode mode);
    bool Delete(int markStart, int markEnd);
    bool Fill(int markStart, int markEnd, FrameStore::Cell cell);
    bool Clear(int markStart, int markEnd);
    bool AppendFrames(int count, FrameStore::Cell cell);
    bool InsertFrames(int markStart, int count, FrameStore::Cell cell);

    // Painting: every call paints `cells` with `cell` (cells outside the store are skipped). All calls
    // until EndStroke() form one step "Paint", however many cells they change.
    void Paint(const std::vector<CellRef>& cells, FrameStore::Cell cell);
    void EndStroke();

    // Recording: every call appends all frames of `frames` (fitted row by row like ReplaceFrames); all
    // calls until EndRecording() form one step "Record N frames".
    bool Record(const FrameStore& frames);
    void EndRecording();

    // Playback parameters; consecutive changes of one field are one step.
    enum class Parameter { FramesPerSec, Loops, Brightness, StopAtEnd };
    void SetFramesPerSec(int value);
    void SetLoops(int value);
    void SetBrightness(int value);
    void SetStopAtEnd(bool value);
    // All four as one change of the field `changed` (the editor's controls hold all four, so a value a
    // control cannot show, from a hand-edited configuration, is brought into range with any change).
    // One step; consecutive steps of the same field merge (typing a number), unless `merges` is false: a
    // step of its own that nothing joins (a command such as Fit to supply).
    void SetParameters(int framesPerSec, int loops, int brightness, bool stopAtEnd, Parameter changed,
                       bool merges = true);
    // A custom colour panel received a colour (index 0..3).
    void SetCustomColor(int index, int code);

    // Bytes of step data the history holds now.
    std::size_t UndoBytes() const;
    // The budget for UndoBytes() (MaxUndoBytes unless changed).
    std::size_t UndoByteBudget() const { return m_byteBudget; }
    void SetUndoByteBudget(std::size_t bytes);

signals:
    // Frames firstFrame..lastFrame changed (their cells, or they moved because frames came or went).
    void changed(int firstFrame, int lastFrame);
    void frameCountChanged(int frames);
    // Frame rate, loops, brightness or stop at end changed.
    void parametersChanged();
    void customColorsChanged();
    // An undo or redo (not the first run) of a whole-frame command changed frames firstFrame..lastFrame:
    // views show them.
    void framesRestored(int firstFrame, int lastFrame);

private:
    friend class DocumentCommand;
    friend class StackEntry;

    void Apply(const DocumentChange& change, bool replay);
    void EnforceBudget();
    // Whole-frame step: frames [first, first + removed.Frames) become the inserted ones.
    bool SubmitFrames(int first, FrameSlice removed, FrameSlice inserted, const QString& text,
                      int session = -1);
    FrameSlice SliceOf(int first, int count) const;

    FrameStore m_store; // five empty frames until something is loaded
    FileInfo m_info;
    std::array<int, 4> m_customColors{};
    QUndoStack m_stack;
    std::size_t m_byteBudget = MaxUndoBytes;
    int m_frames = 1;    // frame count last announced
    int m_stroke = 0;    // serial number of the current stroke
    int m_recording = 0; // serial number of the current recording
    bool m_rebuilding = false;
};
