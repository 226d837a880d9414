/*
 * Provides the image import and export dialogs plus StripView, which paints one frame of a
 * FrameStore as a row of round LEDs. ImportImageDialog reads the chosen picture on a QThread
 * through ImportImageFile and shares a ReadJob with it. The thread writes progress counts and the
 * result; the dialog polls the counts every 100 ms and takes the result only in ReadFinished,
 * after the thread has ended. Edits restart a 200 ms single-shot timer, so a burst of changes
 * leads to one read, and a read asked for while one runs cancels it and starts again when it ends.
 * ExportImageDialog only gathers a PNG path, exact or drawn output with a cell size, and the frame
 * range.
 */
#include "editor/ImageDialogs.h"

#include "editor/Grid.h"
#include "model/Plural.h"
#include "preview/LedColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <utility>

// ---- StripView ----

StripView::StripView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the pointer is kept, so the store must stay alive while this view can paint or be replaced
// here first; an out-of-range frame just draws an empty strip.
void StripView::SetFrame(const FrameStore* store, int frame) {
    m_store = store;
    m_frame = frame;
    update();
}

void StripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    // No store, no LEDs or a frame outside 0..FrameCount-1 leaves just the dark background; the
    // LedCount test also keeps the pitch division below from dividing by zero.
    if (!m_store || m_store->LedCount() == 0 || m_frame < 0 || m_frame >= m_store->FrameCount())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int leds = m_store->LedCount();
    // Each LED gets an equal slot of the width, and its dot is 80% of the smaller of slot and
    // height: 300 px wide, 24 high and 60 LEDs give a 5 px slot and a 4 px dot, while 10 LEDs give
    // a 30 px slot and a 19.2 px dot limited by the height.
    const double pitch = static_cast<double>(width()) / leds;
    const double size = std::min(pitch, static_cast<double>(height())) * 0.8;
    for (int i = 0; i < leds; ++i) {
        const FrameStore::Cell cell = m_store->At(m_frame, i);
        // Each colour channel of the cell is turned into a display intensity by LedLevelIntensity.
        p.setBrush(QColor(LedLevelIntensity(FrameStore::Red(cell), 100),
                          LedLevelIntensity(FrameStore::Green(cell), 100),
                          LedLevelIntensity(FrameStore::Blue(cell), 100)));
        // The dot is centred in its slot across and in the widget's height.
        p.drawEllipse(QRectF(i * pitch + (pitch - size) / 2, (height() - size) / 2, size, size));
    }
}

// ---- ImportImageDialog ----

namespace {

// Equal ends take the singular wording: (4, 4) gives "Replace the marked frame 4", (2, 5) gives
// "Replace the marked frames 2..5".
QString PlacementText(int first, int last) {
    return first == last ? QStringLiteral("Replace the marked frame %1").arg(first)
                         : QStringLiteral("Replace the marked frames %1..%2").arg(first).arg(last);
}

// The file name field with its Browse… button beside it.
QHBoxLayout* PathRow(QWidget* parent, const QString& placeholder, QLineEdit*& edit, QPushButton*& browse) {
    // The widgets go back to the caller through the reference parameters; the returned row is
    // added to the caller's layout, which then owns it.
    edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("PathEdit"));
    edit->setPlaceholderText(placeholder);
    browse = new QPushButton(QStringLiteral("Browse…"), parent);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

} // namespace

ImportImageDialog::ImportImageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportImage"));
    setWindowTitle(QStringLiteral("Import image"));

    QHBoxLayout* pathRow =
        PathRow(this, QStringLiteral("A picture or an animated GIF/WebP"), PathEdit, BrowseButton);

    AxisCombo = new QComboBox(this);
    AxisCombo->setObjectName(QStringLiteral("AxisCombo"));
    AxisCombo->addItems({QStringLiteral("A column per frame, LED 0 at the bottom"),
                         QStringLiteral("A row per frame, LED 0 on the left")});
    SampleCombo = new QComboBox(this);
    SampleCombo->setObjectName(QStringLiteral("SampleCombo"));
    SampleCombo->addItems({QStringLiteral("Pixel row (from the top)"),
                           QStringLiteral("Pixel column (from the left)"),
                           QStringLiteral("Whole picture averaged into strips")});
    // Averaging the whole picture is the starting choice and needs no pixel position, so
    // UpdateControls disables SampleAtSpin for it.
    SampleCombo->setCurrentIndex(2);
    SampleAtSpin = new QSpinBox(this);
    SampleAtSpin->setObjectName(QStringLiteral("SampleAtSpin"));
    SampleAtSpin->setRange(0, 65535);
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(SampleCombo, 1);
    sampleRow->addWidget(SampleAtSpin);
    DitherCombo = new QComboBox(this);
    DitherCombo->setObjectName(QStringLiteral("DitherCombo"));
    DitherCombo->addItems({QStringLiteral("None (nearest level)"), QStringLiteral("Ordered (across LEDs)"),
                           QStringLiteral("Error diffusion (across LEDs and frames)")});
    FramesSpin = new QSpinBox(this);
    FramesSpin->setObjectName(QStringLiteral("FramesSpin"));
    FramesSpin->setRange(0, MaxImportFrames);
    // The minimum, 0, is shown as this text instead of a number and is passed on in
    // ImportOptions::Frames as it is.
    FramesSpin->setSpecialValueText(QStringLiteral("As the picture gives"));
    PlacementCombo = new QComboBox(this);
    PlacementCombo->setObjectName(QStringLiteral("PlacementCombo"));
    PlacementCombo->addItems({QStringLiteral("Insert before the marked frames"),
                              QStringLiteral("Append after the last frame"),
                              QStringLiteral("Replace the marked frames")});

    auto* form = new QFormLayout;
    // A row that holds a layout gets no buddy of its own: the label names the path field.
    auto* pathLabel = new QLabel(QStringLiteral("&Picture:"));
    pathLabel->setBuddy(PathEdit);
    form->addRow(pathLabel, pathRow);
    form->addRow(QStringLiteral("Still picture:"), AxisCombo);
    form->addRow(QStringLiteral("Animation:"), sampleRow);
    form->addRow(QStringLiteral("&Dithering:"), DitherCombo);
    form->addRow(QStringLiteral("&Frames:"), FramesSpin);
    form->addRow(QStringLiteral("P&ut them:"), PlacementCombo);

    Strip = new StripView(this);
    Strip->setObjectName(QStringLiteral("Strip"));
    FrameSlider = new QSlider(Qt::Horizontal, this);
    FrameSlider->setObjectName(QStringLiteral("FrameSlider"));
    PlayCheck = new QCheckBox(QStringLiteral("P&lay"), this);
    PlayCheck->setObjectName(QStringLiteral("PlayCheck"));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(FrameSlider, 1);
    frameRow->addWidget(PlayCheck);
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
    Progress->setAccessibleName(QStringLiteral("Reading the picture"));
    Progress->setTextVisible(false);
    StopButton = new QPushButton(QStringLiteral("&Stop"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setToolTip(QStringLiteral("Stop reading the picture"));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(StopButton);
    // The progress row stays hidden until a read starts; ReadFinished hides it again.
    Progress->hide();
    StopButton->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(QStringLiteral("Import"));
    OkButton->setObjectName(QStringLiteral("OkButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Preview on the strip and in the grid:"), this));
    layout->addWidget(Strip);
    layout->addLayout(frameRow);
    layout->addWidget(PreviewGrid, 1);
    layout->addLayout(progressRow);
    layout->addWidget(InfoLabel);
    layout->addWidget(buttons);

    // Path and choice edits restart this single-shot timer, so a path typed quickly is read once,
    // 200 ms after the last key.
    m_update.setSingleShot(true);
    m_update.setInterval(200);
    connect(&m_update, &QTimer::timeout, this, &ImportImageDialog::UpdatePreview);
    // While a read runs, the bar is refreshed every 100 ms from the job's atomic counters, never
    // from the reading thread itself.
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &ImportImageDialog::ShowProgress);
    connect(StopButton, &QPushButton::clicked, this, &ImportImageDialog::StopReading);
    // Playback moves the slider one frame per tick and wraps past the last frame to 0; the
    // slider's valueChanged then shows that frame.
    connect(&m_play, &QTimer::timeout, this, [this] {
        const int next = FrameSlider->value() + 1;
        FrameSlider->setValue(next > FrameSlider->maximum() ? 0 : next);
    });
    connect(BrowseButton, &QPushButton::clicked, this, &ImportImageDialog::Browse);
    connect(PathEdit, &QLineEdit::textChanged, this, &ImportImageDialog::ScheduleUpdate);
    // PlacementCombo is not connected here because placement is not part of Options() and so needs
    // no new read.
    for (QComboBox* box : {AxisCombo, SampleCombo, DitherCombo})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportImageDialog::ScheduleUpdate);
    // A sample change both rereads and switches SampleAtSpin on or off.
    connect(SampleCombo, &QComboBox::currentIndexChanged, this, &ImportImageDialog::UpdateControls);
    connect(SampleAtSpin, &QSpinBox::valueChanged, this, &ImportImageDialog::ScheduleUpdate);
    connect(FramesSpin, &QSpinBox::valueChanged, this, &ImportImageDialog::ScheduleUpdate);
    connect(FrameSlider, &QSlider::valueChanged, this, &ImportImageDialog::ShowFrame);
    connect(PlayCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The interval comes from the rate given to Prepare: 25 fps gives 40 ms a frame; the max
        // keeps a zero rate from dividing.
        if (on)
            m_play.start(1000 / std::max(1, m_fps));
        else
            m_play.stop();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The preview counts as current when no timed reread is pending, it was read from the path
        // now in the field, and the user did not stop it.
        const bool current = !m_update.isActive() && m_previewPath == Path() && !m_stopped;
        // A finished current preview accepts only with frames of at least one LED; a failed one
        // leaves the dialog open with its error shown.
        if (current && !IsReading()) {
            if (m_result.Ok() && m_result.Frames.LedCount() > 0)
                accept();
            return;
        }
        // The preview is read first; the import follows when it succeeds.
        m_acceptWhenRead = true;
        // When the preview is current a read is already running and ReadFinished will accept;
        // otherwise a read starts now, or a running stale one is cancelled and read again.
        if (!current)
            UpdatePreview();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateControls();
}

void ImportImageDialog::Prepare(int leds, int fps, int markedFirst, int markedLast) {
    // The LED count is clamped to 1..256 and the rate to 1..50: Prepare(0, 60, …) reads for 1 LED
    // at 50 fps.
    m_leds = std::clamp(leds, 1, 256);
    m_fps = std::clamp(fps, 1, 50);
    m_markedFirst = markedFirst;
    m_markedLast = markedLast;
    // A range whose last frame lies before its first, such as 3..2, counts as nothing marked.
    const bool marked = markedLast >= markedFirst;
    PlacementCombo->setItemText(0, marked ? QStringLiteral("Insert before frame %1").arg(markedFirst)
                                          : QStringLiteral("Insert at the end"));
    PlacementCombo->setItemText(2, marked ? PlacementText(markedFirst, markedLast)
                                          : QStringLiteral("Replace the marked frames (none marked)"));
    // Without a mark the replace choice falls back to inserting, whose item then reads "Insert at
    // the end".
    if (!marked && PlacementCombo->currentIndex() == 2)
        PlacementCombo->setCurrentIndex(0);
    UpdateControls();
    // Clearing the preview path makes the Import button's current check fail until a read with the
    // new LED count and rate has finished.
    m_previewPath.clear();
    ScheduleUpdate();
}

void ImportImageDialog::SetPath(const QString& path) {
    PathEdit->setText(path);
    // Reads at once instead of waiting for the timer that the text change has just started;
    // UpdatePreview stops that timer.
    UpdatePreview();
}

QString ImportImageDialog::Path() const {
    // Surrounding blanks are dropped, so a field of spaces counts as empty.
    return PathEdit->text().trimmed();
}

ImportOptions ImportImageDialog::Options() const {
    ImportOptions o;
    o.Leds = m_leds;
    o.Fps = m_fps;
    o.Frames = FramesSpin->value();
    // The combo indices are cast straight to the enums, so each combo's items must stay in its
    // enum's order; the clamps keep an index of -1 from an empty combo at 0.
    o.Axis = AxisCombo->currentIndex() == 1 ? ImportAxis::Rows : ImportAxis::Columns;
    o.Sample = static_cast<SampleKind>(std::clamp(SampleCombo->currentIndex(), 0, 2));
    o.SampleAt = SampleAtSpin->value();
    o.Dither = static_cast<DitherMode>(std::clamp(DitherCombo->currentIndex(), 0, 2));
    return o;
}

ImportImageDialog::FramePlacement ImportImageDialog::Placement() const {
    return static_cast<FramePlacement>(std::clamp(PlacementCombo->currentIndex(), 0, 2));
}

// What one read works on, shared by the dialog and the reading thread: the thread writes Result and the
// figures, the dialog reads Result only after the thread has ended.
struct ImportImageDialog::ReadJob {
    QString Path;
    ImportOptions Options;
    ImportResult Result;
    // Set from the dialog and read in the progress callback, which returns false once it is set.
    std::atomic<bool> Cancel{false};
    // Written by the callback at each progress report and read by ShowProgress on the timer, hence
    // atomic.
    std::atomic<int> Done{0};
    std::atomic<int> Total{0};
};

ImportImageDialog::~ImportImageDialog() {
    // The read is cancelled and the thread awaited before it is deleted, because a running QThread
    // must not be destroyed and its lambda still uses the job.
    CancelRead();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ImportImageDialog::done(int result) {
    // Closing stops the read; its end is still awaited on the event loop.
    CancelRead();
    // A read ending after the dialog has closed must not accept it.
    m_acceptWhenRead = false;
    QDialog::done(result);
}

void ImportImageDialog::CancelRead() {
    // Stopping the timer and clearing the reread flag ensure that nothing starts a new read after
    // this.
    m_update.stop();
    m_readAgain = false;
    if (m_job)
        m_job->Cancel = true;
}

void ImportImageDialog::StopReading() {
    if (!IsReading())
        return;
    CancelRead();
    m_acceptWhenRead = false;
    // m_stopped makes ReadFinished show the stopped message and turn Import back on, so that
    // pressing it reads again.
    m_stopped = true;
}

void ImportImageDialog::UpdatePreview() {
    m_update.stop();
    // Any new read clears an earlier stop.
    m_stopped = false;
    if (IsReading()) {
        // Read again with the choices of now once the running read has given up.
        m_job->Cancel = true;
        m_readAgain = true;
        return;
    }
    m_previewPath = Path();
    // An empty path shows a prompt as the error instead of starting a thread, and ShowResult then
    // leaves Import disabled.
    if (m_previewPath.isEmpty()) {
        PreviewGrid->SetStore(nullptr);
        m_result = ImportResult();
        m_result.Error = QStringLiteral("Choose a picture to import.");
        ShowResult();
        return;
    }
    // The job is shared so that the thread's lambda keeps it alive even after the dialog has let
    // go of m_job.
    auto job = std::make_shared<ReadJob>();
    job->Path = m_previewPath;
    job->Options = Options();
    m_job = job;
    m_thread = QThread::create([job] {
        // The callback holds the job by reference, which the lambda's shared pointer keeps valid
        // for the whole call; its return value tells ImportImageFile whether to go on.
        job->Result = ImportImageFile(job->Path, job->Options, [&job = *job](int done, int total) {
            job.Done = done;
            job.Total = total;
            return !job.Cancel.load();
        });
    });
    // finished is emitted on the worker thread, so with the dialog as context the slot runs queued
    // on the dialog's thread.
    connect(m_thread, &QThread::finished, this, &ImportImageDialog::ReadFinished);
    // Import stays off while reading; ShowResult or a stop turns it back on.
    OkButton->setEnabled(false);
    InfoLabel->setText(QStringLiteral("Reading %1…").arg(QFileInfo(m_previewPath).fileName()));
    // A 0..0 range makes the bar a busy indicator until the first progress report gives a total.
    Progress->setRange(0, 0);
    Progress->show();
    StopButton->show();
    m_progress.start();
    m_thread->start();
}

void ImportImageDialog::ShowProgress() {
    if (!m_job)
        return;
    const int total = m_job->Total;
    // A total still at 0 keeps the busy indicator; done is clamped into 0..total, so 12 of 10
    // shows a full bar.
    Progress->setRange(0, std::max(0, total));
    Progress->setValue(std::clamp(m_job->Done.load(), 0, std::max(0, total)));
}

void ImportImageDialog::ReadFinished() {
    m_progress.stop();
    // wait makes sure the thread has fully returned before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Moving the job out leaves m_job empty, so ShowProgress and CancelRead no longer touch it,
    // while the local pointer keeps the result alive for the move below.
    const std::shared_ptr<ReadJob> job = std::move(m_job);
    Progress->hide();
    StopButton->hide();
    // A read asked for during this one starts now with the current choices, and this result is
    // dropped unseen.
    if (m_readAgain) {
        m_readAgain = false;
        UpdatePreview();
        return;
    }
    // The grid shows the old frames until the new ones are in place.
    PreviewGrid->SetStore(nullptr);
    // A cancelled read or a user stop gives no preview, only the message; m_stopped also covers a
    // read that completed before the stop could take effect.
    if (m_stopped || job->Result.Cancelled) {
        m_result = ImportResult();
        m_result.Error = QStringLiteral("Reading stopped. Import reads the picture again and imports it; a "
                                        "change of the choices shows its preview.");
    } else {
        m_result = std::move(job->Result);
    }
    ShowResult();
    // After a stop Import is enabled again, so pressing it sets m_acceptWhenRead and reads the
    // picture once more.
    if (m_stopped)
        OkButton->setEnabled(true);
    // The wish to accept is used up either way, and only a successful result with LEDs accepts; a
    // failed read leaves the dialog open with its error.
    if (std::exchange(m_acceptWhenRead, false) && m_result.Ok() && m_result.Frames.LedCount() > 0)
        accept();
}

void ImportImageDialog::ShowResult() {
    const bool ok = m_result.Ok();
    PreviewGrid->SetStore(ok ? &m_result.Frames : nullptr);
    // Without a good result the grid and strip lose the store and the slider keeps the single
    // position 0.
    FrameSlider->setRange(0, ok ? m_result.Frames.FrameCount() - 1 : 0);
    FrameSlider->setValue(0);
    ShowFrame(0);
    if (!ok) {
        InfoLabel->setText(m_result.Error);
    } else {
        // An animation also names its picture count and play time, with 2500 ms shown as 2.50 s.
        const QString source =
            m_result.Animated
                ? QStringLiteral("%1 × %2 pixels, %3 playing %4 s")
                      .arg(m_result.ImageSize.width())
                      .arg(m_result.ImageSize.height())
                      .arg(Plural(m_result.ImageFrames, "picture", "pictures"))
                      .arg(QString::number(static_cast<double>(m_result.DurationMs) / 1000.0, 'f', 2))
                : QStringLiteral("%1 × %2 pixels")
                      .arg(m_result.ImageSize.width())
                      .arg(m_result.ImageSize.height());
        InfoLabel->setText(QStringLiteral("%1: %2 of %3.")
                               .arg(source, Plural(m_result.Frames.FrameCount(), "frame", "frames"),
                                    Plural(m_result.Frames.LedCount(), "LED", "LEDs")));
    }
    OkButton->setEnabled(ok);
    // Emitted each time ShowResult runs, the empty-path prompt and errors included.
    emit previewUpdated();
}

void ImportImageDialog::ShowFrame(int frame) {
    Strip->SetFrame(m_result.Ok() ? &m_result.Frames : nullptr, frame);
}

void ImportImageDialog::ScheduleUpdate() {
    // Any edit disables Import until the preview has been read again, clears a stop and restarts
    // the 200 ms wait.
    OkButton->setEnabled(false);
    m_stopped = false;
    m_update.start();
}

void ImportImageDialog::UpdateControls() {
    // The pixel position matters only for row or column sampling, not for averaging.
    SampleAtSpin->setEnabled(SampleCombo->currentIndex() != 2);
}

void ImportImageDialog::Browse() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import image"), Path(), ImageFileFilter());
    // Cancelling the file dialog gives an empty path and leaves the field as it was.
    if (!path.isEmpty())
        SetPath(path);
}

QString ImportImageDialog::Choices() const {
    // Saves the combo indices and sample position as key=value pairs, for example
    // "axis=0;sample=2;at=0;dither=1;placement=0"; the frame count is not included.
    return QStringLiteral("axis=%1;sample=%2;at=%3;dither=%4;placement=%5")
        .arg(AxisCombo->currentIndex())
        .arg(SampleCombo->currentIndex())
        .arg(SampleAtSpin->value())
        .arg(DitherCombo->currentIndex())
        .arg(PlacementCombo->currentIndex());
}

void ImportImageDialog::SetChoices(const QString& text) {
    // Parts without a number after "=" are skipped, unknown keys are ignored and combo indices
    // outside the list are dropped, so a stale text leaves those controls as they are; "at" goes
    // to the spin box, which clamps it to 0..65535.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const int value = part.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const auto setIndex = [value](QComboBox* box) {
            if (value >= 0 && value < box->count())
                box->setCurrentIndex(value);
        };
        if (key == QLatin1String("axis"))
            setIndex(AxisCombo);
        else if (key == QLatin1String("sample"))
            setIndex(SampleCombo);
        else if (key == QLatin1String("at"))
            SampleAtSpin->setValue(value);
        else if (key == QLatin1String("dither"))
            setIndex(DitherCombo);
        else if (key == QLatin1String("placement"))
            setIndex(PlacementCombo);
    }
    // The loaded sample choice may need SampleAtSpin disabled; changed indices also schedule a
    // preview through the connected signals.
    UpdateControls();
}

// ---- ExportImageDialog ----

ExportImageDialog::ExportImageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportImage"));
    setWindowTitle(QStringLiteral("Export image"));
    QHBoxLayout* pathRow = PathRow(this, QStringLiteral("A PNG file"), PathEdit, BrowseButton);

    auto* look = new QGroupBox(QStringLiteral("Picture"), this);
    ExactRadio = new QRadioButton(
        QStringLiteral("&Exact: one pixel per cell with the LEDs' bytes (imports back unchanged)"), look);
    ExactRadio->setObjectName(QStringLiteral("ExactRadio"));
    DrawnRadio = new QRadioButton(QStringLiteral("&Drawn as the editor shows it, cells of"), look);
    DrawnRadio->setObjectName(QStringLiteral("DrawnRadio"));
    // Exact output is the starting choice.
    ExactRadio->setChecked(true);
    CellSpin = new QSpinBox(look);
    CellSpin->setObjectName(QStringLiteral("CellSpin"));
    CellSpin->setRange(1, 100);
    CellSpin->setValue(10);
    CellSpin->setSuffix(QStringLiteral(" px"));
    auto* drawnRow = new QHBoxLayout;
    drawnRow->addWidget(DrawnRadio);
    drawnRow->addWidget(CellSpin);
    drawnRow->addStretch(1);
    auto* lookLayout = new QVBoxLayout(look);
    lookLayout->addWidget(ExactRadio);
    lookLayout->addLayout(drawnRow);

    auto* range = new QGroupBox(QStringLiteral("Frames"), this);
    AllRadio = new QRadioButton(QStringLiteral("The &whole animation"), range);
    AllRadio->setObjectName(QStringLiteral("AllRadio"));
    MarkedRadio = new QRadioButton(QStringLiteral("The &marked frames"), range);
    MarkedRadio->setObjectName(QStringLiteral("MarkedRadio"));
    AllRadio->setChecked(true);
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(AllRadio);
    rangeLayout->addWidget(MarkedRadio);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(QStringLiteral("Export"));
    OkButton->setObjectName(QStringLiteral("OkButton"));

    auto* form = new QFormLayout;
    auto* pathLabel = new QLabel(QStringLiteral("&File:"));
    pathLabel->setBuddy(PathEdit);
    form->addRow(pathLabel, pathRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(look);
    layout->addWidget(range);
    layout->addWidget(buttons);

    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export image"), Path(),
                                                          QStringLiteral("PNG pictures (*.png)"));
        if (!path.isEmpty())
            SetPath(path);
    });
    connect(PathEdit, &QLineEdit::textChanged, this, &ExportImageDialog::UpdateControls);
    connect(DrawnRadio, &QRadioButton::toggled, this, &ExportImageDialog::UpdateControls);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateControls();
}

void ExportImageDialog::Prepare(int frames, int markedFirst, int markedLast) {
    // At least one frame is assumed, so Last for the whole animation is never below 0.
    m_frames = std::max(1, frames);
    m_markedFirst = markedFirst;
    m_markedLast = markedLast;
    const bool marked = markedLast >= markedFirst;
    MarkedRadio->setText(marked ? QStringLiteral("The &marked frames %1..%2").arg(markedFirst).arg(markedLast)
                                : QStringLiteral("The &marked frames (none marked)"));
    // Without a mark the marked choice cannot be picked and the whole animation is selected
    // instead.
    MarkedRadio->setEnabled(marked);
    if (!marked)
        AllRadio->setChecked(true);
    UpdateControls();
}

QString ExportImageDialog::Path() const {
    return PathEdit->text().trimmed();
}

void ExportImageDialog::SetPath(const QString& path) {
    QString p = path;
    // A name without a suffix gets ".png": "strip" becomes "strip.png", while "strip.gif" keeps
    // its own suffix; this applies only to paths set here, not to typed ones.
    if (QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".png");
    PathEdit->setText(p);
}

bool ExportImageDialog::Exact() const {
    return ExactRadio->isChecked();
}

int ExportImageDialog::CellSize() const {
    return CellSpin->value();
}

int ExportImageDialog::First() const {
    // With the marked choice the range is the one given to Prepare; otherwise it is 0..frames-1,
    // so 120 frames give 0..119.
    return MarkedRadio->isChecked() ? m_markedFirst : 0;
}

int ExportImageDialog::Last() const {
    return MarkedRadio->isChecked() ? m_markedLast : m_frames - 1;
}

void ExportImageDialog::UpdateControls() {
    CellSpin->setEnabled(DrawnRadio->isChecked());
    // Export needs a non-blank path, and the cell size can only be set for drawn output.
    OkButton->setEnabled(!Path().isEmpty());
}
