#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class MainWindow;

// The main window's menu bar: every command of the window with its shortcut. An action that has a
// button runs the same command and is enabled exactly when its button is shown and enabled, so the
// rules that enable the buttons hold for the menus too.
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(MainWindow& main);

    QMenuBar* MenuBar = nullptr;
    QMenu* WorkspaceMenu = nullptr;
    QMenu* RecentWorkspacesMenu = nullptr;
    QMenu* EntriesMenu = nullptr;
    QMenu* CardMenu = nullptr;
    QMenu* OutputMenu = nullptr;
    QMenu* HelpMenu = nullptr;

    QAction* OpenAction = nullptr;
    QAction* SaveAllAction = nullptr;
    QAction* LayoutAction = nullptr;
    QAction* PowerAction = nullptr;
    QAction* QuitAction = nullptr;
    QAction* NewAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* EditAction = nullptr;
    QAction* MoveUpAction = nullptr;
    QAction* MoveDownAction = nullptr;
    QAction* AutostartAction = nullptr;
    QAction* CheckAction = nullptr;
    QAction* WriteCardAction = nullptr;
    QAction* PlayCardAction = nullptr;
    QAction* NetTargetsAction = nullptr;
    QAction* PreviewAction = nullptr;
    QAction* ManualAction = nullptr;
    QAction* AboutAction = nullptr;

    // The manual to open: `configured` when given, else the README installed with the program (or the
    // one of the source tree it was built from); empty when none is there.
    static QString ManualFile(const QString& configured);
    // Opens the manual with the desktop's viewer, or says where it is missing.
    void OpenManual();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(QMenu* menu, const QString& name, const QString& text, const QString& icon);
    // `action` follows `button`: enabled while the button is enabled and not hidden.
    void Mirror(QAction* action, QAbstractButton* button);
    void Follow(const QWidget* button);

    MainWindow& m_main;
    QHash<const QObject*, QAction*> m_mirrors; // button -> the action that follows it
};
