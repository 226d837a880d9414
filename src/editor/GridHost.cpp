#include "editor/GridHost.h"

#include "editor/Grid.h"

#include <QVBoxLayout>

GridHost::GridHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Grid"));
    layout->addWidget(Grid);
}
