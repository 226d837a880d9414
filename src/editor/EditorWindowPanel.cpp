// The editor window's panel view: the frame drawn as the LEDs sit beside (or instead of) the grid, its
// painting tools, the onion skin, the Identify switch and the pointer shared with the grid.
#include "editor/EditorWindow.h"

#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorIcons.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorStatusText.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/LedRuler.h"
#include "editor/PanelShapes.h"
#include "editor/PanelView.h"
#include "layout/LedLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The fill picture is drawn for both the fill tool and the colour picker.
enum class PanelIcon { Pencil, Line, Rectangle, Ellipse, Fill, Filled, EveryFrame, Onion, Identify };

// Pictures for the desktops whose theme has none of these names.
QIcon DrawPanelIcon(PanelIcon kind) {
    // Each picture is 16 by 16 on a transparent ground, the icon size the panel's toolbar is
    // given.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.4));
    switch (kind) {
    case PanelIcon::Pencil:
        p.drawLine(QPointF(3, 13), QPointF(12, 4));
        p.setBrush(Qt::black);
        // The filled triangle is the pencil's tip, at the lower left end of its shaft.
        p.drawPolygon(QPolygonF({QPointF(2, 14), QPointF(3, 11), QPointF(5, 13)}));
        break;
    case PanelIcon::Line:
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    case PanelIcon::Rectangle:
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case PanelIcon::Ellipse:
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case PanelIcon::Fill:
        p.setBrush(QColor(40, 120, 220));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(8, 3), QPointF(13, 8), QPointF(8, 13)}));
        break;
    case PanelIcon::Filled:
        p.setBrush(Qt::black);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case PanelIcon::EveryFrame:
        // Three frames side by side, at x 1.5, 5.5 and 9.5, each 4 wide.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(1.5 + i * 4, 4.5, 4, 7));
        break;
    case PanelIcon::Onion:
        // Two grey neighbours are drawn first, so the red middle ring is painted over them.
        p.setPen(QPen(QColor(120, 120, 120), 1.2));
        p.drawEllipse(QPointF(5, 8), 3.5, 3.5);
        p.drawEllipse(QPointF(11, 8), 3.5, 3.5);
        p.setPen(QPen(Qt::black, 1.4));
        p.setBrush(QColor(220, 60, 60));
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case PanelIcon::Identify:
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(QPointF(8, 8), 3, 3);
        // Eight rays at 45 degree steps, each running from 5 to 7 pixels out from the centre.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 5), QPointF(0, 7));
            p.restore();
        }
        break;
    }
    return QIcon(pixmap);
}

} // namespace

QWidget* EditorWindow::BuildPanelArea() {
    // This builds the panel's toolbar, the view and the view choice actions. ConnectPanel wires up
    // the widgets made here. The area starts hidden, with Grid Only checked to match.
    PanelArea = new QWidget(this);
    PanelArea->setObjectName(QStringLiteral("PanelArea"));
    auto* layout = new QVBoxLayout(PanelArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelToolBar = new QToolBar(PanelArea);
    PanelToolBar->setObjectName(QStringLiteral("PanelToolBar"));
    PanelToolBar->setAccessibleName(QStringLiteral("Panel tools"));
    PanelToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(PanelToolBar);
    PanelView = new ::PanelView(PanelArea);
    PanelView->setObjectName(QStringLiteral("PanelView"));
    PanelView->setAccessibleName(QStringLiteral("Panel"));
    PanelView->setToolTip(QStringLiteral("The frame as the LEDs sit: paint on it with the panel's tools"));
    layout->addWidget(PanelView, 1);

    // The tools' keys work while the panel has the focus; the menu bar lists them too. Without a theme name
    // (or without that name in the theme) the picture is drawn here.
    const auto add = [this](const char* name, const QString& text, const QString& tip, const char* icon,
                            PanelIcon drawn, const QKeySequence& key, bool checkable) {
        auto* action = new QAction(EditorIcon(QLatin1String(icon), DrawPanelIcon(drawn)), text, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(tip);
        action->setCheckable(checkable);
        // An empty key sequence gives the action no shortcut, as for Identify. With the
        // WidgetWithChildren context, single letters like P act only while the focus is inside the
        // panel area, so they do not fire while typing elsewhere.
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // The action is added to the area as well as to the toolbar, because a widget-context
        // shortcut works only for an action that belongs to a widget.
        PanelArea->addAction(action);
        PanelToolBar->addAction(action);
        return action;
    };
    using K = QKeySequence;
    PencilTool = add("PencilTool", QStringLiteral("&Pencil"),
                     QStringLiteral("Pencil: paint the LEDs you drag over (P)"), "draw-freehand",
                     PanelIcon::Pencil, K(Qt::Key_P), true);
    LineTool =
        add("LineTool", QStringLiteral("&Line"), QStringLiteral("Line: drag from one end to the other (L)"),
            "draw-line", PanelIcon::Line, K(Qt::Key_L), true);
    RectangleTool = add("RectangleTool", QStringLiteral("&Rectangle"),
                        QStringLiteral("Rectangle: drag from one corner to the other (R)"), "draw-rectangle",
                        PanelIcon::Rectangle, K(Qt::Key_R), true);
    EllipseTool = add("EllipseTool", QStringLiteral("&Ellipse"),
                      QStringLiteral("Ellipse: drag the corners of the box it fills (E)"), "draw-ellipse",
                      PanelIcon::Ellipse, K(Qt::Key_E), true);
    FillTool = add("FillTool", QStringLiteral("&Fill"),
                   QStringLiteral("Fill: paint the LED you click and the touching LEDs of its colour (F)"),
                   "fill-color", PanelIcon::Fill, K(Qt::Key_F), true);
    PanelPickTool = add("PanelPickTool", QStringLiteral("Color P&icker"),
                        QStringLiteral("Color picker: take the colour of the LED you click (I)"),
                        "color-picker", PanelIcon::Fill, K(Qt::Key_I), true);
    // A QActionGroup is exclusive by default, so exactly one of the six tools stays checked,
    // starting with the pencil.
    auto* tools = new QActionGroup(this);
    for (QAction* tool : {PencilTool, LineTool, RectangleTool, EllipseTool, FillTool, PanelPickTool})
        tools->addAction(tool);
    PencilTool->setChecked(true);
    PanelToolBar->addSeparator();
    // These four are separate toggles outside the tool group, each on or off by itself.
    FilledShapesAction =
        add("FilledShapesAction", QStringLiteral("Filled S&hapes"),
            QStringLiteral("Rectangles and ellipses filled, not only their outline (Shift+F)"), "",
            PanelIcon::Filled, K(Qt::SHIFT | Qt::Key_F), true);
    EveryMarkedFrameAction =
        add("EveryMarkedFrameAction", QStringLiteral("Draw on Every &Marked Frame"),
            QStringLiteral("Paint every marked frame at once, not only the current one (M)"), "",
            PanelIcon::EveryFrame, K(Qt::Key_M), true);
    OnionSkinAction = add("OnionSkinAction", QStringLiteral("&Onion Skin"),
                          QStringLiteral("Show the frames before and after faintly around each LED (O)"),
                          "layer-visible-on", PanelIcon::Onion, K(Qt::Key_O), true);
    IdentifySwitchAction =
        add("IdentifySwitchAction", QStringLiteral("I&dentify LEDs"),
            QStringLiteral("Light the LED under the pointer alone on the strip, to find it"),
            "help-whatsthis", PanelIcon::Identify, K(), true);

    // The view choice: grid, panel or both.
    auto* views = new QActionGroup(this);
    const auto view = [this, views](const char* name, const QString& text, const QKeySequence& key,
                                    EditorViews shown) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        // Unlike the tools, these keys work anywhere in the window. They are added to the window
        // itself, and their group makes the three choices exclusive.
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        views->addAction(action);
        // This is connected to triggered, not to toggled, so a setChecked from SetShownViews
        // cannot call SetShownViews back.
        connect(action, &QAction::triggered, this, [this, shown] { SetShownViews(shown); });
        return action;
    };
    ShowGridAction = view("ShowGridAction", QStringLiteral("&Grid Only"), K(Qt::CTRL | Qt::ALT | Qt::Key_G),
                          EditorViews::Grid);
    ShowPanelAction = view("ShowPanelAction", QStringLiteral("&Panel Only"),
                           K(Qt::CTRL | Qt::ALT | Qt::Key_P), EditorViews::Panel);
    ShowBothAction = view("ShowBothAction", QStringLiteral("Grid &and Panel"),
                          K(Qt::CTRL | Qt::ALT | Qt::Key_B), EditorViews::Both);
    ShowGridAction->setChecked(true);
    PanelArea->hide();
    return PanelArea;
}

void EditorWindow::ConnectPanel() {
    PanelView->SetStore(&m_document.Store());
    PanelView->SetLayout(m_host.Layout());
    PanelView->SetBrightness(Info().Brightness);
    connect(PanelView, &::PanelView::pressed, this, &EditorWindow::PanelPressed);
    connect(PanelView, &::PanelView::moved, this, &EditorWindow::PanelMoved);
    connect(PanelView, &::PanelView::released, this, &EditorWindow::PanelReleased);
    connect(PanelView, &::PanelView::cancelRequested, this, &EditorWindow::CancelPanelShape);
    // The panel's arrow keys move the marker as the grid's do, so the panel alone can go through the frames.
    connect(PanelView, &::PanelView::frameStepRequested, this, [this](int step, bool extend) {
        const int frames = Store().FrameCount();
        if (frames == 0)
            return;
        const int to = step == INT_MIN   ? 0
                       : step == INT_MAX ? frames - 1
                                         : std::clamp(MarkEnd + step, 0, frames - 1);
        if (!extend)
            MarkStart = to;
        MarkEnd = to;
        CellGrid->ScrollToColumn(to);
        RepaintGrid();
    });
    connect(PanelView, &::PanelView::identifyRequested, this, &EditorWindow::IdentifyLed);
    connect(IdentifySwitchAction, &QAction::toggled, PanelView, &::PanelView::SetIdentify);
    // The LED under the pointer on the panel is the hovered LED of the grid's ruler, and the grid's LED
    // row under the pointer is ringed on the panel.
    connect(PanelView, &::PanelView::hoveredLedChanged, GridPane->LedRuler, &LedRuler::SetLinkedLed);
    // The status bar names the LED under the pointer on the panel as it names a cell of the grid.
    connect(PanelView, &::PanelView::hoveredLedChanged, this, [this](int led) {
        // The pointer text is cleared for a position off the layout's LEDs, or when there are no
        // frames to read.
        const bool shown = led >= 0 && led < Store().LedCount() && Store().FrameCount() > 0;
        StatusBar->PointerLabel->setText(
            shown ? EditorStatusText::Pointer(PanelFrame(), led,
                                              FrameStore::Code(Store().At(PanelFrame(), led)))
                  : QString());
    });
    connect(CellGrid, &Grid::hoveredCellChanged, this, [this](QPoint cell) {
        m_gridHoverFrame = cell.x() >= 0 && cell.x() < Store().FrameCount() ? cell.x() : -1;
        // Grid row 0 is not an LED. Row y stands for LED LedCount minus y, so with 50 LEDs row 1
        // is LED 49 and row 50 is LED 0.
        PanelView->SetHighlightedLed(cell.y() >= 1 ? Store().LedCount() - cell.y() : -1);
        // While the pointer is over a frame column, the panel shows that frame instead of the
        // marked one.
        ShowPanelFrame();
    });
    connect(CellGrid, &Grid::pointerLeft, this, [this] {
        m_gridHoverFrame = -1;
        PanelView->SetHighlightedLed(-1);
        ShowPanelFrame();
    });
    // The marker moved (or the view of the grid changed).
    connect(CellGrid, &Grid::viewChanged, this, &EditorWindow::ShowPanelFrame);
    connect(&m_document, &AnimationDocument::changed, this, [this](int first, int last) {
        const int frame = PanelFrame();
        // A change repaints the panel only when it touches the shown frame or either neighbour,
        // which the onion skin draws too. With frame 5 shown, a change to frames 6 to 9 repaints
        // and a change to 7 to 9 does not.
        if (first <= frame + 1 && last >= frame - 1)
            PanelView->update();
    });
    connect(&m_document, &AnimationDocument::frameCountChanged, this, [this] {
        ShowPanelFrame();
        PanelView->update();
    });
    connect(&m_document, &AnimationDocument::parametersChanged, this,
            [this] { PanelView->SetBrightness(Info().Brightness); });
    connect(OnionSkinAction, &QAction::toggled, this, [this](bool on) {
        PanelView->SetOnionSkin(on);
        // The choice is saved in the host, so ApplyPanelChoices restores it later.
        m_host.SetPanelOnionSkin(on);
    });
    // A tool chosen in the middle of a shape drops the shape.
    for (QAction* tool : {PencilTool, LineTool, RectangleTool, EllipseTool, FillTool, PanelPickTool})
        connect(tool, &QAction::triggered, this, &EditorWindow::CancelPanelShape);
}

// These are the choices saved in the host: the views shown, the onion skin and the LED layout.
void EditorWindow::ApplyPanelChoices() {
    SetShownViews(m_host.ShownViews());
    OnionSkinAction->setChecked(m_host.PanelOnionSkin());
    PanelView->SetLayout(m_host.Layout());
    ShowPanelFrame();
}

void EditorWindow::SetShownViews(EditorViews views) {
    // The grid is hidden only for Panel Only and the panel only for Grid Only, so Both shows the
    // two side by side.
    m_gridHost->setVisible(views != EditorViews::Panel);
    PanelArea->setVisible(views != EditorViews::Grid);
    (views == EditorViews::Grid    ? ShowGridAction
     : views == EditorViews::Panel ? ShowPanelAction
                                   : ShowBothAction)
        ->setChecked(true);
    if (views == EditorViews::Grid)
        CancelPanelShape();
    m_host.SetShownViews(views);
}

void EditorWindow::LayoutChanged() {
    CancelPanelShape();
    PanelView->SetLayout(m_host.Layout());
    UpdateTransformStates();
}

// The grid's hovered frame comes before MarkStart. The result is clamped into the frames: with 10
// frames, no hover and MarkStart 12, it gives 9. With no frames it gives 0, so callers check
// FrameCount before reading cells.
int EditorWindow::PanelFrame() const {
    const int frames = Store().FrameCount();
    if (frames == 0)
        return 0;
    return std::clamp(m_gridHoverFrame >= 0 ? m_gridHoverFrame : MarkStart, 0, frames - 1);
}

void EditorWindow::ShowPanelFrame() {
    PanelView->SetFrame(PanelFrame());
}

// Normally only the frame on the panel is painted. With Every Marked Frame on, every frame between
// the marks, clamped to the frames, gets the same LEDs: 3 LEDs on marks 4 back to 2 give 9 cells.
void EditorWindow::PaintPanelLeds(const std::vector<int>& leds, FrameStore::Cell cell) {
    if (leds.empty() || Store().FrameCount() == 0)
        return;
    int first = PanelFrame(), last = first;
    if (EveryMarkedFrameAction->isChecked()) {
        first = std::clamp(std::min(MarkStart, MarkEnd), 0, Store().FrameCount() - 1);
        last = std::clamp(std::max(MarkStart, MarkEnd), 0, Store().FrameCount() - 1);
    }
    std::vector<CellRef> cells;
    cells.reserve(leds.size() * std::size_t(last - first + 1));
    for (int frame = first; frame <= last; ++frame)
        for (const int led : leds)
            cells.push_back({frame, led});
    // All calls of one stroke are one step of the document.
    m_document.Paint(cells, cell);
}

// Each frame is flood filled from its own colours, so the covered LEDs can differ from frame to
// frame. The count takes the smaller of the store's and the layout's LED counts, and the colour
// buffer is reused for each frame.
void EditorWindow::FillOnPanel(int led, FrameStore::Cell cell) {
    const int frames = Store().FrameCount();
    if (led < 0 || frames == 0)
        return;
    int first = PanelFrame(), last = first;
    if (EveryMarkedFrameAction->isChecked()) {
        first = std::clamp(std::min(MarkStart, MarkEnd), 0, frames - 1);
        last = std::clamp(std::max(MarkStart, MarkEnd), 0, frames - 1);
    }
    // Each frame is filled from the LED by its own colours.
    const LedLayout& layout = PanelView->Layout();
    const int leds = std::min(Store().LedCount(), layout.LedCount());
    std::vector<int> colors(std::size_t(std::max(leds, 0)));
    std::vector<CellRef> cells;
    for (int frame = first; frame <= last; ++frame) {
        for (int i = 0; i < leds; ++i)
            colors[std::size_t(i)] = FrameStore::Code(Store().At(frame, i));
        for (const int covered : PanelShapes::FloodFill(layout, led, colors))
            cells.push_back({frame, covered});
    }
    m_document.Paint(cells, cell);
}

void EditorWindow::PanelPressed(Qt::MouseButton button, Qt::MouseButtons, QPointF place, int led) {
    // Other buttons are ignored. The right button paints black and the left paints the current
    // colour.
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (m_panelDrawing) {
        // The other button during a drag: the drag goes on as it began.
        return;
    }
    const FrameStore::Cell cell = button == Qt::LeftButton ? CurrentCell() : FrameStore::BlackCell();
    // The picker takes colours with the left button only, and it neither opens nor closes a
    // stroke.
    if (PanelPickTool->isChecked()) {
        if (button == Qt::LeftButton && led >= 0 && led < Store().LedCount() && Store().FrameCount() > 0) {
            // Picking a colour changes nothing in the document: no step.
            const FrameStore::Cell c = Store().At(PanelFrame(), led);
            Chooser->SetLevels(FrameStore::Red(c), FrameStore::Green(c), FrameStore::Blue(c));
        }
        return;
    }
    // Closing the previous stroke first makes each press start its own step. A fill is then closed
    // at once, so it forms a single step by itself.
    m_document.EndStroke();
    if (FillTool->isChecked()) {
        FillOnPanel(led, cell);
        m_document.EndStroke();
        return;
    }
    m_panelDrawing = true;
    m_panelCell = cell;
    m_panelStart = place;
    m_panelLast = place;
    // The pencil paints the pressed LED straight away. A shape goes to PanelMoved to draw its
    // first overlay, a single point at the press place.
    if (PencilTool->isChecked()) {
        if (led >= 0)
            PaintPanelLeds({led}, cell);
        return;
    }
    PanelMoved(button, place, led);
}

void EditorWindow::PanelMoved(Qt::MouseButtons, QPointF place, int) {
    if (!m_panelDrawing)
        return;
    const LedLayout& layout = PanelView->Layout();
    if (PencilTool->isChecked()) {
        // Every LED on the way from the last position, so a fast drag leaves no gaps.
        PaintPanelLeds(PanelShapes::ShapeLeds(layout, PanelShapes::Shape::Line, m_panelLast, place, false),
                       m_panelCell);
        m_panelLast = place;
        return;
    }
    // Each move recomputes the shape from the press place and shows it only as an overlay. Nothing
    // is written to the document until release.
    const PanelShapes::Shape shape = LineTool->isChecked()        ? PanelShapes::Shape::Line
                                     : RectangleTool->isChecked() ? PanelShapes::Shape::Rectangle
                                                                  : PanelShapes::Shape::Ellipse;
    PanelView->SetOverlay(
        PanelShapes::ShapeLeds(layout, shape, m_panelStart, place, FilledShapesAction->isChecked()),
        m_panelCell);
}

void EditorWindow::PanelReleased(Qt::MouseButton, QPointF place, int led) {
    if (!m_panelDrawing)
        return;
    // The pencil has already painted during the drag. A shape is painted now from its last
    // overlay, which is then cleared.
    if (!PencilTool->isChecked()) {
        // The shape as it was last shown, at the release point.
        PanelMoved(Qt::NoButton, place, led);
        const std::vector<int> leds = PanelView->Overlay();
        PanelView->ClearOverlay();
        PaintPanelLeds(leds, m_panelCell);
    }
    m_panelDrawing = false;
    // Closing the stroke makes the whole drag, however many Paint calls it took, one step.
    m_document.EndStroke();
}

// A shape being drawn is dropped without being painted. What the pencil painted before the cancel
// stays, closed as one step.
void EditorWindow::CancelPanelShape() {
    if (!m_panelDrawing)
        return;
    m_panelDrawing = false;
    PanelView->ClearOverlay();
    m_document.EndStroke();
}
