#include "model/TimeText.h"
#include "workspace/PlayListSummary.h"

#include <gtest/gtest.h>

#include <string>

// One run through the list as the player plays it: disabled and frameless entries are passed over, an
// entry that stops the list ends it, an endless one ends it before its start.
TEST(PlayListSummary, OneRunThroughTheList) {
    const EntryPlay a{true, 10, 25, 2, false}; // 0.8 s
    const EntryPlay off{false, 10, 25, 2, false};
    const EntryPlay empty{true, 0, 25, 2, false};
    const EntryPlay stop{true, 5, 10, 1, true}; // 0.5 s
    const EntryPlay endless{true, 50, 25, 0, false};
    const EntryPlay slow{true, 3, 0, 1, false}; // a rate below 1 counts as 1: 3 s
    struct Case {
        QVector<EntryPlay> Entries;
        const char* Text;
    };
    const Case cases[] = {
        {{}, "Play time 0:00.0"},
        {{a, off, empty, a}, "Play time 0:01.6"},
        {{a, stop, a}, "Play time 0:01.3"},
        {{a, off, endless, a}, "Play time 0:00.8, then N2 repeats endlessly"},
        {{endless}, "Play time 0:00.0, then N0 repeats endlessly"},
        {{slow}, "Play time 0:03.0"},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (int i = 0; i < c.Entries.size(); ++i)
            names << QStringLiteral("N%1").arg(i);
        EXPECT_EQ(PlayTotalText(PlayTotalOf(c.Entries), names).toStdString(), c.Text);
    }
    EXPECT_EQ(EntryPlayMilliseconds(endless), 2000); // one pass
}

TEST(PlayListSummary, CheckResultAndFindingsOfAFile) {
    EXPECT_EQ(CheckResultText(nullptr).toStdString(), "Check: not run");
    CheckReport report;
    EXPECT_EQ(CheckResultText(&report).toStdString(), "Check: no findings");
    report.Findings = {{FindingSeverity::Error, 1, "A.TP2", "is missing"},
                       {FindingSeverity::Error, 2, "b.tp2", "is empty"},
                       {FindingSeverity::Warning, 2, "B.TP2", "stray bytes"},
                       {FindingSeverity::Note, 0, "B.TP2", "not listed"}};
    EXPECT_EQ(CheckResultText(&report).toStdString(), "Check: 2 errors, 1 warning, 1 note");
    // Only findings about an entry, its name compared ignoring case.
    const QVector<Finding> found = FindingsOfFile(report, QStringLiteral("B.TP2"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].Text.toStdString(), "is empty");
    EXPECT_EQ(found[1].Text.toStdString(), "stray bytes");
}
