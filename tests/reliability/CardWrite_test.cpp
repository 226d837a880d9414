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
// three plus NOTES.TXT, which no entry lists. `variant` changes the animations' content.
class CardWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("ws")));
        ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("card")));
        MakeWorkspace(Card(), 0);
        EXPECT_TRUE(WriteBytes(Card() + "/NOTES.TXT", "keep me"));
        MakeWorkspace(Ws(), 1);
        m_oldCard = Contents(Card());
    }

    static void MakeWorkspace(const QString& folder, int variant) {
        TFrameStore small(16, 10), big(256, 4100);
        small.FillFrames(0, 9, TFrameStore::MakeCell(variant * 15, 3, 0));
        big.FillFrames(0, 4099, TFrameStore::MakeCell(0, variant * 7, 9));
        SaveTp2(folder + "/SMALL.TP2", small, 0);
        SaveTp2(folder + "/BIG.TP2", big, 0);
        TConfigParams params;
        params.LedCount = 16 + variant;
        TIniImage image;
        WriteConfig(image, params,
                    {TConfigRow{QStringLiteral("SMALL.TP2"),
                                QStringLiteral("25"),
                                QStringLiteral("0"),
                                QStringLiteral("100%"),
                                QStringLiteral("NO"),
                                true,
                                {0, 0, 0, 0}},
                     TConfigRow{QStringLiteral("BIG.TP2"),
                                QStringLiteral("25"),
                                QStringLiteral("0"),
                                QStringLiteral("100%"),
                                QStringLiteral("NO"),
                                true,
                                {0, 0, 0, 0}}});
        TIniFile ini(TIniFile::TEncoding::Latin1, false, false);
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
QString InChild(const std::function<bool()>& prepare, const std::function<TWriteReport()>& write) {
    return TextFromChild(prepare, [&] {
        const TWriteReport r = write();
        return QString::number(r.Ok) + u'|' + r.FailedFile + u'|' + r.Failure + u'|' + r.Written.join(u',');
    });
}

} // namespace

TEST_F(CardWrite, WritesTheListedFilesAndLeavesUnlistedOnesUnlessAsked) {
    // An old copy under another case is the same file on the card: it is replaced, not doubled.
    ASSERT_TRUE(QFile::rename(Card() + "/SMALL.TP2", Card() + "/small.tp2"));

    TWriteReport report = TCardWriter(Ws(), Card(), {}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_EQ(report.Written, (QStringList{"SMALL.TP2", "BIG.TP2", "_CONFIG_"}));
    QMap<QString, QByteArray> expected = Contents(Ws());
    expected.insert(QStringLiteral("NOTES.TXT"), "keep me");
    EXPECT_EQ(Contents(Card()), expected);

    report = TCardWriter(Ws(), Card(), {true, false}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    EXPECT_EQ(report.Removed, QStringList{"NOTES.TXT"});
    EXPECT_EQ(Contents(Card()), Contents(Ws()));
}

TEST_F(CardWrite, DryRunPlansAndWritesNothing) {
    const TWriteReport report = TCardWriter(Ws(), Card(), {true, true}).Run();
    ASSERT_TRUE(report.Ok) << report.Summary().toStdString();
    QStringList plan;
    for (const TWriteStep& step : report.Plan)
        plan << (step.Kind == TWriteStep::TKind::Write ? "write " : "remove ") + step.Name;
    EXPECT_EQ(plan, (QStringList{"write SMALL.TP2", "write BIG.TP2", "write _CONFIG_", "remove NOTES.TXT"}));
    EXPECT_TRUE(report.Written.isEmpty());
    EXPECT_EQ(Contents(Card()), m_oldCard);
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
        [this] { return TCardWriter(Ws(), Card(), {}).Run(); });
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
                                   [this] { return TCardWriter(Ws(), Card(), {}).Run(); });
    chmod(QFile::encodeName(Card()).constData(), 0755);
    EXPECT_EQ(result.toStdString(), "0|SMALL.TP2|cannot be created on the card: Permission denied|");
    EXPECT_EQ(Contents(Card()), m_oldCard);
}

// A listed file vanishes from the workspace while an earlier one is copied, and a cancel half way
// through BIG.TP2: the report says what happened and the card holds only whole files.
TEST_F(CardWrite, VanishingFileAndCancelLeaveWholeFiles) {
    {
        TCardWriter writer(Ws(), Card(), {});
        writer.Progress = [this](qint64, qint64, const QString& file) {
            if (file == QLatin1String("SMALL.TP2"))
                QFile::remove(Ws() + "/BIG.TP2");
        };
        const TWriteReport report = writer.Run();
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
        TCardWriter writer(Ws(), Card(), {});
        qint64 bigDone = 0;
        writer.Progress = [&](qint64, qint64, const QString& file) {
            if (file == QLatin1String("BIG.TP2") && ++bigDone == 3)
                writer.Cancel();
        };
        const TWriteReport report = writer.Run();
        EXPECT_FALSE(report.Ok);
        EXPECT_TRUE(report.Cancelled);
        EXPECT_EQ(report.FailedFile, QStringLiteral("BIG.TP2"));
        EXPECT_EQ(report.Written, QStringList{"SMALL.TP2"});
        const QMap<QString, QByteArray> card = Contents(Card());
        ExpectWholeFiles(card);
        EXPECT_EQ(card.value("BIG.TP2"), m_oldCard.value("BIG.TP2"));
    }
}
