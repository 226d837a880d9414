// The editor window's controls: the toolbar with its drawn pictures, the right-hand panel, the parameter and
// output panels, the footer and the grid's menu.
#include "editor/EditorWindow.h"

#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ClampSpinBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorIcons.h"
#include "editor/EditorMenus.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorStatusText.h"
#include "editor/FrameCommands.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/GridHost.h"
#include "editor/ImageDialogs.h"
#include "editor/OutputPanel.h"
#include "editor/ParamsPanel.h"
#include "image/ImageExport.h"
#include "model/Errors.h"
#include "model/FailureOf.h"
#include "model/FrameClipboard.h"
#include "model/Plural.h"
#include "model/TimeText.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "preview/PreviewExport.h"
#include "preview/PreviewSink.h"

#include <QAction>
#include <QBuffer>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QClipboard>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Toolbar pictures, drawn once per window.
enum class ToolIcon {
    Select,
    Paint,
    Pick,
    Smaller,
    Bigger,
    SendRange,
    SendAll,
    SendOff,
    Undo,
    Redo,
    History
};

// Draws one 16×16 toolbar picture on a transparent pixmap with antialiasing. The default pen is
// black at 1.2 px, and each case may change the pen or brush before drawing. Coordinates ending in
// .5 put 1 px strokes on pixel centres so they render sharp.
QIcon MakeIcon(ToolIcon kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    switch (kind) {
    // The arrow outline is one closed path. It is filled white first and then stroked, so the
    // black edge lies on top of the fill.
    case ToolIcon::Select: {
        QPainterPath arrow;
        arrow.moveTo(4, 1);
        arrow.lineTo(4, 13);
        arrow.lineTo(7, 10);
        arrow.lineTo(10, 15);
        arrow.lineTo(12, 14);
        arrow.lineTo(9, 9);
        arrow.lineTo(13, 9);
        arrow.closeSubpath();
        p.fillPath(arrow, Qt::white);
        p.drawPath(arrow);
        break;
    }
    // The handle spans x 9–12 and y 1.5–9.5, and the red head spans x 7.5–13.5 and y 9.5–14.5, so
    // the head overlaps the handle's bottom. Both rectangles keep the default black outline.
    case ToolIcon::Paint:
        p.setBrush(QColor(160, 100, 40));
        p.drawRect(QRectF(9, 1.5, 3, 8));
        p.setBrush(QColor(220, 40, 40));
        p.drawRect(QRectF(7.5, 9.5, 6, 5));
        break;
    // A 2 px diagonal runs from lower left to upper right and ends just short of a filled dot of
    // radius 2.5 centred at (12, 4).
    case ToolIcon::Pick:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 4), 2.5, 2.5);
        break;
    case ToolIcon::Smaller:
    case ToolIcon::Bigger: {
        // Both cases draw a grid of squares of side step with a 1 px gap. Smaller (step 3) starts
        // squares at 1, 5, 9 and 13, giving 4×4 squares; the last one ends exactly at the pixmap's
        // edge at 16. Bigger (step 4) starts at 1, 6 and 11, giving 3×3 larger squares. Fewer,
        // larger cells read as a bigger grid.
        const int step = kind == ToolIcon::Smaller ? 3 : 4;
        for (int x = 1; x < 15; x += step + 1)
            for (int y = 1; y < 15; y += step + 1)
                p.fillRect(QRect(x, y, step, step), QColor(40, 40, 160));
        break;
    }
    case ToolIcon::SendRange:
        // A play triangle sits between two vertical bars at x 2 and x 14, drawn with the default
        // pen.
        p.setBrush(QColor(40, 160, 40));
        p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(12, 8), QPointF(5, 13)}));
        p.drawLine(QPointF(2, 3), QPointF(2, 13));
        p.drawLine(QPointF(14, 3), QPointF(14, 13));
        break;
    case ToolIcon::SendAll:
        p.setBrush(QColor(40, 160, 40));
        p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(13, 8), QPointF(3, 14)}));
        break;
    case ToolIcon::SendOff:
        // "All off": a power symbol, so it never reads as Record's red dot.
        p.setPen(QPen(QColor(60, 60, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree. The arc starts at 120° and spans 300°, leaving
        // a 60° gap at the top. The vertical stroke at x 8, the arc's centre, fills that gap.
        p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
        break;
    case ToolIcon::Undo:
    case ToolIcon::Redo: {
        // A hooked arrow pointing left (undo) or right (redo).
        if (kind == ToolIcon::Redo)
            p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
        p.setPen(QPen(QColor(30, 70, 160), 2));
        QPainterPath hook;
        hook.moveTo(4, 6);
        hook.lineTo(10, 6);
        hook.cubicTo(15, 6, 15, 13, 10, 13);
        hook.lineTo(7, 13);
        p.drawPath(hook);
        // The arrowhead is fill only. Its tip is at (1, 6) and its base at x 6 spans y 2–10,
        // meeting the hook's start at (4, 6).
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 70, 160));
        p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 2), QPointF(6, 10)}));
        break;
    }
    case ToolIcon::History:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // y takes the values 4, 7 and 10; 13 exceeds 12 and stops the loop. That gives three rule
        // lines inside the page rectangle.
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        break;
    }
    return QIcon(pixmap);
}

// The theme's picture of that name, else the one drawn here.
QIcon ToolbarIcon(const char* themeName, ToolIcon drawn) {
    // The fallback picture is drawn on every call, whether or not the theme supplies one.
    return EditorIcon(QLatin1String(themeName), MakeIcon(drawn));
}

// Sets the object name, used to find the widget by name, and the name assistive tools read, in one
// call.
void Name(QWidget* widget, const QString& name, const QString& accessible) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
}

} // namespace

// Creates the toolbar and stores its actions in members that other builders use. BuildPopupMenu
// adds ImportImageAction and ExportImageAction to the grid menu, so this method must run before
// it.
void EditorWindow::BuildToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setAccessibleName(QStringLiteral("Toolbar"));
    ToolBar->setFixedHeight(29);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setStyleSheet(QStringLiteral(
        "QToolBar { border-top: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"));

    // Adds an action with its icon and hint text, and gives the action and its toolbar button the
    // same object name. The button also gets the hint as its accessible name. widgetForAction can
    // return null, so the button is only named when one exists.
    auto add = [this](const char* name, const QString& hint, std::pair<const char*, ToolIcon> icon) {
        QAction* action = ToolBar->addAction(ToolbarIcon(icon.first, icon.second), hint);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        if (QWidget* button = ToolBar->widgetForAction(action)) {
            button->setObjectName(QLatin1String(name));
            button->setAccessibleName(hint);
        }
        return action;
    };
    // The toolbar's layout ignores contents margins: the first button's indent is a fixed spacer.
    auto* indent = new QWidget(ToolBar);
    // Subtracts the style's own item margin and frame width from 10 px, so the first button starts
    // about 10 px in. For example, margin 1 and frame 1 give an 8 px spacer. std::max keeps the
    // width at 0 if the style's metrics already exceed 10.
    indent->setFixedWidth(std::max(0, 10 - ToolBar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin) -
                                          ToolBar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth)));
    ToolBar->addWidget(indent);
    SelectTool = add("SelectTool", QStringLiteral("Selector"), {"edit-select", ToolIcon::Select});
    PaintTool = add("PaintTool", QStringLiteral("Paint"), {"draw-brush", ToolIcon::Paint});
    PickTool = add("PickTool", QStringLiteral("Color Picker"), {"color-picker", ToolIcon::Pick});
    // In an exclusive group, checking one tool unchecks the other two, so exactly one tool is
    // active from the start, when Selector is checked.
    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    for (QAction* a : {SelectTool, PaintTool, PickTool}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    SelectTool->setChecked(true);
    ToolBar->addSeparator();
    ZoomOutAction = add("ZoomOutAction", QStringLiteral("Smaller grid"), {"zoom-out", ToolIcon::Smaller});
    ZoomInAction = add("ZoomInAction", QStringLiteral("Bigger grid"), {"zoom-in", ToolIcon::Bigger});
    ToolBar->addSeparator();
    SendRangeAction =
        add("SendRangeAction", QStringLiteral("Send Range"), {"media-playback-start", ToolIcon::SendRange});
    SendAllAction =
        add("SendAllAction", QStringLiteral("Send All"), {"media-seek-forward", ToolIcon::SendAll});
    SendOffAction = add("SendOffAction", QStringLiteral("Send OFF"), {"system-shutdown", ToolIcon::SendOff});
    ToolBar->addSeparator();

    // Undo and redo name the step they take ("Undo Cut 12 frames"; the hint follows the text) and are
    // disabled when there is none.
    // The keys work anywhere in the window: the platform's keys, Ctrl+Shift+Z and Ctrl+Y.
    QUndoStack& stack = m_document.UndoStack();
    // The stack builds these actions itself, so they are not made with add. The loop below gives
    // them the icons and object names that add would otherwise set.
    UndoButton = stack.createUndoAction(this, QStringLiteral("Undo"));
    RedoButton = stack.createRedoAction(this, QStringLiteral("Redo"));
    // Starts from the platform's redo keys and appends Ctrl+Shift+Z and Ctrl+Y only when they are
    // absent, so each key appears once in the list.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    UndoButton->setShortcuts(QKeySequence::Undo);
    RedoButton->setShortcuts(redoKeys);
    // Each tuple bundles an action with its object name and its theme and drawn icon pair. The
    // braced list deduces its element type from the first tuple.
    for (auto [action, name, icon] :
         {std::tuple{UndoButton, "UndoButton", std::pair{"edit-undo", ToolIcon::Undo}},
          {RedoButton, "RedoButton", std::pair{"edit-redo", ToolIcon::Redo}}}) {
        action->setObjectName(QLatin1String(name));
        action->setIcon(ToolbarIcon(icon.first, icon.second));
        action->setShortcutContext(Qt::WindowShortcut);
        ToolBar->addAction(action);
        if (QWidget* button = ToolBar->widgetForAction(action))
            button->setObjectName(QLatin1String(name));
    }
    HistoryAction =
        add("HistoryAction", QStringLiteral("History"), {"document-open-recent", ToolIcon::History});
    // Checkable, so the button shows an on/off state instead of firing once. This method connects
    // nothing to it.
    HistoryAction->setCheckable(true);
    ToolBar->addSeparator();
    // These two actions are stored through pointers to their member fields and carry text but no
    // icon. fromUtf8 is needed because the ellipsis is not ASCII.
    for (auto [action, name, text] : {std::tuple{&ImportImageAction, "ImportImageAction", "Import image…"},
                                      std::tuple{&ExportImageAction, "ExportImageAction", "Export image…"}}) {
        *action = ToolBar->addAction(QString::fromUtf8(text));
        (*action)->setObjectName(QLatin1String(name));
        if (QWidget* button = ToolBar->widgetForAction(*action))
            button->setObjectName(QLatin1String(name));
    }
    connect(ImportImageAction, &QAction::triggered, this, [this] { ShowImportDialog(); });
    connect(ExportImageAction, &QAction::triggered, this, &EditorWindow::ShowExportDialog);
    // The sequence actions are parented to the window and connected here but not placed on the
    // toolbar.
    ImportSequenceAction = new QAction(QStringLiteral("Import sequence…"), this);
    ImportSequenceAction->setObjectName(QStringLiteral("ImportSequenceAction"));
    ImportSequenceAction->setToolTip(QStringLiteral("Take the LEDs' frames from an FSEQ sequence"));
    ExportSequenceAction = new QAction(QStringLiteral("Export sequence…"), this);
    ExportSequenceAction->setObjectName(QStringLiteral("ExportSequenceAction"));
    ExportSequenceAction->setToolTip(QStringLiteral("Write the frames as an FSEQ sequence"));
    connect(ImportSequenceAction, &QAction::triggered, this, [this] { ShowSequenceImport(); });
    connect(ExportSequenceAction, &QAction::triggered, this, &EditorWindow::ExportSequenceFile);

    connect(ZoomOutAction, &QAction::triggered, this, &EditorWindow::ZoomOut);
    connect(ZoomInAction, &QAction::triggered, this, &EditorWindow::ZoomIn);
    connect(SendRangeAction, &QAction::triggered, this, &EditorWindow::SendMarked);
    connect(SendAllAction, &QAction::triggered, this, &EditorWindow::SendAllFrames);
    connect(SendOffAction, &QAction::triggered, this, &EditorWindow::SendAllOff);
}

// A fixed 146 px column: the colour chooser on top, the data length box below it, and a stretch
// that keeps both at the top.
QWidget* EditorWindow::BuildRightPanel() {
    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedWidth(146);
    auto* layout = new QVBoxLayout(panel3);
    layout->setContentsMargins(2, 0, 1, 0);
    layout->setSpacing(4);

    Chooser = new ColorChooser(panel3);
    layout->addWidget(Chooser);
    // A drop on a custom panel is a step of the document; the panels then show the document's colours.
    connect(Chooser, &ColorChooser::customColorDropped, this, [this] {
        // Every drop writes all four custom colours into the document, indexes 0 to 3, not only
        // the slot that changed.
        const std::array<int, 4> dropped = Chooser->CustomColors();
        for (std::size_t i = 0; i < dropped.size(); ++i)
            m_document.SetCustomColor(static_cast<int>(i), dropped[i]);
    });

    auto* length = new QGroupBox(QStringLiteral(" Data Length "), panel3);
    length->setObjectName(QStringLiteral("GroupLength"));
    // As high as its two lines need in the platform's font.
    length->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(length);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    auto* framesCaption = new QLabel(QStringLiteral("Frames:"), length);
    auto* timeCaption = new QLabel(QStringLiteral("Time:"), length);
    framesCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both value labels start as "---". Their accessible names are the plain captions without the
    // colon.
    LengthFramesLabel = new QLabel(QStringLiteral("---"), length);
    LengthTimeLabel = new QLabel(QStringLiteral("---"), length);
    Name(LengthFramesLabel, QStringLiteral("LengthFramesLabel"), QStringLiteral("Frames"));
    Name(LengthTimeLabel, QStringLiteral("LengthTimeLabel"), QStringLiteral("Time"));
    grid->addWidget(framesCaption, 0, 0);
    grid->addWidget(LengthFramesLabel, 0, 1);
    grid->addWidget(timeCaption, 1, 0);
    grid->addWidget(LengthTimeLabel, 1, 1);
    // Only the value column stretches, so the right-aligned captions stay narrow and the values
    // take the spare width.
    grid->setColumnStretch(1, 1);
    layout->addWidget(length);
    layout->addStretch(1);
    return panel3;
}

// The panel owns its widgets, and the window keeps its own pointers to them. Each change passes
// the widget that changed to ParamsChanged. Each lambda captures its own box by value, so the
// three spin boxes stay distinguishable.
QWidget* EditorWindow::BuildParamsPanel() {
    auto* panel = new ParamsPanel(this);
    FramesSpin = panel->FramesSpin;
    RepeatSpin = panel->RepeatSpin;
    BrightSpin = panel->BrightSpin;
    StopCheck = panel->StopCheck;
    for (ClampSpinBox* box : {FramesSpin, RepeatSpin, BrightSpin})
        connect(box, &QSpinBox::valueChanged, this, [this, box] { ParamsChanged(box); });
    connect(StopCheck, &QCheckBox::toggled, this, [this] { ParamsChanged(StopCheck); });
    return panel;
}

// A 37 px footer: a sunken horizontal line across the top, then a row whose leading stretch pushes
// Close to the right edge, 6 px in.
QWidget* EditorWindow::BuildFooter() {
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFixedHeight(37);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(0);
    auto* bevel = new QFrame(footer);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    CloseButton = new QPushButton(QStringLiteral("Close"), footer);
    Name(CloseButton, QStringLiteral("CloseButton"), QStringLiteral("Close"));
    CloseButton->setFixedSize(74, 23);
    row->addWidget(CloseButton);
    // Stretch factor 1 gives the button row all the height left below the 1 px line.
    layout->addLayout(row, 1);
    connect(CloseButton, &QPushButton::clicked, this, &EditorWindow::CloseEditor);
    return footer;
}

// Copies the panel's widget pointers into the window's members. The panel's open state comes from
// the host at build time, and every openChanged is written back to the host.
QWidget* EditorWindow::BuildOutputPanel() {
    OutputArea = new OutputPanel(this);
    OutputCombo = OutputArea->OutputCombo;
    LineLabel = OutputArea->LineLabel;
    RateWarningLabel = OutputArea->RateWarningLabel;
    AchievedLabel = OutputArea->AchievedLabel;
    RecordButton = OutputArea->RecordButton;
    RecordProtocolCombo = OutputArea->RecordProtocolCombo;
    RecordPortSpin = OutputArea->RecordPortSpin;
    RecordUniverseSpin = OutputArea->RecordUniverseSpin;
    RecordLoopbackCheck = OutputArea->RecordLoopbackCheck;
    RecordedLabel = OutputArea->RecordedLabel;
    OutputArea->SetOpen(m_host.OutputPanelOpen());
    connect(OutputArea, &OutputPanel::openChanged, this,
            [this](bool open) { m_host.SetOutputPanelOpen(open); });
    connect(OutputCombo, &QComboBox::currentIndexChanged, this, [this] { OutputChosen(); });
    connect(RecordButton, &QPushButton::clicked, this, &EditorWindow::ToggleRecording);
    return OutputArea;
}

// Stores the tag as the action's data and passes the action itself to the handler. Items that
// share a handler differ only in that tag, for example Copy 0 and Cut 1, or Paste 0, Insert 1 and
// Append 2.
QAction* EditorWindow::AddMenuItem(const char* name, const QString& caption, int tag,
                                   void (EditorWindow::*handler)(QAction*)) {
    QAction* action = GridMenu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(action); });
    return action;
}

// Builds the grid's menu from AddMenuItem entries, then the two image actions made by
// BuildToolBar.
void EditorWindow::BuildPopupMenu() {
    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    CopyAction = AddMenuItem("CopyAction", QStringLiteral("Copy"), 0, &EditorWindow::CutOrCopyFrames);
    CutAction = AddMenuItem("CutAction", QStringLiteral("Cut"), 1, &EditorWindow::CutOrCopyFrames);
    PasteAction = AddMenuItem("PasteAction", QStringLiteral("Paste"), 0, &EditorWindow::PasteOrInsertFrames);
    InsertAction =
        AddMenuItem("InsertAction", QStringLiteral("Insert"), 1, &EditorWindow::PasteOrInsertFrames);
    AppendAction =
        AddMenuItem("AppendAction", QStringLiteral("Append"), 2, &EditorWindow::PasteOrInsertFrames);
    GridMenu->addSeparator();
    DeleteAction =
        AddMenuItem("DeleteAction", QStringLiteral("Delete Frame(s)"), 0, &EditorWindow::DeleteMarkedFrames);
    ClearAction =
        AddMenuItem("ClearAction", QStringLiteral("Clear Frame(s)"), 0, &EditorWindow::FillOrClearFrames);
    FillColorAction = AddMenuItem("FillColorAction", QStringLiteral("Fill Frame(s) with Color"), 1,
                                  &EditorWindow::FillOrClearFrames);
    GridMenu->addSeparator();
    AppendFramesAction = AddMenuItem("AppendFramesAction", QStringLiteral("Append Frames at End..."), 0,
                                     &EditorWindow::AppendBlankFrames);
    InsertFramesAction = AddMenuItem("InsertFramesAction", QStringLiteral("Insert Frames before Marker..."),
                                     0, &EditorWindow::InsertBlankFrames);
    GridMenu->addSeparator();
    GridMenu->addAction(ImportImageAction);
    GridMenu->addAction(ExportImageAction);

    // While a rectangle of cells is chosen, Copy, Cut, Paste and Delete work on its cells, from the keys
    // and the menus alike (EditorMenus gives them their keys).
    const auto retarget = [this](QAction* action, std::function<void()> run) {
        // Drops the connection that AddMenuItem made before adding the new one. Without this,
        // triggering the action would run both the old handler and the new one.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    // CopyCells gets false for copy and true for cut. When it returns false, the frame operation
    // runs with the same action, so its tag still selects copy or cut.
    retarget(CopyAction, [this] {
        if (!CopyCells(false))
            CutOrCopyFrames(CopyAction);
    });
    retarget(CutAction, [this] {
        if (!CopyCells(true))
            CutOrCopyFrames(CutAction);
    });
    retarget(PasteAction, [this] {
        // A chosen rectangle takes priority. Otherwise frames are pasted only when the host's
        // clipboard reports Enabled, and if neither holds the action does nothing.
        if (!CellSelection.IsEmpty())
            PasteCells();
        else if (m_host.Clipboard().Enabled)
            PasteOrInsertFrames(PasteAction);
    });
    retarget(DeleteAction, [this] {
        // With no rectangle chosen, the marked frames are deleted. With one chosen, only its cells
        // are cleared and no frames are removed.
        if (CellSelection.IsEmpty())
            DeleteMarkedFrames(DeleteAction);
        else
            ClearCells();
    });
    // Insert and Append need frames on the clipboard, Insert Frames a single marked frame, from the keys
    // as from the menu.
    for (QAction* action : {InsertAction, AppendAction})
        retarget(action, [this, action] {
            // Each lambda captures its own action, so PasteOrInsertFrames receives Insert's tag 1
            // or Append's tag 2.
            if (m_host.Clipboard().Enabled)
                PasteOrInsertFrames(action);
        });
    retarget(InsertFramesAction, [this] {
        // Runs only when the mark covers a single frame, that is, when MarkStart equals MarkEnd.
        // Any wider mark makes the action do nothing.
        if (MarkStart == MarkEnd)
            InsertBlankFrames(InsertFramesAction);
    });
}

// ---- Document -------------------------------------------------------------------------------------
