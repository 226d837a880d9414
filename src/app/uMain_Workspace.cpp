// Main window: opening, loading, resetting and saving a workspace, the entry rows and the port list.
#include "app/uMain.h"
#include "app/EntryListView.h"
#include "app/MainStatusBar.h"
#include "model/Plural.h"
#include "app/PreviewController.h"

#include "dialogs/AskUser.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/uMessageBox.h"
#include "dialogs/uSaveBar.h"
#include "model/Errors.h"
#include "workspace/IniKeys.h"
#include "workspace/NaturalOrder.h"
#include "workspace/PlayListSummary.h"
#include "workspace/PlayerConfig.h"
#include "model/Tp2File.h"

#include "app/KelvornApplication.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QStyle>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// A configuration listing more entries than this is refused as a whole: the list is made for 32, and
// loading hundreds of editors would take minutes and a lot of memory.
constexpr int MaxLoadedEntries = 256;
const QString ExtraPortsKey = QStringLiteral("ExtraPorts");
} // namespace

// Marks a load or save as running; a close requested meanwhile is carried out when it ends.
struct TMain::TBusy {
    explicit TBusy(TMain& main) : Main(main) { Main.m_busy = true; }
    ~TBusy() {
        Main.m_busy = false;
        if (Main.m_closePending) {
            Main.m_closePending = false;
            QTimer::singleShot(0, &Main, &QWidget::close);
        }
    }
    TMain& Main;
};

int TMain::LedCount() const {
    return edLedCount->value();
}

int TMain::ColorOrder() const {
    return cbColorOrder->currentIndex();
}

QString TMain::WorkspaceFolder() const {
    // The folder of the open configuration, whatever the field shows meanwhile.
    if (!m_workspaceFolder.isEmpty())
        return m_workspaceFolder;
    QString folder = edWorkSpace->text();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void TMain::Pause(int ms) {
    QCoreApplication::processEvents();
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TMain::SetWorkSpaceText(const QString& text) {
    m_typingTimer->stop();
    edWorkSpace->setText(text);
    edWorkSpaceChange();
}

void TMain::ButBrowseClick() {
    QString start = edWorkSpace->text().isEmpty() ? m_browseFolder : edWorkSpace->text();
    if (!QFileInfo(start).isDir())
        start = QDir::rootPath();
    // Asked through the message box's answerer like every other question, so a test or a script answers it.
    QFileDialog dialog(this, QStringLiteral("Select Workspace"), start);
    dialog.setObjectName(QStringLiteral("WorkspaceFileDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    IAskUser* ask = m_msgBox->AskUser();
    const int answer = ExecOrRespond(
        dialog, ask ? std::function<int()>([&] { return ask->AnswerFile(dialog); }) : std::function<int()>());
    const QString folder = answer == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                               ? dialog.selectedFiles().constFirst()
                               : QString();
    if (folder.isEmpty())
        return;
    m_browseFolder = folder;
    SetWorkSpaceText(QDir::toNativeSeparators(folder));
}

void TMain::edWorkSpaceChange() {
    m_typingTimer->stop();
    if (m_closed)
        return; // leaving the field while the window closes opens nothing
    if (m_busy) {
        m_typingTimer->start(); // handled once the running load or save has ended
        return;
    }
    const QString text = edWorkSpace->text();
    if (text == m_handledWorkSpace)
        return;
    m_handledWorkSpace = text;

    if (m_workspaceWritable)
        SaveConfig(true);
    if (text.isEmpty())
        return;
    SavePendingAnimations(); // before the entries of the workspace being left go

    if (HasLineBreak(text)) {
        // The settings file could not store it as one line.
        edWorkSpace->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 192, 192); }"));
        BalloonHint->ShowAt(edWorkSpace, QStringLiteral("ERROR"), TBalloonHint::Icon::Error,
                            QStringLiteral("A workspace path cannot contain a line break!"),
                            TBalloonHint::Anchor::BelowLeft);
        ResetWorkspaceView();
    } else if (QFileInfo(text).isDir()) {
        edWorkSpace->setStyleSheet(QString());
        BalloonHint->CancelHint();
        RemoveEntries(-1);
        m_workspaceFolder.clear();
        try {
            TBusy busy(*this);
            LoadWorkspace();
        } catch (const TKelvornError& error) {
            // What was loaded stays listed and editable; what would write the configuration is off.
            m_loadError = error.Message();
            UpdateWorkspaceControls();
            if (!m_abortRequested) // closing stopped the load: nobody is there to read why
                ShowStandardError(error.Message());
            return;
        }
        UpdateWorkspaceControls();
        RememberWorkspace(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(text).absoluteFilePath())));
        ButCheck->show();
        ButWriteCard->show();
    } else {
        edWorkSpace->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 192, 192); }"));
        BalloonHint->ShowAt(edWorkSpace, QStringLiteral("ERROR"), TBalloonHint::Icon::Error,
                            QStringLiteral("Workspace not found!"), TBalloonHint::Anchor::BelowLeft);
        ResetWorkspaceView();
    }
}

void TMain::LoadWorkspace() {
    // Until the whole configuration has been read, nothing may be written back over it.
    m_workspaceWritable = false;
    m_entryUndo->clear();
    m_entryView->SetCheckReport(std::nullopt);
    m_abortRequested = false;
    m_loadError.clear();
    m_workspaceFolder = WorkspaceFolder();
    const QString configPath = m_workspaceFolder + QLatin1Char('/') + IniKeys::ConfigFileName;
    const bool configExisted = QFileInfo::exists(configPath);
    IniWork.SetConfineToFolder(true);
    IniWork.Open(configPath);
    if (!IniWork.ReadError().isEmpty()) {
        const QString reason = IniWork.ReadError();
        IniWork.Close(); // refused: the workspace is not opened at all
        m_workspaceFolder.clear();
        throw TKelvornError(
            QStringLiteral("Unable to open File!\r\n%1\r\nThe workspace is not opened.").arg(reason));
    }
    TConfigReader reader(IniWork.Image());
    const QStringList keys = reader.PlayerKeys();
    const int entryCount = int(reader.EntryKeys().size());
    if (entryCount > MaxLoadedEntries) {
        const QString path = IniWork.Path();
        IniWork.Close(); // refused as a whole: the workspace is not opened
        m_workspaceFolder.clear();
        throw TKelvornError(QStringLiteral("%1 lists %2 entries; Kelvorn loads at most %3.\r\n"
                                           "The workspace is not opened and nothing in it is changed.")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(entryCount)
                                .arg(MaxLoadedEntries));
    }

    SavedComPort = reader.ComPort();
    FillPortList();
    const int port = cbPort->findText(SavedComPort, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbPort->setCurrentIndex(port >= 0 ? port : (cbPort->count() > 0 ? 0 : -1));
    // A folder without a configuration shows the first port; only a choice of the user is a change
    // there, so that merely passing through a folder never creates a configuration in it.
    if (!configExisted)
        SavedComPort = cbPort->currentText();

    SavedColorOrder = reader.ColorOrder();
    cbColorOrder->setCurrentIndex(SavedColorOrder == 0 || SavedColorOrder == 1 ? SavedColorOrder : -1);
    SavedLedCount = reader.LedCount();
    edLedCount->setValue(SavedLedCount);

    SavedAutostart = reader.Autostart();
    chkAutoStart->setChecked(SavedAutostart); // equal to SavedAutostart: not a change

    QStringList notes;
    if (!keys.isEmpty()) {
        m_saveBar->Start(QStringLiteral("LOAD DATA"), keys.size(), QColor(0, 255, 0));
        m_saveBar->ShowCentred();
        struct THide {
            TSaveBar* Bar;
            ~THide() { Bar->hide(); }
        } hideBar{m_saveBar};
        // The progress stays visible for a list of up to 32 entries; a longer one takes no longer.
        const int pause =
            entryCount > MaxEntries ? m_options.StepPauseMs * MaxEntries / entryCount : m_options.StepPauseMs;
        QStringList loadedNames;
        QStringList duplicates;
        for (int k = 0; k < keys.size(); ++k) {
            if (!IsEntryKey(keys[k]))
                continue;
            const TFileInfo info = reader.Entry(keys[k]);
            // Names that differ only in case are one file on the card: the first entry keeps it.
            bool duplicate = false;
            for (const QString& name : loadedNames)
                duplicate = duplicate || name.compare(info.FileName, Qt::CaseInsensitive) == 0;
            IEntryEditor* editor = nullptr;
            if (duplicate) {
                duplicates << info.FileName;
            } else {
                try {
                    editor = AddEntry(info);
                    loadedNames << info.FileName;
                    if (!editor->FileProblem().isEmpty())
                        notes << editor->FileProblem();
                } catch (const TKelvornError& error) {
                    ReportFileError(*m_msgBox, error.Message());
                }
            }
            // A colours value that is not a number stops the loading here, refused entry or not.
            const auto colors = reader.Colors(keys[k]);
            if (editor && colors)
                editor->SetCustomColors(*colors);
            m_saveBar->SetInfo(info.FileName);
            m_saveBar->SetPosition(k + 1);
            Pause(pause);
            if (m_abortRequested)
                throw TKelvornError(QStringLiteral("Loading was stopped; the workspace is not written."));
        }
        if (!duplicates.isEmpty())
            notes.prepend(QStringLiteral("Entries naming a file already listed (names ignoring case) were "
                                         "left out: %1")
                              .arg(duplicates.join(QStringLiteral(", "))));
    }
    if (entryCount > MaxEntries)
        notes.prepend(QStringLiteral("%1 lists %2 entries; the play list holds %3. No entry can be added "
                                     "until the list is shorter.")
                          .arg(QDir::toNativeSeparators(IniWork.Path()))
                          .arg(entryCount)
                          .arg(MaxEntries));
    ConfigChanged = false;
    m_workspaceWritable = true;
    m_shownPort = cbPort->currentText();
    m_shownLedCount = edLedCount->value();
    m_shownColorOrder = cbColorOrder->currentIndex();
    if (!notes.isEmpty())
        m_msgBox->ShowMsg(notes.join(QStringLiteral("\r\n")), MsgKind::Warning, QStringLiteral("LOAD DATA"),
                          MsgButton::Close, true, QString());
}

void TMain::UpdateWorkspaceControls() {
    const bool open = IniWork.IsOpen();
    const bool writable = open && m_workspaceWritable;
    FileList->setEnabled(open);
    chkAutoStart->setEnabled(writable);
    cbPort->setEnabled(writable);
    cbColorOrder->setEnabled(writable);
    ButNew->setEnabled(writable && !m_entries.IsFull());
    ButSaveAll->setVisible(open);
    // Rows of a configuration that cannot be written back cannot be switched on or off either.
    {
        const QSignalBlocker blocker(FileList);
        for (int row = 0; row < FileList->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = FileList->topLevelItem(row);
            item->setFlags(writable ? item->flags() | Qt::ItemIsUserCheckable
                                    : item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    UpdateLedCountEnabled();
    UpdateUndoControls();
    UpdateStatus();
    if (SelectedRow() < 0) {
        for (QWidget* button : std::initializer_list<QWidget*>{ButEdit, ButDelete, ButCopy, ButUp, ButDown})
            button->setEnabled(false);
    }
    FileListSelectItem();
}

void TMain::ResetWorkspaceView() {
    m_workspaceFolder.clear();
    m_loadError.clear();
    RemoveEntries(-1);
    chkAutoStart->setChecked(false);
    cbPort->setCurrentIndex(-1);
    for (QWidget* control :
         std::initializer_list<QWidget*>{FileList, ButEdit, ButDelete, ButCopy, ButNew, ButUp, ButDown,
                                         chkAutoStart, cbPort, edLedCount, cbColorOrder})
        control->setEnabled(false);
    ButSaveAll->hide();
    ButCheck->hide();
    ButWriteCard->hide();
    IniWork.Close();
    m_workspaceWritable = false;
    m_entryUndo->clear();
    UpdateUndoControls();
    m_entryView->SetCheckReport(std::nullopt);
    UpdateStatus();
}

void TMain::UpdateStatus() {
    MainStatusBar::Texts texts;
    if (m_workspaceFolder.isEmpty()) {
        texts.Folder = QStringLiteral("No workspace open");
    } else {
        texts.Folder = QDir::toNativeSeparators(m_workspaceFolder);
        texts.Entries = Plural(m_entries.Count(), "entry", "entries");
        QVector<EntryPlay> plays;
        QStringList names;
        for (int row = 0; row < m_entries.Count(); ++row) {
            const IEntryEditor* editor = EditorAt(row);
            const TFileInfo info = editor ? editor->Info() : TFileInfo();
            plays << EntryPlay{m_entries.At(row).Enabled, editor ? editor->FrameCount() : 0,
                               info.FramesPerSec, info.Loops, info.StopAtEnd};
            names << m_entries.At(row).FileName;
        }
        texts.PlayTime = PlayTotalText(PlayTotalOf(plays), names);
        const std::optional<TCheckReport>& check = m_entryView->CheckReport();
        texts.Check = CheckResultText(check ? &*check : nullptr);
    }
    StatusBar->Show(texts);
}

void TMain::SetLastCheck(const TCheckReport& report) {
    if (report.Cancelled || report.Folder != WorkspaceFolder())
        return;
    m_entryView->SetCheckReport(report);
    UpdateStatus();
}

IEntryEditor* TMain::AddEntry(TFileInfo info, int row, const QByteArray* framesIfMissing) {
    if (!IsPlainFileName(info.FileName))
        throw TKelvornError(QStringLiteral("Invalid file name: '%1'").arg(info.FileName));

    row = row < 0 || row > m_entries.Count() ? m_entries.Count() : row;
    m_entries.Insert(row, EntryRowOf(info));
    IEntryEditor* editor = CreateEditor(*this, this);
    m_entries.SetEditor(row, editor);
    editor->OpenEntry(info, framesIfMissing);
    m_entries.SetProblem(row, editor->FileProblem());
    m_entryView->RefreshRow(row);
    editor->WatchFrameCount([this, editor] {
        for (int r = 0; r < m_entries.Count(); ++r)
            if (EditorAt(r) == editor)
                m_entryView->RefreshRow(r);
        UpdateStatus();
    });
    UpdateLedCountEnabled();
    UpdateStatus();

    if (m_entries.Count() == 1 && FileList->selectedItems().isEmpty()) {
        QTimer::singleShot(0, FileList, [this] {
            if (FileList->topLevelItemCount() > 0 && FileList->selectedItems().isEmpty()) {
                FileList->setCurrentItem(FileList->topLevelItem(0));
                FileList->setFocus();
            }
        });
    }
    FileListSelectItem(); // the selected row's buttons follow the grown list (New stops at 32 entries)
    return editor;
}

void TMain::RemoveEntries(int index) {
    if (index < 0 && m_preview)
        m_preview->WorkspaceClosed(); // its card and mirrored editor belong to the workspace going
    const int count = m_entries.Count();
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? count - 1 : qMin(index, count - 1);
    for (int row = last; row >= first; --row) {
        IEntryEditor* editor = EditorAt(row);
        SavePendingAnimation(editor); // a hidden editor's frames too, so that undo finds them in the file
        if (editor)
            delete editor->Window();
        m_entries.Take(row);
    }
    UpdateLedCountEnabled();
    FileListSelectItem();
}

void TMain::UpdateLedCountEnabled() {
    edLedCount->setEnabled(m_entries.IsEmpty() && (m_workspaceWritable || !IniWork.IsOpen()));
}

void TMain::UpdateListItem(const TFileInfo& info) {
    for (int row = 0; row < m_entries.Count(); ++row) {
        if (m_entries.At(row).FileName != info.FileName)
            continue;
        m_entries.SetParameters(row, info);
        if (const IEntryEditor* editor = EditorAt(row)) // a save may have cleared the file's mark
            m_entries.SetProblem(row, editor->FileProblem());
    }
}

bool TMain::SaveConfig(bool onlyIfChanged) {
    if (cbPort->currentText() != SavedComPort) {
        SavedComPort = cbPort->currentText();
        ConfigChanged = true;
    }
    if (edLedCount->value() != SavedLedCount) {
        SavedLedCount = edLedCount->value();
        ConfigChanged = true;
    }
    if (cbColorOrder->currentIndex() != SavedColorOrder) {
        SavedColorOrder = cbColorOrder->currentIndex();
        ConfigChanged = true;
    }
    if (!m_workspaceWritable || !IniWork.IsOpen())
        return true;
    if (onlyIfChanged && !ConfigChanged)
        return true;

    TConfigParams params{SavedComPort, SavedColorOrder, SavedLedCount, chkAutoStart->isChecked()};
    QVector<TConfigRow> rows;
    for (int row = 0; row < m_entries.Count(); ++row) {
        const IEntryEditor* editor = EditorAt(row);
        rows.push_back(
            ConfigRowOf(m_entries.At(row), editor ? editor->CustomColors() : std::array<int, 4>{0, 0, 0, 0}));
    }
    TIniImage image = IniWork.Image();
    WriteConfig(image, params, rows);
    IniWork.SetImage(image);
    if (!IniWork.Save(true) && IniWork.ChangedOnDisk()) {
        // Another program (or another Kelvorn) wrote the file since it was read here.
        const int answer = m_msgBox->ShowMsg(
            IniWork.ErrorString() +
                QStringLiteral(" since Kelvorn read it.\r\nYes: overwrite it with the list here."
                               "\r\nNo: keep the file on disk; the changes to the list here are not saved."),
            MsgKind::Confirmation, QStringLiteral("CHANGED ON DISK"), MsgButton::Yes | MsgButton::No, true,
            QString());
        if (answer != MsgResult::Yes) {
            ConfigChanged = false;
            if (!m_closed && !m_closing)
                QTimer::singleShot(0, this, [this] { ReloadWorkspace(); });
            return false;
        }
        IniWork.Save(true, true);
    }
    if (!IniWork.ErrorString().isEmpty()) {
        ReportFileError(*m_msgBox, QStringLiteral("Error writing File!\r\n") + IniWork.ErrorString());
        return false;
    }
    ConfigChanged = false;
    return true;
}

void TMain::FillPortList() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.portName();
    const QString extra = IniMain().ReadString(IniKeys::SecConfig, ExtraPortsKey, QString());
    for (const QString& path : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!path.trimmed().isEmpty() && !ports.contains(path.trimmed()))
            ports << path.trimmed();
    }
    SortPortList(ports);
    const QSignalBlocker blocker(cbPort);
    cbPort->clear();
    cbPort->addItems(ports);
}

void TMain::cbPortDropDown() {
    const QString selected = cbPort->currentText();
    FillPortList();
    const int index = cbPort->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbPort->setCurrentIndex(index >= 0 ? index : (cbPort->count() > 0 ? 0 : -1));
}

void TMain::ReloadWorkspace() {
    if (m_closed || m_closing || m_busy)
        return;
    m_workspaceWritable = false; // what is listed here is not written over the file on disk
    m_handledWorkSpace.clear();
    edWorkSpaceChange();
}

bool TMain::ButSaveAllClick() {
    if (m_busy || !IniWork.IsOpen())
        return false;
    if (!m_workspaceWritable) {
        // The animations are the user's edits and are written; the configuration is not, since
        // writing it would drop whatever its reading did not reach.
        for (int row = 0; row < m_entries.Count(); ++row) {
            if (IEntryEditor* editor = EditorAt(row))
                editor->SaveFile();
        }
        m_msgBox->ShowMsg(QStringLiteral("The animations were saved, but %1 was not written:\r\n"
                                         "loading it stopped at an error (%2).\r\n"
                                         "Correct the file and open the workspace again.")
                              .arg(IniKeys::ConfigFileName, m_loadError),
                          MsgKind::Warning, QStringLiteral("SAVE"), MsgButton::Close, true, QString());
        return false;
    }
    TBusy busy(*this);
    m_abortRequested = false;
    const int rows = m_entries.Count();
    m_saveBar->Start(QStringLiteral("SAVE DATA"), rows + 1, QColor(255, 0, 0));
    m_saveBar->ShowCentred();
    struct THide {
        TSaveBar* Bar;
        ~THide() { Bar->hide(); }
    } hideBar{m_saveBar};
    m_saveBar->SetInfo(QStringLiteral("Workspace"));
    m_saveBar->SetPosition(1);
    QCoreApplication::processEvents();
    bool saved = SaveConfig(false);
    Pause(m_options.StepPauseMs);
    for (int row = 0; row < m_entries.Count(); ++row) {
        m_saveBar->SetInfo(m_entries.At(row).FileName);
        m_saveBar->SetPosition(row + 2);
        QCoreApplication::processEvents();
        if (IEntryEditor* editor = EditorAt(row))
            saved = editor->SaveFile() && saved;
        Pause(m_options.StepPauseMs);
        if (m_abortRequested)
            return false; // closing: every file written so far is whole, the others untouched
    }
    // What the player will find: shown only when it will not play as saved.
    CheckCard(false, true);
    return saved;
}
