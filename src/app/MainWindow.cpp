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
#include "dialogs/PowerDialog.h"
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

// DropDown is emitted before the base class opens the list, so an owner that refills the items on
// that signal does so before they are shown.
void PortComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

namespace {

// Window states as the placement keys store them.
constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;

// Full geometry of the primary screen, or an empty size when no screen exists; WritePlacement and
// ReadPlacement take it as the desktop the stored placement is measured against.
QSize DesktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// Logical DPI of the screen the widget is on, falling back to the primary screen, then to 96 when
// there is no screen at all. It is rounded, so 143.6 becomes 144.
int ScreenPixelsPerInch(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

} // namespace

// The C locale keeps the result at "Kelvorn v1.4" even where the user's locale would write "1,4".
QString MainWindow::Title() {
    // One decimal with "." whatever the user's locale.
    return QStringLiteral("Kelvorn v%1").arg(QLocale::c().toString(1.4, 'f', 1));
}

MainWindow::MainWindow() : MainWindow(OptionSet{}) {}

// BuildControls runs first because the later steps use its controls: the port-name source reads
// PortCombo, and the hint at start-up anchors to WorkspaceEdit.
MainWindow::MainWindow(OptionSet options) : QWidget(nullptr), m_options(std::move(options)) {
    setObjectName(QStringLiteral("Main"));
    BuildControls();

    // OnCreate
    const QString executable = m_options.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                                  : m_options.ExecutablePath;
    // The folder keeps a trailing "/", and the browse dialog starts there until another folder is
    // chosen.
    m_programFolder = QFileInfo(executable).absolutePath() + QLatin1Char('/');
    m_browseFolder = m_programFolder;
    const QString settingsPath =
        m_options.SettingsPath.isEmpty() ? SettingsPathFor(executable) : m_options.SettingsPath;
    // The settings folder is created before the file is opened, so that a first start in a folder
    // that does not exist yet can still write its settings.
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
    // The port name is read from the combo box each time the link asks for it, so a later change
    // in the list is picked up without reconnecting.
    m_comm->SetPortNameSource([this] { return PortCombo->currentText(); });
    m_saveBar = new ProgressWindow(this);
    m_saveBar->SetMainWindow(this);
    m_framesNum = new FrameCountDialog(this);
    m_askValue = new ValueDialog(this);
    m_about = new AboutDialog(this);
    // This runs only after the message box, both name dialogs and the frame-count dialog exist,
    // because SetAskUser hands the answerer to each of them.
    SetAskUser(m_options.AskUser);
    m_netTargets = new NetTargetsDialog(this);
    m_powerDialog = new PowerDialog(this);
    // Single-shot with a 150 ms interval: MeasureNextPeak measures one stale entry per tick, so
    // measuring many entries does not block the window.
    m_peakTimer = new QTimer(this);
    m_peakTimer->setSingleShot(true);
    m_peakTimer->setInterval(150);
    connect(m_peakTimer, &QTimer::timeout, this, &MainWindow::MeasureNextPeak);
    // Targets are read from keys numbered from 1 up to the first empty or missing one. With keys
    // 1, 2 and 4 present, only 1 and 2 are loaded.
    for (int i = 1;; ++i) {
        const QString target =
            m_iniMain.ReadString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i), QString());
        if (target.isEmpty())
            break;
        m_netTargetList << target;
    }
    // The keys are percent-encoded UTF-8 file paths, so a key "a%20b.dat" maps to the path "a
    // b.dat".
    for (const QString& key : m_iniMain.SectionKeys(IniKeys::SecOutput))
        m_entryOutputs.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key.toLatin1())),
                              m_iniMain.ReadString(IniKeys::SecOutput, key, QString()));
    m_imageImportChoicesText = m_iniMain.ReadString(IniKeys::SecImages, IniKeys::ImportChoices, QString());
    m_generateChoicesText = m_iniMain.ReadString(IniKeys::SecGenerate, IniKeys::GenerateLast, QString());

    // BuildLayout comes after BuildUndo and SetUpPreview because it places controls those steps
    // create (undo, "Play card"). The menu bar is built before it.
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
        // Editors are removed from the last row up. Deleting the editor's window also deletes the
        // editor.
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

// m_positionRestored limits this to the first showing. Once the native window exists,
// RestorePlacement does the restoring instead.
void MainWindow::setVisible(bool visible) {
    // The position goes to the platform before the window exists, so it is taken as the frame's.
    if (visible && !m_positionRestored && !testAttribute(Qt::WA_WState_Created))
        RestorePosition();
    QWidget::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Only the first show the program asks for restores the placement and runs OnShow.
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
    // Once the window has a frame, or has been moved elsewhere, the wanted point is dropped before
    // FrameCorrection's result is applied. The move that setGeometry then causes stops at the
    // check above.
    if (frame != client || client.topLeft() != wanted)
        m_restoredFrame.reset(); // framed, or placed otherwise since: at most one correction
    if (const std::optional<QPoint> corrected = FrameCorrection(wanted, frame, client))
        setGeometry(QRect(*corrected, client.size()));
}

void MainWindow::OnShow() {
    RunDeveloperMode();
    ResetWorkspaceView();
    // The rest of start-up waits for StartTimer's tick 100 ms later, after the window is on
    // screen. Startup stops the timer, so it runs only once.
    StartTimer->setInterval(100);
    StartTimer->start();
}

// This runs only with exactly one argument equal to the DevCode setting and a top-level window of
// that class present. It then shows the debug window and replaces any earlier copy of the
// executable in "dist/" under the current directory.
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
    // A settings file that could not be read is reported once. Settings changes are still written
    // to it later.
    if (!m_iniMain.ReadError().isEmpty())
        ReportFileError(
            *m_msgBox, QStringLiteral("Unable to open File!\r\n%1\r\nSettings are not saved in this session.")
                           .arg(m_iniMain.ReadError()));
    ReportRecoveredFiles();
    // An argument or first-run demo takes precedence over the remembered workspace. The balloon
    // appears only when no workspace path is known.
    if (OpenStartArgument())
        return;
    SetWorkSpaceText(m_iniMain.ReadString(IniKeys::SecConfig, IniKeys::WorkSpace, QString()));
    if (WorkspaceEdit->text().isEmpty())
        Balloon->ShowAt(WorkspaceEdit, QStringLiteral("INFO"), BalloonHint::Icon::Info,
                        QStringLiteral("Enter Workspace directory"), BalloonHint::Anchor::BelowLeft);
}

// Matches LF, CR, VT, FF, U+0085, U+2028 and U+2029. For example, "a\rb" holds a line break.
bool HasLineBreak(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return true;
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // m_busy means a load or "Save all" loop is running. The close is ignored for now, and
    // m_closePending marks it to be repeated.
    if (m_busy) {
        // The running load or save stops at its next step (within a second); the close follows.
        m_abortRequested = true;
        m_closePending = true;
        event->ignore();
        return;
    }
    // m_closed ensures that a second close event neither saves the placement again nor runs
    // OnClose twice.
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
    // The typing timer is stopped first so that a path typed just before closing is not opened
    // while the window shuts down. Pending animations are then written before the entries are
    // removed.
    m_typingTimer->stop();
    m_closing = true;
    SavePendingAnimations();
    // The open workspace is written and closed even when the field has been cleared meanwhile.
    if (IniWork.IsOpen()) {
        // SaveConfig(true) writes only when the configuration changed. RemoveEntries(-1) removes
        // every entry.
        SaveConfig(true);
        RemoveEntries(-1);
    }
    m_iniMain.WriteInteger(IniKeys::SecConfig, IniKeys::Version, IniKeys::SettingsVersion);
    // Closed before the start-up tick restored the remembered workspace: keep it rather than store "".
    // A path with a line break was never opened and cannot be stored as one line.
    if (m_startupDone && !HasLineBreak(WorkspaceEdit->text()))
        m_iniMain.WriteString(IniKeys::SecConfig, IniKeys::WorkSpace, WorkspaceEdit->text());
}

void MainWindow::ShowAbout() {
    m_about->exec();
}

void MainWindow::EditNetworkTargets() {
    m_netTargets->SetTargets(m_netTargetList);
    // The edited list is taken only on OK. Cancel keeps the old targets.
    if (m_netTargets->exec() == QDialog::Accepted)
        SetNetworkTargets(m_netTargets->Targets());
}

void MainWindow::SetNetworkTargets(const QStringList& targets) {
    m_netTargetList = targets;
    // Open editors are told first, so their output choices list the new targets.
    for (int row = 0; row < m_entries.Count(); ++row)
        if (EntryEditor* editor = EditorAt(row))
            editor->OutputChoicesChanged();
    m_iniMain.Update([&](IniImage& image) {
        // The whole section is erased and rewritten as keys 1..N. A shorter list therefore leaves
        // no old keys behind for the constructor's loop to pick up.
        image.EraseSection(IniKeys::SecNetwork);
        for (int i = 0; i < targets.size(); ++i)
            image.WriteString(IniKeys::SecNetwork, IniKeys::TargetKeyStem + QString::number(i + 1),
                              targets[i]);
    });
}

void MainWindow::BringToFront() {
    // A minimized window is restored to normal first; raise and activateWindow then bring it
    // forward.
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
    // The stored right and bottom edges lie just past the frame, unlike QRect::right(). A frame at
    // (10,20) of size 800x600 is stored as {10,20,810,620}.
    placement.NormPos = {frame.left(), frame.top(), frame.left() + frame.width(),
                         frame.top() + frame.height()};
    WritePlacement(m_iniMain, placement, DesktopSize());
}

RestoreDecision MainWindow::PlacementToRestore() {
    QList<QRect> screens;
    // Every screen's geometry is passed, so DecideRestore can check the stored position against
    // all attached screens.
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    return DecideRestore(ReadPlacement(m_iniMain.Image(), DesktopSize()), ScreenPixelsPerInch(this), screens);
}

void MainWindow::RestorePosition() {
    // The flag is set before any early return, so neither setVisible nor RestorePlacement tries
    // again when no position applies.
    m_positionRestored = true;
    const RestoreDecision decision = PlacementToRestore();
    if (!decision.ApplyPosition)
        return;
    // Before the window exists the position is the frame's; once it exists, the frame margins known
    // then convert it.
    move(decision.Position);
    // The position is kept for moveEvent, which converts it to the frame position once the frame
    // margins are known.
    m_restoredFrame = decision.Position;
}

void MainWindow::RestorePlacement() {
    if (!m_positionRestored)
        RestorePosition();
    const RestoreDecision decision = PlacementToRestore();
    // Each state the decision names is applied on top of the current window state. Normal clears
    // both minimized and maximized.
    if (decision.State == ShowState::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (decision.State == ShowState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (decision.State == ShowState::Normal)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
