#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class EditorWindow;

// The editor window's commands as a menu bar (Edit, Frames, Cells, Tools, Panel, Output, View), their keys
// and pictures. The items are the window's own actions, the ones its toolbar and grid menu hold, so each
// command is one action wherever it appears; the commands that have no button live here. Frame and cell
// keys work while the grid has the focus (the parameter fields keep their own Ctrl+C, Ctrl+A, Delete);
// zoom, sending, undo and redo work anywhere in the window.
class EditorMenus : public QObject {
    Q_OBJECT
public:
    explicit EditorMenus(EditorWindow& form);

    QMenuBar* MenuBar = nullptr;
    QAction* SelectAllAction = nullptr;
    QAction* SelectOneFrameAction = nullptr;
    QAction* ZoomFitHeightAction = nullptr;
    QAction* ZoomFitFramesAction = nullptr;
    QAction* ZoomDefaultAction = nullptr;
    QAction* ShowColorsAction = nullptr;
    QAction* ShowOutputAction = nullptr;
    QAction* RecordAction = nullptr;
    // "Identify LED...": asks for an LED and lights it alone on the live output (EditorWindow::IdentifyLed).
    QAction* IdentifyAction = nullptr;

private:
    QAction* NewAction(const char* name, const QString& text, const QString& icon);
    // Keys that work while the grid (or a menu holding the action) has the focus.
    void GridKeys(QAction* action, const QList<QKeySequence>& keys);
    void WindowKeys(QAction* action, const QList<QKeySequence>& keys);
    // While one of the window's menus is open its items are enabled as the grid's menu would have them;
    // closed, every command is enabled again, so its keys work (each command checks its own preconditions).
    void FollowCommandStates(QMenu* menu);

    EditorWindow& m_form;
};
