#include "editor/EditorMenus.h"

#include "editor/EditorIcons.h"
#include "editor/Grid.h"
#include "editor/OutputPanel.h"
#include "editor/uFileForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

EditorMenus::EditorMenus(TFileForm& form) : QObject(&form), m_form(form) {
    MenuBar = new QMenuBar(&form);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // Toolbar buttons only ever show their pictures; in the menus the actions keep their captions.
    using K = QKeySequence;
    QMenu* tools = form.PopupMenu1->findChild<QMenu*>(QStringLiteral("PopTools"));
    QMenu* cells = form.PopupMenu1->findChild<QMenu*>(QStringLiteral("PopCells"));

    // ---- Keys and pictures of the window's own actions.
    GridKeys(form.PopCut, K::keyBindings(K::Cut));
    GridKeys(form.PopCopy, K::keyBindings(K::Copy));
    GridKeys(form.PopPaste, K::keyBindings(K::Paste));
    GridKeys(form.PopInsert, {K(Qt::CTRL | Qt::Key_I)});
    GridKeys(form.PopAppend, {K(Qt::CTRL | Qt::Key_E)});
    GridKeys(form.PopDelete, {K(Qt::Key_Delete)});
    GridKeys(form.PopClear, {K(Qt::Key_Backspace)});
    GridKeys(form.PopFillColor, {K(Qt::CTRL | Qt::Key_F)});
    GridKeys(form.PopAppendFrames, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    GridKeys(form.PopInsertFrames, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_I)});
    GridKeys(form.PopFillCells, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    GridKeys(form.ButSelect, {K(Qt::Key_S)});
    GridKeys(form.ButPaint, {K(Qt::Key_B)});
    GridKeys(form.ButPick, {K(Qt::Key_I)});
    WindowKeys(form.ButBig, {K(K::ZoomIn), K(Qt::CTRL | Qt::Key_Equal)});
    WindowKeys(form.ButSmall, {K(K::ZoomOut)});
    WindowKeys(form.ButShowCol, {K(Qt::Key_F5)});
    WindowKeys(form.ButRun, {K(Qt::CTRL | Qt::Key_F5)});
    WindowKeys(form.ButBlack, {K(Qt::SHIFT | Qt::Key_F5)});
    WindowKeys(form.ButHistory, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_H)});
    WindowKeys(form.ButImportImage, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    WindowKeys(form.ButExportImage, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    for (auto [action, icon] : {std::pair{form.PopCut, "edit-cut"},
                                {form.PopCopy, "edit-copy"},
                                {form.PopPaste, "edit-paste"},
                                {form.PopDelete, "edit-delete"},
                                {form.PopClear, "edit-clear"},
                                {form.PopCopyCells, "edit-copy"},
                                {form.PopCutCells, "edit-cut"},
                                {form.PopPasteCells, "edit-paste"},
                                {form.ButImportImage, "document-import"},
                                {form.ButExportImage, "document-export"}})
        action->setIcon(EditorIcon(QLatin1String(icon)));

    // ---- Commands without a button.
    SelectAllAction =
        NewAction("SelectAllAction", tr("Select &All Frames"), QStringLiteral("edit-select-all"));
    GridKeys(SelectAllAction, K::keyBindings(K::SelectAll));
    connect(SelectAllAction, &QAction::triggered, &form, &TFileForm::SelectAllFrames);
    SelectOneFrameAction = NewAction("SelectOneFrameAction", tr("Select &One Frame"), QString());
    SelectOneFrameAction->setToolTip(tr("Drop the cell rectangle and mark only the frame last moved to"));
    GridKeys(SelectOneFrameAction, {K(Qt::Key_Escape)});
    connect(SelectOneFrameAction, &QAction::triggered, &form, &TFileForm::SelectOneFrame);

    ZoomFitHeightAction = NewAction("ZoomFitHeightAction", tr("Zoom to Fit &Height (All LEDs)"),
                                    QStringLiteral("zoom-fit-best"));
    WindowKeys(ZoomFitHeightAction, {K(Qt::CTRL | Qt::Key_1)});
    connect(ZoomFitHeightAction, &QAction::triggered, &form, &TFileForm::ZoomToFitHeight);
    ZoomFitFramesAction = NewAction("ZoomFitFramesAction", tr("Zoom to Fit All &Frames"), QString());
    WindowKeys(ZoomFitFramesAction, {K(Qt::CTRL | Qt::Key_2)});
    connect(ZoomFitFramesAction, &QAction::triggered, &form, &TFileForm::ZoomToFitFrames);
    ZoomDefaultAction = NewAction("ZoomDefaultAction", tr("&Default Zoom"), QStringLiteral("zoom-original"));
    WindowKeys(ZoomDefaultAction, {K(Qt::CTRL | Qt::Key_0)});
    connect(ZoomDefaultAction, &QAction::triggered, &form, &TFileForm::ZoomToDefault);

    ShowColorsAction = NewAction("ShowColorsAction", tr("&Colors Panel"), QString());
    ShowColorsAction->setCheckable(true);
    ShowColorsAction->setChecked(true);
    connect(ShowColorsAction, &QAction::toggled, &form, &TFileForm::SetColorsShown);
    ShowOutputAction = NewAction("ShowOutputAction", tr("&Output Details"), QString());
    ShowOutputAction->setCheckable(true);
    ShowOutputAction->setChecked(form.OutputArea->IsOpen());
    connect(ShowOutputAction, &QAction::toggled, &form, &TFileForm::SetOutputPanelOpen);
    connect(form.OutputArea, &OutputPanel::openChanged, ShowOutputAction, &QAction::setChecked);

    // Record follows its button, which holds the recording's state.
    RecordAction = NewAction("RecordAction", tr("&Record"), QStringLiteral("media-record"));
    RecordAction->setCheckable(true);
    WindowKeys(RecordAction, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    connect(RecordAction, &QAction::triggered, form.ButRecord, [&form] { form.ButRecord->click(); });
    connect(form.ButRecord, &QPushButton::toggled, RecordAction, &QAction::setChecked);

    // ---- The menus.
    QMenu* edit = MenuBar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addActions({form.ButUndo, form.ButRedo});
    edit->addSeparator();
    edit->addActions({form.PopCut, form.PopCopy, form.PopPaste, form.PopInsert, form.PopAppend});
    edit->addSeparator();
    edit->addActions({form.PopDelete, form.PopClear, form.PopFillColor});
    edit->addSeparator();
    edit->addActions({SelectAllAction, SelectOneFrameAction});

    QMenu* frames = MenuBar->addMenu(tr("&Frames"));
    frames->setObjectName(QStringLiteral("FramesMenu"));
    frames->addActions({form.PopAppendFrames, form.PopInsertFrames});
    frames->addSeparator();
    frames->addAction(form.PopGenerate);
    if (tools) {
        tools->setTitle(tr("Frame &Tools"));
        frames->addMenu(tools);
    }
    frames->addSeparator();
    frames->addActions({form.ButImportImage, form.ButExportImage});

    if (cells) {
        cells->setTitle(tr("&Cells"));
        MenuBar->addMenu(cells);
    }

    QMenu* toolMenu = MenuBar->addMenu(tr("&Tools"));
    toolMenu->setObjectName(QStringLiteral("ToolsMenu"));
    toolMenu->addActions({form.ButSelect, form.ButPaint, form.ButPick});

    QMenu* output = MenuBar->addMenu(tr("&Output"));
    output->setObjectName(QStringLiteral("OutputMenu"));
    output->addActions({form.ButShowCol, form.ButRun, form.ButBlack});
    output->addSeparator();
    output->addAction(RecordAction);

    QMenu* view = MenuBar->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addActions(
        {form.ButBig, form.ButSmall, ZoomFitHeightAction, ZoomFitFramesAction, ZoomDefaultAction});
    view->addSeparator();
    view->addActions({form.ButHistory, ShowColorsAction, ShowOutputAction});

    for (QMenu* menu : {edit, frames, toolMenu, output, view})
        FollowCommandStates(menu);
    if (cells)
        FollowCommandStates(cells);
    FollowCommandStates(form.PopupMenu1);
}

QAction* EditorMenus::NewAction(const char* name, const QString& text, const QString& icon) {
    auto* action = new QAction(text, &m_form);
    action->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        action->setIcon(EditorIcon(icon));
    return action;
}

void EditorMenus::GridKeys(QAction* action, const QList<QKeySequence>& keys) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!m_form.Grid->actions().contains(action))
        m_form.Grid->addAction(action);
}

void EditorMenus::WindowKeys(QAction* action, const QList<QKeySequence>& keys) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!m_form.actions().contains(action))
        m_form.addAction(action);
}

void EditorMenus::FollowCommandStates(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, &m_form, &TFileForm::UpdateCommandStates);
    connect(menu, &QMenu::aboutToHide, &m_form, &TFileForm::EnableCommands);
}
