#include "editor/ImageDialogs.h"

#include "editor/Grid.h"
#include "image/ImageExport.h"
#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "model/TimeText.h"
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

// ---- TStripView ----

TStripView::TStripView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStripView::SetFrame(const TFrameStore* store, int frame) {
    m_store = store;
    m_frame = frame;
    update();
}

void TStripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    if (!m_store || m_store->LedCount() == 0 || m_frame < 0 || m_frame >= m_store->FrameCount())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int leds = m_store->LedCount();
    const double pitch = static_cast<double>(width()) / leds;
    const double size = std::min(pitch, static_cast<double>(height())) * 0.8;
    for (int i = 0; i < leds; ++i) {
        const TFrameStore::Cell cell = m_store->At(m_frame, i);
        p.setBrush(QColor(LedLevelIntensity(TFrameStore::Red(cell), 100),
                          LedLevelIntensity(TFrameStore::Green(cell), 100),
                          LedLevelIntensity(TFrameStore::Blue(cell), 100)));
        p.drawEllipse(QRectF(i * pitch + (pitch - size) / 2, (height() - size) / 2, size, size));
    }
}

// ---- TImportImageDialog ----

namespace {

QString PlacementText(int first, int last) {
    return QStringLiteral("Replace the marked ") + FrameRangeText(first, last);
}

// The file name field with its Browse… button beside it.
QHBoxLayout* PathRow(QWidget* parent, const QString& placeholder, QLineEdit*& edit, QPushButton*& browse) {
    edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("PathEdit"));
    edit->setPlaceholderText(placeholder);
    browse = new QPushButton(QStringLiteral("Browse…"), parent);
    browse->setObjectName(QStringLiteral("ButBrowse"));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

} // namespace

TImportImageDialog::TImportImageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportImage"));
    setWindowTitle(QStringLiteral("Import image"));

    QHBoxLayout* pathRow =
        PathRow(this, QStringLiteral("A picture or an animated GIF/WebP"), PathEdit, ButBrowse);

    cbAxis = new QComboBox(this);
    cbAxis->setObjectName(QStringLiteral("cbAxis"));
    cbAxis->addItems({QStringLiteral("A column per frame, LED 0 at the bottom"),
                      QStringLiteral("A row per frame, LED 0 on the left")});
    cbSample = new QComboBox(this);
    cbSample->setObjectName(QStringLiteral("cbSample"));
    cbSample->addItems({QStringLiteral("Pixel row (from the top)"),
                        QStringLiteral("Pixel column (from the left)"),
                        QStringLiteral("Whole picture averaged into strips")});
    cbSample->setCurrentIndex(2);
    edSampleAt = new QSpinBox(this);
    edSampleAt->setObjectName(QStringLiteral("edSampleAt"));
    edSampleAt->setRange(0, 65535);
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(cbSample, 1);
    sampleRow->addWidget(edSampleAt);
    cbDither = new QComboBox(this);
    cbDither->setObjectName(QStringLiteral("cbDither"));
    cbDither->addItems({QStringLiteral("None (nearest level)"), QStringLiteral("Ordered (across LEDs)"),
                        QStringLiteral("Error diffusion (across LEDs and frames)")});
    edFrames = new QSpinBox(this);
    edFrames->setObjectName(QStringLiteral("edFrames"));
    edFrames->setRange(0, MaxImportFrames);
    edFrames->setSpecialValueText(QStringLiteral("As the picture gives"));
    cbPlacement = new QComboBox(this);
    cbPlacement->setObjectName(QStringLiteral("cbPlacement"));
    cbPlacement->addItems({QStringLiteral("Insert before the marked frames"),
                           QStringLiteral("Append after the last frame"),
                           QStringLiteral("Replace the marked frames")});

    auto* form = new QFormLayout;
    // A row that holds a layout gets no buddy of its own: the label names the path field.
    auto* pathLabel = new QLabel(QStringLiteral("&Picture:"));
    pathLabel->setBuddy(PathEdit);
    form->addRow(pathLabel, pathRow);
    form->addRow(QStringLiteral("Still picture:"), cbAxis);
    form->addRow(QStringLiteral("Animation:"), sampleRow);
    form->addRow(QStringLiteral("&Dithering:"), cbDither);
    form->addRow(QStringLiteral("&Frames:"), edFrames);
    form->addRow(QStringLiteral("P&ut them:"), cbPlacement);

    Strip = new TStripView(this);
    Strip->setObjectName(QStringLiteral("Strip"));
    FrameSlider = new QSlider(Qt::Horizontal, this);
    FrameSlider->setObjectName(QStringLiteral("FrameSlider"));
    chkPlay = new QCheckBox(QStringLiteral("P&lay"), this);
    chkPlay->setObjectName(QStringLiteral("chkPlay"));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(FrameSlider, 1);
    frameRow->addWidget(chkPlay);
    PreviewGrid = new TGrid(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setMinimumSize(360, 160);
    PreviewGrid->SetMarker(-1, -1);
    LabInfo = new QLabel(this);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setWordWrap(true);
    LabInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Reading the picture"));
    Progress->setTextVisible(false);
    ButStop = new QPushButton(QStringLiteral("&Stop"), this);
    ButStop->setObjectName(QStringLiteral("ButStop"));
    ButStop->setToolTip(QStringLiteral("Stop reading the picture"));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(ButStop);
    Progress->hide();
    ButStop->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButOk = buttons->button(QDialogButtonBox::Ok);
    ButOk->setText(QStringLiteral("Import"));
    ButOk->setObjectName(QStringLiteral("ButOk"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Preview on the strip and in the grid:"), this));
    layout->addWidget(Strip);
    layout->addLayout(frameRow);
    layout->addWidget(PreviewGrid, 1);
    layout->addLayout(progressRow);
    layout->addWidget(LabInfo);
    layout->addWidget(buttons);

    m_update.setSingleShot(true);
    m_update.setInterval(200);
    connect(&m_update, &QTimer::timeout, this, &TImportImageDialog::UpdatePreview);
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &TImportImageDialog::ShowProgress);
    connect(ButStop, &QPushButton::clicked, this, &TImportImageDialog::StopReading);
    connect(&m_play, &QTimer::timeout, this, [this] {
        const int next = FrameSlider->value() + 1;
        FrameSlider->setValue(next > FrameSlider->maximum() ? 0 : next);
    });
    connect(ButBrowse, &QPushButton::clicked, this, &TImportImageDialog::Browse);
    connect(PathEdit, &QLineEdit::textChanged, this, &TImportImageDialog::ScheduleUpdate);
    for (QComboBox* box : {cbAxis, cbSample, cbDither})
        connect(box, &QComboBox::currentIndexChanged, this, &TImportImageDialog::ScheduleUpdate);
    connect(cbSample, &QComboBox::currentIndexChanged, this, &TImportImageDialog::UpdateControls);
    connect(edSampleAt, &QSpinBox::valueChanged, this, &TImportImageDialog::ScheduleUpdate);
    connect(edFrames, &QSpinBox::valueChanged, this, &TImportImageDialog::ScheduleUpdate);
    connect(FrameSlider, &QSlider::valueChanged, this, &TImportImageDialog::ShowFrame);
    connect(chkPlay, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_play.start(1000 / std::max(1, m_fps));
        else
            m_play.stop();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const bool current = !m_update.isActive() && m_previewPath == Path() && !m_stopped;
        if (current && !IsReading()) {
            if (m_result.Ok() && m_result.Frames.LedCount() > 0)
                accept();
            return;
        }
        // The preview is read first; the import follows when it succeeds.
        m_acceptWhenRead = true;
        if (!current)
            UpdatePreview();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateControls();
}

void TImportImageDialog::Prepare(int leds, int fps, int markedFirst, int markedLast) {
    m_leds = std::clamp(leds, 1, 256);
    m_fps = std::clamp(fps, 1, 50);
    m_markedFirst = markedFirst;
    m_markedLast = markedLast;
    const bool marked = markedLast >= markedFirst;
    cbPlacement->setItemText(
        0, marked ? QStringLiteral("Insert before frame %1").arg(FrameNumberText(markedFirst))
                  : QStringLiteral("Insert at the end"));
    cbPlacement->setItemText(2, marked ? PlacementText(markedFirst, markedLast)
                                       : QStringLiteral("Replace the marked frames (none marked)"));
    if (!marked && cbPlacement->currentIndex() == 2)
        cbPlacement->setCurrentIndex(0);
    UpdateControls();
    m_previewPath.clear();
    ScheduleUpdate();
}

void TImportImageDialog::SetPath(const QString& path) {
    PathEdit->setText(path);
    UpdatePreview();
}

QString TImportImageDialog::Path() const {
    return PathEdit->text().trimmed();
}

TImportOptions TImportImageDialog::Options() const {
    TImportOptions o;
    o.Leds = m_leds;
    o.Fps = m_fps;
    o.Frames = edFrames->value();
    o.Axis = cbAxis->currentIndex() == 1 ? TImportAxis::Rows : TImportAxis::Columns;
    o.Sample = static_cast<TSampleKind>(std::clamp(cbSample->currentIndex(), 0, 2));
    o.SampleAt = edSampleAt->value();
    o.Dither = static_cast<TDither>(std::clamp(cbDither->currentIndex(), 0, 2));
    return o;
}

TImportImageDialog::TPlacement TImportImageDialog::Placement() const {
    return static_cast<TPlacement>(std::clamp(cbPlacement->currentIndex(), 0, 2));
}

// What one read works on, shared by the dialog and the reading thread: the thread writes Result and the
// figures, the dialog reads Result only after the thread has ended.
struct TImportImageDialog::TReadJob {
    QString Path;
    TImportOptions Options;
    TImportResult Result;
    std::atomic<bool> Cancel{false};
    std::atomic<int> Done{0};
    std::atomic<int> Total{0};
};

TImportImageDialog::~TImportImageDialog() {
    CancelRead();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TImportImageDialog::done(int result) {
    // Closing stops the read; its end is still awaited on the event loop.
    CancelRead();
    m_acceptWhenRead = false;
    QDialog::done(result);
}

void TImportImageDialog::CancelRead() {
    m_update.stop();
    m_readAgain = false;
    if (m_job)
        m_job->Cancel = true;
}

void TImportImageDialog::StopReading() {
    if (!IsReading())
        return;
    CancelRead();
    m_acceptWhenRead = false;
    m_stopped = true;
}

void TImportImageDialog::UpdatePreview() {
    m_update.stop();
    m_stopped = false;
    if (IsReading()) {
        // Read again with the choices of now once the running read has given up.
        m_job->Cancel = true;
        m_readAgain = true;
        return;
    }
    m_previewPath = Path();
    if (m_previewPath.isEmpty()) {
        PreviewGrid->SetStore(nullptr);
        m_result = TImportResult();
        m_result.Error = QStringLiteral("Choose a picture to import.");
        ShowResult();
        return;
    }
    auto job = std::make_shared<TReadJob>();
    job->Path = m_previewPath;
    job->Options = Options();
    m_job = job;
    m_thread = QThread::create([job] {
        job->Result = ImportImageFile(job->Path, job->Options, [&job = *job](int done, int total) {
            job.Done = done;
            job.Total = total;
            return !job.Cancel.load();
        });
    });
    connect(m_thread, &QThread::finished, this, &TImportImageDialog::ReadFinished);
    ButOk->setEnabled(false);
    LabInfo->setText(QStringLiteral("Reading %1…").arg(QFileInfo(m_previewPath).fileName()));
    Progress->setRange(0, 0);
    Progress->show();
    ButStop->show();
    m_progress.start();
    m_thread->start();
}

void TImportImageDialog::ShowProgress() {
    if (!m_job)
        return;
    const int total = m_job->Total;
    Progress->setRange(0, std::max(0, total));
    Progress->setValue(std::clamp(m_job->Done.load(), 0, std::max(0, total)));
}

void TImportImageDialog::ReadFinished() {
    m_progress.stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const std::shared_ptr<TReadJob> job = std::move(m_job);
    Progress->hide();
    ButStop->hide();
    if (m_readAgain) {
        m_readAgain = false;
        UpdatePreview();
        return;
    }
    // The grid shows the old frames until the new ones are in place.
    PreviewGrid->SetStore(nullptr);
    if (m_stopped || job->Result.Cancelled) {
        m_result = TImportResult();
        m_result.Error = QStringLiteral("Reading stopped. Import reads the picture again and imports it; a "
                                        "change of the choices shows its preview.");
    } else {
        m_result = std::move(job->Result);
    }
    ShowResult();
    if (m_stopped)
        ButOk->setEnabled(true);
    if (std::exchange(m_acceptWhenRead, false) && m_result.Ok() && m_result.Frames.LedCount() > 0)
        accept();
}

void TImportImageDialog::ShowResult() {
    const bool ok = m_result.Ok();
    PreviewGrid->SetStore(ok ? &m_result.Frames : nullptr);
    FrameSlider->setRange(0, ok ? m_result.Frames.FrameCount() - 1 : 0);
    FrameSlider->setValue(0);
    ShowFrame(0);
    if (!ok) {
        LabInfo->setText(m_result.Error);
    } else {
        const QString source = m_result.Animated
                                   ? QStringLiteral("%1 × %2 pixels, %3 playing %4")
                                         .arg(m_result.ImageSize.width())
                                         .arg(m_result.ImageSize.height())
                                         .arg(Plural(m_result.ImageFrames, "picture", "pictures"))
                                         .arg(DurationText(m_result.DurationMs))
                                   : QStringLiteral("%1 × %2 pixels")
                                         .arg(m_result.ImageSize.width())
                                         .arg(m_result.ImageSize.height());
        LabInfo->setText(QStringLiteral("%1: %2 of %3.")
                             .arg(source, Plural(m_result.Frames.FrameCount(), "frame", "frames"),
                                  Plural(m_result.Frames.LedCount(), "LED", "LEDs")));
    }
    ButOk->setEnabled(ok);
    emit previewUpdated();
}

void TImportImageDialog::ShowFrame(int frame) {
    Strip->SetFrame(m_result.Ok() ? &m_result.Frames : nullptr, frame);
}

void TImportImageDialog::ScheduleUpdate() {
    ButOk->setEnabled(false);
    m_stopped = false;
    m_update.start();
}

void TImportImageDialog::UpdateControls() {
    edSampleAt->setEnabled(cbSample->currentIndex() != 2);
}

void TImportImageDialog::Browse() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import image"), Path(), ImageFileFilter());
    if (!path.isEmpty())
        SetPath(path);
}

QString TImportImageDialog::Choices() const {
    return QStringLiteral("axis=%1;sample=%2;at=%3;dither=%4;placement=%5")
        .arg(cbAxis->currentIndex())
        .arg(cbSample->currentIndex())
        .arg(edSampleAt->value())
        .arg(cbDither->currentIndex())
        .arg(cbPlacement->currentIndex());
}

void TImportImageDialog::SetChoices(const QString& text) {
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
            setIndex(cbAxis);
        else if (key == QLatin1String("sample"))
            setIndex(cbSample);
        else if (key == QLatin1String("at"))
            edSampleAt->setValue(value);
        else if (key == QLatin1String("dither"))
            setIndex(cbDither);
        else if (key == QLatin1String("placement"))
            setIndex(cbPlacement);
    }
    UpdateControls();
}

// ---- TExportImageDialog ----

TExportImageDialog::TExportImageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportImage"));
    setWindowTitle(QStringLiteral("Export image"));
    QHBoxLayout* pathRow = PathRow(this, QStringLiteral("A PNG file"), PathEdit, ButBrowse);

    auto* look = new QGroupBox(QStringLiteral("Picture"), this);
    rbExact = new QRadioButton(
        QStringLiteral("&Exact: one pixel per cell with the LEDs' bytes (imports back unchanged)"), look);
    rbExact->setObjectName(QStringLiteral("rbExact"));
    rbDrawn = new QRadioButton(QStringLiteral("&Drawn as the editor shows it, cells of"), look);
    rbDrawn->setObjectName(QStringLiteral("rbDrawn"));
    rbExact->setChecked(true);
    edCell = new QSpinBox(look);
    edCell->setObjectName(QStringLiteral("edCell"));
    edCell->setRange(1, 100);
    edCell->setValue(10);
    edCell->setSuffix(QStringLiteral(" px"));
    auto* drawnRow = new QHBoxLayout;
    drawnRow->addWidget(rbDrawn);
    drawnRow->addWidget(edCell);
    drawnRow->addStretch(1);
    auto* lookLayout = new QVBoxLayout(look);
    lookLayout->addWidget(rbExact);
    lookLayout->addLayout(drawnRow);

    auto* range = new QGroupBox(QStringLiteral("Frames"), this);
    rbAll = new QRadioButton(QStringLiteral("The &whole animation"), range);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbMarked = new QRadioButton(QStringLiteral("The &marked frames"), range);
    rbMarked->setObjectName(QStringLiteral("rbMarked"));
    rbAll->setChecked(true);
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(rbAll);
    rangeLayout->addWidget(rbMarked);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Export progress"));
    Progress->setTextVisible(false);
    Progress->hide();
    LabStatus = new QLabel(this);
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    LabStatus->setWordWrap(true);
    LabStatus->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButOk = buttons->button(QDialogButtonBox::Ok);
    ButOk->setText(QStringLiteral("Export"));
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButCancel = buttons->button(QDialogButtonBox::Cancel);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));
    ButCancel->setToolTip(QStringLiteral("While the picture is written: stop, and nothing is written"));

    auto* form = new QFormLayout;
    auto* pathLabel = new QLabel(QStringLiteral("&File:"));
    pathLabel->setBuddy(PathEdit);
    form->addRow(pathLabel, pathRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(look);
    layout->addWidget(range);
    layout->addWidget(Progress);
    layout->addWidget(LabStatus);
    layout->addWidget(buttons);

    connect(ButBrowse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export image"), Path(),
                                                          QStringLiteral("PNG pictures (*.png)"));
        if (!path.isEmpty())
            SetPath(path);
    });
    connect(PathEdit, &QLineEdit::textChanged, this, &TExportImageDialog::UpdateControls);
    connect(rbDrawn, &QRadioButton::toggled, this, &TExportImageDialog::UpdateControls);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!IsExporting())
            emit exportRequested();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (IsExporting())
            StopExport();
        else
            reject();
    });
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &TExportImageDialog::ShowProgress);
    UpdateControls();
}

// One export, shared by the dialog and the thread: the thread writes the outcome and the figures, the
// dialog reads the outcome only after the thread has ended.
struct TExportImageDialog::TExportJob {
    TFrameStore Frames{0, 1};
    bool Exact = true;
    int Cell = 10;
    QString Path;
    QString Error;
    bool Stopped = false;
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Encoding{false};
    std::atomic<int> Done{0};
    std::atomic<int> Total{0};
};

TExportImageDialog::~TExportImageDialog() {
    if (m_job)
        m_job->Cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TExportImageDialog::StartExport(const TFrameStore& store) {
    if (IsExporting())
        return;
    const int first = std::clamp(First(), 0, store.FrameCount() - 1);
    const int last = std::clamp(Last(), first, store.FrameCount() - 1);
    auto job = std::make_shared<TExportJob>();
    job->Frames = TFrameStore(store.LedCount(), last - first + 1);
    for (int f = first; f <= last; ++f)
        std::copy_n(store.Frame(f), store.LedCount(), job->Frames.Frame(f - first));
    job->Exact = Exact();
    job->Cell = CellSize();
    job->Path = Path();
    m_job = job;
    m_thread = QThread::create([job] {
        TExportJob& j = *job;
        const auto progress = [&j](int done, int total) {
            j.Done = done;
            j.Total = total;
            return !j.Cancel.load();
        };
        const int lastFrame = j.Frames.FrameCount() - 1;
        const TExportResult picture = j.Exact ? ExactImage(j.Frames, 0, lastFrame, progress)
                                              : DrawnImage(j.Frames, 0, lastFrame, j.Cell, progress);
        if (picture.Stopped) {
            j.Stopped = true;
            return;
        }
        if (!picture.Error.isEmpty()) {
            j.Error = QStringLiteral("cannot write %1: %2").arg(j.Path, picture.Error);
            return;
        }
        j.Encoding = true;
        j.Error = SavePng(picture.Image, j.Path, [&j] { return !j.Cancel.load(); });
        j.Stopped = !j.Error.isEmpty() && j.Cancel.load();
    });
    connect(m_thread, &QThread::finished, this, &TExportImageDialog::ExportEnded);
    LabStatus->setText(QStringLiteral("Writing %1…").arg(QFileInfo(job->Path).fileName()));
    LabStatus->show();
    Progress->setRange(0, 0);
    Progress->show();
    UpdateControls();
    m_progress.start();
    m_thread->start();
}

void TExportImageDialog::ShowProgress() {
    if (!m_job)
        return;
    // Drawing goes row by row; the encoding has no measure of its own.
    const int total = m_job->Encoding ? 0 : m_job->Total.load();
    Progress->setRange(0, total);
    Progress->setValue(std::clamp(m_job->Done.load(), 0, total));
}

void TExportImageDialog::StopExport() {
    if (m_job)
        m_job->Cancel = true;
    LabStatus->setText(QStringLiteral("Stopping…"));
}

void TExportImageDialog::done(int result) {
    // Closing stops the export; its end is still awaited on the event loop.
    if (IsExporting())
        StopExport();
    QDialog::done(result);
}

void TExportImageDialog::ExportEnded() {
    m_progress.stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const std::shared_ptr<TExportJob> job = std::move(m_job);
    Progress->hide();
    UpdateControls();
    if (job->Stopped) {
        LabStatus->setText(QStringLiteral("Export stopped: nothing was written."));
        return;
    }
    LabStatus->hide();
    if (isVisible())
        accept();
    emit exportFinished(job->Error);
}

void TExportImageDialog::Prepare(int frames, int markedFirst, int markedLast) {
    if (!IsExporting())
        LabStatus->hide();
    m_frames = std::max(1, frames);
    m_markedFirst = markedFirst;
    m_markedLast = markedLast;
    const bool marked = markedLast >= markedFirst;
    rbMarked->setText(marked ? QStringLiteral("The &marked ") + FrameRangeText(markedFirst, markedLast)
                             : QStringLiteral("The &marked frames (none marked)"));
    rbMarked->setEnabled(marked);
    if (!marked)
        rbAll->setChecked(true);
    UpdateControls();
}

QString TExportImageDialog::Path() const {
    return PathEdit->text().trimmed();
}

void TExportImageDialog::SetPath(const QString& path) {
    QString p = path;
    if (QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".png");
    PathEdit->setText(p);
}

bool TExportImageDialog::Exact() const {
    return rbExact->isChecked();
}

int TExportImageDialog::CellSize() const {
    return edCell->value();
}

int TExportImageDialog::First() const {
    return rbMarked->isChecked() ? m_markedFirst : 0;
}

int TExportImageDialog::Last() const {
    return rbMarked->isChecked() ? m_markedLast : m_frames - 1;
}

void TExportImageDialog::UpdateControls() {
    edCell->setEnabled(rbDrawn->isChecked());
    ButOk->setEnabled(!Path().isEmpty() && !IsExporting());
}
