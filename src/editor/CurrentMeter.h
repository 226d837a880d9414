#pragma once

#include "power/PowerFile.h"
#include "power/SupplyCurrent.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class AnimationDocument;

// The current every frame of a document draws at the entry's brightness, kept up to date as the frames,
// the brightness or the workspace's power setup change. Changes are gathered and measured together once
// no further change came for DelayMs (a paint stroke is measured when it pauses, never per cell); only
// the frames that changed are measured again, unless the brightness, the LED type or the frame count
// changed. The figures are MeasureCurrent's: each frame's sum over its LEDs, the first frame drawing the
// peak, the mean over all frames.
class CurrentMeter : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 60;

    explicit CurrentMeter(const AnimationDocument& document, QObject* parent = nullptr);

    const PowerSetup& Setup() const { return m_setup; }
    // The LED type or the supply changed; a new type measures every frame again.
    void SetSetup(const PowerSetup& setup);

    // As of the last measurement.
    const CurrentProfile& Profile() const { return m_profile; }
    // A change waits to be measured.
    bool Pending() const { return m_timer.isActive(); }
    // Measures what changed now instead of after the delay.
    void MeasureNow();
    // Measures every frame again (what a change of brightness, LED type or frame count runs).
    void MeasureAll();

    // Frame `frame` draws more than the supply allows for the LEDs; never when no supply is known.
    bool OverBudget(int frame) const;
    // How many frames do.
    int FramesOverBudget() const { return m_over; }

    // "Peak 11.01 A at frame 7 · mean 3.20 A · supply 10 A · 2 frames above it" (frames numbered from 1).
    static QString SummaryText(const CurrentProfile& profile, const PowerSupply& supply, int framesOver);
    QString SummaryText() const { return SummaryText(m_profile, m_setup.Supply, m_over); }
    // Milliamperes as amperes with two decimals ("2.31 A").
    static QString AmpsText(double ma);

signals:
    // The profile (or what is held against it) changed.
    void measured();

private:
    void NoteFrames(int first, int last);
    void NoteAll();

    const AnimationDocument& m_document;
    PowerSetup m_setup;
    CurrentProfile m_profile;
    std::vector<double> m_frameMa; // each frame's current as measured, for exact peaks after a partial run
    int m_brightness = -1;         // the brightness measured at
    int m_over = 0;
    bool m_all = true;    // every frame waits
    int m_dirtyFirst = 0; // else these do (none when m_dirtyLast < m_dirtyFirst)
    int m_dirtyLast = -1;
    QTimer m_timer;
};
