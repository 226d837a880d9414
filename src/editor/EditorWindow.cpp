#include "editor/EditorWindow.h"

#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ClampSpinBox.h"
#include "editor/ColorChooser.h"
#include "editor/CurrentChart.h"
#include "editor/CurrentMeter.h"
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
#include "editor/PanelView.h"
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
#include <QSplitter>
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
    m_gridHost = gridHost;
    GridPane = gridHost->Pane;
    CellGrid = gridHost->CellGrid;
    // The grid and the panel side by side; either may be hidden (View).
    m_views = new QSplitter(Qt::Horizontal, this);
    m_views->setObjectName(QStringLiteral("ViewsSplitter"));
    m_views->setChildrenCollapsible(false);
    m_views->addWidget(gridHost);
    m_views->addWidget(BuildPanelArea());
    middle->addWidget(m_views, 1);
    History = new QUndoView(&m_document.UndoStack(), this);
    History->setObjectName(QStringLiteral("History"));
    History->setAccessibleName(QStringLiteral("History"));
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
    BuildPower();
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
    BuildIdentify();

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
    ConnectPanel();
    ApplyPanelChoices();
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
    // The views are deleted after the document: nothing they announce from now on reaches this window.
    disconnect(PanelView, nullptr, this, nullptr);
    GridPane->CurrentChart->SetMeter(nullptr);
    disconnect(CellGrid, nullptr, this, nullptr);
}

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
    // The choices another editor made meanwhile, and the workspace's layout.
    ApplyPanelChoices();
    SetCurrentChartShown(m_host.CurrentChartShown());
}

void EditorWindow::OnHide() {
    if (m_recorder->IsRecording()) {
        m_recorder->Stop();
        RecordButton->setChecked(false);
    }
    EndStroke();
    CancelPanelShape();
    // A failed write keeps the change pending: the next hide, and closing the program, try again. The
    // history stays: undo works on after the save, and the next hide saves again.
    if (IsModified())
        SaveFile();
}

void EditorWindow::CloseEditor() {
    hide();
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
