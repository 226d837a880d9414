/*
 * Tests the INI text model and its file-backed wrapper. IniImage parses text into sections of
 * ordered key lines, looks names up without regard to case, and writes text back with CRLF endings
 * and a blank line after each section. IniFile holds such an image for one path and loads it on
 * Open. It saves in the chosen encoding either on Save or after each write, depending on its
 * flags. The file tests cover reloading after another program changed the file, refusing to
 * overwrite such a change unless told to, and reporting failed saves while the old file stays as
 * it was.
 */
#include "workspace/IniFile.h"
#include "workspace/IniImage.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {} // namespace

TEST(IniImage, ParsesByTheReadingRules) {
    // The text mixes CRLF, lone CR and lone LF line ends, and puts a key before any section
    // header.
    const QString text = QStringLiteral("orphan=1\r\n"
                                        "; comment\n"
                                        "  [ Alpha ]  \r\n"
                                        "\tkey one = value = with equals \r\n"
                                        "\r\n"
                                        "  ;key=skipped\n"
                                        "Dup=first\r"
                                        "dup=second\n"
                                        "bare line\n"
                                        "=empty key\n"
                                        "[beta]\n"
                                        "x=\n");
    const IniImage ini = IniImage::Parse(text);
    // Section names are trimmed, including spaces inside the brackets, and keep the case they were
    // written in.
    EXPECT_EQ(ini.Sections(), QStringList({QStringLiteral("Alpha"), QStringLiteral("beta")}));
    // Section and key are matched ignoring case, and key and value are trimmed. Only the first '='
    // splits the line, so the value keeps its later '=' signs.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ALPHA"), QStringLiteral("KEY ONE"), QString()),
              QStringLiteral("value = with equals"));
    // When "Dup" and "dup" share a section, the first line wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("alpha"), QStringLiteral("DUP"), QString()),
              QStringLiteral("first"));
    // Each key is listed once, ignoring case, in first-seen order. "dup" is hidden by "Dup", "bare
    // line" has no '=' and is no key, and "=empty key" gives the empty key.
    EXPECT_EQ(ini.SectionKeys(QStringLiteral("alpha")),
              QStringList({QStringLiteral("key one"), QStringLiteral("Dup"), QString()}));
    // A key that exists with an empty value returns the empty string, not the default. Only a
    // missing key, as in the next check, yields the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Beta"), QStringLiteral("x"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Beta"), QStringLiteral("y"), QStringLiteral("def")),
              QStringLiteral("def"));
    // "orphan" came before any section header, so no section holds it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("none"), QStringLiteral("orphan"), QStringLiteral("def")),
              QStringLiteral("def"));
    // Comments and lines before the first section are gone; everything else is written back in order.
    EXPECT_EQ(ini.ToText(),
              QStringLiteral("[Alpha]\r\nkey one=value = with equals\r\nDup=first\r\n"
                             "dup=second\r\nbare line\r\n=empty key\r\n\r\n[beta]\r\nx=\r\n\r\n"));
    // Parsing the written text again gives the same text, so a load and save round trip is stable.
    EXPECT_EQ(IniImage::Parse(ini.ToText()).ToText(), ini.ToText());
}

// WriteString replaces the first matching line in place, appends new keys at the end of their
// section and appends new sections at the end of the text.
TEST(IniImage, WritesInPlaceAppendsKeysAndSections) {
    IniImage ini = IniImage::Parse(QStringLiteral("[A]\na=1\nb=2\nB=3\n[C]\nc=1\n"));
    // "a" and "B" match "[A]" and "b" ignoring case, so "b=2" becomes "b=20" and keeps its
    // spelling, while "B=3" is untouched.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("B"),
                    QStringLiteral("20")); // first of the duplicates
    ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("x"));
    ini.WriteString(QStringLiteral("D"), QStringLiteral("d"), QStringLiteral("y"));
    // An empty value keeps the key as "c=" instead of removing it.
    ini.WriteString(QStringLiteral("c"), QStringLiteral("c"), QString());
    EXPECT_EQ(ini.ToText(), QStringLiteral("[A]\r\na=1\r\nb=20\r\nB=3\r\nnew=x\r\n\r\n"
                                           "[C]\r\nc=\r\n\r\n[D]\r\nd=y\r\n\r\n"));
    EXPECT_EQ(ini.SectionKeys(QStringLiteral("A")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new")}));
}

// Names compare whole and without case: "[PLAYER]" and "[player]" go, while "[PLAYERS]" stays.
TEST(IniImage, ErasesEverySectionOfTheNameIgnoringCaseButNoLongerName) {
    IniImage ini = IniImage::Parse(
        QStringLiteral("[PLAYER]\na=1\n[KEEP]\nk=1\n[PLAYERS]\nb=1\n[player]\nc=1\n[CUSTOM]\nd=1\n"));
    ini.EraseSection(QStringLiteral("Player"));
    EXPECT_EQ(ini.Sections(),
              QStringList({QStringLiteral("KEEP"), QStringLiteral("PLAYERS"), QStringLiteral("CUSTOM")}));
}

// Open on a missing path gives an empty image. With both flags false, writes stay in memory until
// Save.
TEST(IniFile, MissingFileIsEmptyAndSaveCreatesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/deeper/_CONFIG_"));
    IniFile ini(IniFile::TextEncoding::Latin1, false, false);
    ini.Open(path);
    EXPECT_TRUE(ini.Image().IsEmpty());
    // In Latin-1, U+00E9 is saved as the single byte 0xE9.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("name"), QString(QChar(0xE9)));
    EXPECT_FALSE(QFile::exists(path)) << "no flush without AutoFlush";
    // A plain Save does not create missing folders; Save(true) creates "sub/deeper".
    EXPECT_FALSE(ini.Save()) << "folder missing and not asked to create it";
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    ASSERT_TRUE(ini.Save(true)) << ini.ErrorString().toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("[S]\r\nname=\xE9\r\n\r\n"));
}

TEST(IniFile, AutoFlushWritesEachChangeAndReloadsExternalEdits) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvorn.ini"));
    // The file starts with a UTF-8 byte order mark and uses LF endings, and "\xC3\xA4" decodes to
    // U+00E4.
    EXPECT_TRUE(WriteBytes(path, QByteArray("\xEF\xBB\xBF[CONFIG]\nWorkSpace=/home/\xC3\xA4\n")));
    IniFile ini(IniFile::TextEncoding::Utf8, true, true);
    ini.Open(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("config"), QStringLiteral("workspace"), QString()),
              QStringLiteral("/home/") + QChar(0xE4));

    // Each write is saved at once; the byte order mark is not written back and the line ends
    // become CRLF.
    ini.WriteString(QStringLiteral("CONFIG"), QStringLiteral("Version"), QStringLiteral("14"));
    EXPECT_EQ(ReadBytes(path), QByteArray("[CONFIG]\r\nWorkSpace=/home/\xC3\xA4\r\nVersion=14\r\n\r\n"));

    // Another program rewrites the file: the next read and write see its content.
    EXPECT_TRUE(WriteBytes(path, QByteArray("[Other]\r\nk=v\r\n")));
    // The test relies on the moved modification time to make the rewritten file count as changed
    // since it was last seen.
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    // The write lands in the reloaded image, so "[Other]" survives and "[CONFIG]" is appended
    // anew.
    ini.WriteString(QStringLiteral("CONFIG"), QStringLiteral("WorkSpace"), QString());
    EXPECT_EQ(ReadBytes(path), QByteArray("[Other]\r\nk=v\r\n\r\n[CONFIG]\r\nWorkSpace=\r\n\r\n"));
}

// Without reload the opened image is the one written back, but never silently over a file another
// program changed meanwhile: Save refuses until told to overwrite.
TEST(IniFile, WithoutReloadTheOpenedImageIsWrittenBackOnlyWhenTold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_CONFIG_"));
    EXPECT_TRUE(WriteBytes(path, QByteArray("[PARAMETER]\r\nLedCount=60\r\n")));
    IniFile ini(IniFile::TextEncoding::Latin1, false, false);
    ini.Open(path);
    EXPECT_TRUE(WriteBytes(path, QByteArray("[Foreign]\r\nx=1\r\n")));
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    // This write goes into the image read at Open, which still holds "LedCount=60".
    ini.WriteString(QStringLiteral("PARAMETER"), QStringLiteral("ComPort"), QStringLiteral("ttyUSB0"));
    // Save refuses and names the file in ErrorString, and the foreign content stays on disk.
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(ini.ChangedOnDisk());
    EXPECT_TRUE(ini.ErrorString().contains(QLatin1String("_CONFIG_ was changed on disk")));
    EXPECT_EQ(ReadBytes(path), QByteArray("[Foreign]\r\nx=1\r\n"));
    // The second argument forces the write. The result is the opened image plus the new key, so
    // "[Foreign]" is gone.
    ASSERT_TRUE(ini.Save(false, true));
    EXPECT_EQ(ReadBytes(path), QByteArray("[PARAMETER]\r\nLedCount=60\r\nComPort=ttyUSB0\r\n\r\n"));
    // Our own write is no change behind our back.
    ini.WriteString(QStringLiteral("PARAMETER"), QStringLiteral("LedCount"), QStringLiteral("8"));
    // After its own save, a plain Save succeeds again.
    EXPECT_TRUE(ini.Save());
}

TEST(IniFile, SaveFailureIsReportedAndOldFileKept) {
    QTemporaryDir dir;
    // A regular file where a folder is needed, and a folder where the file should be.
    const QString blocker = dir.filePath(QStringLiteral("plain"));
    EXPECT_TRUE(WriteBytes(blocker, QByteArray("keep")));
    const QString folderAtTarget = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(folderAtTarget));
    // Both paths fail with either flag: creating folders cannot turn the regular file "plain" into
    // a folder, and the folder at the target cannot be replaced by a file.
    for (const QString& path : {blocker + QStringLiteral("/_CONFIG_"), folderAtTarget}) {
        for (const bool createFolder : {false, true}) {
            IniFile ini(IniFile::TextEncoding::Latin1, false, false);
            ini.Open(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
            EXPECT_FALSE(ini.Save(createFolder)) << path.toStdString();
            EXPECT_FALSE(ini.ErrorString().isEmpty()) << path.toStdString();
        }
    }
    EXPECT_EQ(ReadBytes(blocker), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(folderAtTarget).isDir());

    // AutoFlush swallows the failure; the image still holds the value.
    IniFile settings(IniFile::TextEncoding::Utf8, true, true);
    settings.Open(blocker + QStringLiteral("/Kelvorn.ini"));
    // The flush fails because "plain" is a file, yet the image keeps the value and ErrorString
    // holds the reason.
    settings.WriteString(QStringLiteral("CONFIG"), QStringLiteral("Version"), QStringLiteral("14"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("CONFIG"), QStringLiteral("Version"), QString()),
              QStringLiteral("14"));
    EXPECT_FALSE(settings.ErrorString().isEmpty());
}
