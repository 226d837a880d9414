// The file rules every read and write goes through, on real files, links and FIFOs in a temporary
// folder (device nodes through links to /dev/null and /dev/zero, which every system has).
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file's bytes, or "(unreadable)", which no test writes.
QByteArray ReadAll(const QString& path) {
    return ReadBytes(path, QByteArrayLiteral("(unreadable)"));
}

// A workspace "ws" next to an outside folder "out", holding one of each kind of entry.
class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("ws/sub")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("out")));
        EXPECT_TRUE(WriteBytes(Ws("FILE"), "inside"));
        EXPECT_TRUE(WriteBytes(Ws("sub/DEEP"), "deep"));
        EXPECT_TRUE(WriteBytes(Out("OUTSIDE"), "outside"));
        ASSERT_EQ(mkfifo(QFile::encodeName(Ws("FIFO")).constData(), 0600), 0);
        Link(QStringLiteral("FILE"), "LINK-IN");
        Link(QStringLiteral("sub/DEEP"), "LINK-DEEP");
        Link(Out("OUTSIDE"), "LINK-OUT");
        Link(QStringLiteral("../out/OUTSIDE"), "LINK-OUT-REL");
        Link(Out("MISSING"), "DANGLING");
        Link(QStringLiteral("/dev/null"), "LINK-DEV");
        Link(QStringLiteral("FIFO"), "LINK-FIFO");
    }
    void Link(const QString& target, const char* name) {
        ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(Ws(name)).constData()), 0);
    }
    QString Ws(const char* name = nullptr) const {
        return m_dir.filePath(QStringLiteral("ws")) +
               (name ? QLatin1Char('/') + QString::fromLatin1(name) : QString());
    }
    QString Out(const char* name) const {
        return m_dir.filePath(QStringLiteral("out/") + QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
};

} // namespace

// What each kind of entry is taken for, inside a workspace and (links only) without confinement.
TEST_F(SafeFile, CheckFollowsOnlyLinksToRegularFilesInsideTheFolder) {
    struct Case {
        const char* Name;
        const char* Problem; // part of the problem, "" when usable
        const char* Target;  // file used instead of a link, "" for the entry itself
        bool ConfinedOnly;   // refused only inside the workspace
    };
    const Case cases[] = {
        {"FILE", "", "", false},
        {"NEW", "", "", false},
        {"LINK-IN", "", "FILE", false},
        {"LINK-DEEP", "", "sub/DEEP", false},
        {"LINK-OUT", "points outside the workspace", "", true},
        {"LINK-OUT-REL", "points outside the workspace", "", true},
        {"DANGLING", "symbolic link to a missing file", "", false},
        {"LINK-DEV", "points outside the workspace", "", false},
        {"LINK-FIFO", "is not a regular file", "", false},
        {"FIFO", "is not a regular file", "", false},
        {"sub", "is not a regular file", "", false},
    };
    const QString realWs = QFileInfo(Ws()).canonicalFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const FileCheck check = CheckFile(Ws(c.Name), Ws());
        EXPECT_TRUE(check.Problem.contains(QString::fromLatin1(c.Problem))) << check.Problem.toStdString();
        EXPECT_EQ(check.Problem.isEmpty(), *c.Problem == '\0');
        if (*c.Problem == '\0') {
            EXPECT_EQ(check.Path,
                      *c.Target ? realWs + QLatin1Char('/') + QString::fromLatin1(c.Target) : Ws(c.Name));
        } else {
            EXPECT_TRUE(check.Problem.contains(QString::fromLatin1(c.Name)));
        }
        EXPECT_EQ(CheckFile(Ws(c.Name)).Problem.isEmpty(), *c.Problem == '\0' || c.ConfinedOnly);
    }
}

// Reading never blocks on a FIFO, never follows a link out, and never takes more than the cap; writing
// never replaces or writes through anything but a regular file inside.
TEST_F(SafeFile, ReadAndWriteRefuseWhatTheCheckRefusesAndLeaveItAsItWas) {
    for (const char* name :
         {"LINK-OUT", "LINK-OUT-REL", "DANGLING", "LINK-DEV", "LINK-FIFO", "FIFO", "sub"}) {
        SCOPED_TRACE(name);
        const ReadResult read = ReadRegularFile(Ws(name), 1000, Ws());
        EXPECT_FALSE(read.Error.isEmpty());
        EXPECT_TRUE(read.Bytes.isEmpty());
        EXPECT_FALSE(WriteFileSafely(Ws(name), "written", Ws()).isEmpty());
    }
    EXPECT_EQ(ReadAll(Out("OUTSIDE")), "outside");
    EXPECT_FALSE(QFileInfo::exists(Out("MISSING")));
    EXPECT_TRUE(QFileInfo(Ws("FIFO")).exists() && !QFileInfo(Ws("FIFO")).isFile() &&
                !QFileInfo(Ws("FIFO")).isSymLink());
    for (const char* link : {"LINK-OUT", "DANGLING", "LINK-DEV", "LINK-FIFO"})
        EXPECT_TRUE(QFileInfo(Ws(link)).isSymLink()) << link;
    EXPECT_EQ(
        QDir(Ws()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        10)
        << "a temporary file was left behind";

    // A link to a file inside is written through: the link stays, its target changes.
    EXPECT_EQ(WriteFileSafely(Ws("LINK-DEEP"), "new", Ws()), QString());
    EXPECT_TRUE(QFileInfo(Ws("LINK-DEEP")).isSymLink());
    EXPECT_EQ(ReadAll(Ws("sub/DEEP")), "new");
    EXPECT_EQ(ReadRegularFile(Ws("LINK-DEEP"), 1000, Ws()).Bytes, "new");
}

TEST_F(SafeFile, ReadsAreCappedWhateverTheFileClaims) {
    // A sparse file far above the cap is refused from its size alone.
    const int fd = ::open(QFile::encodeName(Ws("HUGE")).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, qint64(10) << 30), 0);
    ::close(fd);
    ReadResult read = ReadRegularFile(Ws("HUGE"), 4096);
    EXPECT_TRUE(read.Error.contains(QLatin1String("larger than the limit of 4096 bytes")))
        << read.Error.toStdString();
    EXPECT_TRUE(read.Bytes.isEmpty());

    read = ReadRegularFile(Ws("FILE"), 6);
    EXPECT_EQ(read.Bytes, "inside");
    EXPECT_EQ(ReadRegularFile(Ws("FILE"), 5).Bytes, QByteArray());
    read = ReadRegularFile(Ws("NEW"), 5);
    EXPECT_TRUE(read.Missing);
    EXPECT_TRUE(read.Error.isEmpty());
}

// A write given the stamp last seen refuses when the file changed since; the error names the file.
TEST_F(SafeFile, WriteRefusesAFileChangedBehindOurBack) {
    const ReadResult read = ReadRegularFile(Ws("FILE"), 1000);
    FileStamp seen = read.Stamp;
    bool changed = false;
    FileStamp written;
    EXPECT_EQ(WriteFileSafely(Ws("FILE"), "ours", {}, &seen, &changed, &written), QString());
    EXPECT_FALSE(changed);
    seen = written;
    EXPECT_TRUE(WriteBytes(Ws("FILE"), "theirs, longer")); // another program
    const QString error = WriteFileSafely(Ws("FILE"), "ours again", {}, &seen, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(error.contains(QLatin1String("FILE was changed on disk"))) << error.toStdString();
    EXPECT_EQ(ReadAll(Ws("FILE")), "theirs, longer");

    // A file that did not exist when we looked and exists now counts as changed too.
    const FileStamp missing = StampOf(Ws("LATER"));
    EXPECT_TRUE(WriteBytes(Ws("LATER"), "theirs"));
    EXPECT_FALSE(WriteFileSafely(Ws("LATER"), "ours", {}, &missing, &changed).isEmpty());
    EXPECT_TRUE(changed);
}

// An entry's file is found ignoring case among every kind of directory entry, so a link or special
// file of that name is refused instead of being created anew beside it.
TEST_F(SafeFile, EntryLookupFindsLinksAndSpecialFilesIgnoringCase) {
    EXPECT_EQ(ResolveEntryFile(Ws(), QStringLiteral("fifo")).Problem.isEmpty(), false);
    EXPECT_FALSE(ResolveEntryFile(Ws(), QStringLiteral("dangling")).Problem.isEmpty());
    const EntryFile in = ResolveEntryFile(Ws(), QStringLiteral("link-in"));
    EXPECT_TRUE(in.Problem.isEmpty());
    EXPECT_TRUE(in.Exists);
    EXPECT_EQ(in.Path, QFileInfo(Ws("FILE")).canonicalFilePath());
    const EntryFile fresh = ResolveEntryFile(Ws(), QStringLiteral("NEW.TP2"));
    EXPECT_FALSE(fresh.Exists);
    EXPECT_TRUE(fresh.Problem.isEmpty());
    EXPECT_EQ(fresh.Path, Ws("NEW.TP2"));
}
