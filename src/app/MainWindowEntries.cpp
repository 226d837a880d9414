// Main window: the commands on the entry list.
#include "app/MainWindow.h"

#include "dialogs/CopyEntryDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "model/Errors.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/PlayerConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

int MainWindow::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = EntryView->selectedItems();
    return selected.isEmpty() ? -1 : EntryView->indexOfTopLevelItem(selected.front());
}

bool MainWindow::NameTaken(const QString& fileNameWithExt) const {
    return m_entries.Find(fileNameWithExt) >= 0;
}

void MainWindow::EntryClicked(QTreeWidgetItem* item) {
    // Every toggle of a row's check box counts, whether by mouse or keyboard; text updates do not.
    const int row = EntryView->indexOfTopLevelItem(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    if (row < 0 || row >= m_entries.Count() || m_entries.At(row).Enabled == checked)
        return;
    PushEntryStep(new SwitchEntryCommand(*this, row, checked));
}

void MainWindow::EntryDoubleClicked(QTreeWidgetItem* item) {
    if (item)
        ShowEditor(EntryView->indexOfTopLevelItem(item));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EntryView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EntryView->selectedItems().size() == 1) {
            EntryDoubleClicked(EntryView->selectedItems().front());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::SelectCurrentEntry() {
    const int row = SelectedRow();
    if (row < 0)
        return; // a row becoming unselected changes nothing
    const int count = m_entries.Count();
    // Commands that change the play list need a configuration that can be written back.
    const bool writable = m_workspaceWritable;
    EditButton->setEnabled(true);
    DeleteButton->setEnabled(writable);
    // A refused file is never read, so it cannot be copied either; the hint says why.
    const EntryEditor* editor = EditorAt(row);
    const bool refused = editor && editor->FileRefused();
    CopyButton->setEnabled(writable && !m_entries.IsFull() && !refused);
    CopyButton->setToolTip(
        refused
            ? QStringLiteral("%1 cannot be copied: %2").arg(m_entries.At(row).FileName, editor->FileProblem())
            : QString());
    NewButton->setEnabled(writable && !m_entries.IsFull());
    UpButton->setEnabled(writable && row > 0);
    DownButton->setEnabled(writable && row < count - 1);
}

void MainWindow::ShowEditor(int row) {
    EntryEditor* editor = EditorAt(row);
    if (!editor)
        return;
    if (editor->FileRefused()) {
        ReportFileError(*m_msgBox, editor->FileProblem());
        return;
    }
    QWidget* window = editor->Window();
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::EditEntry() {
    ShowEditor(SelectedRow());
}

void MainWindow::DeleteEntry() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString fileName = m_entries.At(row).FileName;
    const int answer = m_msgBox->ShowMsg(
        QStringLiteral("Delete Entry?\r\n%1").arg(fileName), MsgKind::Confirmation, QStringLiteral("DELETE"),
        MsgButton::Yes | MsgButton::No, true, QStringLiteral("Also delete the data file?"));
    // The user's answer, taken before anything else can show a message (removing the entry may report
    // a failed save, and every message box call resets the shared check box).
    const bool deleteFile = m_msgBox->CheckButChecked();
    if (answer != MsgResult::Yes || !m_workspaceWritable)
        return;
    const QString folder = WorkspaceFolder();
    const KeptEntry kept = KeepEntry(*this, row);
    RemoveEntries(row); // a shown editor writes its changes first
    ConfigChanged = true;
    QByteArray fileBytes;
    bool fileDeleted = false;
    if (deleteFile) {
        // The undo step keeps the frames to write the file back: a file that cannot be kept (refused,
        // too large) is not deleted, so undo never leaves another file where it was.
        const QString onDisk = FindFileIgnoringCase(folder, fileName);
        const QString path = folder + QLatin1Char('/') + onDisk;
        QString why;
        if (!onDisk.isEmpty()) {
            ReadResult read = ReadRegularFile(path, MaxKeptFileBytes, folder);
            why = read.Error;
            if (why.isEmpty()) {
                fileBytes = std::move(read.Bytes);
                fileDeleted = QFile::remove(path);
            }
        }
        if (!fileDeleted)
            ReportFileError(*m_msgBox, why.isEmpty() ? QStringLiteral("Can't delete file!")
                                                     : QStringLiteral("Can't delete file!\r\n%1\r\nThe file "
                                                                      "stays; the entry was removed.")
                                                           .arg(why));
    }
    PushEntryStep(new DeleteEntryCommand(*this, row, kept, fileDeleted, fileBytes));
}

void MainWindow::NewEntry() {
    if (!m_workspaceWritable || m_entries.IsFull() || m_newForm->exec() != 1)
        return;
    try {
        FileInfo info;
        info.FileName = m_newForm->FileName();
        info.FramesPerSec = m_newForm->FramesPerSec();
        info.Loops = m_newForm->Loops();
        info.Brightness = m_newForm->Brightness();
        info.StopAtEnd = m_newForm->StopAtEnd();
        info.Enabled = true;
        AddEntryStep(info, NewEntryStepText(info.FileName));
    } catch (const KelvornError& error) {
        ReportFileError(*m_msgBox, error.Message());
    }
}

void MainWindow::CopyEntry() {
    const int row = SelectedRow();
    EntryEditor* source = EditorAt(row);
    if (!source || !m_workspaceWritable || m_entries.IsFull())
        return;
    if (source->FileRefused()) {
        ReportFileError(*m_msgBox, QStringLiteral("Can't copy file!\r\n") + source->FileProblem());
        return;
    }
    if (m_copyForm->exec() != 1)
        return;
    try {
        const FileInfo sourceInfo = source->Info();
        const QString targetName = m_copyForm->FileName();
        const QString folder = WorkspaceFolder();
        // Both files as they exist on disk, whatever case the entries spell them in.
        const QString sourceOnDisk = FindFileIgnoringCase(folder, m_entries.At(row).FileName);
        const QString targetOnDisk = FindFileIgnoringCase(folder, targetName);
        const QString target =
            folder + QLatin1Char('/') + (targetOnDisk.isEmpty() ? targetName : targetOnDisk);
        const QString sourcePath = folder + QLatin1Char('/') + sourceOnDisk;
        if (sourceOnDisk.isEmpty())
            throw KelvornError(QStringLiteral("Can't copy file!"));
        // Read as loading reads (a link only to a regular file inside the workspace), written whole or not
        // at all.
        const QString error = CopyFileSafely(sourcePath, target, MaxKeptFileBytes, folder);
        if (!error.isEmpty())
            throw KelvornError(QStringLiteral("Can't copy file!\r\n") + error);
        FileInfo info;
        info.FileName = targetName;
        info.FramesPerSec = sourceInfo.FramesPerSec;
        info.Loops = sourceInfo.Loops;
        info.StopAtEnd = sourceInfo.StopAtEnd;
        info.Brightness = sourceInfo.Brightness;
        info.Enabled = false;
        AddEntryStep(info, QStringLiteral("Copy of %1 as %2 (its file stays when undone)")
                               .arg(m_entries.At(row).FileName, targetName));
    } catch (const KelvornError& error) {
        ReportFileError(*m_msgBox, error.Message());
    }
}

void MainWindow::MoveEntry(int delta) {
    const int row = SelectedRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_entries.Count())
        return;
    PushEntryStep(new MoveEntryCommand(*this, row, target)); // moves and selects
    EntryView->setFocus();
}

void MainWindow::MoveEntryUp() {
    MoveEntry(-1);
}

void MainWindow::MoveEntryDown() {
    MoveEntry(1);
}

void MainWindow::AutoStartToggled() {
    if (AutoStartCheck->isChecked() == SavedAutostart)
        return;
    SavedAutostart = AutoStartCheck->isChecked();
    ConfigChanged = true;
    SettingChanged(SettingCommand::Setting::Autostart, SavedAutostart);
}

QString MainWindow::NewEntryStepText(const QString& fileName) {
    return QStringLiteral("New entry %1 (its file stays when undone)").arg(fileName);
}

void MainWindow::AddEntryStep(const FileInfo& info, const QString& text) {
    AddEntry(info);
    ConfigChanged = true;
    PushEntryStep(new AddEntryCommand(*this, m_entries.Count() - 1, text));
}

void MainWindow::PushEntryStep(EntryListCommand* step) {
    ::PushEntryStep(*m_entryUndo, step, m_options.EntryUndoBytes);
}

std::size_t MainWindow::EntryUndoBytes() const {
    return EntryStepBytes(*m_entryUndo);
}
