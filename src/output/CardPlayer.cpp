/*
 * Steps through a list of CardEntry items as a state machine with no timer of its own. m_entry,
 * m_pass and m_frame locate the frame being shown, and m_finished marks the stop after a StopAtEnd
 * entry. SetEntries resets the position through Start. Tick advances the frame, then the pass,
 * then the entry, wrapping back to the start of the list through NextPlayable. StepBack walks the
 * same order in reverse but never wraps. Current turns the position into a CardPlayerStep, and
 * ListPass summarises one run without touching the state.
 */
#include "output/CardPlayer.h"

#include <algorithm>

void CardPlayer::SetEntries(std::vector<CardEntry> entries) {
    m_entries = std::move(entries);
    Start();
}

// Searches forward from after + 1 and wraps around, so the last candidate checked is `after`
// itself. The double modulo keeps the index non-negative when after is -1. Example: with count 3
// and after 2, entries 0, 1 and 2 are checked. The list must not be empty, because count is the
// divisor; Start checks for this before calling.
int CardPlayer::NextPlayable(int after) const {
    const int count = int(m_entries.size());
    for (int step = 1; step <= count; ++step) {
        const int i = ((after + step) % count + count) % count;
        if (Playable(m_entries[std::size_t(i)]))
            return i;
    }
    return -1;
}

// Searches backward only, with no wrap. Before entry 0 it returns -1, so StepBack stays on the
// very first frame.
int CardPlayer::PreviousPlayable(int before) const {
    for (int i = before - 1; i >= 0; --i)
        if (Playable(m_entries[std::size_t(i)]))
            return i;
    return -1;
}

void CardPlayer::Start() {
    m_entry = m_entries.empty() ? -1 : NextPlayable(-1);
    m_pass = 1;
    m_frame = 0;
    m_finished = m_entry < 0;
}

bool CardPlayer::JumpTo(int entry) {
    return Seek(entry, 0);
}

bool CardPlayer::Seek(int entry, int frame, int pass) {
    if (entry < 0 || entry >= int(m_entries.size()) || !Playable(m_entries[std::size_t(entry)]))
        return false;
    const CardEntry& e = m_entries[std::size_t(entry)];
    m_entry = entry;
    // Loops 0 means endless, so any pass from 1 up is accepted; otherwise the pass is kept within
    // 1..Loops.
    m_pass = e.Loops > 0 ? std::clamp(pass, 1, e.Loops) : std::max(pass, 1);
    // Playable guarantees Frames >= 1, so the clamp range is never empty.
    m_frame = std::clamp(frame, 0, m_entries[std::size_t(entry)].Frames - 1);
    m_finished = false;
    return true;
}

CardPlayerStep CardPlayer::Current() const {
    if (m_finished || m_entry < 0)
        return {};
    const CardEntry& e = m_entries[std::size_t(m_entry)];
    CardPlayerStep step;
    step.What = CardPlayerStep::Category::Show;
    step.Entry = m_entry;
    step.Frame = m_frame;
    step.Pass = m_pass;
    // FramesPerSec below 1 counts as 1. For example, 25 gives 40 ms and 0 gives 1000 ms.
    step.DurationMs = 1000.0 / std::max(1, e.FramesPerSec);
    step.Brightness = std::clamp(e.Brightness, 0, 100);
    return step;
}

CardPlayerStep CardPlayer::Tick() {
    if (m_finished || m_entry < 0)
        return {};
    const CardEntry& e = m_entries[std::size_t(m_entry)];
    // Advances the frame first, then the pass, then the entry. Example with Frames 3 and Loops 2:
    // frames 0, 1, 2 of pass 1, then 0, 1, 2 of pass 2, then the stop or the next playable entry.
    if (++m_frame < e.Frames)
        return Current();
    m_frame = 0;
    ++m_pass;
    if (e.Loops <= 0 || m_pass <= e.Loops)
        return Current();
    // The entry's last pass is over.
    if (e.StopAtEnd) {
        // The last frame stays shown; stepping back returns to it.
        m_frame = e.Frames - 1;
        m_pass = e.Loops;
        m_finished = true;
        return {};
    }
    // When this is the only playable entry, NextPlayable returns it again, and it restarts at pass
    // 1 (m_frame is already 0).
    m_entry = NextPlayable(m_entry);
    m_pass = 1;
    return Current();
}

CardPlayerStep CardPlayer::StepBack() {
    if (m_entry < 0)
        return {};
    // Undoes only the stop, because Tick left the last frame and the last pass in place.
    if (m_finished) {
        m_finished = false;
        return Current();
    }
    if (m_frame > 0) {
        --m_frame;
        return Current();
    }
    if (m_pass > 1) {
        --m_pass;
        m_frame = m_entries[std::size_t(m_entry)].Frames - 1;
        return Current();
    }
    const int previous = PreviousPlayable(m_entry);
    if (previous < 0)
        return Current();
    const CardEntry& e = m_entries[std::size_t(previous)];
    m_entry = previous;
    // Lands on the last frame of the previous entry's last pass. An endless entry (Loops 0) counts
    // as having pass 1.
    m_pass = std::max(1, e.Loops);
    m_frame = e.Frames - 1;
    return Current();
}

std::vector<CardSegment> CardPlayer::ListPass() const {
    std::vector<CardSegment> segments;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const CardEntry& e = m_entries[std::size_t(i)];
        if (!Playable(e))
            continue;
        CardSegment segment;
        segment.Entry = i;
        segment.Endless = e.Loops <= 0;
        segment.Passes = std::max(1, e.Loops);
        segment.Frames = e.Frames;
        segments.push_back(segment);
        // An endless entry or a StopAtEnd entry ends the run, because the player never gets past
        // it. A list with neither kind lists every playable entry once.
        if (segment.Endless || e.StopAtEnd)
            break;
    }
    return segments;
}
