#pragma once

#include <QString>

#include <vector>

// One entry of the play list as the player sees it.
struct CardEntry {
    QString Name;
    int Frames = 0; // frames of its animation; 0 when the file is missing or unreadable
    int FramesPerSec = 25;
    int Loops = 0; // passes; 0 repeats the entry endlessly
    bool StopAtEnd = false;
    int Brightness = 100;
    bool Enabled = true;
};

// What the player shows at one moment.
struct CardPlayerStep {
    enum class Category { Show, Finished };
    Category What = Category::Finished;
    int Entry = -1; // index in the play list
    int Frame = 0;
    int Pass = 1; // 1-based
    double DurationMs = 0;
    int Brightness = 100;

    friend bool operator==(const CardPlayerStep&, const CardPlayerStep&) = default;
};

// One playable entry in a single run through the play list (for time lines and exports).
struct CardSegment {
    int Entry = -1;
    int Passes = 1;       // passes shown; an endless entry counts one
    bool Endless = false; // loops 0: the play list never gets past it
    int Frames = 0;
};

// Kelvorn's model of how the player plays a card (docs/player.md), as a state machine without a timer:
// the caller shows Current() for its DurationMs, then calls Tick() for the next frame.
//
// The enabled entries that hold frames play in list order; each plays its frames Loops times (Loops 0:
// endlessly, so the list never gets past it), every frame lasting 1000 / FramesPerSec ms at the entry's
// brightness. After the last pass of an entry with StopAtEnd the play list stops (Finished); otherwise
// the next playable entry follows, and after the last one the list starts again from the first.
class CardPlayer {
public:
    static bool Playable(const CardEntry& entry) { return entry.Enabled && entry.Frames > 0; }

    void SetEntries(std::vector<CardEntry> entries);
    const std::vector<CardEntry>& Entries() const { return m_entries; }

    // Goes to the first frame of the first playable entry; Finished when there is none.
    void Start();
    // Goes to the first frame of entry `entry`; false (and no change) when it is not playable.
    bool JumpTo(int entry);
    // Goes to frame `frame` of pass `pass` of the playable entry `entry` (both clamped into it).
    bool Seek(int entry, int frame, int pass = 1);

    // The frame shown now, or Finished.
    CardPlayerStep Current() const;
    // Moves to the next frame and returns it; Finished stays Finished.
    CardPlayerStep Tick();
    // Moves to the frame before (the last frame of the previous pass or entry; from the first frame of
    // the first entry nowhere) and returns it. From Finished it goes back to the last frame shown.
    CardPlayerStep StepBack();

    // One run through the play list: the playable entries in order, up to and including the first that
    // stops the list or plays endlessly.
    std::vector<CardSegment> ListPass() const;

private:
    int NextPlayable(int after) const;
    int PreviousPlayable(int before) const;

    std::vector<CardEntry> m_entries;
    int m_entry = -1;
    int m_pass = 1;
    int m_frame = 0;
    bool m_finished = true;
};
