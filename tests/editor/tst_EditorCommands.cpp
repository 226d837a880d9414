// The editor window's commands as a desktop user reaches them, on a real window (offscreen): the menu
// bar and its keys, the grid's menu anywhere in the grid, marking with the mouse and the keyboard, the
// cell cursor, zoom, the status bar and the output panel.

#include "editor/ClampSpinBox.h"
#include "editor/EditorMenus.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorStatusText.h"
#include "editor/Grid.h"
#include "editor/OutputPanel.h"
#include "editor/EditorWindow.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"

#include "EditorTestHost.h"
#include "LayoutCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<EditorWindow> Open(EditorTestHost& host, int frames, const QString& name = "CMD.TP2") {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = name;
    form->OpenEntry(info);
    form->Document().Load([frames](FrameStore& store) {
        store.SetFrameCount(frames);
        store.FillFrames(0, frames - 1, FrameStore::BlackCell());
    });
    form->CellGrid->Refresh();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

// The window active and the grid holding the focus, so the grid's keys work.
void FocusGrid(EditorWindow& form) {
    QApplication::setActiveWindow(&form);
    form.CellGrid->setFocus();
    QTRY_VERIFY(form.CellGrid->hasFocus());
}

void Mouse(EditorWindow& form, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* view = form.CellGrid->viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(view->mapToGlobal(pos)), button, held, keys);
    QApplication::sendEvent(view, &event);
}
QPoint At(EditorWindow& form, int col, int row) {
    return form.CellGrid->CellRect(col, row).center();
}
void Click(EditorWindow& form, int col, int row, Qt::MouseButton button,
           Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(form, QEvent::MouseButtonPress, At(form, col, row), button, button, keys);
    Mouse(form, QEvent::MouseButtonRelease, At(form, col, row), button, {}, keys);
}
void Drag(EditorWindow& form, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(form, QEvent::MouseButtonPress, At(form, from.x(), from.y()), Qt::LeftButton, Qt::LeftButton, keys);
    Mouse(form, QEvent::MouseMove, At(form, to.x(), to.y()), Qt::NoButton, Qt::LeftButton, keys);
    Mouse(form, QEvent::MouseButtonRelease, At(form, to.x(), to.y()), Qt::LeftButton, {}, keys);
}
QPair<int, int> Marker(const EditorWindow& form) {
    return {form.MarkStart, form.MarkEnd};
}

// Every action of a menu and its submenus.
// The widgets an action's key works in (the menus aside), empty when it works anywhere in the window.
QList<QWidget*> KeyScope(QAction* action) {
    QList<QWidget*> scope;
    if (action->shortcutContext() != Qt::WidgetWithChildrenShortcut)
        return scope;
    for (QObject* object : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !qobject_cast<QMenu*>(widget) && !qobject_cast<QMenuBar*>(widget))
            scope.append(widget);
    }
    return scope;
}

// The keys of `a` and `b` work in parts of the window apart from each other, so one key cannot mean both.
bool ApartInTheWindow(QAction* a, QAction* b) {
    const QList<QWidget*> scopeA = KeyScope(a), scopeB = KeyScope(b);
    if (scopeA.isEmpty() || scopeB.isEmpty())
        return false;
    for (QWidget* x : scopeA)
        for (QWidget* y : scopeB)
            if (x == y || x->isAncestorOf(y) || y->isAncestorOf(x))
                return false;
    return true;
}

QList<QAction*> AllActions(const QMenu* menu) {
    QList<QAction*> all;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            all += AllActions(action->menu());
        else
            all.append(action);
    }
    return all;
}

// The enabled state of every command of the grid's menu, by name.
QMap<QString, bool> MenuStates(const EditorWindow& form) {
    QMap<QString, bool> states;
    for (QAction* action : AllActions(form.GridMenu))
        states[action->objectName()] = action->isEnabled();
    return states;
}

void ClosePopup() {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
}

// The largest cell size at which `count` cells fit into `room` pixels.
int FittingSize(int count, int room) {
    int fit = Grid::MinCellSize;
    for (int size = Grid::MinCellSize; size <= Grid::MaxCellSize; ++size)
        if (count * (size + Grid::LineWidthAt(size)) <= room)
            fit = size;
    return fit;
}

} // namespace

class TestEditorCommands : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ClosePopup(); }

    // Every command of the grid sits in the menu bar with its key; no key serves two commands, and each
    // menu opens with a letter of its own.
    void menuBarHoldsEveryCommandWithItsKey() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        using K = QKeySequence;
        const struct {
            const char* menu;
            const char* action;
            QKeySequence key;
        } rows[] = {
            {"EditMenu", "UndoButton", K(K::Undo)},
            {"EditMenu", "RedoButton", K(K::Redo)},
            {"EditMenu", "CutAction", K(K::Cut)},
            {"EditMenu", "CopyAction", K(K::Copy)},
            {"EditMenu", "PasteAction", K(K::Paste)},
            {"EditMenu", "InsertAction", K("Ctrl+I")},
            {"EditMenu", "AppendAction", K("Ctrl+E")},
            {"EditMenu", "DeleteAction", K("Del")},
            {"EditMenu", "ClearAction", K("Backspace")},
            {"EditMenu", "FillColorAction", K("Ctrl+F")},
            {"EditMenu", "SelectAllAction", K(K::SelectAll)},
            {"EditMenu", "SelectOneFrameAction", K("Esc")},
            {"FramesMenu", "AppendFramesAction", K("Ctrl+Shift+E")},
            {"FramesMenu", "InsertFramesAction", K("Ctrl+Shift+I")},
            {"FramesMenu", "GenerateAction", K("Ctrl+G")},
            {"FramesMenu", "ReverseAction", K("Ctrl+R")},
            {"FramesMenu", "MirrorAction", K("Ctrl+M")},
            {"FramesMenu", "RotateUpAction", K("Ctrl+Up")},
            {"FramesMenu", "RotateDownAction", K("Ctrl+Down")},
            {"FramesMenu", "RotateByAction", K()},
            {"FramesMenu", "ShiftUpAction", K("Ctrl+Shift+Up")},
            {"FramesMenu", "ShiftDownAction", K("Ctrl+Shift+Down")},
            {"FramesMenu", "ShiftByAction", K()},
            {"FramesMenu", "WaveAction", K("Ctrl+T")},
            {"FramesMenu", "BrightnessAction", K("Ctrl+B")},
            {"FramesMenu", "ReplaceAction", K("Ctrl+H")},
            {"TransformMenu", "FlipHorizontalAction", K("Ctrl+Alt+H")},
            {"TransformMenu", "FlipVerticalAction", K("Ctrl+Alt+V")},
            {"TransformMenu", "RotateClockwiseAction", K("Ctrl+]")},
            {"TransformMenu", "RotateCounterClockwiseAction", K("Ctrl+[")},
            {"TransformMenu", "Rotate180Action", K("Ctrl+Alt+R")},
            {"TransformMenu", "ScrollLeftAction", K("Alt+Left")},
            {"TransformMenu", "ScrollRightAction", K("Alt+Right")},
            {"TransformMenu", "ScrollUpAction", K("Alt+Up")},
            {"TransformMenu", "ScrollDownAction", K("Alt+Down")},
            {"TransformMenu", "ScrollSidewaysByAction", K()},
            {"TransformMenu", "ScrollUpDownByAction", K()},
            {"TransformMenu", "ScrollWrapAction", K()},
            {"FramesMenu", "ImportImageAction", K("Ctrl+Shift+O")},
            {"FramesMenu", "ExportImageAction", K("Ctrl+Shift+S")},
            {"FramesMenu", "ImportSequenceAction", K()},
            {"FramesMenu", "ExportSequenceAction", K()},
            {"CellsMenu", "CopyCellsAction", K()},
            {"CellsMenu", "CutCellsAction", K()},
            {"CellsMenu", "PasteCellsAction", K("Ctrl+Shift+V")},
            {"CellsMenu", "FillCellsAction", K("Ctrl+Shift+F")},
            {"ToolsMenu", "SelectTool", K("S")},
            {"ToolsMenu", "PaintTool", K("B")},
            {"ToolsMenu", "PickTool", K("I")},
            {"PanelMenu", "PencilTool", K("P")},
            {"PanelMenu", "LineTool", K("L")},
            {"PanelMenu", "RectangleTool", K("R")},
            {"PanelMenu", "EllipseTool", K("E")},
            {"PanelMenu", "FillTool", K("F")},
            {"PanelMenu", "PanelPickTool", K("I")},
            {"PanelMenu", "FilledShapesAction", K("Shift+F")},
            {"PanelMenu", "EveryMarkedFrameAction", K("M")},
            {"PanelMenu", "OnionSkinAction", K("O")},
            {"PanelMenu", "IdentifySwitchAction", K()},
            {"OutputMenu", "SendRangeAction", K("F5")},
            {"OutputMenu", "SendAllAction", K("Ctrl+F5")},
            {"OutputMenu", "SendOffAction", K("Shift+F5")},
            {"OutputMenu", "IdentifyAction", K("Ctrl+L")},
            {"OutputMenu", "RecordAction", K("Ctrl+Shift+R")},
            {"FramesMenu", "FitBrightnessAction", K("Ctrl+Shift+B")},
            {"FramesMenu", "FitFramesAction", K("Ctrl+Shift+L")},
            {"FramesMenu", "GoToPeakAction", K()},
            {"ViewMenu", "ZoomInAction", K(K::ZoomIn)},
            {"ViewMenu", "ZoomOutAction", K(K::ZoomOut)},
            {"ViewMenu", "ZoomFitHeightAction", K("Ctrl+1")},
            {"ViewMenu", "ZoomFitFramesAction", K("Ctrl+2")},
            {"ViewMenu", "ZoomDefaultAction", K("Ctrl+0")},
            {"ViewMenu", "HistoryAction", K("Ctrl+Shift+H")},
            {"ViewMenu", "ShowColorsAction", K()},
            {"ViewMenu", "ShowCurrentAction", K()},
            {"ViewMenu", "ShowOutputAction", K()},
            {"ViewMenu", "FollowPlayheadAction", K()},
            {"ViewMenu", "ShowGridAction", K("Ctrl+Alt+G")},
            {"ViewMenu", "ShowPanelAction", K("Ctrl+Alt+P")},
            {"ViewMenu", "ShowBothAction", K("Ctrl+Alt+B")},
        };
        QList<QAction*> inBar;
        for (QAction* top : form->MenuBar->actions())
            inBar += AllActions(top->menu());
        QList<QAction*> listed;
        for (const auto& row : rows) {
            const QMenu* menu = form->findChild<QMenu*>(QLatin1String(row.menu));
            QAction* action = form->findChild<QAction*>(QLatin1String(row.action));
            QVERIFY2(menu && action && AllActions(menu).contains(action) && inBar.contains(action),
                     row.action);
            QCOMPARE(action->shortcut(), row.key);
            listed.append(action);
        }

        // Nothing in the menu bar the table leaves out; no key twice, but for the same command in two views
        // whose keys work only where they have the focus (the grid's and the panel's colour picker).
        QHash<QKeySequence, QAction*> owners;
        QSet<QChar> mnemonics;
        for (QAction* top : form->MenuBar->actions()) {
            const QString title = top->text();
            const int amp = title.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0 && !mnemonics.contains(title.at(amp + 1).toLower()), qPrintable(title));
            mnemonics.insert(title.at(amp + 1).toLower());
            for (QAction* action : AllActions(top->menu())) {
                QVERIFY2(listed.contains(action), qPrintable(action->objectName()));
                for (const QKeySequence& key : action->shortcuts()) {
                    QAction* owner = owners.value(key);
                    QVERIFY2(!owner || owner == action || ApartInTheWindow(owner, action),
                             qPrintable(key.toString() + ": " + (owner ? owner->objectName() : QString()) +
                                        ", " + action->objectName()));
                    owners[key] = action;
                }
            }
        }
    }

    // A right click anywhere in the grid opens the grid's menu with the commands enabled as on the marker
    // row; outside the marked frames it marks the frame under the pointer first, unless a rectangle of
    // cells is chosen.
    void rightClickInTheGridOpensTheMenu() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        form->CopyAction->trigger(); // frames on the clipboard: Paste, Insert and Append enabled
        Drag(*form, {2, 0}, {4, 0});

        Click(*form, 8, 0, Qt::RightButton); // the marker row: the marker stays
        QVERIFY(form->GridMenu->isVisible());
        const QMap<QString, bool> onMarkerRow = MenuStates(*form);
        QVERIFY(!onMarkerRow.value("InsertFramesAction"));
        ClosePopup();

        Click(*form, 3, 8, Qt::RightButton); // inside the marked frames
        QVERIFY(form->GridMenu->isVisible());
        QCOMPARE(Marker(*form), qMakePair(2, 4));
        QCOMPARE(MenuStates(*form), onMarkerRow);
        ClosePopup();

        Click(*form, 7, 8, Qt::RightButton); // outside: frame 7 is marked first
        QVERIFY(form->GridMenu->isVisible());
        QCOMPARE(Marker(*form), qMakePair(7, 7));
        const QMap<QString, bool> outside = MenuStates(*form);
        QVERIFY(outside.value("InsertFramesAction"));
        ClosePopup();
        Click(*form, 9, 0, Qt::RightButton);
        QCOMPARE(MenuStates(*form), outside);
        ClosePopup();

        // With a rectangle of cells the marker stays and the cell commands are on.
        Drag(*form, {1, 5}, {2, 6}, Qt::ShiftModifier);
        QVERIFY(!form->CellSelection.IsEmpty());
        Click(*form, 8, 9, Qt::RightButton);
        QVERIFY(form->GridMenu->isVisible());
        QCOMPARE(Marker(*form), qMakePair(7, 7));
        QVERIFY(form->CopyCellsAction->isEnabled() && form->FillCellsAction->isEnabled());
        ClosePopup();
    }

    // A command the menu showed disabled works from its key again once the menu has closed.
    void keysWorkAfterAMenuShowedTheirCommandDisabled() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        QApplication::clipboard()->setText(QStringLiteral("no cells"));
        Click(*form, 1, 0, Qt::RightButton);
        QVERIFY(!form->PasteCellsAction->isEnabled());
        ClosePopup();
        QTRY_VERIFY(form->PasteCellsAction->isEnabled());

        // Cells copied from frames 1..2 (one red), pasted at frame 0 after the rectangle is dropped.
        form->Document().Load([](FrameStore& store) { store.SetRow(2, 1, FrameStore::MakeCell(15, 0, 0)); });
        FocusGrid(*form);
        Drag(*form, {1, 1}, {2, 2}, Qt::ShiftModifier);
        QTest::keyClick(form->CellGrid, Qt::Key_C, Qt::ControlModifier);
        Click(*form, 5, 8, Qt::LeftButton);
        QVERIFY(form->CellSelection.IsEmpty());
        const int steps = form->Document().UndoStack().count();
        QTest::keyClick(form->CellGrid, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->Document().UndoStack().count(), steps + 1);
    }

    // Shift+click in the marker row stretches the marker from its anchor; Ctrl+A marks every frame;
    // Escape drops the rectangle of cells and leaves one frame marked, the marker's moving end.
    void markingWithShiftClickSelectAllAndEscape() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        FocusGrid(*form);
        Click(*form, 2, 0, Qt::LeftButton);
        Click(*form, 6, 0, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(Marker(*form), qMakePair(2, 6));
        Click(*form, 0, 0, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(Marker(*form), qMakePair(2, 0));
        Click(*form, 4, 0, Qt::LeftButton);
        QCOMPARE(Marker(*form), qMakePair(4, 4));

        QTest::keyClick(form->CellGrid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Marker(*form), qMakePair(0, 9));
        QTest::keyClick(form->CellGrid, Qt::Key_Escape);
        QCOMPARE(Marker(*form), qMakePair(9, 9));

        // Shift+drag in the LED rows still chooses cells; Escape drops them.
        Click(*form, 3, 0, Qt::LeftButton);
        Drag(*form, {1, 3}, {3, 5}, Qt::ShiftModifier);
        QCOMPARE(form->CellSelection.FirstFrame, 1);
        QCOMPARE(form->CellSelection.LastFrame, 3);
        QCOMPARE(Marker(*form), qMakePair(3, 3));
        QTest::keyClick(form->CellGrid, Qt::Key_Escape);
        QVERIFY(form->CellSelection.IsEmpty());
        QCOMPARE(Marker(*form), qMakePair(3, 3));
    }

    // The arrow keys move the cell cursor within the grid and keep it in view; sideways they mark its
    // frame, with Shift they stretch the marker. The cursor shows in the highlight colour while the grid
    // has the focus.
    void arrowKeysMoveTheCursor() {
        EditorTestHost host(16);
        auto form = Open(host, 60);
        FocusGrid(*form);
        Click(*form, 3, 5, Qt::LeftButton);
        QCOMPARE(form->CellGrid->CursorCell(), QPoint(3, 5));
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int times;
            QPoint cursor;
            QPair<int, int> marker;
        } steps[] = {
            {Qt::Key_Right, Qt::NoModifier, 1, {4, 5}, {4, 4}},
            {Qt::Key_Right, Qt::ShiftModifier, 2, {6, 5}, {4, 6}},
            {Qt::Key_Up, Qt::NoModifier, 1, {6, 4}, {4, 6}},
            {Qt::Key_Left, Qt::ShiftModifier, 3, {3, 4}, {4, 3}},
            {Qt::Key_Left, Qt::NoModifier, 10, {0, 4}, {0, 0}},
            {Qt::Key_Up, Qt::NoModifier, 10, {0, 0}, {0, 0}},
            {Qt::Key_Down, Qt::NoModifier, 30, {0, 16}, {0, 0}},
            {Qt::Key_Right, Qt::NoModifier, 70, {59, 16}, {59, 59}},
        };
        for (const auto& step : steps) {
            for (int i = 0; i < step.times; ++i)
                QTest::keyClick(form->CellGrid, step.key, step.mods);
            QCOMPARE(form->CellGrid->CursorCell(), step.cursor);
            QCOMPARE(Marker(*form), step.marker);
        }
        const QRect cell = form->CellGrid->CellRect(59, 16);
        QVERIFY(!cell.isEmpty()); // scrolled into view

        const QPoint ring(cell.left() - 1, cell.center().y());
        auto ringColour = [&] { return QColor(form->CellGrid->viewport()->grab().toImage().pixel(ring)); };
        QCOMPARE(ringColour(), form->CellGrid->palette().color(QPalette::Highlight));
        form->FramesSpin->setFocus();
        QTRY_VERIFY(!form->CellGrid->hasFocus());
        QVERIFY(ringColour() != form->CellGrid->palette().color(QPalette::Highlight));
    }

    // Zoom: to fit every LED, to fit every frame (the smallest size when none does), back to the default,
    // in steps between 1 and 40, by the keys of the View menu.
    void zoomFitsAndSteps() {
        EditorTestHost host(256);
        auto strip = Open(host, 40);
        QApplication::setActiveWindow(strip.get());
        QTest::keyClick(strip.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(strip->CellGrid->CellSize(), 1); // 257 rows of 1 pixel, no lines
        QCOMPARE(strip->CellGrid->verticalScrollBar()->maximum(), 0);
        QTest::keyClick(strip.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(strip->CellGrid->CellSize(), 1);
        QVERIFY(!strip->ZoomOutAction->isEnabled());
        QTest::keyClick(strip.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(strip->CellGrid->CellSize(), Grid::DefaultCellSize);
        strip->CellGrid->SetCellSize(39);
        QTest::keyClick(strip.get(), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(strip.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(strip->CellGrid->CellSize(), 40);
        QVERIFY(!strip->ZoomInAction->isEnabled());

        EditorTestHost small(16);
        auto form = Open(small, 12);
        Grid& grid = *form->CellGrid;
        form->ZoomToFitHeight();
        QCOMPARE(grid.verticalScrollBar()->maximum(), 0);
        QTRY_COMPARE(grid.CellSize(), FittingSize(17, grid.viewport()->height())); // once the bars follow
        form->ZoomToFitFrames();
        QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
        QTRY_COMPARE(grid.CellSize(), FittingSize(12, grid.viewport()->width()));
        QVERIFY(grid.CellSize() > Grid::DefaultCellSize);

        auto longer = Open(small, 65535, "LONG.TP2");
        longer->ZoomToFitFrames();
        QCOMPARE(longer->CellGrid->CellSize(), Grid::MinCellSize);
    }

    // The status bar: the cell under the pointer with its colour, the marked frames, the length.
    void statusBarTexts() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        form->Document().Load([](FrameStore& store) { store.SetRow(2, 16, FrameStore::MakeCell(15, 8, 0)); });
        EditorStatusBar& bar = *form->StatusBar;
        const struct {
            QPoint pos;
            QString text;
        } pointer[] = {
            {At(*form, 2, 16), "Frame 3, LED 0: $F80"},
            {At(*form, 4, 1), "Frame 5, LED 15: $000"},
            {At(*form, 5, 0), "Frame 6, marker"},
            {At(*form, 9, 3) + QPoint(form->CellGrid->CellSize() + 10, 0), ""}, // beyond the last frame
        };
        for (const auto& row : pointer) {
            Mouse(*form, QEvent::MouseMove, row.pos, Qt::NoButton, {});
            QCOMPARE(bar.PointerLabel->text(), row.text);
        }
        Drag(*form, {7, 0}, {3, 0});
        QCOMPARE(bar.MarkedLabel->text(), QStringLiteral("Frames 4 to 8 marked (5 frames)"));
        QTRY_COMPARE(bar.LengthLabel->text(), QStringLiteral("10 frames, 0:00.4"));
        form->DeleteAction->trigger();
        QTRY_COMPARE(bar.LengthLabel->text(), QStringLiteral("5 frames, 0:00.2"));

        const struct {
            QString text;
            QString expected;
        } texts[] = {
            {EditorStatusText::Marked(4, 4), "Frame 5 marked"},
            {EditorStatusText::Marked(1, 0), "Frames 1 to 2 marked (2 frames)"},
            {EditorStatusText::Length(1, 25), "1 frame, 0:00.0"},
            {EditorStatusText::Length(1497, 25), "1497 frames, 0:59.9"},
            {EditorStatusText::Length(1500, 25), "1500 frames, 1:00.0"},
            {EditorStatusText::Length(65535, 1), "65535 frames, 18:12:15.0"},
            {EditorStatusText::Length(3, 0), "3 frames, 0:03.0"},
        };
        for (const auto& row : texts)
            QCOMPARE(row.text, row.expected);
    }

    // The output panel folds to its first row by its arrow or the View menu; the choice is the host's
    // setting, so the next editor opens the same way. Either way nothing is cut at the default size.
    void outputPanelCollapses() {
        EditorTestHost host(256);
        auto form = Open(host, 20);
        OutputPanel& panel = *form->OutputArea;
        QVERIFY(panel.Details->isVisible());
        QVERIFY(form->Menus->ShowOutputAction->isChecked());
        panel.CollapseButton->click();
        QVERIFY(!panel.Details->isVisible());
        QVERIFY(form->OutputCombo->isVisible());
        QVERIFY(!form->Menus->ShowOutputAction->isChecked());
        QVERIFY(!host.OutputPanelOpen());
        QTRY_VERIFY(CutTexts(*form).isEmpty() && OverlappingWidgets(*form).isEmpty());

        auto next = Open(host, 5, "NEXT.TP2");
        QVERIFY(!next->OutputArea->Details->isVisible());
        next->Menus->ShowOutputAction->trigger();
        QVERIFY(next->OutputArea->Details->isVisible());
        QVERIFY(host.OutputPanelOpen());
    }

    // Tab goes through the window as it reads, and every stop is one the user sees.
    void tabOrderFollowsTheScreen() {
        EditorTestHost host(16);
        auto form = Open(host, 10);
        FocusGrid(*form);
        QList<QWidget*> order;
        for (int i = 0; i < 60 && !order.contains(QApplication::focusWidget()); ++i) {
            order.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QList<QWidget*> expected{static_cast<QWidget*>(form->CellGrid),
                                       form->FramesSpin,
                                       form->RepeatSpin,
                                       form->BrightSpin,
                                       form->StopCheck,
                                       form->OutputArea->CollapseButton,
                                       form->OutputCombo,
                                       form->RecordButton,
                                       form->RecordPortSpin,
                                       form->RecordLoopbackCheck,
                                       form->CloseButton};
        int last = -1;
        for (QWidget* widget : expected) {
            const int at = order.indexOf(widget);
            QVERIFY2(at > last, qPrintable(widget->objectName()));
            last = at;
        }
        QVERIFY(HiddenFocusStops(*form).isEmpty());
    }
};

QTEST_MAIN(TestEditorCommands)
#include "tst_EditorCommands.moc"
