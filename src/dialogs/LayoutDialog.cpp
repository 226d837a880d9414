/*
 * Edits an LED layout in one dialog. A kind combo switches a stacked page of fields for strip,
 * ring, matrix, tiled matrices or an imported custom map. Every field change calls Rebuild, which
 * builds a LedLayout from the current page into m_chosen and updates the problem text, the count
 * note, OK, Export and the drawing. Start resets all fields and then SetLayout loads the given
 * layout; m_filling silences Rebuild during bulk changes so it runs once at the end. accept hands
 * m_chosen to ApplyLayout.
 */
#include "dialogs/LayoutDialog.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/LayoutDrawing.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ThemeIcon.h"
#include "model/Plural.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Column indices of TileTable; TileColumns closes the list and so gives the column count, 7.
enum TileColumn { TileX, TileY, TileWidth, TileHeight, TileStart, TileOrder, TileSerpentine, TileColumns };

// Returns the widget it was given, so naming fits inline where each widget is created.
template <typename T> T* Named(T* widget, const QString& name, const QString& accessibleName) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

QSpinBox* Spin(QWidget* parent, const QString& name, const QString& accessibleName, int low, int high) {
    auto* spin = Named(new QSpinBox(parent), name, accessibleName);
    spin->setRange(low, high);
    return spin;
}

QComboBox* CornerCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // In the order of MatrixWiring::Corner.
    combo->addItems({QStringLiteral("Top left"), QStringLiteral("Top right"), QStringLiteral("Bottom left"),
                     QStringLiteral("Bottom right")});
    return combo;
}

QComboBox* OrderCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("Rows first"), QStringLiteral("Columns first")});
    return combo;
}

// "a matrix of ..." as a sentence.
QString Sentence(const QString& phrase) {
    // "no map yet" becomes "No map yet."; an empty phrase stays empty, and a phrase already ending
    // in a full stop gets no second one.
    if (phrase.isEmpty())
        return phrase;
    QString text = phrase.at(0).toUpper() + phrase.mid(1);
    return text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

// m_messages is held by reference for the dialog's life; it supplies the Answerer for the file
// dialogs and receives file errors.
LayoutDialog::LayoutDialog(MessageBox& messages, QWidget* parent) : QDialog(parent), m_messages(messages) {
    setObjectName(QStringLiteral("LayoutDialog"));
    setWindowTitle(QStringLiteral("Layout of the LEDs"));

    // The combo index doubles as the LedLayout::Category value in Rebuild and SetLayout, and as
    // the m_pages index, so items and pages must be added in the same order.
    KindCombo = Named(new QComboBox(this), QStringLiteral("KindCombo"), QStringLiteral("Kind"));
    // In the order of LedLayout::Category.
    KindCombo->addItems({QStringLiteral("Strip"), QStringLiteral("Ring"), QStringLiteral("Matrix"),
                         QStringLiteral("Tiled matrices"), QStringLiteral("Custom map")});
    auto* kindLabel = new QLabel(QStringLiteral("&Kind"), this);
    kindLabel->setBuddy(KindCombo);

    // Pages are added in Category order, from strip at 0 to custom map at 4, matching KindCombo.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addWidget(BuildStripPage());
    m_pages->addWidget(BuildRingPage());
    m_pages->addWidget(BuildMatrixPage());
    m_pages->addWidget(BuildTilesPage());
    m_pages->addWidget(BuildCustomPage());

    ImportButton = Named(new QPushButton(QStringLiteral("&Import map…"), this),
                         QStringLiteral("ImportButton"), QStringLiteral("Import map"));
    ImportButton->setIcon(ThemeIcon(QStringLiteral("document-import")));
    ImportButton->setToolTip(
        QStringLiteral("Take the places of the LEDs from a WLED ledmap.json, an [x, y] list or a CSV file"));
    ExportButton = Named(new QPushButton(QStringLiteral("E&xport map"), this), QStringLiteral("ExportButton"),
                         QStringLiteral("Export map"));
    ExportButton->setIcon(ThemeIcon(QStringLiteral("document-export")));
    auto* exportMenu = new QMenu(ExportButton);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    // Each action carries its MapFormat by value into its slot; the lambda is only used within the
    // constructor, so its reference captures stay valid.
    const auto exportAction = [&](const QString& name, const QString& text, MapFormat format) {
        QAction* action = exportMenu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, format] { ExportMap(format); });
        return action;
    };
    ExportLedmapAction = exportAction(QStringLiteral("ExportLedmapAction"),
                                      QStringLiteral("WLED ledmap.json…"), MapFormat::Ledmap);
    ExportCoordinatesAction = exportAction(QStringLiteral("ExportCoordinatesAction"),
                                           QStringLiteral("[x, y] list (JSON)…"), MapFormat::Coordinates);
    ExportCsvAction =
        exportAction(QStringLiteral("ExportCsvAction"), QStringLiteral("CSV index,x,y…"), MapFormat::Csv);
    // With a menu attached, clicking Export opens the format choice instead of exporting directly.
    ExportButton->setMenu(exportMenu);

    ProblemLabel = Named(new QLabel(this), QStringLiteral("ProblemLabel"), QStringLiteral("Problem"));
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    LedCountLabel = Named(new QLabel(this), QStringLiteral("LedCountLabel"), QStringLiteral("LED count"));
    LedCountLabel->setWordWrap(true);
    SetLedCountCheck = Named(new QCheckBox(this), QStringLiteral("SetLedCountCheck"),
                             QStringLiteral("Set the workspace's LED count"));

    Drawing = new LayoutDrawing(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Cancel goes through reject; OK goes through LayoutDialog::accept, which may refuse to close.
    connect(buttons, &QDialogButtonBox::accepted, this, &LayoutDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LayoutDialog::reject);

    // Left the fields, right the drawing, which takes the room the fields leave.
    auto* fields = new QVBoxLayout;
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(KindCombo, 1);
    fields->addLayout(kindRow);
    fields->addWidget(m_pages, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(ImportButton);
    fileRow->addWidget(ExportButton);
    fileRow->addStretch(1);
    fields->addLayout(fileRow);
    fields->addWidget(ProblemLabel);
    fields->addWidget(LedCountLabel);
    fields->addWidget(SetLedCountCheck);
    auto* columns = new QHBoxLayout;
    columns->addLayout(fields, 1);
    columns->addWidget(Drawing, 1);
    auto* frame = new QVBoxLayout(this);
    frame->addLayout(columns, 1);
    frame->addWidget(buttons);

    // Switching the kind shows that kind's page and rebuilds from its fields.
    connect(KindCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        Rebuild();
    });
    // These connections come after the Build* calls because those calls create the widgets;
    // earlier, the pointers would still be null. Tile cell widgets are connected in AddTileRow.
    for (QSpinBox* spin : {StripLedsSpin, RingLedsSpin, MatrixWidthSpin, MatrixHeightSpin})
        connect(spin, &QSpinBox::valueChanged, this, &LayoutDialog::Rebuild);
    connect(RingStartSpin, &QDoubleSpinBox::valueChanged, this, &LayoutDialog::Rebuild);
    for (QComboBox* combo : {RingDirectionCombo, MatrixCornerCombo, MatrixOrderCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &LayoutDialog::Rebuild);
    connect(MatrixSerpentineCheck, &QCheckBox::toggled, this, &LayoutDialog::Rebuild);
    connect(ImportButton, &QPushButton::clicked, this, &LayoutDialog::ImportMap);
    connect(AddTileButton, &QPushButton::clicked, this, &LayoutDialog::AddTile);
    connect(RemoveTileButton, &QPushButton::clicked, this, &LayoutDialog::RemoveTile);
    // Fill reads the four fill spins only when pressed; changing them alone rebuilds nothing.
    connect(FillButton, &QPushButton::clicked, this, [this] {
        FillTiles(FillAcrossSpin->value(), FillDownSpin->value(), FillWidthSpin->value(),
                  FillHeightSpin->value());
    });

    // At least 560 wide and tall enough for the wrapped labels at that width; the start size is
    // DefaultSize, enlarged where the size hint needs more.
    SetMinimumForWrappedTexts(*this, 560);
    resize(DefaultSize().expandedTo(minimumSizeHint()));
}

QWidget* LayoutDialog::BuildStripPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("StripPage"));
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    // 1 to LedLayout::MaxLeds; Start clamps the workspace count into this range.
    StripLedsSpin =
        Spin(page, QStringLiteral("StripLedsSpin"), QStringLiteral("LEDs"), 1, LedLayout::MaxLeds);
    form->addRow(QStringLiteral("&LEDs"), StripLedsSpin);
    return page;
}

QWidget* LayoutDialog::BuildRingPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("RingPage"));
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    RingLedsSpin = Spin(page, QStringLiteral("RingLedsSpin"), QStringLiteral("LEDs"), 1, LedLayout::MaxLeds);
    RingStartSpin =
        Named(new QDoubleSpinBox(page), QStringLiteral("RingStartSpin"), QStringLiteral("Start angle"));
    // With wrapping, stepping up past 359.9 goes back to 0.
    RingStartSpin->setRange(0, 359.9);
    RingStartSpin->setDecimals(1);
    RingStartSpin->setWrapping(true);
    RingStartSpin->setSuffix(QStringLiteral("°"));
    RingStartSpin->setToolTip(QStringLiteral("Where LED 0 sits: degrees from the top, clockwise"));
    RingDirectionCombo =
        Named(new QComboBox(page), QStringLiteral("RingDirectionCombo"), QStringLiteral("Direction"));
    // Index 0 means clockwise: Rebuild reads index 0 as clockwise, and SetLayout writes 0 for a
    // clockwise ring.
    RingDirectionCombo->addItems({QStringLiteral("Clockwise"), QStringLiteral("Counter-clockwise")});
    form->addRow(QStringLiteral("&LEDs"), RingLedsSpin);
    form->addRow(QStringLiteral("&Start angle"), RingStartSpin);
    form->addRow(QStringLiteral("&Direction"), RingDirectionCombo);
    return page;
}

QWidget* LayoutDialog::BuildMatrixPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("MatrixPage"));
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    MatrixWidthSpin =
        Spin(page, QStringLiteral("MatrixWidthSpin"), QStringLiteral("Width"), 1, LedLayout::MaxGridSide);
    MatrixHeightSpin =
        Spin(page, QStringLiteral("MatrixHeightSpin"), QStringLiteral("Height"), 1, LedLayout::MaxGridSide);
    MatrixCornerCombo =
        Named(CornerCombo(page), QStringLiteral("MatrixCornerCombo"), QStringLiteral("LED 0 at"));
    // Index 1 means columns first, both in Rebuild and in SetLayout.
    MatrixOrderCombo = Named(OrderCombo(page), QStringLiteral("MatrixOrderCombo"), QStringLiteral("Order"));
    MatrixSerpentineCheck =
        Named(new QCheckBox(QStringLiteral("&Serpentine (every second line runs back)"), page),
              QStringLiteral("MatrixSerpentineCheck"), QStringLiteral("Serpentine"));
    form->addRow(QStringLiteral("&Width"), MatrixWidthSpin);
    form->addRow(QStringLiteral("&Height"), MatrixHeightSpin);
    form->addRow(QStringLiteral("LED &0 at"), MatrixCornerCombo);
    form->addRow(QStringLiteral("&Order"), MatrixOrderCombo);
    form->addRow(MatrixSerpentineCheck);
    return page;
}

QWidget* LayoutDialog::BuildTilesPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TilesPage"));
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    // The table starts with no rows; rows are added only through AddTileRow.
    TileTable =
        Named(new QTableWidget(0, TileColumns, page), QStringLiteral("TileTable"), QStringLiteral("Tiles"));
    TileTable->setHorizontalHeaderLabels(
        {QStringLiteral("Column"), QStringLiteral("Row"), QStringLiteral("Width"), QStringLiteral("Height"),
         QStringLiteral("LED 0 at"), QStringLiteral("Order"), QStringLiteral("Serp.")});
    TileTable->horizontalHeaderItem(TileSerpentine)->setToolTip(QStringLiteral("Serpentine"));
    TileTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    TileTable->setSelectionMode(QAbstractItemView::SingleSelection);
    TileTable->setToolTip(QStringLiteral("The LEDs run through the tiles in this order; column and row are "
                                         "the tile's top-left place"));
    box->addWidget(TileTable, 1);
    auto* rowButtons = new QHBoxLayout;
    AddTileButton = Named(new QPushButton(QStringLiteral("&Add tile"), page), QStringLiteral("AddTileButton"),
                          QStringLiteral("Add tile"));
    RemoveTileButton = Named(new QPushButton(QStringLiteral("&Remove tile"), page),
                             QStringLiteral("RemoveTileButton"), QStringLiteral("Remove tile"));
    rowButtons->addWidget(AddTileButton);
    rowButtons->addWidget(RemoveTileButton);
    rowButtons->addStretch(1);
    box->addLayout(rowButtons);
    auto* fill = new QHBoxLayout;
    // 1 to 16 tiles each way, with sides of 1 to 256; the defaults of 2×2 tiles of 8×8 match the
    // FillTiles(2, 2, 8, 8) in Start.
    FillAcrossSpin = Spin(page, QStringLiteral("FillAcrossSpin"), QStringLiteral("Tiles across"), 1, 16);
    FillDownSpin = Spin(page, QStringLiteral("FillDownSpin"), QStringLiteral("Tiles down"), 1, 16);
    FillWidthSpin = Spin(page, QStringLiteral("FillWidthSpin"), QStringLiteral("Tile width"), 1, 256);
    FillHeightSpin = Spin(page, QStringLiteral("FillHeightSpin"), QStringLiteral("Tile height"), 1, 256);
    FillAcrossSpin->setValue(2);
    FillDownSpin->setValue(2);
    FillWidthSpin->setValue(8);
    FillHeightSpin->setValue(8);
    FillButton = Named(new QPushButton(QStringLiteral("&Fill"), page), QStringLiteral("FillButton"),
                       QStringLiteral("Fill"));
    FillButton->setToolTip(QStringLiteral("Replace the tiles with this many tiles of this size"));
    fill->addWidget(FillAcrossSpin);
    fill->addWidget(new QLabel(QStringLiteral("×"), page));
    fill->addWidget(FillDownSpin);
    fill->addWidget(new QLabel(QStringLiteral("tiles of"), page));
    fill->addWidget(FillWidthSpin);
    fill->addWidget(new QLabel(QStringLiteral("×"), page));
    fill->addWidget(FillHeightSpin);
    fill->addWidget(FillButton);
    fill->addStretch(1);
    box->addLayout(fill);
    return page;
}

QWidget* LayoutDialog::BuildCustomPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CustomPage"));
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    // Its text is set in Rebuild, depending on whether a map has been imported.
    CustomLabel = Named(new QLabel(page), QStringLiteral("CustomLabel"), QStringLiteral("Custom map"));
    CustomLabel->setWordWrap(true);
    box->addWidget(CustomLabel);
    box->addStretch(1);
    return page;
}

// Resets every page to defaults under m_filling, so no Rebuild fires per field, then lets
// SetLayout load the given layout's page. The other pages keep their defaults, so switching kind
// shows usable values.
void LayoutDialog::Start(const LedLayout& layout, int workspaceLeds, const QString& folder) {
    m_workspaceLeds = workspaceLeds;
    m_folder = folder;
    // Clears a map imported in an earlier showing, so it does not carry over.
    m_custom.reset();
    {
        m_filling = true;
        // Fields of the other kinds start from the workspace's strip.
        StripLedsSpin->setValue(std::clamp(workspaceLeds, 1, LedLayout::MaxLeds));
        RingLedsSpin->setValue(std::clamp(workspaceLeds, 1, LedLayout::MaxLeds));
        RingStartSpin->setValue(0);
        RingDirectionCombo->setCurrentIndex(0);
        // A default-constructed MatrixWiring supplies the matrix page's defaults.
        const MatrixWiring matrix;
        MatrixWidthSpin->setValue(matrix.Width);
        MatrixHeightSpin->setValue(matrix.Height);
        MatrixCornerCombo->setCurrentIndex(int(matrix.Start));
        MatrixOrderCombo->setCurrentIndex(matrix.ColumnsFirst ? 1 : 0);
        MatrixSerpentineCheck->setChecked(matrix.Serpentine);
        TileTable->setRowCount(0);
        // FillTiles restores m_filling to its value on entry, here true, so neither its rows nor
        // its final Rebuild trigger a rebuild.
        FillTiles(2, 2, 8, 8);
        // Unchecked on every start, so the workspace count is only changed when asked for in this
        // showing.
        SetLedCountCheck->setChecked(false);
        m_filling = false;
    }
    // SetLayout sets and clears m_filling itself and ends with a single Rebuild.
    SetLayout(layout);
}

void LayoutDialog::SetLayout(const LedLayout& layout) {
    m_filling = true;
    // Only the page of the layout's own kind is written; the other pages keep their values.
    switch (layout.Kind()) {
    case LedLayout::Category::Strip:
        StripLedsSpin->setValue(layout.LedCount());
        break;
    case LedLayout::Category::Ring:
        RingLedsSpin->setValue(layout.LedCount());
        RingStartSpin->setValue(layout.RingParameters().StartDegrees);
        RingDirectionCombo->setCurrentIndex(layout.RingParameters().Clockwise ? 0 : 1);
        break;
    case LedLayout::Category::Matrix: {
        const MatrixWiring& wiring = layout.MatrixParameters();
        MatrixWidthSpin->setValue(wiring.Width);
        MatrixHeightSpin->setValue(wiring.Height);
        MatrixCornerCombo->setCurrentIndex(int(wiring.Start));
        MatrixOrderCombo->setCurrentIndex(wiring.ColumnsFirst ? 1 : 0);
        MatrixSerpentineCheck->setChecked(wiring.Serpentine);
        break;
    }
    case LedLayout::Category::Tiles:
        // Old rows are dropped before the layout's tiles are added in order.
        TileTable->setRowCount(0);
        for (const LayoutTile& tile : layout.TileList())
            AddTileRow(tile);
        break;
    case LedLayout::Category::Custom:
        // The custom map is kept as a whole in m_custom; Rebuild uses it as it is.
        m_custom = layout;
        break;
    }
    // Changing the combo would switch the page through its signal, but it does not fire when the
    // index is unchanged, so the page is also set directly.
    KindCombo->setCurrentIndex(int(layout.Kind()));
    m_pages->setCurrentIndex(int(layout.Kind()));
    m_filling = false;
    // One rebuild for all the fields set above.
    Rebuild();
}

bool LayoutDialog::SetsLedCount() const {
    // The box is only shown when the counts differ (see Rebuild), so a tick left from before is
    // ignored once the counts match.
    return SetLedCountCheck->isVisibleTo(this) && SetLedCountCheck->isChecked();
}

// Empty when the counts match. Layout 10, workspace 8: first 8, last 9, giving "… LEDs 8 to 9 stay
// dark." Layout 5, workspace 6: first = last = 5, giving "… LED 5 has no place and is not shown."
QString LayoutDialog::LedCountNote(int layoutLeds, int workspaceLeds) {
    if (layoutLeds == workspaceLeds)
        return {};
    const QString counts = QStringLiteral("The layout has %1; the workspace drives %2: ")
                               .arg(Plural(layoutLeds, "LED", "LEDs"))
                               .arg(workspaceLeds);
    const int first = std::min(layoutLeds, workspaceLeds), last = std::max(layoutLeds, workspaceLeds) - 1;
    const QString leds = first == last ? QStringLiteral("LED %1").arg(first)
                                       : QStringLiteral("LEDs %1 to %2").arg(first).arg(last);
    if (layoutLeds > workspaceLeds)
        return counts + leds +
               (first == last ? QStringLiteral(" stays dark.") : QStringLiteral(" stay dark."));
    return counts + leds +
           (first == last ? QStringLiteral(" has no place and is not shown.")
                          : QStringLiteral(" have no place and are not shown."));
}

void LayoutDialog::Rebuild() {
    // Returns while fields are set in bulk; the caller rebuilds once afterwards.
    if (m_filling)
        return;
    QString problem;
    std::optional<LedLayout> layout;
    // The combo index is cast to the Category, relying on the item order set in the constructor.
    switch (LedLayout::Category(KindCombo->currentIndex())) {
    case LedLayout::Category::Strip:
        // A factory that yields no layout leaves its reason in problem, which is shown in
        // ProblemLabel.
        layout = LedLayout::Strip(StripLedsSpin->value(), &problem);
        break;
    case LedLayout::Category::Ring:
        layout = LedLayout::Ring(
            {RingLedsSpin->value(), RingStartSpin->value(), RingDirectionCombo->currentIndex() == 0},
            &problem);
        break;
    case LedLayout::Category::Matrix:
        layout =
            LedLayout::Matrix({MatrixWidthSpin->value(), MatrixHeightSpin->value(),
                               MatrixWiring::Corner(MatrixCornerCombo->currentIndex()),
                               MatrixOrderCombo->currentIndex() == 1, MatrixSerpentineCheck->isChecked()},
                              &problem);
        break;
    case LedLayout::Category::Tiles:
        layout = LedLayout::Tiles(TilesOfTable(), &problem);
        break;
    case LedLayout::Category::Custom:
        // The custom kind has no factory: it uses the imported map, or reports that there is none.
        layout = m_custom;
        if (!layout)
            problem = QStringLiteral("no map yet: import one with \"Import map…\"");
        break;
    }
    // m_chosen is what Export and accept use; it is empty exactly when OK and Export are disabled
    // below.
    m_chosen = layout;
    CustomLabel->setText(
        m_custom ? QStringLiteral("A map of %1, imported.").arg(Plural(m_custom->LedCount(), "LED", "LEDs"))
                 : QStringLiteral("Import a map file: a WLED ledmap.json, a JSON list of [x, y] or a CSV "
                                  "file of index,x,y lines."));
    ProblemLabel->setText(layout ? QString() : Sentence(problem));
    ProblemLabel->setVisible(!layout);
    // The count note is only shown for a valid layout.
    const QString note = layout ? LedCountNote(layout->LedCount(), m_workspaceLeds) : QString();
    LedCountLabel->setText(note);
    LedCountLabel->setVisible(!note.isEmpty());
    // The check box appears and disappears with the note, so SetsLedCount is false whenever the
    // counts agree.
    SetLedCountCheck->setVisible(!note.isEmpty());
    if (layout)
        SetLedCountCheck->setText(
            QStringLiteral("Set the workspace's LED count to %1").arg(layout->LedCount()));
    OkButton->setEnabled(layout.has_value());
    ExportButton->setEnabled(layout.has_value());
    // The drawing also receives an empty optional when the fields give no valid layout.
    Drawing->SetLayout(layout, m_workspaceLeds);
}

// Builds one row of cell widgets, each connected to Rebuild. The widget types per column are what
// TilesOfTable casts back to.
void LayoutDialog::AddTileRow(const LayoutTile& tile) {
    const int row = TileTable->rowCount();
    TileTable->insertRow(row);
    const auto spin = [&](int column, int low, int high, int value) {
        auto* cell = new QSpinBox(TileTable);
        cell->setRange(low, high);
        cell->setValue(value);
        cell->setFrame(false);
        // The accessible name comes from the header text, so the header labels must exist before
        // any row is added.
        cell->setAccessibleName(TileTable->horizontalHeaderItem(column)->text());
        TileTable->setCellWidget(row, column, cell);
        connect(cell, &QSpinBox::valueChanged, this, &LayoutDialog::Rebuild);
    };
    // The origin ranges from 0 to MaxGridSide-1, while width and height range from 1 to
    // MaxGridSide.
    spin(TileX, 0, LedLayout::MaxGridSide - 1, tile.Origin.Column);
    spin(TileY, 0, LedLayout::MaxGridSide - 1, tile.Origin.Row);
    spin(TileWidth, 1, LedLayout::MaxGridSide, tile.Wiring.Width);
    spin(TileHeight, 1, LedLayout::MaxGridSide, tile.Wiring.Height);
    const auto combo = [&](int column, QComboBox* cell, int index) {
        cell->setCurrentIndex(index);
        cell->setFrame(false);
        cell->setAccessibleName(TileTable->horizontalHeaderItem(column)->text());
        TileTable->setCellWidget(row, column, cell);
        connect(cell, &QComboBox::currentIndexChanged, this, &LayoutDialog::Rebuild);
    };
    combo(TileStart, CornerCombo(TileTable), int(tile.Wiring.Start));
    combo(TileOrder, OrderCombo(TileTable), tile.Wiring.ColumnsFirst ? 1 : 0);
    // The box centred in its cell.
    auto* holder = new QWidget(TileTable);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* serpentine = new QCheckBox(holder);
    serpentine->setObjectName(QStringLiteral("SerpentineCheck"));
    serpentine->setAccessibleName(QStringLiteral("Serpentine"));
    serpentine->setChecked(tile.Wiring.Serpentine);
    centre->addWidget(serpentine, 0, Qt::AlignCenter);
    // The check box sits inside a centring holder, so TilesOfTable finds it with findChild rather
    // than casting the cell widget.
    TileTable->setCellWidget(row, TileSerpentine, holder);
    connect(serpentine, &QCheckBox::toggled, this, &LayoutDialog::Rebuild);
    TileTable->resizeColumnsToContents();
    // One rebuild per added row, unless m_filling suppresses it.
    Rebuild();
}

// Reads the rows top to bottom, which is the order the LEDs run through the tiles. Each cast
// assumes the cell widget types set up by AddTileRow.
QVector<LayoutTile> LayoutDialog::TilesOfTable() const {
    QVector<LayoutTile> tiles;
    for (int row = 0; row < TileTable->rowCount(); ++row) {
        const auto number = [&](int column) {
            return qobject_cast<QSpinBox*>(TileTable->cellWidget(row, column))->value();
        };
        const auto index = [&](int column) {
            return qobject_cast<QComboBox*>(TileTable->cellWidget(row, column))->currentIndex();
        };
        LayoutTile tile;
        tile.Origin = {number(TileX), number(TileY)};
        tile.Wiring.Width = number(TileWidth);
        tile.Wiring.Height = number(TileHeight);
        tile.Wiring.Start = MatrixWiring::Corner(index(TileStart));
        tile.Wiring.ColumnsFirst = index(TileOrder) == 1;
        tile.Wiring.Serpentine =
            TileTable->cellWidget(row, TileSerpentine)->findChild<QCheckBox*>()->isChecked();
        tiles.append(tile);
    }
    return tiles;
}

void LayoutDialog::FillTiles(int across, int down, int width, int height) {
    // Saves the previous flag, so a call from Start (already filling) leaves m_filling set. The
    // per-row Rebuilds are suppressed, leaving one at the end, which also returns early under
    // Start.
    const bool filling = std::exchange(m_filling, true);
    TileTable->setRowCount(0);
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            LayoutTile tile;
            // Origins follow rows first: 2 across of width 8 and height 8 gives (0,0), (8,0),
            // (0,8), (8,8). The wiring fields not set here keep their defaults.
            tile.Origin = {column * width, row * height};
            tile.Wiring.Width = width;
            tile.Wiring.Height = height;
            AddTileRow(tile);
        }
    m_filling = filling;
    Rebuild();
}

void LayoutDialog::AddTile() {
    // Right of the last tile, of its size and wiring.
    LayoutTile tile;
    // With an empty table, the new tile is 8×8 at the default origin, with default wiring.
    tile.Wiring.Width = tile.Wiring.Height = 8;
    const QVector<LayoutTile> tiles = TilesOfTable();
    if (!tiles.isEmpty()) {
        tile = tiles.last();
        // A last tile at column 8 with width 8 gives 16. The result is clamped to MaxGridSide-1 so
        // it stays within the column spin's range.
        tile.Origin.Column = std::min(tile.Origin.Column + tile.Wiring.Width, LedLayout::MaxGridSide - 1);
    }
    AddTileRow(tile);
}

void LayoutDialog::RemoveTile() {
    const QList<QTableWidgetSelectionRange> ranges = TileTable->selectedRanges();
    // Removes the selected row, or the last row when nothing is selected; an empty table gives -1,
    // and nothing happens.
    const int row = ranges.isEmpty() ? TileTable->rowCount() - 1 : ranges.constFirst().topRow();
    if (row < 0)
        return;
    TileTable->removeRow(row);
    Rebuild();
}

void LayoutDialog::ImportMap() {
    // A QFileDialog object rather than a static helper, so ExecOrRespond can drive it and it
    // carries an object name.
    QFileDialog dialog(this, QStringLiteral("Import map"), m_folder,
                       QStringLiteral("Map files (*.json *.csv);;All files (*)"));
    dialog.setObjectName(QStringLiteral("ImportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Answerer* ask = m_messages.AskUser();
    // When m_messages has an Answerer, its AnswerFile decides the outcome; otherwise the dialog
    // runs modally.
    const int answer = ExecOrRespond(
        dialog, ask ? std::function<int()>([&] { return ask->AnswerFile(dialog); }) : std::function<int()>());
    // Cancelled, or no file chosen: the layout stays as it was.
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // On failure the layout is empty and error holds the text reported through ReportFileError.
    const auto layout = ReadMapFile(dialog.selectedFiles().constFirst(), &error);
    if (!layout) {
        ReportFileError(m_messages, error);
        return;
    }
    // SetLayout switches to whatever kind the file produced and rebuilds from it.
    SetLayout(*layout);
}

void LayoutDialog::ExportMap(MapFormat format) {
    // Guards the menu actions as well; the Export button is already disabled without a valid
    // layout.
    if (!m_chosen)
        return;
    QString name, filter, suffix;
    // Each format has its own suggested file name, filter and default suffix; the suffix is added
    // when the typed name has none.
    switch (format) {
    case MapFormat::Ledmap:
        name = QStringLiteral("ledmap.json");
        filter = QStringLiteral("WLED ledmap (*.json)");
        suffix = QStringLiteral("json");
        break;
    case MapFormat::Coordinates:
        name = QStringLiteral("places.json");
        filter = QStringLiteral("[x, y] list (*.json)");
        suffix = QStringLiteral("json");
        break;
    case MapFormat::Csv:
        name = QStringLiteral("places.csv");
        filter = QStringLiteral("CSV (*.csv)");
        suffix = QStringLiteral("csv");
        break;
    }
    // The save dialog opens in m_folder with the suggested name already filled in.
    QFileDialog dialog(this, QStringLiteral("Export map as %1").arg(MapFormatName(format)),
                       QDir(m_folder).filePath(name), filter);
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    Answerer* ask = m_messages.AskUser();
    const int answer = ExecOrRespond(
        dialog, ask ? std::function<int()>([&] { return ask->AnswerFile(dialog); }) : std::function<int()>());
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // WriteMapFile returns an empty string on success and error text otherwise.
    const QString error = WriteMapFile(dialog.selectedFiles().constFirst(), *m_chosen, format);
    if (!error.isEmpty())
        ReportFileError(m_messages, error);
}

void LayoutDialog::accept() {
    // Without a valid layout, OK does nothing; the button is disabled in that case anyway.
    if (!m_chosen)
        return;
    // If ApplyLayout returns false, the dialog stays open; with no ApplyLayout set, OK simply
    // closes. The second argument tells it whether to change the workspace's LED count.
    if (ApplyLayout && !ApplyLayout(*m_chosen, SetsLedCount()))
        return;
    QDialog::accept();
}
