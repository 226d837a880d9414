/*
 * Feeds one preview window from three sources, in priority order: a loaded card, then live output
 * arriving in the preview sink, then a frame of the editor being mirrored. An application-wide
 * event filter watches editors being shown or activated and events on their grid viewports. It
 * records which editor and column to follow and coalesces the resulting redraws through a
 * zero-delay timer guarded by m_mirrorPending. While an editor's Generate preview exists, a timer
 * steps through it in a loop instead. Exports run a PreviewExportJob on a QThread: progress is
 * posted back to the GUI thread only when its permille changes, and the result is reported once
 * the thread has finished.
 */
#include "app/PreviewController.h"

#include "app/MainWindow.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/MessageBox.h"
#include "editor/EditorHost.h"
#include "editor/Grid.h"
#include "editor/EditorWindow.h"
#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "workspace/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Settings section for the preview's LED colours and line limit.
const QString SecPreview = QStringLiteral("PREVIEW");

} // namespace

PreviewController::PreviewController(EditorHost& host, IniFile& settings, QWidget* windowParent)
    : QObject(windowParent), m_host(host), m_settings(settings) {
    setObjectName(QStringLiteral("PreviewController"));
    // The window is parented to windowParent, not to this controller, so it lives and closes with
    // that widget.
    m_window = new PreviewWindow(windowParent);
    m_transport = new CardTransport(m_card, m_window->CardArea);
    m_window->CardArea->layout()->addWidget(m_transport);

    // The layout is the workspace's (its layout file); the window keeps none of its own.
    LayoutChanged();
    // The layout and power signals are followed only when the parent is a MainWindow. Otherwise
    // both are re-read only here and in ShowWindow.
    if (auto* main = qobject_cast<MainWindow*>(windowParent))
        connect(main, &MainWindow::WorkspaceLayoutChanged, this, &PreviewController::LayoutChanged);
    PowerChanged();
    if (auto* main = qobject_cast<MainWindow*>(windowParent))
        connect(main, &MainWindow::WorkspacePowerChanged, this, &PreviewController::PowerChanged);
    connect(m_window, &PreviewWindow::editLayoutRequested, this, &PreviewController::EditLayoutRequested);
    // LED colours default to on (1) and the line limit to off (0).
    m_window->SetLedColors(m_settings.ReadInteger(SecPreview, QStringLiteral("LedColors"), 1) != 0);
    m_window->SetLineLimit(m_settings.ReadInteger(SecPreview, QStringLiteral("LineLimit"), 0) != 0);
    // The sink takes the window's initial line limit, so the two agree before any toggle.
    m_sink.SetLineLimit(m_window->LineLimit());

    connect(m_window, &PreviewWindow::lookChanged, this, &PreviewController::SaveLook);
    connect(m_window, &PreviewWindow::lineLimitChanged, this, [this](bool on) {
        m_sink.SetLineLimit(on);
        SaveLook();
    });
    connect(m_window, &PreviewWindow::exportRequested, this, &PreviewController::Export);
    connect(m_window, &PreviewWindow::exportCancelRequested, this, &PreviewController::CancelExport);
    connect(&m_sink, &PreviewSink::frameReceived, this, &PreviewController::LiveFrame);
    connect(&m_card, &CardPlayback::stepChanged, this, &PreviewController::CardStep);
    m_generateTimer = new QTimer(this);
    m_generateTimer->setObjectName(QStringLiteral("GeneratePreviewTimer"));
    // Each tick advances one frame. ShowGenerated wraps the step back into the preview's frame
    // count.
    connect(m_generateTimer, &QTimer::timeout, this, [this] {
        ++m_generateStep;
        UpdateMirror();
    });
    // Filtering at the application level lets every editor's show and activate events and every
    // grid viewport's events reach eventFilter.
    qApp->installEventFilter(this);
}

PreviewController::~PreviewController() {
    // qApp may already be gone during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_exportThread) {
        // The job reads the cancel flag of this object: it ends before the object does.
        m_exportCancel = true;
        // Setting the cancel flag first makes the job stop at its next progress call, so the wait
        // does not last for the whole export.
        m_exportThread->wait();
        delete m_exportThread;
    }
}

void PreviewController::SaveLook() {
    m_settings.WriteInteger(SecPreview, QStringLiteral("LedColors"), m_window->LedColors() ? 1 : 0);
    m_settings.WriteInteger(SecPreview, QStringLiteral("LineLimit"), m_window->LineLimit() ? 1 : 0);
}

// Three cases: outputs without the preview get `line` back, preview-only outputs get the preview
// sink, and the rest get a TeeSink writing to both. The colour order is refreshed whenever the
// preview is involved.
FrameSink& PreviewController::OutputSink(const QString& output, FrameSink& line) {
    if (!PreviewOutput::HasPreview(output))
        return line;
    m_sink.SetColorOrder(m_host.ColorOrder());
    if (PreviewOutput::IsOnly(output))
        return m_sink;
    // operator[] inserts an empty entry on first use, so each line gets exactly one tee, keyed by
    // the line's address and reused on later calls.
    std::unique_ptr<TeeSink>& tee = m_tees[&line];
    if (!tee)
        tee = std::make_unique<TeeSink>(line, m_sink);
    return *tee;
}

// The serial choice uses the bare AlsoPrefix; each network target appends its name, so targets
// {"a", "b"} give four choices.
std::vector<std::pair<QString, QString>> PreviewController::OutputChoices(const QStringList& networkTargets) {
    std::vector<std::pair<QString, QString>> choices;
    choices.emplace_back(QStringLiteral("Preview window"), PreviewOutput::Only);
    choices.emplace_back(QStringLiteral("Serial port + preview window"), PreviewOutput::AlsoPrefix);
    for (const QString& target : networkTargets)
        choices.emplace_back(QStringLiteral("TPM2.net: %1 + preview window").arg(target),
                             PreviewOutput::AlsoPrefix + target);
    return choices;
}

void PreviewController::ShowWindow() {
    // Layout and LED type are re-read on every show, so changes made without a signal still
    // appear.
    LayoutChanged();
    PowerChanged();
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    // A new editor is chosen only when none is mirrored or the mirrored one is hidden.
    if (!m_mirrorForm || !m_mirrorForm->isVisible()) {
        // The active editor, else any open one.
        EditorWindow* open = qobject_cast<EditorWindow*>(QApplication::activeWindow());
        // Breaks at once if the active window is an editor; otherwise the first visible editor in
        // top-level order is taken.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (open)
                break;
            if (auto* form = qobject_cast<EditorWindow*>(top); form && form->isVisible())
                open = form;
        }
        if (open) {
            m_mirrorForm = open;
            m_mirrorColumn = -1;
        }
    }
    UpdateMirror();
}

void PreviewController::LayoutChanged() {
    // Without a workspace a default-constructed layout is drawn and described as a strip.
    if (m_host.WorkspaceFolder().isEmpty())
        m_window->SetLayout(LedLayout(), QStringLiteral("strip (no workspace open)"));
    else
        m_window->SetLayout(m_host.Layout());
}

void PreviewController::PowerChanged() {
    m_window->SetLedType(m_host.WorkspaceFolder().isEmpty() ? *LedTypePreset(QStringLiteral("ws2812b"))
                                                            : m_host.Power().Type);
}

void PreviewController::LiveFrame() {
    // While a card is loaded, the card steps own the window and live frames are not drawn.
    if (m_cardLoaded)
        return;
    const LedFrame frame = m_sink.LatestFrame();
    m_window->ShowFrame(
        frame, frame.LedCount(),
        QStringLiteral("Live output: %1 received").arg(Plural(m_sink.FramesReceived(), "frame", "frames")));
}

// ---- Card ---------------------------------------------------------------------------------------------

void PreviewController::PlayCard(const CardReader& reader, bool autostart) {
    // The reader is called once. The sources stay in m_cardSources for the frame lookup below and
    // for ExportClips.
    m_cardSources = reader();
    std::vector<CardEntry> entries;
    entries.reserve(m_cardSources.size());
    for (const CardSource& source : m_cardSources)
        entries.push_back(source.Entry);
    m_cardLoaded = true;
    // Maps a play-list index to its frames: the editor's store while the editor still exists
    // (QPointer), else the frames read from file, and nullptr for an index out of range.
    m_card.SetEntries(std::move(entries), [this](int entry) -> const FrameStore* {
        if (entry < 0 || entry >= int(m_cardSources.size()))
            return nullptr;
        const CardSource& source = m_cardSources[std::size_t(entry)];
        if (source.Form)
            return &source.Form->Store();
        return source.Own.get();
    });
    m_transport->Reload(autostart);
    m_window->CardArea->show();
    ShowWindow();
    m_card.Play();
}

void PreviewController::StopCard() {
    // Pausing keeps the entries, so the transport still holds the list. UpdateMirror then gives
    // the window back to the editor.
    m_card.Pause();
    m_cardLoaded = false;
    m_window->CardArea->hide();
    UpdateMirror();
}

void PreviewController::WorkspaceClosed() {
    LayoutChanged();
    m_cardLoaded = false;
    // The player's entries and lookup are emptied before the sources the lookup reads are cleared.
    m_card.SetEntries({}, {});
    m_cardSources.clear();
    m_window->CardArea->hide();
    m_mirrorForm = nullptr;
    m_mirrorColumn = -1;
    m_generateTimer->stop();
    // If the live sink is open, its frames keep arriving. Otherwise the window shows a blank frame
    // with the host's LED count and a hint.
    if (!m_sink.IsOpen())
        m_window->ShowFrame(LedFrame{}, m_host.LedCount(),
                            QStringLiteral("Nothing to show: open an entry's editor, or press \"Play card\" "
                                           "in the main window."));
}

void PreviewController::CardStep() {
    if (!m_cardLoaded)
        return;
    const LedFrame frame = m_card.CurrentFrame();
    m_window->ShowFrame(frame, m_host.LedCount(), m_card.StatusText());
}

// ---- Mirroring the editor ------------------------------------------------------------------------------

void PreviewController::Mirror(EditorWindow* form, int column) {
    m_mirrorForm = form;
    m_mirrorColumn = column;
    UpdateMirror();
}

void PreviewController::UpdateMirror() {
    // Cleared first, so any event from now on schedules a fresh update.
    m_mirrorPending = false;
    // Live output into the preview or a playing card has the window.
    if (!m_window->isVisible() || m_cardLoaded || m_sink.IsOpen() || !m_mirrorForm) {
        m_generateTimer->stop();
        return;
    }
    EditorWindow* form = m_mirrorForm;
    if (form->GeneratePreview()) {
        if (!m_generateTimer->isActive()) {
            m_generateStep = 0;
            // Interval is 1000 / fps clamped to 1..100: 25 fps gives 40 ms, 0 gives 1000 ms, 500
            // gives 10 ms. It starts only when the timer is idle, so repeated updates do not reset
            // the step.
            m_generateTimer->start(1000 / std::clamp(form->Info().FramesPerSec, 1, 100));
        }
        ShowGenerated(*form);
        return;
    }
    m_generateTimer->stop();
    const FrameStore& store = form->Store();
    // A column outside the stored frames falls back to the marker start: column 12 of a 10-frame
    // store shows MarkStart.
    const bool underMouse = m_mirrorColumn >= 0 && m_mirrorColumn < store.FrameCount();
    const int column = underMouse ? m_mirrorColumn : form->MarkStart;
    m_window->ShowFrame(
        LedFrameOf(store, column, form->Info().Brightness), store.LedCount(),
        QStringLiteral("%1 \u2014 frame %2 %3")
            .arg(form->Info().FileName)
            .arg(FrameNumberText(column))
            .arg(underMouse ? QStringLiteral("(under the mouse)") : QStringLiteral("(marker start)")));
}

void PreviewController::ShowGenerated(const EditorWindow& form) {
    const FrameStore& frames = *form.GeneratePreview();
    // Keeps the step inside the preview when it has fewer frames than before: step 7 with 5 frames
    // shows frame 2.
    m_generateStep %= frames.FrameCount();
    m_window->ShowFrame(LedFrameOf(frames, m_generateStep, form.Info().Brightness), frames.LedCount(),
                        QStringLiteral("%1 \u2014 Generate preview, frame %2 of %3 (not stored yet)")
                            .arg(form.Info().FileName)
                            .arg(FrameNumberText(m_generateStep))
                            .arg(frames.FrameCount()));
}

// Always returns false, so every event still reaches its target.
bool PreviewController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WindowActivate) {
        // An editor coming up is the one to follow, at its marker start.
        if (auto* form = qobject_cast<EditorWindow*>(watched); form && form != m_mirrorForm) {
            m_mirrorForm = form;
            m_mirrorColumn = -1;
            // The editor to follow is recorded even while the window is hidden, but a redraw is
            // scheduled only when it is visible and none is pending.
            if (!m_mirrorPending && m_window->isVisible()) {
                m_mirrorPending = true;
                QTimer::singleShot(0, this, &PreviewController::UpdateMirror);
            }
        }
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::Leave && type != QEvent::Enter && type != QEvent::Paint)
        return false;
    // Events of an editor's grid (its viewport): the frame under the mouse, after the editor has handled
    // the event (painting changes the cell first).
    auto* grid = watched->parent() ? qobject_cast<Grid*>(watched->parent()) : nullptr;
    if (!grid || grid->viewport() != watched || !m_window->isVisible())
        return false;
    EditorWindow* form = nullptr;
    // Walks up the parents to the EditorWindow that contains the grid.
    for (QObject* o = grid->parent(); o && !form; o = o->parent())
        form = qobject_cast<EditorWindow*>(o);
    if (!form)
        return false;
    switch (type) {
    case QEvent::Paint:
        // The grid shows a change (painting, a frame command, an undo, recording): the mirrored frame
        // may have changed with it.
        if (form != m_mirrorForm)
            return false;
        break;
    case QEvent::Enter:
        // The frame under the mouse is followed without a button held, too.
        m_mirrorForm = form;
        // Enter only switches editors and enables tracking, so later MouseMove events come without
        // a button held. The column stays as it was and no redraw is scheduled.
        grid->viewport()->setMouseTracking(true);
        return false;
    case QEvent::Leave:
        m_mirrorForm = form;
        m_mirrorColumn = -1;
        break;
    default:
        m_mirrorForm = form;
        // The cell's x is the frame column. A column past the last frame falls back to the marker
        // start in UpdateMirror.
        m_mirrorColumn = grid->CellAt(static_cast<QMouseEvent*>(event)->position().toPoint()).x();
        break;
    }
    if (!m_mirrorPending) {
        m_mirrorPending = true;
        // A zero-delay single shot merges a burst of events into one UpdateMirror, run after the
        // current event is handled.
        QTimer::singleShot(0, this, &PreviewController::UpdateMirror);
    }
    return false;
}

// ---- Export --------------------------------------------------------------------------------------------

std::vector<PreviewClip> PreviewController::ExportClips(int* leds, QString* what) const {
    std::vector<PreviewClip> clips;
    if (m_cardLoaded) {
        *leds = m_host.LedCount();
        *what = QStringLiteral("card");
        const std::vector<CardSegment> run = m_card.Player().ListPass();
        for (const CardSegment& segment : run) {
            // Each segment of one pass through the play list indexes its source. Sources with
            // neither a live editor nor read frames are skipped.
            const CardSource& source = m_cardSources[std::size_t(segment.Entry)];
            const FrameStore* store = source.Form ? &source.Form->Store() : source.Own.get();
            if (!store)
                continue;
            // Clips never run past the stored frames: a 30-frame segment over a 20-frame store
            // exports frames 0..19.
            clips.push_back({store, 0, std::min(segment.Frames, store->FrameCount()) - 1,
                             source.Entry.FramesPerSec, source.Entry.Brightness, segment.Passes});
        }
        return clips;
    }
    if (EditorWindow* form = m_mirrorForm) {
        *leds = form->Store().LedCount();
        *what = QFileInfo(form->Info().FileName).completeBaseName();
        clips.push_back({&form->Store(), 0, form->Store().FrameCount() - 1, form->Info().FramesPerSec,
                         form->Info().Brightness, 1});
    }
    return clips;
}

void PreviewController::Export(bool gif) {
    // Only one export runs at a time; a second request is ignored.
    if (Exporting())
        return;
    int leds = 0;
    QString what;
    const std::vector<PreviewClip> clips = ExportClips(&leds, &what);
    if (clips.empty()) {
        m_host.MsgBox().ShowMsg(QStringLiteral("There is nothing to export yet.\r\nMove the mouse over an "
                                               "editor's grid, or press \"Play card\" in the main window."),
                                MsgKind::Information, QStringLiteral("EXPORT"), MsgButton::Ok, false,
                                QString());
        return;
    }
    const QString folder = DefaultExportFolder(
        m_host.LastExportFolder(), m_host.WorkspaceFolder(),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
    QFileDialog dialog(m_window,
                       gif ? QStringLiteral("Export animated GIF") : QStringLiteral("Export PNG sheet"),
                       QDir(folder).filePath(what + (gif ? QStringLiteral(".gif") : QStringLiteral(".png"))),
                       gif ? QStringLiteral("Animated GIF (*.gif)") : QStringLiteral("PNG picture (*.png)"));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(gif ? QStringLiteral("gif") : QStringLiteral("png"));
    Answerer* ask = m_host.MsgBox().AskUser();
    // When the host's message box has an answerer, it supplies the dialog's result through
    // AnswerFile.
    const int answer = ExecOrRespond(
        dialog, ask ? std::function<int()>([&] { return ask->AnswerFile(dialog); }) : std::function<int()>());
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered as soon as a file is chosen, whatever the export's outcome.
    m_host.SetLastExportFolder(QFileInfo(path).absolutePath());

    m_exportJob = std::make_unique<PreviewExportJob>(clips, leds, m_window->Look(), gif, path);
    m_exportCancel = false;
    // -1 is never a real permille, so the first progress call always posts.
    m_exportPermille = -1;
    m_window->SetExporting(true);
    const PreviewExportJob* job = m_exportJob.get();
    m_exportThread = QThread::create([this, job] {
        m_exportResult = job->Run([this](qint64 done, qint64 total) {
            // Example: done 3 of total 8 gives 375. A total of 0 counts as 0.
            const int permille = total > 0 ? int(done * 1000 / total) : 0;
            // exchange posts only when the permille changes, which bounds the queued updates.
            if (m_exportPermille.exchange(permille) != permille)
                QMetaObject::invokeMethod(
                    this,
                    [this, done, total] {
                        // Updates queued before ExportFinished ran do nothing once the thread
                        // pointer has been cleared.
                        if (Exporting())
                            m_window->SetExportProgress(done, total);
                    },
                    Qt::QueuedConnection);
            // Returning false tells the job to stop.
            return !m_exportCancel.load();
        });
    });
    m_exportThread->setObjectName(QStringLiteral("PreviewExport"));
    // finished is emitted in the worker thread, and the connection to this object is queued, so
    // ExportFinished runs in the GUI thread.
    connect(m_exportThread, &QThread::finished, this, &PreviewController::ExportFinished);
    m_exportThread->start();
}

void PreviewController::CancelExport() {
    // Only sets the flag. The thread still ends through ExportFinished, which reports the
    // Cancelled outcome.
    m_exportCancel = true;
}

void PreviewController::ExportFinished() {
    // Waiting ensures the thread has fully returned before it is deleted and m_exportResult is
    // read.
    m_exportThread->wait();
    delete m_exportThread;
    m_exportThread = nullptr;
    const QString path = QDir::toNativeSeparators(m_exportJob->Path());
    // The path is copied out first, because the job that holds it is destroyed here.
    m_exportJob.reset();
    m_window->SetExporting(false);
    switch (m_exportResult.Outcome) {
    case PreviewExportJob::ExportOutcome::Written:
        m_window->ShowExportOutcome(QStringLiteral("Exported to %1").arg(path));
        break;
    case PreviewExportJob::ExportOutcome::Cancelled:
        m_window->ShowExportOutcome(QStringLiteral("Export cancelled; %1 was not written.").arg(path));
        break;
    case PreviewExportJob::ExportOutcome::Failed:
        m_window->ShowExportOutcome(QStringLiteral("The export failed; %1 was not written.").arg(path));
        m_host.MsgBox().ShowMsg(QStringLiteral("The export was not written:\r\n%1\r\nChoose another file or "
                                               "folder, or fewer frames.")
                                    .arg(m_exportResult.Error),
                                MsgKind::Error, QStringLiteral("EXPORT"), MsgButton::Close, true, QString());
        break;
    }
    // Emitted after every outcome, once the window shows the result.
    emit exportFinished();
}
