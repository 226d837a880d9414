/*
 * Builds the main window's menu bar from actions owned by the main window and connects each action
 * to a MainWindow slot. Most actions are tied to a button of the window through Mirror: the action
 * is recorded in m_mirrors, this object filters the button's events, and Follow copies the
 * button's enabled and shown state to the action whenever that state changes. Undo, redo and the
 * preview action already belong to the window and are only added to the menus here. The Autostart
 * action is kept in step with a check box in both directions. The Help menu finds and opens the
 * README used as the manual.
 */
#include "app/MainMenus.h"

#include "app/PreviewController.h"
#include "app/MainWindow.h"
#include "dialogs/ThemeIcon.h"
#include "dialogs/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

MainMenus::MainMenus(MainWindow& main) : QObject(&main), m_main(main) {
    MenuBar = new QMenuBar(&main);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // Each menu gets an object name, so it can be found by name, for example with findChild.
    const auto menu = [this](const QString& name, const QString& title) {
        QMenu* m = MenuBar->addMenu(title);
        m->setObjectName(name);
        return m;
    };

    WorkspaceMenu = menu(QStringLiteral("WorkspaceMenu"), QStringLiteral("&Workspace"));
    OpenAction = AddAction(WorkspaceMenu, QStringLiteral("OpenAction"), QStringLiteral("&Open…"),
                           QStringLiteral("document-open"));
    OpenAction->setShortcuts(QKeySequence::Open);
    Mirror(OpenAction, main.BrowseButton);
    connect(OpenAction, &QAction::triggered, &main, &MainWindow::BrowseWorkspace);
    // The main window fills the recent list each time the submenu is about to show, so it lists
    // the workspaces as they are when it opens.
    RecentWorkspacesMenu = WorkspaceMenu->addMenu(QStringLiteral("&Recent workspaces"));
    RecentWorkspacesMenu->setObjectName(QStringLiteral("RecentWorkspacesMenu"));
    connect(RecentWorkspacesMenu, &QMenu::aboutToShow, this,
            [this] { m_main.FillRecentMenu(*RecentWorkspacesMenu); });
    SaveAllAction = AddAction(WorkspaceMenu, QStringLiteral("SaveAllAction"), QStringLiteral("&Save all"),
                              QStringLiteral("document-save"));
    SaveAllAction->setShortcuts(QKeySequence::Save);
    Mirror(SaveAllAction, main.SaveAllButton);
    connect(SaveAllAction, &QAction::triggered, &main, &MainWindow::SaveAll);
    LayoutAction =
        AddAction(WorkspaceMenu, QStringLiteral("LayoutAction"), QStringLiteral("&Layout…"), QString());
    LayoutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Mirror(LayoutAction, main.LayoutButton);
    connect(LayoutAction, &QAction::triggered, &main, &MainWindow::EditLayout);
    PowerAction = AddAction(WorkspaceMenu, QStringLiteral("PowerAction"), QStringLiteral("&Power supply…"),
                            QStringLiteral("battery"));
    PowerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // Power has no button, so instead of using Mirror it copies the layout action's enabled state,
    // once now and again on each change.
    connect(PowerAction, &QAction::triggered, &main, &MainWindow::EditPower);
    // Both need a workspace that can be written: the power supply follows the layout's command.
    PowerAction->setEnabled(LayoutAction->isEnabled());
    // QAction::changed fires for any property change, so the lambda re-reads isEnabled instead of
    // relying on which property changed.
    connect(LayoutAction, &QAction::changed, PowerAction,
            [this] { PowerAction->setEnabled(LayoutAction->isEnabled()); });
    WorkspaceMenu->addSeparator();
    // These actions belong to the window; only their menu text and icon are set here.
    main.UndoAction->setText(QStringLiteral("&Undo"));
    main.UndoAction->setIcon(ThemeIcon(QStringLiteral("edit-undo")));
    main.RedoAction->setText(QStringLiteral("&Redo"));
    main.RedoAction->setIcon(ThemeIcon(QStringLiteral("edit-redo")));
    WorkspaceMenu->addAction(main.UndoAction);
    WorkspaceMenu->addAction(main.RedoAction);
    WorkspaceMenu->addSeparator();
    QuitAction = AddAction(WorkspaceMenu, QStringLiteral("QuitAction"), QStringLiteral("&Quit"),
                           QStringLiteral("application-exit"));
    QuitAction->setShortcuts(QKeySequence::Quit);
    // The menu roles let a platform that keeps Quit and About in an application menu place them
    // there.
    QuitAction->setMenuRole(QAction::QuitRole);
    connect(QuitAction, &QAction::triggered, &main, &MainWindow::Quit);

    EntriesMenu = menu(QStringLiteral("EntriesMenu"), QStringLiteral("&Entries"));
    NewAction = AddAction(EntriesMenu, QStringLiteral("NewAction"), QStringLiteral("&New…"),
                          QStringLiteral("document-new"));
    NewAction->setShortcuts(QKeySequence::New);
    Mirror(NewAction, main.NewButton);
    connect(NewAction, &QAction::triggered, &main, &MainWindow::NewEntry);
    CopyAction = AddAction(EntriesMenu, QStringLiteral("CopyAction"), QStringLiteral("&Copy…"),
                           QStringLiteral("edit-copy"));
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Mirror(CopyAction, main.CopyButton);
    connect(CopyAction, &QAction::triggered, &main, &MainWindow::CopyEntry);
    EditAction = AddAction(EntriesMenu, QStringLiteral("EditAction"), QStringLiteral("&Edit"),
                           QStringLiteral("document-edit"));
    // Return and Enter on the list open the editor too (MainWindow::eventFilter).
    EditAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Mirror(EditAction, main.EditButton);
    connect(EditAction, &QAction::triggered, &main, &MainWindow::EditEntry);
    DeleteAction = AddAction(EntriesMenu, QStringLiteral("DeleteAction"), QStringLiteral("&Delete…"),
                             QStringLiteral("edit-delete"));
    DeleteAction->setShortcuts(QKeySequence::Delete);
    Mirror(DeleteAction, main.DeleteButton);
    connect(DeleteAction, &QAction::triggered, &main, &MainWindow::DeleteEntry);
    EntriesMenu->addSeparator();
    MoveUpAction = AddAction(EntriesMenu, QStringLiteral("MoveUpAction"), QStringLiteral("Move &up"),
                             QStringLiteral("go-up"));
    MoveUpAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    Mirror(MoveUpAction, main.UpButton);
    connect(MoveUpAction, &QAction::triggered, &main, &MainWindow::MoveEntryUp);
    MoveDownAction = AddAction(EntriesMenu, QStringLiteral("MoveDownAction"), QStringLiteral("Move do&wn"),
                               QStringLiteral("go-down"));
    MoveDownAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    Mirror(MoveDownAction, main.DownButton);
    connect(MoveDownAction, &QAction::triggered, &main, &MainWindow::MoveEntryDown);
    EntriesMenu->addSeparator();
    AutostartAction =
        AddAction(EntriesMenu, QStringLiteral("AutostartAction"), QStringLiteral("&Autostart"), QString());
    AutostartAction->setCheckable(true);
    // Through Mirror the action follows the box's enabled state; its checked state is kept by the
    // connections around this line.
    Mirror(AutostartAction, main.AutoStartCheck);
    // The box is also set without its signals (loading, undo): the menu reads it as it opens.
    connect(EntriesMenu, &QMenu::aboutToShow, this,
            [this] { AutostartAction->setChecked(m_main.AutoStartCheck->isChecked()); });
    // Box to action: any toggle of the box, by the user or by code with signals on, sets the
    // action's check mark.
    connect(main.AutoStartCheck, &QCheckBox::toggled, AutostartAction, &QAction::setChecked);
    // Action to box: the box is clicked only when the two differ, which runs the box's own
    // handlers as a real click would. The box's toggled then calls setChecked with the value the
    // action already has, which ends the round.
    connect(AutostartAction, &QAction::triggered, this, [this](bool checked) {
        if (m_main.AutoStartCheck->isChecked() != checked)
            m_main.AutoStartCheck->click();
    });

    CardMenu = menu(QStringLiteral("CardMenu"), QStringLiteral("&Card"));
    CheckAction = AddAction(CardMenu, QStringLiteral("CheckAction"), QStringLiteral("&Check card"),
                            QStringLiteral("tools-check-spelling"));
    CheckAction->setShortcut(QKeySequence(Qt::Key_F7));
    Mirror(CheckAction, main.CheckButton);
    connect(CheckAction, &QAction::triggered, &main, &MainWindow::CheckCardNow);
    WriteCardAction = AddAction(CardMenu, QStringLiteral("WriteCardAction"),
                                QStringLiteral("&Write to card…"), QStringLiteral("media-flash"));
    Mirror(WriteCardAction, main.WriteCardButton);
    connect(WriteCardAction, &QAction::triggered, &main, &MainWindow::WriteCard);
    PlayCardAction = AddAction(CardMenu, QStringLiteral("PlayCardAction"), QStringLiteral("&Play card"),
                               QStringLiteral("media-playback-start"));
    PlayCardAction->setShortcut(QKeySequence(Qt::Key_F5));
    Mirror(PlayCardAction, main.PlayCardButton);
    connect(PlayCardAction, &QAction::triggered, &main, &MainWindow::PlayCard);

    OutputMenu = menu(QStringLiteral("OutputMenu"), QStringLiteral("&Output"));
    NetTargetsAction = AddAction(OutputMenu, QStringLiteral("NetTargetsAction"),
                                 QStringLiteral("&Network targets…"), QStringLiteral("network-wired"));
    Mirror(NetTargetsAction, main.NetTargetsButton);
    connect(NetTargetsAction, &QAction::triggered, &main, &MainWindow::EditNetworkTargets);
    // The action of the "Play card" button's menu, shared.
    PreviewAction = main.findChild<QAction*>(QStringLiteral("ActShowPreview"));
    PreviewAction->setText(QStringLiteral("&Strip preview window"));
    OutputMenu->addAction(PreviewAction);

    HelpMenu = menu(QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    ManualAction = AddAction(HelpMenu, QStringLiteral("ManualAction"), QStringLiteral("&Manual"),
                             QStringLiteral("help-contents"));
    ManualAction->setShortcuts(QKeySequence::HelpContents);
    connect(ManualAction, &QAction::triggered, this, &MainMenus::OpenManual);
    AboutAction = AddAction(HelpMenu, QStringLiteral("AboutAction"), QStringLiteral("&About Kelvorn"),
                            QStringLiteral("help-about"));
    AboutAction->setMenuRole(QAction::AboutRole);
    Mirror(AboutAction, main.AboutButton);
    connect(AboutAction, &QAction::triggered, &main, &MainWindow::ShowAbout);
}

QAction* MainMenus::AddAction(QMenu* menu, const QString& name, const QString& text, const QString& icon) {
    // The window owns each action, and addAction registers it with the window, so its
    // Qt::WindowShortcut shortcut is tied to the window and not only to the menu.
    auto* action = new QAction(text, &m_main);
    action->setObjectName(name);
    if (!icon.isEmpty())
        action->setIcon(ThemeIcon(icon));
    // Shortcuts work wherever the focus is in the window, not only while the menu is open.
    action->setShortcutContext(Qt::WindowShortcut);
    m_main.addAction(action);
    menu->addAction(action);
    return action;
}

void MainMenus::Mirror(QAction* action, QAbstractButton* button) {
    // The pair is stored before Follow runs, because Follow looks the action up by the button in
    // m_mirrors.
    m_mirrors.insert(button, action);
    button->installEventFilter(this);
    // Sets the action's state now; the event filter keeps it up to date afterwards.
    Follow(button);
}

void MainMenus::Follow(const QWidget* button) {
    // Hidden on purpose, not merely inside a window not shown yet.
    if (!button)
        return;
    // isHidden is also true for a button whose window has not been shown yet. The ExplicitShowHide
    // attribute limits this to a button on which show or hide was called, so only a button hidden
    // on purpose disables its action.
    const bool hidden = button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // value() would give null for a button not in the map. Follow is called only from Mirror after
    // the insert, and from the filter after a contains check.
    m_mirrors.value(button)->setEnabled(button->isEnabled() && !hidden);
}

bool MainMenus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only these three events change what Follow reads. The event is never consumed: the base
    // class result is returned, so the button still gets it.
    if ((type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent) &&
        m_mirrors.contains(watched))
        Follow(qobject_cast<const QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

QString MainMenus::ManualFile(const QString& configured) {
    QStringList candidates;
    // A configured path is the only candidate; if that file is missing the result is empty, and
    // the installed copies are not tried.
    if (!configured.isEmpty()) {
        candidates << configured;
    } else {
        const QString docs = QStringLiteral("doc/kelvorn/README.md");
        // The share folder beside the program's bin folder comes first, for example
        // /opt/k/bin/../share/doc/kelvorn/README.md, then the system data folders. locate returns
        // an empty string when nothing is found, which the loop skips.
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") + docs
                   << QStandardPaths::locate(QStandardPaths::GenericDataLocation, docs);
#ifdef KELVORN_SOURCE_README
        candidates << QStringLiteral(KELVORN_SOURCE_README);
#endif
    }
    // The first existing regular file wins. cleanPath removes the ".." of the first candidate,
    // giving /opt/k/share/doc/kelvorn/README.md.
    for (const QString& path : candidates)
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return {};
}

void MainMenus::OpenManual() {
    const QString file = ManualFile(m_main.ManualPath());
    // A found file the desktop cannot open falls through to the second message, which gives the
    // path in native separators so the user can open it by hand.
    if (!file.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return;
    const QString text =
        file.isEmpty()
            ? QStringLiteral("The manual is not installed with this copy of Kelvorn.\r\n"
                             "It is the README.md of Kelvorn's source; a package installs it as "
                             "share/doc/kelvorn/README.md.")
            : QStringLiteral("The manual could not be opened:\r\n%1\r\nOpen it with a text viewer or a "
                             "web browser.")
                  .arg(QDir::toNativeSeparators(file));
    // The text is shown as an information message with a single Close button, through the main
    // window's message box.
    m_main.MsgBox().ShowMsg(text, MsgKind::Information, QStringLiteral("MANUAL"), MsgButton::Close, false,
                            QString());
}
