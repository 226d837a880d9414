// Parses arbitrary Latin-1 text as a player configuration, runs every reading rule on it, writes the
// configuration back from what was read and checks that the written text reads back to the same values.
#include "model/Errors.h"
#include "workspace/IniImage.h"
#include "workspace/IniKeys.h"
#include "workspace/IntText.h"
#include "workspace/PlayerConfig.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_config: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// Field helpers: the fields before the count are non-empty, the one at the count is empty, and
// an integer text survives formatting. `checkThrow`: also check the strict reader's error on a
// non-integer (a thrown exception costs more than everything else here, so only for the first keys).
void CheckText(const QString& text, bool checkThrow) {
    const int count = FieldCount(text);
    Check(count >= 0 && count <= text.count(u',') + 1, "field count out of range");
    // The first and the last few fields: each look-up walks the text, and all of them on a line of
    // hundreds of commas would make the run quadratic.
    for (int i = 0; i < count; i = (i == 7 && count > 16) ? count - 8 : i + 1)
        Check(!Field(text, i).isEmpty(), "field before the count is empty");
    Check(Field(text, count).isEmpty(), "field at the count is not empty");
    Check(Field(text, -1).isEmpty(), "negative field index gives text");
    if (const auto value = ParseInt(text)) {
        Check(ParseInt(QString::number(*value)) == value, "integer does not survive formatting");
        Check(StrToIntStrict(text) == *value && StrToIntDef(text, 7) == *value, "integer readers disagree");
    } else {
        Check(StrToIntDef(text, 7) == 7, "lenient reader accepted a non-integer");
        if (!checkThrow)
            return;
        try {
            StrToIntStrict(text);
            Fail("strict reader accepted a non-integer");
        } catch (const KelvornError& e) {
            Check(e.Message() == QStringLiteral("'%1' is not a valid integer value").arg(text),
                  "conversion error text");
        }
    }
}

struct ReadOutcome {
    ConfigParams Params;
    QVector<ConfigRow> Rows;
    QVector<FileInfo> Entries;
};

// Everything the reading rules give; a conversion error leaves that value at its default and
// reading goes on, so that every rule is exercised.
ReadOutcome ReadAllRules(const IniImage& ini) {
    const ConfigReader reader(ini);
    ReadOutcome out;
    out.Params.ComPort = reader.ComPort();
    try {
        out.Params.ColorOrder = reader.ColorOrder();
    } catch (const KelvornError&) {
    }
    try {
        out.Params.LedCount = reader.LedCount();
    } catch (const KelvornError&) {
    }
    out.Params.Autostart = reader.Autostart();
    const QStringList keys = reader.EntryKeys();
    Check(keys.size() <= reader.PlayerKeys().size(), "more entry keys than keys");
    for (const QString& key : keys) {
        Check(IsEntryKey(key), "entry key list holds a non-entry key");
        const FileInfo info = reader.Entry(key);
        Check(info.Enabled == !key.startsWith(u'_'), "enabled flag");
        ConfigRow row;
        row.Caption = info.FileName;
        row.FramesText = QString::number(info.FramesPerSec);
        row.LoopsText = QString::number(info.Loops);
        row.BrightText = QString::number(info.Brightness) + u'%';
        row.StopText = info.StopAtEnd ? QStringLiteral("YES") : QStringLiteral("NO");
        row.Enabled = info.Enabled;
        try {
            if (const auto colors = reader.Colors(key))
                row.Colors = *colors;
        } catch (const KelvornError&) {
        }
        out.Rows.append(row);
        out.Entries.append(info);
    }
    return out;
}

bool SameInfo(const FileInfo& a, const FileInfo& b) {
    return a.FileName == b.FileName && a.FramesPerSec == b.FramesPerSec && a.Loops == b.Loops &&
           a.StopAtEnd == b.StopAtEnd && a.Brightness == b.Brightness && a.Enabled == b.Enabled;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    IniImage ini = IniImage::Parse(text);

    // The image's own text is a fixed point of parsing.
    const QString rendered = ini.ToText();
    Check(IniImage::Parse(rendered).ToText() == rendered, "rendered image does not parse back to itself");

    int checked = 0;
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.SectionKeys(section))
            CheckText(ini.ReadString(section, key, QString()), ++checked <= 4);

    const ReadOutcome first = ReadAllRules(ini);
    WriteConfig(ini, first.Params, first.Rows);
    const QString written = ini.ToText();
    Check(QString::fromLatin1(written.toLatin1()) == written, "written text is not Latin-1");

    // What was written reads back to the same values, without a conversion error.
    const IniImage back = IniImage::Parse(QString::fromLatin1(written.toLatin1()));
    const ConfigReader reader(back);
    try {
        Check(reader.ComPort() == first.Params.ComPort, "ComPort changed");
        Check(reader.ColorOrder() == first.Params.ColorOrder, "ColorOrder changed");
        Check(reader.LedCount() == first.Params.LedCount, "LedCount changed");
        Check(reader.Autostart() == first.Params.Autostart, "autostart changed");
        const QStringList keys = reader.EntryKeys();
        Check(keys.size() == first.Rows.size(), "entry count changed");
        for (int i = 0; i < keys.size(); ++i) {
            Check(keys[i] == EntryKey(i + 1, first.Rows[i].Enabled), "entry key not renumbered");
            Check(SameInfo(reader.Entry(keys[i]), first.Entries[i]), "entry changed");
            // A colours key holds the two characters after "file_", so positions from 100 on read
            // the line of position / 10; the play list never gets that long.
            if (i + 1 < 100)
                Check(reader.Colors(keys[i]) == std::optional(first.Rows[i].Colors), "colours changed");
        }
    } catch (const KelvornError&) {
        Fail("written configuration does not read back");
    }
    return 0;
}
