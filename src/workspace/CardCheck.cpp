/*
 * Checks a folder meant for the player's card and collects findings (error, warning, note)
 * together with per-entry and play-list totals in a CheckReport. Checker::Run needs a fixed order.
 * The configuration is read first, which fills the entry list, LED count and colour order. The
 * power setup comes next, since reading the entry files uses it for current estimates. Each
 * distinct listed file is then read frame by frame, and files no entry lists come last, using the
 * names gathered before. The free functions render a report as JSON or text, and CheckRunner runs
 * a check on its own thread, passing progress back to its owner's thread.
 */
#include "workspace/CardCheck.h"

#include "model/Errors.h"
#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/TimeText.h"
#include "model/Tp2File.h"
#include "layout/LayoutFile.h"
#include "power/PowerFile.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/IntText.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace {

// A configuration larger than this is refused, as when a workspace is opened.
constexpr qint64 MaxConfigBytes = IniFile::MaxFileBytes;
// The player counts frames in 16 bits.
constexpr qint64 MaxFrames = 65535;
// Progress is reported, and a cancel noticed, after this many bytes of a file.
constexpr qint64 ProgressStep = qint64(1) << 20;

// One check. The earlier steps fill its state (LED count, colour order, power setup, listed names,
// byte totals) and the later steps read it.
class Checker {
public:
    Checker(const QString& folder, const CheckControl* control) : m_dir(folder), m_control(control) {
        m_report.Folder = folder;
    }

    // Run moves the report out, so a Checker yields one report. After a cancel the unlisted-file
    // pass is skipped, since m_listed may then be incomplete.
    CheckReport Run() {
        CheckConfig();
        ReadPowerFile();
        CheckEntries();
        if (!m_report.Cancelled)
            CheckUnlisted();
        return std::move(m_report);
    }

private:
    // Reports progress; false (and the report marked cancelled) when the check is to stop.
    bool Step(qint64 done, const QString& file) {
        // Without a control the check never stops early and reports no progress.
        if (!m_control)
            return true;
        // The flag only says stop and carries no other data, so a relaxed load is enough.
        if (m_control->Cancel && m_control->Cancel->load(std::memory_order_relaxed)) {
            m_report.Cancelled = true;
            return false;
        }
        if (m_control->Progress)
            m_control->Progress(done, m_total, file);
        return true;
    }

    // Entry 0 marks findings about the folder or the configuration. Entries count from 1 by their
    // place in the play list.
    void Add(FindingSeverity severity, int entry, const QString& file, const QString& text) {
        m_report.Findings.append(Finding{severity, entry, file, text});
    }
    void Config(FindingSeverity severity, const QString& text) { Add(severity, 0, m_configName, text); }

    // --- _CONFIG_

    void CheckConfig() {
        const QString name = IniKeys::ConfigFileName;
        m_configName = name;
        // The exact name is tried first. A case-insensitive match is accepted with a warning, and
        // its real name is then used for reading and for the unlisted-file pass.
        const QFileInfo exact(m_dir.filePath(name));
        if (!exact.exists()) {
            const QString other = FindFileIgnoringCase(m_dir.path(), name);
            if (other.isEmpty()) {
                Config(FindingSeverity::Error,
                       QStringLiteral("missing: the player has no play list (\"Save all\" writes it)"));
                return;
            }
            m_configName = other;
            Config(FindingSeverity::Warning,
                   QStringLiteral("named \"%1\": the card ignores case, but Kelvorn only opens \"%2\"")
                       .arg(other, name));
        } else if (!exact.isFile()) {
            Config(FindingSeverity::Error,
                   QStringLiteral("is not a regular file: the player cannot read it"));
            return;
        }
        // Reads at most MaxConfigBytes, and only a regular file inside the folder. Missing covers
        // a file that went away after the existence check.
        const ReadResult read = ReadRegularFile(m_dir.filePath(m_configName), MaxConfigBytes, m_dir.path());
        if (!read.Error.isEmpty() || read.Missing) {
            Config(FindingSeverity::Error, QStringLiteral("cannot be read: %1")
                                               .arg(read.Missing ? QStringLiteral("vanished") : read.Error));
            return;
        }
        const QByteArray& bytes = read.Bytes;
        m_report.BytesUsed += bytes.size();
        CheckEncoding(bytes);
        // The lines and values are checked as Latin-1 text, whatever the encoding check found.
        const QString text = IniFile::Decode(bytes, IniFile::TextEncoding::Latin1);
        CheckLines(text);
        CheckValues(IniImage::Parse(text));
    }

    void CheckEncoding(const QByteArray& bytes) {
        bool highBytes = false;
        // CR LF pairs count as neither kind of lone line end. "a\r\nb\nc\r" gives one lone LF and
        // one lone CR, since the final CR has no LF after it. A NUL is caught before the high-byte
        // test, so it never sets highBytes.
        int loneLf = 0, loneCr = 0, nul = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
                ++loneLf;
            else if (c == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n'))
                ++loneCr;
            else if (c == '\0')
                ++nul;
            else if (static_cast<unsigned char>(c) >= 0x80)
                highBytes = true;
        }
        // High bytes are reported only when they decode as valid UTF-8, with a sample of how the
        // player's Latin-1 shows them. Other high bytes are taken as meant for Latin-1.
        if (highBytes) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString asUtf8 = utf8.decode(bytes);
            if (!utf8.hasError())
                Config(FindingSeverity::Warning,
                       QStringLiteral("holds UTF-8 text; the player reads Latin-1, so \"%1\" reads as \"%2\"")
                           .arg(FirstNonAscii(asUtf8), FirstNonAsciiLatin1(bytes)));
        }
        if (nul > 0)
            Config(FindingSeverity::Warning,
                   QStringLiteral("holds %1 (not text)").arg(Plural(nul, "NUL byte", "NUL bytes")));
        if (loneLf + loneCr > 0)
            Config(FindingSeverity::Warning,
                   QStringLiteral("%1 without CR LF; Kelvorn writes CR LF as the player expects")
                       .arg(Plural(loneLf + loneCr, "line ends", "lines end")));
    }

    // The first run of non-ASCII characters of a text, for showing a sample.
    static QString FirstNonAscii(const QString& text) {
        // Skips the ASCII prefix, then takes at most 8 non-ASCII characters: "Grüße" gives "üß". A
        // text without such characters gives an empty string.
        qsizetype i = 0;
        while (i < text.size() && text.at(i).unicode() < 0x80)
            ++i;
        qsizetype end = i;
        while (end < text.size() && text.at(end).unicode() >= 0x80 && end - i < 8)
            ++end;
        return text.mid(i, end - i);
    }
    static QString FirstNonAsciiLatin1(const QByteArray& bytes) {
        // A UTF-8 "ü" is two bytes, so here it shows as two characters.
        return FirstNonAscii(IniFile::Decode(bytes, IniFile::TextEncoding::Latin1));
    }

    // Walks the lines by the reading rules of IniImage::Parse and reports what it skips or
    // shadows: lines before the first section, lines without "=", repeated keys and sections.
    void CheckLines(const QString& text) {
        const QStringList known{IniKeys::SecParameter, IniKeys::SecPlayer, IniKeys::SecCustom};
        QSet<QString> sections;
        QSet<QString> keys;
        bool inSection = false, shadowed = false;
        int number = 0;
        qsizetype pos = 0;
        while (pos < text.size()) {
            qsizetype end = pos;
            while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
                ++end;
            const QString line = Trim(text.mid(pos, end - pos));
            pos = end;
            if (pos < text.size() && text.at(pos) == u'\r') {
                ++pos;
                if (pos < text.size() && text.at(pos) == u'\n')
                    ++pos;
            } else if (pos < text.size()) {
                ++pos;
            }
            ++number;
            // Blank lines and ";" comments still advance the line number.
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
                const QString name = Trim(line.mid(1, line.size() - 2));
                const QString folded = name.toCaseFolded();
                inSection = true;
                // A section whose case-folded name was seen before is shadowed: its lines are
                // skipped below without findings. The key set is cleared per section, so a key
                // repeats only within one section.
                shadowed = sections.contains(folded);
                keys.clear();
                if (shadowed)
                    Config(FindingSeverity::Warning,
                           QStringLiteral("line %1: section [%2] appears again; only the first one is read")
                               .arg(number)
                               .arg(name));
                else if (!known.contains(name, Qt::CaseInsensitive))
                    Config(
                        FindingSeverity::Note,
                        QStringLiteral("line %1: section [%2] is not read by Kelvorn").arg(number).arg(name));
                // The name is inserted after the test, so the first occurrence is never marked
                // shadowed.
                sections.insert(folded);
                continue;
            }
            if (!inSection) {
                Config(FindingSeverity::Warning,
                       QStringLiteral("line %1 stands before any section and is skipped").arg(number));
                continue;
            }
            if (shadowed)
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) {
                Config(FindingSeverity::Warning, QStringLiteral("line %1 \"%2\" has no \"=\" and is skipped")
                                                     .arg(number)
                                                     .arg(line.left(40)));
                continue;
            }
            // The key is what stands before the first "=". The value may hold more "=" signs.
            const QString key = Trim(line.left(eq));
            const QString folded = key.toCaseFolded();
            // Keys compare case-folded, so "Name" and "NAME" count as the same key.
            if (keys.contains(folded))
                Config(
                    FindingSeverity::Warning,
                    QStringLiteral("line %1: key \"%2\" appears again in its section; the first one counts")
                        .arg(number)
                        .arg(key));
            keys.insert(folded);
        }
    }

    // Strips characters with codes up to 32 (space and control characters) from both ends. Other
    // whitespace, such as U+00A0, stays.
    static QString Trim(const QString& text) {
        qsizetype first = 0, last = text.size();
        while (first < last && text.at(first).unicode() <= 32)
            ++first;
        while (last > first && text.at(last - 1).unicode() <= 32)
            --last;
        return text.mid(first, last - first);
    }

    void CheckValues(const IniImage& ini) {
        using namespace IniKeys;
        const ConfigReader reader(ini);

        if (!ini.HasSection(SecParameter))
            Config(FindingSeverity::Warning,
                   QStringLiteral("has no [PARAMETER] section: 16 LEDs and color order GRB are assumed"));
        for (const QString& key : ini.SectionKeys(SecParameter))
            if (key.compare(ComPort, Qt::CaseInsensitive) != 0 &&
                key.compare(ColorOrder, Qt::CaseInsensitive) != 0 &&
                key.compare(LedCount, Qt::CaseInsensitive) != 0)
                Config(FindingSeverity::Note,
                       QStringLiteral("key \"%1\" in [PARAMETER] is not read by Kelvorn").arg(key));

        try {
            // When LedCount throws or is out of range, m_ledCount stays 0 and CheckFile skips its
            // per-frame LED count test.
            const int leds = reader.LedCount();
            if (leds < 1 || leds > 256)
                Config(FindingSeverity::Error, QStringLiteral("LedCount %1 is outside 1..256").arg(leds));
            else
                m_ledCount = leds;

        } catch (const KelvornError& e) {
            Config(FindingSeverity::Error,
                   QStringLiteral("LedCount: %1; loading stops there").arg(e.Message()));
        }
        try {
            const int order = reader.ColorOrder();
            // Stored even when out of range, for the current estimates in CheckFile.
            m_colorOrder = order;
            if (order != 0 && order != 1)
                Config(FindingSeverity::Warning,
                       QStringLiteral("ColorOrder %1 is neither 0 (GRB) nor 1 (RGB); the player uses GRB")
                           .arg(order));
        } catch (const KelvornError& e) {
            Config(FindingSeverity::Error,
                   QStringLiteral("ColorOrder: %1; loading stops there").arg(e.Message()));
        }

        const QString autostart = ini.ReadString(SecPlayer, Autostart, QString());
        // Only a key that is present is judged. Any value but "0" or "1", an empty one included,
        // gets a note.
        if (ini.HasKey(SecPlayer, Autostart) && autostart != QStringLiteral("0") &&
            autostart != QStringLiteral("1"))
            Config(FindingSeverity::Note, QStringLiteral("autostart \"%1\" counts as on").arg(autostart));
        for (const QString& key : reader.PlayerKeys())
            if (!IsEntryKey(key) && key.compare(Autostart, Qt::CaseInsensitive) != 0)
                Config(FindingSeverity::Warning,
                       QStringLiteral("key \"%1\" in [PLAYER] is not an entry and is skipped (entry keys are "
                                      "file_NN or _file_NN, in lower case)")
                           .arg(key));

        const QStringList entryKeys = reader.EntryKeys();
        // Too many entries is reported, but every entry is still checked below.
        if (entryKeys.size() > MaxEntries)
            Config(FindingSeverity::Error, QStringLiteral("lists %1; the player holds at most %2")
                                               .arg(Plural(entryKeys.size(), "entry", "entries"))
                                               .arg(MaxEntries));
        // Maps each case-folded plain file name to the first position listing it, so a later
        // duplicate can name that entry.
        QHash<QString, int> firstByName;
        bool anyEnabled = false;
        int position = 0;
        for (const QString& key : entryKeys) {
            ++position;
            const QString value = ini.ReadString(SecPlayer, key, QString());
            const FileInfo info = reader.Entry(key);
            EntryTotals totals;
            totals.Position = position;
            totals.FileName = info.FileName;
            totals.Enabled = info.Enabled;
            totals.StopAtEnd = info.StopAtEnd;
            totals.FramesPerSec = info.FramesPerSec;
            totals.Loops = info.Loops;
            // The clamped brightness feeds the totals and the current estimate. An out-of-range
            // raw field is reported by CheckEntryValue.
            totals.Brightness = std::clamp(int(info.Brightness), 0, 100);
            anyEnabled = anyEnabled || info.Enabled;
            CheckEntryValue(position, key, value, info, reader);
            // Names that are not plain are reported by CheckEntryValue and take no part in the
            // duplicate test.
            if (IsPlainFileName(info.FileName)) {
                const QString folded = info.FileName.toCaseFolded();
                if (firstByName.contains(folded))
                    Add(FindingSeverity::Error, position, info.FileName,
                        QStringLiteral("is also listed by entry %1; the card holds one file of that name")
                            .arg(firstByName.value(folded)));
                else
                    firstByName.insert(folded, position);
            }
            m_report.Entries.append(totals);
        }
        if (reader.Autostart() && !anyEnabled)
            Config(FindingSeverity::Warning,
                   QStringLiteral("autostart is on, but no entry is enabled to play"));
    }

    void CheckEntryValue(int position, const QString& key, const QString& value, const FileInfo& info,
                         const ConfigReader& reader) {
        const auto add = [&](FindingSeverity severity, const QString& text) {
            // Findings go under the entry's file name, or under the configuration file when that
            // name is empty.
            Add(severity, position, info.FileName.isEmpty() ? m_configName : info.FileName, text);
        };
        // A refused name ends this entry's checks. CheckEntries skips such entries as well.
        if (!IsPlainFileName(info.FileName)) {
            add(FindingSeverity::Error,
                QStringLiteral("%1: file name \"%2\" is refused (empty, \".\", \"..\" or a path)")
                    .arg(key, info.FileName));
            return;
        }
        // The finding gives the comma count plus one as the field count.
        if (FieldCount(value) != 5 || value.count(u',') != 4)
            add(FindingSeverity::Warning,
                QStringLiteral("%1 has %2 fields instead of 5 (name, frames/s, loops, stop, "
                               "brightness)")
                    .arg(key)
                    .arg(value.count(u',') + 1));
        struct IndexRange {
            int Field;
            const char* Name;
            int Min, Max;
            int Default;
        };
        // Field 0 is the name, and field 3, the stop flag, is checked below. A brightness that is
        // not a number is an error, and the other two such fields are warnings. Default is the
        // value quoted as read instead. Example: frame rate "30" passes, while "60" is outside
        // 1..50.
        static constexpr IndexRange ranges[] = {
            {1, "frame rate", 1, 50, 25}, {2, "loops", 0, 255, 0}, {4, "brightness", 0, 100, 0}};
        for (const IndexRange& r : ranges) {
            const QString text = Field(value, r.Field);
            const std::optional<int> number = ParseInt(text);
            if (!number)
                add(r.Field == 4 ? FindingSeverity::Error : FindingSeverity::Warning,
                    QStringLiteral("%1 \"%2\" is not a number; Kelvorn reads %3")
                        .arg(QLatin1String(r.Name), text)
                        .arg(r.Default));
            else if (*number < r.Min || *number > r.Max)
                add(FindingSeverity::Error, QStringLiteral("%1 %2 is outside %3..%4")
                                                .arg(QLatin1String(r.Name))
                                                .arg(*number)
                                                .arg(r.Min)
                                                .arg(r.Max));
        }
        const QString stop = Field(value, 3);
        if (stop != QStringLiteral("0") && stop != QStringLiteral("1"))
            add(FindingSeverity::Note,
                QStringLiteral("stop field \"%1\" counts as stop at the end").arg(stop));
        try {
            // Colors gives no value when the entry has no custom-colour line. The first value
            // outside 0..4095 gives one warning, and the rest go unchecked.
            if (const auto colors = reader.Colors(key)) {
                for (int c : *colors)
                    if (c < 0 || c > 4095) {
                        add(FindingSeverity::Warning,
                            QStringLiteral("custom color %1 is outside 0..4095").arg(c));
                        break;
                    }
            } else {
                add(FindingSeverity::Note,
                    QStringLiteral("no line %1 with four custom colors; they start black")
                        .arg(ColorsKeyForEntry(key)));
            }
        } catch (const KelvornError& e) {
            // A colour line that cannot be read throws, as LedCount and ColorOrder do in
            // CheckValues.
            add(FindingSeverity::Error,
                QStringLiteral("%1: %2; loading stops there").arg(ColorsKeyForEntry(key), e.Message()));
        }
    }

    // --- Entry files

    void CheckEntries() {
        // The bytes to read, for the progress.
        QSet<QString> sized;
        // First pass: sums into m_total the size of each distinct existing file, the denominator
        // of progress. Missing files and repeated names add nothing.
        for (const EntryTotals& entry : m_report.Entries) {
            if (!IsPlainFileName(entry.FileName) || sized.contains(entry.FileName.toCaseFolded()))
                continue;
            sized.insert(entry.FileName.toCaseFolded());
            const QString name = FindFileIgnoringCase(m_dir.path(), entry.FileName);
            const QFileInfo info(m_dir.filePath(name));
            if (!name.isEmpty() && info.isFile())
                m_total += info.size();
        }

        QHash<QString, int> counted; // case-folded name -> index of the entry that read the file
        for (int i = 0; i < m_report.Entries.size(); ++i) {
            EntryTotals& entry = m_report.Entries[i];
            if (!IsPlainFileName(entry.FileName))
                continue;
            const QString folded = entry.FileName.toCaseFolded();
            // Every plain listed name, duplicates included, goes into m_listed, so CheckUnlisted
            // passes over it.
            m_listed.insert(folded);
            if (!IsShortFileName(entry.FileName))
                Add(FindingSeverity::Error, entry.Position, entry.FileName,
                    QStringLiteral(
                        "is not a short 8.3 name (up to 8 letters or digits, a dot, up to 3 more); "
                        "the player's card cannot hold it"));
            else if (!entry.FileName.endsWith(QStringLiteral(".TP2"), Qt::CaseInsensitive))
                Add(FindingSeverity::Warning, entry.Position, entry.FileName,
                    QStringLiteral("does not end in .TP2"));
            // A file already read is not read again. Only Frames is copied from the entry that
            // read it; its bytes and peak current are not filled for this entry.
            if (counted.contains(folded)) {
                // The card holds one file of that name; this entry plays it too.
                entry.Frames = m_report.Entries[counted.value(folded)].Frames;
                continue;
            }
            counted.insert(folded, i);
            // Progress is reported, and a cancel noticed, before each file. m_done already covers
            // the files before it.
            if (!Step(m_done, entry.FileName))
                return;
            CheckFile(entry);
            // After a cancel the seconds and the play list are left uncomputed.
            if (m_report.Cancelled)
                return;
        }
        for (EntryTotals& entry : m_report.Entries) {
            // As the card player times a frame, also for a rate the check reports as out of range.
            entry.PassSeconds = double(entry.Frames) / std::max(1, entry.FramesPerSec);
            entry.Seconds = entry.Endless() ? 0 : entry.PassSeconds * entry.Loops;
        }
        CountPlayList();
    }

    // One run through the play list, as the card player steps it (output/CardPlayer.h).
    void CountPlayList() {
        // Walks the entries in order, adding the frames and seconds of each playable one. An
        // endless entry ends the walk with its own time left out. An entry that stops at its end
        // ends it with its time included. Otherwise the list repeats, or nothing plays when no
        // entry is playable. Example: A with 100 frames x 2 loops, then B with 50 frames x 1 loop
        // and stop set, give 250 frames, ending Stops at B.
        m_report.PlayEnd = EndOfPlay::Nothing;
        for (const EntryTotals& entry : m_report.Entries) {
            if (!entry.Playable())
                continue;
            if (entry.Endless()) {
                m_report.PlayEnd = EndOfPlay::Endless;
                m_report.PlayEndEntry = entry.Position;
                return;
            }
            m_report.PlayFrames += entry.Frames * entry.Loops;
            m_report.PlaySeconds += entry.Seconds;
            m_report.PlayEnd = EndOfPlay::Repeats;
            if (entry.StopAtEnd) {
                m_report.PlayEnd = EndOfPlay::Stops;
                m_report.PlayEndEntry = entry.Position;
                return;
            }
        }
    }

    void CheckFile(EntryTotals& entry) {
        const auto add = [&](FindingSeverity severity, const QString& text) {
            Add(severity, entry.Position, entry.FileName, text);
        };
        // The exact name is tried first. A case-insensitive match still counts, with a warning,
        // and its real name is used for reading and for the power check.
        const QFileInfo exact(m_dir.filePath(entry.FileName));
        QString name = entry.FileName;
        if (!exact.exists()) {
            name = FindFileIgnoringCase(m_dir.path(), entry.FileName);
            if (name.isEmpty()) {
                add(FindingSeverity::Error,
                    QStringLiteral("is missing: the player skips or stops at this entry"));
                return;
            }
            add(FindingSeverity::Warning,
                QStringLiteral("exists only as \"%1\"; the card ignores case, but other computers may not")
                    .arg(name));
        } else if (!exact.isFile()) {
            add(FindingSeverity::Error, QStringLiteral("is not a regular file"));
            return;
        }
        QString error;
        // Opens a descriptor to a regular file in the folder and hands it to QFile for unbuffered
        // reading. When QFile cannot take it, the descriptor is closed here.
        const int fd = OpenRegularForReading(m_dir.filePath(name), error, m_dir.path());
        QFile file;
        if (fd < 0 ||
            !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            add(FindingSeverity::Error,
                QStringLiteral("cannot be read: %1").arg(fd < 0 ? error : file.errorString()));
            return;
        }
        const qint64 size = file.size();
        // The size counts toward the card's bytes even when the content is damaged.
        entry.Bytes = size;
        m_report.BytesUsed += size;
        if (size == 0) {
            add(FindingSeverity::Error, QStringLiteral("is empty: no frame to play"));
            return;
        }

        Tp2FrameReader reader(file, size);
        qint64 frames = 0, wrongLeds = 0, oddSizes = 0, badEnds = 0;
        qint64 firstWrongLeds = -1, firstOdd = -1, firstBadEnd = -1;
        int wrongLedCount = 0;
        qint64 nextStep = ProgressStep;
        const qint64 doneBefore = m_done;
        // m_done is advanced by the whole file up front, so a file that stops early still counts
        // as done. Progress inside the file is doneBefore plus the bytes consumed.
        m_done += size;
        std::optional<ByteCurrentTable> current;
        // The current is estimated only with a known supply, at the entry's clamped brightness.
        if (m_power)
            current.emplace(m_power->Type, entry.Brightness);
        while (const Tp2FrameData* frame = reader.Next()) {
            // Reports progress about every 1 MiB consumed. A cancel here returns before
            // entry.Frames is set.
            if (reader.Consumed() >= nextStep) {
                nextStep = reader.Consumed() + ProgressStep;
                if (!Step(doneBefore + reader.Consumed(), entry.FileName))
                    return;
            }
            // All mismatching frames are counted, but only the first one's index (from 0) and LED
            // count are kept for the message.
            if (m_ledCount > 0 && frame->DataSize / 3 != m_ledCount) {
                if (wrongLeds++ == 0) {
                    firstWrongLeds = frames;
                    wrongLedCount = frame->DataSize / 3;
                }
            }
            if (frame->DataSize % 3 != 0 && oddSizes++ == 0)
                firstOdd = frames;
            // Each frame is expected to end with the byte 0x36.
            if (frame->BlockEnd != 0x36 && badEnds++ == 0)
                firstBadEnd = frames;
            if (current) {
                const double ma = current->Ma(frame->Data, frame->DataSize / 3, m_colorOrder);
                // Only a strictly higher value replaces the peak, so the earliest of equal peaks
                // is kept.
                if (ma > entry.PeakMa) {
                    entry.PeakMa = ma;
                    entry.PeakFrame = frames;
                }
            }
            ++frames;
        }
        entry.Frames = frames;

        // The reader's stop reason is told apart by its opening words. A read error ends this
        // file's check and skips the frame findings and the power check. The other reasons say
        // where reading stopped, and rest counts the bytes left unread.
        const QString& stop = reader.StopReason();
        const qint64 rest = size - reader.Consumed();
        if (stop.startsWith(QStringLiteral("read error"))) {
            add(FindingSeverity::Error, QStringLiteral("cannot be read to the end: %1").arg(stop));
            return;
        }
        if (frames == 0)
            add(FindingSeverity::Error, QStringLiteral("holds no complete frame (%1)").arg(stop));
        else if (!stop.isEmpty() && stop.startsWith(QStringLiteral("no frame header")))
            add(FindingSeverity::Error, QStringLiteral("after frame %1, %2; the %3 after it are not played")
                                            .arg(frames)
                                            .arg(stop)
                                            .arg(Plural(rest, "byte", "bytes")));
        else if (!stop.isEmpty() && stop.startsWith(QStringLiteral("frame at byte")))
            add(FindingSeverity::Error,
                QStringLiteral("after frame %1, the %2; the rest is not played").arg(frames).arg(stop));
        else if (rest > 0)
            add(FindingSeverity::Warning, QStringLiteral("%1 after the last complete frame (%2)")
                                              .arg(Plural(rest, "trailing byte", "trailing bytes"), stop));
        if (wrongLeds > 0)
            add(FindingSeverity::Error,
                QStringLiteral("%1 of %2 not for %3 (frame %4 holds %5)")
                    .arg(wrongLeds)
                    .arg(Plural(frames, "frame", "frames"), Plural(m_ledCount, "LED", "LEDs"))
                    .arg(FrameNumberText(firstWrongLeds))
                    .arg(wrongLedCount));
        if (oddSizes > 0)
            add(FindingSeverity::Warning,
                QStringLiteral("%1 with a data size that is not a multiple of 3 (first: frame %2)")
                    .arg(Plural(oddSizes, "frame", "frames"))
                    .arg(FrameNumberText(firstOdd)));
        if (badEnds > 0)
            add(FindingSeverity::Warning,
                QStringLiteral("%1 not ending with the block end 36 (first: frame %2)")
                    .arg(Plural(badEnds, "frame", "frames"))
                    .arg(FrameNumberText(firstBadEnd)));
        // Every frame was read and counted; only the total is flagged.
        if (frames > MaxFrames)
            add(FindingSeverity::Warning,
                QStringLiteral("%1 frames, more than the player counts (%2)").arg(frames).arg(MaxFrames));
        // The power check runs only with a known supply and at least one frame.
        if (m_power && frames > 0)
            CheckPower(entry, name);
    }

    // --- What the LEDs draw from the supply (only with a known supply)

    void ReadPowerFile() {
        // A power file that cannot be read gives a warning and no power check. A missing file or
        // an unknown supply leaves m_power empty without a finding.
        const PowerFile::Result read = PowerFile::Read(m_dir.path());
        if (!read.Error.isEmpty())
            Add(FindingSeverity::Warning, 0, PowerFile::FileName,
                QStringLiteral("%1; the supply is not checked").arg(read.Error));
        else if (!read.Missing && read.Setup.Supply.Known())
            m_power = read.Setup;
    }

    void CheckPower(const EntryTotals& entry, const QString& name) {
        const PowerSupply& supply = m_power->Supply;
        const double budget = supply.LedBudgetMa();
        // Nothing is added while the peak fits the supply's LED budget.
        if (entry.PeakMa <= budget)
            return;
        const auto amps = [](double ma) {
            return QString::number(ma / 1000.0, 'f', 2) + QStringLiteral(" A");
        };
        QString text = QStringLiteral("frame %1 draws %2 at brightness %3 %, more than the supply's %4")
                           .arg(FrameNumberText(entry.PeakFrame), amps(entry.PeakMa))
                           .arg(entry.Brightness)
                           .arg(amps(supply.Amps * 1000));
        // The controller's share is named only when the supply has one.
        if (supply.ControllerMa > 0)
            text += QStringLiteral(" less the controller's %1").arg(amps(supply.ControllerMa));
        Add(FindingSeverity::Warning, entry.Position, entry.FileName, text);

        // The highest brightness that fits needs every frame again: read once more, only for such entries.
        QString error;
        // A second, buffered read keeps every frame's whole triples in memory for
        // HighestBrightnessThatFits. If the file cannot be opened again, only the warning above
        // remains.
        const int fd = OpenRegularForReading(m_dir.filePath(name), error, m_dir.path());
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        Tp2FrameReader reader(file, file.size());
        std::vector<std::vector<std::uint8_t>> frames;
        while (const Tp2FrameData* frame = reader.Next())
            frames.emplace_back(frame->Data, frame->Data + (frame->DataSize / 3) * 3);
        // A negative result means no brightness fits, not even 0.
        const int fits = HighestBrightnessThatFits(frames, m_colorOrder, m_power->Type, budget);
        Add(FindingSeverity::Note, entry.Position, entry.FileName,
            fits < 0 ? QStringLiteral("even at brightness 0 % its LEDs draw more than the supply gives")
                     : QStringLiteral("brightness %1 % is the highest at which every frame fits the supply")
                           .arg(fits));
    }

    // --- Files no entry lists

    void CheckUnlisted() {
        // Hidden and system files are listed too, sorted by name. Names compare case-folded, so a
        // file listed in another case is not reported.
        const QFileInfoList files =
            m_dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : files) {
            const QString folded = info.fileName().toCaseFolded();
            // The layout and power files are Kelvorn's own and never go to the card.
            if (folded == m_configName.toCaseFolded() || m_listed.contains(folded) ||
                folded == LayoutFile::FileName.toCaseFolded() || folded == PowerFile::FileName.toCaseFolded())
                continue;
            // Unlisted files are summed separately from BytesUsed.
            m_report.UnlistedBytes += info.size();
            Add(FindingSeverity::Note, 0, info.fileName(),
                QStringLiteral("no entry lists it (%1)").arg(Plural(info.size(), "byte", "bytes")));
        }
    }

    QDir m_dir;
    const CheckControl* m_control;
    int m_colorOrder = 0;              // of the configuration; anything but 1 is GRB
    std::optional<PowerSetup> m_power; // with a known supply only
    qint64 m_total = 0;                // bytes of the listed files
    qint64 m_done = 0;                 // of them read (or skipped) so far
    CheckReport m_report;
    QString m_configName;
    int m_ledCount = 0;     // 0 while unknown or invalid
    QSet<QString> m_listed; // case-folded names of the listed files
};

} // namespace

QString SeverityName(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Error:
        return QStringLiteral("error");
    case FindingSeverity::Warning:
        return QStringLiteral("warning");
    case FindingSeverity::Note:
        return QStringLiteral("note");
    }
    // Reached only for a value outside the three severities.
    return {};
}

int CheckReport::Count(FindingSeverity severity) const {
    int n = 0;
    // A match adds 1 and any other finding adds 0.
    for (const Finding& f : Findings)
        n += f.Severity == severity;
    return n;
}

CheckReport CheckWorkspace(const QString& folder, const CheckControl* control) {
    // A fresh Checker for each call, since Run gives its report away.
    return Checker(folder, control).Run();
}

bool IsShortFileName(const QString& name) {
    // Splits at the first dot, so a second dot lands in the extension and fails the character
    // test. "SHOW01.TP2" passes. "LONGNAME1.TP2" (a 9-character base), "NAME." (an empty
    // extension) and "A.B.C" fail. A name with no dot needs only a base of 1..8 characters, and
    // lower case passes.
    const qsizetype dot = name.indexOf(u'.');
    const QStringView base = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView ext = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    if (base.isEmpty() || base.size() > 8 || (dot >= 0 && (ext.isEmpty() || ext.size() > 3)))
        return false;
    // Allowed besides ASCII letters and digits.
    static const QString special = QStringLiteral("!#$%&'()-@^_`{}~");
    const auto valid = [](QStringView part) {
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                  special.contains(c)))
                return false;
        }
        return true;
    };
    return valid(base) && valid(ext);
}

QJsonObject ReportToJson(const CheckReport& report) {
    QJsonArray findings;
    for (const Finding& f : report.Findings)
        findings.append(QJsonObject{{QStringLiteral("severity"), SeverityName(f.Severity)},
                                    {QStringLiteral("entry"), f.Entry},
                                    {QStringLiteral("file"), f.File},
                                    {QStringLiteral("text"), f.Text}});
    QJsonArray entries;
    // 64-bit counts are written as doubles, the JSON number type. An endless entry's seconds and a
    // negative, unmeasured peak become null. The peak frame is given counting from 1.
    for (const EntryTotals& e : report.Entries)
        entries.append(
            QJsonObject{{QStringLiteral("position"), e.Position},
                        {QStringLiteral("file"), e.FileName},
                        {QStringLiteral("enabled"), e.Enabled},
                        {QStringLiteral("framesPerSec"), e.FramesPerSec},
                        {QStringLiteral("loops"), e.Loops},
                        {QStringLiteral("stopAtEnd"), e.StopAtEnd},
                        {QStringLiteral("frames"), double(e.Frames)},
                        {QStringLiteral("bytes"), double(e.Bytes)},
                        {QStringLiteral("passSeconds"), e.PassSeconds},
                        {QStringLiteral("seconds"), e.Endless() ? QJsonValue() : e.Seconds},
                        {QStringLiteral("endless"), e.Endless()},
                        {QStringLiteral("brightness"), e.Brightness},
                        {QStringLiteral("peakMa"), e.PeakMa < 0 ? QJsonValue() : QJsonValue(e.PeakMa)},
                        {QStringLiteral("peakFrame"),
                         e.PeakFrame < 0 ? QJsonValue() : QJsonValue(double(e.PeakFrame) + 1)}});
    // Indexed by the value of PlayEnd, so this order must follow EndOfPlay's values.
    static const char* const ends[] = {"nothing", "repeats", "stops", "endless"};
    return QJsonObject{{QStringLiteral("folder"), report.Folder},
                       {QStringLiteral("errors"), report.Count(FindingSeverity::Error)},
                       {QStringLiteral("warnings"), report.Count(FindingSeverity::Warning)},
                       {QStringLiteral("notes"), report.Count(FindingSeverity::Note)},
                       {QStringLiteral("findings"), findings},
                       {QStringLiteral("entries"), entries},
                       {QStringLiteral("playFrames"), double(report.PlayFrames)},
                       {QStringLiteral("playSeconds"), report.PlaySeconds},
                       {QStringLiteral("playEnd"), QLatin1String(ends[int(report.PlayEnd)])},
                       {QStringLiteral("playEndEntry"), report.PlayEndEntry},
                       {QStringLiteral("bytesUsed"), double(report.BytesUsed)},
                       {QStringLiteral("unlistedBytes"), double(report.UnlistedBytes)}};
}

QString PlayTimeText(double seconds) {
    // Rounded to whole milliseconds before formatting.
    return DurationText(qRound64(seconds * 1000));
}

QString EntryTimeText(const EntryTotals& entry) {
    // An endless entry shows the time of one pass.
    if (entry.Endless())
        return QStringLiteral("%1 a pass, endlessly").arg(PlayTimeText(entry.PassSeconds));
    return PlayTimeText(entry.Seconds);
}

QString PlayListText(const CheckReport& report) {
    // A position outside the entries gives an empty name.
    const auto entryName = [&](int position) {
        const QString name = position >= 1 && position <= report.Entries.size()
                                 ? report.Entries[position - 1].FileName
                                 : QString();
        return QStringLiteral("entry %1 (%2)").arg(position).arg(name);
    };
    const QString run = QStringLiteral("%1 (%2)").arg(PlayTimeText(report.PlaySeconds),
                                                      Plural(report.PlayFrames, "frame", "frames"));
    switch (report.PlayEnd) {
    case EndOfPlay::Nothing:
        return QStringLiteral("no entry is enabled with a frame to play: nothing plays");
    case EndOfPlay::Repeats:
        return run + QStringLiteral(", then it starts again");
    case EndOfPlay::Stops:
        return run + QStringLiteral(", then it stops at the end of %1").arg(entryName(report.PlayEndEntry));
    case EndOfPlay::Endless:
        // With no frames before it, the endless entry is the first playable one, so only it is
        // named.
        if (report.PlayFrames == 0)
            return QStringLiteral("%1 repeats endlessly from the start").arg(entryName(report.PlayEndEntry));
        return run + QStringLiteral(", then %1 repeats endlessly").arg(entryName(report.PlayEndEntry));
    }
    return {};
}

// ---- Running a check off the window's thread

struct CheckRunner::Job {
    QString Folder;
    // The window thread and the checking thread share a Job through a shared_ptr, so it outlives
    // Cancel's reset of m_current.
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Done{false}; // the checking thread has its report
    CheckReport Report;            // written by the checking thread, read once it finished
    int Permille = -1;             // last progress passed on (checking thread only)
};

bool CheckRunner::Running() const {
    // A cancelled job is no longer current, so Running turns false at once, even while its thread
    // is still ending.
    return m_current && !m_current->Done;
}

CheckRunner::CheckRunner(QObject* parent) : QObject(parent) {}

CheckRunner::~CheckRunner() {
    // Cancelling first lets the current check stop at its next step. Every thread that its
    // finished handler has not yet removed is then waited for and deleted, so none outlives the
    // runner it captures.
    Cancel();
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void CheckRunner::Start(const QString& folder) {
    // A running check is cancelled. Its thread ends on its own, and its report is dropped because
    // the job is no longer current.
    Cancel();
    auto job = std::make_shared<Job>();
    job->Folder = folder;
    m_current = job;
    QThread* thread = QThread::create([this, job] {
        CheckControl control;
        control.Cancel = &job->Cancel;
        control.Progress = [this, job](qint64 done, qint64 total, const QString& file) {
            // Passed on only when the permille changes: 3 MiB read of 12 MiB gives 250. With no
            // bytes to read it stays 0.
            const int permille = total > 0 ? int(std::min<qint64>(done * 1000 / total, 1000)) : 0;
            if (permille == job->Permille)
                return;
            job->Permille = permille;
            // Queued onto the runner's thread, and dropped there when a newer Start or a Cancel
            // has replaced the job.
            QMetaObject::invokeMethod(
                this,
                [this, job, permille, file] {
                    if (m_current == job)
                        emit Progress(permille, file);
                },
                Qt::QueuedConnection);
        };
        job->Report = CheckWorkspace(job->Folder, &control);
        // Done is set after the report is written, so a reader that sees Done also sees the
        // report.
        job->Done = true;
    });
    m_threads.push_back(thread);
    // Runs on the runner's thread when the checking thread ends. It removes the thread from the
    // list the destructor waits on, deletes it later, and emits only the current job's report.
    connect(thread, &QThread::finished, this, [this, thread, job] {
        m_threads.erase(std::remove(m_threads.begin(), m_threads.end(), thread), m_threads.end());
        thread->deleteLater();
        if (m_current != job)
            return;
        m_current.reset();
        emit Finished(job->Report);
    });
    thread->start();
}

void CheckRunner::Cancel() {
    // Sets the flag the checker polls in Step and forgets the job. Its thread runs until its next
    // step.
    if (m_current)
        m_current->Cancel = true;
    m_current.reset();
}
