#pragma once

#include <QWidget>

class Grid;

// The part of the editor window that holds the frame grid: the one place where the grid is put into the
// window's layout (whatever wraps the grid later goes here).
class GridHost : public QWidget {
    Q_OBJECT
public:
    explicit GridHost(QWidget* parent = nullptr);

    Grid* CellGrid = nullptr;
};
