#pragma once

#include <QString>

// Name of the application settings file for the executable at `executablePath`: the path up to
// (not including) its first "_", plus ".ini". Every build named <name>_<anything> in a folder thus
// shares <name>.ini. A path without "_" gives ".ini", relative to the current directory.
QString SettingsFileName(const QString& executablePath);
