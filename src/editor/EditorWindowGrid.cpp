// The editor window's grid: zoom, the pointer, marking and the cell cursor, the state of the commands, the
// length display, paint strokes, the mouse on the grid and the frame commands of its menu.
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
    UpdateTransformStates();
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
