/*
 * Keeps the current profile in step with the document through a single-shot timer. Change signals
 * only widen a dirty frame range, or set m_all, and restart the timer, so a burst of edits
 * collapses into one MeasureNow after DelayMs. MeasureNow measures just the dirty frames into
 * m_frameMa, then recomputes the totals over all frames and emits measured. SetSetup reuses the
 * stored figures when only the supply changed.
 */
#include "editor/CurrentMeter.h"

#include "editor/AnimationDocument.h"
#include "model/FrameNumbers.h"
#include "model/Plural.h"

#include <algorithm>

CurrentMeter::CurrentMeter(const AnimationDocument& document, QObject* parent)
    : QObject(parent), m_document(document) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CurrentMeter::MeasureNow);
    connect(&document, &AnimationDocument::changed, this, &CurrentMeter::NoteFrames);
    connect(&document, &AnimationDocument::frameCountChanged, this, &CurrentMeter::NoteAll);
    // A parameter change matters only when it moves the brightness, which every frame's current
    // depends on.
    connect(&document, &AnimationDocument::parametersChanged, this, [this] {
        if (m_document.Info().Brightness != m_brightness)
            NoteAll();
    });
    NoteAll();
}

void CurrentMeter::SetSetup(const PowerSetup& setup) {
    if (setup == m_setup)
        return;
    // A new LED type changes every frame's current, so everything is measured again after the
    // delay; a supply change only recounts the frames over the new limit, at once.
    const bool newType = !(setup.Type == m_setup.Type);
    m_setup = setup;
    if (newType) {
        NoteAll();
        return;
    }
    // Only what the profile is held against changed.
    m_over = 0;
    for (int frame = 0; frame < int(m_frameMa.size()); ++frame)
        m_over += OverBudget(frame) ? 1 : 0;
    emit measured();
}

void CurrentMeter::NoteFrames(int first, int last) {
    if (!m_all) {
        // An empty dirty range (last below first) is replaced instead of widened; e.g. notes for
        // frames 3..5, then 9..9, give 3..9.
        if (m_dirtyLast < m_dirtyFirst) {
            m_dirtyFirst = first;
            m_dirtyLast = last;
        } else {
            m_dirtyFirst = std::min(m_dirtyFirst, first);
            m_dirtyLast = std::max(m_dirtyLast, last);
        }
    }
    m_timer.start();
}

void CurrentMeter::NoteAll() {
    m_all = true;
    m_timer.start();
}

void CurrentMeter::MeasureAll() {
    m_all = true;
    MeasureNow();
}

void CurrentMeter::MeasureNow() {
    m_timer.stop();
    const FrameStore& store = m_document.Store();
    const int frames = store.FrameCount();
    const int brightness = m_document.Info().Brightness;
    // A changed frame count or brightness makes the stored per-frame figures unusable, so every
    // frame is measured.
    if (frames != int(m_frameMa.size()) || brightness != m_brightness)
        m_all = true;
    int first = m_all ? 0 : std::max(0, m_dirtyFirst);
    int last = m_all ? frames - 1 : std::min(frames - 1, m_dirtyLast);
    m_all = false;
    m_dirtyFirst = 0;
    m_dirtyLast = -1;
    m_brightness = brightness;
    // Resizing keeps the figures of the frames that remain; when the count changed, m_all is
    // already set, so every frame, new ones included, is measured below.
    m_frameMa.resize(std::size_t(frames));
    m_profile.FrameMa.resize(frames);

    const LedCurrentTable table(m_setup.Type, brightness);
    for (int frame = first; frame <= last; ++frame) {
        const double ma = FrameCurrentMa(store, frame, table);
        m_frameMa[std::size_t(frame)] = ma;
        m_profile.FrameMa[frame] = float(ma);
    }
    // The totals in MeasureCurrent's order, so a partial run gives the figures a whole one would.
    double total = 0;
    m_profile.PeakMa = 0;
    m_profile.PeakFrame = 0;
    m_over = 0;
    const double budget = m_setup.Supply.LedBudgetMa();
    const bool known = m_setup.Supply.Known();
    for (int frame = 0; frame < frames; ++frame) {
        const double ma = m_frameMa[std::size_t(frame)];
        total += ma;
        // The strict greater-than keeps the first of several equal peaks as PeakFrame, and an
        // all-zero profile leaves frame 0.
        if (ma > m_profile.PeakMa) {
            m_profile.PeakMa = ma;
            m_profile.PeakFrame = frame;
        }
        if (known && ma > budget)
            ++m_over;
    }
    m_profile.MeanMa = frames > 0 ? total / frames : 0;
    emit measured();
}

bool CurrentMeter::OverBudget(int frame) const {
    return m_setup.Supply.Known() && frame >= 0 && frame < int(m_frameMa.size()) &&
           m_frameMa[std::size_t(frame)] > m_setup.Supply.LedBudgetMa();
}

QString CurrentMeter::AmpsText(double ma) {
    return QStringLiteral("%1 A").arg(ma / 1000.0, 0, 'f', 2);
}

QString CurrentMeter::SummaryText(const CurrentProfile& profile, const PowerSupply& supply, int framesOver) {
    QString text = QStringLiteral("Peak %1 at frame %2 · mean %3")
                       .arg(AmpsText(profile.PeakMa))
                       .arg(FrameNumberOf(profile.PeakFrame))
                       .arg(AmpsText(profile.MeanMa));
    if (!supply.Known())
        return text + QStringLiteral(" · no supply set");
    text += QStringLiteral(" · supply %1 A").arg(supply.Amps);
    if (framesOver > 0)
        text += QStringLiteral(" · %1 above it").arg(Plural(framesOver, "frame", "frames"));
    return text;
}
