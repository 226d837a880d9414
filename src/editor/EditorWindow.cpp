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

QIcon MakeIcon(ToolIcon kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    switch (kind) {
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
    case ToolIcon::Paint:
        p.setBrush(QColor(160, 100, 40));
        p.drawRect(QRectF(9, 1.5, 3, 8));
        p.setBrush(QColor(220, 40, 40));
        p.drawRect(QRectF(7.5, 9.5, 6, 5));
        break;
    case ToolIcon::Pick:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 4), 2.5, 2.5);
        break;
    case ToolIcon::Smaller:
    case ToolIcon::Bigger: {
        const int step = kind == ToolIcon::Smaller ? 3 : 4;
        for (int x = 1; x < 15; x += step + 1)
            for (int y = 1; y < 15; y += step + 1)
                p.fillRect(QRect(x, y, step, step), QColor(40, 40, 160));
        break;
    }
    case ToolIcon::SendRange:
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
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 70, 160));
        p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 2), QPointF(6, 10)}));
        break;
    }
    case ToolIcon::History:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        break;
    }
    return QIcon(pixmap);
}

// The theme's picture of that name, else the one drawn here.
QIcon ToolbarIcon(const char* themeName, ToolIcon drawn) {
    return EditorIcon(QLatin1String(themeName), MakeIcon(drawn));
}

void Name(QWidget* widget, const QString& name, const QString& accessible) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
}

} // namespace

EditorWindow::EditorWindow(EditorHost& host, QWidget* parent) : QWidget(parent, Qt::Window), m_host(host) {
    setObjectName(QStringLiteral("FileForm"));
    resize(522, 580);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    BuildToolBar();
    root->addWidget(ToolBar);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* gridHost = new GridHost(this);
    GridPane = gridHost->Pane;
    CellGrid = gridHost->CellGrid;
    middle->addWidget(gridHost, 1);
    History = new QUndoView(&m_document.UndoStack(), this);
    Name(History, QStringLiteral("History"), QStringLiteral("History"));
    History->setEmptyLabel(QStringLiteral("As opened"));
    History->setCleanIcon(
        EditorIcon(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    History->setFixedWidth(170);
    History->setToolTip(
        QStringLiteral("Click a step to go back or forward to it; the disk marks the saved state"));
    History->hide();
    middle->addWidget(History);
    ColorsPanel = BuildRightPanel();
    middle->addWidget(ColorsPanel);
    root->addLayout(middle, 1);
    root->addWidget(BuildParamsPanel());
    root->addWidget(BuildOutputPanel());
    root->addWidget(BuildFooter());
    StatusBar = new EditorStatusBar(this);
    root->addWidget(StatusBar);

    BuildPopupMenu();
    BuildToolsMenu();
    connect(HistoryAction, &QAction::toggled, History, &QWidget::setVisible);
    Menus = new EditorMenus(*this);
    MenuBar = Menus->MenuBar;
    root->setMenuBar(MenuBar);

    CellGrid->SetStore(&m_document.Store());
    CellGrid->SetCellSize(15);
    CellGrid->viewport()->setAcceptDrops(true);
    CellGrid->viewport()->installEventFilter(this);
    // Cells are drawn by the grid from the store and the marker; every repaint that shows colour cells
    // brings the length labels up to date.
    CellGrid->SetColorCellsPainted([this] { UpdateLengthLabels(); });
    connect(CellGrid, &Grid::gridMouseDown, this, &EditorWindow::GridPressed);
    connect(CellGrid, &Grid::gridMouseMove, this, &EditorWindow::GridMoved);
    connect(CellGrid, &Grid::gridMouseUp, this, &EditorWindow::GridReleased);
    connect(CellGrid, &Grid::zoomRequested, this, [this](int steps) {
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? ZoomIn() : ZoomOut();
    });
    connect(CellGrid, &Grid::jumpedTo, this, [this](int col) {
        MarkStart = col;
        MarkEnd = col;
        CellGrid->SetCursorCell({col, std::max(0, CellGrid->CursorCell().y())});
        RepaintGrid();
    });
    connect(CellGrid, &Grid::cursorKey, this, &EditorWindow::MoveCursor);
    connect(CellGrid, &Grid::pointerLeft, this, [this] { StatusBar->PointerLabel->clear(); });
    connect(CellGrid, &Grid::contextPopup, this, [this](QPoint pos) {
        bool handled = false;
        PrepareGridMenu(pos, handled);
        if (!handled)
            GridMenu->popup(CellGrid->viewport()->mapToGlobal(pos));
    });

    m_playback = std::make_unique<LivePlayback>(m_host.Comm());
    m_playback->SetFrameBuilder([this](int column, int brightness, std::uint8_t* buffer) {
        BuildFrame(column, brightness);
        std::copy_n(FrameBuffer.data(), FrameLength, buffer);
        return FrameLength;
    });
    m_playback->SetBrightnessSource([this] { return Info().Brightness; });
    m_playback->SetReporter([this](const QString& text) { ReportComError(text); });
    connect(m_playback.get(), &LivePlayback::frameSent, this, [this] { ShowAchieved(true); });
    connect(m_playback.get(), &LivePlayback::finished, this, [this] { ShowAchieved(false); });
    connect(m_playback.get(), &LivePlayback::failed, this, [this] { ShowAchieved(false); });

    // Recorded frames go to the document; one recording is one step.
    m_recorder = std::make_unique<FrameRecorder>([this](const QByteArray& bytes, int colorOrder) {
        FrameStore frame(Store().LedCount(), 1);
        AppendLedBytes(frame, bytes, colorOrder);
        frame.RemoveFrames(0, 1);
        m_document.Record(frame);
    });
    connect(m_recorder.get(), &FrameRecorder::changed, this, &EditorWindow::RecorderChanged);

    ConnectDocument();
    ConnectRulers();
    // The keyboard goes through the window as it reads (grid, history, colours, parameters, output, Close):
    // the parts are created in that order, which is the order of the focus chain.
    FitMinimumSize();
}

void EditorWindow::FitMinimumSize() {
    QLayout* root = layout();
    root->activate();
    QSize least = root->totalMinimumSize().expandedTo(QSize(400, 400));
    // A top-level window's minimum leaves wrapped lines out; they count at the narrowest width.
    if (root->hasHeightForWidth())
        least.setHeight(std::max(least.height(), root->totalHeightForWidth(least.width())));
    if (least != minimumSize())
        setMinimumSize(least);
}

bool EditorWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitMinimumSize();
    return handled;
}

void EditorWindow::ConnectDocument() {
    connect(&m_document, &AnimationDocument::changed, this,
            [this](int first, int last) { CellGrid->UpdateFrames(first, last); });
    connect(&m_document, &AnimationDocument::frameCountChanged, this, [this] {
        CellGrid->Refresh();
        UpdateLengthLabels();
    });
    connect(&m_document, &AnimationDocument::parametersChanged, this, [this] {
        ShowParameters();
        UpdateLineFigures();
        UpdateListItem();
        // The configuration holds the parameters: have it written when the workspace is left.
        m_host.SetConfigChanged();
    });
    connect(&m_document, &AnimationDocument::customColorsChanged, this, [this] {
        Chooser->SetCustomColors(m_document.CustomColors());
        m_host.SetConfigChanged();
    });
    connect(&m_document, &AnimationDocument::framesRestored, this, &EditorWindow::ShowFrames);
}

void EditorWindow::ConnectRulers() {
    // The playhead stands on the frame sent last (none for the all-off frame) until the playback ends,
    // and on the last recorded frame while a recording runs.
    connect(m_playback.get(), &LivePlayback::frameSent, GridPane, &::GridPane::SetPlayhead);
    connect(m_playback.get(), &LivePlayback::finished, GridPane, &::GridPane::ClearPlayhead);
    connect(m_playback.get(), &LivePlayback::failed, GridPane, &::GridPane::ClearPlayhead);
    connect(m_recorder.get(), &FrameRecorder::changed, this, [this] {
        if (!m_recorder->IsRecording())
            GridPane->ClearPlayhead();
        else if (m_recorder->Appended() > 0)
            GridPane->SetPlayhead(Store().FrameCount() - 1);
    });
}

EditorWindow::~EditorWindow() {
    // A visible editor is hidden first, so its automatic save runs.
    if (isVisible())
        hide();
}

void EditorWindow::BuildToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setAccessibleName(QStringLiteral("Toolbar"));
    ToolBar->setFixedHeight(29);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setStyleSheet(QStringLiteral(
        "QToolBar { border-top: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"));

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
    indent->setFixedWidth(std::max(0, 10 - ToolBar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin) -
                                          ToolBar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth)));
    ToolBar->addWidget(indent);
    SelectTool = add("SelectTool", QStringLiteral("Selector"), {"edit-select", ToolIcon::Select});
    PaintTool = add("PaintTool", QStringLiteral("Paint"), {"draw-brush", ToolIcon::Paint});
    PickTool = add("PickTool", QStringLiteral("Color Picker"), {"color-picker", ToolIcon::Pick});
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
    UndoButton = stack.createUndoAction(this, QStringLiteral("Undo"));
    RedoButton = stack.createRedoAction(this, QStringLiteral("Redo"));
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    UndoButton->setShortcuts(QKeySequence::Undo);
    RedoButton->setShortcuts(redoKeys);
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
    HistoryAction->setCheckable(true);
    ToolBar->addSeparator();
    for (auto [action, name, text] : {std::tuple{&ImportImageAction, "ImportImageAction", "Import image…"},
                                      std::tuple{&ExportImageAction, "ExportImageAction", "Export image…"}}) {
        *action = ToolBar->addAction(QString::fromUtf8(text));
        (*action)->setObjectName(QLatin1String(name));
        if (QWidget* button = ToolBar->widgetForAction(*action))
            button->setObjectName(QLatin1String(name));
    }
    connect(ImportImageAction, &QAction::triggered, this, [this] { ShowImportDialog(); });
    connect(ExportImageAction, &QAction::triggered, this, &EditorWindow::ShowExportDialog);

    connect(ZoomOutAction, &QAction::triggered, this, &EditorWindow::ZoomOut);
    connect(ZoomInAction, &QAction::triggered, this, &EditorWindow::ZoomIn);
    connect(SendRangeAction, &QAction::triggered, this, &EditorWindow::SendMarked);
    connect(SendAllAction, &QAction::triggered, this, &EditorWindow::SendAllFrames);
    connect(SendOffAction, &QAction::triggered, this, &EditorWindow::SendAllOff);
}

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
    LengthFramesLabel = new QLabel(QStringLiteral("---"), length);
    LengthTimeLabel = new QLabel(QStringLiteral("---"), length);
    Name(LengthFramesLabel, QStringLiteral("LengthFramesLabel"), QStringLiteral("Frames"));
    Name(LengthTimeLabel, QStringLiteral("LengthTimeLabel"), QStringLiteral("Time"));
    grid->addWidget(framesCaption, 0, 0);
    grid->addWidget(LengthFramesLabel, 0, 1);
    grid->addWidget(timeCaption, 1, 0);
    grid->addWidget(LengthTimeLabel, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(length);
    layout->addStretch(1);
    return panel3;
}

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
    layout->addLayout(row, 1);
    connect(CloseButton, &QPushButton::clicked, this, &EditorWindow::CloseEditor);
    return footer;
}

QWidget* EditorWindow::BuildOutputPanel() {
    OutputArea = new OutputPanel(this);
    OutputCombo = OutputArea->OutputCombo;
    LineLabel = OutputArea->LineLabel;
    RateWarningLabel = OutputArea->RateWarningLabel;
    AchievedLabel = OutputArea->AchievedLabel;
    RecordButton = OutputArea->RecordButton;
    RecordPortSpin = OutputArea->RecordPortSpin;
    RecordLoopbackCheck = OutputArea->RecordLoopbackCheck;
    RecordedLabel = OutputArea->RecordedLabel;
    OutputArea->SetOpen(m_host.OutputPanelOpen());
    connect(OutputArea, &OutputPanel::openChanged, this,
            [this](bool open) { m_host.SetOutputPanelOpen(open); });
    connect(OutputCombo, &QComboBox::currentIndexChanged, this, [this] { OutputChosen(); });
    connect(RecordButton, &QPushButton::clicked, this, &EditorWindow::ToggleRecording);
    return OutputArea;
}

QAction* EditorWindow::AddMenuItem(const char* name, const QString& caption, int tag,
                                   void (EditorWindow::*handler)(QAction*)) {
    QAction* action = GridMenu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(action); });
    return action;
}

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
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    retarget(CopyAction, [this] {
        if (!CopyCells(false))
            CutOrCopyFrames(CopyAction);
    });
    retarget(CutAction, [this] {
        if (!CopyCells(true))
            CutOrCopyFrames(CutAction);
    });
    retarget(PasteAction, [this] {
        if (!CellSelection.IsEmpty())
            PasteCells();
        else if (m_host.Clipboard().Enabled)
            PasteOrInsertFrames(PasteAction);
    });
    retarget(DeleteAction, [this] {
        if (CellSelection.IsEmpty())
            DeleteMarkedFrames(DeleteAction);
        else
            ClearCells();
    });
    // Insert and Append need frames on the clipboard, Insert Frames a single marked frame, from the keys
    // as from the menu.
    for (QAction* action : {InsertAction, AppendAction})
        retarget(action, [this, action] {
            if (m_host.Clipboard().Enabled)
                PasteOrInsertFrames(action);
        });
    retarget(InsertFramesAction, [this] {
        if (MarkStart == MarkEnd)
            InsertBlankFrames(InsertFramesAction);
    });
}

// ---- Document -------------------------------------------------------------------------------------

void EditorWindow::OpenEntry(FileInfo info, const QByteArray* framesIfMissing) {
    setWindowTitle(info.FileName);
    const QString folder = m_host.WorkspaceFolder();
    const EntryFile file = ResolveEntryFile(folder, info.FileName);
    info.FilePath = file.Path;
    m_document.SetInfo(info);
    m_refusal = file.Problem;
    m_unreadable.clear();
    m_wider.clear();
    m_stamp = FileStamp();
    m_output = m_host.EntryOutput(info.FilePath);
    const int leds = m_host.LedCount();
    m_document.Load([leds](FrameStore& store) { store.SetLedCount(leds); });
    if (!m_refusal.isEmpty()) {
        // Never created, read or written: the entry stays listed, marked with the reason.
        setWindowTitle(info.FileName + QStringLiteral(" (refused)"));
    } else if (file.Exists) {
        LoadFile();
    } else if (framesIfMissing && TakeFrames(*framesIfMissing)) {
        // The file could not be written back: the frames stay here, unsaved, for the next save.
        m_document.MarkUnsaved();
    } else {
        m_document.Load([](FrameStore& store) {
            store.SetFrameCount(25);
            store.FillFrames(0, 24, FrameStore::BlackCell());
        });
        SaveFile();
    }
    ShowParameters();
    CellGrid->Refresh();
}

QString EditorWindow::FileProblem() const {
    if (!m_refusal.isEmpty())
        return m_refusal;
    return m_unreadable.isEmpty() ? m_wider : m_unreadable;
}

bool EditorWindow::TakeFrames(const QByteArray& bytes) {
    Tp2LoadResult result;
    const bool ran = RunReportingFileErrors(m_host.MsgBox(), [&] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        m_document.Load([&](FrameStore& store) { result = LoadTp2(buffer, store, m_host.ColorOrder()); });
    });
    if (!ran || result.Frames == 0)
        return false;
    NoteFileLeds(result.MaxLeds);
    return true;
}

void EditorWindow::NoteFileLeds(int fileLeds) {
    m_wider.clear();
    m_fileLeds = fileLeds;
    const int leds = Store().LedCount();
    if (fileLeds <= leds)
        return;
    m_wider =
        QStringLiteral("%1 holds frames of %2 LEDs, the workspace has %3: %4 not shown and kept in the "
                       "file until you edit and save the entry")
            .arg(QDir::toNativeSeparators(Info().FilePath), QString::number(fileLeds), QString::number(leds),
                 LedsText(leds, fileLeds - 1, QStringLiteral("is"), QStringLiteral("are")));
}

QString EditorWindow::LedsText(int first, int last, const QString& verbOne, const QString& verbMore) {
    return first == last ? QStringLiteral("LED %1 %2").arg(first).arg(verbOne)
                         : QStringLiteral("LEDs %1 to %2 %3").arg(first).arg(last).arg(verbMore);
}

void EditorWindow::ShowFileTitle() {
    if (!m_unreadable.isEmpty())
        setWindowTitle(Info().FileName + QStringLiteral(" (unreadable)"));
    else if (!m_wider.isEmpty())
        setWindowTitle(
            QStringLiteral("%1 (%2 LEDs in the file, %3 shown)")
                .arg(Info().FileName, QString::number(m_fileLeds), QString::number(Store().LedCount())));
    else
        setWindowTitle(Info().FileName);
}

void EditorWindow::LoadFile() {
    m_unreadable.clear();
    m_wider.clear();
    RunReportingFileErrors(
        m_host.MsgBox(),
        [this] {
            Tp2LoadResult result;
            m_document.Load([&](FrameStore& store) {
                result = LoadTp2(Info().FilePath, store, m_host.ColorOrder(), m_host.WorkspaceFolder());
            });
            m_stamp = result.Stamp;
            if (result.Frames == 0 && result.Bytes > 0)
                m_unreadable = QStringLiteral("%1 holds no animation frame: %2")
                                   .arg(QDir::toNativeSeparators(Info().FilePath), result.StopReason);
            NoteFileLeds(result.MaxLeds);
        },
        &m_unreadable);
    ShowFileTitle();
    CellGrid->Refresh();
}

bool EditorWindow::SaveFile() {
    if (!m_refusal.isEmpty()) {
        ReportFileError(m_host.MsgBox(), QStringLiteral("Error writing File!\r\n") + m_refusal);
        return false;
    }
    if (!m_unreadable.isEmpty()) {
        // The file holds something this editor could not read: it is replaced only by frames the user
        // edited, after asking.
        if (!IsModified())
            return true;
        const int answer = m_host.MsgBox().ShowMsg(
            m_unreadable + QStringLiteral("\r\nReplace it with the frames edited here?"),
            MsgKind::Confirmation, QStringLiteral("SAVE"), MsgButton::Yes | MsgButton::No, true, QString());
        if (answer != MsgResult::Yes)
            return false;
    }
    if (!m_wider.isEmpty()) {
        // Fewer LEDs than the file holds are written only for frames the user edited, after asking.
        if (!IsModified())
            return true;
        const int leds = Store().LedCount();
        const int answer = m_host.MsgBox().ShowMsg(
            QStringLiteral("%1 holds frames of %2 LEDs; the workspace has %3.\r\nSaving writes %3 LEDs: %4 "
                           "lost in every frame.\r\nSave the frames edited here with %3 LEDs?")
                .arg(QDir::toNativeSeparators(Info().FilePath), QString::number(m_fileLeds),
                     QString::number(leds),
                     LedsText(leds, m_fileLeds - 1, QStringLiteral("is"), QStringLiteral("are"))),
            MsgKind::Confirmation, QStringLiteral("SAVE"), MsgButton::Yes | MsgButton::No, true, QString());
        if (answer != MsgResult::Yes)
            return false;
    }
    const QString folder = m_host.WorkspaceFolder();
    const bool checkStamp = m_unreadable.isEmpty();
    bool saved = true;
    const bool ran = RunReportingFileErrors(m_host.MsgBox(), [&] {
        try {
            m_stamp = SaveTp2(Info().FilePath, Store(), m_host.ColorOrder(), folder,
                              checkStamp ? &m_stamp : nullptr);
        } catch (const FileChangedError& e) {
            if (ClosingDown()) {
                saved = false; // nobody can choose: the frames here go to a recovery copy
                return;
            }
            const int answer = m_host.MsgBox().ShowMsg(
                e.Message() +
                    QStringLiteral(" since Kelvorn read it.\r\nYes: overwrite it with the frames here."
                                   "\r\nNo: reload it from disk; the changes here are lost."),
                MsgKind::Confirmation, QStringLiteral("CHANGED ON DISK"), MsgButton::Yes | MsgButton::No,
                true, QString());
            if (answer != MsgResult::Yes) {
                // Reading the file starts a new history at its state.
                LoadFile();
                RepaintGrid();
                UpdateLengthLabels();
                return;
            }
            m_stamp = SaveTp2(Info().FilePath, Store(), m_host.ColorOrder(), folder);
        }
        // The file now holds exactly the current step: undoing past it makes the entry modified again.
        m_document.MarkSaved();
        const bool marked = !m_unreadable.isEmpty() || !m_wider.isEmpty();
        m_unreadable.clear();
        m_wider.clear();
        m_fileLeds = Store().LedCount();
        ShowFileTitle();
        if (marked)
            UpdateListItem(); // the row loses its mark
    });
    return ran && saved;
}

QString EditorWindow::TrySaveTo(const QString& path) const {
    return FailureOf([&] { SaveTp2(path, Store(), m_host.ColorOrder(), QFileInfo(path).absolutePath()); })
        .value_or(QString());
}

void EditorWindow::BuildFrame(int column, int brightness) {
    FrameLength = ::BuildFrame(Store(), column, brightness, m_host.ColorOrder(), FrameBuffer.data());
}

std::array<int, 4> EditorWindow::CustomColors() const {
    return m_document.CustomColors();
}

void EditorWindow::SetCustomColors(const std::array<int, 4>& colors) {
    m_document.SetCustomColors(colors);
    Chooser->SetCustomColors(colors);
}

// ---- Window -----------------------------------------------------------------------------------------

void EditorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        OnShow();
}

void EditorWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        OnHide();
}

void EditorWindow::OnShow() {
    UpdateZoomButtons();
    ShowParameters();
    Loading = true;
    FillOutputList();
    MarkStart = 0;
    MarkEnd = 0;
    DownRow = -1;
    CellGrid->SetCursorCell({-1, -1});
    Chooser->TrackPosChange();
    Loading = false;
    Chooser->PaintColorPanels();
    UpdateLineFigures();
    RepaintGrid();
}

void EditorWindow::OnHide() {
    if (m_recorder->IsRecording()) {
        m_recorder->Stop();
        RecordButton->setChecked(false);
    }
    EndStroke();
    // A failed write keeps the change pending: the next hide, and closing the program, try again. The
    // history stays: undo works on after the save, and the next hide saves again.
    if (IsModified())
        SaveFile();
}

void EditorWindow::CloseEditor() {
    hide();
}

void EditorWindow::ZoomOut() {
    if (CellGrid->CellSize() <= Grid::MinCellSize)
        return;
    CellGrid->SetCellSize(CellGrid->CellSize() - 1);
    UpdateZoomButtons();
}

void EditorWindow::ZoomIn() {
    if (CellGrid->CellSize() >= Grid::MaxCellSize)
        return;
    CellGrid->SetCellSize(CellGrid->CellSize() + 1);
    UpdateZoomButtons();
}

void EditorWindow::UpdateZoomButtons() {
    ZoomOutAction->setEnabled(CellGrid->CellSize() > Grid::MinCellSize);
    ZoomInAction->setEnabled(CellGrid->CellSize() < Grid::MaxCellSize);
}

void EditorWindow::ZoomToFitHeight() {
    CellGrid->SetCellSize(CellGrid->SizeToFitRows());
    UpdateZoomButtons();
}

void EditorWindow::ZoomToFitFrames() {
    CellGrid->SetCellSize(CellGrid->SizeToFitColumns());
    UpdateZoomButtons();
}

void EditorWindow::ZoomToDefault() {
    CellGrid->SetCellSize(Grid::DefaultCellSize);
    UpdateZoomButtons();
}

void EditorWindow::SetColorsShown(bool shown) {
    ColorsPanel->setVisible(shown);
}

void EditorWindow::SetOutputPanelOpen(bool open) {
    OutputArea->SetOpen(open);
}

// ---- Parameters -------------------------------------------------------------------------------------

void EditorWindow::ParamsChanged(QObject* control) {
    if (Loading)
        return;
    // One step named after the control that changed, holding the values of all four controls; the
    // document announces the change and the window follows it.
    using P = AnimationDocument::Parameter;
    const P changed = control == StopCheck    ? P::StopAtEnd
                      : control == BrightSpin ? P::Brightness
                      : control == RepeatSpin ? P::Loops
                                              : P::FramesPerSec;
    m_document.SetParameters(FramesSpin->value(), RepeatSpin->value(), BrightSpin->value(),
                             StopCheck->isChecked(), changed);
}

void EditorWindow::ShowParameters() {
    const bool loading = Loading;
    Loading = true;
    FramesSpin->setValue(Info().FramesPerSec);
    BrightSpin->setValue(Info().Brightness);
    RepeatSpin->setValue(Info().Loops);
    StopCheck->setChecked(Info().StopAtEnd);
    Loading = loading;
}

void EditorWindow::UpdateListItem() {
    m_host.UpdateListItem(Info());
    RepaintGrid();
}

// ---- Grid -------------------------------------------------------------------------------------------

void EditorWindow::RepaintGrid() {
    CellGrid->SetMarker(MarkStart, MarkEnd);
    CellGrid->Refresh();
    StatusBar->MarkedLabel->setText(EditorStatusText::Marked(MarkStart, MarkEnd));
}

void EditorWindow::ShowPointer(QPoint pos) {
    const QPoint cell = CellGrid->CellAt(pos);
    QString text;
    if (cell.x() >= 0 && cell.x() < Store().FrameCount()) {
        const int led = cell.y() == 0 ? -1 : Store().LedCount() - cell.y();
        text = EditorStatusText::Pointer(cell.x(), led,
                                         led < 0 ? 0 : FrameStore::Code(Store().AtRow(cell.x(), cell.y())));
    }
    StatusBar->PointerLabel->setText(text);
}

void EditorWindow::SelectAllFrames() {
    if (Store().FrameCount() == 0)
        return;
    MarkStart = 0;
    MarkEnd = Store().FrameCount() - 1;
    RepaintGrid();
}

void EditorWindow::SelectOneFrame() {
    if (!CellSelection.IsEmpty()) {
        CellSelection = {};
        CellGrid->Refresh();
    }
    MarkStart = MarkEnd;
    RepaintGrid();
}

void EditorWindow::MoveCursor(int dx, int dy, bool extend) {
    const int frames = Store().FrameCount();
    if (frames == 0)
        return;
    QPoint cursor = CellGrid->CursorCell();
    if (cursor.x() < 0) {
        // The first move shows the cursor on the marker's moving end, top LED.
        cursor = {std::clamp(MarkEnd, 0, frames - 1), std::min(1, Store().RowCount() - 1)};
        dx = dy = 0;
    }
    cursor.setX(std::clamp(cursor.x() + dx, 0, frames - 1));
    cursor.setY(std::clamp(cursor.y() + dy, 0, Store().RowCount() - 1));
    CellGrid->SetCursorCell(cursor);
    CellGrid->ScrollToShow(cursor.x(), cursor.y());
    if (dx != 0) {
        if (!extend)
            MarkStart = cursor.x();
        MarkEnd = cursor.x();
    }
    RepaintGrid();
}

void EditorWindow::UpdateCommandStates() {
    bool handled = false;
    const int downRow = DownRow;
    DownRow = -1; // from a menu of the window, not from a press in the grid
    PrepareGridMenu(QPoint(), handled);
    DownRow = downRow;
}

void EditorWindow::EnableCommands() {
    // After the menu has gone and its command has run; not while another of the window's menus is open.
    QTimer::singleShot(0, this, [this] {
        if (QApplication::activePopupWidget() != nullptr)
            return;
        for (QAction* action : {InsertFramesAction, CopyCellsAction, CutCellsAction, FillCellsAction,
                                PasteCellsAction, InsertAction, PasteAction, AppendAction})
            action->setEnabled(true);
    });
}

void EditorWindow::UpdateLengthLabels() {
    // While Generate previews, the length it will leave.
    const FrameStore* preview = GeneratePreview();
    const int frames = Store().FrameCount() + (preview ? preview->FrameCount() - m_previewCount : 0);
    // A rate below 1 (only from a hand-edited configuration) is shown as 1 frame per second.
    const int fps = std::max(1, Info().FramesPerSec);
    const QString lengthText = EditorStatusText::Length(frames, fps);
    if (StatusBar->LengthLabel->text() != lengthText)
        StatusBar->LengthLabel->setText(lengthText);
    // The marker may have been set without a repaint of the grid's own (a caller setting MarkStart and
    // MarkEnd): the status bar follows the marker as painted.
    const QString markedText = EditorStatusText::Marked(MarkStart, MarkEnd);
    if (StatusBar->MarkedLabel->text() != markedText)
        StatusBar->MarkedLabel->setText(markedText);
    const QString framesText = QLocale().toString(static_cast<qlonglong>(frames));
    const QString timeText = DurationText(FramesDurationMs(frames, Info().FramesPerSec));
    // The accessible names carry the values too: a screen reader reads the name, not the text.
    if (LengthFramesLabel->text() != framesText) {
        LengthFramesLabel->setText(framesText);
        LengthFramesLabel->setAccessibleName(QStringLiteral("Frames: ") + framesText);
    }
    if (LengthTimeLabel->text() != timeText) {
        LengthTimeLabel->setText(timeText);
        LengthTimeLabel->setAccessibleName(QStringLiteral("Time: ") + timeText);
    }
}

FrameStore::Cell EditorWindow::CurrentCell() const {
    return FrameStore::MakeCell(Chooser->Red(), Chooser->Green(), Chooser->Blue());
}

void EditorWindow::PaintTo(QPoint cell, bool leftHeld) {
    const FrameStore::Cell value = leftHeld ? CurrentCell() : FrameStore::BlackCell();
    // Every cell on the straight line from the last position, so a fast drag leaves no gaps.
    const QPoint from = m_lastPainted.x() < 0 ? cell : m_lastPainted;
    m_lastPainted = cell;
    const int dx = std::abs(cell.x() - from.x());
    const int dy = std::abs(cell.y() - from.y());
    const int steps = std::max(dx, dy);
    std::vector<CellRef> cells;
    cells.reserve(static_cast<std::size_t>(steps) + 1);
    const int leds = Store().LedCount();
    for (int i = 0; i <= steps; ++i) {
        // Rounded to the nearest cell, from both ends alike.
        const int col =
            from.x() +
            (steps == 0 ? 0 : static_cast<int>(std::lround(double(cell.x() - from.x()) * i / steps)));
        const int row =
            from.y() +
            (steps == 0 ? 0 : static_cast<int>(std::lround(double(cell.y() - from.y()) * i / steps)));
        if (row >= 1) // row 0 is the marker row
            cells.push_back({col, leds - row});
    }
    // One stroke is one step of the document however many cells it paints.
    m_document.Paint(cells, value);
}

void EditorWindow::EndStroke() {
    m_lastPainted = QPoint(-1, -1);
    m_document.EndStroke();
}

void EditorWindow::ShowFrames(int first, int last) {
    MarkStart = first;
    MarkEnd = last;
    CellGrid->ScrollToColumn(first);
    RepaintGrid();
}

void EditorWindow::GridPressed(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos) {
    const QPoint cell = CellGrid->CellAt(pos);
    DownRow = cell.y();
    if (cell.x() < 0)
        return;
    const bool left = buttons.testFlag(Qt::LeftButton);
    if (button == Qt::LeftButton)
        CellGrid->SetCursorCell(cell);
    if (cell.y() == 0) {
        if (left) {
            SelectTool->setChecked(true);
            // Shift+click stretches the marker from its anchor; a plain click starts a new one.
            if (!m_shiftPress)
                MarkStart = cell.x();
            MarkEnd = cell.x();
            RepaintGrid();
        }
        return;
    }
    if (button == Qt::RightButton)
        MarkUnderRightPress(cell);
    if (left && SelectCells(cell, true))
        return;
    if (PickTool->isChecked() && left) {
        // Picking a colour changes nothing in the document: no step.
        const FrameStore::Cell c = Store().AtRow(cell.x(), cell.y());
        Chooser->SetLevels(FrameStore::Red(c), FrameStore::Green(c), FrameStore::Blue(c));
    } else if (PaintTool->isChecked()) {
        EndStroke();
        PaintTo(cell, left);
    }
}

void EditorWindow::MarkUnderRightPress(QPoint cell) {
    if (PaintTool->isChecked() || !CellSelection.IsEmpty() || cell.x() >= Store().FrameCount())
        return;
    if (cell.x() >= std::min(MarkStart, MarkEnd) && cell.x() <= std::max(MarkStart, MarkEnd))
        return;
    MarkStart = cell.x();
    MarkEnd = cell.x();
    CellGrid->SetCursorCell(cell);
    RepaintGrid();
}

void EditorWindow::GridMoved(Qt::MouseButtons buttons, QPoint pos) {
    ShowPointer(pos);
    const QPoint cell = CellGrid->CellAt(pos);
    if (cell.x() < 0)
        return;
    const bool left = buttons.testFlag(Qt::LeftButton);
    const bool right = buttons.testFlag(Qt::RightButton);
    if (DownRow == 0) {
        if (left) {
            MarkEnd = cell.x();
            RepaintGrid();
        }
        return;
    }
    if (left && m_selectingCells) {
        SelectCells(cell, false);
        return;
    }
    if (PaintTool->isChecked() && (left || right))
        PaintTo(cell, left);
}

void EditorWindow::GridReleased(Qt::MouseButton, Qt::MouseButtons, QPoint) {
    m_selectingCells = false;
    // A stroke ends when its button is released.
    EndStroke();
    if (DownRow != 0)
        return;
    DownRow = -1;
    RepaintGrid();
    SelectTool->setChecked(true);
}

void EditorWindow::PrepareGridMenu(QPoint, bool& handled) {
    // The Paint tool's right button paints black in the LED rows: no menu there.
    if (DownRow > 0 && PaintTool->isChecked()) {
        handled = true;
        return;
    }
    InsertFramesAction->setEnabled(MarkStart == MarkEnd);
    for (QAction* cells : {CopyCellsAction, CutCellsAction, FillCellsAction})
        cells->setEnabled(!CellSelection.IsEmpty());
    PasteCellsAction->setEnabled(FrameTools::BlockFromText(QApplication::clipboard()->text()).has_value());
    const bool hasFrames = m_host.Clipboard().Enabled;
    InsertAction->setEnabled(hasFrames);
    PasteAction->setEnabled(hasFrames);
    AppendAction->setEnabled(hasFrames);
}

// ---- Frame commands ---------------------------------------------------------------------------------

// Each command is one step of the document, which announces what changed; the grid follows.
void EditorWindow::CutOrCopyFrames(QAction* sender) {
    if (sender->data().toInt() == 0)
        FrameCommands::CopyFrames(Store(), m_host.Clipboard(), MarkStart, MarkEnd);
    else
        m_document.Cut(m_host.Clipboard(), MarkStart, MarkEnd);
    RepaintGrid();
}

void EditorWindow::PasteOrInsertFrames(QAction* sender) {
    const auto mode = static_cast<FrameCommands::PasteMode>(sender->data().toInt());
    m_document.Paste(m_host.Clipboard(), MarkStart, MarkEnd, mode);
}

void EditorWindow::DeleteMarkedFrames(QAction*) {
    m_document.Delete(MarkStart, MarkEnd);
    RepaintGrid();
}

void EditorWindow::FillOrClearFrames(QAction* sender) {
    if (sender->data().toInt() == 0)
        m_document.Clear(MarkStart, MarkEnd);
    else
        m_document.Fill(MarkStart, MarkEnd, CurrentCell());
}

int EditorWindow::AskFrameCount(const QString& question) {
    FrameCountDialog& dialog = m_host.FramesNum();
    dialog.PlaceOver(this);
    dialog.SetInfo(question);
    if (dialog.exec() != 1)
        return 0;
    return dialog.Count();
}

void EditorWindow::AppendBlankFrames(QAction*) {
    const int count = AskFrameCount(QStringLiteral("Append frames at end"));
    if (count <= 0)
        return;
    m_document.AppendFrames(count, CurrentCell());
}

void EditorWindow::InsertBlankFrames(QAction*) {
    const int count = AskFrameCount(QStringLiteral("Insert frames before marker"));
    if (count <= 0)
        return;
    m_document.InsertFrames(MarkStart, count, CurrentCell());
}

// ---- Pictures ---------------------------------------------------------------------------------------

void EditorWindow::ShowImportDialog(const QString& path) {
    if (!ImportDialog) {
        ImportDialog = new ImportImageDialog(this);
        ImportDialog->setWindowModality(Qt::WindowModal);
        ImportDialog->SetChoices(m_host.ImageImportChoices());
        connect(ImportDialog, &QDialog::accepted, this, &EditorWindow::CommitImport);
    }
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    ImportDialog->Prepare(Store().LedCount(), Info().FramesPerSec, marked.First, marked.Last);
    if (!path.isEmpty())
        ImportDialog->SetPath(path);
    ImportDialog->open();
}

void EditorWindow::CommitImport() {
    m_host.SetImageImportChoices(ImportDialog->Choices());
    const ImportResult& result = ImportDialog->Result();
    if (!result.Ok() || result.Frames.LedCount() != Store().LedCount())
        return;
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    int first = Store().FrameCount();
    int remove = 0;
    switch (ImportDialog->Placement()) {
    case ImportImageDialog::FramePlacement::Insert:
        first = marked.IsEmpty() ? Store().FrameCount() : marked.First;
        break;
    case ImportImageDialog::FramePlacement::Append:
        break;
    case ImportImageDialog::FramePlacement::Replace:
        if (!marked.IsEmpty()) {
            first = marked.First;
            remove = marked.Count();
        }
        break;
    }
    const QString name = QFileInfo(ImportDialog->Path()).fileName();
    m_document.ReplaceFrames(first, remove, result.Frames, QStringLiteral("Import %1").arg(name));
    // The imported frames become the marked ones.
    MarkStart = first;
    MarkEnd = first + result.Frames.FrameCount() - 1;
    CellGrid->SetMarker(MarkStart, MarkEnd);
    CellGrid->ScrollToColumn(first);
    RepaintGrid();
}

void EditorWindow::ShowExportDialog() {
    if (!ExportDialog) {
        ExportDialog = new ExportImageDialog(this);
        ExportDialog->setWindowModality(Qt::WindowModal);
        connect(ExportDialog, &ExportImageDialog::exportRequested, this,
                [this] { ExportDialog->StartExport(Store()); });
        connect(ExportDialog, &ExportImageDialog::exportFinished, this, &EditorWindow::ExportFinished);
    }
    const FrameCommands::FrameRange marked = FrameCommands::MarkedRange(Store(), MarkStart, MarkEnd);
    ExportDialog->Prepare(Store().FrameCount(), marked.First, marked.Last);
    if (ExportDialog->Path().isEmpty()) {
        // Never into the workspace, which mirrors the card.
        const QString folder = DefaultExportFolder(
            m_host.LastExportFolder(), m_host.WorkspaceFolder(),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
        ExportDialog->SetPath(
            QDir(folder).filePath(QFileInfo(Info().FilePath).completeBaseName() + QStringLiteral(".png")));
    }
    ExportDialog->open();
}

void EditorWindow::ExportFinished(const QString& error) {
    if (!error.isEmpty())
        ReportComError(QStringLiteral("Export image: ") + error);
    else
        m_host.SetLastExportFolder(QFileInfo(ExportDialog->Path()).absolutePath());
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (CellGrid && watched == CellGrid->viewport()) {
        NoteGridPress(event);
        const auto imagePath = [](const QMimeData* mime) {
            if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
                return QString();
            const QString path = mime->urls().first().toLocalFile();
            return IsImageFileName(path) ? path : QString();
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!imagePath(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = imagePath(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                // After the drop has ended, so the dialog does not open inside the drag's event loop.
                QTimer::singleShot(0, this, [this, path] { ShowImportDialog(path); });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Live output ------------------------------------------------------------------------------------

void EditorWindow::StartSending(int first, int last, bool sendOff, bool useLoops) {
    m_playback->SetSink(m_host.OutputSink(m_output));
    UpdateLineFigures();
    m_playback->StartSending(first, last, sendOff, useLoops, Info().Loops, Info().FramesPerSec);
}

void EditorWindow::SendMarked() {
    StartSending(std::min(MarkStart, MarkEnd), std::max(MarkStart, MarkEnd), false, false);
}

void EditorWindow::SendAllFrames() {
    StartSending(0, Store().FrameCount() - 1, false, true);
}

void EditorWindow::SendAllOff() {
    StartSending(1, 0, true, false);
}

void EditorWindow::FillOutputList() {
    const bool loading = Loading;
    Loading = true;
    OutputCombo->clear();
    OutputCombo->addItem(QStringLiteral("Serial port (main window)"), QString());
    for (const QString& target : m_host.NetworkTargets())
        OutputCombo->addItem(QStringLiteral("TPM2.net: ") + target, target);
    for (const auto& [label, value] : m_host.ExtraOutputs())
        OutputCombo->addItem(label, value);
    // A target removed from the list since falls back to the serial port, in what is sent as in what
    // the list shows.
    const int index = OutputCombo->findData(m_output);
    if (index < 0)
        m_output.clear();
    OutputCombo->setCurrentIndex(index < 0 ? 0 : index);
    Loading = loading;
}

void EditorWindow::OutputChoicesChanged() {
    FillOutputList();
    UpdateLineFigures();
}

void EditorWindow::OutputChosen() {
    if (Loading)
        return;
    m_output = OutputCombo->currentData().toString();
    m_host.SetEntryOutput(Info().FilePath, m_output);
    UpdateLineFigures();
}

void EditorWindow::UpdateLineFigures() {
    const FrameSink& sink = m_host.OutputSink(m_output);
    const int leds = m_host.LedCount();
    const LineFigures line = sink.Figures(leds);
    const QLocale locale;
    const QString ledsText = Plural(leds, "LED", "LEDs");
    if (line.MaxFps > 0) {
        LineLabel->setText(
            QStringLiteral("%1: %2 bytes per frame, %3 ms on the line, at most %4 frames/s")
                .arg(ledsText)
                .arg(line.FrameBytes)
                .arg(locale.toString(line.FrameMs, 'f', 1), locale.toString(line.MaxFps, 'f', 1)));
    } else if (dynamic_cast<const PreviewSink*>(&sink)) {
        // The preview window alone: frames go to the screen, no line and no network between.
        LineLabel->setText(QStringLiteral("%1: %2 bytes per frame; the preview window sets no limit")
                               .arg(ledsText)
                               .arg(line.FrameBytes));
    } else {
        LineLabel->setText(QStringLiteral("%1: %2 bytes per packet; the network sets no limit")
                               .arg(ledsText)
                               .arg(line.FrameBytes));
    }
    const bool tooFast = line.MaxFps > 0 && Info().FramesPerSec > line.MaxFps;
    RateWarningLabel->setText(
        tooFast ? QStringLiteral("%1 frames/s is more than the line carries: frames will be "
                                 "skipped")
                      .arg(Info().FramesPerSec)
                : QString());
    FramesSpin->setToolTip(tooFast ? RateWarningLabel->text() : QString());
}

void EditorWindow::ShowAchieved(bool playing) {
    const QLocale locale;
    QString text = playing ? QStringLiteral("Playing: ") : QStringLiteral("Last playback: ");
    text += Plural(m_playback->FramesSent(), "frame", "frames");
    if (m_playback->AchievedFps() > 0)
        text += QStringLiteral(" at %1 frames/s").arg(locale.toString(m_playback->AchievedFps(), 'f', 1));
    if (m_playback->FramesSkipped() > 0)
        text += QStringLiteral(", %1 skipped (line too slow)").arg(m_playback->FramesSkipped());
    AchievedLabel->setText(text);
}

void EditorWindow::ToggleRecording() {
    if (m_recorder->IsRecording()) {
        m_recorder->Stop();
        RecordButton->setChecked(false);
        return;
    }
    QString error;
    if (!m_recorder->Start(std::uint16_t(RecordPortSpin->value()), RecordLoopbackCheck->isChecked(),
                           m_host.ColorOrder(), Info().FramesPerSec, &error)) {
        RecordButton->setChecked(false);
        m_host.MsgBox().ShowMsg(error +
                                    QStringLiteral("\r\nChoose another port or close the program using it."),
                                MsgKind::Error, QStringLiteral("ERROR"), MsgButton::Close, true, QString());
        return;
    }
    RecordButton->setChecked(true);
    RecordPortSpin->setEnabled(false);
    RecordLoopbackCheck->setEnabled(false);
}

void EditorWindow::RecorderChanged() {
    const bool recording = m_recorder->IsRecording();
    RecordPortSpin->setEnabled(!recording);
    RecordLoopbackCheck->setEnabled(!recording);
    QString text = Plural(m_recorder->Appended(), "frame", "frames") + QStringLiteral(" recorded");
    if (m_recorder->Malformed() > 0)
        text +=
            QStringLiteral(", %1 ignored").arg(Plural(m_recorder->Malformed(), "bad packet", "bad packets"));
    RecordedLabel->setText(text);
    // The frames of one recording are one step; the next recording starts another.
    if (!recording)
        m_document.EndRecording();
}

void EditorWindow::ReportComError(const QString& text) {
    m_pendingReports.append(text);
    DeliverReports();
}

void EditorWindow::DeliverReports() {
    // The message box serves one call at a time: a report that falls due while any modal window is
    // open waits until it has closed.
    if (QApplication::activeModalWidget() != nullptr) {
        if (!m_reportRetryPending) {
            m_reportRetryPending = true;
            QTimer::singleShot(100, this, [this] {
                m_reportRetryPending = false;
                DeliverReports();
            });
        }
        return;
    }
    while (!m_pendingReports.isEmpty() && QApplication::activeModalWidget() == nullptr) {
        const QString text = m_pendingReports.takeFirst();
        m_host.MsgBox().ShowMsg(text, MsgKind::Error, QStringLiteral("ERROR"), MsgButton::Close, true,
                                QString());
    }
    if (!m_pendingReports.isEmpty())
        DeliverReports();
}
