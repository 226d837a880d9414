/*
 * Turns the play list being edited into the main window's summary texts. Each entry's play time
 * comes from its frames, rate and passes. PlayTotalOf adds those times up, following the player's
 * rules for skipped, stopping and endless entries. PlayTotalText phrases the total and needs
 * `names` in the same row order. CheckResultText and FindingsOfFile only read a CheckReport.
 */
#include "workspace/PlayListSummary.h"

#include "model/Plural.h"
#include "model/TimeText.h"

#include <QStringList>

#include <algorithm>

qint64 EntryPlayMilliseconds(const EntryPlay& entry) {
    const qint64 passes = entry.Endless() ? 1 : entry.Loops;
    const qint64 rate = std::max(1, entry.FramesPerSec);
    // Adding half the rate before dividing rounds to the nearest millisecond: 10 frames, 2 passes
    // at 3 fps give (20000 + 1) / 3 = 6667. A negative frame count counts as 0.
    return (std::max<qint64>(0, entry.Frames) * passes * 1000 + rate / 2) / rate;
}

PlayTotal PlayTotalOf(const QVector<EntryPlay>& entries) {
    PlayTotal total;
    for (int row = 0; row < entries.size(); ++row) {
        const EntryPlay& entry = entries[row];
        if (!entry.Enabled || entry.Frames <= 0)
            continue; // the player passes over it
        // This comes after the skip, so a disabled endless entry does not end the run. The endless
        // entry itself adds no time.
        if (entry.Endless()) {
            total.EndlessRow = row;
            break;
        }
        total.Milliseconds += EntryPlayMilliseconds(entry);
        if (entry.StopAtEnd)
            break;
    }
    return total;
}

QString PlayTotalText(const PlayTotal& total, const QStringList& names) {
    QString text = QStringLiteral("Play time ") + DurationText(total.Milliseconds);
    if (total.EndlessRow >= 0)
        text += QStringLiteral(", then %1 repeats endlessly").arg(names.value(total.EndlessRow));
    return text;
}

QString CheckResultText(const CheckReport* report) {
    if (!report)
        return QStringLiteral("Check: not run");
    QStringList counts;
    const int errors = report->Count(FindingSeverity::Error);
    const int warnings = report->Count(FindingSeverity::Warning);
    const int notes = report->Count(FindingSeverity::Note);
    if (errors > 0)
        counts << Plural(errors, "error", "errors");
    if (warnings > 0)
        counts << Plural(warnings, "warning", "warnings");
    if (notes > 0)
        counts << Plural(notes, "note", "notes");
    return QStringLiteral("Check: ") +
           (counts.isEmpty() ? QStringLiteral("no findings") : counts.join(QStringLiteral(", ")));
}

QVector<Finding> FindingsOfFile(const CheckReport& report, const QString& fileName) {
    QVector<Finding> found;
    for (const Finding& finding : report.Findings)
        if (finding.Entry > 0 && finding.File.compare(fileName, Qt::CaseInsensitive) == 0)
            found << finding;
    return found;
}
