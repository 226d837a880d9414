#pragma once

#include "workspace/CardWriter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;
struct TCheckReport;

// "Write to card": the target folder (with what the system says about its device and free space),
// the choice to remove files no entry lists, then the check, and the copy on a worker thread with a
// progress bar and a cancel button. Errors of the check stop it until the user ticks "Write
// anyway". The result, or the failing file and the system's reason, stays in the window.
class TWriteCardForm : public QDialog {
    Q_OBJECT
public:
    explicit TWriteCardForm(QWidget* parent = nullptr);
    ~TWriteCardForm() override;

    // The workspace to copy; the check runs through `check` (the main window's, which also shows
    // the findings when asked).
    void Prepare(const QString& workspace, std::function<TCheckReport()> check);

    bool Writing() const { return m_thread != nullptr; }
    // The report of the last finished write.
    const TWriteReport& LastReport() const { return m_report; }

    QLineEdit* edTarget = nullptr;
    QToolButton* ButBrowseTarget = nullptr;
    QLabel* LabTarget = nullptr;
    QCheckBox* chkRemoveUnlisted = nullptr;
    QCheckBox* chkWriteAnyway = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* LabStatus = nullptr;
    QPushButton* ButWrite = nullptr;
    QPushButton* ButCancel = nullptr;

    void ButWriteClick();
    void ButCancelClick();

signals:
    // A write finished (successfully or not); LastReport() tells how.
    void Finished();
    // The check found errors; the owner may show them.
    void CheckFailed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void UpdateTarget();
    void SetBusy(bool busy);
    void WriteFinished();

    QString m_workspace;
    std::function<TCheckReport()> m_check;
    std::unique_ptr<TCardWriter> m_writer;
    QThread* m_thread = nullptr;
    TWriteReport m_report;
};
