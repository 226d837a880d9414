#pragma once

#include "workspace/CardWriter.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;
class CheckRunner;
struct CheckReport;

// "Write to card": the target folder (with what the system says about its device and free space),
// the choice to remove the .TP2 files no entry lists, then the check and the copy, both on worker
// threads with a progress bar and a cancel button. Errors of the check stop it until the user ticks
// "Write anyway". The result, or the failing file and the system's reason, stays in the window.
class WriteCardWindow : public QDialog {
    Q_OBJECT
public:
    explicit WriteCardWindow(QWidget* parent = nullptr);
    ~WriteCardWindow() override;

    // What runs first when Write is pressed: the owner saves what is not saved yet (asking first).
    // It returns what it saved (empty when nothing needed saving), or nothing to stop: then nothing is
    // checked or written.
    using BeforeWrite = std::function<std::optional<QStringList>()>;
    // The workspace to copy, as saved.
    void Prepare(const QString& workspace, BeforeWrite beforeWrite);

    // The check or the copy is running.
    bool Writing() const { return m_checking || m_thread != nullptr; }
    // The report of the last finished write.
    const WriteReport& LastReport() const { return m_report; }

    QLineEdit* TargetEdit = nullptr;
    QToolButton* BrowseTargetButton = nullptr;
    QLabel* TargetLabel = nullptr;
    QCheckBox* RemoveUnlistedCheck = nullptr;
    QCheckBox* WriteAnywayCheck = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* WriteButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void WriteToCard();
    void StopWriting();

signals:
    // A write finished (successfully or not); LastReport() tells how.
    void Finished();
    // The check found errors and stopped the write; the owner may show them.
    void CheckFailed(const CheckReport& report);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void UpdateTarget();
    void SetBusy(bool busy);
    void CheckFinished(const CheckReport& report);
    void StartWriting();
    void WriteFinished();

    QString m_workspace;
    QString m_target;
    BeforeWrite m_beforeWrite;
    QStringList m_saved; // what was saved before this write
    CheckRunner* m_check = nullptr;
    bool m_checking = false;
    std::unique_ptr<CardWriter> m_writer;
    QThread* m_thread = nullptr;
    WriteReport m_report;
};
