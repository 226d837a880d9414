#include "AnimationPatterns.h"
#include "model/Errors.h"
#include "model/Tp2File.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"
#include "TextFromChild.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file's bytes, or "(unreadable)", which no test writes.
QByteArray ReadAll(const QString& path) {
    return ReadBytes(path, QByteArrayLiteral("(unreadable)"));
}

// The three files the program writes: an animation (SaveTp2), the player configuration
// (IniFile::Save, Latin-1) and the settings file (AutoFlush writes, UTF-8, silent on failure).
enum class Category { Animation, Config, Settings };

const char* KindName(Category kind) {
    switch (kind) {
    case Category::Animation:
        return "animation";
    case Category::Config:
        return "_CONFIG_";
    case Category::Settings:
        return "settings";
    }
    return "?";
}

QString FileNameOf(Category kind) {
    switch (kind) {
    case Category::Animation:
        return QStringLiteral("ANIM01.TP2");
    case Category::Config:
        return IniKeys::ConfigFileName;
    case Category::Settings:
        return QStringLiteral("Kelvorn.ini");
    }
    return {};
}

IniImage ConfigImage(int rows) {
    ConfigParams params;
    params.ComPort = QStringLiteral("ttyUSB0");
    params.LedCount = 60;
    QVector<ConfigRow> list;
    for (int i = 0; i < rows; ++i)
        list.append(ConfigRow{QStringLiteral("ANIM%1.TP2").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("25"),
                              QStringLiteral("0"),
                              QStringLiteral("100%"),
                              QStringLiteral("NO"),
                              i % 2 == 0,
                              {4095, 3840, 240, i}});
    IniImage image;
    WriteConfig(image, params, list);
    return image;
}

// How much a save writes: the old content, new content that fits into the file's write buffer
// (written at commit), and new content that overflows it (written while saving).
enum class SizeCase { Old, New, Huge };

// Saves content of that size and returns the reported failure (empty on success).
QString Save(Category kind, const QString& path, SizeCase size, bool createFolder = false) {
    switch (kind) {
    case Category::Animation:
        try {
            const int frames = size == SizeCase::Old ? 25 : size == SizeCase::New ? 100 : 400;
            SaveTp2(path, PatternAnimation(16, frames, size == SizeCase::Old ? 0 : 1), 0);
            return {};
        } catch (const KelvornError& e) {
            return e.Message();
        }
    case Category::Config: {
        IniFile ini(IniFile::TextEncoding::Latin1, false, false);
        ini.Open(path);
        ini.SetImage(ConfigImage(size == SizeCase::Old ? 1 : size == SizeCase::New ? 120 : 400));
        if (ini.Save(createFolder))
            return {};
        return ini.ErrorString().isEmpty() ? QStringLiteral("(failure without a reason)") : ini.ErrorString();
    }
    case Category::Settings: {
        IniFile ini(IniFile::TextEncoding::Utf8, true, true);
        ini.Open(path);
        ini.WriteString(IniKeys::SecConfig, IniKeys::WorkSpace,
                        size == SizeCase::Old ? QStringLiteral("/home/user/card")
                                              : QString(size == SizeCase::New ? 3000 : 30000, u'w'));
        return ini.ErrorString();
    }
    }
    return {};
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// The bytes a successful save of new content writes, from a save into a scratch folder.
QByteArray NewBytes(Category kind, SizeCase size = SizeCase::New) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(FileNameOf(kind));
    EXPECT_EQ(Save(kind, path, SizeCase::Old), QString());
    EXPECT_EQ(Save(kind, path, size), QString());
    return ReadAll(path);
}

void ExpectFailure(Category kind, const QString& reported, const char* animationMessage) {
    // The fixed text, then the file and the system's reason on a second line.
    if (kind == Category::Animation) {
        EXPECT_EQ(reported.section(QStringLiteral("\r\n"), 0, 0), QString::fromLatin1(animationMessage));
        EXPECT_FALSE(reported.section(QStringLiteral("\r\n"), 1).isEmpty()) << "no reason given";
    } else
        EXPECT_FALSE(reported.isEmpty()) << "the failure was reported as success";
}

// Saves in a forked child after `prepare` (which restricts the child) and returns what the child's
// save reported; "(child failed)" when the child could not run the save.
QString SaveInChild(Category kind, const QString& path, SizeCase size, const std::function<bool()>& prepare) {
    return TextFromChild(prepare, [&] { return Save(kind, path, size); });
}

} // namespace

// A write that fails part-way (the file size limit is reached) is reported, and the old file stays
// byte for byte without a temporary file beside it: whether the failing write happens while saving
// or only when the last buffered block is flushed at the end.
TEST(SaveFaults, FileSizeLimitKeepsTheOldFile) {
    for (const Category kind : {Category::Animation, Category::Config, Category::Settings}) {
        for (const SizeCase size : {SizeCase::New, SizeCase::Huge}) {
            SCOPED_TRACE(std::string(KindName(kind)) +
                         (size == SizeCase::New ? ", buffered" : ", overflowing"));
            QTemporaryDir tmp;
            const QString path = tmp.filePath(FileNameOf(kind));
            ASSERT_EQ(Save(kind, path, SizeCase::Old), QString());
            const QByteArray old = ReadAll(path);
            const qint64 newSize = NewBytes(kind, size).size();
            const rlim_t limit = static_cast<rlim_t>(old.size() + (newSize - old.size()) / 2);
            ASSERT_LT(qint64(limit), newSize);

            const QString message = SaveInChild(kind, path, size, [limit] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit lowered{limit, limit};
                return setrlimit(RLIMIT_FSIZE, &lowered) == 0;
            });
            ASSERT_NE(message, QStringLiteral("(child failed)"));
            ExpectFailure(kind, message, "Error writing File!");
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(Entries(tmp.path()), QStringList{FileNameOf(kind)});
        }
    }
}

// The workspace folder vanished or something else stands where the file or its folder should be:
// the save is reported and whatever is on disk stays as it was, without a stray temporary file.
TEST(SaveFaults, VanishedOrBlockedFolderKeepsWhatIsOnDisk) {
    struct Setup {
        QString SavePath;         // where the program saves
        QString KeptPath;         // a file that must stay byte-identical ("" = none)
        QString MustNotExist;     // a path that must not be created ("" = none)
        QStringList CleanFolders; // folders that must hold no temporary file afterwards
    };
    struct TestCase {
        const char* Name;
        // Breaks the workspace root/ws holding the old file `name`.
        std::function<Setup(const QString& root, const QString& name)> Break;
        const char* AnimationMessage;
        bool CreateFolderSucceeds; // _CONFIG_ saved with its folder re-created
    };
    const QList<TestCase> cases{
        {"workspace folder moved away",
         [](const QString& root, const QString& name) {
             QDir(root).rename(QStringLiteral("ws"), QStringLiteral("moved"));
             return Setup{
                 root + "/ws/" + name, root + "/moved/" + name, root + "/ws", {root, root + "/moved"}};
         },
         "Unable to open File!", true},
        {"workspace folder deleted",
         [](const QString& root, const QString& name) {
             QDir(root + "/ws").removeRecursively();
             return Setup{root + "/ws/" + name, {}, root + "/ws", {root}};
         },
         "Unable to open File!", true},
        {"workspace folder replaced by a file",
         [](const QString& root, const QString& name) {
             QDir(root).rename(QStringLiteral("ws"), QStringLiteral("moved"));
             QFile blocker(root + "/ws");
             blocker.open(QIODevice::WriteOnly);
             blocker.write("not a folder");
             return Setup{root + "/ws/" + name, root + "/moved/" + name, {}, {root, root + "/moved"}};
         },
         "Unable to open File!", false},
        {"target is a folder",
         [](const QString& root, const QString& name) {
             QFile::remove(root + "/ws/" + name);
             QDir(root + "/ws").mkpath(name + "/inner");
             return Setup{root + "/ws/" + name, {}, {}, {root + "/ws", root + "/ws/" + name}};
         },
         "Unable to open File!", false},
        {"folder part of the path is a regular file",
         [](const QString& root, const QString& name) {
             return Setup{root + "/ws/" + name + "/" + name, root + "/ws/" + name, {}, {root + "/ws"}};
         },
         "Unable to open File!", false},
    };
    for (const Category kind : {Category::Animation, Category::Config}) {
        for (const bool createFolder : {false, true}) {
            if (kind == Category::Animation && createFolder)
                continue;
            for (const TestCase& c : cases) {
                SCOPED_TRACE(std::string(KindName(kind)) + ", " + c.Name +
                             (createFolder ? ", create folder" : ""));
                QTemporaryDir tmp;
                const QString root = tmp.path();
                const QString name = FileNameOf(kind);
                ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("ws")));
                ASSERT_EQ(Save(kind, root + "/ws/" + name, SizeCase::Old), QString());
                const QByteArray old = ReadAll(root + "/ws/" + name);
                const Setup s = c.Break(root, name);
                const QStringList broken = Entries(root);

                const QString reported = Save(kind, s.SavePath, SizeCase::New, createFolder);
                if (createFolder && c.CreateFolderSucceeds) {
                    EXPECT_EQ(reported, QString());
                    EXPECT_EQ(ReadAll(s.SavePath), NewBytes(kind));
                    EXPECT_EQ(Entries(QFileInfo(s.SavePath).path()), QStringList{name});
                } else {
                    ExpectFailure(kind, reported, c.AnimationMessage);
                    if (!s.MustNotExist.isEmpty()) {
                        EXPECT_FALSE(QFileInfo::exists(s.MustNotExist));
                    }
                    EXPECT_EQ(Entries(root), broken);
                }
                if (!s.KeptPath.isEmpty()) {
                    EXPECT_EQ(ReadAll(s.KeptPath), old);
                }
                for (const QString& folder : s.CleanFolders) {
                    for (const QString& entry : Entries(folder)) {
                        EXPECT_FALSE(entry.startsWith(name + u'.'))
                            << "temporary file left: " << entry.toStdString();
                    }
                }
            }
        }
    }
}

// Saving through a symbolic link (the workspace folder or the file itself) replaces the linked
// file and keeps the link.
TEST(SaveFaults, SaveThroughSymbolicLinksKeepsTheLinks) {
    for (const Category kind : {Category::Animation, Category::Config, Category::Settings}) {
        for (const bool linkFile : {false, true}) {
            SCOPED_TRACE(std::string(KindName(kind)) +
                         (linkFile ? ", file is a link" : ", folder is a link"));
            QTemporaryDir tmp;
            const QString root = tmp.path();
            const QString name = FileNameOf(kind);
            ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("real")));
            ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("ws")));
            QString link;
            QString real;
            if (linkFile) {
                real = root + "/real/" + name;
                link = root + "/ws/" + name;
                ASSERT_EQ(Save(kind, real, SizeCase::Old), QString());
                ASSERT_TRUE(QFile::link(real, link));
            } else {
                QDir(root).rmdir(QStringLiteral("ws"));
                ASSERT_TRUE(QFile::link(root + "/real", root + "/ws"));
                link = root + "/ws";
                real = root + "/real/" + name;
                ASSERT_EQ(Save(kind, root + "/ws/" + name, SizeCase::Old), QString());
            }
            const QString savePath = root + "/ws/" + name;
            EXPECT_EQ(Save(kind, savePath, SizeCase::New), QString());
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(ReadAll(real), NewBytes(kind));
            EXPECT_EQ(Entries(root + "/real"), QStringList{name});
        }
    }
}

// Another process holds advisory locks (flock and fcntl) on the file: the save still goes through
// without a crash, and the lock holder keeps reading the complete old file through its descriptor.
TEST(SaveFaults, LockedFileIsReplacedAndTheHolderKeepsTheOldContent) {
    for (const Category kind : {Category::Settings, Category::Config, Category::Animation}) {
        SCOPED_TRACE(KindName(kind));
        QTemporaryDir tmp;
        const QString path = tmp.filePath(FileNameOf(kind));
        ASSERT_EQ(Save(kind, path, SizeCase::Old), QString());
        const QByteArray old = ReadAll(path);
        const QByteArray nativePath = QFile::encodeName(path);

        int locked[2], go[2], seen[2];
        ASSERT_EQ(pipe(locked), 0);
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(seen), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(nativePath.constData(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || flock(fd, LOCK_EX) != 0 || fcntl(fd, F_SETLK, &lock) != 0)
                _exit(3);
            char c = 'L';
            if (write(locked[1], &c, 1) != 1 || read(go[0], &c, 1) != 1)
                _exit(4);
            char buffer[4096];
            lseek(fd, 0, SEEK_SET);
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                if (write(seen[1], buffer, size_t(n)) != n)
                    _exit(5);
            _exit(0);
        }
        close(locked[1]);
        close(go[0]);
        close(seen[1]);
        char c = 0;
        ASSERT_EQ(read(locked[0], &c, 1), 1) << "the lock holder did not start";

        EXPECT_EQ(Save(kind, path, SizeCase::New), QString());
        EXPECT_EQ(ReadAll(path), NewBytes(kind));

        ASSERT_EQ(write(go[1], &c, 1), 1);
        QByteArray holderView;
        char buffer[4096];
        for (ssize_t n; (n = read(seen[0], buffer, sizeof buffer)) > 0;)
            holderView.append(buffer, n);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(holderView, old);
        for (int fd : {locked[0], go[1], seen[0]})
            close(fd);
    }
}

// A read-only file (mode 0444): a user who may not write it gets the failure and keeps the old
// file; root may write it. Never a crash.
TEST(SaveFaults, ReadOnlyFileFollowsTheCallersRights) {
    for (const Category kind : {Category::Settings, Category::Config, Category::Animation}) {
        SCOPED_TRACE(KindName(kind));
        QTemporaryDir tmp;
        const QString path = tmp.filePath(FileNameOf(kind));
        ASSERT_EQ(Save(kind, path, SizeCase::Old), QString());
        const QByteArray old = ReadAll(path);
        const QByteArray nativePath = QFile::encodeName(path);
        ASSERT_EQ(chmod(nativePath.constData(), 0444), 0);
        const bool mayWrite = access(nativePath.constData(), W_OK) == 0;

        const QString reported = Save(kind, path, SizeCase::New);
        if (mayWrite) {
            EXPECT_EQ(reported, QString());
            EXPECT_EQ(ReadAll(path), NewBytes(kind));
        } else {
            ExpectFailure(kind, reported, "Unable to open File!");
            EXPECT_EQ(ReadAll(path), old);
        }
        EXPECT_EQ(Entries(tmp.path()), QStringList{FileNameOf(kind)});
    }
}

// A user without write access (the child drops to an unprivileged user): neither a read-only
// workspace folder nor a read-only file in a writable folder can be replaced. The failure is
// reported (the settings file stays silent) and the old file stays as it was.
TEST(SaveFaults, ReadOnlyFolderOrFileForAnUnprivilegedUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    constexpr uid_t Nobody = 65534;
    for (const Category kind : {Category::Animation, Category::Config, Category::Settings}) {
        for (const bool readOnlyFolder : {true, false}) {
            SCOPED_TRACE(std::string(KindName(kind)) +
                         (readOnlyFolder ? ", read-only folder" : ", read-only file"));
            QTemporaryDir tmp;
            const QString dir = tmp.filePath(QStringLiteral("ws"));
            ASSERT_TRUE(QDir().mkdir(dir));
            const QString path = dir + u'/' + FileNameOf(kind);
            ASSERT_EQ(Save(kind, path, SizeCase::Old), QString());
            const QByteArray old = ReadAll(path);
            ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
            ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), readOnlyFolder ? 0555 : 0777), 0);
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), readOnlyFolder ? 0666 : 0444), 0);

            const QString message = SaveInChild(kind, path, SizeCase::New,
                                                [] { return setgid(Nobody) == 0 && setuid(Nobody) == 0; });
            ASSERT_NE(message, QStringLiteral("(child failed)"));
            ExpectFailure(kind, message, "Unable to open File!");
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(Entries(dir), QStringList{FileNameOf(kind)});
        }
    }
}
