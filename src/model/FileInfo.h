#pragma once

#include <QString>

#include <cstdint>

// One entry of the workspace: its animation file and its playback parameters.
// A value record, passed and stored by copy. The editor's copy is the live one for
// everything but Enabled, which only seeds the list row's check box.
struct FileInfo {
    QString FileName;               // e.g. ANIM01.TP2, no folder
    QString FilePath;               // workspace folder + "/" + FileName, filled by OpenEntry
    std::int32_t FramesPerSec = 25; // 1..50 when edited here
    std::int32_t Loops = 0;         // 0..255, 0 = endless in live playback
    bool StopAtEnd = false;
    std::int32_t Brightness = 100; // percent 0..100, applied only to live output
    bool Enabled = true;
};
