#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// The card check: what the player will find on a card that holds a copy of the workspace folder.
// Reads _CONFIG_ and every listed .TP2 file with the program's own readers, one file at a time and
// one frame at a time, and reports findings instead of throwing.

enum class TSeverity {
    Error,   // the player will fail, or play something other than what the workspace shows
    Warning, // probably not what the user wants
    Note,    // worth knowing
};

// "error", "warning", "note".
QString SeverityName(TSeverity severity);

struct TFinding {
    TSeverity Severity = TSeverity::Note;
    int Entry = 0; // 1-based list position of the entry it concerns; 0 when it concerns no entry
    QString File;  // file name in the workspace folder (e.g. "_CONFIG_", "ANIM01.TP2"); may be empty
    QString Text;  // one line: what is wrong and what it means on the player
};

// What one entry holds.
struct TEntryTotals {
    int Position = 0; // 1-based list position
    QString FileName; // as listed
    bool Enabled = true;
    int FramesPerSec = 0;
    int Loops = 0;
    qint64 Frames = 0;  // complete frames in the file
    qint64 Bytes = 0;   // file size; 0 when missing
    double Seconds = 0; // one pass: Frames / FramesPerSec, 0 without a valid frame rate
};

struct TCheckReport {
    QString Folder;
    QVector<TFinding> Findings; // in the order found: _CONFIG_, then the entries, then unlisted files
    QVector<TEntryTotals> Entries;
    qint64 PlayFrames = 0;    // frames of the enabled entries
    double PlaySeconds = 0;   // one pass of every enabled entry
    qint64 BytesUsed = 0;     // _CONFIG_ plus every listed file, each counted once
    qint64 UnlistedBytes = 0; // files in the folder that no entry lists

    int Count(TSeverity severity) const;
    bool HasErrors() const { return Count(TSeverity::Error) > 0; }
};

// Checks the workspace in `folder`. Never throws for what it finds on disk.
TCheckReport CheckWorkspace(const QString& folder);

// Whether `name` is a valid short (8.3) name on a FAT card: 1..8 characters, optionally a dot and
// 1..3 more, letters (either case: the card ignores case), digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool IsShortFileName(const QString& name);

// The report for scripts: {"folder", "errors", "warnings", "notes", "findings": [{"severity",
// "entry", "file", "text"}], "entries": [{"position", "file", "enabled", "framesPerSec", "loops",
// "frames", "bytes", "seconds"}], "playFrames", "playSeconds", "bytesUsed", "unlistedBytes"}.
QJsonObject ReportToJson(const TCheckReport& report);

// Play time as "m:ss.s" (e.g. "1:02.5").
QString PlayTimeText(double seconds);
