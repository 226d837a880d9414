#pragma once

#include "editor/AnimationDocument.h"
#include "editor/GenerateDialog.h"
#include "editor/Grid.h"
#include "editor/SupplyFit.h"
#include "generate/FrameTools.h"
#include "generate/GridTransforms.h"
#include "model/FileInfo.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"

#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CurrentMeter;
class GridPane;
class PanelView;
class EditorHost;
enum class EditorViews;
class EditorMenus;
class EditorStatusBar;
class OutputPanel;
class QMenuBar;
class ClampSpinBox;
class ColorChooser;
class FrameRecorder;
class LivePlayback;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolBar;
class QUndoView;
class ImportImageDialog;
class ExportImageDialog;
class ImportSequenceDialog;

// The editor window of one entry: its animation as a grid of cells (one column per frame, one row per
// LED), the Selector / Paint / Color Picker tools, the colour chooser, the length display, the entry's
// playback parameters, undo and redo with the history of edits, and the live-preview buttons. The window
// is a view of the entry's AnimationDocument, which lives here for as long as the entry exists: every
// edit goes to the document as a step, and the window follows the document's announcements. Closing only
// hides the window; hiding saves the file when the document is not at its saved step.
//
// Its parts: the menu bar with every command (EditorMenus), the grid in its host (GridHost), the
// parameters (ParamsPanel), the live output (OutputPanel) and the status bar (EditorStatusBar); the
// window connects them and holds the rules.
//
// The window reads the LED count, colour order, workspace folder, clipboard, serial port and dialogs
// from its EditorHost whenever it needs them, and writes its parameters back through it.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(EditorHost& host, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Takes over the entry: caption, file path (the workspace folder + the file's name as it exists on
    // disk, matched ignoring case), LED rows; loads the file, or creates 25 black frames and writes them.
    // Without a file and with `framesIfMissing` (.TP2 bytes holding a frame), takes those frames instead
    // and leaves them unsaved, so the next save writes them.
    void OpenEntry(FileInfo info, const QByteArray* framesIfMissing = nullptr);
    // Reads the file at Info().FilePath into the grid; failures are reported, never passed on. A file
    // that cannot be read, or holds bytes but no frame, marks the entry unreadable; one whose frames hold
    // more LEDs than the workspace's LED count marks it too (the grid shows the first LEDs).
    void LoadFile();
    // Writes every frame to Info().FilePath at full brightness; failures are reported, never passed on.
    // Returns true when nothing is left to write (written, or a reload chosen instead); false when the
    // write failed, was declined or is refused. A write marks the step it wrote as saved (IsModified()
    // is false until the next edit or undo); a reload chosen instead starts a new history. A refused file is
    // never written; an unreadable one only when Modified and the user confirms; a file with more LEDs than
    // the grid only when Modified and the user confirms the LEDs that go; a file changed on disk since it was
    // read or written only when the user chooses to overwrite it (otherwise it is read again). While the
    // program ends on a signal, nobody answers: such a write fails, and the changes are kept for a recovery
    // copy.
    bool SaveFile();
    // Why the file is refused, unreadable or holds more LEDs than the grid shows; empty when none of these.
    QString FileProblem() const;
    // The file is refused for good (not a regular file, a link out of the workspace).
    bool FileRefused() const { return !m_refusal.isEmpty(); }
    // The file holds no frame this editor can read.
    bool FileUnreadable() const { return !m_unreadable.isEmpty(); }
    // The workspace's LED count changed: `frames` (of the new count) become the animation, unsaved; returns
    // the frames held before. The history starts again with them, as after a load: none of its steps fits
    // the other LED count, and the host's own step undoes the change.
    FrameStore ExchangeFrames(FrameStore frames);
    // The workspace's layout changed (EditorHost::Layout): the views that draw the LEDs where they sit
    // follow it.
    void LayoutChanged();
    // The workspace's LED type or supply changed (EditorHost::Power): what shows the current follows it.
    void PowerChanged();
    // Writes every frame to `path` (a copy outside the workspace); the error text, empty when written.
    QString TrySaveTo(const QString& path) const;
    // Fills FrameBuffer with one TPM2 data frame for `column` at `brightness` percent. A negative column
    // (or one beyond the last frame) yields an all-off frame. Never allocates; sets FrameLength.
    void BuildFrame(int column, int brightness);

    // The entry as this editor holds it (the live copy of its parameters).
    const FileInfo& Info() const { return m_document.Info(); }
    const FrameStore& Store() const { return m_document.Store(); }
    // The document: every change of frames, parameters and custom colours goes through it.
    AnimationDocument& Document() { return m_document; }

    // Colour codes of the four custom colour panels (ColorPanel09..12).
    std::array<int, 4> CustomColors() const;
    void SetCustomColors(const std::array<int, 4>& colors);

    // The document changed since it was last written (it is not at its saved step); a failed write keeps
    // it so, so the next hide (and closing the program) tries again.
    bool IsModified() const { return m_document.IsModified(); }
    // The marker: the inclusive range between the two, either may be the larger.
    int MarkStart = 0;
    int MarkEnd = 0;
    // Row of the last press in the grid, -1 when it was not over a cell.
    int DownRow = -1;
    // Set while OnShow fills the parameter fields, so their change notifications are ignored.
    bool Loading = false;

    std::array<std::uint8_t, FrameBufferSize> FrameBuffer{};
    int FrameLength = 0;

    // Window-level handlers; public so the main window and tests can drive them.
    void OnShow();
    void OnHide();
    void CloseEditor();
    void ZoomOut();
    void ZoomIn();
    void UpdateZoomButtons();
    // Zoom to the largest cell size that shows every LED (the marker row too) without scrolling up and
    // down, to the largest that shows every frame without scrolling sideways (the smallest when none
    // does), and back to the cell size the window opens with.
    void ZoomToFitHeight();
    void ZoomToFitFrames();
    void ZoomToDefault();
    // Marks every frame.
    void SelectAllFrames();
    // Drops the cell rectangle and shrinks the marker to one frame: the one at its moving end, the frame
    // last clicked or moved to (the marker never holds less than one frame).
    void SelectOneFrame();
    // Moves the cell cursor by (dx, dy) cells (frames sideways, rows up and down) and keeps it in view.
    // Moving sideways marks the cursor's frame; with `extend` the marker stretches from its anchor to it.
    void MoveCursor(int dx, int dy, bool extend);
    // Sets the enabled states of the frame and cell commands as the grid's menu shows them
    // (PrepareGridMenu's rules); EnableCommands enables them all again once no menu is open, so their
    // keys work (each command checks what it needs).
    void UpdateCommandStates();
    void EnableCommands();
    // The colour chooser and length panel beside the grid, and the output panel's rows below its first
    // (remembered in the application settings).
    void SetColorsShown(bool shown);
    void SetOutputPanelOpen(bool open);
    // A parameter control changed: its field becomes a step of the document.
    void ParamsChanged(QObject* control);
    void UpdateListItem();
    void GridPressed(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    void GridMoved(Qt::MouseButtons buttons, QPoint pos);
    void GridReleased(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    // Sets `handled` when no menu may open; otherwise sets the items' enabled states.
    void PrepareGridMenu(QPoint pos, bool& handled);
    void CutOrCopyFrames(QAction* sender);
    void PasteOrInsertFrames(QAction* sender);
    void DeleteMarkedFrames(QAction* sender);
    void FillOrClearFrames(QAction* sender);
    void AppendBlankFrames(QAction* sender);
    void InsertBlankFrames(QAction* sender);
    void SendMarked();
    void SendAllFrames();
    void SendAllOff();
    // Live output: the choice of output, the line's figures and the recording of received frames.
    void OutputChosen();
    void UpdateLineFigures();
    // The host's output choices changed (network targets added or removed): the Output list follows
    // them, keeping the entry's choice where it is still offered.
    void OutputChoicesChanged();
    void ToggleRecording();
    // "Import image…" (with a picture to preview at once, e.g. one dropped on the grid) and "Export
    // image…": their dialogs open window-modal without blocking; an import is one undo step.
    void ShowImportDialog(const QString& path = QString());
    void ShowExportDialog();
    // "Import sequence…" (an FSEQ file, e.g. one dropped on the grid): its dialog opens window-modal; an
    // import is one undo step. "Export sequence…" asks for the file and writes the entry's frames as an
    // FSEQ v2 sequence (zstd) on a thread of its own, whole or not at all.
    void ShowSequenceImport(const QString& path = QString());
    void ExportSequenceFile();
    // Where this entry's live output goes: "" the serial port, else a network target.
    QString Output() const { return m_output; }
    LivePlayback& Playback() { return *m_playback; }
    FrameRecorder& Recorder() { return *m_recorder; }

    // Controls, named as their objectName().
    // The menu bar and the commands without a button (EditorMenus.h).
    EditorMenus* Menus = nullptr;
    QMenuBar* MenuBar = nullptr;
    EditorStatusBar* StatusBar = nullptr;
    OutputPanel* OutputArea = nullptr;
    QWidget* ColorsPanel = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* SelectTool = nullptr;
    QAction* PaintTool = nullptr;
    QAction* PickTool = nullptr;
    QAction* ZoomOutAction = nullptr;
    QAction* ZoomInAction = nullptr;
    QAction* SendRangeAction = nullptr;
    QAction* SendAllAction = nullptr;
    QAction* SendOffAction = nullptr;
    QAction* UndoButton = nullptr;
    QAction* RedoButton = nullptr;
    QAction* HistoryAction = nullptr;
    QAction* ImportImageAction = nullptr;
    QAction* ExportImageAction = nullptr;
    ImportImageDialog* ImportDialog = nullptr;
    ExportImageDialog* ExportDialog = nullptr;
    QAction* ImportSequenceAction = nullptr;
    QAction* ExportSequenceAction = nullptr;
    ImportSequenceDialog* SequenceDialog = nullptr;
    // The history of edits: a click on a step goes back or forward to it.
    QUndoView* History = nullptr;
    ColorChooser* Chooser = nullptr;
    QLabel* LengthFramesLabel = nullptr;
    QLabel* LengthTimeLabel = nullptr;
    // The grid with its frame and LED rulers and the playhead; Grid is its grid.
    ::GridPane* GridPane = nullptr;
    Grid* CellGrid = nullptr;
    ClampSpinBox* FramesSpin = nullptr;
    ClampSpinBox* RepeatSpin = nullptr;
    ClampSpinBox* BrightSpin = nullptr;
    QCheckBox* StopCheck = nullptr;
    QPushButton* CloseButton = nullptr;
    QComboBox* OutputCombo = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* RateWarningLabel = nullptr;
    QLabel* AchievedLabel = nullptr;
    QPushButton* RecordButton = nullptr;
    QComboBox* RecordProtocolCombo = nullptr;
    QSpinBox* RecordPortSpin = nullptr;
    QSpinBox* RecordUniverseSpin = nullptr;
    QCheckBox* RecordLoopbackCheck = nullptr;
    QLabel* RecordedLabel = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* CopyAction = nullptr;
    QAction* CutAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* InsertAction = nullptr;
    QAction* AppendAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* ClearAction = nullptr;
    QAction* FillColorAction = nullptr;
    QAction* AppendFramesAction = nullptr;
    QAction* InsertFramesAction = nullptr;

    // ---- Generators, frame tools and cell rectangles (EditorWindowTools.cpp) ----
    enum FrameTool { ToolReverse, ToolMirror, ToolRotate, ToolShift, ToolWave, ToolBrightness, ToolReplace };
    // Runs a frame tool on the marked frames as one step. `amount` is the tool's number (LEDs to rotate
    // or shift by, frames of delay per LED, percent of brightness, the colour code to replace); it is
    // asked for when not given (the host's AskValue dialog). True when the frames changed.
    bool RunFrameTool(FrameTool tool, std::optional<int> amount = std::nullopt);
    // Opens Generate for the marked frames, beside them; until it closes the grid shows the animation as
    // Generate would leave it (the generated frames in place of the marked ones, the later frames after).
    void OpenGenerateDialog();
    GenerateDialog* Generator() const { return m_generate; }
    // The frames Generate previews from the first marked frame on (the grid shows them there instead of
    // the stored ones); null while it is closed. The strip preview plays them.
    const FrameStore* GeneratePreview() const {
        return m_generate && m_previewFrames.FrameCount() > 0 ? &m_previewFrames : nullptr;
    }
    // The rectangle of cells chosen with Shift+drag in the Selector tool (frames and LEDs); empty when none.
    // While there is one, Ctrl+C, Ctrl+X, Ctrl+V and Delete work on its cells instead of whole frames.
    FrameTools::CellArea CellSelection;
    // Copy (and cut: then black) the rectangle's cells to the system clipboard as a hex grid.
    bool CopyCells(bool cut);
    // Pastes a hex grid from the system clipboard at the rectangle's top-left corner (without one: the
    // first marked frame, top LED) and selects what it covers.
    bool PasteCells();
    bool FillCells();
    QAction* GenerateAction = nullptr;
    QAction* ReverseAction = nullptr;
    QAction* MirrorAction = nullptr;
    QAction* CopyCellsAction = nullptr;
    QAction* CutCellsAction = nullptr;
    QAction* PasteCellsAction = nullptr;
    QAction* FillCellsAction = nullptr;

    // ---- The picture on a grid layout: flip, turn, scroll (EditorWindowTools.cpp) ----
    // Runs a transform over the workspace's layout (EditorHost::Layout) on the marked frames as one step.
    // A scroll's amount (places right or down, negative: left or up) is asked for when not given; it
    // wraps round while ScrollWrapAction is checked, else black comes in. Nothing happens when the layout
    // does not allow the transform. True when the frames changed.
    bool RunTransform(GridTransforms::Kind kind, std::optional<int> amount = std::nullopt);
    // Enables the transforms the layout allows; a disabled one says why in its tooltip.
    void UpdateTransformStates();
    QMenu* TransformMenu = nullptr;
    QAction* FlipHorizontalAction = nullptr;
    QAction* FlipVerticalAction = nullptr;
    QAction* RotateClockwiseAction = nullptr;
    QAction* RotateCounterClockwiseAction = nullptr;
    QAction* Rotate180Action = nullptr;
    QAction* ScrollLeftAction = nullptr;
    QAction* ScrollRightAction = nullptr;
    QAction* ScrollUpAction = nullptr;
    QAction* ScrollDownAction = nullptr;
    QAction* ScrollSidewaysByAction = nullptr;
    QAction* ScrollUpDownByAction = nullptr;
    QAction* ScrollWrapAction = nullptr;

    // ---- Identify (EditorWindowIdentify.cpp) ----
    // Lights LED `led` (counted from 0, as the LED ruler counts) full white and every other LED off on the
    // entry's live output, the sink the Send buttons use; -1 (or an LED beyond the strip) sends all LEDs
    // off and ends. Returns at once: the frame goes out on the sink's worker, and while one is on its
    // way, only the LED asked for last follows it (a burst of calls sends at most two frames). A running
    // playback stops first; Send stops an identify in turn. A failure is reported as Send's are, once: the
    // failures after it are not, until an identify gets through or "Identify LED..." asks again.
    void IdentifyLed(int led);
    // "Identify LED...": asks for the LED's number, then lights it.
    void AskIdentifyLed();
    LivePlayback& IdentifyPlayback() { return *m_identify; }

    // ---- The panel view (EditorWindowPanel.cpp) ----
    // Which views show: the grid, the panel or both side by side (the host keeps the choice).
    void SetShownViews(EditorViews views);
    // The frame the panel shows and paints on: the one under the pointer while it is over the grid, else
    // the marker's start.
    int PanelFrame() const;
    // The panel and its tool bar beside (or instead of) the grid.
    QWidget* PanelArea = nullptr;
    ::PanelView* PanelView = nullptr;
    QToolBar* PanelToolBar = nullptr;
    // The panel's tools (one is checked), the outline or filled shapes, painting on every marked frame
    // instead of the current one, the onion skin and the Identify switch.
    QAction* PencilTool = nullptr;
    QAction* LineTool = nullptr;
    QAction* RectangleTool = nullptr;
    QAction* EllipseTool = nullptr;
    QAction* FillTool = nullptr;
    QAction* PanelPickTool = nullptr;
    QAction* FilledShapesAction = nullptr;
    QAction* EveryMarkedFrameAction = nullptr;
    QAction* OnionSkinAction = nullptr;
    QAction* IdentifySwitchAction = nullptr;
    // View: the grid, the panel, or both.
    QAction* ShowGridAction = nullptr;
    QAction* ShowPanelAction = nullptr;
    QAction* ShowBothAction = nullptr;

    // ---- The supply current (EditorWindowPower.cpp) ----
    // The current of every frame at the entry's brightness for the workspace's power setup, measured a
    // moment after each change; the chart under the grid and its figures follow it.
    CurrentMeter& Meter() { return *m_meter; }
    // The chart and its figures under the grid (the host keeps the choice).
    void SetCurrentChartShown(bool shown);
    // Marks the frame drawing the peak and scrolls it into view.
    void GoToPeakFrame();
    // Fit to supply: the brightness to the highest that fits, or only the frames above the limit lowered;
    // each one step, told in the status bar. Nothing happens without a known supply.
    SupplyFit::Outcome FitBrightnessToSupply();
    SupplyFit::Outcome FitFramesToSupply();
    QAction* ShowCurrentAction = nullptr;
    QAction* GoToPeakAction = nullptr;
    QAction* FitBrightnessAction = nullptr;
    QAction* FitFramesAction = nullptr;

signals:
    // "Export sequence…" ended: the file was written (`error` empty) or not.
    void sequenceExported(const QString& error);

protected:
    // A layout request (a label's text changed, the font changed) also refits the window's minimum size.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Picture files dropped on the grid open "Import image…" with them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The smallest size at which nothing is cut or overlaps: 400 x 400 or what the layout needs there,
    // wrapped lines included.
    void FitMinimumSize();
    void BuildToolBar();
    QWidget* BuildPanelArea();
    void ConnectPanel();
    // The views, onion skin and layout as the host has them now.
    void ApplyPanelChoices();
    void ShowPanelFrame();
    // The pointer on the panel: the tool's stroke, shape, fill or pick.
    void PanelPressed(Qt::MouseButton button, Qt::MouseButtons buttons, QPointF place, int led);
    void PanelMoved(Qt::MouseButtons buttons, QPointF place, int led);
    void PanelReleased(Qt::MouseButton button, QPointF place, int led);
    // Drops the shape being dragged on the panel.
    void CancelPanelShape();
    // Paints `leds` with `cell` on the frames a panel tool reaches (the current one, or every marked one)
    // as part of the current stroke.
    void PaintPanelLeds(const std::vector<int>& leds, FrameStore::Cell cell);
    void FillOnPanel(int led, FrameStore::Cell cell);
    void CommitImport();
    void ExportFinished(const QString& error);
    void CommitSequenceImport();
    // Puts `frames` where `placement` (0 insert, 1 append, 2 replace, as the import dialogs' lists) says,
    // as one step named `text`, and marks them.
    void PlaceImportedFrames(const FrameStore& frames, int placement, const QString& text);
    QWidget* BuildRightPanel();
    QWidget* BuildParamsPanel();
    QWidget* BuildFooter();
    QWidget* BuildOutputPanel();
    void FillOutputList();
    void ShowAchieved(bool playing);
    void RecorderChanged();
    void BuildPopupMenu();
    void BuildToolsMenu();
    // Moves the Generate dialog where it leaves the previewed frames in view.
    void PlaceGenerateDialog();
    Grid::CellLook LookOfCell(int col, int row) const;
    // Selector tool, LED rows: a Shift+press starts a rectangle, a move extends it, a press without Shift
    // drops it. True when the event went to the rectangle.
    bool SelectCells(QPoint cell, bool start);
    bool ClearCells();
    // A right press on an LED cell outside the marked frames marks that frame first (not with the Paint
    // tool, whose right button paints black, nor while a cell rectangle is chosen).
    void MarkUnderRightPress(QPoint cell);
    // Notes whether a press on the grid held Shift (the grid's signals do not carry the keys).
    void NoteGridPress(QEvent* event);
    QAction* AddMenuItem(const char* name, const QString& caption, int tag,
                         void (EditorWindow::*handler)(QAction*));
    void RepaintGrid();
    void UpdateLengthLabels();
    // The status bar's pointer text for the cell under viewport position `pos` (empty off the cells).
    void ShowPointer(QPoint pos);
    // Paints the cells on the line from the last painted cell to `cell` (only `cell` at the press).
    void PaintTo(QPoint cell, bool leftHeld);
    void EndStroke();
    FrameStore::Cell CurrentCell() const;
    void ConnectDocument();
    // The rulers and the playhead follow the playback and the recording.
    void ConnectRulers();
    void ShowParameters();
    void ShowFrames(int first, int last);
    // Asks FramesNum for a count; 0 when it was not confirmed.
    int AskFrameCount(const QString& question);
    void StartSending(int first, int last, bool sendOff, bool useLoops);
    void ReportComError(const QString& text);
    void DeliverReports();
    // Loads the frames of .TP2 `bytes` as new content; false (the store as before) when they hold none.
    bool TakeFrames(const QByteArray& bytes);
    // The file's frames hold up to `fileLeds` LEDs: marks the entry when that is more than the grid's.
    void NoteFileLeds(int fileLeds);
    // "LED 5 is" or "LEDs 5 to 9 are" (with the verbs given).
    static QString LedsText(int first, int last, const QString& verbOne, const QString& verbMore);
    // The caption: the entry's name and how its file is marked.
    void ShowFileTitle();

    EditorHost& m_host;
    QString m_refusal;    // the file is refused: never created, read or written
    QString m_unreadable; // the file holds no frame this editor can read: not overwritten unasked
    QString m_wider;      // the file holds more LEDs than the grid: not written with fewer unasked
    int m_fileLeds = 0;   // the most LEDs a frame of the file holds
    FileStamp m_stamp;    // the file as last read or written
    AnimationDocument m_document;
    QPointer<GenerateDialog> m_generate;
    FrameStore m_previewFrames{0, 1}; // Generate's frames, shown from column m_previewFirst on
    int m_previewFirst = 0;
    int m_previewCount = 0; // the marked frames they replace
    bool m_shiftPress = false;
    bool m_selectingCells = false;
    QPoint m_cellAnchor;          // grid cell where the rectangle started
    QPoint m_lastPainted{-1, -1}; // grid cell painted last in the current stroke
    std::unique_ptr<LivePlayback> m_playback;
    // Identify: its own one-frame playbacks on the entry's sink, the LED of the frame being sent and the
    // LED asked for since (or nullopt when none waits).
    void BuildIdentify();
    void StartIdentify();
    std::unique_ptr<LivePlayback> m_identify;
    int m_identifyLed = -1;
    std::optional<int> m_identifyNext;
    bool m_identifyFailed = false; // reported; later failures stay silent until one gets through
    std::unique_ptr<FrameRecorder> m_recorder;
    QString m_output;
    QStringList m_pendingReports;
    bool m_reportRetryPending = false;
    QWidget* m_gridHost = nullptr;
    QSplitter* m_views = nullptr;
    int m_gridHoverFrame = -1;        // frame under the pointer over the grid, -1 when it is not there
    bool m_panelDrawing = false;      // a panel stroke or shape is under way
    FrameStore::Cell m_panelCell = 0; // the colour it paints
    QPointF m_panelStart;             // where it started, in layout coordinates
    QPointF m_panelLast;              // where the pencil painted last
    void BuildPower();
    void ShowCurrent();
    // The fit commands are enabled only with a known supply; disabled, their tooltips say why.
    void UpdateFitStates();
    void ReportFit(const SupplyFit::Outcome& outcome);
    std::unique_ptr<CurrentMeter> m_meter;
};
