/*
 * Builds the panel that wraps a GridPane in a margin-free vertical layout and exposes the pane's
 * grid as CellGrid, named for lookup and accessibility.
 */
#include "editor/GridHost.h"

#include "editor/Grid.h"
#include "editor/GridPane.h"

#include <QVBoxLayout>

GridHost::GridHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Pane = new GridPane(this);
    CellGrid = Pane->CellGrid;
    CellGrid->setObjectName(QStringLiteral("CellGrid"));
    CellGrid->setAccessibleName(QStringLiteral("CellGrid"));
    layout->addWidget(Pane);
}
