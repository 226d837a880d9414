/*
 * Checks the player configuration helpers against literal INI text. WriteConfig turns ConfigParams
 * and ConfigRow lists into the PARAMETER, PLAYER and CUSTOM sections, and the tests compare the
 * result byte for byte or through IniImage queries. ConfigReader reads a parsed IniImage back, and
 * one test feeds what it reads into WriteConfig again. The comma-field, integer and entry-name
 * helpers are checked with case tables. ErrorOf turns a thrown KelvornError into its message, so a
 * failing case can be compared like any other value.
 */
#include "workspace/IniFile.h"
#include "workspace/PlayerConfig.h"

#include "model/Errors.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a ConfigRow from Latin-1 texts in the order caption, frames, loops, brightness, stop and
// enabled; the four colour values are zero unless given.
ConfigRow Row(const char* caption, const char* frames, const char* loops, const char* bright,
              const char* stop, bool enabled, std::array<int, 4> colors = {0, 0, 0, 0}) {
    return ConfigRow{QString::fromLatin1(caption),
                     QString::fromLatin1(frames),
                     QString::fromLatin1(loops),
                     QString::fromLatin1(bright),
                     QString::fromLatin1(stop),
                     enabled,
                     colors};
}

// Port COM3, colour order 0, 60 LEDs and autostart on, which the written file shows as
// ComPort=COM3, ColorOrder=0, LedCount=60 and autostart=1.
const ConfigParams ExampleParams{QStringLiteral("COM3"), 0, 60, true};

// Covers both kinds of row: an enabled one with colours and "NO", and a disabled one with default
// colours and "YES".
QVector<ConfigRow> ExampleRows() {
    return {Row("ANIM01.TP2", "25", "0", "100%", "NO", true, {4095, 3840, 240, 15}),
            Row("RAIN.TP2", "10", "3", "50%", "YES", false)};
}

// The message of the KelvornError `f` throws, or "(no error)".
template <class F> QString ErrorOf(F&& f) {
    // Only KelvornError is caught; any other exception leaves the lambda and fails the test.
    try {
        f();
    } catch (const KelvornError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// Every line ends in CR LF and each section ends with a blank line. The disabled second row is
// written as "_file_02", and its zero colours still get a colors_02 line. A value holds name,
// frames, loops, stop ("NO" 0, "YES" 1) and brightness with its "%" dropped, for example
// "RAIN.TP2,10,3,1,50".
TEST(WriteConfig, NewFileIsByteExact) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_CONFIG_"));
    IniFile ini(IniFile::TextEncoding::Latin1, false, false);
    ini.Open(path);
    // The edit goes through Update's callback, which receives the file's IniImage; Save then
    // writes it to the path given to Open.
    ini.Update([](IniImage& image) { WriteConfig(image, ExampleParams, ExampleRows()); });
    ASSERT_TRUE(ini.Save()) << ini.ErrorString().toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("[PARAMETER]\r\n"
                                          "ComPort=COM3\r\n"
                                          "ColorOrder=0\r\n"
                                          "LedCount=60\r\n"
                                          "\r\n"
                                          "[PLAYER]\r\n"
                                          "autostart=1\r\n"
                                          "file_01=ANIM01.TP2,25,0,0,100\r\n"
                                          "_file_02=RAIN.TP2,10,3,1,50\r\n"
                                          "\r\n"
                                          "[CUSTOM]\r\n"
                                          "colors_01=4095,3840,240,15\r\n"
                                          "colors_02=0,0,0,0\r\n"
                                          "\r\n"));
}

// Section names match ignoring case. The existing "[parameter]" keeps its place, its name and its
// unknown key Baud, gets new values, and has the missing ColorOrder appended. The old player
// section, including file_02, is removed, and PLAYER and CUSTOM are written anew in upper case at
// the end.
TEST(WriteConfig, KeepsOtherSectionsAndRewritesPlayerAndCustomAtTheEnd) {
    // "[Customx]" only starts like CUSTOM: it is another section and stays.
    IniImage ini =
        IniImage::Parse(QStringLiteral("[General]\r\nfoo=bar\r\n"
                                       "[player]\r\nautostart=1\r\nfile_01=OLD.TP2,1,1,1,1\r\n"
                                       "file_02=GONE.TP2,1,1,1,1\r\n"
                                       "[parameter]\r\nComPort=COM1\r\nBaud=9600\r\nLedCount=10\r\n"
                                       "[Customx]\r\ncolors_09=1,1,1,1\r\n"
                                       "[Tail]\r\nx=1\r\n"));
    // ColorOrder -1 and LedCount 256 are written as given, without range checks; "0%" becomes 0
    // and "YES" becomes 1, giving "A.TP2,50,255,1,0".
    WriteConfig(ini, ConfigParams{QStringLiteral("COM7"), -1, 256, false},
                {Row("A.TP2", "50", "255", "0%", "YES", true, {1, 2, 3, 4})});
    EXPECT_EQ(ini.ToText(), QStringLiteral("[General]\r\nfoo=bar\r\n\r\n"
                                           "[parameter]\r\nComPort=COM7\r\nBaud=9600\r\nLedCount=256\r\n"
                                           "ColorOrder=-1\r\n\r\n"
                                           "[Customx]\r\ncolors_09=1,1,1,1\r\n\r\n"
                                           "[Tail]\r\nx=1\r\n\r\n"
                                           "[PLAYER]\r\nautostart=0\r\nfile_01=A.TP2,50,255,1,0\r\n\r\n"
                                           "[CUSTOM]\r\ncolors_01=1,2,3,4\r\n\r\n"));

    // No rows: PLAYER holds only autostart and there is no CUSTOM section.
    WriteConfig(ini, ExampleParams, {});
    // A second write on the same image leaves PLAYER last and, with no rows, drops CUSTOM
    // altogether.
    EXPECT_EQ(ini.Sections(),
              QStringList({QStringLiteral("General"), QStringLiteral("parameter"), QStringLiteral("Customx"),
                           QStringLiteral("Tail"), QStringLiteral("PLAYER")}));
    EXPECT_EQ(ini.SectionKeys(QStringLiteral("PLAYER")), QStringList({QStringLiteral("autostart")}));
}

// Numbers get at least two digits and are never cut: 100 gives "colors_100". A disabled entry gets
// a leading "_".
TEST(WriteConfig, KeysAndValuesFromRowTexts) {
    EXPECT_EQ(EntryKey(1, true), QStringLiteral("file_01"));
    EXPECT_EQ(EntryKey(10, false), QStringLiteral("_file_10"));
    EXPECT_EQ(ColorsKey(1), QStringLiteral("colors_01"));
    EXPECT_EQ(ColorsKey(100), QStringLiteral("colors_100"));
    struct Case {
        ConfigRow row;
        const char* value;
    };
    // Only the exact text "YES" means stop, so "yes" gives 0. Brightness is the text before the
    // first "%", so "7%x%" gives 7, and "80" with no "%" leaves the field empty.
    const Case cases[] = {
        {Row("A.TP2", "25", "0", "100%", "YES", true), "A.TP2,25,0,1,100"},
        {Row("A.TP2", "25", "0", "7%x%", "yes", true), "A.TP2,25,0,0,7"},
        {Row("A.TP2", "25", "0", "80", "NO", true), "A.TP2,25,0,0,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryValue(c.row), QString::fromLatin1(c.value)) << c.value;
}

// FieldCount counts the fields before the first empty one and ignores a trailing comma: "1,2,,4"
// gives 2 and ",1,2,3,4" gives 0, while " , " gives 2 because a space is not empty. Field is
// indexed from zero and counts an empty field too, so Field(",1,2,3,4", 4) is "4", and a field
// past the end is empty.
TEST(FieldHelpers, FieldAndFieldCount) {
    struct Case {
        const char* text;
        int count;
        const char* field1;
        const char* field4;
    };
    const Case cases[] = {
        {"1,2,3,4", 4, "2", ""},   {"1,2,3,4,", 4, "2", ""}, {"1,2,,4", 2, "2", ""},
        {",1,2,3,4", 0, "1", "4"}, {"", 0, "", ""},          {"1,2,3,4,5", 5, "2", "5"},
        {"A.TP2", 1, "", ""},      {" , ", 2, " ", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FieldCount(text), c.count) << c.text;
        EXPECT_EQ(Field(text, 1), QString::fromLatin1(c.field1)) << c.text;
        EXPECT_EQ(Field(text, 4), QString::fromLatin1(c.field4)) << c.text;
    }
    EXPECT_EQ(Field(QStringLiteral("a,b"), 0), QStringLiteral("a"));
    EXPECT_EQ(Field(QStringLiteral("a,b"), -1), QString());
}

// ParseInt takes leading spaces, a sign, and "$" or "0x" hex, so "$1F" is 31. It refuses trailing
// spaces, a decimal point, a lone sign and anything outside int, while INT_MIN itself is accepted.
// StrToIntDef returns the default where ParseInt fails, and StrToIntStrict throws a message
// quoting the text.
TEST(IntText, StrictAndLenientConversion) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+5", 5},
        {"  7", 7},
        {"7 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$1F", 31},
        {"0x10", 16},
        {"1.5", std::nullopt},
        {"x", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ParseInt(text), c.value) << c.text;
        // -77 is not the value of any case, so a fallback cannot pass by matching a parsed number.
        EXPECT_EQ(StrToIntDef(text, -77), c.value.value_or(-77)) << c.text;
        if (c.value)
            EXPECT_EQ(StrToIntStrict(text), *c.value) << c.text;
        else
            EXPECT_EQ(ErrorOf([&] { StrToIntStrict(text); }),
                      QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// Section and key names match ignoring case, and ComPort is trimmed. With no file the defaults are
// an empty port, order 0, 16 LEDs and autostart on. An empty number gives 0, but text that is not
// a number throws. Autostart stays on for an empty value, "no" and "00"; in these cases only "0"
// turns it off.
TEST(ConfigReader, GlobalValues) {
    struct Case {
        const char* file;
        const char* comPort;
        int colorOrder; // -99: throws
        int ledCount;   // -99: throws
        bool autostart;
    };
    const Case cases[] = {
        {"", "", 0, 16, true},
        {"[parameter]\ncomport= ttyUSB0 \nCOLORORDER=1\nledcount=300\n[player]\nAUTOSTART=0\n", "ttyUSB0", 1,
         300, false},
        {"[PARAMETER]\nColorOrder=\nLedCount=\n[PLAYER]\nautostart=\n", "", 0, 0, true},
        {"[PARAMETER]\nColorOrder=GRB\nLedCount=sixty\n[PLAYER]\nautostart=no\n", "", -99, -99, true},
        {"[PARAMETER]\nColorOrder=7\nLedCount=-3\n[PLAYER]\nautostart=00\n", "", 7, -3, true},
    };
    for (const Case& c : cases) {
        const IniImage ini = IniImage::Parse(QString::fromLatin1(c.file));
        const ConfigReader reader(ini);
        EXPECT_EQ(reader.ComPort(), QString::fromLatin1(c.comPort)) << c.file;
        if (c.colorOrder == -99)
            EXPECT_EQ(ErrorOf([&] { reader.ColorOrder(); }),
                      QStringLiteral("'GRB' is not a valid integer value"));
        else
            EXPECT_EQ(reader.ColorOrder(), c.colorOrder) << c.file;
        if (c.ledCount == -99)
            EXPECT_EQ(ErrorOf([&] { reader.LedCount(); }),
                      QStringLiteral("'sixty' is not a valid integer value"));
        else
            EXPECT_EQ(reader.LedCount(), c.ledCount) << c.file;
        EXPECT_EQ(reader.Autostart(), c.autostart) << c.file;
    }
}

// Entries come back in file order under the keys "file_NN", "_file_NN" and "xfile_NN". "FILE_01"
// and "myfile_01" are not entries, and a repeated key keeps its first value. Missing fields give
// 25 fps, 0 loops, stop on and brightness 0. A field that is not a number takes its default ("x"
// gives 25 and "1.5" gives 0), while -1 loops is kept. Stop is off only for "0". An empty value
// still makes an entry with an empty name.
TEST(ConfigReader, EntriesInFileOrderWithLenientFields) {
    const IniImage ini = IniImage::Parse(QStringLiteral("[PLAYER]\r\n"
                                                        "file_07=SEVEN.TP2,30,2,0,90\r\n"
                                                        "autostart=1\r\n"
                                                        "file_05=A.TP2,12\r\n"
                                                        "xfile_01=B.TP2,25,0,0,80\r\n"
                                                        "_file_02=C.TP2,x,-1,no,1.5\r\n"
                                                        "FILE_01=NOT.TP2\r\n"
                                                        "myfile_01=NOT.TP2\r\n"
                                                        "file_07=DUPLICATE.TP2\r\n"
                                                        "file_03=\r\n"));
    const ConfigReader reader(ini);
    EXPECT_EQ(reader.PlayerKeys().size(), 8); // the second file_07 counts once
    struct Expected {
        const char* key;
        const char* name;
        int fps, loops;
        bool stop;
        int bright;
        bool enabled;
    };
    const Expected expected[] = {
        {"file_07", "SEVEN.TP2", 30, 2, false, 90, true},
        {"file_05", "A.TP2", 12, 0, true, 0, true},
        {"xfile_01", "B.TP2", 25, 0, false, 80, true},
        {"_file_02", "C.TP2", 25, -1, true, 0, false},
        {"file_03", "", 25, 0, true, 0, true},
    };
    const QStringList keys = reader.EntryKeys();
    ASSERT_EQ(keys.size(), std::size(expected));
    // The rows are rebuilt from what was read, in the texts a ConfigRow holds, so that WriteConfig
    // can write them back.
    QVector<ConfigRow> rows;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        ASSERT_EQ(keys[qsizetype(i)], QString::fromLatin1(e.key));
        const FileInfo info = reader.Entry(keys[qsizetype(i)]);
        EXPECT_EQ(info.FileName, QString::fromLatin1(e.name)) << e.key;
        EXPECT_EQ(info.FramesPerSec, e.fps) << e.key;
        EXPECT_EQ(info.Loops, e.loops) << e.key;
        EXPECT_EQ(info.StopAtEnd, e.stop) << e.key;
        EXPECT_EQ(info.Brightness, e.bright) << e.key;
        EXPECT_EQ(info.Enabled, e.enabled) << e.key;
        // The reader fills in no file path for an entry; only the name from the value is set.
        EXPECT_TRUE(info.FilePath.isEmpty());
        rows.append(ConfigRow{info.FileName,
                              QString::number(info.FramesPerSec),
                              QString::number(info.Loops),
                              QString::number(info.Brightness) + u'%',
                              info.StopAtEnd ? QStringLiteral("YES") : QStringLiteral("NO"),
                              info.Enabled,
                              {0, 0, 0, 0}});
    }
    // Saving renumbers in list order.
    IniImage out;
    // The keys are renumbered from the row positions and the old numbers are dropped: xfile_01
    // becomes file_03, _file_02 becomes _file_04 and file_03 becomes file_05.
    WriteConfig(out, ExampleParams, rows);
    EXPECT_EQ(
        out.SectionKeys(QStringLiteral("PLAYER")),
        QStringList({QStringLiteral("autostart"), QStringLiteral("file_01"), QStringLiteral("file_02"),
                     QStringLiteral("file_03"), QStringLiteral("_file_04"), QStringLiteral("file_05")}));
    // The fully given first entry is written back exactly as it was read.
    EXPECT_EQ(out.ReadString(QStringLiteral("PLAYER"), QStringLiteral("file_01"), QString()),
              QStringLiteral("SEVEN.TP2,30,2,0,90"));
}

// The colours key uses the digits after the entry key's prefix as they stand, so "xfile_3" looks
// up "colors_3" with no padding added. Exactly four fields by FieldCount are needed, and a
// trailing comma is allowed. An empty field, three or five fields, or a missing key gives nullopt,
// but four fields with a non-number throw.
TEST(ConfigReader, ColoursNeedExactlyFourFields) {
    struct Case {
        const char* entryKey;
        const char* custom;
        std::optional<std::array<int, 4>> colors;
        const char* error;
    };
    const Case cases[] = {
        {"file_01", "colors_01=4095,3840,240,15", std::array{4095, 3840, 240, 15}, nullptr},
        {"_file_02", "colors_02=1,2,3,4,", std::array{1, 2, 3, 4}, nullptr},
        {"xfile_3", "colors_3=5,6,7,8", std::array{5, 6, 7, 8}, nullptr},
        {"file_01", "colors_01=1,2,,4", std::nullopt, nullptr},
        {"file_01", "colors_01=1,2,3", std::nullopt, nullptr},
        {"file_01", "colors_01=1,2,3,4,5", std::nullopt, nullptr},
        {"file_01", "colors_02=1,2,3,4", std::nullopt, nullptr},
        {"file_01", "colors_01=1,2,x,4", std::nullopt, "'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        const IniImage ini = IniImage::Parse(QStringLiteral("[CUSTOM]\n") + QString::fromLatin1(c.custom));
        const ConfigReader reader(ini);
        const QString key = QString::fromLatin1(c.entryKey);
        if (c.error)
            EXPECT_EQ(ErrorOf([&] { reader.Colors(key); }), QString::fromLatin1(c.error)) << c.custom;
        else
            EXPECT_EQ(reader.Colors(key), c.colors) << c.custom;
    }
}

// Empty names, "." and "..", and names holding "/" or "\" are refused; "..TP2" passes because it
// is not made only of dots.
TEST(IsPlainFileName, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"ANIM01.TP2", true}, {"..TP2", true},    {"", false},          {".", false},           {"..", false},
        {"../x.TP2", false},  {"a/b.TP2", false}, {"..\\x.TP2", false}, {"/etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(QString::fromLatin1(c.name)), c.plain) << c.name;
}

// EntryNameIgnoringCase gives the upper-case form only when that form would be a valid name. "ı"
// upper-cases to "I", yet both functions refuse it because the name as typed holds a character
// outside A to Z.
TEST(EntryName, OneRuleForEveryWayAnEntryIsAdded) {
    struct Case {
        QString name;
        bool valid;
        QString ignoringCase; // the entry that names the same file, empty when none
        const char* reason;   // part of the problem
    };
    const Case cases[] = {
        {QStringLiteral("ANIM01.TP2"), true, QStringLiteral("ANIM01.TP2"), ""},
        {QStringLiteral("ABCDEFGH.TP2"), true, QStringLiteral("ABCDEFGH.TP2"), ""},
        {QStringLiteral("c.TP2"), false, QStringLiteral("C.TP2"), "not upper case"},
        {QStringLiteral("RAIN.tp2"), false, QStringLiteral("RAIN.TP2"), "not upper case"},
        {QStringLiteral("ABCDEFGHI.TP2"), false, QString(), "9 characters"},
        {QStringLiteral(".TP2"), false, QString(), "no name"},
        {QStringLiteral("RAIN.BIN"), false, QString(), "does not end in"},
        {QStringLiteral("RAIN"), false, QString(), "does not end in"},
        {QStringLiteral("A B.TP2"), false, QString(), "holds \" \""},
        {QStringLiteral("A.B.TP2"), false, QString(), "holds \".\""},
        {QStringLiteral("CAF\u00c9.TP2"), false, QString(), "holds \"\u00c9\""},       // Latin-1, not A to Z
        {QStringLiteral("\u0131.TP2"), false, QString(), "holds"},                     // upper-cases to "I"
        {QStringLiteral("A\U0001F600.TP2"), false, QString(), "holds \"\U0001F600\""}, // outside Latin-1
    };
    for (const Case& c : cases) {
        const QString problem = EntryNameProblem(c.name);
        EXPECT_EQ(problem.isEmpty(), c.valid) << qPrintable(c.name) << ": " << qPrintable(problem);
        // An empty reason is contained in any text, so valid names pass this check with an empty
        // problem.
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << qPrintable(problem);
        EXPECT_EQ(EntryNameIgnoringCase(c.name), c.ignoringCase) << qPrintable(c.name);
    }
}

// The file name is upper-cased, characters an entry name cannot hold are dropped, and the stem is
// cut to eight characters. While the result is taken, a digit replaces the last character or is
// appended to a shorter stem: LONGNAME and LONGNAM1 are taken, so LONGNAM2 is proposed. A stem
// with nothing left becomes ENTRY, which is taken here, so ENTRY1 is proposed. ".hidden" has no
// ".tp2" ending, so its whole text is kept as the stem.
TEST(EntryName, ProposedNamesAreValidAndFree) {
    const QStringList taken = {QStringLiteral("LONGNAME.TP2"), QStringLiteral("LONGNAM1.TP2"),
                               QStringLiteral("ENTRY.TP2")};
    const auto isTaken = [&](const QString& name) { return taken.contains(name, Qt::CaseInsensitive); };
    struct Case {
        QString file;
        QString proposed;
    };
    const Case cases[] = {
        {QStringLiteral("caf\u00e9 2.tp2"), QStringLiteral("CAF2.TP2")},
        {QStringLiteral("longname12.tp2"), QStringLiteral("LONGNAM2.TP2")},
        {QStringLiteral("\u706b.TP2"), QStringLiteral("ENTRY1.TP2")},
        {QStringLiteral("v1.2.tp2"), QStringLiteral("V12.TP2")},
        {QStringLiteral(".hidden"), QStringLiteral("HIDDEN.TP2")},
    };
    for (const Case& c : cases) {
        const QString name = ProposedEntryName(c.file, isTaken);
        EXPECT_EQ(name, c.proposed) << qPrintable(c.file);
        EXPECT_TRUE(EntryNameProblem(name).isEmpty()) << qPrintable(name);
    }
}
