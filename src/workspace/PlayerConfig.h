#pragma once

#include "model/FileInfo.h"
#include "workspace/IniImage.h"
#include "workspace/IntText.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// Rules of the player configuration _CONFIG_: comma-separated fields, entry and colours keys,
// entry values, and writing and reading the configuration on a IniImage.

// The play list holds at most this many entries (the player plays no more); every command that adds one
// stops there, and the card check counts a longer list as an error.
constexpr int MaxEntries = 32;

// Field `index` (from 0) of a comma-separated text; empty if there is no such field.
QString Field(const QString& text, int index);
// Number of fields from the first up to, not including, the first empty one:
// "1,2,3,4" and "1,2,3,4," count 4, "1,2,,4" counts 2, "" and ",1" count 0.
int FieldCount(const QString& text);

// A key of section PLAYER names an entry when "file_" starts at its first or second character
// (case-sensitive): file_01, _file_01, xfile_01.
bool IsEntryKey(const QString& key);
// Position as "%0.2d": 01, 02, ..., 10, ..., 100.
QString PositionText(int position);
// "file_<pp>", with a leading "_" when the entry is disabled.
QString EntryKey(int position, bool enabled);
// "colors_<pp>".
QString ColorsKey(int position);
// "colors_" + the two characters after "file_" in an entry key.
QString ColorsKeyForEntry(const QString& entryKey);

// A name that can safely be joined to the workspace folder: not empty, not "." or "..", and
// without "/" or "\".
bool IsPlainFileName(const QString& name);

// Entry names, one rule for every way an entry is added (New, Copy, opening a file): a stem of 1 to
// MaxEntryStemLength letters A to Z and digits 0 to 9, upper case, then ".TP2". A name must stay the same
// when upper-cased, fit the configuration's Latin-1 and be a short name on the player's FAT card; other
// letters either change on upper-casing or depend on the card's code page.
constexpr int MaxEntryStemLength = 8;
// A character a stem may hold: A to Z, 0 to 9, and a to z, which a stem holds upper-cased.
bool IsEntryNameCharacter(QChar c);
// Why `fileName` cannot be an entry's name as it is ("... is longer than 8 ..."); empty when it can.
QString EntryNameProblem(const QString& fileName);
// `fileName` upper-cased when that makes it a valid entry name (it breaks the rule only by its case, which
// the card ignores: the entry names the same file); otherwise empty.
QString EntryNameIgnoringCase(const QString& fileName);
// A valid entry name for a file named `fileName`: the letters and digits of its stem upper-cased and cut to
// MaxEntryStemLength ("ENTRY" when it has none), with ".TP2"; while `taken` says the name is in use, the
// stem ends in the lowest number 1, 2, ... that frees it.
QString ProposedEntryName(const QString& fileName, const std::function<bool(const QString&)>& taken);

// The texts of one list row, as the configuration is written from them.
struct ConfigRow {
    QString Caption;    // file name, e.g. ANIM01.TP2
    QString FramesText; // "%d"
    QString LoopsText;  // "%d"
    QString BrightText; // "%d%%"
    QString StopText;   // "YES" / "NO"
    bool Enabled = true;
    std::array<int, 4> Colors{0, 0, 0, 0};
};

// The global values written to section PARAMETER and the autostart switch.
struct ConfigParams {
    QString ComPort;
    int ColorOrder = 0; // -1 when nothing is selected
    int LedCount = 16;
    bool Autostart = true;
};

// "<caption>,<frames>,<loops>,<1|0>,<bright up to its first %>": stop is 1 only for exactly "YES";
// a bright text without "%" gives an empty last field.
QString EntryValue(const ConfigRow& row);
// "a,b,c,d" in decimal.
QString ColorsValue(const std::array<int, 4>& colors);

// Writes the configuration into `ini`: PARAMETER's three keys (in place, other keys kept), then
// removes every section whose name starts with CUSTOM, then PLAYER (ignoring case), and writes
// PLAYER (autostart, then one entry per row) and CUSTOM (one colours line per row) anew at the end.
// With no rows there is no CUSTOM section.
void WriteConfig(IniImage& ini, const ConfigParams& params, const QVector<ConfigRow>& rows);

// Reads the configuration step by step, in the order a workspace is loaded, so that the caller applies
// each value as it goes and stops where a conversion error (KelvornError
// "'<text>' is not a valid integer value") is thrown; what was applied before stays.
// The reader keeps its own copy of the image, so a file reopened or closed while the caller processes
// events between steps does not change what it reads.
class ConfigReader {
public:
    explicit ConfigReader(const IniImage& ini) : m_ini(ini) {}

    // PARAMETER ComPort; default empty.
    QString ComPort() const;
    // PARAMETER ColorOrder; default 0, empty counts 0; throws when not an integer. Not range-checked.
    int ColorOrder() const;
    // PARAMETER LedCount; default 16, empty counts 0; throws when not an integer. Not range-checked.
    int LedCount() const;
    // PLAYER autostart: true unless the value is exactly "0"; default true.
    bool Autostart() const;
    // All keys of PLAYER in file order, each once (autostart included).
    QStringList PlayerKeys() const;
    // The entry keys among PlayerKeys(), in file order.
    QStringList EntryKeys() const;
    // The entry of an entry key: FileName = field 0; FramesPerSec field 1 (25 if not an integer);
    // Loops field 2 (0); StopAtEnd = field 3 is not exactly "0"; Brightness field 4 (0);
    // Enabled = the key does not start with "_". FilePath stays empty. Never throws.
    FileInfo Entry(const QString& entryKey) const;
    // The entry's custom colours from CUSTOM: empty unless the value has exactly four fields
    // (FieldCount); throws when one of those four is not an integer.
    std::optional<std::array<int, 4>> Colors(const QString& entryKey) const;

private:
    IniImage m_ini;
};
