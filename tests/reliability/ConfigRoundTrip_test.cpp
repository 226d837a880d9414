/*
 * Checks that a player configuration survives a write and a fresh read. The input text is parsed
 * and read into a PlayList, and each entry is rebuilt as a ConfigRow. The rows are written back
 * with WriteConfig, then the resulting text is parsed and read again. Entries and colours are
 * compared by index, so both reads must yield them in the same order.
 */
#include "workspace/IniImage.h"
#include "workspace/PlayerConfig.h"

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

namespace {

struct PlayList {
    QVector<FileInfo> Entries;
    QVector<std::array<int, 4>> Colors;
};

PlayList Read(const IniImage& ini) {
    const ConfigReader reader(ini);
    PlayList list;
    for (const QString& key : reader.EntryKeys()) {
        list.Entries.append(reader.Entry(key));
        // Keeps Colors parallel to Entries: one element per key, with a value-initialised array
        // when the key has no colours, so index i pairs the two.
        list.Colors.append(reader.Colors(key).value_or(std::array<int, 4>{}));
    }
    return list;
}

} // namespace

// Configurations that once came back from a save with more or other entries than were read.
TEST(ConfigRoundTrip, SavedPlayListReadsBackUnchanged) {
    const char* inputs[] = {
        // A play list section spelt in another case survived the rewrite, and its stale keys
        // came back as extra entries.
        "[pLAYER]\r\nautostart=0\r\nfile_07=B.TP2,12\r\n_file_02=A.TP2,25,0,0,80\r\n"
        "[custom]\r\ncolors_07=1,2,3,4\r\n[PLAYER]\r\nfile_09=C.TP2\r\n",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        IniImage ini = IniImage::Parse(QString::fromLatin1(input));
        const PlayList before = Read(ini);
        QVector<ConfigRow> rows;
        for (int i = 0; i < before.Entries.size(); ++i) {
            const FileInfo& e = before.Entries[i];
            // Rebuilds the row in text form: Brightness gets a '%' suffix and StopAtEnd becomes
            // YES or NO.
            rows.append(ConfigRow{e.FileName, QString::number(e.FramesPerSec), QString::number(e.Loops),
                                  QString::number(e.Brightness) + u'%',
                                  e.StopAtEnd ? QStringLiteral("YES") : QStringLiteral("NO"), e.Enabled,
                                  before.Colors[i]});
        }
        // Writes into the image parsed from the input, not a fresh one, so whatever the write
        // leaves of the input's other sections is read back too.
        WriteConfig(ini, ConfigParams{}, rows);
        const PlayList after = Read(IniImage::Parse(ini.ToText()));
        // ASSERT ends the case before the loop below indexes past a shorter list, for example when
        // stale keys come back as extra entries.
        ASSERT_EQ(after.Entries.size(), before.Entries.size());
        for (int i = 0; i < before.Entries.size(); ++i) {
            EXPECT_EQ(after.Entries[i].FileName, before.Entries[i].FileName);
            EXPECT_EQ(after.Entries[i].FramesPerSec, before.Entries[i].FramesPerSec);
            EXPECT_EQ(after.Entries[i].Loops, before.Entries[i].Loops);
            EXPECT_EQ(after.Entries[i].StopAtEnd, before.Entries[i].StopAtEnd);
            EXPECT_EQ(after.Entries[i].Brightness, before.Entries[i].Brightness);
            EXPECT_EQ(after.Entries[i].Enabled, before.Entries[i].Enabled);
            EXPECT_EQ(after.Colors[i], before.Colors[i]);
        }
    }
}
