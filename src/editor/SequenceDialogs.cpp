/*
 * Lets the user pick an FSEQ file and import choices, reads it on a worker thread and previews the
 * result in a strip and a grid. Edits to the path, start channel or colour order restart a 200 ms
 * single-shot timer whose timeout calls UpdatePreview. UpdatePreview hands a shared ReadJob to a
 * new QThread, and ReadFinished collects the result when that thread ends. Only one read runs at a
 * time: a request during a read cancels it and sets m_readAgain so ReadFinished starts over.
 * Clicking Import before the preview is current sets m_acceptWhenRead, and the dialog accepts once
 * a read succeeds.
 */
#include "editor/SequenceDialogs.h"

#include "editor/Grid.h"
#include "editor/ImageDialogs.h"
#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "model/TimeText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <utility>

// What one read works on, shared with the reading thread: the dialog reads Result only after the
// thread has ended.
struct ImportSequenceDialog::ReadJob {
    QString Path;
    SequenceImportOptions Options;
    SequenceImportResult Result;
    // Set by the dialog; the reader sees it through Options.Cancel.
    std::atomic<bool> Cancel{false};
    // Written by the progress callback on the reading thread and polled by the m_progress timer.
    std::atomic<int> Percent{0};
};

ImportSequenceDialog::ImportSequenceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportSequenceDialog"));
    setWindowTitle(QStringLiteral("Import sequence"));
    PathEdit = new QLineEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setPlaceholderText(QStringLiteral("An FSEQ sequence (.fseq)"));
    BrowseButton = new QPushButton(QStringLiteral("&Browse…"), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    pathRow->addWidget(BrowseButton);
    StartChannelSpin = new QSpinBox(this);
    StartChannelSpin->setObjectName(QStringLiteral("StartChannelSpin"));
    // Counted from 1 here; Options subtracts 1, so channel 1 becomes StartChannel 0.
    StartChannelSpin->setRange(1, int(FseqLimits::MaxChannels));
    StartChannelSpin->setToolTip(
        QStringLiteral("The sequence's channel of LED 0's first colour, counted from 1 as sequencers count"));
    OrderCombo = new QComboBox(this);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    OrderCombo->addItems(ChannelOrderNames());
    OrderCombo->setToolTip(QStringLiteral("The order of each LED's three channels in the sequence"));
    PlacementCombo = new QComboBox(this);
    PlacementCombo->setObjectName(QStringLiteral("PlacementCombo"));
    PlacementCombo->addItems({QStringLiteral("Insert before the marked frames"),
                              QStringLiteral("Append after the last frame"),
                              QStringLiteral("Replace the marked frames")});

    auto* form = new QFormLayout;
    auto* pathLabel = new QLabel(QStringLiteral("&Sequence:"));
    pathLabel->setBuddy(PathEdit);
    form->addRow(pathLabel, pathRow);
    form->addRow(QStringLiteral("&Start channel:"), StartChannelSpin);
    form->addRow(QStringLiteral("&Colour order:"), OrderCombo);
    form->addRow(QStringLiteral("P&ut them:"), PlacementCombo);

    Strip = new StripView(this);
    Strip->setObjectName(QStringLiteral("Strip"));
    PreviewGrid = new Grid(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setMinimumSize(360, 160);
    PreviewGrid->SetMarker(-1, -1);
    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setWordWrap(true);
    InfoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Reading the sequence"));
    Progress->setTextVisible(false);
    Progress->setRange(0, 100);
    StopButton = new QPushButton(QStringLiteral("S&top"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setToolTip(QStringLiteral("Stop reading the sequence"));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(StopButton);
    // The progress row stays hidden until a read starts.
    Progress->hide();
    StopButton->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(QStringLiteral("Import"));
    OkButton->setObjectName(QStringLiteral("OkButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QStringLiteral("Preview on the strip (first frame) and in the grid:"), this));
    layout->addWidget(Strip);
    layout->addWidget(PreviewGrid, 1);
    layout->addLayout(progressRow);
    layout->addWidget(InfoLabel);
    layout->addWidget(buttons);

    // Every edit restarts the timer, so a typed path is read once, 200 ms after the last
    // keystroke.
    m_update.setSingleShot(true);
    m_update.setInterval(200);
    connect(&m_update, &QTimer::timeout, this, &ImportSequenceDialog::UpdatePreview);
    m_progress.setInterval(100);
    // The bar is polled from the job rather than updated by signals from the thread.
    connect(&m_progress, &QTimer::timeout, this, [this] {
        if (m_job)
            Progress->setValue(m_job->Percent.load());
    });
    connect(StopButton, &QPushButton::clicked, this, &ImportSequenceDialog::StopReading);
    connect(BrowseButton, &QPushButton::clicked, this, &ImportSequenceDialog::Browse);
    connect(PathEdit, &QLineEdit::textChanged, this, &ImportSequenceDialog::ScheduleUpdate);
    connect(StartChannelSpin, &QSpinBox::valueChanged, this, &ImportSequenceDialog::ScheduleUpdate);
    connect(OrderCombo, &QComboBox::currentIndexChanged, this, &ImportSequenceDialog::ScheduleUpdate);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The preview is current when no update is pending, it was read from the present path and
        // it was not stopped. If it is current and idle, Import accepts only a successful result
        // with LEDs, otherwise the dialog stays open. If not, acceptance waits for the read, which
        // starts now only when the preview is stale.
        const bool current = !m_update.isActive() && m_previewPath == Path() && !m_stopped;
        if (current && !IsReading()) {
            if (m_result.Ok() && m_result.Frames.LedCount() > 0)
                accept();
            return;
        }
        m_acceptWhenRead = true;
        if (!current)
            UpdatePreview();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ImportSequenceDialog::~ImportSequenceDialog() {
    // Cancels first so the wait is short; the running QThread must end before it is deleted.
    CancelRead();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ImportSequenceDialog::Prepare(int leds, int fps, int markedFirst, int markedLast) {
    m_leds = std::clamp(leds, 1, 256);
    m_fps = std::clamp(fps, 1, 50);
    // markedLast below markedFirst means nothing is marked, e.g. 5 and 4.
    const bool marked = markedLast >= markedFirst;
    PlacementCombo->setItemText(
        0, marked ? QStringLiteral("Insert before frame %1").arg(FrameNumberText(markedFirst))
                  : QStringLiteral("Insert at the end"));
    PlacementCombo->setItemText(
        2, marked ? QStringLiteral("Replace frames %1").arg(FrameRangeText(markedFirst, markedLast))
                  : QStringLiteral("Replace the marked frames (none marked)"));
    // "Replace" has nothing to replace without marks, so the selection falls back to inserting.
    if (!marked && PlacementCombo->currentIndex() == 2)
        PlacementCombo->setCurrentIndex(0);
    // Clearing the preview path makes Import treat the preview as stale and read again with the
    // new LED count and rate.
    m_previewPath.clear();
    ScheduleUpdate();
}

void ImportSequenceDialog::SetPath(const QString& path) {
    PathEdit->setText(path);
    // setText has already started the timer through textChanged; UpdatePreview stops it and reads
    // at once.
    UpdatePreview();
}

QString ImportSequenceDialog::Path() const {
    return PathEdit->text().trimmed();
}

SequenceImportOptions ImportSequenceDialog::Options() const {
    SequenceImportOptions o;
    o.Leds = m_leds;
    o.Fps = m_fps;
    o.StartChannel = std::uint64_t(StartChannelSpin->value() - 1);
    // Falls back to the order 0, 1, 2 when the combo text does not parse.
    o.Order = ParseChannelOrder(OrderCombo->currentText()).value_or(ColorChannels{0, 1, 2});
    return o;
}

ImportSequenceDialog::FramePlacement ImportSequenceDialog::Placement() const {
    // Clamped before the cast, so -1 from an empty selection becomes 0.
    return static_cast<FramePlacement>(std::clamp(PlacementCombo->currentIndex(), 0, 2));
}

void ImportSequenceDialog::done(int result) {
    // Every close, accept or reject, cancels the read and any pending preview and forgets a
    // deferred accept.
    CancelRead();
    m_acceptWhenRead = false;
    QDialog::done(result);
}

void ImportSequenceDialog::CancelRead() {
    // Does not wait: the read notices Cancel later and ReadFinished still follows.
    m_update.stop();
    m_readAgain = false;
    if (m_job)
        m_job->Cancel = true;
}

void ImportSequenceDialog::StopReading() {
    if (!IsReading())
        return;
    CancelRead();
    m_acceptWhenRead = false;
    // Makes ReadFinished report the stop; a later Import then sees the preview as stale and reads
    // again.
    m_stopped = true;
}

void ImportSequenceDialog::UpdatePreview() {
    m_update.stop();
    m_stopped = false;
    // A running read is cancelled and restarted from ReadFinished, never run beside a second
    // thread.
    if (IsReading()) {
        m_job->Cancel = true;
        m_readAgain = true;
        return;
    }
    m_previewPath = Path();
    // An empty path shows an error result without starting a thread.
    if (m_previewPath.isEmpty()) {
        m_result = SequenceImportResult();
        m_result.Error = QStringLiteral("Choose a sequence to import.");
        ShowResult();
        return;
    }
    auto job = std::make_shared<ReadJob>();
    job->Path = m_previewPath;
    job->Options = Options();
    job->Options.Cancel = &job->Cancel;
    // The callback writes into the job, which the thread's lambda and m_job both keep alive.
    job->Options.Progress = [&percent = job->Percent](int p) { percent = p; };
    m_job = job;
    m_thread = QThread::create([job] { job->Result = ImportSequence(job->Path, job->Options); });
    connect(m_thread, &QThread::finished, this, &ImportSequenceDialog::ReadFinished);
    // Import stays off until the read's result is shown.
    OkButton->setEnabled(false);
    InfoLabel->setText(QStringLiteral("Reading %1…").arg(QFileInfo(m_previewPath).fileName()));
    Progress->setValue(0);
    Progress->show();
    StopButton->show();
    m_progress.start();
    m_thread->start();
}

void ImportSequenceDialog::ReadFinished() {
    m_progress.stop();
    // Waits because `finished` is emitted before the thread has fully ended, and only then deletes
    // it.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Moving out clears m_job, so the progress timer's lambda stops reading it.
    const std::shared_ptr<ReadJob> job = std::move(m_job);
    Progress->hide();
    StopButton->hide();
    // A newer request came in during the read; this result is discarded and a fresh read starts.
    if (m_readAgain) {
        m_readAgain = false;
        UpdatePreview();
        return;
    }
    // The grid points into m_result.Frames, so it is detached before m_result is replaced.
    PreviewGrid->SetStore(nullptr);
    if (m_stopped || job->Result.Cancelled) {
        m_result = SequenceImportResult();
        m_result.Error = QStringLiteral("Reading stopped. Import reads the sequence again and imports it; a "
                                        "change of the choices shows its preview.");
    } else {
        m_result = std::move(job->Result);
    }
    ShowResult();
    // After a stop Import stays usable, so clicking it reads the sequence again.
    if (m_stopped)
        OkButton->setEnabled(true);
    // The flag is cleared either way, so a later read never accepts on its own.
    if (std::exchange(m_acceptWhenRead, false) && m_result.Ok() && m_result.Frames.LedCount() > 0)
        accept();
}

void ImportSequenceDialog::ShowResult() {
    const bool ok = m_result.Ok();
    // Strip and grid show frames owned by m_result, valid until the next result replaces them.
    PreviewGrid->SetStore(ok ? &m_result.Frames : nullptr);
    Strip->SetFrame(ok ? &m_result.Frames : nullptr, 0);
    if (!ok) {
        InfoLabel->setText(m_result.Error);
    } else {
        QString text = QStringLiteral("%1 of %2 ms (%3): %4 of %5 at %6 frames/s.")
                           .arg(Plural(m_result.Info.FrameCount, "sequence frame", "sequence frames"))
                           .arg(m_result.Info.StepMs)
                           .arg(DurationText(qint64(m_result.SourceSeconds * 1000)),
                                Plural(m_result.Frames.FrameCount(), "frame", "frames"),
                                Plural(m_result.Frames.LedCount(), "LED", "LEDs"))
                           .arg(m_fps);
        // Set when the sequence had more frames than an entry holds.
        if (m_result.Cut)
            text += QStringLiteral(" The sequence plays longer: only its first %1 fit into an entry.")
                        .arg(Plural(MaxSequenceImportFrames, "frame", "frames"));
        if (!m_result.Info.MediaFile.isEmpty())
            text += QStringLiteral("\nIt plays with the media file %1; the player plays no sound.")
                        .arg(m_result.Info.MediaFile);
        InfoLabel->setText(text);
    }
    OkButton->setEnabled(ok);
    emit previewUpdated();
}

void ImportSequenceDialog::ScheduleUpdate() {
    // Import stays off until the rescheduled preview has been read.
    OkButton->setEnabled(false);
    m_stopped = false;
    m_update.start();
}

void ImportSequenceDialog::Browse() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import sequence"), Path(),
                                     QStringLiteral("FSEQ sequences (*.fseq);;All files (*)"));
    // A cancelled file dialog returns an empty path and leaves the current path unchanged.
    if (!path.isEmpty())
        SetPath(path);
}
