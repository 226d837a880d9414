// Main window: frame, start-up, application settings, placement and closing.
#include "app/uMain.h"

#include "app/Platform.h"
#include "app/PreviewController.h"
#include "app/uAbout.h"
#include "app/uDebug.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/uCopy.h"
#include "dialogs/AskValue.h"
#include "dialogs/uFramesNum.h"
#include "dialogs/uMessageBox.h"
#include "dialogs/uNew.h"
#include "dialogs/uSaveBar.h"
#include "dialogs/NetTargetsDialog.h"
#include "output/Tpm2Net.h"
#include "output/uComm.h"
#include "workspace/IniKeys.h"
#include "workspace/Placement.h"
#include "workspace/SettingsName.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

// Emits DropDown before the list opens, so the connected cbPortDropDown can refill the entries
// that are then shown.
void TPortComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

namespace {

// Sets the object name and the accessible name and returns the widget, so creating and naming fit
// into one expression.
template <typename T> T* Named(T* widget, const QString& name, const QString& accessibleName) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// Window-state codes stored by SavePlacement: 1 normal, 2 minimized, 3 maximized.
constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;

// Size of the primary screen, or an empty size when there is no screen; passed to WritePlacement
// and ReadPlacement with the stored rectangle.
QSize DesktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// Logical DPI of the widget's screen, falling back to the primary screen and then to 96; stored
// with the placement and passed to DecideRestore.
int ScreenPixelsPerInch(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

} // namespace

// For example "Kelvorn v1.4", never "Kelvorn v1,4".
QString TMain::Title() {
    // One decimal with "." whatever the user's locale.
    return QStringLiteral("Kelvorn v%1").arg(QLocale::c().toString(1.4, 'f', 1));
}

TMain::TMain() : TMain(TOptions{}) {}

// Order matters: the controls exist before settings are read, the settings file is open before the
// secondary windows read from it, and BuildLayout comes last because it places ButUndo, ButRedo
// and ButPlayCard, which BuildControls does not create.
TMain::TMain(TOptions options) : QWidget(nullptr), m_options(std::move(options)) {
    setObjectName(QStringLiteral("Main"));
    BuildControls();

    // FormCreate
    const QString executable = m_options.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                                  : m_options.ExecutablePath;
    // Kept with a trailing slash, so file names can be appended directly; it is also the first
    // folder offered for browsing.
    m_programFolder = QFileInfo(executable).absolutePath() + QLatin1Char('/');
    m_browseFolder = m_programFolder;
    const QString settingsPath =
        m_options.SettingsPath.isEmpty() ? SettingsPathFor(executable) : m_options.SettingsPath;
    // The settings folder is created before the file is opened, so a first start has somewhere to
    // write.
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    m_iniMain.Open(settingsPath);
    QGuiApplication::setApplicationDisplayName(Title());
    setWindowTitle(QGuiApplication::applicationDisplayName());

    // The program's other windows, created hidden in this order.
    m_debug = new TDebug(this);
    // The new and copy dialogs call back into NameTaken to test a name against the entries of this
    // window.
    m_copyForm = new TCopyForm(
        BalloonHint, [this](const QString& name) { return NameTaken(name); }, this);
    m_copyForm->SetMainWindow(this);
    m_msgBox = new TMsgBox(this);
    m_msgBox->SetMainWindow(this);
    m_newForm = new TNewForm(
        BalloonHint, [this](const QString& name) { return NameTaken(name); }, this);
    m_newForm->SetMainWindow(this);
    m_comm = new TComm(this);
    // The port name is asked for on each use rather than copied, so changing the combo box needs
    // no notification.
    m_comm->SetPortNameSource([this] { return cbPort->currentText(); });
    m_saveBar = new TSaveBar(this);
    m_saveBar->SetMainWindow(this);
    m_framesNum = new TFramesNum(this);
    m_askValue = new TAskValue(this);
    m_about = new TAbout(this);
    // Called once all five dialogs it reaches exist; the network targets dialog created next is
    // not among them.
    SetAskUser(m_options.AskUser);
    m_netTargets = new TNetTargetsDialog(this);
    // Targets are numbered keys from 1 up, and reading stops at the first missing or empty one:
    // with stem1 and stem2 present but stem3 missing, two targets load and any stem4 is ignored.
    for (int i = 1;; ++i) {
        const QString target =
            m_iniMain.ReadString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i), QString());
        if (target.isEmpty())
            break;
        m_netTargetList << target;
    }
    // Keys are file paths percent-encoded by SetEntryOutput; decoding restores the path that
    // EntryOutput is queried with.
    for (const QString& key : m_iniMain.SectionKeys(IniKeys::SecOutput))
        m_entryOutputs.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key.toLatin1())),
                              m_iniMain.ReadString(IniKeys::SecOutput, key, QString()));
    m_imageImportChoicesText = m_iniMain.ReadString(IniKeys::SecImages, IniKeys::ImportChoices, QString());
    m_generateChoicesText = m_iniMain.ReadString(IniKeys::SecGenerate, IniKeys::GenerateLast, QString());

    BuildUndo();
    ConnectControls();
    SetUpRecentMenu();
    SetUpPreview();
    BuildLayout();
}

TMain::~TMain() {
    // Children outlive this part of the object; none may reach a handler of it any more.
    m_typingTimer->stop();
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Editors go first: destroying a shown editor hides it, and hiding may save through this host.
    for (int row = m_entries.Count() - 1; row >= 0; --row) {
        if (IEntryEditor* editor = EditorAt(row))
            delete editor->Window();
    }
    // Live output ends without waiting for a line that does not take its bytes; the sinks feeding the
    // preview beside a line end while the lines they write to are still alive.
    m_comm->Abandon();
    for (const auto& [target, sink] : m_netSinks)
        sink->Abandon();
    m_preview->EndLiveOutput();
    BalloonHint->CancelHint();
}

void TMain::BuildControls() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    LabWorkSpace = Named(new QLabel(QStringLiteral("Workspace"), this), QStringLiteral("LabWorkSpace"),
                         QStringLiteral("Workspace"));
    edWorkSpace = Named(new QLineEdit(this), QStringLiteral("edWorkSpace"), QStringLiteral("Workspace"));
    edWorkSpace->setAcceptDrops(false);
    LabWorkSpace->setBuddy(edWorkSpace);
    ButBrowse = Named(new QToolButton(this), QStringLiteral("ButBrowse"), QStringLiteral("Select Workspace"));
    ButBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ButBrowse->setToolTip(QStringLiteral("Select Workspace"));

    FileList = Named(new QTreeWidget(this), QStringLiteral("FileList"), QStringLiteral("Entries"));
    FileList->setColumnCount(5);
    FileList->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Frames/s"),
                               QStringLiteral("Loops"), QStringLiteral("Bright"), QStringLiteral("Stop")});
    // The widths sum to 330 pixels, which is the base of the list's minimum width below.
    const int widths[] = {120, 60, 50, 50, 50};
    int columnsWidth = 0;
    for (int c = 0; c < 5; ++c) {
        FileList->setColumnWidth(c, widths[c]);
        columnsWidth += widths[c];
    }
    // The header is fixed (no stretching, sorting or moving), so the columns keep the widths
    // summed above.
    FileList->header()->setStretchLastSection(false);
    FileList->header()->setSectionsClickable(false);
    FileList->header()->setSectionsMovable(false);
    FileList->setSortingEnabled(false);
    FileList->setRootIsDecorated(false);
    FileList->setItemsExpandable(false);
    FileList->setUniformRowHeights(true);
    FileList->setAllColumnsShowFocus(true);
    FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4;"
                                           " border-bottom: 1px solid #d4d4d4; }"
                                           "QTreeView::item:selected { background: palette(highlight);"
                                           " color: palette(highlighted-text); }"));
    // Every column stays in view beside the scroll bar a full list shows; a few rows at the least.
    FileList->setMinimumSize(columnsWidth + 2 * FileList->frameWidth() +
                                 style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FileList),
                             120);
    FileList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const auto button = [this](const QString& name, const QString& caption) {
        return Named(new QPushButton(caption, this), name, caption);
    };
    ButEdit = button(QStringLiteral("ButEdit"), QStringLiteral("Edit"));
    ButDelete = button(QStringLiteral("ButDelete"), QStringLiteral("Delete"));
    ButCopy = button(QStringLiteral("ButCopy"), QStringLiteral("Copy"));
    ButNew = button(QStringLiteral("ButNew"), QStringLiteral("New"));
    ButUp = Named(new QToolButton(this), QStringLiteral("ButUp"), QStringLiteral("Move up"));
    ButUp->setArrowType(Qt::UpArrow);
    ButUp->setToolTip(QStringLiteral("Move up"));
    ButDown = Named(new QToolButton(this), QStringLiteral("ButDown"), QStringLiteral("Move down"));
    ButDown->setArrowType(Qt::DownArrow);
    ButDown->setToolTip(QStringLiteral("Move down"));

    chkAutoStart = Named(new QCheckBox(QStringLiteral("Autostart"), this), QStringLiteral("chkAutoStart"),
                         QStringLiteral("Autostart"));

    auto* labLed = new QLabel(QStringLiteral("LED Count"), this);
    edLedCount = Named(new QSpinBox(this), QStringLiteral("edLedCount"), QStringLiteral("LED Count"));
    // Between 1 and 256 LEDs; the spin box starts at 16.
    edLedCount->setRange(1, 256);
    edLedCount->setValue(16);
    labLed->setBuddy(edLedCount);
    auto* labOrder = new QLabel(QStringLiteral("Color order"), this);
    cbColorOrder = Named(new QComboBox(this), QStringLiteral("cbColorOrder"), QStringLiteral("Color order"));
    cbColorOrder->addItems({QStringLiteral("GRB"), QStringLiteral("RGB")});
    labOrder->setBuddy(cbColorOrder);
    auto* labPort = new QLabel(QStringLiteral("COM-Port"), this);
    // A TPortComboBox, so opening its list first emits DropDown.
    cbPort = Named(new TPortComboBox(this), QStringLiteral("cbPort"), QStringLiteral("COM-Port"));
    cbPort->setMinimumContentsLength(8);
    labPort->setBuddy(cbPort);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    ButNetTargets = Named(new QPushButton(QStringLiteral("Network targets..."), this),
                          QStringLiteral("ButNetTargets"), QStringLiteral("Network targets"));
    ButNetTargets->setToolTip(QStringLiteral("Receivers of live output over the network (TPM2.net)"));

    ButAbout = Named(new QToolButton(this), QStringLiteral("ButAbout"), QStringLiteral("Info"));
    ButAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ButAbout->setToolTip(QStringLiteral("Info"));
    ButSaveAll = Named(new QPushButton(QStringLiteral("Save all"), this), QStringLiteral("ButSaveAll"),
                       QStringLiteral("Save all"));
    ButCheck = Named(new QPushButton(QStringLiteral("Check card"), this), QStringLiteral("ButCheck"),
                     QStringLiteral("Check card"));
    ButCheck->setToolTip(QStringLiteral("Check the saved workspace as the player will find it on the card"));
    ButWriteCard = Named(new QPushButton(QStringLiteral("Write to card…"), this),
                         QStringLiteral("ButWriteCard"), QStringLiteral("Write to card"));
    ButWriteCard->setToolTip(QStringLiteral("Check the workspace and copy it safely to the player's card"));
    ButExit = Named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("ButExit"),
                    QStringLiteral("Exit"));

    // The window's layout, top to bottom; the entry list takes any room beyond what the rest needs.
    // The command row gets the undo buttons and "Play card" once they exist (BuildLayout).
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    form->addWidget(LabWorkSpace);
    auto* workspaceRow = new QHBoxLayout;
    workspaceRow->setSpacing(2);
    workspaceRow->addWidget(edWorkSpace, 1);
    workspaceRow->addWidget(ButBrowse);
    form->addLayout(workspaceRow);
    form->addWidget(FileList, 1);
    auto* entryRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButEdit, ButDelete, ButCopy, ButNew})
        entryRow->addWidget(w);
    entryRow->addStretch(1);
    entryRow->addWidget(ButUp);
    entryRow->addWidget(ButDown);
    form->addLayout(entryRow);
    // Kept as a member because BuildLayout appends the undo buttons and the card and network
    // buttons after the constructor's later steps.
    m_commandRow = new QHBoxLayout;
    m_commandRow->addWidget(chkAutoStart);
    form->addLayout(m_commandRow);
    auto* settings = new QGridLayout;
    settings->setVerticalSpacing(2);
    settings->addWidget(labLed, 0, 0);
    settings->addWidget(edLedCount, 1, 0);
    settings->addWidget(labOrder, 0, 1);
    settings->addWidget(cbColorOrder, 1, 1);
    settings->addWidget(labPort, 0, 2);
    settings->addWidget(cbPort, 1, 2);
    // Only the port column stretches, so spare width goes to the port box.
    settings->setColumnStretch(2, 1);
    form->addLayout(settings);
    form->addWidget(bevel);
    auto* footer = new QHBoxLayout;
    footer->addWidget(ButAbout);
    footer->addWidget(ButCheck);
    footer->addWidget(ButWriteCard);
    footer->addStretch(1);
    footer->addWidget(ButSaveAll);
    footer->addWidget(ButExit);
    form->addLayout(footer);

    // The balloon hint floats over the window and is not in any layout; the dialogs and Startup
    // use it to show hints.
    BalloonHint = new TBalloonHint(this);
    BalloonHint->setObjectName(QStringLiteral("BalloonHint"));

    // Single-shot: FormShow arms it for 100 ms and Startup stops it, so start-up runs once after
    // the first show.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Restarted by each edit, so it fires only after a pause of TypingPauseMs (set in
    // ConnectControls).
    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
}

void TMain::BuildLayout() {
    // These buttons join the command row only here, because they are created after BuildControls
    // has run.
    m_commandRow->addWidget(ButUndo);
    m_commandRow->addWidget(ButRedo);
    m_commandRow->addStretch(1);
    m_commandRow->addWidget(ButPlayCard);
    m_commandRow->addWidget(ButNetTargets);
    // Tab follows the rows as they are shown, left to right.
    const QList<QWidget*> order{edWorkSpace, ButBrowse,     FileList,   ButEdit,      ButDelete, ButCopy,
                                ButNew,      ButUp,         ButDown,    chkAutoStart, ButUndo,   ButRedo,
                                ButPlayCard, ButNetTargets, edLedCount, cbColorOrder, cbPort,    ButAbout,
                                ButCheck,    ButWriteCard,  ButSaveAll, ButExit};
    // Each call places order[i] right after order[i-1]; the 22 widgets need 21 calls.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The default size grows to the layout's minimum where that is larger; for example, a default
    // narrower than the list's minimum width is widened.
    resize(DefaultSize().expandedTo(minimumSizeHint()));
}

void TMain::ConnectControls() {
    connect(Timer1, &QTimer::timeout, this, &TMain::Startup);
    connect(ButExit, &QPushButton::clicked, this, &TMain::ButExitClick);
    connect(ButAbout, &QToolButton::clicked, this, &TMain::ButAboutClick);
    connect(ButNetTargets, &QPushButton::clicked, this, &TMain::ButNetTargetsClick);

    // A typed path is opened once typing pauses, on Enter or on leaving the field, never per keystroke.
    m_typingTimer->setInterval(m_options.TypingPauseMs);
    connect(edWorkSpace, &QLineEdit::textEdited, this, [this] { m_typingTimer->start(); });
    connect(m_typingTimer, &QTimer::timeout, this, &TMain::edWorkSpaceChange);
    // Both the pause timer and editingFinished call edWorkSpaceChange, so a pause followed by
    // Enter calls it again with the same text.
    connect(edWorkSpace, &QLineEdit::editingFinished, this, &TMain::edWorkSpaceChange);
    connect(ButBrowse, &QToolButton::clicked, this, &TMain::ButBrowseClick);
    connect(cbPort, &TPortComboBox::DropDown, this, &TMain::cbPortDropDown);
    connect(ButSaveAll, &QPushButton::clicked, this, &TMain::ButSaveAllClick);
    connect(ButCheck, &QPushButton::clicked, this, &TMain::ButCheckClick);
    connect(ButWriteCard, &QPushButton::clicked, this, &TMain::ButWriteCardClick);

    ConnectEntryView();
    connect(FileList, &QTreeWidget::itemChanged, this, &TMain::FileListItemClick);
    connect(FileList, &QTreeWidget::itemDoubleClicked, this, &TMain::FileListItemDblClick);
    connect(FileList, &QTreeWidget::itemSelectionChanged, this, &TMain::FileListSelectItem);
    FileList->installEventFilter(this);
    connect(ButEdit, &QPushButton::clicked, this, &TMain::ButEditClick);
    connect(ButDelete, &QPushButton::clicked, this, &TMain::ButDeleteClick);
    connect(ButNew, &QPushButton::clicked, this, &TMain::ButNewClick);
    connect(ButCopy, &QPushButton::clicked, this, &TMain::ButCopyClick);
    connect(ButUp, &QToolButton::clicked, this, &TMain::ButUpClick);
    connect(ButDown, &QToolButton::clicked, this, &TMain::ButDownClick);
    connect(chkAutoStart, &QCheckBox::toggled, this, &TMain::chkAutoStartClick);
}

void TMain::setVisible(bool visible) {
    // The position goes to the platform before the window exists, so it is taken as the frame's.
    if (visible && !m_positionRestored && !testAttribute(Qt::WA_WState_Created))
        RestorePosition();
    QWidget::setVisible(visible);
}

void TMain::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, for example when un-minimizing; only the
    // first show the program requests restores placement and starts up.
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        RestorePlacement();
        FormShow();
    }
    QWidget::showEvent(event);
}

void TMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // m_restoredFrame holds the frame position from RestorePosition until the one correction has
    // been tried.
    if (!m_restoredFrame)
        return;
    const QPoint wanted = *m_restoredFrame;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame != client || client.topLeft() != wanted)
        m_restoredFrame.reset(); // framed, or placed otherwise since: at most one correction
    // FrameCorrection compares the wanted frame position with the current frame and client
    // rectangles; only the position changes, and the client size stays.
    if (const std::optional<QPoint> corrected = FrameCorrection(wanted, frame, client))
        setGeometry(QRect(*corrected, client.size()));
}

void TMain::FormShow() {
    RunDeveloperMode();
    ResetWorkspaceView();
    // 100 ms lets the event loop show the window before Startup runs.
    Timer1->setInterval(100);
    Timer1->start();
}

// Acts only when the single start argument equals the configured DevCode value and a top-level
// window of the named class exists; it then shows the debug window and copies the running
// executable into dist/ under the current folder.
void TMain::RunDeveloperMode() {
    const QString code =
        m_iniMain.ReadString(IniKeys::SecConfig, QStringLiteral("DevCode"), QStringLiteral("3524613"));
    if (m_options.Arguments.size() != 1 || m_options.Arguments.front() != code ||
        !Platform::TopLevelWindowClassExists(QStringLiteral("TAPPBUILDER")))
        return;
    m_debug->show();
    const QString executable = m_options.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                                  : m_options.ExecutablePath;
    const QString target =
        QDir::current().filePath(QStringLiteral("dist/") + Platform::DeveloperCopyName(executable));
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    QFile::copy(executable, target); // failures are not reported
}

void TMain::Startup() {
    Timer1->stop();
    // From here on, FormClose may store the workspace field; before this the remembered path stays
    // in the settings.
    m_startupDone = true;
    GridClipboard.Enabled = false;
    // A settings read error found in the constructor is reported here, once the window is visible.
    if (!m_iniMain.ReadError().isEmpty())
        ReportFileError(
            *m_msgBox, QStringLiteral("Unable to open File!\r\n%1\r\nSettings are not saved in this session.")
                           .arg(m_iniMain.ReadError()));
    ReportRecoveredFiles();
    // A workspace or file named at start takes precedence: the remembered workspace is then not
    // loaded.
    if (OpenStartArgument())
        return;
    SetWorkSpaceText(m_iniMain.ReadString(IniKeys::SecConfig, IniKeys::WorkSpace, QString()));
    if (edWorkSpace->text().isEmpty())
        BalloonHint->ShowAt(edWorkSpace, QStringLiteral("INFO"), TBalloonHint::Icon::Info,
                            QStringLiteral("Enter Workspace directory"), TBalloonHint::Anchor::BelowLeft);
}

// Counts every character that Unicode treats as a line or paragraph break (LF, CR, VT, FF, U+0085,
// U+2028, U+2029), since any of them would split a stored one-line value.
bool HasLineBreak(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return true;
    return false;
}

void TMain::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The running load or save stops at its next step (within a second); the close follows.
        m_abortRequested = true;
        // The event is ignored; m_closePending records that a close was asked for while busy.
        m_closePending = true;
        event->ignore();
        return;
    }
    // m_closed lets the saving and the Closed signal happen once, even if close events repeat;
    // main turns Closed into a queued quit.
    if (!m_closed) {
        SavePlacement();
        FormClose();
        m_closed = true;
        emit Closed();
    }
    // Accepted on repeats too, so the window can still close after the work is done.
    event->accept();
    QWidget::closeEvent(event);
}

void TMain::FormClose() {
    m_typingTimer->stop();
    m_closing = true;
    // Unsaved animations are saved while the rows still exist, because SavePendingAnimations
    // reaches editors through EditorAt before RemoveEntries clears them.
    SavePendingAnimations();
    // The open workspace is written and closed even when the field has been cleared meanwhile.
    if (IniWork.IsOpen()) {
        SaveConfig(true);
        RemoveEntries(-1);
    }
    // The settings version is written at each close.
    m_iniMain.WriteInteger(IniKeys::SecConfig, IniKeys::Version, IniKeys::SettingsVersion);
    // Closed before the start-up tick restored the remembered workspace: keep it rather than store "".
    // A path with a line break was never opened and cannot be stored as one line.
    if (m_startupDone && !HasLineBreak(edWorkSpace->text()))
        m_iniMain.WriteString(IniKeys::SecConfig, IniKeys::WorkSpace, edWorkSpace->text());
}

namespace {
const QString RecoveryListName = QStringLiteral("recovered.txt");
}

// A folder given in the options takes precedence; otherwise it is kelvorn/recovery under the
// user's generic data location.
QString TMain::RecoveryFolder() const {
    if (!m_options.RecoveryFolder.isEmpty())
        return m_options.RecoveryFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kelvorn/recovery");
}

void TMain::SavePendingAnimations() {
    for (int row = 0; row < m_entries.Count(); ++row)
        SavePendingAnimation(EditorAt(row));
}

// Loops until the animation is saved or given up. While terminating, a failed save writes a
// recovery copy and ends; otherwise the user chooses between retrying and discarding the changes.
void TMain::SavePendingAnimation(IEntryEditor* editor) {
    if (!editor || !editor->IsModified())
        return;
    const QString path = editor->Info().FilePath;
    for (;;) {
        if (editor->SaveFile()) { // reports its own failure, with the reason
            editor->DiscardChanges();
            break;
        }
        if (m_terminating) {
            // Nobody can answer: the frames go to a recovery copy, named at the next start.
            const QString folder = RecoveryFolder();
            QDir().mkpath(folder);
            // The copy is named from a yyyyMMdd-HHmmss timestamp, a dash and the original file
            // name, so failures of the same file within different seconds get separate copies.
            const QString copy = folder + QLatin1Char('/') +
                                 QStringLiteral("%1-%2").arg(
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                     QFileInfo(path).fileName());
            const QString copyError = editor->SaveCopy(copy);
            QFile list(folder + QLatin1Char('/') + RecoveryListName);
            // The line "copy<TAB>original" is appended only when the copy was written;
            // ReportRecoveredFiles accepts exactly these two fields.
            if (copyError.isEmpty() && list.open(QIODevice::Append | QIODevice::Text))
                list.write((copy + QStringLiteral("\t") + path + QLatin1Char('\n')).toUtf8());
            // Written to stderr, because no dialog can be answered while terminating.
            std::fprintf(stderr, "kelvorn: %s could not be saved; %s\n", qPrintable(path),
                         copyError.isEmpty() ? qPrintable(QStringLiteral("its frames were kept in ") + copy)
                                             : "no recovery copy could be written either");
            editor->DiscardChanges();
            break;
        }
        const int answer = m_msgBox->ShowMsg(
            QStringLiteral("The animation could not be saved:\r\n%1\r\n\r\n"
                           "Try again? \"No\" goes on without saving it: its changes are lost.")
                .arg(QDir::toNativeSeparators(path)),
            MsgKind::Warning, QStringLiteral("NOT SAVED"), MsgButton::Yes | MsgButton::No, true, QString());
        // Any answer other than Yes, including closing the box, discards the changes.
        if (answer != MsgResult::Yes) {
            editor->DiscardChanges();
            break;
        }
    }
}

// Shows at most ten recovered copies, each with its original path beneath; lines without exactly
// one tab are skipped, and the list file is removed even when none was usable.
void TMain::ReportRecoveredFiles() {
    QFile list(RecoveryFolder() + QLatin1Char('/') + RecoveryListName);
    if (!list.exists() || !list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList lines;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            lines << QStringLiteral("%1\r\n    (was %2)")
                         .arg(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        if (lines.size() >= 10)
            break;
    }
    list.close();
    list.remove(); // each copy is named once; the copies themselves stay until the user removes them
    if (lines.isEmpty())
        return;
    m_msgBox->ShowMsg(QStringLiteral("Kelvorn was ended while animations could not be saved.\r\n"
                                     "Their frames were kept in:\r\n%1\r\n\r\n"
                                     "Copy a file back into its workspace to use it.")
                          .arg(lines.join(QStringLiteral("\r\n"))),
                      MsgKind::Information, QStringLiteral("RECOVERY"), MsgButton::Ok, false, QString());
}

// Does nothing once the window has closed. m_terminating makes SavePendingAnimation write recovery
// copies instead of asking.
void TMain::Terminate() {
    if (m_closed)
        return;
    m_terminating = true;
    SetClosingDown(true);
    CloseModalWindowsThenClose();
}

void TMain::CloseModalWindowsThenClose() {
    // Each modal window ends as cancelled; its caller's loop returns once this handler has returned,
    // so the close waits for a turn of the event loop without any modal window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // At most 32 modal windows per pass, so a window that reopens at once cannot keep this
        // loop running; any left are handled on the next pass.
        for (int guard = 0; modal && guard < 32; ++guard, modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
            else
                modal->close();
        }
        // Tried again after the event loop has turned, because the cancelled dialogs' exec loops
        // return only after this handler returns.
        QTimer::singleShot(0, this, &TMain::CloseModalWindowsThenClose);
        return;
    }
    close();
}

void TMain::ButExitClick() {
    close();
}

void TMain::ButAboutClick() {
    m_about->exec();
}

void TMain::ButNetTargetsClick() {
    // The dialog starts from the current list each time; the targets are replaced only when it is
    // accepted.
    m_netTargets->SetTargets(m_netTargetList);
    if (m_netTargets->exec() == QDialog::Accepted)
        SetNetworkTargets(m_netTargets->Targets());
}

// Open editors are told first, so their output choices list the new targets. The network section
// is then rewritten, numbered from 1 without gaps, which matches the read loop in the constructor.
void TMain::SetNetworkTargets(const QStringList& targets) {
    m_netTargetList = targets;
    for (int row = 0; row < m_entries.Count(); ++row)
        if (IEntryEditor* editor = EditorAt(row))
            editor->OutputChoicesChanged();
    m_iniMain.Update([&](TIniImage& image) {
        image.EraseSection(IniKeys::SecNetwork);
        for (int i = 0; i < targets.size(); ++i)
            image.WriteString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i + 1),
                              targets[i]);
    });
}

// A line found in the network target list gets its own TPM2.net sink, created on first use and
// kept in m_netSinks for later calls; an empty or unlisted line goes to m_comm.
TFrameSink& TMain::OutputSink(const QString& output) {
    // The preview window alone or beside a line (uMain_Preview.cpp) routes through the line's sink.
    const QString line = PreviewLine(output);
    TFrameSink* sink = m_comm;
    if (!line.isEmpty() && m_netTargetList.contains(line)) {
        std::unique_ptr<TTpm2NetSink>& net = m_netSinks[line];
        if (!net) {
            net = std::make_unique<TTpm2NetSink>();
            net->SetTarget(line);
        }
        sink = net.get();
    }
    return PreviewSink(output, *sink);
}

QString TMain::EntryOutput(const QString& filePath) const {
    // Empty when no output is stored for the path.
    return m_entryOutputs.value(filePath);
}

void TMain::SetEntryOutput(const QString& filePath, const QString& output) {
    // An unchanged value writes nothing; an empty output removes the entry instead of storing an
    // empty one.
    if (m_entryOutputs.value(filePath) == output)
        return;
    if (output.isEmpty())
        m_entryOutputs.remove(filePath);
    else
        m_entryOutputs.insert(filePath, output);
    // The section is erased and rewritten whole, so removed entries leave the file; keys are the
    // UTF-8 paths percent-encoded into Latin-1, which the constructor decodes.
    m_iniMain.Update([&](TIniImage& image) {
        image.EraseSection(IniKeys::SecOutput);
        for (auto it = m_entryOutputs.cbegin(); it != m_entryOutputs.cend(); ++it)
            image.WriteString(IniKeys::SecOutput, QString::fromLatin1(it.key().toUtf8().toPercentEncoding()),
                              it.value());
    });
}

// The same answer source goes to each of the five dialogs that ask the user something.
void TMain::SetAskUser(IAskUser* ask) {
    m_msgBox->SetAskUser(ask);
    m_newForm->SetAskUser(ask);
    m_copyForm->SetAskUser(ask);
    m_framesNum->SetAskUser(ask);
    m_askValue->SetAskUser(ask);
}

void TMain::SetImageImportChoices(const QString& choices) {
    StoreChoices(m_imageImportChoicesText, IniKeys::SecImages, IniKeys::ImportChoices, choices);
}

bool TMain::OutputPanelOpen() {
    // A missing value reads as "1"; any stored value other than "0" counts as open.
    return m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::OutputPanelOpen, QStringLiteral("1")) !=
           QLatin1String("0");
}

void TMain::SetOutputPanelOpen(bool open) {
    // Compared with the stored value, so an unchanged state writes nothing.
    if (open == OutputPanelOpen())
        return;
    m_iniMain.Update([&](TIniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::OutputPanelOpen,
                          open ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

QString TMain::LastExportFolder() {
    return m_iniMain.ReadString(IniKeys::SecPreview, IniKeys::ExportFolder, QString());
}

void TMain::SetLastExportFolder(const QString& folder) {
    m_iniMain.Update(
        [&](TIniImage& image) { image.WriteString(IniKeys::SecPreview, IniKeys::ExportFolder, folder); });
}

void TMain::SetGenerateChoices(const QString& choices) {
    StoreChoices(m_generateChoicesText, IniKeys::SecGenerate, IniKeys::GenerateLast, choices);
}

// The held copy is compared first, so repeating the same choices writes nothing; it is updated
// before the write.
void TMain::StoreChoices(QString& held, const QString& section, const QString& key, const QString& choices) {
    if (choices == held)
        return;
    held = choices;
    m_iniMain.Update([&](TIniImage& image) { image.WriteString(section, key, choices); });
}

void TMain::BringToFront() {
    // A minimized window is restored first; raise and activateWindow then bring it forward.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMain::SavePlacement() {
    TWindowPlacement placement;
    placement.ShowCmd = isMinimized() ? ShowMinimized : isMaximized() ? ShowMaximized : ShowNormal;
    placement.PixelsPerInch = ScreenPixelsPerInch(this);
    const QRect frame = frameGeometry();
    // Stored as left, top, right, bottom with right = left + width; for example, a frame at
    // (10,20) of 800x600 gives 10,20,810,620.
    placement.NormPos = {frame.left(), frame.top(), frame.left() + frame.width(),
                         frame.top() + frame.height()};
    WritePlacement(m_iniMain, placement, DesktopSize());
}

TRestoreDecision TMain::RestoreDecision() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    // All current screen rectangles go to DecideRestore along with the stored placement and the
    // current DPI.
    return DecideRestore(ReadPlacement(m_iniMain.Image(), DesktopSize()), ScreenPixelsPerInch(this), screens);
}

void TMain::RestorePosition() {
    m_positionRestored = true;
    const TRestoreDecision decision = RestoreDecision();
    // Without an applicable position, the window keeps the placement the platform gives it.
    if (!decision.ApplyPosition)
        return;
    // Before the window exists the position is the frame's; once it exists, the frame margins known
    // then convert it.
    move(decision.Position);
    // Remembered so that moveEvent can correct the position once the frame margins are known.
    m_restoredFrame = decision.Position;
}

void TMain::RestorePlacement() {
    // Positions now if setVisible did not, for example when the native window already existed.
    if (!m_positionRestored)
        RestorePosition();
    const TRestoreDecision decision = RestoreDecision();
    // Only the minimized and maximized flags are added or removed; other state flags are kept, and
    // any other decision leaves the state alone.
    if (decision.State == TShowState::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (decision.State == TShowState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (decision.State == TShowState::Normal)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
