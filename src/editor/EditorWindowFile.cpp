// The editor window and its file: taking over an entry, reading and writing its animation, the marks of a
// file that is refused, unreadable or holds more LEDs than the grid, and the frames it sends.
#include "editor/EditorWindow.h"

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
#include <QFileInfo>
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
#include <utility>
#include <vector>

// Resets the window for a new entry and takes one of four paths: a refused file is only marked in
// the title, an existing file is read, supplied frames are taken when the file is missing and they
// parse, and otherwise a new black animation is created and written at once.
void EditorWindow::OpenEntry(FileInfo info, const QByteArray* framesIfMissing) {
    setWindowTitle(info.FileName);
    const QString folder = m_host.WorkspaceFolder();
    const EntryFile file = ResolveEntryFile(folder, info.FileName);
    info.FilePath = file.Path;
    m_document.SetInfo(info);
    m_refusal = file.Problem;
    m_unreadable.clear();
    m_wider.clear();
    // A fresh stamp keeps the next save from comparing against the file of the entry shown before.
    m_stamp = FileStamp();
    m_output = m_host.EntryOutput(info.FilePath);
    const int leds = m_host.LedCount();
    // The store gets the workspace's LED count before any frames are read, so NoteFileLeds later
    // measures the file against it.
    m_document.Load([leds](FrameStore& store) { store.SetLedCount(leds); });
    if (!m_refusal.isEmpty()) {
        // Never created, read or written: the entry stays listed, marked with the reason.
        setWindowTitle(info.FileName + QStringLiteral(" (refused)"));
    } else if (file.Exists) {
        LoadFile();
    } else if (framesIfMissing && TakeFrames(*framesIfMissing)) {
        // The file could not be written back: the frames stay here, unsaved, for the next save.
        m_document.MarkUnsaved();
    } else {
        // Frames 0 to 24 cover all 25 frames, so every cell of the new animation starts black.
        m_document.Load([](FrameStore& store) {
            store.SetFrameCount(25);
            store.FillFrames(0, 24, FrameStore::BlackCell());
        });
        // Writes the new file straight away; a refused entry never reaches this branch.
        SaveFile();
    }
    ShowParameters();
    CellGrid->Refresh();
}

// The refusal outranks an unreadable file, which outranks a file with more LEDs; the result is
// empty when the entry has no mark.
QString EditorWindow::FileProblem() const {
    if (!m_refusal.isEmpty())
        return m_refusal;
    return m_unreadable.isEmpty() ? m_wider : m_unreadable;
}

// Parses the bytes with the same loader as a file, through a read-only in-memory buffer. It
// returns false when the run reported an error or not one frame was read, so OpenEntry falls back
// to a new animation.
bool EditorWindow::TakeFrames(const QByteArray& bytes) {
    Tp2LoadResult result;
    const bool ran = RunReportingFileErrors(m_host.MsgBox(), [&] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        m_document.Load([&](FrameStore& store) { result = LoadTp2(buffer, store, m_host.ColorOrder()); });
    });
    if (!ran || result.Frames == 0)
        return false;
    NoteFileLeds(result.MaxLeds);
    return true;
}

// Sets or clears the mark for a file wider than the grid. With 60 LEDs in the workspace and 64 in
// the file, the text reads "LEDs 60 to 63 are"; with 61 in the file it reads "LED 60 is". A file
// with no more LEDs than the grid leaves no mark.
void EditorWindow::NoteFileLeds(int fileLeds) {
    m_wider.clear();
    m_fileLeds = fileLeds;
    const int leds = Store().LedCount();
    if (fileLeds <= leds)
        return;
    m_wider =
        QStringLiteral("%1 holds frames of %2 LEDs, the workspace has %3: %4 not shown and kept in the "
                       "file until you edit and save the entry")
            .arg(QDir::toNativeSeparators(Info().FilePath), QString::number(fileLeds), QString::number(leds),
                 LedsText(leds, fileLeds - 1, QStringLiteral("is"), QStringLiteral("are")));
}

// Picks the singular wording when the range holds a single LED.
QString EditorWindow::LedsText(int first, int last, const QString& verbOne, const QString& verbMore) {
    return first == last ? QStringLiteral("LED %1 %2").arg(first).arg(verbOne)
                         : QStringLiteral("LEDs %1 to %2 %3").arg(first).arg(last).arg(verbMore);
}

// When both marks are set, the unreadable mark shows in the title and the LED counts do not.
void EditorWindow::ShowFileTitle() {
    if (!m_unreadable.isEmpty())
        setWindowTitle(Info().FileName + QStringLiteral(" (unreadable)"));
    else if (!m_wider.isEmpty())
        setWindowTitle(
            QStringLiteral("%1 (%2 LEDs in the file, %3 shown)")
                .arg(Info().FileName, QString::number(m_fileLeds), QString::number(Store().LedCount())));
    else
        setWindowTitle(Info().FileName);
}

// Both marks are cleared first so that a reload reflects only this read.
void EditorWindow::LoadFile() {
    m_unreadable.clear();
    m_wider.clear();
    RunReportingFileErrors(
        m_host.MsgBox(),
        [this] {
            Tp2LoadResult result;
            m_document.Load([&](FrameStore& store) {
                result = LoadTp2(Info().FilePath, store, m_host.ColorOrder(), m_host.WorkspaceFolder());
            });
            // The stamp from this read is what SaveFile compares against to detect a change on
            // disk.
            m_stamp = result.Stamp;
            // Only a file with bytes but no frame is marked unreadable; an empty file loads as no
            // frames and gets no mark.
            if (result.Frames == 0 && result.Bytes > 0)
                m_unreadable = QStringLiteral("%1 holds no animation frame: %2")
                                   .arg(QDir::toNativeSeparators(Info().FilePath), result.StopReason);
            NoteFileLeds(result.MaxLeds);
        },
        &m_unreadable);
    ShowFileTitle();
    CellGrid->Refresh();
}

// Returns true when the file is written, or when a marked file needs no writing because nothing
// was edited. It returns false on a refusal, a declined question, a reported error, or a change on
// disk while closing down.
bool EditorWindow::SaveFile() {
    if (!m_refusal.isEmpty()) {
        ReportFileError(m_host.MsgBox(), QStringLiteral("Error writing File!\r\n") + m_refusal);
        return false;
    }
    if (!m_unreadable.isEmpty()) {
        // The file holds something this editor could not read: it is replaced only by frames the user
        // edited, after asking.
        if (!IsModified())
            return true;
        const int answer = m_host.MsgBox().ShowMsg(
            m_unreadable + QStringLiteral("\r\nReplace it with the frames edited here?"),
            MsgKind::Confirmation, QStringLiteral("SAVE"), MsgButton::Yes | MsgButton::No, true, QString());
        if (answer != MsgResult::Yes)
            return false;
    }
    if (!m_wider.isEmpty()) {
        // Fewer LEDs than the file holds are written only for frames the user edited, after asking.
        if (!IsModified())
            return true;
        const int leds = Store().LedCount();
        const int answer = m_host.MsgBox().ShowMsg(
            QStringLiteral("%1 holds frames of %2 LEDs; the workspace has %3.\r\nSaving writes %3 LEDs: %4 "
                           "lost in every frame.\r\nSave the frames edited here with %3 LEDs?")
                .arg(QDir::toNativeSeparators(Info().FilePath), QString::number(m_fileLeds),
                     QString::number(leds),
                     LedsText(leds, m_fileLeds - 1, QStringLiteral("is"), QStringLiteral("are"))),
            MsgKind::Confirmation, QStringLiteral("SAVE"), MsgButton::Yes | MsgButton::No, true, QString());
        if (answer != MsgResult::Yes)
            return false;
    }
    const QString folder = m_host.WorkspaceFolder();
    // An unreadable file is not checked for changes, since the user has just agreed to replace it.
    const bool checkStamp = m_unreadable.isEmpty();
    bool saved = true;
    const bool ran = RunReportingFileErrors(m_host.MsgBox(), [&] {
        try {
            // Passing the stamp lets SaveTp2 throw FileChangedError when the file on disk differs
            // from the one this window read.
            m_stamp = SaveTp2(Info().FilePath, Store(), m_host.ColorOrder(), folder,
                              checkStamp ? &m_stamp : nullptr);
        } catch (const FileChangedError& e) {
            // While closing down, saved is false so the caller learns the frames were not written.
            if (ClosingDown()) {
                saved = false; // nobody can choose: the frames here go to a recovery copy
                return;
            }
            const int answer = m_host.MsgBox().ShowMsg(
                e.Message() +
                    QStringLiteral(" since Kelvorn read it.\r\nYes: overwrite it with the frames here."
                                   "\r\nNo: reload it from disk; the changes here are lost."),
                MsgKind::Confirmation, QStringLiteral("CHANGED ON DISK"), MsgButton::Yes | MsgButton::No,
                true, QString());
            // On No the file is reloaded and the lambda returns before MarkSaved. saved stays
            // true, so SaveFile reports success with the disk's version now shown.
            if (answer != MsgResult::Yes) {
                // Reading the file starts a new history at its state.
                LoadFile();
                RepaintGrid();
                UpdateLengthLabels();
                return;
            }
            // Overwrites without a stamp, so this write cannot raise the change error again.
            m_stamp = SaveTp2(Info().FilePath, Store(), m_host.ColorOrder(), folder);
        }
        // The file now holds exactly the current step: undoing past it makes the entry modified again.
        m_document.MarkSaved();
        // The marks are read before they are cleared, so the list row is refreshed only when it
        // actually loses a mark.
        const bool marked = !m_unreadable.isEmpty() || !m_wider.isEmpty();
        m_unreadable.clear();
        m_wider.clear();
        // After writing, the file holds exactly the workspace's LED count, so a later NoteFileLeds
        // finds nothing wider.
        m_fileLeds = Store().LedCount();
        ShowFileTitle();
        if (marked)
            UpdateListItem(); // the row loses its mark
    });
    return ran && saved;
}

// Swaps the given frames into the document and returns the frames it replaced. The result is
// marked unsaved and every view is refreshed.
FrameStore EditorWindow::ExchangeFrames(FrameStore frames) {
    FrameStore before;
    m_document.Load([&](FrameStore& store) { before = std::exchange(store, std::move(frames)); });
    m_document.MarkUnsaved();
    if (!m_wider.isEmpty())
        NoteFileLeds(m_fileLeds); // the file's LEDs against the new count
    ShowFileTitle();
    CellGrid->Refresh();
    RepaintGrid();
    UpdateLengthLabels();
    UpdateListItem();
    UpdateTransformStates(); // a workspace without a layout file is a strip of its LED count
    return before;
}

// Writes to any path without a stamp check and without touching this entry's stamp or marks. It
// returns the failure's text, or an empty string on success.
QString EditorWindow::TrySaveTo(const QString& path) const {
    return FailureOf([&] { SaveTp2(path, Store(), m_host.ColorOrder(), QFileInfo(path).absolutePath()); })
        .value_or(QString());
}

void EditorWindow::BuildFrame(int column, int brightness) {
    // FrameLength keeps the number of bytes written into FrameBuffer for the column at the given
    // brightness.
    FrameLength = ::BuildFrame(Store(), column, brightness, m_host.ColorOrder(), FrameBuffer.data());
}

std::array<int, 4> EditorWindow::CustomColors() const {
    return m_document.CustomColors();
}

// The document and the colour chooser are updated together so the chooser shows what the entry
// stores.
void EditorWindow::SetCustomColors(const std::array<int, 4>& colors) {
    m_document.SetCustomColors(colors);
    Chooser->SetCustomColors(colors);
}

// ---- Window -----------------------------------------------------------------------------------------
