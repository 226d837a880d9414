#pragma once

#include "workspace/CardCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The findings of a card check: a line of totals above a list of findings (severity, entry, file,
// explanation), errors first. Double-clicking (or Enter on) a finding about an entry asks for that
// entry's editor. Modeless; the owner shows it again with a new report.
class TCheckForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckForm(QWidget* parent = nullptr);

    // Fills the list and the totals from `report`.
    void ShowReport(const TCheckReport& report);

    QLabel* LabSummary = nullptr;
    QTreeWidget* FindingList = nullptr;
    QPushButton* ButRecheck = nullptr;
    QPushButton* ButClose = nullptr;

signals:
    // A finding about entry `position` (1-based) was double-clicked.
    void EntryActivated(int position);
    // "Check again" was pressed.
    void RecheckRequested();

private:
    void FindingListItemDblClick(QTreeWidgetItem* item);
};
