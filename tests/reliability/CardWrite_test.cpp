#include "layout/LayoutFile.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"
#include "workspace/CardWriter.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"
#include "TextFromChild.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file's bytes, or "(unreadable)", which no test writes.
QByteArray ReadAll(const QString& path) {
    return ReadBytes(path, QByteArrayLiteral("(unreadable)"));
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents.insert(name, ReadAll(QDir(folder).filePath(name)));
    return contents;
}

// A workspace ws/ with SMALL.TP2 (10 frames of 16 LEDs), BIG.TP2 (4100 frames of 256 LEDs, more
// than three copy chunks) and _CONFIG_ listing both, and a card/ that holds an older copy of all
// three plus NOTES.TXT, OLD.TP2 and old2.tp2, which no entry lists. `variant` changes the animations'
// content.
class CardWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("ws")));
        ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("card")));
        MakeWorkspace(Card(), 0);
        EXPECT_TRUE(WriteBytes(Card() + "/NOTES.TXT", "keep me"));
        EXPECT_TRUE(WriteBytes(Card() + "/OLD.TP2", "old"));
        EXPECT_TRUE(WriteBytes(Card() + "/old2.tp2", "old"));
        MakeWorkspace(Ws(), 1);
        m_oldCard = Contents(Card());
    }

    static void MakeWorkspace(const QString& folder, int variant) {
        FrameStore small(16, 10), big(256, 4100);
        small.FillFrames(0, 9, FrameStore::MakeCell(variant * 15, 3, 0));
        big.FillFrames(0, 4099, FrameStore::MakeCell(0, variant * 7, 9));
        SaveTp2(folder + "/SMALL.TP2", small, 0);
        SaveTp2(folder + "/BIG.TP2", big, 0);
        ConfigParams params;
        params.LedCount = 16 + variant;
        IniImage image;
        WriteConfig(image, params,
                    {ConfigRow{QStringLiteral("SMALL.TP2"),
                               QStringLiteral("25"),
                               QStringLiteral("0"),
                               QStringLiteral("100%"),
                               QStringLiteral("NO"),
                               true,
                               {0, 0, 0, 0}},
                     ConfigRow{QStringLiteral("BIG.TP2"),
                               QStringLiteral("25"),
                               QStringLiteral("0"),
                               QStringLiteral("100%"),
                               QStringLiteral("NO"),
                               true,
                               {0, 0, 0, 0}}});
        IniFile ini(IniFile::TextEncoding::Latin1, false, false);
        ini.Open(folder + "/" + IniKeys::ConfigFileName);
        ini.SetImage(image);
        ASSERT_TRUE(ini.Save());
    }

    QString Ws() const { return m_tmp.filePath(QStringLiteral("ws")); }
    QString Card() const { return m_tmp.filePath(QStringLiteral("card")); }

    // The card holds each file either as before or as in the workspace, and no other file.
    void ExpectWholeFiles(const QMap<QString, QByteArray>& card) {
        EXPECT_EQ(card.keys(), m_oldCard.keys());
        for (auto it = card.begin(); it != card.end(); ++it) {
            const QByteArray now = Contents(Ws()).value(it.key(), "(none)");
            EXPECT_TRUE(it.value() == m_oldCard.value(it.key()) || it.value() == now)
                << it.key().toStdString();
        }
    }

    QTemporaryDir m_tmp;
    QMap<QString, QByteArray> m_oldCard;
};

// Runs `write` in a forked child after `prepare` (which restricts the child) and returns its
// report as "<ok>|<failed file>|<failure>|<written, comma-separated>".
QString InChild(const std::function<bool()>& prepare, const std::function<WriteReport()>& write) {
    return TextFromChild(prepare, [&] {
        const WriteReport r = write();
        return QString::number(r.Ok) + u'|' + r.FailedFile + u'|' + r.Failure + u'|' + r.Written.join(u',');
    });
}

} // namespace

TEST_F(CardWrite, WritesTheListedFilesAndRemovesOnlyUnlistedTp2FilesWhenAsked) {
    // An old copy under another case is the same file on the card: it is replaced, not doubled.
    ASSERT_TRUE(QFile::rename(Card() + "/SMALL.TP2", Card() + "/small.tp2"));
    ASSERT_TRUE(QDir(Card()).mkdir(QStringLiteral("SUB")));
    EXPECT_TRUE(WriteBytes(Card() + "/SUB/DEEP.TP2", "deep"));

    WriteReport report = CardWriter(Ws(), Card(), {}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_EQ(report.Written, (QStringList{"SMALL.TP2", "BIG.TP2", "_CONFIG_"}));
    QMap<QString, QByteArray> expected = Contents(Ws());
    expected.insert(QStringLiteral("NOTES.TXT"), "keep me");
    expected.insert(QStringLiteral("OLD.TP2"), "old");
    expected.insert(QStringLiteral("old2.tp2"), "old");
    EXPECT_EQ(Contents(Card()), expected);

    // The card holds a _CONFIG_: its unlisted .TP2 files (any case) go, every other file stays and is named.
    report = CardWriter(Ws(), Card(), {true, false}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_EQ(report.Removed, (QStringList{"OLD.TP2", "old2.tp2"}));
    EXPECT_EQ(report.Left, QStringList{"NOTES.TXT"});
    EXPECT_TRUE(
        report.Summary().contains(QLatin1String("Not removed (only .TP2 files are removed): NOTES.TXT.")))
        << report.Summary().toStdString();
    expected.remove(QStringLiteral("OLD.TP2"));
    expected.remove(QStringLiteral("old2.tp2"));
    EXPECT_EQ(Contents(Card()), expected);
    EXPECT_EQ(ReadAll(Card() + "/SUB/DEEP.TP2"), "deep");
}

// The layout file stays in the workspace: the player has no use for it.
TEST_F(CardWrite, LayoutFileIsNeverCopied) {
    ASSERT_TRUE(LayoutFile::Write(Ws(), LedLayout()).isEmpty());
    const WriteReport report = CardWriter(Ws(), Card(), {true, false}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_FALSE(report.Written.contains(LayoutFile::FileName));
    EXPECT_FALSE(QFileInfo::exists(Card() + "/" + LayoutFile::FileName));
}

TEST_F(CardWrite, DryRunPlansAndWritesNothing) {
    const WriteReport report = CardWriter(Ws(), Card(), {true, true}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    QStringList plan;
    for (const CardWriteStep& step : report.Plan)
        plan << (step.Kind == CardWriteStep::Category::Write ? "write " : "remove ") + step.Name;
    EXPECT_EQ(plan, (QStringList{"write SMALL.TP2", "write BIG.TP2", "write _CONFIG_", "remove OLD.TP2",
                                 "remove old2.tp2"}));
    EXPECT_EQ(report.Left, QStringList{"NOTES.TXT"});
    EXPECT_TRUE(report.Written.isEmpty());
    EXPECT_EQ(Contents(Card()), m_oldCard);
}

// Removing unlisted files is refused where the target is not a card: a folder without a _CONFIG_ on a
// fixed disk keeps every file; a folder that holds the workspace, at any depth, gets nothing written
// and nothing removed.
TEST_F(CardWrite, RemovingUnlistedFilesOnlyOnACard) {
    ASSERT_FALSE(DescribeTarget(m_tmp.path()).Removable) << "the test needs a folder on a fixed disk";
    const QString folder = m_tmp.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(WriteBytes(folder + "/STRAY.TP2", "mine"));
    EXPECT_TRUE(WriteBytes(folder + "/LETTER.TXT", "mine"));
    WriteReport report = CardWriter(Ws(), folder, {true, false}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_TRUE(report.Removed.isEmpty());
    EXPECT_EQ(report.Left, (QStringList{"LETTER.TXT", "STRAY.TP2"}));
    EXPECT_TRUE(report.Summary().contains(QLatin1String("holds no _CONFIG_ and is not a removable card")))
        << report.Summary().toStdString();
    EXPECT_EQ(ReadAll(folder + "/STRAY.TP2"), "mine");
    EXPECT_EQ(ReadAll(folder + "/_CONFIG_"), ReadAll(Ws() + "/_CONFIG_"));

    // The workspace's parent and grandparent, each with files of the user's and a _CONFIG_ of its own.
    ASSERT_TRUE(QDir(Ws()).mkdir(QStringLiteral("inner")));
    const QString inner = Ws() + "/inner";
    MakeWorkspace(inner, 1);
    for (const QString& target : {Ws(), m_tmp.path()}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(WriteBytes(target + "/MINE.TP2", "mine"));
        const QMap<QString, QByteArray> before = Contents(target);
        for (const bool dryRun : {false, true}) {
            report = CardWriter(inner, target, {true, dryRun}).Run();
            EXPECT_FALSE(report.Ok);
            EXPECT_TRUE(report.Failure.contains(QLatin1String("holds the workspace")))
                << report.Failure.toStdString();
            EXPECT_TRUE(report.Plan.isEmpty());
            EXPECT_EQ(Contents(target), before);
        }
    }
}

// _CONFIG_ is read as every file is (regular files only, never blocking, at most 4 MiB), once: the
// entries planned are those of the bytes copied, however far into the file they stand.
TEST_F(CardWrite, ConfigurationIsReadWholeAndSafely) {
    const QByteArray config = ReadAll(Ws() + "/_CONFIG_");
    const qsizetype player = config.indexOf("[PLAYER]");
    ASSERT_GT(player, 0);
    // 1.5 MiB of comment lines before the play list.
    QByteArray padding;
    while (padding.size() < (3 << 19))
        padding += "; " + QByteArray(78, 'x') + "\r\n";
    QByteArray large = config;
    large.insert(player, padding);
    ASSERT_TRUE(WriteBytes(Ws() + "/_CONFIG_", large));
    WriteReport report = CardWriter(Ws(), Card(), {}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_EQ(report.Written, (QStringList{"SMALL.TP2", "BIG.TP2", "_CONFIG_"}));
    EXPECT_EQ(ReadAll(Card() + "/_CONFIG_"), large);
    EXPECT_EQ(ReadAll(Card() + "/BIG.TP2"), ReadAll(Ws() + "/BIG.TP2"));

    SetUp();
    struct TestCase {
        const char* Name;
        std::function<void()> Make;
        const char* Failure;
    };
    const QString outside = m_tmp.filePath(QStringLiteral("outside"));
    const std::vector<TestCase> cases{
        {"above the limit",
         [&] {
             QByteArray huge = config;
             huge.insert(player, QByteArray(4 << 20, ';'));
             ASSERT_TRUE(WriteBytes(Ws() + "/_CONFIG_", huge));
         },
         "larger than the limit of 4194304 bytes"},
        {"a FIFO",
         [&] {
             ASSERT_TRUE(QFile::remove(Ws() + "/_CONFIG_"));
             ASSERT_EQ(mkfifo(QFile::encodeName(Ws() + "/_CONFIG_").constData(), 0644), 0);
         },
         "not a regular file"},
        {"a link out of the workspace",
         [&] {
             ASSERT_TRUE(QFile::rename(Ws() + "/_CONFIG_", outside));
             ASSERT_TRUE(QFile::link(outside, Ws() + "/_CONFIG_"));
         },
         "outside"},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Ws() + "/_CONFIG_");
        QFile::remove(outside);
        ASSERT_TRUE(WriteBytes(Ws() + "/_CONFIG_", config));
        c.Make();
        report = CardWriter(Ws(), Card(), {}).Run();
        EXPECT_FALSE(report.Ok);
        EXPECT_EQ(report.FailedFile, QStringLiteral("_CONFIG_"));
        EXPECT_TRUE(report.Failure.contains(QLatin1String(c.Failure))) << report.Failure.toStdString();
        EXPECT_EQ(Contents(Card()), m_oldCard);
    }
}

// The card fills up (file size limit) while BIG.TP2 is written: the failure names the file and the
// system's reason; SMALL.TP2 is new, BIG.TP2 and _CONFIG_ are the old ones, no temporary file stays.
TEST_F(CardWrite, FullCardKeepsEveryFileWhole) {
    const rlim_t limit = rlim_t(QFileInfo(Ws() + "/BIG.TP2").size() / 2);
    const QString result = InChild(
        [limit] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit lowered{limit, limit};
            return setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        },
        [this] { return CardWriter(Ws(), Card(), {}).Run(); });
    EXPECT_EQ(result.toStdString(), "0|BIG.TP2|cannot be written to the card: File too large|SMALL.TP2");
    const QMap<QString, QByteArray> card = Contents(Card());
    ExpectWholeFiles(card);
    EXPECT_EQ(card.value("SMALL.TP2"), ReadAll(Ws() + "/SMALL.TP2"));
    EXPECT_EQ(card.value("BIG.TP2"), m_oldCard.value("BIG.TP2"));
    EXPECT_EQ(card.value("_CONFIG_"), m_oldCard.value("_CONFIG_"));
}

// A card folder the user may not write to (a child without root rights, when run as root).
TEST_F(CardWrite, ReadOnlyCardIsReportedAndLeftAlone) {
    ASSERT_EQ(chmod(QFile::encodeName(Card()).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(m_tmp.path()).constData(), 0755), 0);
    const QString result = InChild([] { return geteuid() != 0 || setuid(65534) == 0; },
                                   [this] { return CardWriter(Ws(), Card(), {}).Run(); });
    chmod(QFile::encodeName(Card()).constData(), 0755);
    EXPECT_EQ(result.toStdString(), "0|SMALL.TP2|cannot be created on the card: Permission denied|");
    EXPECT_EQ(Contents(Card()), m_oldCard);
}

// A listed file vanishes from the workspace while an earlier one is copied, and a cancel half way
// through BIG.TP2: the report says what happened and the card holds only whole files.
TEST_F(CardWrite, VanishingFileAndCancelLeaveWholeFiles) {
    {
        CardWriter writer(Ws(), Card(), {});
        writer.Progress = [this](qint64, qint64, const QString& file) {
            if (file == QLatin1String("SMALL.TP2"))
                QFile::remove(Ws() + "/BIG.TP2");
        };
        const WriteReport report = writer.Run();
        EXPECT_FALSE(report.Ok);
        EXPECT_EQ(report.FailedFile, QStringLiteral("BIG.TP2"));
        EXPECT_TRUE(report.Failure.startsWith(QLatin1String("cannot be read from the workspace: ")));
        EXPECT_TRUE(report.Failure.endsWith(QLatin1String("No such file or directory")))
            << report.Failure.toStdString();
        EXPECT_EQ(report.Written, QStringList{"SMALL.TP2"});
        EXPECT_TRUE(report.Summary().contains(QLatin1String("BIG.TP2: cannot be read")))
            << report.Summary().toStdString();
        ExpectWholeFiles(Contents(Card()));
        EXPECT_EQ(ReadAll(Card() + "/_CONFIG_"), m_oldCard.value("_CONFIG_"));
    }
    SetUp();
    {
        CardWriter writer(Ws(), Card(), {});
        qint64 bigDone = 0;
        writer.Progress = [&](qint64, qint64, const QString& file) {
            if (file == QLatin1String("BIG.TP2") && ++bigDone == 3)
                writer.Cancel();
        };
        const WriteReport report = writer.Run();
        EXPECT_FALSE(report.Ok);
        EXPECT_TRUE(report.Cancelled);
        EXPECT_EQ(report.FailedFile, QStringLiteral("BIG.TP2"));
        EXPECT_EQ(report.Written, QStringList{"SMALL.TP2"});
        const QMap<QString, QByteArray> card = Contents(Card());
        ExpectWholeFiles(card);
        EXPECT_EQ(card.value("BIG.TP2"), m_oldCard.value("BIG.TP2"));
    }
}
