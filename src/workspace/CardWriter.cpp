/*
 * Copies a workspace's listed .TP2 files and its _CONFIG_ to a target folder, and can also
 * describe the target's file system for the user. Run first calls Plan, which checks both folders,
 * reads _CONFIG_ once, and builds an ordered list of steps: the listed files, then _CONFIG_ with
 * its bytes held in memory, then optional removals. It then checks free space. Run then clears
 * stale temporary files and passes each write step to WriteFile, which copies to a temporary name,
 * syncs, reads back, compares and renames. Removals come only after every write. m_done and
 * m_total carry progress across these calls, and m_cancel is polled between chunks and steps.
 */
#include "workspace/CardWriter.h"

#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// WriteFile allocates two buffers of this size, one for each side of the read-back comparison.
constexpr qint64 ChunkSize = qint64(1) << 20;

// Turns an errno from a raw POSIX call into text, for failures where no QFile errorString is
// available.
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the block device behind `device` (e.g. /dev/sdb1, /dev/mmcblk0p1) is marked removable.
// Reads /sys/class/block/<name>/removable, or that of the whole disk for a partition.
std::optional<bool> RemovableDevice(const QString& device) {
    // Devices outside /dev give no answer, so DescribeTarget leaves RemovableKnown false for them.
    if (!device.startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    // canonicalFilePath follows links such as a by-label alias to the real node, so the last
    // section is the kernel's name, e.g. sdb1.
    const QString name = QFileInfo(device).canonicalFilePath().section(u'/', -1);
    if (name.isEmpty())
        return std::nullopt;
    const QString block = QStringLiteral("/sys/class/block/") + name;
    for (const QString& candidate :
         {block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        // The first readable file wins, and its content is trimmed so the trailing newline does
        // not spoil the comparison with "1".
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    // Neither file could be read, so removability is unknown rather than false.
    return std::nullopt;
}

// Writes all `size` bytes to the descriptor; 0 or the errno of the failing write.
int WriteAll(int fd, const char* data, qint64 size) {
    // Loops because a write may store fewer bytes than asked; data and size advance by what was
    // taken.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        // Interrupted by a signal before anything was written, so the same write is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write while bytes remain is reported as ENOSPC, so the caller still gets a
        // nonzero code and the loop cannot spin forever.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// The temporary names the writer uses: ~KVWnnnn.TMP.
bool IsTemporaryName(const QString& name) {
    // Matches the names made in WriteFile: "~KVW", four characters, ".TMP", 12 in all. The middle
    // four are not checked to be digits.
    return name.size() == 12 && name.startsWith(QStringLiteral("~KVW")) &&
           name.endsWith(QStringLiteral(".TMP"));
}

// Flushes a folder's entries (a rename) to the device.
void SyncFolder(const QString& folder) {
    // O_DIRECTORY makes the open fail on anything but a folder. Failure to open or sync is
    // ignored, so this step is best effort.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// On any failed check the default target is returned, with Valid false and every other field at
// its default.
CardTarget DescribeTarget(const QString& folder) {
    CardTarget target;
    if (!QFileInfo(folder).isDir())
        return target;
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return target;
    target.Valid = true;
    target.RootPath = storage.rootPath();
    target.Device = QString::fromLocal8Bit(storage.device());
    target.FileSystem = QString::fromLatin1(storage.fileSystemType());
    target.ReadOnly = storage.isReadOnly();
    target.BytesAvailable = storage.bytesAvailable();
    target.BytesTotal = storage.bytesTotal();
    if (const std::optional<bool> removable = RemovableDevice(target.Device)) {
        target.RemovableKnown = true;
        target.Removable = *removable;
    }
    return target;
}

// Example: 1536 gives value 1.5 and unit 0, so "1.5 KB". 1048576 divides twice, so "1.0 MB". The
// unit < 3 bound keeps very large sizes in TB.
QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

// Removability is named only when it is known, so an unknown device gets no "(fixed disk)" label.
QString TargetText(const CardTarget& target) {
    if (!target.Valid)
        return QStringLiteral("not a folder");
    QString text = target.FileSystem + QStringLiteral(" on ") + target.Device;
    if (target.RemovableKnown)
        text += target.Removable ? QStringLiteral(" (removable)") : QStringLiteral(" (fixed disk)");
    if (target.ReadOnly)
        text += QStringLiteral(", read-only");
    return text + QStringLiteral(", %1 free of %2")
                      .arg(SizeText(target.BytesAvailable), SizeText(target.BytesTotal));
}

QString WriteReport::Summary() const {
    QStringList lines;
    // Only write steps count toward the total, so planned removals never appear in "n of m files".
    const int writes = int(std::count_if(Plan.begin(), Plan.end(), [](const CardWriteStep& s) {
        return s.Kind == CardWriteStep::Category::Write;
    }));
    // A failure about the whole run, such as a refused target, has no file and is shown as "Card".
    if (!FailedFile.isEmpty() || !Failure.isEmpty())
        lines << QStringLiteral("%1: %2").arg(FailedFile.isEmpty() ? QStringLiteral("Card") : FailedFile,
                                              Failure);
    if (Cancelled)
        lines << QStringLiteral("Cancelled.");
    // A run refused before it planned anything wrote nothing to count.
    if (Ok || writes > 0)
        lines << QStringLiteral("%1 of %2 %3 written and verified%4.")
                     .arg(Written.size())
                     .arg(writes)
                     .arg(writes == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                     .arg(Written.isEmpty() ? QString()
                                            : QStringLiteral(": ") + Written.join(QStringLiteral(", ")));
    if (!Removed.isEmpty())
        lines << QStringLiteral("Removed: %1.").arg(Removed.join(QStringLiteral(", ")));
    if (!Left.isEmpty())
        lines << QStringLiteral("Not removed (%1): %2.").arg(LeftReason, Left.join(QStringLiteral(", ")));
    if (!Skipped.isEmpty())
        lines << QStringLiteral("Missing in the workspace, not written: %1.")
                     .arg(Skipped.join(QStringLiteral(", ")));
    // Shown only when some planned write did not complete after a failure or cancel.
    if (!Ok && Written.size() < writes)
        lines << QStringLiteral("Every other file on the card is as it was before.");
    return lines.join(u'\n');
}

CardWriter::CardWriter(QString workspace, QString target, WriteOptions options)
    : m_workspace(std::move(workspace)), m_target(std::move(target)), m_options(options) {}

// Returns false so callers can write `return Fail(...)`. A later call overwrites the file and
// reason of an earlier one.
bool CardWriter::Fail(WriteReport& report, const QString& file, const QString& reason) {
    report.FailedFile = file;
    report.Failure = reason;
    return false;
}

// Also fills Failure, so Summary prints a "not written, cancelled" line for the file as well as
// "Cancelled.".
bool CardWriter::Cancelled(WriteReport& report, const QString& file) {
    report.Cancelled = true;
    report.FailedFile = file;
    report.Failure = QStringLiteral("not written, cancelled");
    return false;
}

// Without a Progress callback, progress is simply not reported.
void CardWriter::Report(const QString& file) {
    if (Progress)
        Progress(m_done, m_total, file);
}

// Fails with a reason on the first problem found, and any step already appended stays in
// report.Plan. The order is: both folders exist, they are distinct, the target does not hold the
// workspace, _CONFIG_ is readable, and then the space check.
bool CardWriter::Plan(WriteReport& report) {
    const QDir source(m_workspace);
    const QDir target(m_target);
    if (!QFileInfo(m_workspace).isDir())
        return Fail(report, QString(), QStringLiteral("the workspace %1 is not a folder").arg(m_workspace));
    if (!QFileInfo(m_target).isDir())
        return Fail(report, QString(), QStringLiteral("the target %1 is not a folder").arg(m_target));
    const QString workspaceCanonical = QFileInfo(m_workspace).canonicalFilePath();
    const QString targetCanonical = QFileInfo(m_target).canonicalFilePath();
    // Canonical paths resolve links, so a link that points at the workspace is refused too.
    if (workspaceCanonical == targetCanonical)
        return Fail(report, QString(), QStringLiteral("the target is the workspace folder itself"));
    // The trailing slash keeps near names apart: target /media/card with workspace /media/cardwork
    // is allowed, while /media/card/ws is refused. The root "/" already ends in a slash.
    const QString targetPrefix =
        targetCanonical.endsWith(u'/') ? targetCanonical : targetCanonical + QLatin1Char('/');
    if (workspaceCanonical.startsWith(targetPrefix))
        return Fail(report, QString(),
                    QStringLiteral("the target %1 holds the workspace %2, so it is not a card; nothing was "
                                   "written or removed. Choose the card's own folder.")
                        .arg(QDir::toNativeSeparators(m_target), QDir::toNativeSeparators(m_workspace)));

    // Found among every kind of entry, so that a special file or a link out of the workspace is named
    // as such; read once, never blocking: the entries planned are those of the bytes copied.
    const EntryFile configFile = ResolveEntryFile(m_workspace, IniKeys::ConfigFileName);
    // A Problem from ResolveEntryFile stops the plan before any bytes are read.
    if (!configFile.Problem.isEmpty())
        return Fail(report, IniKeys::ConfigFileName, configFile.Problem);
    if (!configFile.Exists)
        return Fail(report, IniKeys::ConfigFileName,
                    QStringLiteral("missing in the workspace; press \"Save all\" first"));
    // Missing and Error are reported separately, so a file that vanished after being resolved gets
    // its own message.
    const ReadResult config = ReadRegularFile(configFile.Path, IniFile::MaxFileBytes, m_workspace);
    if (config.Missing)
        return Fail(report, IniKeys::ConfigFileName, QStringLiteral("vanished from the workspace"));
    if (!config.Error.isEmpty())
        return Fail(report, IniKeys::ConfigFileName, config.Error);
    // These parsed bytes are the same ones appended below as the held _CONFIG_ step, so the plan
    // and the written file agree.
    const ConfigReader reader(IniImage::Parse(IniFile::Decode(config.Bytes, IniFile::TextEncoding::Latin1)));

    // Seeded with _CONFIG_, so an entry that names it is neither copied twice nor treated as
    // unlisted. Keys are case-folded, so "a.tp2" and "A.TP2" count as one name.
    QSet<QString> listed{IniKeys::ConfigFileName.toCaseFolded()};
    // The size is taken now and becomes step.Bytes. WriteFile rejects any copy whose length
    // differs. Source keeps the workspace's spelling, while the card name keeps the entry's
    // spelling.
    const auto addWrite = [&](const QString& cardName, const QString& workspaceName) {
        const QFileInfo info(source.filePath(workspaceName));
        report.Plan.append(
            CardWriteStep{CardWriteStep::Category::Write, cardName, info.filePath(), info.size(), false, {}});
    };
    for (const QString& key : reader.EntryKeys()) {
        const QString name = reader.Entry(key).FileName;
        // Names rejected by IsPlainFileName are skipped, and of entries differing only in case the
        // first one wins.
        if (!IsPlainFileName(name) || listed.contains(name.toCaseFolded()))
            continue;
        listed.insert(name.toCaseFolded());
        // A listed file absent from the workspace is reported in Skipped and does not fail the
        // plan.
        const QString found = FindFileIgnoringCase(m_workspace, name);
        if (found.isEmpty())
            report.Skipped << name;
        else
            addWrite(name, found);
    }
    // Added last so it is written last, and marked held with the bytes already read, so WriteFile
    // never reads the workspace copy again.
    report.Plan.append(CardWriteStep{CardWriteStep::Category::Write, IniKeys::ConfigFileName, configFile.Path,
                                     config.Bytes.size(), true, config.Bytes});

    // Room needed: what grows, plus the largest file, which exists twice while it is written.
    qint64 needed = 0, largest = 0;
    for (const CardWriteStep& step : report.Plan) {
        const QString existing = FindFileIgnoringCase(m_target, step.Name);
        const qint64 old = existing.isEmpty() ? 0 : QFileInfo(target.filePath(existing)).size();
        needed += std::max<qint64>(step.Bytes - old, 0);
        largest = std::max(largest, step.Bytes);
        // Counted twice because WriteFile advances m_done once while writing and once while
        // reading back.
        m_total += 2 * step.Bytes;
    }
    needed += largest;

    // Planned after the space sum, so removals never reduce the room asked for.
    if (m_options.RemoveUnlisted)
        PlanRemoving(listed, report);

    const QStorageInfo storage(m_target);
    // An invalid storage or a negative free count skips the check instead of refusing.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        return Fail(report, QString(),
                    QStringLiteral("not enough space on the card: %1 needed, %2 free")
                        .arg(SizeText(needed), SizeText(storage.bytesAvailable())));
    return true;
}

// Appends Remove steps after the writes. Every other unlisted top-level file goes to Left.
void CardWriter::PlanRemoving(const QSet<QString>& listed, WriteReport& report) {
    const QDir target(m_target);
    // Only what the player reads is removed: the .TP2 files of the top folder, and only where the
    // folder is a card: one the player already used (it holds a _CONFIG_) or a removable medium.
    const QString existingConfig = FindFileIgnoringCase(m_target, IniKeys::ConfigFileName);
    // An unknown removability counts as not removable, since Removable stays false.
    const bool isCard = (!existingConfig.isEmpty() && QFileInfo(target.filePath(existingConfig)).isFile()) ||
                        DescribeTarget(m_target).Removable;
    report.LeftReason = isCard ? QStringLiteral("only .TP2 files are removed")
                               : QStringLiteral("the target holds no %1 and is not a removable card")
                                     .arg(IniKeys::ConfigFileName);
    // Hidden and System files are included, so they show up in Left rather than going unmentioned.
    const QFileInfoList files =
        target.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : files) {
        // Listed names and temporary names are neither removed nor reported as left.
        if (listed.contains(info.fileName().toCaseFolded()) || IsTemporaryName(info.fileName()))
            continue;
        const bool tp2 = info.fileName().endsWith(QStringLiteral(".TP2"), Qt::CaseInsensitive);
        // A link named .TP2 is left and reported, never removed.
        if (isCard && tp2 && !info.isSymLink())
            report.Plan.append(CardWriteStep{
                CardWriteStep::Category::Remove, info.fileName(), QString(), info.size(), false, {}});
        else
            report.Left << info.fileName();
    }
}

// The counters are reset on each run, but m_cancel is not, so a Cancel made before Run stops it at
// the first file.
WriteReport CardWriter::Run() {
    WriteReport report;
    m_done = 0;
    m_total = 0;
    // A dry run that planned without failure reports Ok. A refused plan carries a Failure, so Ok
    // stays false.
    if (!Plan(report) || m_options.DryRun) {
        report.Ok = report.Failure.isEmpty();
        return report;
    }
    // Temporary files of an earlier write that was killed.
    const QDir target(m_target);
    // The wildcard narrows the list, and IsTemporaryName confirms the exact length and case before
    // deleting.
    for (const QString& stale :
         target.entryList({QStringLiteral("~KVW????.TMP")}, QDir::Files | QDir::Hidden))
        if (IsTemporaryName(stale))
            QFile::remove(target.filePath(stale));
    // All writes come before any removal. The first failure returns at once, so later files stay
    // as they were and nothing is removed.
    for (const CardWriteStep& step : report.Plan) {
        if (step.Kind != CardWriteStep::Category::Write)
            continue;
        if (!WriteFile(step, report))
            return report;
    }
    for (const CardWriteStep& step : report.Plan) {
        if (step.Kind != CardWriteStep::Category::Remove)
            continue;
        // Cancel is checked between removals, so removals already done stay done.
        if (m_cancel) {
            Cancelled(report, step.Name);
            return report;
        }
        QFile file(QDir(m_target).filePath(step.Name));
        if (!file.remove()) {
            Fail(report, step.Name, QStringLiteral("cannot be removed: %1").arg(file.errorString()));
            return report;
        }
        report.Removed << step.Name;
    }
    // Flushes the removals to the device before the run is called Ok.
    SyncFolder(m_target);
    report.Ok = true;
    return report;
}

// Returns false with the report filled in on failure or cancel. Every exit after the temporary
// file is created removes it.
bool CardWriter::WriteFile(const CardWriteStep& step, WriteReport& report) {
    const QDir target(m_target);
    if (m_cancel)
        return Cancelled(report, step.Name);
    Report(step.Name);

    QFile inFile;
    QBuffer inBuffer;
    // A held step reads from a buffer over the planned bytes. Otherwise the descriptor from
    // OpenRegularForReading is handed to the QFile, which closes it.
    QIODevice& in = step.Held ? static_cast<QIODevice&>(inBuffer) : inFile;
    if (step.Held) {
        inBuffer.setData(step.Content);
        inBuffer.open(QIODevice::ReadOnly);
    } else {
        QString openError;
        const int fd = OpenRegularForReading(step.Source, openError, m_workspace);
        if (fd < 0 ||
            !inFile.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            // The QFile did not take the descriptor, so it is closed here.
            if (fd >= 0)
                ::close(fd);
            return Fail(report, step.Name,
                        QStringLiteral("cannot be read from the workspace: %1")
                            .arg(fd < 0 ? openError : inFile.errorString()));
        }
    }

    // A temporary name that is also a valid short name, so the card's file system needs no long name.
    QString tempPath;
    QFile out;
    // NewOnly makes open fail when the name is taken, which moves on to the next number. Any other
    // failure, such as a read-only card, ends the step at once.
    for (int n = 0; n < 10000; ++n) {
        tempPath = target.filePath(QStringLiteral("~KVW%1.TMP").arg(n, 4, 10, QLatin1Char('0')));
        out.setFileName(tempPath);
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (QFileInfo::exists(tempPath))
            continue;
        return Fail(report, step.Name,
                    QStringLiteral("cannot be created on the card: %1").arg(out.errorString()));
    }
    // All 10000 names, ~KVW0000 to ~KVW9999, were taken.
    if (!out.isOpen())
        return Fail(report, step.Name, QStringLiteral("no free temporary name on the card"));
    // Closes before removing, so a partial copy never stays on the card.
    const auto abandon = [&](const QString& reason) {
        out.close();
        QFile::remove(tempPath);
        return Fail(report, step.Name, reason);
    };
    // Cancelling removes the temporary file once `open` (the one written or the one read back) is closed.
    const auto cancel = [&](QFile& open) {
        open.close();
        QFile::remove(tempPath);
        return Cancelled(report, step.Name);
    };

    std::vector<char> chunk(static_cast<std::size_t>(ChunkSize));
    qint64 copied = 0;
    for (;;) {
        if (m_cancel)
            return cancel(out);
        const qint64 got = in.read(chunk.data(), ChunkSize);
        if (got < 0)
            return abandon(QStringLiteral("cannot be read from the workspace: %1").arg(in.errorString()));
        if (got == 0)
            break;
        // Writes straight to the descriptor of the unbuffered file, so the errno of the failing
        // write reaches the message.
        if (const int error = WriteAll(out.handle(), chunk.data(), got))
            return abandon(QStringLiteral("cannot be written to the card: %1").arg(SystemReason(error)));
        copied += got;
        m_done += got;
        Report(step.Name);
    }
    // A held _CONFIG_ always matches. A workspace file that grew or shrank since planning is
    // refused.
    if (copied != step.Bytes)
        return abandon(QStringLiteral("changed in the workspace while it was copied (%1 bytes instead of %2)")
                           .arg(copied)
                           .arg(step.Bytes));
    // The data must reach the device before read-back, or the comparison would only check the
    // cache.
    if (::fsync(out.handle()) != 0)
        return abandon(QStringLiteral("cannot be written to the card: %1").arg(SystemReason(errno)));
    // Drop the cached pages, so the comparison below reads what the device holds.
    ::posix_fadvise(out.handle(), 0, 0, POSIX_FADV_DONTNEED);
    // Close can report a delayed write error, which is checked next.
    out.close();
    if (out.error() != QFileDevice::NoError)
        return abandon(QStringLiteral("cannot be written to the card: %1").arg(out.errorString()));

    // Read back and compare.
    QFile back(tempPath);
    if (!back.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return abandon(QStringLiteral("cannot be read back from the card: %1").arg(back.errorString()));
    // Rewinds the source, which for a held step is the buffer, for the second pass.
    if (!in.seek(0))
        return abandon(QStringLiteral("cannot be read from the workspace: %1").arg(in.errorString()));
    std::vector<char> other(static_cast<std::size_t>(ChunkSize));
    qint64 compared = 0;
    for (;;) {
        if (m_cancel)
            return cancel(back);
        // Both sides read equal chunks, so any length difference or content difference counts as a
        // mismatch.
        const qint64 a = in.read(chunk.data(), ChunkSize);
        const qint64 b = back.read(other.data(), ChunkSize);
        if (a < 0)
            return abandon(QStringLiteral("cannot be read from the workspace: %1").arg(in.errorString()));
        if (b < 0)
            return abandon(QStringLiteral("cannot be read back from the card: %1").arg(back.errorString()));
        if (a != b || std::memcmp(chunk.data(), other.data(), std::size_t(a)) != 0) {
            // Example: after 2 MiB compared, a difference at index 5 gives byte 2097157. With an
            // equal prefix, the offset is where the shorter read ends.
            qint64 at = compared;
            while (at - compared < std::min(a, b) &&
                   chunk[std::size_t(at - compared)] == other[std::size_t(at - compared)])
                ++at;
            back.close();
            return abandon(QStringLiteral("reads back from the card differently at byte %1").arg(at));
        }
        // Both sides returned 0 together, which is the end of the comparison.
        if (a == 0)
            break;
        compared += a;
        m_done += a;
        Report(step.Name);
    }
    back.close();

    // A name differing only in case is the same file on the card; on a file system that tells them
    // apart the old one goes, so the card never holds both.
    const QString existing = FindFileIgnoringCase(m_target, step.Name);
    const QString finalPath = target.filePath(step.Name);
    // rename replaces a file of exactly the same name in one step, so a reader sees the old file
    // or the new one, never part of either.
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const int error = errno;
        QFile::remove(tempPath);
        return Fail(report, step.Name,
                    QStringLiteral("cannot be renamed on the card: %1").arg(SystemReason(error)));
    }
    if (!existing.isEmpty() && existing != step.Name) {
        const QStringList names = target.entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (names.contains(existing) && names.contains(step.Name))
            QFile::remove(target.filePath(existing));
    }
    // Makes the rename durable before the name counts as Written.
    SyncFolder(m_target);
    report.Written << step.Name;
    return true;
}
