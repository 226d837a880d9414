#pragma once

#include "generate/LedCountConversion.h"
#include "layout/LedLayout.h"
#include "model/FileInfo.h"
#include "model/FrameStore.h"

#include <QByteArray>
#include <QString>
#include <QUndoCommand>

#include <QVariant>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QUndoStack;
class EntryList;

// The largest file a Delete step keeps to write back on undo: more than any animation Kelvorn writes
// (65,535 frames of 256 LEDs take 50.7 MB).
constexpr qint64 MaxKeptFileBytes = qint64(512) << 20;

// What the entry-list commands need of the main window: the list, and adding and removing an entry
// together with its editor. The commands hold no widgets.
class EntryListHost {
public:
    virtual ~EntryListHost() = default;

    virtual EntryList& Entries() = 0;
    // The workspace folder, without a trailing "/".
    virtual QString EntryFolder() const = 0;
    // Adds the entry `info` at `row` with its editor, which loads its file (creating one of black frames
    // when there is none, or holding the frames of `framesIfMissing` unsaved when given), with `colors` as
    // its custom colours; selects it.
    virtual void RestoreEntry(int row, const FileInfo& info, const std::array<int, 4>& colors,
                              const QByteArray* framesIfMissing = nullptr) = 0;
    // Removes the entry at `row`; its editor ends, writing unsaved frames to its file first.
    virtual void DropEntry(int row) = 0;
    // Selects `row` in the list.
    virtual void SelectEntry(int row) = 0;
    // The configuration differs from what was saved.
    virtual void EntryListChanged() = 0;
    // Shows `leds` as the workspace's LED count and takes it as the setting (the editors are not touched).
    virtual void ShowLedCount(int leds) = 0;
    // Shows `layout` as the workspace's layout everywhere (its file is not touched).
    virtual void ShowLayout(const LedLayout& layout) = 0;
    // Tells the user that file work of a step failed (`message` names the file and the reason).
    virtual void ReportFileProblem(const QString& message) = 0;
};

// A step of the main window's history. Steps are pushed with PushEntryStep, which bounds the memory the
// history keeps.
class EntryListCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
    // Memory the step keeps (the file bytes of a deleted entry), counted against the history's budget.
    virtual std::size_t Bytes() const { return sizeof(*this); }
};

// Pushes `command` onto `stack` (which runs its redo(), as QUndoStack::push does), then drops the oldest
// steps while the steps keep more than `byteBudget` bytes; the newest step is kept whatever its size, so
// the last change can always be undone. Every step of `stack` must have come through here.
void PushEntryStep(QUndoStack& stack, EntryListCommand* command, std::size_t byteBudget);
// Bytes the steps of `stack` keep.
std::size_t EntryStepBytes(const QUndoStack& stack);

// An entry as a command keeps it to bring it back: parameters (Enabled from the list's check box) and
// custom colours, read from its editor.
struct KeptEntry {
    FileInfo Info;
    std::array<int, 4> Colors{0, 0, 0, 0};
};
KeptEntry KeepEntry(EntryListHost& host, int row);

// New or Copy: the entry at `row` was added (done before the command is pushed). Undo removes the entry
// and keeps its file; redo adds it again from that file.
class AddEntryCommand : public EntryListCommand {
public:
    AddEntryCommand(EntryListHost& host, int row, const QString& text);
    void undo() override;
    void redo() override;

private:
    EntryListHost& m_host;
    int m_row;
    KeptEntry m_entry;
    bool m_done = true; // the first redo finds the entry added already
};

// Delete: the entry `entry` was removed from `row` (done before the command is pushed); with `fileBytes`
// given its file was deleted too, and the command keeps those bytes to write the file back on undo. When
// that write fails, undo reports it and the entry's editor holds the frames unsaved.
class DeleteEntryCommand : public EntryListCommand {
public:
    DeleteEntryCommand(EntryListHost& host, int row, const KeptEntry& entry, bool fileDeleted,
                       const QByteArray& fileBytes);
    void undo() override;
    void redo() override;
    std::size_t Bytes() const override { return sizeof(*this) + std::size_t(m_fileBytes.capacity()); }

private:
    QString FilePath() const;

    EntryListHost& m_host;
    int m_row;
    KeptEntry m_entry;
    bool m_fileDeleted;
    QByteArray m_fileBytes;
    bool m_done = true;
};

// Up or Down: the entry moved from `from` to `to`.
class MoveEntryCommand : public EntryListCommand {
public:
    MoveEntryCommand(EntryListHost& host, int from, int to);
    void undo() override;
    void redo() override;

private:
    EntryListHost& m_host;
    int m_from;
    int m_to;
};

// A row's check box: the entry at `row` is played (on) or not.
class SwitchEntryCommand : public EntryListCommand {
public:
    SwitchEntryCommand(EntryListHost& host, int row, bool enabled);
    void undo() override;
    void redo() override;

private:
    EntryListHost& m_host;
    int m_row;
    bool m_enabled;
};

// One of the player settings (autostart, port, LED count, colour order) changed from `before` to `after`
// (done before the command is pushed). `apply` shows a value in its control and takes it as the setting.
// Consecutive changes of the LED count merge into one step.
class SettingCommand : public EntryListCommand {
public:
    enum class Setting { Autostart = 1, Port, LedCount, ColorOrder };
    using ApplySettingFn = std::function<void(Setting, const QVariant&)>;

    SettingCommand(Setting setting, const QVariant& before, const QVariant& after, ApplySettingFn apply);
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    // The step's text for a setting's new value ("Autostart on", "LED count 60", ...).
    static QString Text(Setting setting, const QVariant& value);

private:
    Setting m_setting;
    QVariant m_before;
    QVariant m_after;
    ApplySettingFn m_apply;
    bool m_done = true;
};

// The workspace's LED count changed from `before` to `after` with entries in the list (the control shows
// `after` already): every entry's frames are fitted with `fit`, in its editor, unsaved. The step keeps the
// frames as they were (the cells, edits not saved yet included), so undo gives every entry its frames back
// exactly and redo fits them again. Entries whose file is passed over (refused, unreadable) hold no frames
// and are left alone.
class LedCountCommand : public EntryListCommand {
public:
    LedCountCommand(EntryListHost& host, int before, int after, LedFit fit);
    void undo() override;
    void redo() override;
    std::size_t Bytes() const override;

private:
    struct KeptFrames {
        int Row;
        FrameStore Frames;
    };

    EntryListHost& m_host;
    int m_before;
    int m_after;
    LedFit m_fit;
    std::vector<KeptFrames> m_kept; // while done: the frames before the change, by row
};

// The workspace's layout file was written with `after` (done before the command is pushed). Before, it
// held `beforeBytes` (nullopt: there was no file) and the window showed `beforeShown`. Undo puts the file
// back byte for byte, or removes it, and shows `beforeShown`; redo writes `after` again and shows it. A
// file that cannot be written or removed is reported; the layout shown follows the step all the same.
class LayoutCommand : public EntryListCommand {
public:
    LayoutCommand(EntryListHost& host, std::optional<QByteArray> beforeBytes, const LedLayout& beforeShown,
                  const LedLayout& after);
    void undo() override;
    void redo() override;
    std::size_t Bytes() const override;

    // "strip of 60 LEDs", "ring of 24 LEDs", "matrix 16 x 16", "4 tiles, 256 LEDs", "custom map of 100 LEDs".
    static QString Describe(const LedLayout& layout);

private:
    QString FilePath() const;

    EntryListHost& m_host;
    std::optional<QByteArray> m_beforeBytes;
    LedLayout m_beforeShown;
    LedLayout m_after;
    bool m_done = true;
};
