#pragma once

#include <QString>
#include <QStringList>

// The demo workspace the program opens at its first start: a few short animations for a strip of
// DemoLedCount LEDs, drawn here, and a _CONFIG_ listing them.
constexpr int DemoLedCount = 24;

// The animation files of the demo, in play-list order.
QStringList DemoFileNames();

// Writes the demo into `folder` (created if missing): every animation file, then _CONFIG_.
// Existing files of the same names are replaced. Throws KelvornError when a file cannot be written.
void WriteDemoWorkspace(const QString& folder);
