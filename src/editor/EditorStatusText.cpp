/*
 * Builds the status bar's three texts from plain numbers with the model's frame-number, plural and
 * duration helpers; the functions keep no state.
 */
#include "editor/EditorStatusText.h"

#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "model/TimeText.h"

#include <algorithm>

namespace EditorStatusText {

QString Pointer(int frame, int led, int colorCode) {
    if (led < 0)
        return QStringLiteral("Frame %1, marker").arg(FrameNumberText(frame));
    // Only the low 12 bits show, as three upper-case hex digits padded with zeros: 0xF80 gives
    // "F80", 0x5 gives "005".
    const QString code = QStringLiteral("%1").arg(colorCode & 0xFFF, 3, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Frame %1, LED %2: $%3").arg(FrameNumberText(frame)).arg(led).arg(code);
}

QString Marked(int markStart, int markEnd) {
    // Marks 7 and 3 give first 3 and last 7; the count, taken in 64 bits so it cannot overflow, is
    // 5.
    const int first = std::min(markStart, markEnd);
    const int last = std::max(markStart, markEnd);
    if (first == last)
        return QStringLiteral("Frame %1 marked").arg(FrameNumberText(first));
    return QStringLiteral("Frames %1 to %2 marked (%3)")
        .arg(FrameNumberText(first), FrameNumberText(last))
        .arg(Plural(qint64(last) - first + 1, "frame", "frames"));
}

QString Length(int frames, int fps) {
    return Plural(frames, "frame", "frames") + QStringLiteral(", ") +
           DurationText(FramesDurationMs(frames, fps));
}

} // namespace EditorStatusText
