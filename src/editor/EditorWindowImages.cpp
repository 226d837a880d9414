// The editor window's pictures: the import and export dialogs, and pictures dropped on the grid.
#include "editor/EditorWindow.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ClampSpinBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorIcons.h"
#include "editor/EditorMenus.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorStatusText.h"
#include "editor/FrameCommands.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/GridHost.h"
#include "editor/ImageDialogs.h"
#include "editor/SequenceDialogs.h"
#include "editor/OutputPanel.h"
#include "editor/ParamsPanel.h"
#include "image/ImageExport.h"
#include "model/Errors.h"
#include "model/FailureOf.h"
#include "model/FrameClipboard.h"
#include "model/Plural.h"
#include "model/TimeText.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "preview/PreviewExport.h"
#include "preview/PreviewSink.h"

#include <QAction>
#include <QBuffer>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <memory>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QClipboard>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

bool IsSequenceFileName(const QString& path) {
    return path.endsWith(QLatin1String(".fseq"), Qt::CaseInsensitive);
}

} // namespace

// The dialog is made once and kept. Each call refreshes its LED count, frame rate and marked range
// from the current document, so a reused dialog never shows figures from an earlier state. An
// empty path leaves the path the dialog already holds.
void EditorWindow::ShowImportDialog(const QString& path) {
    if (!ImportDialog) {
        ImportDialog = new ImportImageDialog(this);
        ImportDialog->setWindowModality(Qt::WindowModal);
        ImportDialog->SetChoices(m_host.ImageImportChoices());
        // This is connected only when the dialog is created, so reopening it never adds a second
        // CommitImport call.
        connect(ImportDialog, &QDialog::accepted, this, &EditorWindow::CommitImport);
    }
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    ImportDialog->Prepare(Store().LedCount(), Info().FramesPerSec, marked.First, marked.Last);
    if (!path.isEmpty())
        ImportDialog->SetPath(path);
    // open() returns at once. The import happens later, through CommitImport, and only if the
    // dialog is accepted.
    ImportDialog->open();
}

void EditorWindow::CommitImport() {
    // The choices are stored in the host before the result is checked, so they are kept even when
    // nothing is imported.
    m_host.SetImageImportChoices(ImportDialog->Choices());
    const ImportResult& result = ImportDialog->Result();
    // A failed result, or one whose LED count differs from the document's, is dropped here without
    // a message. Only frames of the document's own height reach the grid.
    if (!result.Ok() || result.Frames.LedCount() != Store().LedCount())
        return;
    // The placement goes in as an int matching PlaceImportedFrames' cases. The file name alone,
    // without its folder, becomes the text of the document step.
    PlaceImportedFrames(result.Frames, int(ImportDialog->Placement()),
                        QStringLiteral("Import %1").arg(QFileInfo(ImportDialog->Path()).fileName()));
}

// Placement 0 inserts before the first marked frame, 2 replaces the marked frames, and any other
// value appends. Example with 10 frames, frames 3 to 5 marked and 4 imported: insert gives first 3
// and remove 0, for 14 frames marked 3 to 6. Replace gives first 3 and remove 3, for 11 frames
// marked 3 to 6. Append gives first 10, for 14 frames marked 10 to 13.
void EditorWindow::PlaceImportedFrames(const FrameStore& frames, int placement, const QString& text) {
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    int first = Store().FrameCount();
    int remove = 0;
    switch (placement) {
    case 0: // insert
        // Inserting with nothing marked falls back to the end, the same as appending.
        first = marked.IsEmpty() ? Store().FrameCount() : marked.First;
        break;
    case 2: // replace
        // Replacing with nothing marked removes nothing, so the frames are appended.
        if (!marked.IsEmpty()) {
            first = marked.First;
            remove = marked.Count();
        }
        break;
    default: // append
        break;
    }
    m_document.ReplaceFrames(first, remove, frames, text);
    // The imported frames become the marked ones.
    MarkStart = first;
    MarkEnd = first + frames.FrameCount() - 1;
    // The grid's marker is set to the same range, so the grid and the window agree on the new
    // mark.
    CellGrid->SetMarker(MarkStart, MarkEnd);
    CellGrid->ScrollToColumn(first);
    RepaintGrid();
}

// This follows ShowImportDialog's pattern for sequence files: the dialog is built and connected
// once, then refreshed on each call.
void EditorWindow::ShowSequenceImport(const QString& path) {
    if (!SequenceDialog) {
        SequenceDialog = new ImportSequenceDialog(this);
        SequenceDialog->setWindowModality(Qt::WindowModal);
        connect(SequenceDialog, &QDialog::accepted, this, &EditorWindow::CommitSequenceImport);
    }
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    SequenceDialog->Prepare(Store().LedCount(), Info().FramesPerSec, marked.First, marked.Last);
    if (!path.isEmpty())
        SequenceDialog->SetPath(path);
    SequenceDialog->open();
}

void EditorWindow::CommitSequenceImport() {
    // Unlike CommitImport, no dialog choices are stored back in the host.
    const SequenceImportResult& result = SequenceDialog->Result();
    if (!result.Ok() || result.Frames.LedCount() != Store().LedCount())
        return;
    PlaceImportedFrames(result.Frames, int(SequenceDialog->Placement()),
                        QStringLiteral("Import %1").arg(QFileInfo(SequenceDialog->Path()).fileName()));
}

void EditorWindow::ExportSequenceFile() {
    // The suggested file is the document's base name with .fseq, in the folder DefaultExportFolder
    // picks from the last export folder, the workspace, the documents folder and the home folder.
    const QString folder = DefaultExportFolder(
        m_host.LastExportFolder(), m_host.WorkspaceFolder(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    QFileDialog dialog(
        this, QStringLiteral("Export sequence"),
        QDir(folder).filePath(QFileInfo(Info().FilePath).completeBaseName() + QStringLiteral(".fseq")),
        QStringLiteral("FSEQ sequence (*.fseq)"));
    dialog.setObjectName(QStringLiteral("ExportSequenceFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("fseq"));
    // When the message box has an Answerer, ExecOrRespond is given a function that answers the
    // dialog through it. Otherwise it gets an empty function.
    Answerer* ask = m_host.MsgBox().AskUser();
    const int answer = ExecOrRespond(
        dialog, ask ? std::function<int()>([&] { return ask->AnswerFile(dialog); }) : std::function<int()>());
    // A cancelled dialog, or one with no file chosen, changes nothing, not even the remembered
    // folder.
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered before the write starts, so it is kept even if the export then
    // fails.
    m_host.SetLastExportFolder(QFileInfo(path).absolutePath());
    // A copy of the frames is written on a thread of its own; the thread outlives the window if need be.
    struct Job {
        FrameStore Frames;
        int Fps;
        QString Path;
        QString Error;
    };
    // Job takes its own copy of the store at this moment, so edits made while the thread writes
    // never reach the file. The shared pointer keeps the job alive for both the thread and the
    // finished handler, whichever ends last.
    auto job = std::make_shared<Job>(Job{Store(), Info().FramesPerSec, path, {}});
    QThread* thread = QThread::create([job] {
        // The whole copy is written as a single entry with Zstd compression, at the step
        // SequenceStepMs gives for the frame rate. Any error text is left in job->Error for the
        // finished handler.
        job->Error = ExportSequence(job->Path, {{&job->Frames, job->Fps, 1, 100}}, SequenceStepMs(job->Fps),
                                    FseqCompression::Zstd);
    });
    // The action stays disabled until the thread finishes, so a second export cannot start while
    // one is writing.
    ExportSequenceAction->setEnabled(false);
    // With the window as context, this handler runs in the window's thread. Qt drops the
    // connection if the window is destroyed first. sequenceExported is emitted on success too,
    // carrying an empty error.
    connect(thread, &QThread::finished, this, [this, job] {
        ExportSequenceAction->setEnabled(true);
        if (!job->Error.isEmpty())
            ReportComError(QStringLiteral("Export sequence: ") + job->Error);
        emit sequenceExported(job->Error);
    });
    // The thread object deletes itself once it has finished, so nothing else has to own it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// The dialog is made and connected once. On each exportRequested it is handed the store as it is
// at that moment, not as it was when the dialog opened.
void EditorWindow::ShowExportDialog() {
    if (!ExportDialog) {
        ExportDialog = new ExportImageDialog(this);
        ExportDialog->setWindowModality(Qt::WindowModal);
        connect(ExportDialog, &ExportImageDialog::exportRequested, this,
                [this] { ExportDialog->StartExport(Store()); });
        connect(ExportDialog, &ExportImageDialog::exportFinished, this, &EditorWindow::ExportFinished);
    }
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    ExportDialog->Prepare(Store().FrameCount(), marked.First, marked.Last);
    // A default path is set only while the dialog has none. Later openings keep whatever path was
    // last used.
    if (ExportDialog->Path().isEmpty()) {
        // Never into the workspace, which mirrors the card.
        const QString folder = DefaultExportFolder(
            m_host.LastExportFolder(), m_host.WorkspaceFolder(),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
        ExportDialog->SetPath(
            QDir(folder).filePath(QFileInfo(Info().FilePath).completeBaseName() + QStringLiteral(".png")));
    }
    ExportDialog->open();
}

// Export errors go through ReportComError's queue. A success remembers the folder of the exported
// file for the next dialog.
void EditorWindow::ExportFinished(const QString& error) {
    if (!error.isEmpty())
        ReportComError(QStringLiteral("Export image: ") + error);
    else
        m_host.SetLastExportFolder(QFileInfo(ExportDialog->Path()).absolutePath());
}

// Only events for the grid's viewport are handled here. NoteGridPress sees each such event before
// any drag handling. Drags are accepted only for one local file named as an image or a sequence.
// Returning true keeps the grid from handling those drag events itself; every other event goes on
// to QWidget::eventFilter.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (CellGrid && watched == CellGrid->viewport()) {
        NoteGridPress(event);
        const auto imagePath = [](const QMimeData* mime) {
            // No URLs, several URLs, or a URL that is not a local file all give an empty path,
            // which refuses the drag.
            if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
                return QString();
            const QString path = mime->urls().first().toLocalFile();
            return IsImageFileName(path) || IsSequenceFileName(path) ? path : QString();
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!imagePath(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = imagePath(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                // After the drop has ended, so the dialog does not open inside the drag's event loop.
                QTimer::singleShot(0, this, [this, path] {
                    if (IsSequenceFileName(path))
                        ShowSequenceImport(path);
                    else
                        ShowImportDialog(path);
                });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Live output ------------------------------------------------------------------------------------
