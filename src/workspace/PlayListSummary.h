#pragma once

#include "workspace/CardCheck.h"

#include <QString>
#include <QVector>

// What the main window says about the play list as it is being edited: each entry's play time, one run
// through the list, the result of the last card check. Widget-free, so the rules are tested alone.

// What the play time of one entry depends on.
struct EntryPlay {
    bool Enabled = true;
    qint64 Frames = 0;
    int FramesPerSec = 25; // less than 1 counts as 1, as the card player times a frame
    int Loops = 0;         // passes; 0 (or less) repeats the entry endlessly
    bool StopAtEnd = false;

    bool Endless() const { return Loops <= 0; }
};

// Milliseconds the player shows the entry with all its passes; one pass when it repeats endlessly.
qint64 EntryPlayMilliseconds(const EntryPlay& entry);

// One run through the play list as the player plays it: every enabled entry with a frame, in list order
// with all its passes, up to the end of an entry that stops the list, or up to the start of the first
// entry that repeats endlessly.
struct PlayTotal {
    qint64 Milliseconds = 0;
    int EndlessRow = -1; // 0-based row of the entry that repeats endlessly and ends the run; -1: none
};
PlayTotal PlayTotalOf(const QVector<EntryPlay>& entries);

// "Play time 1:04.8"; "Play time 0:10.0, then RAIN.TP2 repeats endlessly" (`names` holds the entries'
// file names in list order).
QString PlayTotalText(const PlayTotal& total, const QStringList& names);

// The last check in a few words: "Check: not run" (null), "Check: no findings",
// "Check: 2 errors, 1 warning", "Check: 1 note".
QString CheckResultText(const CheckReport* report);

// The findings of the last check about the entry file `fileName` (its name compared ignoring case, as
// the card does), in the order found.
QVector<Finding> FindingsOfFile(const CheckReport& report, const QString& fileName);
