#pragma once

#include "layout/LedLayout.h"
#include "layout/MapFiles.h"

#include <QDialog>

#include <functional>
#include <optional>

class LayoutDrawing;
class MessageBox;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

// Edits where the LEDs of a workspace sit: the kind (strip, ring, matrix, tiles, custom map) and its
// parameters, with a live drawing of the LEDs in wiring order. Parameters the layout library refuses show
// its reason and disable OK. Maps are imported (ledmap.json, [x, y] list, CSV, or a layout file; the
// format from the content and name) and the layout exported in each map format. The files to import and
// export are asked through the message box's answerer; failures are reported there, naming the file.
class LayoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit LayoutDialog(MessageBox& messages, QWidget* parent = nullptr);

    // Shows `layout` for a workspace of `workspaceLeds` LEDs in `folder` (where the file dialogs start).
    void Start(const LedLayout& layout, int workspaceLeds, const QString& folder);
    // Puts `layout`'s kind and parameters into the fields.
    void SetLayout(const LedLayout& layout);
    // The layout of the fields; nullopt while they are refused (ProblemLabel says why).
    const std::optional<LedLayout>& Chosen() const { return m_chosen; }
    // The user asks to set the workspace's LED count to the layout's (the box is offered only when the two
    // differ).
    bool SetsLedCount() const;

    // Called by OK with the chosen layout and SetsLedCount(); the dialog closes only when it returns true.
    std::function<bool(const LedLayout&, bool setLedCount)> ApplyLayout;

    // Asks for a map file and takes its layout; a file refused is reported and changes nothing.
    void ImportMap();
    // Asks for a file and writes the chosen layout to it in `format`; a failure is reported.
    void ExportMap(MapFormat format);
    // Replaces the tiles with `across` x `down` tiles of `width` x `height` LEDs, row by row from the top
    // left, each wired from its top-left corner along rows, serpentine.
    void FillTiles(int across, int down, int width, int height);
    void AddTile();
    // Removes the selected tile, else the last one.
    void RemoveTile();

    // The note when the layout's and the workspace's LED counts differ ("The layout has 256 LEDs; the
    // workspace drives 24: LEDs 24 to 255 stay dark."); empty when they agree.
    static QString LedCountNote(int layoutLeds, int workspaceLeds);

    void accept() override;

    QComboBox* KindCombo = nullptr;
    QSpinBox* StripLedsSpin = nullptr;
    QSpinBox* RingLedsSpin = nullptr;
    QDoubleSpinBox* RingStartSpin = nullptr;
    QComboBox* RingDirectionCombo = nullptr;
    QSpinBox* MatrixWidthSpin = nullptr;
    QSpinBox* MatrixHeightSpin = nullptr;
    QComboBox* MatrixCornerCombo = nullptr;
    QComboBox* MatrixOrderCombo = nullptr;
    QCheckBox* MatrixSerpentineCheck = nullptr;
    // One row per tile: column, row, width, height, start corner, order, serpentine (cell widgets).
    QTableWidget* TileTable = nullptr;
    QPushButton* AddTileButton = nullptr;
    QPushButton* RemoveTileButton = nullptr;
    QSpinBox* FillAcrossSpin = nullptr;
    QSpinBox* FillDownSpin = nullptr;
    QSpinBox* FillWidthSpin = nullptr;
    QSpinBox* FillHeightSpin = nullptr;
    QPushButton* FillButton = nullptr;
    QLabel* CustomLabel = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QAction* ExportLedmapAction = nullptr;
    QAction* ExportCoordinatesAction = nullptr;
    QAction* ExportCsvAction = nullptr;
    LayoutDrawing* Drawing = nullptr;
    QLabel* ProblemLabel = nullptr;
    QLabel* LedCountLabel = nullptr;
    QCheckBox* SetLedCountCheck = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    static QSize DefaultSize() { return {900, 560}; }

private:
    QWidget* BuildStripPage();
    QWidget* BuildRingPage();
    QWidget* BuildMatrixPage();
    QWidget* BuildTilesPage();
    QWidget* BuildCustomPage();
    void AddTileRow(const LayoutTile& tile);
    QVector<LayoutTile> TilesOfTable() const;
    // Builds the layout from the fields and shows it, its problem and the LED count note.
    void Rebuild();

    MessageBox& m_messages;
    QStackedWidget* m_pages = nullptr;
    std::optional<LedLayout> m_custom; // the imported custom map
    std::optional<LedLayout> m_chosen;
    int m_workspaceLeds = 0;
    QString m_folder;
    bool m_filling = false; // fields are being set together: one Rebuild at the end
};
