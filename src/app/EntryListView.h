#pragma once

#include "workspace/CardCheck.h"

#include <QTreeWidget>

#include <optional>

class EntryList;

// The main window's list of entries: a view that follows EntryList row by row and never serves as data.
// Besides the texts the configuration is written from, it shows what it computes from each entry's editor
// (frame count, play time with the loops) and the findings of the last card check about the entry's file.
class EntryListView : public QTreeWidget {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        RateColumn,
        LoopsColumn,
        BrightColumn,
        StopColumn,
        FramesColumn,
        TimeColumn,
        PeakColumn,
        CheckColumn,
        ColumnCount
    };

    EntryListView(const EntryList& entries, QWidget* parent);

    // The findings that mark the rows; nothing: no marks.
    void SetCheckReport(std::optional<CheckReport> report);
    const std::optional<CheckReport>& LastCheck() const { return m_report; }
    // Shows `row` again from the entry list and its editor (its frames changed in number).
    void RefreshRow(int row);
    // The peak current of `row`'s entry at its brightness (`text`, e.g. "11.01 A"; empty when none is known)
    // and what it means (`tip`); `exceeds` marks the row: the peak draws more than the supply gives.
    void ShowPeak(int row, const QString& text, const QString& tip, bool exceeds);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowFocus();
    void ShowRow(QTreeWidgetItem* item, int row);

    const EntryList& m_entries;
    std::optional<CheckReport> m_report;
};
