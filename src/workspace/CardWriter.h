#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

// Putting a workspace on the player's card: every listed file and _CONFIG_ is copied so that the card
// never holds a cut or wrong file, whatever fails or is cancelled.

// What the system says about the file system that holds a folder.
struct CardTarget {
    bool Valid = false; // the folder exists and its file system could be queried
    QString RootPath;   // mount point
    QString Device;     // e.g. /dev/sdb1
    QString FileSystem; // e.g. vfat
    bool RemovableKnown = false;
    bool Removable = false; // the system marks the device as removable
    bool ReadOnly = false;
    qint64 BytesAvailable = 0;
    qint64 BytesTotal = 0;
};

CardTarget DescribeTarget(const QString& folder);
// One line for the user, e.g. "vfat on /dev/sdb1 (removable), 7.3 GB free of 7.4 GB".
QString TargetText(const CardTarget& target);
// "1.5 MB", "512 bytes".
QString SizeText(qint64 bytes);

struct WriteOptions {
    // Remove the .TP2 files (any case) in the target's top folder that no entry lists: only when the
    // target already holds a _CONFIG_ or is a removable medium. Other files are never removed.
    bool RemoveUnlisted = false;
    bool DryRun = false; // plan and report, write nothing
};

struct CardWriteStep {
    enum class Category { Write, Remove };
    Category Kind = Category::Write;
    QString Name;   // name on the card
    QString Source; // path in the workspace (Write only)
    qint64 Bytes = 0;
    bool Held = false;  // Write: the bytes are Content (read once while planning), not read from Source
    QByteArray Content; // see Held
};

struct WriteReport {
    bool Ok = false;
    bool Cancelled = false;
    QVector<CardWriteStep> Plan; // what the run was to do, in order
    QStringList Written;         // names written, read back and compared
    QStringList Removed;         // unlisted files removed
    QStringList Left;            // unlisted files left although removing them was asked for
    QString LeftReason;          // why Left are left: not .TP2 files, or a target that allows no removing
    QStringList Skipped;         // listed files missing in the workspace, not written
    QString FailedFile;          // the file the failure concerns (empty without a failure)
    QString Failure;             // the reason, with the system's own words
    // A few lines for the user: what was written, what failed and why, what the card holds now.
    QString Summary() const;
};

// Copies a workspace to a target folder: the listed .TP2 files first, _CONFIG_ last, so the card's
// play list never names a file that is not there yet. _CONFIG_ is read once, by the rules of every
// read (regular files only, never blocking, at most IniFile::MaxFileBytes): the plan follows the
// bytes that are copied. A target that holds the workspace (at any depth) is refused: a card never
// does, and writing or removing there would reach the user's own files. Each file goes to a temporary name in
// the target folder, is synced, read back (past the cache where the system allows) and compared byte for
// byte, and only then renamed to its name; a file of the same name differing only in case is replaced. On a
// failure or cancel the temporary file is removed: the card holds every file either as before or as written.
// Files that no entry lists are left alone unless RemoveUnlisted (see there). Holds at most two chunks of 1
// MiB in memory besides _CONFIG_.
class CardWriter {
public:
    CardWriter(QString workspace, QString target, WriteOptions options);

    // Called on the running thread as the work proceeds: bytes done of the total (each file counts
    // twice: written and read back) and the file being handled.
    std::function<void(qint64 done, qint64 total, const QString& file)> Progress;

    // Asks a running Run() to stop before the next chunk; callable from any thread.
    void Cancel() { m_cancel = true; }

    WriteReport Run();

private:
    bool Plan(WriteReport& report);
    void PlanRemoving(const QSet<QString>& listed, WriteReport& report);
    bool WriteFile(const CardWriteStep& step, WriteReport& report);
    bool Fail(WriteReport& report, const QString& file, const QString& reason);
    bool Cancelled(WriteReport& report, const QString& file);
    void Report(const QString& file);

    QString m_workspace;
    QString m_target;
    WriteOptions m_options;
    std::atomic<bool> m_cancel{false};
    qint64 m_done = 0;
    qint64 m_total = 0;
};
