/*
 * Builds the editor window's menu bar from the window's own actions plus a few made here, and
 * gives the actions their keys and pictures. Keys are bound either to the cell grid, acting only
 * while the focus is inside it, or to the whole window. Two submenus are taken from the grid's
 * context menu by object name and added to the bar as well. The menus ask the window to refresh
 * command states as they open and call EnableCommands as they close.
 */
#include "editor/EditorMenus.h"

#include "editor/EditorIcons.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/OutputPanel.h"
#include "editor/EditorWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

EditorMenus::EditorMenus(EditorWindow& form) : QObject(&form), m_form(form) {
    MenuBar = new QMenuBar(&form);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // Toolbar buttons only ever show their pictures; in the menus the actions keep their captions.
    using K = QKeySequence;
    // The grid's context menu holds these submenus under these object names; either may be
    // missing, so each later use is guarded.
    QMenu* tools = form.GridMenu->findChild<QMenu*>(QStringLiteral("FrameToolsMenu"));
    QMenu* cells = form.GridMenu->findChild<QMenu*>(QStringLiteral("CellsMenu"));

    // ---- Keys and pictures of the window's own actions.
    GridKeys(form.CutAction, K::keyBindings(K::Cut));
    GridKeys(form.CopyAction, K::keyBindings(K::Copy));
    GridKeys(form.PasteAction, K::keyBindings(K::Paste));
    GridKeys(form.InsertAction, {K(Qt::CTRL | Qt::Key_I)});
    GridKeys(form.AppendAction, {K(Qt::CTRL | Qt::Key_E)});
    // With grid scope, Delete, Backspace and the single letter keys act only while the focus is in
    // the cell grid, so elsewhere in the window the keys go to the focused widget.
    GridKeys(form.DeleteAction, {K(Qt::Key_Delete)});
    GridKeys(form.ClearAction, {K(Qt::Key_Backspace)});
    GridKeys(form.FillColorAction, {K(Qt::CTRL | Qt::Key_F)});
    GridKeys(form.AppendFramesAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    GridKeys(form.InsertFramesAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_I)});
    GridKeys(form.FillCellsAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    GridKeys(form.SelectTool, {K(Qt::Key_S)});
    GridKeys(form.PaintTool, {K(Qt::Key_B)});
    GridKeys(form.PickTool, {K(Qt::Key_I)});
    // Zoom In answers Ctrl+= as well as the platform's zoom-in keys.
    WindowKeys(form.ZoomInAction, {K(K::ZoomIn), K(Qt::CTRL | Qt::Key_Equal)});
    WindowKeys(form.ZoomOutAction, {K(K::ZoomOut)});
    WindowKeys(form.SendRangeAction, {K(Qt::Key_F5)});
    WindowKeys(form.SendAllAction, {K(Qt::CTRL | Qt::Key_F5)});
    WindowKeys(form.SendOffAction, {K(Qt::SHIFT | Qt::Key_F5)});
    WindowKeys(form.HistoryAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_H)});
    WindowKeys(form.ImportImageAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    WindowKeys(form.ExportImageAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    // EditorIcon returns a null icon when neither the icon theme nor the bundled resources have
    // the name, so such an action is then left without a picture.
    for (auto [action, icon] : {std::pair{form.CutAction, "edit-cut"},
                                {form.CopyAction, "edit-copy"},
                                {form.PasteAction, "edit-paste"},
                                {form.DeleteAction, "edit-delete"},
                                {form.ClearAction, "edit-clear"},
                                {form.CopyCellsAction, "edit-copy"},
                                {form.CutCellsAction, "edit-cut"},
                                {form.PasteCellsAction, "edit-paste"},
                                {form.ImportImageAction, "document-import"},
                                {form.ExportImageAction, "document-export"},
                                {form.ImportSequenceAction, "document-import"},
                                {form.ExportSequenceAction, "document-export"},
                                {form.FlipHorizontalAction, "object-flip-horizontal"},
                                {form.FlipVerticalAction, "object-flip-vertical"},
                                {form.RotateClockwiseAction, "object-rotate-right"},
                                {form.RotateCounterClockwiseAction, "object-rotate-left"}})
        action->setIcon(EditorIcon(QLatin1String(icon)));

    // ---- Commands without a button.
    SelectAllAction =
        NewAction("SelectAllAction", tr("Select &All Frames"), QStringLiteral("edit-select-all"));
    GridKeys(SelectAllAction, K::keyBindings(K::SelectAll));
    // The window is the connection's context, so the connection ends when the window is destroyed.
    connect(SelectAllAction, &QAction::triggered, &form, &EditorWindow::SelectAllFrames);
    SelectOneFrameAction = NewAction("SelectOneFrameAction", tr("Select &One Frame"), QString());
    SelectOneFrameAction->setToolTip(tr("Drop the cell rectangle and mark only the frame last moved to"));
    // Escape is grid-scoped, so it drops the cell rectangle only while the grid has the focus.
    GridKeys(SelectOneFrameAction, {K(Qt::Key_Escape)});
    connect(SelectOneFrameAction, &QAction::triggered, &form, &EditorWindow::SelectOneFrame);

    ZoomFitHeightAction = NewAction("ZoomFitHeightAction", tr("Zoom to Fit &Height (All LEDs)"),
                                    QStringLiteral("zoom-fit-best"));
    WindowKeys(ZoomFitHeightAction, {K(Qt::CTRL | Qt::Key_1)});
    connect(ZoomFitHeightAction, &QAction::triggered, &form, &EditorWindow::ZoomToFitHeight);
    ZoomFitFramesAction = NewAction("ZoomFitFramesAction", tr("Zoom to Fit All &Frames"), QString());
    WindowKeys(ZoomFitFramesAction, {K(Qt::CTRL | Qt::Key_2)});
    connect(ZoomFitFramesAction, &QAction::triggered, &form, &EditorWindow::ZoomToFitFrames);
    ZoomDefaultAction = NewAction("ZoomDefaultAction", tr("&Default Zoom"), QStringLiteral("zoom-original"));
    WindowKeys(ZoomDefaultAction, {K(Qt::CTRL | Qt::Key_0)});
    connect(ZoomDefaultAction, &QAction::triggered, &form, &EditorWindow::ZoomToDefault);

    // The item starts checked; toggling it shows or hides the colours through SetColorsShown.
    ShowColorsAction = NewAction("ShowColorsAction", tr("&Colors Panel"), QString());
    ShowColorsAction->setCheckable(true);
    ShowColorsAction->setChecked(true);
    connect(ShowColorsAction, &QAction::toggled, &form, &EditorWindow::SetColorsShown);
    ShowOutputAction = NewAction("ShowOutputAction", tr("&Output Details"), QString());
    ShowOutputAction->setCheckable(true);
    // The item starts from the output panel's state, and the openChanged connection keeps its
    // check in step when the panel changes by other means; setChecked emits toggled only on a real
    // change, so the two connections do not loop.
    ShowOutputAction->setChecked(form.OutputArea->IsOpen());
    connect(ShowOutputAction, &QAction::toggled, &form, &EditorWindow::SetOutputPanelOpen);
    connect(form.OutputArea, &OutputPanel::openChanged, ShowOutputAction, &QAction::setChecked);

    // Record follows its button, which holds the recording's state.
    RecordAction = NewAction("RecordAction", tr("&Record"), QStringLiteral("media-record"));
    RecordAction->setCheckable(true);
    WindowKeys(RecordAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    // The menu item clicks the button instead of acting itself; its own toggle on trigger is then
    // overwritten by the button's toggled signal, so the check mark always follows the button.
    connect(RecordAction, &QAction::triggered, form.RecordButton, [&form] { form.RecordButton->click(); });
    connect(form.RecordButton, &QPushButton::toggled, RecordAction, &QAction::setChecked);

    IdentifyAction = NewAction("IdentifyAction", tr("&Identify LED..."), QStringLiteral("media-flash"));
    IdentifyAction->setToolTip(tr("Light one LED alone on the live output, to find it on the strip"));
    WindowKeys(IdentifyAction, {K(Qt::CTRL | Qt::Key_L)});
    connect(IdentifyAction, &QAction::triggered, &form, &EditorWindow::AskIdentifyLed);

    // ---- The menus.
    QMenu* edit = MenuBar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addActions({form.UndoButton, form.RedoButton});
    edit->addSeparator();
    edit->addActions(
        {form.CutAction, form.CopyAction, form.PasteAction, form.InsertAction, form.AppendAction});
    edit->addSeparator();
    edit->addActions({form.DeleteAction, form.ClearAction, form.FillColorAction});
    edit->addSeparator();
    edit->addActions({SelectAllAction, SelectOneFrameAction});

    QMenu* frames = MenuBar->addMenu(tr("&Frames"));
    frames->setObjectName(QStringLiteral("FramesMenu"));
    frames->addActions({form.AppendFramesAction, form.InsertFramesAction});
    frames->addSeparator();
    frames->addAction(form.GenerateAction);
    // addMenu adds the submenu's menu action, so the same menu stays reachable from the grid's
    // context menu too; here it gets a title with an accelerator.
    if (tools) {
        tools->setTitle(tr("Frame &Tools"));
        frames->addMenu(tools);
    }
    form.TransformMenu->setTitle(tr("T&ransform"));
    frames->addMenu(form.TransformMenu);
    frames->addSeparator();
    frames->addActions({form.ImportImageAction, form.ExportImageAction});
    frames->addActions({form.ImportSequenceAction, form.ExportSequenceAction});
    frames->addSeparator();
    WindowKeys(form.FitBrightnessAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_B)});
    WindowKeys(form.FitFramesAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
    frames->addActions({form.FitBrightnessAction, form.FitFramesAction, form.GoToPeakAction});

    if (cells) {
        cells->setTitle(tr("&Cells"));
        MenuBar->addMenu(cells);
    }

    QMenu* toolMenu = MenuBar->addMenu(tr("&Tools"));
    toolMenu->setObjectName(QStringLiteral("ToolsMenu"));
    toolMenu->addActions({form.SelectTool, form.PaintTool, form.PickTool});

    QMenu* panel = MenuBar->addMenu(tr("&Panel"));
    panel->setObjectName(QStringLiteral("PanelMenu"));
    panel->addActions({form.PencilTool, form.LineTool, form.RectangleTool, form.EllipseTool, form.FillTool,
                       form.PanelPickTool});
    panel->addSeparator();
    panel->addActions({form.FilledShapesAction, form.EveryMarkedFrameAction, form.OnionSkinAction,
                       form.IdentifySwitchAction});

    QMenu* output = MenuBar->addMenu(tr("&Output"));
    output->setObjectName(QStringLiteral("OutputMenu"));
    output->addActions({form.SendRangeAction, form.SendAllAction, form.SendOffAction});
    output->addAction(IdentifyAction);
    output->addSeparator();
    output->addAction(RecordAction);

    QMenu* view = MenuBar->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addActions(
        {form.ZoomInAction, form.ZoomOutAction, ZoomFitHeightAction, ZoomFitFramesAction, ZoomDefaultAction});
    view->addSeparator();
    view->addActions({form.HistoryAction, ShowColorsAction, ShowOutputAction});
    view->addSeparator();
    view->addAction(form.GridPane->FollowPlayheadAction);
    view->addAction(form.ShowCurrentAction);
    view->addSeparator();
    view->addActions({form.ShowGridAction, form.ShowPanelAction, form.ShowBothAction});

    // The Panel menu is not in this list, so opening it does not call UpdateCommandStates.
    for (QMenu* menu : {edit, frames, toolMenu, output, view})
        FollowCommandStates(menu);
    // A QMenu emits aboutToShow and aboutToHide only for itself, so submenus and the grid's
    // context menu are hooked one by one.
    FollowCommandStates(form.TransformMenu);
    if (cells)
        FollowCommandStates(cells);
    FollowCommandStates(form.GridMenu);
}

// Actions are parented to the window, so they live as long as it does, and the object name makes
// them findable with findChild; an empty icon name leaves the action without a picture.
QAction* EditorMenus::NewAction(const char* name, const QString& text, const QString& icon) {
    auto* action = new QAction(text, &m_form);
    action->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        action->setIcon(EditorIcon(icon));
    return action;
}

void EditorMenus::GridKeys(QAction* action, const QList<QKeySequence>& keys) {
    // WidgetWithChildrenShortcut makes the keys fire only while the focus is in the cell grid or
    // one of its children. The action must be added to the grid for that, and the contains check
    // stops repeated calls from adding it twice.
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!m_form.CellGrid->actions().contains(action))
        m_form.CellGrid->addAction(action);
}

void EditorMenus::WindowKeys(QAction* action, const QList<QKeySequence>& keys) {
    // WindowShortcut makes the keys fire anywhere in the window once the action belongs to the
    // window; the contains check stops repeated calls from adding it twice.
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!m_form.actions().contains(action))
        m_form.addAction(action);
}

void EditorMenus::FollowCommandStates(QMenu* menu) {
    // The window's UpdateCommandStates runs each time a hooked menu opens and EnableCommands each
    // time it closes, so each showing of the menu triggers the pair once.
    connect(menu, &QMenu::aboutToShow, &m_form, &EditorWindow::UpdateCommandStates);
    connect(menu, &QMenu::aboutToHide, &m_form, &EditorWindow::EnableCommands);
}
