#pragma once

#include "workspace/CardCheck.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The findings of a card check: a line of totals above two pages, the findings (severity, entry, file,
// explanation; errors first) and the play list (each entry's frames, loops and time). Double-clicking
// (or Enter on) a finding about an entry asks for that entry's editor. While a check runs it shows its
// progress and a Cancel button. Modeless; the owner shows it again with a new report.
class CheckWindow : public QDialog {
    Q_OBJECT
public:
    explicit CheckWindow(QWidget* parent = nullptr);

    // A check has started: empties the pages and shows the progress until ShowReport or ShowStopped.
    void ShowChecking();
    void SetProgress(int permille, const QString& file);
    // The check ended without a report (cancelled); `text` says why.
    void ShowStopped(const QString& text);
    // Fills the pages and the totals from `report`.
    void ShowReport(const CheckReport& report);
    bool Checking() const { return m_checking; }

    QLabel* SummaryLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QTabWidget* Pages = nullptr;
    QTreeWidget* FindingList = nullptr;
    QTreeWidget* EntryTimes = nullptr;
    QPushButton* RecheckButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // A finding about entry `position` (1-based) was double-clicked.
    void EntryActivated(int position);
    // "Check again" was pressed.
    void RecheckRequested();
    // Cancel was pressed, or the window closed, while a check runs.
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FindingListItemDblClick(QTreeWidgetItem* item);
    void SetChecking(bool checking);

    bool m_checking = false;
};
