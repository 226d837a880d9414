/*
 * Implements the _CONFIG_ rules: splitting fields, building keys, checking and proposing entry
 * names, and writing and reading the configuration on an IniImage. Entry and colours keys pair up
 * through the same two-digit PositionText. ColorsKeyForEntry recovers the colours key from any
 * entry key, disabled or not. WriteConfig numbers rows from 1 in list order, and ConfigReader
 * reads them back through Field and the integer conversions.
 */
#include "workspace/PlayerConfig.h"

#include "workspace/IniKeys.h"

QString Field(const QString& text, int index) {
    if (index < 0)
        return QString();
    qsizetype start = 0;
    // Skips `index` commas: Field("a,b", 1) starts at 2 and, finding no further comma, returns
    // "b". Field("a,b", 2) runs out of commas and returns empty.
    for (int i = 0; i < index; ++i) {
        const qsizetype comma = text.indexOf(u',', start);
        if (comma < 0)
            return QString();
        start = comma + 1;
    }
    const qsizetype end = text.indexOf(u',', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

int FieldCount(const QString& text) {
    int count = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = text.indexOf(u',', start);
        const qsizetype end = comma < 0 ? text.size() : comma;
        // The first empty field ends the count: "1,2," stops at the end of the text with 2, and
        // ",1" stops at once with 0.
        if (end == start)
            return count;
        ++count;
        if (comma < 0)
            return count;
        start = comma + 1;
    }
}

bool IsEntryKey(const QString& key) {
    using IniKeys::EntryKeyStem;
    // mid(1) allows any one character before the stem, which is how a disabled "_file_01" is still
    // found.
    return key.startsWith(EntryKeyStem) || QStringView(key).mid(1).startsWith(EntryKeyStem);
}

QString PositionText(int position) {
    // At least two digits: 7 gives "07", 123 stays "123".
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

QString EntryKey(int position, bool enabled) {
    return (enabled ? QString() : QStringLiteral("_")) + IniKeys::EntryKeyStem + PositionText(position);
}

QString ColorsKey(int position) {
    return IniKeys::ColorsKeyStem + PositionText(position);
}

QString ColorsKeyForEntry(const QString& entryKey) {
    // Without the stem the result is the bare colours stem. Otherwise exactly two characters after
    // the stem are taken, matching PositionText for positions 1 to 99.
    const qsizetype at = entryKey.indexOf(IniKeys::EntryKeyStem);
    if (at < 0)
        return IniKeys::ColorsKeyStem;
    return IniKeys::ColorsKeyStem + entryKey.mid(at + IniKeys::EntryKeyStem.size(), 2);
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\');
}

namespace {

const QString EntryExtension = QStringLiteral(".TP2");

QString AsciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

} // namespace

bool IsEntryNameCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QString EntryNameProblem(const QString& fileName) {
    const auto quoted = [&] { return QStringLiteral("\"%1\"").arg(fileName); };
    // The rules are tried in this order: extension, empty stem, characters, length, case. Only the
    // first one broken is reported.
    if (!fileName.endsWith(EntryExtension, Qt::CaseInsensitive))
        return QStringLiteral("%1 does not end in \".TP2\"").arg(quoted());
    const QString stem = fileName.chopped(EntryExtension.size());
    if (stem.isEmpty())
        return QStringLiteral("%1 has no name before \".TP2\"").arg(quoted());
    for (qsizetype i = 0; i < stem.size(); ++i)
        if (!IsEntryNameCharacter(stem[i])) {
            // A high surrogate is quoted together with its partner, so a character outside the
            // basic plane shows whole.
            const qsizetype length = stem[i].isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
            return QStringLiteral("%1 holds \"%2\"; entry names take the letters A to Z and the digits 0 "
                                  "to 9 only")
                .arg(quoted(), stem.mid(i, length));
        }
    if (stem.size() > MaxEntryStemLength)
        return QStringLiteral("%1 has %2 characters before \".TP2\"; entry names have at most %3")
            .arg(quoted(), QString::number(stem.size()), QString::number(MaxEntryStemLength));
    // By now the stem holds only ASCII letters and digits. The whole name is compared, so a
    // lower-case ".tp2" is reported here too.
    if (AsciiUpper(fileName) != fileName)
        return QStringLiteral("%1 is not upper case, as entry names are").arg(quoted());
    return {};
}

QString EntryNameIgnoringCase(const QString& fileName) {
    const QString upper = AsciiUpper(fileName);
    // Upper-casing first turns "anim1.tp2" into "ANIM1.TP2". A name that breaks any other rule
    // stays empty.
    return EntryNameProblem(upper).isEmpty() ? upper : QString();
}

QString ProposedEntryName(const QString& fileName, const std::function<bool(const QString&)>& taken) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    QString stem;
    // A dot at position 0 counts as no extension, so ".png" keeps "png" and becomes "PNG".
    for (const QChar c : QStringView(fileName).left(dot > 0 ? dot : fileName.size()))
        if (IsEntryNameCharacter(c))
            stem.append(c);
    stem = AsciiUpper(stem).left(MaxEntryStemLength);
    if (stem.isEmpty())
        stem = QStringLiteral("ENTRY");
    QString name = stem + EntryExtension;
    // A null `taken` accepts the first name. The digits replace the end of the stem so the name
    // stays within eight characters: for "ABCDEFGH", number 1 gives "ABCDEFG1.TP2" and number 10
    // gives "ABCDEF10.TP2".
    for (int number = 1; taken && taken(name); ++number) {
        const QString digits = QString::number(number);
        name = stem.left(MaxEntryStemLength - digits.size()) + digits + EntryExtension;
    }
    return name;
}

QString EntryValue(const ConfigRow& row) {
    const qsizetype percent = row.BrightText.indexOf(u'%');
    // Cuts at the first "%": "80%" gives "80".
    const QString bright = percent < 0 ? QString() : row.BrightText.left(percent);
    const QString stop = row.StopText == QStringLiteral("YES") ? QStringLiteral("1") : QStringLiteral("0");
    return row.Caption + u',' + row.FramesText + u',' + row.LoopsText + u',' + stop + u',' + bright;
}

QString ColorsValue(const std::array<int, 4>& colors) {
    return QStringLiteral("%1,%2,%3,%4").arg(colors[0]).arg(colors[1]).arg(colors[2]).arg(colors[3]);
}

void WriteConfig(IniImage& ini, const ConfigParams& params, const QVector<ConfigRow>& rows) {
    using namespace IniKeys;
    ini.WriteString(SecParameter, ComPort, params.ComPort);
    ini.WriteString(SecParameter, ColorOrder, QString::number(params.ColorOrder));
    ini.WriteString(SecParameter, LedCount, QString::number(params.LedCount));
    // Exactly these two sections, ignoring case like every lookup: a "[player]" section that stayed
    // would take the new entries in place while its old ones lived on, and deleted entries would
    // return at the next load. Sections that merely start with the same letters are someone else's.
    ini.EraseSection(SecCustom);
    ini.EraseSection(SecPlayer);
    ini.WriteString(SecPlayer, Autostart, params.Autostart ? QStringLiteral("1") : QStringLiteral("0"));
    // Positions start at 1, so the first row writes file_01 and colors_01. The colours key never
    // carries "_", even for a disabled row, just as ColorsKeyForEntry drops it.
    int position = 0;
    for (const ConfigRow& row : rows) {
        ++position;
        ini.WriteString(SecPlayer, EntryKey(position, row.Enabled), EntryValue(row));
        ini.WriteString(SecCustom, ColorsKey(position), ColorsValue(row.Colors));
    }
}

namespace {

// Empty counts as 0; anything else must be an integer.
int StrictOrZero(const QString& text) {
    return text.isEmpty() ? 0 : StrToIntStrict(text);
}

} // namespace

QString ConfigReader::ComPort() const {
    return m_ini.ReadString(IniKeys::SecParameter, IniKeys::ComPort, QString());
}

int ConfigReader::ColorOrder() const {
    return StrictOrZero(m_ini.ReadString(IniKeys::SecParameter, IniKeys::ColorOrder, QStringLiteral("0")));
}

int ConfigReader::LedCount() const {
    return StrictOrZero(m_ini.ReadString(IniKeys::SecParameter, IniKeys::LedCount, QStringLiteral("16")));
}

bool ConfigReader::Autostart() const {
    return m_ini.ReadString(IniKeys::SecPlayer, IniKeys::Autostart, QStringLiteral("1")) !=
           QStringLiteral("0");
}

QStringList ConfigReader::PlayerKeys() const {
    return m_ini.SectionKeys(IniKeys::SecPlayer);
}

QStringList ConfigReader::EntryKeys() const {
    QStringList keys;
    for (const QString& key : PlayerKeys())
        if (IsEntryKey(key))
            keys.append(key);
    return keys;
}

FileInfo ConfigReader::Entry(const QString& entryKey) const {
    const QString value = m_ini.ReadString(IniKeys::SecPlayer, entryKey, QString());
    FileInfo info;
    info.FileName = Field(value, 0);
    // A missing or non-integer field falls back to 25 for the rate, and to 0 for loops and
    // brightness.
    info.FramesPerSec = StrToIntDef(Field(value, 1), 25);
    info.Loops = StrToIntDef(Field(value, 2), 0);
    // A missing fourth field is empty, not "0", so such an entry stops at its end.
    info.StopAtEnd = Field(value, 3) != QStringLiteral("0");
    info.Brightness = StrToIntDef(Field(value, 4), 0);
    // Only a leading "_" disables; "xfile_01" counts as enabled.
    info.Enabled = !entryKey.startsWith(u'_');
    return info;
}

std::optional<std::array<int, 4>> ConfigReader::Colors(const QString& entryKey) const {
    const QString value = m_ini.ReadString(IniKeys::SecCustom, ColorsKeyForEntry(entryKey), QString());
    // "1,2,3", "1,2,,4" and "1,2,3,4,5" all give empty. Only then are the four fields converted,
    // and any of them may throw.
    if (FieldCount(value) != 4)
        return std::nullopt;
    std::array<int, 4> colors{};
    for (int i = 0; i < 4; ++i)
        colors[static_cast<std::size_t>(i)] = StrToIntStrict(Field(value, i));
    return colors;
}
