// Main window: frame, start-up, application settings, placement and closing.
#include "app/MainWindow.h"

#include "app/EntryListView.h"
#include "app/MainMenus.h"
#include "app/MainStatusBar.h"
#include "app/Platform.h"
#include "app/PreviewController.h"
#include "app/AboutDialog.h"
#include "app/DebugWindow.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/NetTargetsDialog.h"
#include "dialogs/ThemeIcon.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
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
#include <QMenuBar>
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

void PortComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

namespace {

template <typename T> T* Named(T* widget, const QString& name, const QString& accessibleName) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;

QSize DesktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

int ScreenPixelsPerInch(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

} // namespace

QString MainWindow::Title() {
    // One decimal with "." whatever the user's locale.
    return QStringLiteral("Kelvorn v%1").arg(QLocale::c().toString(1.4, 'f', 1));
}

MainWindow::MainWindow() : MainWindow(OptionSet{}) {}

MainWindow::MainWindow(OptionSet options) : QWidget(nullptr), m_options(std::move(options)) {
    setObjectName(QStringLiteral("Main"));
    BuildControls();

    // OnCreate
    const QString executable = m_options.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                                  : m_options.ExecutablePath;
    m_programFolder = QFileInfo(executable).absolutePath() + QLatin1Char('/');
    m_browseFolder = m_programFolder;
    const QString settingsPath =
        m_options.SettingsPath.isEmpty() ? SettingsPathFor(executable) : m_options.SettingsPath;
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    m_iniMain.Open(settingsPath);
    QGuiApplication::setApplicationDisplayName(Title());
    setWindowTitle(QGuiApplication::applicationDisplayName());

    // The program's other windows, created hidden in this order.
    m_debug = new DebugWindow(this);
    m_copyForm = new CopyEntryDialog(
        Balloon, [this](const QString& name) { return NameTaken(name); }, this);
    m_copyForm->SetMainWindow(this);
    m_msgBox = new MessageBox(this);
    m_msgBox->SetMainWindow(this);
    m_newForm = new NewEntryDialog(
        Balloon, [this](const QString& name) { return NameTaken(name); }, this);
    m_newForm->SetMainWindow(this);
    m_comm = new SerialLink(this);
    m_comm->SetPortNameSource([this] { return PortCombo->currentText(); });
    m_saveBar = new ProgressWindow(this);
    m_saveBar->SetMainWindow(this);
    m_framesNum = new FrameCountDialog(this);
    m_askValue = new ValueDialog(this);
    m_about = new AboutDialog(this);
    SetAskUser(m_options.AskUser);
    m_netTargets = new NetTargetsDialog(this);
    for (int i = 1;; ++i) {
        const QString target =
            m_iniMain.ReadString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i), QString());
        if (target.isEmpty())
            break;
        m_netTargetList << target;
    }
    for (const QString& key : m_iniMain.SectionKeys(IniKeys::SecOutput))
        m_entryOutputs.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key.toLatin1())),
                              m_iniMain.ReadString(IniKeys::SecOutput, key, QString()));
    m_imageImportChoicesText = m_iniMain.ReadString(IniKeys::SecImages, IniKeys::ImportChoices, QString());
    m_generateChoicesText = m_iniMain.ReadString(IniKeys::SecGenerate, IniKeys::GenerateLast, QString());

    BuildUndo();
    ConnectControls();
    SetUpRecentMenu();
    SetUpPreview();
    Menus = new MainMenus(*this);
    MenuBar = Menus->MenuBar;
    BuildLayout();
    UpdateStatus();
}

MainWindow::~MainWindow() {
    // Children outlive this part of the object; none may reach a handler of it any more.
    m_typingTimer->stop();
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Editors go first: destroying a shown editor hides it, and hiding may save through this host.
    for (int row = m_entries.Count() - 1; row >= 0; --row) {
        if (EntryEditor* editor = EditorAt(row))
            delete editor->Window();
    }
    // Live output ends without waiting for a line that does not take its bytes; the sinks feeding the
    // preview beside a line end while the lines they write to are still alive.
    m_comm->Abandon();
    for (const auto& [target, sink] : m_netSinks)
        sink->Abandon();
    m_preview->EndLiveOutput();
    Balloon->CancelHint();
}

void MainWindow::BuildControls() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    WorkspaceLabel = Named(new QLabel(QStringLiteral("Workspace"), this), QStringLiteral("WorkspaceLabel"),
                           QStringLiteral("Workspace"));
    WorkspaceEdit = Named(new QLineEdit(this), QStringLiteral("WorkspaceEdit"), QStringLiteral("Workspace"));
    WorkspaceEdit->setAcceptDrops(false);
    WorkspaceLabel->setBuddy(WorkspaceEdit);
    BrowseButton =
        Named(new QToolButton(this), QStringLiteral("BrowseButton"), QStringLiteral("Select Workspace"));
    BrowseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BrowseButton->setToolTip(QStringLiteral("Select Workspace"));

    m_entryView =
        Named(new EntryListView(m_entries, this), QStringLiteral("EntryView"), QStringLiteral("Entries"));
    EntryView = m_entryView;

    const auto button = [this](const QString& name, const QString& caption) {
        return Named(new QPushButton(caption, this), name, caption);
    };
    EditButton = button(QStringLiteral("EditButton"), QStringLiteral("Edit"));
    DeleteButton = button(QStringLiteral("DeleteButton"), QStringLiteral("Delete"));
    CopyButton = button(QStringLiteral("CopyButton"), QStringLiteral("Copy"));
    NewButton = button(QStringLiteral("NewButton"), QStringLiteral("New"));
    UpButton = Named(new QToolButton(this), QStringLiteral("UpButton"), QStringLiteral("Move up"));
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setToolTip(QStringLiteral("Move up"));
    DownButton = Named(new QToolButton(this), QStringLiteral("DownButton"), QStringLiteral("Move down"));
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setToolTip(QStringLiteral("Move down"));

    AutoStartCheck = Named(new QCheckBox(QStringLiteral("Autostart"), this), QStringLiteral("AutoStartCheck"),
                           QStringLiteral("Autostart"));

    auto* labLed = new QLabel(QStringLiteral("LED Count"), this);
    LedCountSpin = Named(new QSpinBox(this), QStringLiteral("LedCountSpin"), QStringLiteral("LED Count"));
    LedCountSpin->setRange(1, 256);
    LedCountSpin->setValue(16);
    labLed->setBuddy(LedCountSpin);
    auto* labOrder = new QLabel(QStringLiteral("Color order"), this);
    ColorOrderCombo =
        Named(new QComboBox(this), QStringLiteral("ColorOrderCombo"), QStringLiteral("Color order"));
    ColorOrderCombo->addItems({QStringLiteral("GRB"), QStringLiteral("RGB")});
    labOrder->setBuddy(ColorOrderCombo);
    auto* labPort = new QLabel(QStringLiteral("COM-Port"), this);
    PortCombo = Named(new PortComboBox(this), QStringLiteral("PortCombo"), QStringLiteral("COM-Port"));
    PortCombo->setMinimumContentsLength(8);
    labPort->setBuddy(PortCombo);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    NetTargetsButton = Named(new QPushButton(QStringLiteral("Network targets..."), this),
                             QStringLiteral("NetTargetsButton"), QStringLiteral("Network targets"));
    NetTargetsButton->setToolTip(QStringLiteral("Receivers of live output over the network (TPM2.net)"));

    AboutButton = Named(new QToolButton(this), QStringLiteral("AboutButton"), QStringLiteral("Info"));
    AboutButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    AboutButton->setToolTip(QStringLiteral("Info"));
    SaveAllButton = Named(new QPushButton(QStringLiteral("Save all"), this), QStringLiteral("SaveAllButton"),
                          QStringLiteral("Save all"));
    CheckButton = Named(new QPushButton(QStringLiteral("Check card"), this), QStringLiteral("CheckButton"),
                        QStringLiteral("Check card"));
    CheckButton->setToolTip(
        QStringLiteral("Check the saved workspace as the player will find it on the card"));
    WriteCardButton = Named(new QPushButton(QStringLiteral("Write to card…"), this),
                            QStringLiteral("WriteCardButton"), QStringLiteral("Write to card"));
    WriteCardButton->setToolTip(
        QStringLiteral("Check the workspace and copy it safely to the player's card"));
    ExitButton = Named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("ExitButton"),
                       QStringLiteral("Exit"));

    const std::pair<QAbstractButton*, const char*> icons[] = {
        {EditButton, "document-edit"},      {DeleteButton, "edit-delete"},
        {CopyButton, "edit-copy"},          {NewButton, "document-new"},
        {SaveAllButton, "document-save"},   {CheckButton, "tools-check-spelling"},
        {WriteCardButton, "media-flash"},   {ExitButton, "application-exit"},
        {NetTargetsButton, "network-wired"}};
    for (const auto& [b, icon] : icons)
        b->setIcon(ThemeIcon(QLatin1String(icon)));

    // The window's layout, top to bottom: the menu bar (BuildLayout), the controls, the status bar. The
    // entry list takes any room beyond what the rest needs. The command row gets the undo buttons and
    // "Play card" once they exist (BuildLayout).
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    auto* form = new QVBoxLayout;
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    frame->addLayout(form, 1);
    form->addWidget(WorkspaceLabel);
    auto* workspaceRow = new QHBoxLayout;
    workspaceRow->setSpacing(2);
    workspaceRow->addWidget(WorkspaceEdit, 1);
    workspaceRow->addWidget(BrowseButton);
    form->addLayout(workspaceRow);
    form->addWidget(EntryView, 1);
    auto* entryRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{EditButton, DeleteButton, CopyButton, NewButton})
        entryRow->addWidget(w);
    entryRow->addStretch(1);
    entryRow->addWidget(UpButton);
    entryRow->addWidget(DownButton);
    form->addLayout(entryRow);
    m_commandRow = new QHBoxLayout;
    m_commandRow->addWidget(AutoStartCheck);
    form->addLayout(m_commandRow);
    auto* settings = new QGridLayout;
    settings->setVerticalSpacing(2);
    settings->addWidget(labLed, 0, 0);
    settings->addWidget(LedCountSpin, 1, 0);
    settings->addWidget(labOrder, 0, 1);
    settings->addWidget(ColorOrderCombo, 1, 1);
    settings->addWidget(labPort, 0, 2);
    settings->addWidget(PortCombo, 1, 2);
    settings->setColumnStretch(2, 1);
    form->addLayout(settings);
    form->addWidget(bevel);
    auto* footer = new QHBoxLayout;
    footer->addWidget(AboutButton);
    footer->addWidget(CheckButton);
    footer->addWidget(WriteCardButton);
    footer->addStretch(1);
    footer->addWidget(SaveAllButton);
    footer->addWidget(ExitButton);
    form->addLayout(footer);
    StatusBar = new MainStatusBar(this);
    frame->addWidget(StatusBar);

    Balloon = new BalloonHint(this);
    Balloon->setObjectName(QStringLiteral("Balloon"));

    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setSingleShot(true);
    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
}

void MainWindow::BuildLayout() {
    layout()->setMenuBar(MenuBar);
    m_commandRow->addWidget(UndoButton);
    m_commandRow->addWidget(RedoButton);
    m_commandRow->addStretch(1);
    m_commandRow->addWidget(PlayCardButton);
    m_commandRow->addWidget(NetTargetsButton);
    // Tab follows the rows as they are shown, left to right.
    const QList<QWidget*> order{
        WorkspaceEdit,  BrowseButton,     EntryView,     EditButton,      DeleteButton, CopyButton,
        NewButton,      UpButton,         DownButton,    AutoStartCheck,  UndoButton,   RedoButton,
        PlayCardButton, NetTargetsButton, LedCountSpin,  ColorOrderCombo, PortCombo,    AboutButton,
        CheckButton,    WriteCardButton,  SaveAllButton, ExitButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(DefaultSize().expandedTo(minimumSizeHint()));
}

void MainWindow::ConnectControls() {
    connect(StartTimer, &QTimer::timeout, this, &MainWindow::Startup);
    connect(ExitButton, &QPushButton::clicked, this, &MainWindow::Quit);
    connect(AboutButton, &QToolButton::clicked, this, &MainWindow::ShowAbout);
    connect(NetTargetsButton, &QPushButton::clicked, this, &MainWindow::EditNetworkTargets);

    // A typed path is opened once typing pauses, on Enter or on leaving the field, never per keystroke.
    m_typingTimer->setInterval(m_options.TypingPauseMs);
    connect(WorkspaceEdit, &QLineEdit::textEdited, this, [this] { m_typingTimer->start(); });
    connect(m_typingTimer, &QTimer::timeout, this, &MainWindow::WorkspaceTextChanged);
    connect(WorkspaceEdit, &QLineEdit::editingFinished, this, &MainWindow::WorkspaceTextChanged);
    connect(BrowseButton, &QToolButton::clicked, this, &MainWindow::BrowseWorkspace);
    connect(PortCombo, &PortComboBox::DropDown, this, &MainWindow::RefillPorts);
    connect(SaveAllButton, &QPushButton::clicked, this, &MainWindow::SaveAll);
    connect(CheckButton, &QPushButton::clicked, this, &MainWindow::CheckCardNow);
    connect(WriteCardButton, &QPushButton::clicked, this, &MainWindow::WriteCard);

    for (const auto signal : {&EntryList::RowInserted, &EntryList::RowRemoved, &EntryList::RowChanged})
        connect(&m_entries, signal, this, &MainWindow::UpdateStatus);
    connect(&m_entries, &EntryList::RowMoved, this, &MainWindow::UpdateStatus);
    connect(EntryView, &QTreeWidget::itemChanged, this, &MainWindow::EntryClicked);
    connect(EntryView, &QTreeWidget::itemDoubleClicked, this, &MainWindow::EntryDoubleClicked);
    connect(EntryView, &QTreeWidget::itemSelectionChanged, this, &MainWindow::SelectCurrentEntry);
    EntryView->installEventFilter(this);
    connect(EditButton, &QPushButton::clicked, this, &MainWindow::EditEntry);
    connect(DeleteButton, &QPushButton::clicked, this, &MainWindow::DeleteEntry);
    connect(NewButton, &QPushButton::clicked, this, &MainWindow::NewEntry);
    connect(CopyButton, &QPushButton::clicked, this, &MainWindow::CopyEntry);
    connect(UpButton, &QToolButton::clicked, this, &MainWindow::MoveEntryUp);
    connect(DownButton, &QToolButton::clicked, this, &MainWindow::MoveEntryDown);
    connect(AutoStartCheck, &QCheckBox::toggled, this, &MainWindow::AutoStartToggled);
}

void MainWindow::setVisible(bool visible) {
    // The position goes to the platform before the window exists, so it is taken as the frame's.
    if (visible && !m_positionRestored && !testAttribute(Qt::WA_WState_Created))
        RestorePosition();
    QWidget::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        RestorePlacement();
        OnShow();
    }
    QWidget::showEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!m_restoredFrame)
        return;
    const QPoint wanted = *m_restoredFrame;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame != client || client.topLeft() != wanted)
        m_restoredFrame.reset(); // framed, or placed otherwise since: at most one correction
    if (const std::optional<QPoint> corrected = FrameCorrection(wanted, frame, client))
        setGeometry(QRect(*corrected, client.size()));
}

void MainWindow::OnShow() {
    RunDeveloperMode();
    ResetWorkspaceView();
    StartTimer->setInterval(100);
    StartTimer->start();
}

void MainWindow::RunDeveloperMode() {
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
    QFile::remove(target);
    QFile::copy(executable, target); // failures are not reported
}

void MainWindow::Startup() {
    StartTimer->stop();
    m_startupDone = true;
    GridClipboard.Enabled = false;
    if (!m_iniMain.ReadError().isEmpty())
        ReportFileError(
            *m_msgBox, QStringLiteral("Unable to open File!\r\n%1\r\nSettings are not saved in this session.")
                           .arg(m_iniMain.ReadError()));
    ReportRecoveredFiles();
    if (OpenStartArgument())
        return;
    SetWorkSpaceText(m_iniMain.ReadString(IniKeys::SecConfig, IniKeys::WorkSpace, QString()));
    if (WorkspaceEdit->text().isEmpty())
        Balloon->ShowAt(WorkspaceEdit, QStringLiteral("INFO"), BalloonHint::Icon::Info,
                        QStringLiteral("Enter Workspace directory"), BalloonHint::Anchor::BelowLeft);
}

bool HasLineBreak(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return true;
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The running load or save stops at its next step (within a second); the close follows.
        m_abortRequested = true;
        m_closePending = true;
        event->ignore();
        return;
    }
    if (!m_closed) {
        SavePlacement();
        OnClose();
        m_closed = true;
        emit Closed();
    }
    event->accept();
    QWidget::closeEvent(event);
}

void MainWindow::OnClose() {
    m_typingTimer->stop();
    m_closing = true;
    SavePendingAnimations();
    // The open workspace is written and closed even when the field has been cleared meanwhile.
    if (IniWork.IsOpen()) {
        SaveConfig(true);
        RemoveEntries(-1);
    }
    m_iniMain.WriteInteger(IniKeys::SecConfig, IniKeys::Version, IniKeys::SettingsVersion);
    // Closed before the start-up tick restored the remembered workspace: keep it rather than store "".
    // A path with a line break was never opened and cannot be stored as one line.
    if (m_startupDone && !HasLineBreak(WorkspaceEdit->text()))
        m_iniMain.WriteString(IniKeys::SecConfig, IniKeys::WorkSpace, WorkspaceEdit->text());
}

namespace {
const QString RecoveryListName = QStringLiteral("recovered.txt");
}

QString MainWindow::RecoveryFolder() const {
    if (!m_options.RecoveryFolder.isEmpty())
        return m_options.RecoveryFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kelvorn/recovery");
}

void MainWindow::SavePendingAnimations() {
    for (int row = 0; row < m_entries.Count(); ++row)
        SavePendingAnimation(EditorAt(row));
}

void MainWindow::SavePendingAnimation(EntryEditor* editor) {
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
            const QString copy = folder + QLatin1Char('/') +
                                 QStringLiteral("%1-%2").arg(
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                     QFileInfo(path).fileName());
            const QString copyError = editor->SaveCopy(copy);
            QFile list(folder + QLatin1Char('/') + RecoveryListName);
            if (copyError.isEmpty() && list.open(QIODevice::Append | QIODevice::Text))
                list.write((copy + QStringLiteral("\t") + path + QLatin1Char('\n')).toUtf8());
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
        if (answer != MsgResult::Yes) {
            editor->DiscardChanges();
            break;
        }
    }
}

void MainWindow::ReportRecoveredFiles() {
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

void MainWindow::Terminate() {
    if (m_closed)
        return;
    m_terminating = true;
    SetClosingDown(true);
    CloseModalWindowsThenClose();
}

void MainWindow::CloseModalWindowsThenClose() {
    // Each modal window ends as cancelled; its caller's loop returns once this handler has returned,
    // so the close waits for a turn of the event loop without any modal window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        for (int guard = 0; modal && guard < 32; ++guard, modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
            else
                modal->close();
        }
        QTimer::singleShot(0, this, &MainWindow::CloseModalWindowsThenClose);
        return;
    }
    close();
}

void MainWindow::Quit() {
    close();
}

void MainWindow::ShowAbout() {
    m_about->exec();
}

void MainWindow::EditNetworkTargets() {
    m_netTargets->SetTargets(m_netTargetList);
    if (m_netTargets->exec() == QDialog::Accepted)
        SetNetworkTargets(m_netTargets->Targets());
}

void MainWindow::SetNetworkTargets(const QStringList& targets) {
    m_netTargetList = targets;
    for (int row = 0; row < m_entries.Count(); ++row)
        if (EntryEditor* editor = EditorAt(row))
            editor->OutputChoicesChanged();
    m_iniMain.Update([&](IniImage& image) {
        image.EraseSection(IniKeys::SecNetwork);
        for (int i = 0; i < targets.size(); ++i)
            image.WriteString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i + 1),
                              targets[i]);
    });
}

FrameSink& MainWindow::OutputSink(const QString& output) {
    // The preview window alone or beside a line (MainWindowPreview.cpp) routes through the line's sink.
    const QString line = PreviewLine(output);
    FrameSink* sink = m_comm;
    if (!line.isEmpty() && m_netTargetList.contains(line)) {
        std::unique_ptr<Tpm2NetSink>& net = m_netSinks[line];
        if (!net) {
            net = std::make_unique<Tpm2NetSink>();
            net->SetTarget(line);
        }
        sink = net.get();
    }
    return SinkWithPreview(output, *sink);
}

QString MainWindow::EntryOutput(const QString& filePath) const {
    return m_entryOutputs.value(filePath);
}

void MainWindow::SetEntryOutput(const QString& filePath, const QString& output) {
    if (m_entryOutputs.value(filePath) == output)
        return;
    if (output.isEmpty())
        m_entryOutputs.remove(filePath);
    else
        m_entryOutputs.insert(filePath, output);
    m_iniMain.Update([&](IniImage& image) {
        image.EraseSection(IniKeys::SecOutput);
        for (auto it = m_entryOutputs.cbegin(); it != m_entryOutputs.cend(); ++it)
            image.WriteString(IniKeys::SecOutput, QString::fromLatin1(it.key().toUtf8().toPercentEncoding()),
                              it.value());
    });
}

void MainWindow::SetAskUser(Answerer* ask) {
    m_msgBox->SetAskUser(ask);
    m_newForm->SetAskUser(ask);
    m_copyForm->SetAskUser(ask);
    m_framesNum->SetAskUser(ask);
    m_askValue->SetAskUser(ask);
}

void MainWindow::SetImageImportChoices(const QString& choices) {
    StoreChoices(m_imageImportChoicesText, IniKeys::SecImages, IniKeys::ImportChoices, choices);
}

bool MainWindow::OutputPanelOpen() {
    return m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::OutputPanelOpen, QStringLiteral("1")) !=
           QLatin1String("0");
}

void MainWindow::SetOutputPanelOpen(bool open) {
    if (open == OutputPanelOpen())
        return;
    m_iniMain.Update([&](IniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::OutputPanelOpen,
                          open ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

QString MainWindow::LastExportFolder() {
    return m_iniMain.ReadString(IniKeys::SecPreview, IniKeys::ExportFolder, QString());
}

void MainWindow::SetLastExportFolder(const QString& folder) {
    m_iniMain.Update(
        [&](IniImage& image) { image.WriteString(IniKeys::SecPreview, IniKeys::ExportFolder, folder); });
}

void MainWindow::SetGenerateChoices(const QString& choices) {
    StoreChoices(m_generateChoicesText, IniKeys::SecGenerate, IniKeys::GenerateLast, choices);
}

void MainWindow::StoreChoices(QString& held, const QString& section, const QString& key,
                              const QString& choices) {
    if (choices == held)
        return;
    held = choices;
    m_iniMain.Update([&](IniImage& image) { image.WriteString(section, key, choices); });
}

void MainWindow::BringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::SavePlacement() {
    WindowPlacement placement;
    placement.ShowCmd = isMinimized() ? ShowMinimized : isMaximized() ? ShowMaximized : ShowNormal;
    placement.PixelsPerInch = ScreenPixelsPerInch(this);
    const QRect frame = frameGeometry();
    placement.NormPos = {frame.left(), frame.top(), frame.left() + frame.width(),
                         frame.top() + frame.height()};
    WritePlacement(m_iniMain, placement, DesktopSize());
}

RestoreDecision MainWindow::PlacementToRestore() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    return DecideRestore(ReadPlacement(m_iniMain.Image(), DesktopSize()), ScreenPixelsPerInch(this), screens);
}

void MainWindow::RestorePosition() {
    m_positionRestored = true;
    const RestoreDecision decision = PlacementToRestore();
    if (!decision.ApplyPosition)
        return;
    // Before the window exists the position is the frame's; once it exists, the frame margins known
    // then convert it.
    move(decision.Position);
    m_restoredFrame = decision.Position;
}

void MainWindow::RestorePlacement() {
    if (!m_positionRestored)
        RestorePosition();
    const RestoreDecision decision = PlacementToRestore();
    if (decision.State == ShowState::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (decision.State == ShowState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (decision.State == ShowState::Normal)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
