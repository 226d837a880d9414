#include "workspace/CardCheck.h"
#include "workspace/DemoWorkspace.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The demo is what a new user sees first: the player must take it as it is, without a single
// finding, and writing it again over itself gives the same card.
TEST(DemoWorkspace, PassesTheCardCheckWithoutFindings) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.filePath(QStringLiteral("kelvorn/demo"));
    for (int pass = 0; pass < 2; ++pass) {
        WriteDemoWorkspace(folder);
        const CheckReport report = CheckWorkspace(folder);
        for (const Finding& finding : report.Findings)
            ADD_FAILURE() << SeverityName(finding.Severity).toStdString() << " " << finding.File.toStdString()
                          << ": " << finding.Text.toStdString();
        ASSERT_EQ(report.Entries.size(), DemoFileNames().size());
        for (int i = 0; i < report.Entries.size(); ++i) {
            EXPECT_EQ(report.Entries[i].FileName, DemoFileNames()[i]);
            EXPECT_TRUE(report.Entries[i].Enabled);
            EXPECT_GT(report.Entries[i].Frames, 1);
            EXPECT_TRUE(IsShortFileName(report.Entries[i].FileName));
        }
        EXPECT_EQ(report.UnlistedBytes, 0);
        EXPECT_NE(report.PlayEnd, EndOfPlay::Nothing);
    }
    // Nothing but the card's files: no temporary file left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), DemoFileNames().size() + 1);
}
