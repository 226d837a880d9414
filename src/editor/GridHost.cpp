#include "editor/GridHost.h"

#include "editor/Grid.h"

#include <QVBoxLayout>

GridHost::GridHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CellGrid = new Grid(this);
    CellGrid->setObjectName(QStringLiteral("CellGrid"));
    CellGrid->setAccessibleName(QStringLiteral("CellGrid"));
    layout->addWidget(CellGrid);
}
