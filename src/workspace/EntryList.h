#pragma once

#include "model/FileInfo.h"
#include "workspace/PlayerConfig.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <array>

// The editor window of an entry. It belongs to the program shell; the entry list only keeps the pointer
// and never calls it.
class EntryEditor;

// One entry of the play list as the main window shows it: the texts of its columns (the configuration is
// written from them), whether the player plays it, why its file cannot be used, and its editor.
struct EntryRow {
    QString FileName;   // as the configuration spells it, e.g. ANIM01.TP2
    QString FramesText; // "%d"
    QString LoopsText;  // "%d"
    QString BrightText; // "%d%"
    QString StopText;   // "YES" / "NO"
    bool Enabled = true;
    QString Problem; // why the file cannot be used as it is; empty when it can
    EntryEditor* Editor = nullptr;
};

// A row with the texts of `info`'s parameters, Enabled from `info`, without problem and editor.
EntryRow EntryRowOf(const FileInfo& info);
// The texts of a row as the configuration is written from them, with the entry's custom colours.
ConfigRow ConfigRowOf(const EntryRow& row, const std::array<int, 4>& colors);

// The play list of the open workspace, in play order: at most MaxEntries entries can be added by the
// commands (a loaded configuration may list more). Every change is announced row by row, so views follow
// it; the list itself holds no widgets.
class EntryList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Count() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // True when the commands that add an entry stop (MaxEntries reached or passed).
    bool IsFull() const { return Count() >= MaxEntries; }
    const EntryRow& At(int row) const { return m_rows.at(row); }
    // The editor of `row`; null when there is no such row.
    EntryEditor* Editor(int row) const;
    // The row of the entry whose file name is `fileName` ignoring case (the card's file system ignores
    // case); -1 when none.
    int Find(const QString& fileName) const;

    // Inserts `entry` before `row` (Count(): at the end).
    void Insert(int row, EntryRow entry);
    void Append(EntryRow entry) { Insert(Count(), std::move(entry)); }
    // Removes `row` and gives it back (its editor is the caller's to end).
    EntryRow Take(int row);
    void Clear();
    // Moves the entry at `from` to position `to`.
    void Move(int from, int to);
    // Sets the parameter texts of `row` from `info` (file name and Enabled stay).
    void SetParameters(int row, const FileInfo& info);
    void SetEnabled(int row, bool enabled);
    void SetProblem(int row, const QString& problem);
    void SetEditor(int row, EntryEditor* editor);

signals:
    void RowInserted(int row);
    void RowRemoved(int row);
    void RowMoved(int from, int to);
    // Texts, check state or problem of `row` changed.
    void RowChanged(int row);

private:
    QVector<EntryRow> m_rows;
};
