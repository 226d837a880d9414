#pragma once

#include "app/uMain.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Creates the main window with `options`, shows it and waits until its start-up tick has run.
std::unique_ptr<TMain> StartMain(const TMain::TOptions& options);
// Opens `folder` as the workspace of `main` (at once, as when the browse button chose it). A folder the
// window opened already at its start is not read again.
void OpenWorkspaceIn(TMain& main, const QString& folder);
