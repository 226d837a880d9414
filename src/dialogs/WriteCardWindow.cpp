/*
 * Runs writing to a card as a sequence of stages. WriteToCard lets the owner save through the
 * BeforeWrite callback and starts the CheckRunner. CheckFinished either stops on errors, revealing
 * "Write anyway", or calls StartWriting, which runs a CardWriter on a QThread. WriteFinished
 * discards the thread and the writer and shows the report. m_checking and m_thread together make
 * up Writing(), and SetBusy and UpdateTarget keep the controls in step with it. Cancel, Escape and
 * closing all lead to StopWriting while work runs.
 */
#include "dialogs/WriteCardWindow.h"

#include "workspace/CardCheck.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>

WriteCardWindow::WriteCardWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WriteCardForm"));
    setWindowTitle(QStringLiteral("Write to card"));
    resize(520, 230);

    auto* labTarget = new QLabel(QStringLiteral("Card folder (the root of the mounted card)"), this);
    TargetEdit = new QLineEdit(this);
    TargetEdit->setObjectName(QStringLiteral("TargetEdit"));
    TargetEdit->setAccessibleName(QStringLiteral("Card folder"));
    labTarget->setBuddy(TargetEdit);
    BrowseTargetButton = new QToolButton(this);
    BrowseTargetButton->setObjectName(QStringLiteral("BrowseTargetButton"));
    BrowseTargetButton->setAccessibleName(QStringLiteral("Select card folder"));
    BrowseTargetButton->setToolTip(QStringLiteral("Select card folder"));
    BrowseTargetButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    TargetLabel = new QLabel(this);
    TargetLabel->setObjectName(QStringLiteral("TargetLabel"));
    RemoveUnlistedCheck =
        new QCheckBox(QStringLiteral("Remove the .TP2 files on the card that no entry lists"), this);
    RemoveUnlistedCheck->setObjectName(QStringLiteral("RemoveUnlistedCheck"));
    RemoveUnlistedCheck->setToolTip(
        QStringLiteral("Only in the card's top folder, and only on a removable card or a folder that already "
                       "holds a _CONFIG_; other files stay."));
    WriteAnywayCheck = new QCheckBox(QStringLiteral("Write anyway, despite the errors of the check"), this);
    WriteAnywayCheck->setObjectName(QStringLiteral("WriteAnywayCheck"));
    // Hidden until a check fails; Prepare unticks and hides it again for each workspace.
    WriteAnywayCheck->hide();
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // The bar counts in permille, matching the check's permille reports and the writer's done *
    // 1000 / total.
    Progress->setRange(0, 1000);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WriteButton = new QPushButton(QStringLiteral("Write"), this);
    WriteButton->setObjectName(QStringLiteral("WriteButton"));
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(labTarget, 0, 0, 1, 2);
    layout->addWidget(TargetEdit, 1, 0);
    layout->addWidget(BrowseTargetButton, 1, 1);
    layout->addWidget(TargetLabel, 2, 0, 1, 2);
    layout->addWidget(RemoveUnlistedCheck, 3, 0, 1, 2);
    layout->addWidget(WriteAnywayCheck, 4, 0, 1, 2);
    layout->addWidget(Progress, 5, 0, 1, 2);
    layout->addWidget(StatusLabel, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(WriteButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 7, 0, 1, 2);
    // The status row takes the spare height so long reports have room.
    layout->setRowStretch(6, 1);

    // Every edit re-checks the folder and decides whether Write is enabled.
    connect(TargetEdit, &QLineEdit::textChanged, this, &WriteCardWindow::UpdateTarget);
    connect(BrowseTargetButton, &QToolButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Card folder"), TargetEdit->text());
        // Empty when the chooser is cancelled, which leaves the typed folder unchanged.
        if (!folder.isEmpty())
            TargetEdit->setText(QDir::toNativeSeparators(folder));
    });
    connect(WriteButton, &QPushButton::clicked, this, &WriteCardWindow::WriteToCard);
    connect(CancelButton, &QPushButton::clicked, this, &WriteCardWindow::StopWriting);

    m_check = new CheckRunner(this);
    connect(m_check, &CheckRunner::Progress, this, [this](int permille, const QString& file) {
        Progress->setValue(permille);
        StatusLabel->setText(QStringLiteral("Checking %1...").arg(file));
    });
    connect(m_check, &CheckRunner::Finished, this, &WriteCardWindow::CheckFinished);
    // Sets the initial state: with an empty folder, Write starts disabled.
    UpdateTarget();
}

WriteCardWindow::~WriteCardWindow() {
    // Cancels and waits so that the thread, which uses the writer and assigns m_report, ends
    // before those members are destroyed.
    if (m_thread) {
        m_writer->Cancel();
        m_thread->wait();
    }
}

void WriteCardWindow::Prepare(const QString& workspace, BeforeWrite beforeWrite) {
    m_workspace = workspace;
    m_beforeWrite = std::move(beforeWrite);
    WriteAnywayCheck->setChecked(false);
    WriteAnywayCheck->hide();
    Progress->setValue(0);
    StatusLabel->setText(QStringLiteral("Workspace %1").arg(QDir::toNativeSeparators(workspace)));
    UpdateTarget();
}

void WriteCardWindow::UpdateTarget() {
    // Trimmed so a folder of only spaces counts as empty.
    const QString folder = TargetEdit->text().trimmed();
    if (folder.isEmpty()) {
        TargetLabel->setText(QStringLiteral("Choose the folder of the mounted card."));
        WriteButton->setEnabled(false);
        return;
    }
    const CardTarget target = DescribeTarget(folder);
    if (!target.Valid) {
        TargetLabel->setText(QStringLiteral("Folder not found."));
        WriteButton->setEnabled(false);
        return;
    }
    QString text = TargetText(target);
    // Warns only when the system could tell; an unknown device type gets no warning.
    if (target.RemovableKnown && !target.Removable)
        text += QStringLiteral(" - not a removable card; is this the right folder?");
    TargetLabel->setText(text);
    // A valid folder still leaves Write disabled while a check or copy runs.
    WriteButton->setEnabled(!Writing());
}

void WriteCardWindow::SetBusy(bool busy) {
    WriteButton->setEnabled(!busy);
    TargetEdit->setEnabled(!busy);
    BrowseTargetButton->setEnabled(!busy);
    RemoveUnlistedCheck->setEnabled(!busy);
    WriteAnywayCheck->setEnabled(!busy);
    CancelButton->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void WriteCardWindow::WriteToCard() {
    // Ignores a second press while busy, and a press before Prepare gave a workspace.
    if (Writing() || m_workspace.isEmpty())
        return;
    // The target is captured now, so the copy goes to the folder that was shown when Write was
    // pressed.
    m_target = TargetEdit->text().trimmed();
    m_saved.clear();
    if (m_beforeWrite) {
        const std::optional<QStringList> saved = m_beforeWrite();
        // No list from the owner stops everything; an empty list means nothing needed saving and
        // the write goes on.
        if (!saved) {
            StatusLabel->setText(QStringLiteral("Nothing was written: the workspace is not saved."));
            return;
        }
        m_saved = *saved;
    }
    Progress->setValue(0);
    StatusLabel->setText(QStringLiteral("Checking the workspace..."));
    // Set before SetBusy so Writing() is already true and the Cancel button cancels the check.
    m_checking = true;
    SetBusy(true);
    m_check->Start(m_workspace);
}

void WriteCardWindow::CheckFinished(const CheckReport& report) {
    m_checking = false;
    // Errors stop the write unless "Write anyway" is ticked before Write is pressed again.
    if (report.HasErrors() && !WriteAnywayCheck->isChecked()) {
        SetBusy(false);
        UpdateTarget();
        Progress->setValue(0);
        WriteAnywayCheck->show();
        const int errors = report.Count(FindingSeverity::Error);
        // Counts are worded by number: one error reads "found 1 error ... Correct it", three read
        // "found 3 errors ... Correct them".
        StatusLabel->setText(
            QStringLiteral("The check found %1 (shown in \"Check card\"); nothing was written. "
                           "Correct %2, or tick \"Write anyway\" and press Write again.")
                .arg(errors == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(errors),
                     errors == 1 ? QStringLiteral("it") : QStringLiteral("them")));
        emit CheckFailed(report);
        return;
    }
    // Reached when the check found no errors or "Write anyway" is ticked.
    StartWriting();
}

void WriteCardWindow::StartWriting() {
    WriteOptions options;
    options.RemoveUnlisted = RemoveUnlistedCheck->isChecked();
    // Writes to m_target, the folder captured in WriteToCard, not the current text of the field.
    m_writer = std::make_unique<CardWriter>(m_workspace, m_target, options);
    // The writer runs on the worker thread, so its progress reaches the widgets only through a
    // queued call on the window's thread.
    m_writer->Progress = [this](qint64 done, qint64 total, const QString& file) {
        // Computed in qint64 before narrowing: 3 MiB done of 12 MiB gives 3145728 * 1000 /
        // 12582912 = 250. A total of 0 gives 0.
        const int value = total > 0 ? int(done * 1000 / total) : 0;
        QMetaObject::invokeMethod(
            this,
            [this, value, file] {
                Progress->setValue(value);
                StatusLabel->setText(QStringLiteral("Writing %1...").arg(file));
            },
            Qt::QueuedConnection);
    };
    Progress->setValue(0);
    StatusLabel->setText(QStringLiteral("Writing..."));
    SetBusy(true);
    // m_writer is reset only in WriteFinished, after the thread has ended, so this pointer stays
    // valid for the whole run.
    CardWriter* writer = m_writer.get();
    // m_report is assigned on the worker thread and read only after the thread has finished.
    m_thread = QThread::create([this, writer] { m_report = writer->Run(); });
    // finished is emitted from the worker thread, so WriteFinished runs queued on the window's
    // thread.
    connect(m_thread, &QThread::finished, this, &WriteCardWindow::WriteFinished);
    m_thread->start();
}

void WriteCardWindow::WriteFinished() {
    // deleteLater because this runs inside a slot of the thread's own signal.
    m_thread->deleteLater();
    // Clearing the pointer makes Writing() false before SetBusy and UpdateTarget re-enable the
    // controls.
    m_thread = nullptr;
    m_writer.reset();
    SetBusy(false);
    if (m_report.Ok)
        Progress->setValue(Progress->maximum());
    QString text = m_report.Ok ? QStringLiteral("Done. ") : QString();
    // Lists what BeforeWrite saved ahead of the writer's summary.
    if (!m_saved.isEmpty())
        text += QStringLiteral("Saved first: %1.\n").arg(m_saved.join(QStringLiteral(", ")));
    StatusLabel->setText(text + m_report.Summary());
    UpdateTarget();
    emit Finished();
}

void WriteCardWindow::StopWriting() {
    if (m_checking) {
        m_check->Cancel();
        m_checking = false;
        SetBusy(false);
        UpdateTarget();
        Progress->setValue(0);
        StatusLabel->setText(QStringLiteral("Cancelled while checking; nothing was written."));
        return;
    }
    if (Writing()) {
        // Cancelling the copy is only a request: the window stays busy until the thread ends and
        // WriteFinished runs.
        m_writer->Cancel();
        StatusLabel->setText(QStringLiteral("Cancelling..."));
        return;
    }
    // When nothing runs, the button reads "Close" and closes the window.
    close();
}

void WriteCardWindow::reject() {
    // While busy, Escape cancels the work instead of dismissing the window.
    if (Writing())
        StopWriting();
    else
        QDialog::reject();
}

void WriteCardWindow::closeEvent(QCloseEvent* event) {
    if (Writing()) {
        StopWriting();
        // The window stays open until the cancelled work has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
