#pragma once

#include "app/EntryCommands.h"
#include "app/EntryEditor.h"
#include "layout/LedLayout.h"
#include "power/PowerFile.h"
#include "editor/EditorHost.h"
#include "model/FrameClipboard.h"
#include "output/NetProtocols.h"
#include "workspace/CardCheck.h"
#include "workspace/EntryList.h"
#include "workspace/IniFile.h"
#include "workspace/Placement.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include <QHash>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Answerer;
class QAction;
class QCheckBox;
class QFileInfo;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;
class AboutDialog;
class BalloonHint;
class CheckWindow;
class CheckRunner;
class SerialLink;
class CopyEntryDialog;
class EntryListView;
class MainMenus;
class MainStatusBar;
class DebugWindow;
class FrameCountDialog;
class LayoutDialog;
class ValueDialog;
class MessageBox;
class NetTargetsDialog;
class PowerDialog;
class NewEntryDialog;
class PreviewController;
class Tpm2NetSink;
class ProgressWindow;
class WriteCardWindow;

// Drop-down list that asks its owner to refill it just before it opens.
class PortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void DropDown();
};

// The main window: the workspace field, the entry list with its commands, the player settings and
// the footer. It owns every shared window and object of the program (debug window, dialogs, message box,
// serial port, progress window, about box, frame clipboard) and serves as the editors' host.
class MainWindow : public QWidget, public EditorHost, public EntryListHost {
    Q_OBJECT
public:
    // The entry-list history keeps at most this much step data (the file bytes of deleted entries); beyond
    // it the oldest steps are dropped, the newest is always kept. As much as an editor's history.
    static constexpr std::size_t EntryUndoByteBudget = std::size_t(64) << 20;

    struct OptionSet {
        // Executable whose name gives the settings file name (empty: the running executable).
        QString ExecutablePath;
        // Settings file to use instead of the one named after the executable (tests).
        QString SettingsPath;
        // Command-line arguments after the program name.
        QStringList Arguments;
        // Folder of the demo workspace opened at the first start (empty: no demo).
        QString DemoFolder;
        // Pause after each step of loading and saving, so the progress stays visible.
        int StepPauseMs = 200;
        // Typing pause after which a typed workspace path is opened.
        int TypingPauseMs = 700;
        // Folder for recovery copies of animations that could not be saved when the program was ended
        // by a signal (empty: "kelvorn/recovery" in the user's data folder).
        QString RecoveryFolder;
        // Who answers the program's questions instead of the user (null: the user); see Answerer.
        Answerer* AskUser = nullptr;
        // Bytes the steps of the entry-list history may keep (EntryUndoByteBudget; tests lower it).
        std::size_t EntryUndoBytes = EntryUndoByteBudget;
        // The manual Help > Manual opens (empty: the README installed with the program).
        QString ManualPath;
    };

    MainWindow();
    explicit MainWindow(OptionSet options);
    ~MainWindow() override;

    static QString Title();
    // The size the window opens at when no placement is stored: every control, every column and a dozen
    // entries.
    static QSize DefaultSize() { return {640, 660}; }

    // --- EditorHost
    int LedCount() const override;
    int ColorOrder() const override;
    QString WorkspaceFolder() const override;
    LedLayout Layout() const override { return m_layout; }
    PowerSetup Power() const override { return m_power; }
    FrameClipboard& Clipboard() override { return GridClipboard; }
    SerialLink& Comm() override { return *m_comm; }
    MessageBox& MsgBox() override { return *m_msgBox; }
    FrameCountDialog& FramesNum() override { return *m_framesNum; }
    ValueDialog& AskValue() override { return *m_askValue; }
    void UpdateListItem(const FileInfo& info) override;
    void SetConfigChanged() override { ConfigChanged = true; }
    QStringList NetworkTargets() const override { return m_netTargetList; }
    FrameSink& OutputSink(const QString& output) override;
    // This installation's E1.31 source identifier, generated on first use and kept in the settings.
    E131Cid E131SourceCid();
    QString EntryOutput(const QString& filePath) const override;
    void SetEntryOutput(const QString& filePath, const QString& output) override;
    std::vector<std::pair<QString, QString>> ExtraOutputs() const override;
    QString ImageImportChoices() const override { return m_imageImportChoicesText; }
    void SetImageImportChoices(const QString& choices) override;
    bool OutputPanelOpen() override;
    void SetOutputPanelOpen(bool open) override;
    EditorViews ShownViews() override;
    void SetShownViews(EditorViews views) override;
    bool PanelOnionSkin() override;
    void SetPanelOnionSkin(bool on) override;
    bool CurrentChartShown() override;
    void SetCurrentChartShown(bool shown) override;
    QString LastExportFolder() override;
    void SetLastExportFolder(const QString& folder) override;
    QString GenerateChoices() const override { return m_generateChoicesText; }
    void SetGenerateChoices(const QString& choices) override;

    // --- EntryListHost (the entry-list undo steps)
    EntryList& Entries() override { return m_entries; }
    QString EntryFolder() const override { return WorkspaceFolder(); }
    void RestoreEntry(int row, const FileInfo& info, const std::array<int, 4>& colors,
                      const QByteArray* framesIfMissing = nullptr) override;
    void DropEntry(int row) override;
    void SelectEntry(int row) override;
    void EntryListChanged() override;
    void ReportFileProblem(const QString& message) override;
    void ShowLedCount(int leds) override;
    void ShowLayout(const LedLayout& layout) override { SetWorkspaceLayout(layout); }

    // --- Controls
    QLabel* WorkspaceLabel = nullptr;
    QLineEdit* WorkspaceEdit = nullptr;
    QToolButton* BrowseButton = nullptr;
    QTreeWidget* EntryView = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* NewButton = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QCheckBox* AutoStartCheck = nullptr;
    QSpinBox* LedCountSpin = nullptr;
    QPushButton* LayoutButton = nullptr; // opens the layout dialog (EditLayout)
    QComboBox* ColorOrderCombo = nullptr;
    PortComboBox* PortCombo = nullptr;
    QPushButton* NetTargetsButton = nullptr;
    QToolButton* PlayCardButton = nullptr;
    QToolButton* AboutButton = nullptr;
    QPushButton* SaveAllButton = nullptr;
    QPushButton* CheckButton = nullptr;
    QPushButton* WriteCardButton = nullptr;
    QPushButton* ExitButton = nullptr;
    // Undo and redo of the entry list and the player settings (Ctrl+Z, Ctrl+Shift+Z); their hints name the
    // step.
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* RedoButton = nullptr;
    BalloonHint* Balloon = nullptr;
    QTimer* StartTimer = nullptr;
    // The menu bar with every command of the window (MainMenus.h) and the status bar below the footer.
    MainMenus* Menus = nullptr;
    QMenuBar* MenuBar = nullptr;
    MainStatusBar* StatusBar = nullptr;

    FrameClipboard GridClipboard;

    // Windows created with the main window, in this order.
    DebugWindow& Debug() { return *m_debug; }
    CopyEntryDialog& CopyForm() { return *m_copyForm; }
    NewEntryDialog& NewForm() { return *m_newForm; }
    ProgressWindow& SaveBar() { return *m_saveBar; }
    AboutDialog& About() { return *m_about; }
    NetTargetsDialog& NetTargets() { return *m_netTargets; }
    PowerDialog& PowerSettings() { return *m_powerDialog; }
    // Hands `ask` to the message box, the name dialogs and the frame-count dialog (null: the user answers).
    void SetAskUser(Answerer* ask);

    // --- Settings (application settings file)
    IniFile& IniMain() { return m_iniMain; }
    // Writes section "Main" from the window's current placement.
    void SavePlacement();
    // Restores the state from section "Main" at the first showing, and the frame's position unless
    // setVisible restored it before the window was created.
    void RestorePlacement();

    // --- Start and end
    void setVisible(bool visible) override;
    void OnShow();
    void Startup();
    void OnClose();
    void Quit();
    void ShowAbout();
    // Edits the network targets of live output; the list is stored when the dialog is confirmed.
    void EditNetworkTargets();
    void SetNetworkTargets(const QStringList& targets);
    // A later start of the program asked this one to come to the front.
    void BringToFront();
    // A termination signal: ends every open modal window as cancelled, then closes the program in order
    // without asking anything; animations that cannot be written go to recovery copies.
    void Terminate();
    // Writes every animation with unsaved changes. Where one cannot be written, asks whether to try
    // again or to go on without it; while terminating, writes a recovery copy instead.
    void SavePendingAnimations();
    // Writes the editor's unsaved frames (a hidden editor's too), asking again or keeping a recovery
    // copy when that fails, before its entry goes.
    void SavePendingAnimation(EntryEditor* editor);
    QString RecoveryFolder() const;

    // --- Command line, first run and recent workspaces
    // The settings file the program at `executablePath` uses (beside it, or the user's folder).
    static QString SettingsPathFor(const QString& executablePath);
    // A later start handed over its arguments: comes to the front and opens the workspace folder or
    // animation file named by the one argument.
    void OpenArguments(const QStringList& arguments);
    // Opens a workspace folder, or an animation file's folder and its entry's editor (offering to add
    // the entry when the play list does not name the file).
    void OpenPath(const QString& path);
    // The last workspaces opened, the latest first (at most 8).
    QStringList RecentWorkspaces();
    // Fills `menu` with the recent workspaces, each opening its folder.
    void FillRecentMenu(QMenu& menu);
    QString ManualPath() const { return m_options.ManualPath; }

    // --- Workspace (player configuration and entry list)
    bool ConfigChanged = false;
    QString SavedComPort;
    int SavedLedCount = 16;
    int SavedColorOrder = 0;
    bool SavedAutostart = true;
    IniFile IniWork{IniFile::TextEncoding::Latin1, false, false};

    // True while a workspace is open for writing: loaded completely since it was last entered.
    bool WorkspaceWritable() const { return m_workspaceWritable; }

    // Opens the folder in WorkspaceEdit if its text differs from the last text handled.
    void WorkspaceTextChanged();
    // Sets the field's text and handles it at once (browse button, start-up restore).
    void SetWorkSpaceText(const QString& text);
    void BrowseWorkspace();
    void LoadWorkspace();
    void ResetWorkspaceView();
    // Enables what the open workspace allows: nothing without one, editing only when its configuration
    // could not be read completely, everything otherwise.
    void UpdateWorkspaceControls();
    // Adds the entry at `row` (-1: at the end) with its editor, which loads or creates its file (or, without
    // one, holds the frames of `framesIfMissing` unsaved).
    EntryEditor* AddEntry(FileInfo info, int row = -1, const QByteArray* framesIfMissing = nullptr);
    // Adds an entry at the end as one step of the entry list's undo, named `text`.
    void AddEntryStep(const FileInfo& info, const QString& text);
    static QString NewEntryStepText(const QString& fileName);
    void RemoveEntries(int index);
    // Returns true when the configuration was written or nothing needed writing.
    bool SaveConfig(bool onlyIfChanged);
    void FillPortList();
    void RefillPorts();
    // Writes the configuration and every animation, then checks the card. True when everything was
    // written (or needed no writing).
    bool SaveAll();
    // Reads the open workspace again from disk, dropping what is listed here unsaved.
    void ReloadWorkspace();

    // --- Status bar: the open workspace, its entries, one run through the play list, the last check
    void UpdateStatus();

    // --- Entry commands
    // The play list of the open workspace; EntryView shows it.
    const EntryList& Entries() const { return m_entries; }
    EntryEditor* EditorAt(int row) const { return m_entries.Editor(row); }
    int SelectedRow() const;
    void EntryClicked(QTreeWidgetItem* item);
    void EntryDoubleClicked(QTreeWidgetItem* item);
    void SelectCurrentEntry();
    void ShowEditor(int row);
    void EditEntry();
    void DeleteEntry();
    void NewEntry();
    void CopyEntry();
    void MoveEntryUp();
    void MoveEntryDown();
    void AutoStartToggled();

    // --- Entry-list undo (MainWindowUndo.cpp)
    // The steps of the entry commands and the player settings in the open workspace; emptied when another
    // workspace is opened. At most EntryUndoLimit steps are kept, and at most OptionSet::EntryUndoBytes of
    // step data (the oldest steps go first, the newest stays).
    static constexpr int EntryUndoLimit = 100;
    QUndoStack& EntryUndo() { return *m_entryUndo; }
    // Bytes of step data the entry-list history keeps now.
    std::size_t EntryUndoBytes() const;
    void UndoEntryStep();
    void RedoEntryStep();

    // --- Card (MainWindowCard.cpp): checking the workspace as the player finds it, writing it to a card
    // Starts checking the open workspace's folder as saved, off the window's thread (a check still
    // running is dropped). The findings window shows the progress and the findings when `show`; otherwise
    // it opens with the findings when there are errors and `showErrors`, or with the progress when the
    // check takes longer than a moment.
    void CheckCard(bool show, bool showErrors);
    // What "Save all" would write that the card check and the card writer, which read the saved files,
    // would miss: "the play list and player settings", "the frames of NAME".
    QStringList UnsavedForCard() const;
    // Before the card is checked or written (`action` names it for the user): lists what is not saved
    // and offers "Save all and continue" (the default) or cancel. Returns what was saved (empty when
    // nothing needed it), or nothing when cancelled or when not everything could be saved.
    std::optional<QStringList> SaveBeforeCard(const QString& action);
    void CheckCardNow();
    void WriteCard();
    // Created on first use.
    CheckWindow& CheckForm();
    // Shows the findings window; it takes the focus only when `activate` (the user asked for it), so
    // a check that ends or shows its progress on its own never takes the keyboard away.
    void ShowCheckForm(bool activate);
    WriteCardWindow& WriteCardForm();

    // --- Strip preview and card player (MainWindowPreview.cpp)
    PreviewController& Preview() { return *m_preview; }
    // Plays the open workspace's play list into the preview as the player would.
    void PlayCard();

    // --- What the LEDs draw from the supply (MainWindowPower.cpp): the workspace's power file, read when it
    // opens (WS2812B and no supply without one), and each entry's peak current in the list.
    const PowerSetup& WorkspacePower() const { return m_power; }
    // Opens the power supply dialog; OK writes the power file and measures every entry again.
    void EditPower();
    // Shows `setup` everywhere (the entry list, the editors, the preview) without writing the file.
    void SetWorkspacePower(const PowerSetup& setup);

    // --- The workspace's layout (MainWindowWorkspace.cpp): read from its layout file when it opens, a strip
    // of the LED count without one. SetWorkspaceLayout shows `layout` everywhere (editors, preview) without
    // writing the file.
    void SetWorkspaceLayout(const LedLayout& layout);
    // Opens the layout dialog on the open workspace's layout (nothing while the workspace cannot be
    // written); its OK runs ApplyLayout.
    void EditLayout();
    // Created on first use.
    LayoutDialog& LayoutForm();
    // Writes `layout` into the workspace's layout file and shows it, as one step of the entry-list history;
    // then, with `setLedCount`, sets the workspace's LED count to the layout's (the LED count change, a
    // step of its own). A file that cannot be read or written is reported and nothing changes: false.
    bool ApplyLayout(const LedLayout& layout, bool setLedCount);

signals:
    // The main window closed: placement and settings are written, the entries removed.
    void Closed();
    // The workspace's layout changed (opening a workspace, leaving it, the layout dialog).
    void WorkspaceLayoutChanged();
    // The workspace's LED type or supply changed (opening a workspace, leaving it, the power supply dialog).
    void WorkspacePowerChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Busy;
    void BuildControls();
    RestoreDecision PlacementToRestore();
    // Moves the window's frame to the stored position (before the window exists).
    void RestorePosition();
    // Puts the controls made after BuildControls (undo, "Play card") into their row; sets the tab order
    // and the default size.
    void BuildLayout();
    void BuildUndo();
    void UpdateUndoControls();
    // Puts a step on the entry-list history within its budget.
    void PushEntryStep(EntryListCommand* step);
    // Opening a file that no entry names: adds it as an entry after asking; a name that breaks the entry
    // name rule is offered as a copy under a valid name.
    void OfferFileAsEntry(const QFileInfo& file);
    // Shows `value` in the control of `setting` and takes it as the setting (an undo or redo step).
    void ApplySetting(SettingCommand::Setting setting, const QVariant& value);
    // A player setting changed by the user: an undo step from the value shown before.
    void SettingChanged(SettingCommand::Setting setting, const QVariant& value);
    // A workspace without a layout file is a strip of its LED count: the layout shown follows the count.
    void StripFollowsLedCount();
    // The LED count changed from `before` to `after` with entries in the list: asks how their frames are
    // fitted and converts them all as one step, or shows `before` again on Cancel.
    void ConvertLedCount(int before, int after);
    void ConnectControls();
    void MoveEntry(int delta);
    void Pause(int ms);
    bool NameTaken(const QString& fileNameWithExt) const;
    // The last card check of the open workspace gives the list's marks and the status bar's result.
    void SetLastCheck(const CheckReport& report);
    void UpdateLedCountEnabled();
    void RunDeveloperMode();
    // At the start-up tick: opens the path argument, or on the very first start the demo workspace.
    // False when neither applies and the last workspace is to be opened.
    bool OpenStartArgument();
    void RememberWorkspace(const QString& folder);
    void SetUpRecentMenu();
    void CloseModalWindowsThenClose();
    void ReportRecoveredFiles();
    void SetUpPreview();
    // Keeps a dialog's remembered choices in `held` and in the settings file when they changed.
    void StoreChoices(QString& held, const QString& section, const QString& key, const QString& choices);
    // The line of an output that may include the preview, and the sink for the output given that line.
    static QString PreviewLine(const QString& output);
    FrameSink& SinkWithPreview(const QString& output, FrameSink& line);

    OptionSet m_options;
    QHBoxLayout* m_commandRow = nullptr; // Autostart, undo and redo, "Play card", network targets
    EntryList m_entries;
    EntryListView* m_entryView = nullptr; // EntryView
    QUndoStack* m_entryUndo = nullptr;
    // The player settings as last shown, the "before" of the next setting step.
    QString m_shownPort;
    int m_shownLedCount = 16;
    int m_shownColorOrder = 0;
    IniFile m_iniMain{IniFile::TextEncoding::Utf8, true, true};
    DebugWindow* m_debug = nullptr;
    CopyEntryDialog* m_copyForm = nullptr;
    MessageBox* m_msgBox = nullptr;
    NewEntryDialog* m_newForm = nullptr;
    SerialLink* m_comm = nullptr;
    ProgressWindow* m_saveBar = nullptr;
    FrameCountDialog* m_framesNum = nullptr;
    ValueDialog* m_askValue = nullptr;
    AboutDialog* m_about = nullptr;
    NetTargetsDialog* m_netTargets = nullptr;
    PowerDialog* m_powerDialog = nullptr;
    PowerSetup m_power;                     // the workspace's (WorkspacePower())
    QList<const EntryEditor*> m_stalePeaks; // entries whose peak current is to be measured again
    QTimer* m_peakTimer = nullptr;          // measures one stale entry per turn of the event loop
    // Marks `editor`'s peak (every entry's for null) to be measured again soon.
    void PeakStale(const EntryEditor* editor);
    void MeasureNextPeak();
    QStringList m_netTargetList;
    QHash<QString, QString> m_entryOutputs;
    QString m_imageImportChoicesText; // IMAGES/Import of the settings file
    QString m_generateChoicesText;    // GENERATE/Last of the settings file
    // One sender per network target used so far; kept until the end, as playbacks may still hold one.
    std::map<QString, std::unique_ptr<FrameSink>> m_netSinks;
    CheckWindow* m_checkForm = nullptr;
    CheckRunner* m_checkRunner = nullptr;
    QTimer* m_checkShowTimer = nullptr; // shows the progress of a check that takes longer than a moment
    bool m_checkShow = false;           // the running check shows its findings in any case
    bool m_checkShowErrors = false;     // the running check shows its findings when there are errors
    WriteCardWindow* m_writeCardForm = nullptr;
    LayoutDialog* m_layoutForm = nullptr;
    PreviewController* m_preview = nullptr; // a child; outlives the editors
    QTimer* m_typingTimer = nullptr;
    QString m_programFolder;
    QString m_browseFolder;
    QString m_handledWorkSpace;
    // Folder of the open configuration; empty while none is open.
    QString m_workspaceFolder;
    LedLayout m_layout; // the workspace's layout (Layout())
    // Why the open configuration could not be read completely; empty when it was.
    QString m_loadError;
    bool m_workspaceWritable = false;
    bool m_shownOnce = false;
    // The frame position restored, until the window is framed or placed otherwise (FrameCorrection).
    std::optional<QPoint> m_restoredFrame;
    bool m_positionRestored = false;
    bool m_closed = false;
    bool m_startupDone = false; // the start-up tick has restored the remembered workspace
    // Loading or "Save all" is running (they let the GUI process messages between steps): opening
    // another workspace and closing wait until it ends, so the running loop never loses its rows.
    bool m_busy = false;
    bool m_closePending = false;
    // Closing or a termination signal came during a load or save: it stops at the next step.
    bool m_abortRequested = false;
    bool m_closing = false; // OnClose is running
    bool m_terminating = false;
};

// True when a text holds a line break (CR, LF or another vertical separator), which a line of the
// settings file cannot hold.
bool HasLineBreak(const QString& text);
