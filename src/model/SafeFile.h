#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The rules every file Kelvorn reads or writes goes through (see docs/formats.md, "What Kelvorn
// refuses"):
//  - only regular files are read or written; a FIFO, device node, socket or folder is refused by name
//    and never opened for writing, and opening never blocks;
//  - with a confining folder (the workspace), a symbolic link is followed only when its final target
//    is a regular file inside that folder; a dangling link is refused;
//  - reads of whole files are capped;
//  - a write replaces the file atomically (a temporary file in the same folder renamed over it) and,
//    given the stamp the caller last saw, refuses when the file changed on disk meanwhile.

// The system's text for an errno value.
QString SystemErrorText(int errorNumber);

// Modification time and size of a file as last seen; Exists false for a missing file.
struct FileStamp {
    bool Exists = false;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of `path` now (links followed).
FileStamp StampOf(const QString& path);

// Whether `path` may be read or written, and the path to use for it.
struct FileCheck {
    QString Path; // the file to open: `path`, or a symbolic link's final target
    bool Exists = false;
    QString Problem; // empty when the file may be used: "<path> is not a regular file", ...
};

// Checks `path`: a regular file, a missing file (Exists false, may be created), or a symbolic link
// whose final target is a regular file (inside `confineTo` when that is not empty). Anything else
// gets a Problem naming `path`.
FileCheck CheckFile(const QString& path, const QString& confineTo = {});

// Opens an existing regular file for reading: without following a link in the last component,
// without blocking on a special file, checked on the opened descriptor (and, with `confineTo`, that
// the opened file lies inside it). Returns the descriptor (blocking mode, close-on-exec) or -1 with
// `error` set to "<path>: <reason>".
int OpenRegularForReading(const QString& path, QString& error, const QString& confineTo = {});

// A whole file read under the rules above.
struct ReadResult {
    QByteArray Bytes;
    bool Missing = false; // the file does not exist (not an error)
    QString Error;        // why it was refused or could not be read, naming the file; empty on success
    FileStamp Stamp;      // of the file as read
};

// Reads all of `path`, refusing it when it is larger than maxBytes.
ReadResult ReadRegularFile(const QString& path, qint64 maxBytes, const QString& confineTo = {});

// Writes a file under the rules above: content goes to a temporary file next to the target (the
// target's final folder when it is a link) that replaces the target only on Commit().
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter(); // cancels an uncommitted write

    // Starts writing `path`. `expected`: the stamp the caller last saw of the file (nullptr: no
    // check). Returns false with Error() set when the target is refused or the temporary file cannot
    // be made; ChangedOnDisk() when the file exists with a stamp other than `expected` (a file deleted
    // meanwhile is simply written anew).
    bool Open(const QString& path, const QString& confineTo = {}, const FileStamp* expected = nullptr);
    bool Write(const void* data, std::size_t size);
    // Flushes to disk, checks the target again (still a regular file or missing, stamp as expected)
    // and renames the temporary file over it.
    bool Commit();
    void Cancel();

    QString Error() const { return m_error; }
    bool ChangedOnDisk() const { return m_changed; }
    // The stamp of the file written, after Commit().
    FileStamp Stamp() const { return m_stamp; }
    // The file actually replaced (a link's target).
    QString TargetPath() const { return m_target; }

private:
    bool Fail(const QString& error);
    bool TargetStillWritable();

    int m_fd = -1;
    QString m_path;
    QString m_target;
    QString m_temp;
    bool m_checkStamp = false;
    FileStamp m_expected;
    FileStamp m_stamp;
    QString m_error;
    bool m_changed = false;
};

// Writes `bytes` with a SafeFileWriter; returns an empty string on success, else the error.
// `changedOnDisk` (optional) tells whether it failed because the file changed behind our back.
QString WriteFileSafely(const QString& path, const QByteArray& bytes, const QString& confineTo = {},
                        const FileStamp* expected = nullptr, bool* changedOnDisk = nullptr,
                        FileStamp* written = nullptr);

// Copies the file `from` to `to` under the rules above: `from` is read as ReadRegularFile reads it (at
// most maxBytes, a link followed only to a regular file inside `confineTo`), `to` is written as
// WriteFileSafely writes it (replacing a regular file of that name). Returns an empty string on success,
// else the error naming the file.
QString CopyFileSafely(const QString& from, const QString& to, qint64 maxBytes,
                       const QString& confineTo = {});
