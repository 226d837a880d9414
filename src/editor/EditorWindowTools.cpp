// The editor's generators, frame tools and cell rectangles: the Generate dialog with its live preview
// on the grid, the frame tools of the popup menu and their keys, and the rectangle of cells chosen with
// Shift+drag in the Selector tool, copied through the system clipboard as a grid of hex colours. Every
// change is one step of the document.

#include "editor/EditorHost.h"
#include "editor/FrameToolSteps.h"
#include "editor/GenerateDialog.h"
#include "editor/EditorWindow.h"
#include "generate/FrameTools.h"
#include "generate/Generators.h"
#include "generate/GridTransforms.h"
#include "layout/LedLayout.h"
#include "model/Plural.h"
#include "image/ScreenColors.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace {

// A rectangle cell shows its colour blended with the selection blue, so it stays recognisable.
QRgb Selected(QRgb color) {
    // Five parts of the cell colour to three parts of the blue. For example, black becomes (19,
    // 57, 95) and white becomes (178, 216, 255), with integer division rounding down.
    return qRgb((qRed(color) * 5 + 0x33 * 3) / 8, (qGreen(color) * 5 + 0x99 * 3) / 8,
                (qBlue(color) * 5 + 0xFF * 3) / 8);
}

} // namespace

// Adds the generator, frame tool, transform and cell commands to the grid's popup menu. CellGrid
// must already exist, because keyed actions are added to it and its cell drawer is set here.
void EditorWindow::BuildToolsMenu() {
    GridMenu->addSeparator();
    // Creates one menu action. A shortcut is scoped to the grid and its children, so the same keys
    // do nothing while other widgets have the focus. Actions without keys live only in the menu.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence keys,
                       std::function<void()> run) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            CellGrid->addAction(action); // the keys work while the grid has the focus
        }
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    GenerateAction = item(GridMenu, "GenerateAction", tr("Generate..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                          [this] { OpenGenerateDialog(); });
    QMenu* tools = GridMenu->addMenu(tr("Frame Tools"));
    tools->setObjectName(QStringLiteral("FrameToolsMenu"));
    ReverseAction = item(tools, "ReverseAction", tr("Reverse Frames"), QKeySequence(Qt::CTRL | Qt::Key_R),
                         [this] { RunFrameTool(ToolReverse); });
    MirrorAction = item(tools, "MirrorAction", tr("Mirror Strip"), QKeySequence(Qt::CTRL | Qt::Key_M),
                        [this] { RunFrameTool(ToolMirror); });
    tools->addSeparator();
    item(tools, "RotateUpAction", tr("Rotate LEDs Up"), QKeySequence(Qt::CTRL | Qt::Key_Up),
         [this] { RunFrameTool(ToolRotate, 1); });
    item(tools, "RotateDownAction", tr("Rotate LEDs Down"), QKeySequence(Qt::CTRL | Qt::Key_Down),
         [this] { RunFrameTool(ToolRotate, -1); });
    item(tools, "RotateByAction", tr("Rotate LEDs by..."), {}, [this] { RunFrameTool(ToolRotate); });
    item(tools, "ShiftUpAction", tr("Shift LEDs Up"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
         [this] { RunFrameTool(ToolShift, 1); });
    item(tools, "ShiftDownAction", tr("Shift LEDs Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
         [this] { RunFrameTool(ToolShift, -1); });
    item(tools, "ShiftByAction", tr("Shift LEDs by..."), {}, [this] { RunFrameTool(ToolShift); });
    tools->addSeparator();
    item(tools, "WaveAction", tr("Shift Colors in Time (Wave)..."), QKeySequence(Qt::CTRL | Qt::Key_T),
         [this] { RunFrameTool(ToolWave); });
    item(tools, "BrightnessAction", tr("Scale Brightness..."), QKeySequence(Qt::CTRL | Qt::Key_B),
         [this] { RunFrameTool(ToolBrightness); });
    item(tools, "ReplaceAction", tr("Replace Color by Current Color..."), QKeySequence(Qt::CTRL | Qt::Key_H),
         [this] { RunFrameTool(ToolReplace); });

    // The picture the LEDs of a grid layout show; enabled as the workspace's layout allows.
    using K = GridTransforms::Kind;
    TransformMenu = GridMenu->addMenu(tr("Transform"));
    TransformMenu->setObjectName(QStringLiteral("TransformMenu"));
    TransformMenu->setToolTipsVisible(true);
    FlipHorizontalAction =
        item(TransformMenu, "FlipHorizontalAction", tr("Flip Horizontally"),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), [this] { RunTransform(K::FlipHorizontal); });
    FlipVerticalAction =
        item(TransformMenu, "FlipVerticalAction", tr("Flip Vertically"),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), [this] { RunTransform(K::FlipVertical); });
    TransformMenu->addSeparator();
    RotateClockwiseAction =
        item(TransformMenu, "RotateClockwiseAction", tr("Rotate 90° Clockwise"),
             QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { RunTransform(K::RotateClockwise); });
    RotateCounterClockwiseAction = item(
        TransformMenu, "RotateCounterClockwiseAction", tr("Rotate 90° Counter-clockwise"),
        QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { RunTransform(K::RotateCounterClockwise); });
    Rotate180Action =
        item(TransformMenu, "Rotate180Action", tr("Rotate 180°"),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { RunTransform(K::Rotate180); });
    TransformMenu->addSeparator();
    // Scroll amounts are signed: -1 moves left or up, and 1 moves right or down, matching the
    // prompts in RunTransform.
    ScrollLeftAction = item(TransformMenu, "ScrollLeftAction", tr("Scroll Left"),
                            QKeySequence(Qt::ALT | Qt::Key_Left), [this] { RunTransform(K::ScrollX, -1); });
    ScrollRightAction = item(TransformMenu, "ScrollRightAction", tr("Scroll Right"),
                             QKeySequence(Qt::ALT | Qt::Key_Right), [this] { RunTransform(K::ScrollX, 1); });
    ScrollUpAction = item(TransformMenu, "ScrollUpAction", tr("Scroll Up"),
                          QKeySequence(Qt::ALT | Qt::Key_Up), [this] { RunTransform(K::ScrollY, -1); });
    ScrollDownAction = item(TransformMenu, "ScrollDownAction", tr("Scroll Down"),
                            QKeySequence(Qt::ALT | Qt::Key_Down), [this] { RunTransform(K::ScrollY, 1); });
    ScrollSidewaysByAction = item(TransformMenu, "ScrollSidewaysByAction", tr("Scroll Sideways by..."), {},
                                  [this] { RunTransform(K::ScrollX); });
    ScrollUpDownByAction = item(TransformMenu, "ScrollUpDownByAction", tr("Scroll Up or Down by..."), {},
                                [this] { RunTransform(K::ScrollY); });
    ScrollWrapAction = TransformMenu->addAction(tr("Wrap Round When Scrolling"));
    ScrollWrapAction->setObjectName(QStringLiteral("ScrollWrapAction"));
    ScrollWrapAction->setCheckable(true);
    // Wrapping starts on. RunTransform reads the check each time it builds a transform.
    ScrollWrapAction->setChecked(true);
    ScrollWrapAction->setToolTip(tr("What leaves one edge comes in at the other; unchecked, black comes in"));
    // Needs every transform action created above, since it enables them and sets their tool tips
    // from the current layout.
    UpdateTransformStates();

    QMenu* cells = GridMenu->addMenu(tr("Cells"));
    cells->setObjectName(QStringLiteral("CellsMenu"));
    // Copy and Cut share CopyCells. Only Cut also blacks out the rectangle afterwards.
    CopyCellsAction = item(cells, "CopyCellsAction", tr("Copy Cells"), {}, [this] { CopyCells(false); });
    CutCellsAction = item(cells, "CutCellsAction", tr("Cut Cells"), {}, [this] { CopyCells(true); });
    PasteCellsAction = item(cells, "PasteCellsAction", tr("Paste Cells"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { PasteCells(); });
    FillCellsAction =
        item(cells, "FillCellsAction", tr("Fill Cells with Color"), {}, [this] { FillCells(); });

    // The rectangle is chosen with Shift+drag in the Selector tool; the editor's filter on the grid's
    // viewport hands each press to NoteGridPress, which looks at the keys held.
    CellGrid->SetDrawCell([this](int col, int row) { return LookOfCell(col, row); });
}

// Remembers whether Shift was held at the last mouse press. SelectCells reads this when a drag
// starts, to decide between starting a rectangle and clearing one. Other event types leave the
// flag as it was.
void EditorWindow::NoteGridPress(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        m_shiftPress = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
}

// Row 0 is the marker row. Rows from 1 down are LEDs, with row r showing LED LedCount() - r.
Grid::CellLook EditorWindow::LookOfCell(int col, int row) const {
    if (const FrameStore* preview = GeneratePreview()) {
        // The animation as Generate will leave it: the frames before the marked ones, the generated
        // frames (marked), then the frames after the marked ones, pushed on or drawn in.
        const int generated = preview->FrameCount();
        // In the marker row the generated columns are drawn as the marked range, in place of
        // MarkStart..MarkEnd.
        if (row < 1)
            return Grid::StandardLook(Store(), col, row, m_previewFirst, m_previewFirst + generated - 1,
                                      CellGrid->palette().color(QPalette::Button).rgb());
        if (col >= m_previewFirst && col < m_previewFirst + generated)
            return {ScreenRgbOfCell(preview->AtRow(col - m_previewFirst, row)), false};
        const int stored = col < m_previewFirst ? col : col - generated + m_previewCount;
        // Outside the generated frames no marks are passed, and during a preview the cell
        // rectangle is not highlighted.
        return Grid::StandardLook(Store(), stored, row, 0, 0, 0);
    }
    // The button face only colours the marker row; the palette is not asked for every cell.
    if (row < 1)
        return Grid::StandardLook(Store(), col, row, MarkStart, MarkEnd,
                                  CellGrid->palette().color(QPalette::Button).rgb());
    Grid::CellLook look = Grid::StandardLook(Store(), col, row, MarkStart, MarkEnd, 0);
    // The rectangle is kept in LED numbers. With 8 LEDs, row 1 is LED 7 and row 8 is LED 0.
    const int led = Store().LedCount() - row;
    if (!CellSelection.IsEmpty() && col >= CellSelection.FirstFrame && col <= CellSelection.LastFrame &&
        led >= CellSelection.FirstLed && led <= CellSelection.LastLed)
        look.Fill = Selected(look.Fill);
    return look;
}

// Called with start true on a press and false while dragging. Returns true only when this call set
// the rectangle. Only the Selector tool, LED rows and existing frames are considered.
bool EditorWindow::SelectCells(QPoint cell, bool start) {
    if (!SelectTool->isChecked() || cell.y() < 1 || cell.x() >= Store().FrameCount())
        return false;
    if (start) {
        if (!m_shiftPress) {
            // A press without Shift clears the rectangle. The grid is refreshed only if there was
            // a rectangle to erase.
            const bool had = !CellSelection.IsEmpty();
            CellSelection = {};
            if (had)
                CellGrid->Refresh();
            return false;
        }
        // A Shift press fixes the anchor corner. Later drag calls span from it to the current
        // cell.
        m_cellAnchor = cell;
        m_selectingCells = true;
    }
    if (!m_selectingCells)
        return false;
    const int leds = Store().LedCount();
    // Both corners are converted from grid rows to LED numbers before Normalized builds the
    // rectangle from them.
    CellSelection =
        FrameTools::Normalized(Store(), m_cellAnchor.x(), leds - m_cellAnchor.y(), cell.x(), leds - cell.y());
    CellGrid->Refresh();
    return true;
}

// Blacks out the rectangle as one document step. With no rectangle nothing happens and false is
// returned.
bool EditorWindow::ClearCells() {
    if (CellSelection.IsEmpty())
        return false;
    return FrameToolSteps::FillRect(m_document, CellSelection, FrameStore::BlackCell(), tr("Clear cells"));
}

bool EditorWindow::CopyCells(bool cut) {
    // The rectangle is normalized against the store as it is now, and nothing is copied if that
    // leaves it empty.
    const FrameTools::CellArea rect =
        FrameTools::Normalized(Store(), CellSelection.FirstFrame, CellSelection.FirstLed,
                               CellSelection.LastFrame, CellSelection.LastLed);
    if (CellSelection.IsEmpty() || rect.IsEmpty())
        return false;
    // The block goes to the system clipboard as text. A cut then fills the same rectangle with
    // black as one step, and still returns true whether or not that fill changed anything.
    QApplication::clipboard()->setText(FrameTools::BlockToText(FrameTools::CopyRect(Store(), rect)));
    if (cut)
        FrameToolSteps::FillRect(m_document, rect, FrameStore::BlackCell(), tr("Cut cells"));
    return true;
}

bool EditorWindow::PasteCells() {
    const std::optional<FrameTools::CellBlock> block =
        FrameTools::BlockFromText(QApplication::clipboard()->text());
    // Clipboard text that BlockFromText cannot read as a block is ignored.
    if (!block)
        return false;
    // At the rectangle's top-left corner; without one, at the first marked frame and the top LED.
    const int frame = CellSelection.IsEmpty() ? std::min(MarkStart, MarkEnd) : CellSelection.FirstFrame;
    // Without a rectangle, the paste goes to the top LED. For example, with 8 LEDs, top is LED 7.
    const int top = CellSelection.IsEmpty() ? Store().LedCount() - 1 : CellSelection.LastLed;
    const bool changed = FrameToolSteps::PasteBlock(m_document, *block, frame, top, tr("Paste cells"));
    // Afterwards the rectangle covers the pasted block, normalized to the store. For example, a
    // block of 3 frames by 2 LEDs pasted at frame 4 with top LED 7 selects frames 4..6 and LEDs
    // 6..7.
    CellSelection =
        FrameTools::Normalized(Store(), frame, top - block->Leds + 1, frame + block->Frames - 1, top);
    CellGrid->Refresh();
    return changed;
}

bool EditorWindow::FillCells() {
    if (CellSelection.IsEmpty())
        return false;
    return FrameToolSteps::FillRect(m_document, CellSelection, CurrentCell(), tr("Fill cells"));
}

// Builds the tool's function and its step text, asking for an amount when none was given, then
// applies the function to the marked frames as one step. Returns false when a prompt is cancelled
// or an answer is not a colour.
bool EditorWindow::RunFrameTool(FrameTool tool, std::optional<int> amount) {
    using namespace FrameTools;
    const QString caption = tr("Frame Tools");
    auto ask = [this, &caption](const QString& question, int value, int min, int max) {
        return m_host.AskValue().AskNumber(caption, question, value, min, max, this);
    };
    FrameToolSteps::ToolFunction run;
    QString text;
    switch (tool) {
    case ToolReverse:
        run = [](FrameStore& s, int a, int b) { return Reverse(s, a, b); };
        text = tr("Reverse frames");
        break;
    case ToolMirror:
        run = [](FrameStore& s, int a, int b) { return Mirror(s, a, b); };
        text = tr("Mirror strip");
        break;
    case ToolRotate:
    case ToolShift: {
        // Rotate and Shift share ShiftLeds and differ only in wrap: Rotate brings the LEDs that
        // leave one end back in at the other.
        const bool wrap = tool == ToolRotate;
        if (!amount)
            amount = ask(wrap ? tr("Rotate the LEDs by (negative: down):")
                              : tr("Shift the LEDs by (negative: down):"),
                         1, -256, 256);
        // A cancelled prompt leaves amount empty, so the tool does nothing.
        if (!amount)
            return false;
        const int k = *amount;
        run = [k, wrap](FrameStore& s, int a, int b) { return ShiftLeds(s, a, b, k, wrap); };
        text = (wrap ? tr("Rotate LEDs by %1") : tr("Shift LEDs by %1")).arg(k);
        break;
    }
    case ToolWave: {
        // Each LED is delayed by k frames more than the LED below it, with k in -65535..65535.
        if (!amount)
            amount =
                ask(tr("Delay each LED by this many frames more than the LED below it:"), 1, -65535, 65535);
        if (!amount)
            return false;
        const int k = *amount;
        run = [k](FrameStore& s, int a, int b) { return ShiftTime(s, a, b, k); };
        text = tr("Shift colors in time by %1 per LED").arg(k);
        break;
    }
    case ToolBrightness: {
        if (!amount)
            amount = ask(tr("Brightness of the marked frames in percent (0 to 1000):"), 50, 0, 1000);
        if (!amount)
            return false;
        const int percent = *amount;
        run = [percent](FrameStore& s, int a, int b) { return ScaleBrightness(s, a, b, percent); };
        text = tr("Brightness %1 %").arg(percent);
        break;
    }
    case ToolReplace: {
        // A negative or absent amount means the colour is asked for as text. ParseColor returns a
        // negative code for text it cannot read, which is reported as a warning.
        int from = amount.value_or(-1);
        if (from < 0) {
            const std::optional<QString> answer = m_host.AskValue().AskText(
                caption, tr("Color to replace by the current color ($ and three hex digits, e.g. $F00):"),
                QStringLiteral("000"), this);
            if (!answer)
                return false;
            from = Generate::ParseColor(*answer);
            if (from < 0) {
                m_host.MsgBox().ShowMsg(
                    tr("\"%1\" is not a color: give three hex digits, e.g. $F80.").arg(*answer),
                    MsgKind::Warning, QString(), 0, true, QString());
                return false;
            }
        }
        // The replacement is the current cell colour's code, taken at the moment the tool runs.
        const int to = FrameStore::Code(CurrentCell());
        run = [from, to](FrameStore& s, int a, int b) { return ReplaceColor(s, a, b, from, to); };
        text = tr("Replace $%1 by $%2").arg(Generate::ColorText(from), Generate::ColorText(to));
        break;
    }
    }
    // Apply runs the function over the range from MarkStart to MarkEnd, with the text naming the
    // step.
    return FrameToolSteps::Apply(m_document, MarkStart, MarkEnd, text, run);
}

// Each transform action is enabled when the layout gives no reason against its kind. That reason
// becomes its tool tip, and an empty reason clears the tip.
void EditorWindow::UpdateTransformStates() {
    using K = GridTransforms::Kind;
    const LedLayout layout = m_host.Layout();
    const std::pair<QAction*, K> transforms[] = {{FlipHorizontalAction, K::FlipHorizontal},
                                                 {FlipVerticalAction, K::FlipVertical},
                                                 {RotateClockwiseAction, K::RotateClockwise},
                                                 {RotateCounterClockwiseAction, K::RotateCounterClockwise},
                                                 {Rotate180Action, K::Rotate180},
                                                 {ScrollLeftAction, K::ScrollX},
                                                 {ScrollRightAction, K::ScrollX},
                                                 {ScrollUpAction, K::ScrollY},
                                                 {ScrollDownAction, K::ScrollY},
                                                 {ScrollSidewaysByAction, K::ScrollX},
                                                 {ScrollUpDownByAction, K::ScrollY}};
    for (const auto& [action, kind] : transforms) {
        const QString why = GridTransforms::Unavailable(layout, kind);
        action->setEnabled(why.isEmpty());
        action->setToolTip(why);
    }
    // Wrapping only affects scrolling, so its availability follows sideways scrolling's
    // availability.
    ScrollWrapAction->setEnabled(GridTransforms::Unavailable(layout, K::ScrollX).isEmpty());
}

bool EditorWindow::RunTransform(GridTransforms::Kind kind, std::optional<int> amount) {
    using K = GridTransforms::Kind;
    const LedLayout layout = m_host.Layout();
    // Rechecked here, so a call for a kind the layout cannot do changes nothing and returns false.
    if (!GridTransforms::Unavailable(layout, kind).isEmpty())
        return false;
    // Starts with amount 0, which only the scroll kinds replace. Wrap is read from the menu check.
    GridTransforms::Transform transform{kind, 0, ScrollWrapAction->isChecked()};
    QString text;
    switch (kind) {
    case K::FlipHorizontal:
        text = tr("Flip horizontally");
        break;
    case K::FlipVertical:
        text = tr("Flip vertically");
        break;
    case K::RotateClockwise:
        text = tr("Rotate 90° clockwise");
        break;
    case K::RotateCounterClockwise:
        text = tr("Rotate 90° counter-clockwise");
        break;
    case K::Rotate180:
        text = tr("Rotate 180°");
        break;
    case K::ScrollX:
    case K::ScrollY: {
        const bool sideways = kind == K::ScrollX;
        // The prompt allows at most one full width or height either way. For example, 16 columns
        // give -16..16.
        const int side = sideways ? layout.Grid().Columns : layout.Grid().Rows;
        if (!amount)
            amount = m_host.AskValue().AskNumber(
                tr("Transform"),
                sideways ? tr("Scroll the picture to the right by this many places (negative: to the left):")
                         : tr("Scroll the picture down by this many places (negative: up):"),
                1, -side, side, this);
        if (!amount)
            return false;
        transform.Amount = *amount;
        const QString places = Plural(std::abs(*amount), "place", "places");
        // The sign picks the direction and the magnitude gives the count. For example, -3 sideways
        // reads as left, 3 places.
        const QString way =
            sideways ? (*amount < 0 ? tr("left") : tr("right")) : (*amount < 0 ? tr("up") : tr("down"));
        text = (transform.Wrap ? tr("Scroll %1 %2, wrapping round") : tr("Scroll %1 %2")).arg(way, places);
        break;
    }
    }
    // The layout and transform built above are applied to each marked frame as one step named by
    // the text.
    return FrameToolSteps::Apply(m_document, MarkStart, MarkEnd, text,
                                 [&layout, &transform](FrameStore& frames, int first, int last) {
                                     return GridTransforms::Apply(frames, first, last, layout, transform);
                                 });
}

// Only one Generate dialog exists at a time. A second request raises the open one.
void EditorWindow::OpenGenerateDialog() {
    if (m_generate) {
        m_generate->raise();
        return;
    }
    const FrameStore& store = Store();
    // The marks are ordered and clamped to existing frames. For example, marks 7 and 2 with 5
    // frames give first 2 and last 4.
    const int first = std::clamp(std::min(MarkStart, MarkEnd), 0, store.FrameCount() - 1);
    const int last = std::clamp(std::max(MarkStart, MarkEnd), first, store.FrameCount() - 1);
    // Copies one frame's LED colours, so the dialog gets the first and last marked frames as
    // vectors.
    auto cells = [&](int frame) {
        const FrameStore::Cell* f = store.Frame(frame);
        return std::vector<FrameStore::Cell>(f, f + store.LedCount());
    };
    m_generate = new GenerateDialog(store.LedCount(), last - first + 1, cells(first), cells(last), this);
    // The dialog deletes itself on close. The finished handler clears m_generate, so the pointer
    // is not used after that.
    m_generate->setAttribute(Qt::WA_DeleteOnClose);
    m_generate->SetChoices(m_host.GenerateChoices()); // the generator and parameters used last
    m_previewFirst = first;
    m_previewCount = last - first + 1;
    // Each preview change replaces the marked frames with the generated ones in the grid's column
    // count. For example, 20 frames with 5 marked and 8 generated show 23 columns.
    auto preview = [this] {
        m_previewFrames = m_generate->Result();
        CellGrid->SetColumnCount(Store().FrameCount() - m_previewCount + m_previewFrames.FrameCount());
        UpdateLengthLabels();
    };
    connect(m_generate, &GenerateDialog::previewChanged, this, preview);
    // On OK the marked frames are replaced by the result as one document step, and the marks move
    // onto the new frames.
    connect(m_generate, &QDialog::accepted, this, [this] {
        const FrameStore& frames = m_generate->Result();
        // If the kind is not found among the generators, its raw name is used in the step text.
        const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(m_generate->Kind());
        m_document.ReplaceFrames(m_previewFirst, m_previewCount, frames,
                                 tr("Generate %1").arg(kindInfo ? kindInfo->Title : m_generate->Kind()));
        MarkStart = m_previewFirst;
        MarkEnd = m_previewFirst + frames.FrameCount() - 1;
    });
    connect(m_generate, &QDialog::finished, this, [this] {
        // The dialog's choices are saved on every close. m_generate is cleared before the grid is
        // repainted, so LookOfCell no longer draws a preview.
        m_host.SetGenerateChoices(m_generate->Choices()); // also after Cancel: the next opening offers them
        m_generate = nullptr;
        m_previewFrames = FrameStore(0, 1);
        CellGrid->SetColumnCount(-1);
        UpdateLengthLabels();
        RepaintGrid();
    });
    // Runs once before the dialog opens, so the grid shows the preview and PlaceGenerateDialog can
    // measure its columns.
    preview();
    PlaceGenerateDialog();
    // open() shows the dialog window-modal and returns at once, so the grid keeps painting the
    // preview while the dialog is up.
    m_generate->open();
}

void EditorWindow::PlaceGenerateDialog() {
    // The previewed frames in view, on the screen; of a range wider than half the view its start.
    CellGrid->ScrollToColumn(m_previewFirst);
    QWidget* view = CellGrid->viewport();
    // Pitch is one cell plus its grid line, which is the pixel distance between the starts of
    // neighbouring columns.
    const int pitch = CellGrid->CellSize() + Grid::LineWidthAt(CellGrid->CellSize());
    // Pixel of the first previewed column in the viewport. It is 0 when that column is scrolled
    // off to the left.
    const int left = std::max(0, (m_previewFirst - CellGrid->LeftCol()) * pitch);
    const int end = m_previewFirst + m_previewFrames.FrameCount() - CellGrid->LeftCol();
    // With pitch 10, the preview starting two columns into view, 30 frames and a 400-pixel view:
    // left is 20, and right is min(319, 399, 220) = 220. So at most half the view is treated as
    // the frames.
    const int right =
        std::max(left, std::min({end * pitch - 1, view->width() - 1, left + view->width() / 2}));
    const QRect frames(view->mapToGlobal(QPoint(left, 0)),
                       view->mapToGlobal(QPoint(right, view->height() - 1)));
    m_generate->adjustSize();
    const QSize size = m_generate->size();
    const QRect screenRoom = screen()->availableGeometry();
    const QRect window = frameGeometry();
    // Beside the editor where the screen has room, else beside the frames within it, else at the
    // screen's edge away from them.
    int x = frames.center().x() > screenRoom.center().x() ? screenRoom.left()
                                                          : screenRoom.right() + 1 - size.width();
    if (window.right() + size.width() <= screenRoom.right())
        x = window.right() + 1;
    else if (window.left() - size.width() >= screenRoom.left())
        x = window.left() - size.width();
    else if (frames.right() + size.width() <= screenRoom.right())
        x = frames.right() + 1;
    else if (frames.left() - size.width() >= screenRoom.left())
        x = frames.left() - size.width();
    // The top is aligned with the editor and kept on the screen. The max keeps the clamp range
    // valid when the dialog is taller than the screen.
    const int y = std::clamp(window.top(), screenRoom.top(),
                             std::max(screenRoom.top(), screenRoom.bottom() + 1 - size.height()));
    m_generate->move(x, y);
}
