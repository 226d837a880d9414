#include "workspace/SettingsName.h"

#include <gtest/gtest.h>

TEST(SettingsFileName, TakesThePathUpToTheFirstUnderscore) {
    struct Case {
        const char* exe;
        const char* ini;
    };
    const Case cases[] = {
        {"C:\\A_B\\prog_1.exe", "C:\\A.ini"},
        {"C:\\Tools\\Kelvorn_14.exe", "C:\\Tools\\Kelvorn.ini"},
        {"C:\\Tools\\Kelvorn.exe", ".ini"},
        {"/opt/kelvorn/kelvorn_editor", "/opt/kelvorn/kelvorn.ini"},
        {"/home/my_user/bin/kelvorn_editor", "/home/my.ini"},
        {"/usr/bin/kelvorn", ".ini"},
        {"_x", ".ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFileName(QString::fromUtf8(c.exe)), QString::fromUtf8(c.ini)) << c.exe;
}
