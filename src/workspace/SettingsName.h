#pragma once

#include <QString>

// Name of the application settings file for the executable at `executablePath`: the path up to
// (not including) its first "_", plus ".ini". Every build named <name>_<anything> in a folder thus
// shares <name>.ini. A path without "_" gives ".ini", relative to the current directory.
QString SettingsFileName(const QString& executablePath);

// True if the file at `path` can be written: an existing regular file opens for appending, a missing
// one can be created in its folder. Probes by opening (a file it creates is removed again), so
// read-only mounts and folders that even the super-user cannot write count as not writable.
bool CanWriteFile(const QString& path);

// The settings file in the user's configuration folder: $XDG_CONFIG_HOME/kelvorn/kelvorn.ini, or
// ~/.config/kelvorn/kelvorn.ini when XDG_CONFIG_HOME is unset.
QString UserSettingsFile();

// The settings file the program at `executablePath` uses: SettingsFileName() when that file can be
// written, so a portable copy keeps its settings beside it; otherwise UserSettingsFile(). A program
// started from `installedBinDir` (the folder the package installs into, e.g. /usr/bin) always uses
// UserSettingsFile(), so nothing is written into a system folder, not even by the super-user.
QString SettingsFilePath(const QString& executablePath, const QString& installedBinDir = QString());
