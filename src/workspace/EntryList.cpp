/*
 * Turns an animation file's parameters into the column texts of a play-list row and keeps the
 * ordered rows of the open workspace. Every insertion, removal, move and change is announced
 * through a signal that carries the row index, so views can mirror the list one row at a time.
 * ConfigRowOf copies a row's texts and adds the entry's colours for writing the configuration.
 * Editor and Move ignore rows out of range; Take and the setters expect a valid row.
 */
#include "workspace/EntryList.h"

EntryRow EntryRowOf(const FileInfo& info) {
    EntryRow row;
    row.FileName = info.FileName;
    row.FramesText = QString::number(info.FramesPerSec);
    row.LoopsText = QString::number(info.Loops);
    // A brightness of 75 gives "75%", the form the configuration holds.
    row.BrightText = QString::number(info.Brightness) + QLatin1Char('%');
    row.StopText = info.StopAtEnd ? QStringLiteral("YES") : QStringLiteral("NO");
    row.Enabled = info.Enabled;
    return row;
}

ConfigRow ConfigRowOf(const EntryRow& row, const std::array<int, 4>& colors) {
    ConfigRow r;
    r.Caption = row.FileName;
    r.FramesText = row.FramesText;
    r.LoopsText = row.LoopsText;
    r.BrightText = row.BrightText;
    r.StopText = row.StopText;
    r.Enabled = row.Enabled;
    r.Colors = colors;
    return r;
}

EntryEditor* EntryList::Editor(int row) const {
    return row >= 0 && row < Count() ? m_rows[row].Editor : nullptr;
}

int EntryList::Find(const QString& fileName) const {
    for (int row = 0; row < Count(); ++row) {
        if (m_rows[row].FileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void EntryList::Insert(int row, EntryRow entry) {
    // An out-of-range row is clamped, so -3 inserts at the front and 99 at the end. The signal
    // carries the clamped index.
    row = qBound(0, row, Count());
    m_rows.insert(row, std::move(entry));
    emit RowInserted(row);
}

EntryRow EntryList::Take(int row) {
    EntryRow entry = m_rows.takeAt(row);
    emit RowRemoved(row);
    return entry;
}

void EntryList::Clear() {
    // Removing from the last row down keeps the indexes of the remaining rows unchanged, so each
    // RowRemoved names a row that views still hold. Editors are left to the caller.
    for (int row = Count() - 1; row >= 0; --row)
        Take(row);
}

void EntryList::Move(int from, int to) {
    // Both indexes must name existing rows, so Count() is not accepted here as it is by Insert.
    // Moving 0 to 2 in [A,B,C] gives [B,C,A].
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    m_rows.move(from, to);
    emit RowMoved(from, to);
}

void EntryList::SetParameters(int row, const FileInfo& info) {
    EntryRow& entry = m_rows[row];
    // Only the four parameter texts are copied; the Enabled of `info` is ignored, and the file
    // name, problem and editor stay.
    const EntryRow texts = EntryRowOf(info);
    entry.FramesText = texts.FramesText;
    entry.LoopsText = texts.LoopsText;
    entry.BrightText = texts.BrightText;
    entry.StopText = texts.StopText;
    emit RowChanged(row);
}

void EntryList::SetEnabled(int row, bool enabled) {
    // An unchanged state emits nothing, so views are not refreshed for no change.
    if (m_rows[row].Enabled == enabled)
        return;
    m_rows[row].Enabled = enabled;
    emit RowChanged(row);
}

void EntryList::SetProblem(int row, const QString& problem) {
    m_rows[row].Problem = problem;
    emit RowChanged(row);
}

void EntryList::SetEditor(int row, EntryEditor* editor) {
    // No signal is sent: the editor is not among what RowChanged announces.
    m_rows[row].Editor = editor;
}
