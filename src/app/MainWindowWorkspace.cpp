// Main window: opening, loading, resetting and saving a workspace, the entry rows and the port list.
#include "app/MainWindow.h"

#include "dialogs/LayoutDialog.h"
#include "layout/LayoutFile.h"
#include "app/EntryListView.h"
#include "app/MainStatusBar.h"
#include "model/Plural.h"
#include "app/PreviewController.h"

#include "dialogs/Answerer.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ProgressWindow.h"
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
struct MainWindow::Busy {
    explicit Busy(MainWindow& main) : Main(main) { Main.m_busy = true; }
    ~Busy() {
        Main.m_busy = false;
        if (Main.m_closePending) {
            Main.m_closePending = false;
            QTimer::singleShot(0, &Main, &QWidget::close);
        }
    }
    MainWindow& Main;
};

int MainWindow::LedCount() const {
    return LedCountSpin->value();
}

int MainWindow::ColorOrder() const {
    return ColorOrderCombo->currentIndex();
}

QString MainWindow::WorkspaceFolder() const {
    // The folder of the open configuration, whatever the field shows meanwhile.
    if (!m_workspaceFolder.isEmpty())
        return m_workspaceFolder;
    QString folder = WorkspaceEdit->text();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void MainWindow::Pause(int ms) {
    QCoreApplication::processEvents();
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MainWindow::SetWorkSpaceText(const QString& text) {
    m_typingTimer->stop();
    WorkspaceEdit->setText(text);
    WorkspaceTextChanged();
}

void MainWindow::BrowseWorkspace() {
    QString start = WorkspaceEdit->text().isEmpty() ? m_browseFolder : WorkspaceEdit->text();
    if (!QFileInfo(start).isDir())
        start = QDir::rootPath();
    // Asked through the message box's answerer like every other question, so a test or a script answers it.
    QFileDialog dialog(this, QStringLiteral("Select Workspace"), start);
    dialog.setObjectName(QStringLiteral("WorkspaceFileDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    Answerer* ask = m_msgBox->AskUser();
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

void MainWindow::WorkspaceTextChanged() {
    m_typingTimer->stop();
    if (m_closed)
        return; // leaving the field while the window closes opens nothing
    if (m_busy) {
        m_typingTimer->start(); // handled once the running load or save has ended
        return;
    }
    const QString text = WorkspaceEdit->text();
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
        WorkspaceEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 192, 192); }"));
        Balloon->ShowAt(WorkspaceEdit, QStringLiteral("ERROR"), BalloonHint::Icon::Error,
                        QStringLiteral("A workspace path cannot contain a line break!"),
                        BalloonHint::Anchor::BelowLeft);
        ResetWorkspaceView();
    } else if (QFileInfo(text).isDir()) {
        WorkspaceEdit->setStyleSheet(QString());
        Balloon->CancelHint();
        RemoveEntries(-1);
        m_workspaceFolder.clear();
        try {
            Busy busy(*this);
            LoadWorkspace();
        } catch (const KelvornError& error) {
            // What was loaded stays listed and editable; what would write the configuration is off.
            m_loadError = error.Message();
            UpdateWorkspaceControls();
            if (!m_abortRequested) // closing stopped the load: nobody is there to read why
                ShowStandardError(error.Message());
            return;
        }
        UpdateWorkspaceControls();
        RememberWorkspace(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(text).absoluteFilePath())));
        CheckButton->show();
        WriteCardButton->show();
    } else {
        WorkspaceEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 192, 192); }"));
        Balloon->ShowAt(WorkspaceEdit, QStringLiteral("ERROR"), BalloonHint::Icon::Error,
                        QStringLiteral("Workspace not found!"), BalloonHint::Anchor::BelowLeft);
        ResetWorkspaceView();
    }
}

void MainWindow::LoadWorkspace() {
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
        throw KelvornError(
            QStringLiteral("Unable to open File!\r\n%1\r\nThe workspace is not opened.").arg(reason));
    }
    ConfigReader reader(IniWork.Image());
    const QStringList keys = reader.PlayerKeys();
    const int entryCount = int(reader.EntryKeys().size());
    if (entryCount > MaxLoadedEntries) {
        const QString path = IniWork.Path();
        IniWork.Close(); // refused as a whole: the workspace is not opened
        m_workspaceFolder.clear();
        throw KelvornError(QStringLiteral("%1 lists %2 entries; Kelvorn loads at most %3.\r\n"
                                          "The workspace is not opened and nothing in it is changed.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(entryCount)
                               .arg(MaxLoadedEntries));
    }

    SavedComPort = reader.ComPort();
    FillPortList();
    const int port = PortCombo->findText(SavedComPort, Qt::MatchExactly | Qt::MatchCaseSensitive);
    PortCombo->setCurrentIndex(port >= 0 ? port : (PortCombo->count() > 0 ? 0 : -1));
    // A folder without a configuration shows the first port; only a choice of the user is a change
    // there, so that merely passing through a folder never creates a configuration in it.
    if (!configExisted)
        SavedComPort = PortCombo->currentText();

    SavedColorOrder = reader.ColorOrder();
    ColorOrderCombo->setCurrentIndex(SavedColorOrder == 0 || SavedColorOrder == 1 ? SavedColorOrder : -1);
    SavedLedCount = reader.LedCount();
    LedCountSpin->setValue(SavedLedCount);

    // The layout before the entries, so their editors open on it. A refused layout file is left as it is
    // and the workspace shown as a strip.
    QStringList notes;
    const LayoutFile::Result layoutRead = LayoutFile::Read(m_workspaceFolder);
    if (!layoutRead.Error.isEmpty())
        notes << layoutRead.Error + QStringLiteral(" The LEDs are shown as a strip.");
    SetWorkspaceLayout(layoutRead.Missing || !layoutRead.Error.isEmpty()
                           ? LedLayout::Strip(SavedLedCount).value_or(LedLayout())
                           : layoutRead.Layout);
    // A refused power file too: the entries are measured as WS2812B without a supply.
    const PowerFile::Result powerRead = PowerFile::Read(m_workspaceFolder);
    if (!powerRead.Error.isEmpty())
        notes << powerRead.Error + QStringLiteral(" No supply is checked.");
    SetWorkspacePower(powerRead.Setup);

    SavedAutostart = reader.Autostart();
    AutoStartCheck->setChecked(SavedAutostart); // equal to SavedAutostart: not a change

    if (!keys.isEmpty()) {
        m_saveBar->Start(QStringLiteral("LOAD DATA"), keys.size(), QColor(0, 255, 0));
        m_saveBar->ShowCentred();
        struct HideOnExit {
            ProgressWindow* Bar;
            ~HideOnExit() { Bar->hide(); }
        } hideBar{m_saveBar};
        // The progress stays visible for a list of up to 32 entries; a longer one takes no longer.
        const int pause =
            entryCount > MaxEntries ? m_options.StepPauseMs * MaxEntries / entryCount : m_options.StepPauseMs;
        QStringList loadedNames;
        QStringList duplicates;
        for (int k = 0; k < keys.size(); ++k) {
            if (!IsEntryKey(keys[k]))
                continue;
            const FileInfo info = reader.Entry(keys[k]);
            // Names that differ only in case are one file on the card: the first entry keeps it.
            bool duplicate = false;
            for (const QString& name : loadedNames)
                duplicate = duplicate || name.compare(info.FileName, Qt::CaseInsensitive) == 0;
            EntryEditor* editor = nullptr;
            if (duplicate) {
                duplicates << info.FileName;
            } else {
                try {
                    editor = AddEntry(info);
                    loadedNames << info.FileName;
                    if (!editor->FileProblem().isEmpty())
                        notes << editor->FileProblem();
                } catch (const KelvornError& error) {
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
                throw KelvornError(QStringLiteral("Loading was stopped; the workspace is not written."));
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
    m_shownPort = PortCombo->currentText();
    m_shownLedCount = LedCountSpin->value();
    m_shownColorOrder = ColorOrderCombo->currentIndex();
    if (!notes.isEmpty())
        m_msgBox->ShowMsg(notes.join(QStringLiteral("\r\n")), MsgKind::Warning, QStringLiteral("LOAD DATA"),
                          MsgButton::Close, true, QString());
}

void MainWindow::UpdateWorkspaceControls() {
    const bool open = IniWork.IsOpen();
    const bool writable = open && m_workspaceWritable;
    EntryView->setEnabled(open);
    AutoStartCheck->setEnabled(writable);
    PortCombo->setEnabled(writable);
    ColorOrderCombo->setEnabled(writable);
    LayoutButton->setEnabled(writable);
    NewButton->setEnabled(writable && !m_entries.IsFull());
    SaveAllButton->setVisible(open);
    // Rows of a configuration that cannot be written back cannot be switched on or off either.
    {
        const QSignalBlocker blocker(EntryView);
        for (int row = 0; row < EntryView->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = EntryView->topLevelItem(row);
            item->setFlags(writable ? item->flags() | Qt::ItemIsUserCheckable
                                    : item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    UpdateLedCountEnabled();
    UpdateUndoControls();
    UpdateStatus();
    if (SelectedRow() < 0) {
        for (QWidget* button :
             std::initializer_list<QWidget*>{EditButton, DeleteButton, CopyButton, UpButton, DownButton})
            button->setEnabled(false);
    }
    SelectCurrentEntry();
}

void MainWindow::SetWorkspaceLayout(const LedLayout& layout) {
    if (layout == m_layout)
        return;
    m_layout = layout;
    for (int row = 0; row < m_entries.Count(); ++row)
        if (EntryEditor* editor = EditorAt(row))
            editor->LayoutChanged();
    emit WorkspaceLayoutChanged();
}

void MainWindow::ResetWorkspaceView() {
    if (m_layoutForm) // it edits the workspace going
        m_layoutForm->reject();
    m_workspaceFolder.clear();
    SetWorkspaceLayout(LedLayout());
    SetWorkspacePower(PowerSetup());
    m_loadError.clear();
    RemoveEntries(-1);
    AutoStartCheck->setChecked(false);
    PortCombo->setCurrentIndex(-1);
    for (QWidget* control : std::initializer_list<QWidget*>{
             EntryView, EditButton, DeleteButton, CopyButton, NewButton, UpButton, DownButton, AutoStartCheck,
             PortCombo, LedCountSpin, ColorOrderCombo, LayoutButton})
        control->setEnabled(false);
    SaveAllButton->hide();
    CheckButton->hide();
    WriteCardButton->hide();
    IniWork.Close();
    m_workspaceWritable = false;
    m_entryUndo->clear();
    UpdateUndoControls();
    m_entryView->SetCheckReport(std::nullopt);
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    MainStatusBar::Texts texts;
    if (m_workspaceFolder.isEmpty()) {
        texts.Folder = QStringLiteral("No workspace open");
    } else {
        texts.Folder = QDir::toNativeSeparators(m_workspaceFolder);
        texts.Entries = Plural(m_entries.Count(), "entry", "entries");
        QVector<EntryPlay> plays;
        QStringList names;
        for (int row = 0; row < m_entries.Count(); ++row) {
            const EntryEditor* editor = EditorAt(row);
            const FileInfo info = editor ? editor->Info() : FileInfo();
            plays << EntryPlay{m_entries.At(row).Enabled, editor ? editor->FrameCount() : 0,
                               info.FramesPerSec, info.Loops, info.StopAtEnd};
            names << m_entries.At(row).FileName;
        }
        texts.PlayTime = PlayTotalText(PlayTotalOf(plays), names);
        const std::optional<CheckReport>& check = m_entryView->LastCheck();
        texts.Check = CheckResultText(check ? &*check : nullptr);
    }
    StatusBar->Show(texts);
}

void MainWindow::SetLastCheck(const CheckReport& report) {
    if (report.Cancelled || report.Folder != WorkspaceFolder())
        return;
    m_entryView->SetCheckReport(report);
    UpdateStatus();
}

EntryEditor* MainWindow::AddEntry(FileInfo info, int row, const QByteArray* framesIfMissing) {
    if (!IsPlainFileName(info.FileName))
        throw KelvornError(QStringLiteral("Invalid file name: '%1'").arg(info.FileName));

    row = row < 0 || row > m_entries.Count() ? m_entries.Count() : row;
    m_entries.Insert(row, EntryRowOf(info));
    EntryEditor* editor = CreateEditor(*this, this);
    m_entries.SetEditor(row, editor);
    editor->OpenEntry(info, framesIfMissing);
    m_entries.SetProblem(row, editor->FileProblem());
    m_entryView->RefreshRow(row);
    editor->WatchFrames([this, editor] { PeakStale(editor); });
    PeakStale(editor);
    editor->WatchFrameCount([this, editor] {
        for (int r = 0; r < m_entries.Count(); ++r)
            if (EditorAt(r) == editor)
                m_entryView->RefreshRow(r);
        UpdateStatus();
    });
    UpdateLedCountEnabled();
    UpdateStatus();

    if (m_entries.Count() == 1 && EntryView->selectedItems().isEmpty()) {
        QTimer::singleShot(0, EntryView, [this] {
            if (EntryView->topLevelItemCount() > 0 && EntryView->selectedItems().isEmpty()) {
                EntryView->setCurrentItem(EntryView->topLevelItem(0));
                EntryView->setFocus();
            }
        });
    }
    SelectCurrentEntry(); // the selected row's buttons follow the grown list (New stops at 32 entries)
    return editor;
}

void MainWindow::RemoveEntries(int index) {
    if (index < 0 && m_preview)
        m_preview->WorkspaceClosed(); // its card and mirrored editor belong to the workspace going
    const int count = m_entries.Count();
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? count - 1 : qMin(index, count - 1);
    for (int row = last; row >= first; --row) {
        EntryEditor* editor = EditorAt(row);
        SavePendingAnimation(editor); // a hidden editor's frames too, so that undo finds them in the file
        if (editor)
            delete editor->Window();
        m_entries.Take(row);
    }
    UpdateLedCountEnabled();
    SelectCurrentEntry();
}

void MainWindow::UpdateLedCountEnabled() {
    LedCountSpin->setEnabled(m_workspaceWritable || !IniWork.IsOpen());
    // With entries every new value converts their frames: a typed number counts once it is complete
    // (Enter or leaving the field), not digit by digit.
    LedCountSpin->setKeyboardTracking(m_entries.IsEmpty());
}

void MainWindow::UpdateListItem(const FileInfo& info) {
    for (int row = 0; row < m_entries.Count(); ++row) {
        if (m_entries.At(row).FileName != info.FileName)
            continue;
        m_entries.SetParameters(row, info);
        if (const EntryEditor* editor = EditorAt(row)) // a save may have cleared the file's mark
            m_entries.SetProblem(row, editor->FileProblem());
    }
}

bool MainWindow::SaveConfig(bool onlyIfChanged) {
    if (PortCombo->currentText() != SavedComPort) {
        SavedComPort = PortCombo->currentText();
        ConfigChanged = true;
    }
    if (LedCountSpin->value() != SavedLedCount) {
        SavedLedCount = LedCountSpin->value();
        ConfigChanged = true;
    }
    if (ColorOrderCombo->currentIndex() != SavedColorOrder) {
        SavedColorOrder = ColorOrderCombo->currentIndex();
        ConfigChanged = true;
    }
    if (!m_workspaceWritable || !IniWork.IsOpen())
        return true;
    if (onlyIfChanged && !ConfigChanged)
        return true;

    ConfigParams params{SavedComPort, SavedColorOrder, SavedLedCount, AutoStartCheck->isChecked()};
    QVector<ConfigRow> rows;
    for (int row = 0; row < m_entries.Count(); ++row) {
        const EntryEditor* editor = EditorAt(row);
        rows.push_back(
            ConfigRowOf(m_entries.At(row), editor ? editor->CustomColors() : std::array<int, 4>{0, 0, 0, 0}));
    }
    IniImage image = IniWork.Image();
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

void MainWindow::FillPortList() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.portName();
    const QString extra = IniMain().ReadString(IniKeys::SecConfig, ExtraPortsKey, QString());
    for (const QString& path : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!path.trimmed().isEmpty() && !ports.contains(path.trimmed()))
            ports << path.trimmed();
    }
    SortPortList(ports);
    const QSignalBlocker blocker(PortCombo);
    PortCombo->clear();
    PortCombo->addItems(ports);
}

void MainWindow::RefillPorts() {
    const QString selected = PortCombo->currentText();
    FillPortList();
    const int index = PortCombo->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    PortCombo->setCurrentIndex(index >= 0 ? index : (PortCombo->count() > 0 ? 0 : -1));
}

void MainWindow::ReloadWorkspace() {
    if (m_closed || m_closing || m_busy)
        return;
    m_workspaceWritable = false; // what is listed here is not written over the file on disk
    m_handledWorkSpace.clear();
    WorkspaceTextChanged();
}

bool MainWindow::SaveAll() {
    if (m_busy || !IniWork.IsOpen())
        return false;
    if (!m_workspaceWritable) {
        // The animations are the user's edits and are written; the configuration is not, since
        // writing it would drop whatever its reading did not reach.
        for (int row = 0; row < m_entries.Count(); ++row) {
            if (EntryEditor* editor = EditorAt(row))
                editor->SaveFile();
        }
        m_msgBox->ShowMsg(QStringLiteral("The animations were saved, but %1 was not written:\r\n"
                                         "loading it stopped at an error (%2).\r\n"
                                         "Correct the file and open the workspace again.")
                              .arg(IniKeys::ConfigFileName, m_loadError),
                          MsgKind::Warning, QStringLiteral("SAVE"), MsgButton::Close, true, QString());
        return false;
    }
    Busy busy(*this);
    m_abortRequested = false;
    const int rows = m_entries.Count();
    m_saveBar->Start(QStringLiteral("SAVE DATA"), rows + 1, QColor(255, 0, 0));
    m_saveBar->ShowCentred();
    struct HideOnExit {
        ProgressWindow* Bar;
        ~HideOnExit() { Bar->hide(); }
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
        if (EntryEditor* editor = EditorAt(row))
            saved = editor->SaveFile() && saved;
        Pause(m_options.StepPauseMs);
        if (m_abortRequested)
            return false; // closing: every file written so far is whole, the others untouched
    }
    // What the player will find: shown only when it will not play as saved.
    CheckCard(false, true);
    return saved;
}
