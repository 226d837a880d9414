/*
 * Applies one set of file rules to every read and write. CheckFile classifies a path with lstat as
 * regular, missing, or a link resolved with realpath and optionally confined to a folder.
 * OpenRegularForReading repeats those checks on the opened descriptor, and ReadRegularFile
 * combines both to read a whole file under a byte cap. SafeFileWriter writes into a randomly named
 * temporary file beside the target, then renames it over the target in Commit, after fsync and a
 * second look at the target's type and stamp. Open must come before Write and Commit; any failure
 * cancels, closing the descriptor and unlinking the temporary file.
 */
#include "model/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths go to the system calls in the local 8-bit encoding, which QFile::decodeName turns back.
QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Seconds and nanoseconds are combined into one nanosecond count: 2 s and 500 ns give 2 000 000
// 500, so changes within the same second can still be told apart.
FileStamp StampFrom(const struct stat& st) {
    FileStamp stamp;
    stamp.Exists = true;
    stamp.Size = st.st_size;
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

// The real path of an existing folder, without a trailing "/" (except for the root).
QString RealFolder(const QString& folder) {
    // If realpath fails (folder gone or unreadable), the result is an empty string. IsInside
    // treats that as containing nothing, so confinement then refuses.
    char buffer[PATH_MAX];
    if (::realpath(Encoded(folder).constData(), buffer) == nullptr)
        return {};
    return QFile::decodeName(buffer);
}

// A file that is gone changed nothing we could lose by writing it anew.
bool ChangedSince(const QString& path, const FileStamp& expected) {
    // StampOf follows links. A missing file returns false here, and any difference in size or
    // modification time returns true.
    const FileStamp now = StampOf(path);
    return now.Exists && now != expected;
}

bool IsInside(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    // The separator is added so "/work" does not contain "/workshop/a"; a root "/" already ends in
    // one.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix);
}

// Error texts read "<native path>: <system reason>".
QString Described(const QString& path, int errorNumber) {
    return QStringLiteral("%1: %2").arg(Native(path), SystemErrorText(errorNumber));
}

} // namespace

QString SystemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// stat follows links. Any failure returns a default stamp (Exists false, Size -1), so an
// unreadable file looks missing.
FileStamp StampOf(const QString& path) {
    struct stat st {};
    if (::stat(Encoded(path).constData(), &st) != 0)
        return {};
    return StampFrom(st);
}

FileCheck CheckFile(const QString& path, const QString& confineTo) {
    FileCheck check;
    check.Path = path;
    struct stat st {};
    // lstat looks at the name itself, so a link is seen as a link rather than as its target. A
    // missing file is not a problem: Exists stays false and the caller may create it. Any other
    // failure names the system reason.
    if (::lstat(Encoded(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            check.Problem = Described(path, errno);
        return check;
    }
    check.Exists = true;
    // A regular file keeps Path exactly as given.
    if (S_ISREG(st.st_mode))
        return check;
    // FIFOs, devices, sockets and folders are refused here without ever being opened.
    if (!S_ISLNK(st.st_mode)) {
        check.Problem = QStringLiteral("%1 is not a regular file").arg(Native(path));
        return check;
    }
    char buffer[PATH_MAX];
    // realpath resolves every link in the chain; failure means the final target cannot be reached.
    if (::realpath(Encoded(path).constData(), buffer) == nullptr) {
        check.Problem = QStringLiteral("%1 is a symbolic link to a missing file").arg(Native(path));
        return check;
    }
    const QString target = QFile::decodeName(buffer);
    // Confinement is judged on the fully resolved target against the resolved folder. A link
    // inside the folder that leads back out is therefore refused.
    if (!confineTo.isEmpty() && !IsInside(target, RealFolder(confineTo))) {
        check.Problem = QStringLiteral("%1 points outside the workspace").arg(Native(path));
        return check;
    }
    // The target is checked again because realpath accepts any existing object, including folders
    // and devices.
    if (::stat(buffer, &st) != 0 || !S_ISREG(st.st_mode)) {
        check.Problem = QStringLiteral("%1 is not a regular file").arg(Native(path));
        return check;
    }
    // Callers then open the target itself, whose last component is no longer a link, so O_NOFOLLOW
    // in OpenRegularForReading accepts it.
    check.Path = target;
    return check;
}

int OpenRegularForReading(const QString& path, QString& error, const QString& confineTo) {
    // O_NOFOLLOW makes a link in the last component fail with ELOOP. O_NONBLOCK keeps the open of
    // a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd =
        ::open(Encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(Native(path))
                               : Described(path, errno);
        return -1;
    }
    struct stat st {};
    // The type is checked on the descriptor, so a path swapped after CheckFile cannot slip a
    // special file through.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1 is not a regular file").arg(Native(path));
        return -1;
    }
    if (!confineTo.isEmpty()) {
        // The file opened, whatever happened to the path since it was checked.
        char buffer[PATH_MAX];
        // The descriptor's entry in /proc names the file actually opened. When it cannot be read
        // (n <= 0), the confinement check is skipped.
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
        if (n > 0) {
            buffer[n] = '\0';
            if (!IsInside(QFile::decodeName(buffer), RealFolder(confineTo))) {
                ::close(fd);
                error = QStringLiteral("%1 points outside the workspace").arg(Native(path));
                return -1;
            }
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK was only needed for the open and has been cleared just above, so reads on the
    // returned descriptor block as usual.
    return fd;
}

ReadResult ReadRegularFile(const QString& path, qint64 maxBytes, const QString& confineTo) {
    ReadResult result;
    // The check resolves a link to its target and reports a missing file before anything is
    // opened.
    const FileCheck check = CheckFile(path, confineTo);
    if (!check.Problem.isEmpty()) {
        result.Error = check.Problem;
        return result;
    }
    if (!check.Exists) {
        result.Missing = true;
        return result;
    }
    const int fd = OpenRegularForReading(check.Path, result.Error, confineTo);
    if (fd < 0) {
        // A file removed between the check and the open reads as missing rather than as an error.
        if (errno == ENOENT) {
            result.Error.clear();
            result.Missing = true;
        }
        return result;
    }
    struct stat st {};
    ::fstat(fd, &st);
    // The stamp comes from the opened descriptor, so it describes the very file whose bytes are
    // returned.
    result.Stamp = StampFrom(st);
    const auto tooLarge = [&] {
        result.Error =
            QStringLiteral("%1 is larger than the limit of %2 bytes").arg(Native(path)).arg(maxBytes);
        result.Bytes.clear();
    };
    // The size is compared before any allocation, so an oversized file costs no memory.
    if (st.st_size > maxBytes) {
        ::close(fd);
        tooLarge();
        return result;
    }
    // The file may grow while it is read: never hold more than the limit plus one byte.
    result.Bytes.resize(qsizetype(st.st_size) + 1);
    // The spare byte means end of file takes one more read. A file still at its stat size leaves
    // the byte unused, while growth fills it and triggers the checks below.
    qint64 used = 0;
    for (;;) {
        if (used == result.Bytes.size()) {
            if (used > maxBytes) {
                ::close(fd);
                tooLarge();
                return result;
            }
            // Growth example: with maxBytes 100 and a 10-byte stat, the buffer starts at 11 bytes.
            // Once full it becomes min(101, 22 + 4096) = 101 bytes, and filling that too leaves
            // used at 101, above the limit.
            result.Bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, used * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, result.Bytes.data() + used, std::size_t(result.Bytes.size() - used));
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.Error = Described(path, errno);
            result.Bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        used += n;
    }
    ::close(fd);
    if (used > maxBytes) {
        tooLarge();
        return result;
    }
    // Cuts the spare capacity, leaving exactly the bytes read.
    result.Bytes.truncate(qsizetype(used));
    return result;
}

// ---- Writing ----------------------------------------------------------------------------------------

SafeFileWriter::~SafeFileWriter() {
    // An uncommitted temporary file is closed and removed.
    Cancel();
}

bool SafeFileWriter::Fail(const QString& error) {
    // Cancel runs first and leaves m_error alone, so the message recorded after it survives.
    Cancel();
    m_error = error;
    return false;
}

bool SafeFileWriter::Open(const QString& path, const QString& confineTo, const FileStamp* expected) {
    // Open may be called again on the same writer; all earlier state is dropped first.
    Cancel();
    m_error.clear();
    m_changed = false;
    m_path = path;
    const FileCheck check = CheckFile(path, confineTo);
    if (!check.Problem.isEmpty())
        return Fail(check.Problem);
    // For a link, the link's target is replaced and the link itself stays in place.
    m_target = check.Path;
    m_checkStamp = expected != nullptr;
    if (expected)
        m_expected = *expected;
    // ChangedSince treats a deleted file as unchanged, so such a file is written anew.
    if (m_checkStamp && ChangedSince(m_target, m_expected)) {
        m_changed = true;
        return Fail(QStringLiteral("%1 was changed on disk by another program").arg(Native(path)));
    }

    struct stat st {};
    const bool exists = ::stat(Encoded(m_target).constData(), &st) == 0;
    // The target's own write permission is honoured, even though the rename would only need write
    // access to the folder.
    if (exists && ::access(Encoded(m_target).constData(), W_OK) != 0)
        return Fail(Described(path, errno)); // a read-only file stays read-only, as the user's rights say
    // An existing file's permission bits, including set-id and sticky bits, are kept. A new file
    // asks for 0666, which the process umask then narrows.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary name is the target plus "." and eight hex digits, e.g.
        // "song.tp2.0a3f91c2". It sits in the same folder, so the rename stays on one file system.
        m_temp = m_target +
                 QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_fd = ::open(Encoded(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exists ? 0600 : mode);
        // O_EXCL makes a name collision fail with EEXIST, which tries another name. Any other
        // error, or 100 collisions, ends the loop.
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        // errno is saved before clearing m_temp, which could change it.
        const int error = errno;
        m_temp.clear();
        return Fail(Described(path, error));
    }
    // The temporary file was created 0600 while it is written. fchmod, unlike open, is not
    // narrowed by the umask, so the old mode carries over exactly.
    if (exists)
        ::fchmod(m_fd, mode); // the new file keeps the old one's permissions
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
    if (m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may accept only part of the buffer; the loop continues from where it stopped.
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 is reported as a full disk.
        if (n <= 0)
            return Fail(Described(m_path, n < 0 ? errno : ENOSPC));
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool SafeFileWriter::TargetStillWritable() {
    struct stat st {};
    // A missing target is accepted and will be created. A target turned into a link, folder or
    // special file since Open is refused.
    if (::lstat(Encoded(m_target).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(Native(m_path)));
    // The stamp is compared again right before the rename, narrowing the window in which another
    // program's change could be overwritten.
    if (m_checkStamp && ChangedSince(m_target, m_expected)) {
        m_changed = true;
        return Fail(QStringLiteral("%1 was changed on disk by another program").arg(Native(m_path)));
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (m_fd < 0)
        return false;
    // fsync comes before close and rename, so the new content is on disk before it replaces the
    // old file.
    if (::fsync(m_fd) != 0)
        return Fail(Described(m_path, errno));
    const int fd = m_fd;
    // m_fd is cleared before close, so that Fail's Cancel does not close the descriptor a second
    // time.
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(Described(m_path, errno));
    if (!TargetStillWritable())
        return false;
    // rename within one folder replaces the target atomically: readers see the old or the new
    // file, never a partial one.
    if (::rename(Encoded(m_temp).constData(), Encoded(m_target).constData()) != 0)
        return Fail(Described(m_path, errno));
    // The temporary name now belongs to the target, so it is cleared to keep Cancel and the
    // destructor from unlinking it.
    m_temp.clear();
    // The new stamp can be passed back as `expected` on the next write.
    m_stamp = StampOf(m_target);
    return true;
}

void SafeFileWriter::Cancel() {
    // Each step checks and resets its own state, so calling Cancel again does nothing.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(Encoded(m_temp).constData());
        m_temp.clear();
    }
}

QString WriteFileSafely(const QString& path, const QByteArray& bytes, const QString& confineTo,
                        const FileStamp* expected, bool* changedOnDisk, FileStamp* written) {
    SafeFileWriter writer;
    // && stops at the first failing step, and each failure has already cancelled the writer.
    const bool ok = writer.Open(path, confineTo, expected) &&
                    writer.Write(bytes.constData(), std::size_t(bytes.size())) && writer.Commit();
    // Reported whether or not the write succeeded, so a refusal caused by a change can be told
    // from other errors.
    if (changedOnDisk)
        *changedOnDisk = writer.ChangedOnDisk();
    if (written && ok)
        *written = writer.Stamp();
    return ok ? QString() : writer.Error();
}

QString CopyFileSafely(const QString& from, const QString& to, qint64 maxBytes, const QString& confineTo) {
    const ReadResult read = ReadRegularFile(from, maxBytes, confineTo);
    // A missing source becomes an error naming it, with the system's text for ENOENT.
    if (read.Missing)
        return QStringLiteral("%1: %2").arg(Native(from), SystemErrorText(ENOENT));
    if (!read.Error.isEmpty())
        return read.Error;
    // The destination is written without any stamp check.
    return WriteFileSafely(to, read.Bytes, confineTo);
}
