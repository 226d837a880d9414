#pragma once

#include "app/MainWindow.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Creates the main window with `options`, shows it and waits until its start-up tick has run.
std::unique_ptr<MainWindow> StartMain(const MainWindow::OptionSet& options);
// Opens `folder` as the workspace of `main` (at once, as when the browse button chose it). A folder the
// window opened already at its start is not read again.
void OpenWorkspaceIn(MainWindow& main, const QString& folder);
