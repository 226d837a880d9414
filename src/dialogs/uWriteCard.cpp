/*
 * Runs the "Write to card" dialog. The user picks the card folder; UpdateTarget describes it and
 * enables Write. Write saves the workspace through the before-write callback, runs the check on
 * TCheckRunner, and only then copies with a TCardWriter on its own thread. m_checking and m_thread
 * (seen through Writing()) mark the two busy phases, and SetBusy locks the inputs and turns Close
 * into Cancel during both. Progress arrives as per-mille values: from the checker by signal, and
 * from the writer by a callback that queues each update onto the dialog's thread.
 */
#include "dialogs/uWriteCard.h"

#include "dialogs/ThemeIcon.h"
#include "workspace/CardCheck.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

TWriteCardForm::TWriteCardForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WriteCardForm"));
    setWindowTitle(QStringLiteral("Write to card"));
    resize(520, 230);

    auto* labTarget = new QLabel(QStringLiteral("Card &folder:"), this);
    edTarget = new QLineEdit(this);
    edTarget->setObjectName(QStringLiteral("edTarget"));
    edTarget->setAccessibleName(QStringLiteral("Card folder"));
    edTarget->setPlaceholderText(QStringLiteral("The root folder of the mounted card"));
    labTarget->setBuddy(edTarget);
    ButBrowseTarget = new QToolButton(this);
    ButBrowseTarget->setObjectName(QStringLiteral("ButBrowseTarget"));
    ButBrowseTarget->setAccessibleName(QStringLiteral("Select card folder"));
    ButBrowseTarget->setToolTip(QStringLiteral("Select card folder"));
    ButBrowseTarget->setIcon(ThemeIcon(QStringLiteral("folder-open")));
    LabTarget = new QLabel(this);
    LabTarget->setObjectName(QStringLiteral("LabTarget"));
    LabTarget->setWordWrap(true);
    chkRemoveUnlisted =
        new QCheckBox(QStringLiteral("Remove the .TP2 files on the card that no entry lists"), this);
    chkRemoveUnlisted->setObjectName(QStringLiteral("chkRemoveUnlisted"));
    chkRemoveUnlisted->setToolTip(
        QStringLiteral("Only in the card's top folder, and only on a removable card or a folder that already "
                       "holds a _CONFIG_; other files stay."));
    chkWriteAnyway = new QCheckBox(QStringLiteral("Write anyway, despite the errors of the check"), this);
    chkWriteAnyway->setObjectName(QStringLiteral("chkWriteAnyway"));
    // This box stays hidden until a check has found errors.
    chkWriteAnyway->hide();
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // Both phases report in thousandths, so the bar spans 0..1000.
    Progress->setRange(0, 1000);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    LabStatus = new QLabel(this);
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    LabStatus->setWordWrap(true);
    // The status text can be selected, so a failing file name or system message can be copied.
    LabStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ButWrite = new QPushButton(QStringLiteral("Write"), this);
    ButWrite->setObjectName(QStringLiteral("ButWrite"));
    ButCancel = new QPushButton(QStringLiteral("Close"), this);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));

    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(edTarget, 1);
    targetRow->addWidget(ButBrowseTarget);
    auto* form = new QFormLayout;
    form->addRow(labTarget, targetRow);
    form->addRow(QString(), LabTarget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkRemoveUnlisted);
    layout->addWidget(chkWriteAnyway);
    layout->addWidget(Progress);
    layout->addWidget(LabStatus, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButWrite);
    buttons->addWidget(ButCancel);
    layout->addLayout(buttons);

    connect(edTarget, &QLineEdit::textChanged, this, &TWriteCardForm::UpdateTarget);
    connect(ButBrowseTarget, &QToolButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Card folder"), edTarget->text());
        // An empty result means the folder dialog was cancelled, and the field keeps its text. The
        // path is shown with native separators, as the user would type it.
        if (!folder.isEmpty())
            edTarget->setText(QDir::toNativeSeparators(folder));
    });
    connect(ButWrite, &QPushButton::clicked, this, &TWriteCardForm::ButWriteClick);
    connect(ButCancel, &QPushButton::clicked, this, &TWriteCardForm::ButCancelClick);

    // The checker is a child of the dialog and is reused for every write.
    m_check = new TCheckRunner(this);
    connect(m_check, &TCheckRunner::Progress, this, [this](int permille, const QString& file) {
        Progress->setValue(permille);
        LabStatus->setText(QStringLiteral("Checking %1...").arg(file));
    });
    connect(m_check, &TCheckRunner::Finished, this, &TWriteCardForm::CheckFinished);
    // The field starts empty, so Write starts disabled with the hint shown.
    UpdateTarget();
}

// A running write is cancelled and waited for. The thread's function writes m_report through this
// dialog, so it must not outlive it.
TWriteCardForm::~TWriteCardForm() {
    if (m_thread) {
        m_writer->Cancel();
        m_thread->wait();
    }
}

void TWriteCardForm::Prepare(const QString& workspace, TBeforeWrite beforeWrite) {
    m_workspace = workspace;
    m_beforeWrite = std::move(beforeWrite);
    // The override is cleared for each new preparation, so a new workspace needs its own decision
    // after failed checks.
    chkWriteAnyway->setChecked(false);
    chkWriteAnyway->hide();
    Progress->setValue(0);
    LabStatus->setText(QStringLiteral("Workspace %1").arg(QDir::toNativeSeparators(workspace)));
    UpdateTarget();
}

void TWriteCardForm::UpdateTarget() {
    const QString folder = edTarget->text().trimmed();
    if (folder.isEmpty()) {
        LabTarget->setText(QStringLiteral("Choose the folder of the mounted card."));
        ButWrite->setEnabled(false);
        return;
    }
    const TCardTarget target = DescribeTarget(folder);
    if (!target.Valid) {
        LabTarget->setText(QStringLiteral("Folder not found."));
        ButWrite->setEnabled(false);
        return;
    }
    QString text = TargetText(target);
    // The warning appears only when the system could tell whether the device is removable.
    if (target.RemovableKnown && !target.Removable)
        text += QStringLiteral(" - not a removable card; is this the right folder?");
    LabTarget->setText(text);
    // While a write runs, Write stays disabled even for a valid folder.
    ButWrite->setEnabled(!Writing());
}

void TWriteCardForm::SetBusy(bool busy) {
    ButWrite->setEnabled(!busy);
    edTarget->setEnabled(!busy);
    ButBrowseTarget->setEnabled(!busy);
    chkRemoveUnlisted->setEnabled(!busy);
    chkWriteAnyway->setEnabled(!busy);
    ButCancel->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void TWriteCardForm::ButWriteClick() {
    // Does nothing while a write runs, or when no workspace has been prepared.
    if (Writing() || m_workspace.isEmpty())
        return;
    // The target is taken once here. The field is disabled until the write ends, so it cannot
    // change underneath.
    m_target = edTarget->text().trimmed();
    m_saved.clear();
    // The callback returns the names it saved, or nothing to stop the write. In that case no check
    // starts and the inputs stay enabled.
    if (m_beforeWrite) {
        const std::optional<QStringList> saved = m_beforeWrite();
        if (!saved) {
            LabStatus->setText(QStringLiteral("Nothing was written: the workspace is not saved."));
            return;
        }
        m_saved = *saved;
    }
    Progress->setValue(0);
    LabStatus->setText(QStringLiteral("Checking the workspace..."));
    // m_checking is set before the check starts, so Cancel knows to stop the checker rather than a
    // writer.
    m_checking = true;
    SetBusy(true);
    m_check->Start(m_workspace);
}

void TWriteCardForm::CheckFinished(const TCheckReport& report) {
    m_checking = false;
    // Errors stop the write unless "Write anyway" is ticked. Warnings alone never stop it.
    if (report.HasErrors() && !chkWriteAnyway->isChecked()) {
        SetBusy(false);
        UpdateTarget();
        Progress->setValue(0);
        chkWriteAnyway->show();
        const int errors = report.Count(TSeverity::Error);
        // For one error this reads "The check found 1 error ... Correct it, ..."; for 3 errors,
        // "The check found 3 errors ... Correct them, ...".
        LabStatus->setText(
            QStringLiteral("The check found %1 (shown in \"Check card\"); nothing was written. "
                           "Correct %2, or tick \"Write anyway\" and press Write again.")
                .arg(errors == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(errors),
                     errors == 1 ? QStringLiteral("it") : QStringLiteral("them")));
        emit CheckFailed(report);
        return;
    }
    StartWriting();
}

void TWriteCardForm::StartWriting() {
    TWriteOptions options;
    options.RemoveUnlisted = chkRemoveUnlisted->isChecked();
    m_writer = std::make_unique<TCardWriter>(m_workspace, m_target, options);
    m_writer->Progress = [this](qint64 done, qint64 total, const QString& file) {
        // Computed in 64 bits, so byte counts above 2 GB do not overflow. For example, 300 MB done
        // of 1200 MB gives 250. A total of 0 shows an empty bar.
        const int value = total > 0 ? int(done * 1000 / total) : 0;
        // The callback runs on the worker thread. The widgets are updated only through this call
        // queued to the dialog's thread, with the value and file name captured by value.
        QMetaObject::invokeMethod(
            this,
            [this, value, file] {
                Progress->setValue(value);
                LabStatus->setText(QStringLiteral("Writing %1...").arg(file));
            },
            Qt::QueuedConnection);
    };
    Progress->setValue(0);
    LabStatus->setText(QStringLiteral("Writing..."));
    SetBusy(true);
    // The thread gets the raw writer. m_writer itself is reset only in WriteFinished, after the
    // thread has ended.
    TCardWriter* writer = m_writer.get();
    // m_report is written on the worker and read only in WriteFinished, after the finished signal.
    m_thread = QThread::create([this, writer] { m_report = writer->Run(); });
    // finished is emitted on the worker thread, so WriteFinished runs queued in the dialog's
    // thread once Run has returned.
    connect(m_thread, &QThread::finished, this, &TWriteCardForm::WriteFinished);
    m_thread->start();
}

void TWriteCardForm::WriteFinished() {
    // deleteLater is used because this slot runs from the thread object's own finished signal.
    m_thread->deleteLater();
    // Clearing m_thread ends Writing() before SetBusy and UpdateTarget run, so Write can be
    // enabled again.
    m_thread = nullptr;
    m_writer.reset();
    SetBusy(false);
    // The bar fills only on success. A failed or cancelled write leaves it at the last reported
    // value.
    if (m_report.Ok)
        Progress->setValue(Progress->maximum());
    QString text = m_report.Ok ? QStringLiteral("Done. ") : QString();
    if (!m_saved.isEmpty())
        text += QStringLiteral("Saved first: %1.\n").arg(m_saved.join(QStringLiteral(", ")));
    LabStatus->setText(text + m_report.Summary());
    UpdateTarget();
    emit Finished();
}

void TWriteCardForm::ButCancelClick() {
    // Cancelling during the check stops the checker and resets the dialog at once. CheckFinished
    // is not awaited, and no write starts.
    if (m_checking) {
        m_check->Cancel();
        m_checking = false;
        SetBusy(false);
        UpdateTarget();
        Progress->setValue(0);
        LabStatus->setText(QStringLiteral("Cancelled while checking; nothing was written."));
        return;
    }
    // During a write, the writer is only asked to stop. The dialog stays busy until WriteFinished
    // reports what was done.
    if (Writing()) {
        m_writer->Cancel();
        LabStatus->setText(QStringLiteral("Cancelling..."));
        return;
    }
    close();
}

// Escape during a write cancels it instead of hiding the dialog.
void TWriteCardForm::reject() {
    if (Writing())
        ButCancelClick();
    else
        QDialog::reject();
}

// A close request during a write becomes a cancel, and the window stays open to show the result.
void TWriteCardForm::closeEvent(QCloseEvent* event) {
    if (Writing()) {
        ButCancelClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
