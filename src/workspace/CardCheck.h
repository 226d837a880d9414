#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// The card check: what the player will find on a card that holds a copy of the workspace folder.
// Reads _CONFIG_ and every listed .TP2 file with the program's own readers, one file at a time and
// one frame at a time, and reports findings instead of throwing.

enum class FindingSeverity {
    Error,   // the player will fail, or play something other than what the workspace shows
    Warning, // probably not what the user wants
    Note,    // worth knowing
};

// "error", "warning", "note".
QString SeverityName(FindingSeverity severity);

struct Finding {
    FindingSeverity Severity = FindingSeverity::Note;
    int Entry = 0; // 1-based list position of the entry it concerns; 0 when it concerns no entry
    QString File;  // file name in the workspace folder (e.g. "_CONFIG_", "ANIM01.TP2"); may be empty
    QString Text;  // one line: what is wrong and what it means on the player
};

// What one entry holds, and how long the player shows it (docs/player.md).
struct EntryTotals {
    int Position = 0; // 1-based list position
    QString FileName; // as listed
    bool Enabled = true;
    bool StopAtEnd = false;
    int FramesPerSec = 0;
    int Loops = 0;          // passes; 0 (or less) repeats the entry endlessly
    qint64 Frames = 0;      // complete frames in the file (an entry listing a file twice: the file's)
    qint64 Bytes = 0;       // file size; 0 when missing or listed before
    double PassSeconds = 0; // one pass: Frames / FramesPerSec (at least 1 frame/s, as the card player)
    double Seconds = 0;     // every pass: Loops x PassSeconds; 0 when endless
    int Brightness = 100;   // percent, as the player applies it
    // With a known supply (the workspace's power file): the most current one frame draws at the entry's
    // brightness, in mA, and that frame (from 0); -1 without a supply or a frame.
    double PeakMa = -1;
    qint64 PeakFrame = -1;

    bool Endless() const { return Loops <= 0; }
    // The player shows it: enabled and with a frame to show.
    bool Playable() const { return Enabled && Frames > 0; }
};

// How one run through the play list ends.
enum class EndOfPlay {
    Nothing, // no entry is playable: nothing plays
    Repeats, // after the last playable entry the list starts again with the first
    Stops,   // an entry with stop at end ends the list after its last pass; its last frame stays
    Endless, // an entry with loops 0 repeats for ever; the entries after it are never reached
};

struct CheckReport {
    QString Folder;
    bool Cancelled = false;    // the check was stopped; what follows is incomplete
    QVector<Finding> Findings; // in the order found: _CONFIG_, then the entries, then unlisted files
    QVector<EntryTotals> Entries;
    // One run through the play list as the player plays it: every playable entry in list order with
    // all its passes, up to and including the entry that stops the list, or up to the start of the
    // entry that repeats endlessly.
    qint64 PlayFrames = 0;  // frames shown in that run
    double PlaySeconds = 0; // its time
    EndOfPlay PlayEnd = EndOfPlay::Nothing;
    int PlayEndEntry = 0;     // 1-based position of the entry that stops the list or repeats endlessly
    qint64 BytesUsed = 0;     // _CONFIG_ plus every listed file, each counted once
    qint64 UnlistedBytes = 0; // files in the folder that no entry lists

    int Count(FindingSeverity severity) const;
    bool HasErrors() const { return Count(FindingSeverity::Error) > 0; }
};

// How a running check reports and is stopped.
struct CheckControl {
    // Called on the checking thread at the start of each listed file and after every MiB read: bytes of
    // the listed files read so far of their total, and the file being read.
    std::function<void(qint64 done, qint64 total, const QString& file)> Progress;
    // Set from any thread to stop the check at its next progress step; the report then has Cancelled.
    const std::atomic<bool>* Cancel = nullptr;
};

// Checks the workspace in `folder`. Never throws for what it finds on disk.
CheckReport CheckWorkspace(const QString& folder, const CheckControl* control = nullptr);

// One line about the play list for the user, e.g. "1:02.5 (1250 frames), then it starts again" or
// "0:10.0 (250 frames), then entry 3 (RAIN.TP2) repeats endlessly".
QString PlayListText(const CheckReport& report);
// An entry's time for the user: "0:04.0" (every pass), "0:01.0 a pass, endlessly" for loops 0.
QString EntryTimeText(const EntryTotals& entry);

// Runs CheckWorkspace on a thread of its own, so the window that asks stays responsive. Progress and
// Finished are emitted on the thread that owns the runner; a newer Start() or Cancel() drops the
// running check's result (it stops at its next step), so Finished always belongs to the last Start().
class CheckRunner : public QObject {
    Q_OBJECT
public:
    explicit CheckRunner(QObject* parent = nullptr);
    ~CheckRunner() override; // stops every check still running and waits for it

    void Start(const QString& folder);
    void Cancel();
    // The last check started is still reading (not cancelled, its thread not at its end).
    bool Running() const;
    // No check thread is left, running or cancelled and still ending.
    bool Idle() const { return m_threads.empty(); }

signals:
    // Per mille of the bytes to read, and the file being read.
    void Progress(int permille, const QString& file);
    void Finished(const CheckReport& report);

private:
    struct Job;
    std::shared_ptr<Job> m_current;
    std::vector<QThread*> m_threads; // running or finished, not yet deleted
};

// Whether `name` is a valid short (8.3) name on a FAT card: 1..8 characters, optionally a dot and
// 1..3 more, letters (either case: the card ignores case), digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool IsShortFileName(const QString& name);

// The report for scripts: {"folder", "errors", "warnings", "notes", "findings": [{"severity",
// "entry", "file", "text"}], "entries": [{"position", "file", "enabled", "framesPerSec", "loops",
// "stopAtEnd", "frames", "bytes", "passSeconds", "seconds" (every pass; null when endless), "endless"}],
// "playFrames", "playSeconds", "playEnd" ("nothing", "repeats", "stops" or "endless"), "playEndEntry"
// (the entry that stops the list or repeats endlessly, else 0), "bytesUsed", "unlistedBytes"}.
QJsonObject ReportToJson(const CheckReport& report);

// Play time in the one form of every duration shown (`DurationText`: "1:02.5").
QString PlayTimeText(double seconds);
