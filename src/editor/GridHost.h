#pragma once

#include <QWidget>

class Grid;
class GridPane;

// The part of the editor window that holds the frame grid with its rulers: the one place where the grid
// is put into the window's layout.
class GridHost : public QWidget {
    Q_OBJECT
public:
    explicit GridHost(QWidget* parent = nullptr);

    GridPane* Pane = nullptr;
    Grid* CellGrid = nullptr;
};
