/*
 * Two actions that bring an animation document within the LED budget of the supply, each returning
 * whether it changed the document and a text for the status bar. FitBrightness asks
 * HighestBrightnessThatFits for the budget, writes the result as a single Brightness parameter
 * step, then measures the new peak for its message. FitFrames gathers the cells FitFrame gives for
 * each frame and rewrites the span from the first to the last changed frame with one ReplaceFrames
 * call. Both stop with the same text when the supply is not known.
 */
#include "editor/SupplyFit.h"

#include "editor/AnimationDocument.h"
#include "model/Plural.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace SupplyFit {

namespace {

QString NoSupplyText() {
    return QStringLiteral("No power supply is set: set it in the main window (Power supply...) first.");
}

// Milliamps shown as amps with two decimals: 1234.5 mA gives 1.2345, written as "1.23 A".
QString AmpsOf(double ma) {
    return QStringLiteral("%1 A").arg(ma / 1000.0, 0, 'f', 2);
}

} // namespace

Outcome FitBrightness(AnimationDocument& document, const PowerSetup& setup) {
    if (!setup.Supply.Known())
        return {false, NoSupplyText()};
    const double budget = setup.Supply.LedBudgetMa();
    const int fits = HighestBrightnessThatFits(document.Store(), setup.Type, budget);
    // A negative result is the case where not even brightness 0 fits, so the message speaks of
    // every LED off.
    if (fits < 0)
        return {false, QStringLiteral("Even with every LED off the LEDs draw more than the %1 the supply "
                                      "leaves them: check the LED type and the supply.")
                           .arg(AmpsOf(budget))};
    const FileInfo& info = document.Info();
    // Checked before writing, so an unchanged brightness adds no undo step.
    if (fits == info.Brightness)
        return {false,
                QStringLiteral("Brightness %1 % is already the highest that fits the supply.").arg(fits)};
    // info refers into the document, so its Brightness may read the new value once SetParameters
    // has run; the old value is kept first for the message.
    const int before = info.Brightness;
    // A step of its own: undoing the fit never also takes back a brightness typed just before it.
    document.SetParameters(info.FramesPerSec, info.Loops, fits, info.StopAtEnd,
                           AnimationDocument::Parameter::Brightness, false);
    // The peak is measured again at the new brightness rather than taken from the fit, so the
    // message shows what the store now draws.
    const CurrentProfile profile = MeasureCurrent(document.Store(), setup.Type, fits);
    return {true,
            QStringLiteral("Brightness %1 % → %2 %: the peak is now %3 of the %4 the supply leaves the LEDs.")
                .arg(before)
                .arg(fits)
                .arg(AmpsOf(profile.PeakMa))
                .arg(AmpsOf(budget))};
}

Outcome FitFrames(AnimationDocument& document, const PowerSetup& setup) {
    if (!setup.Supply.Known())
        return {false, NoSupplyText()};
    const FrameStore& store = document.Store();
    const double budget = setup.Supply.LedBudgetMa();
    const int brightness = document.Info().Brightness;
    std::vector<std::pair<int, std::vector<FrameStore::Cell>>> fitted;
    // Frames for which FitFrame gives no cells are left alone; the rest are pushed in ascending
    // frame order, so front() and back() are the first and last changed frames.
    for (int frame = 0; frame < store.FrameCount(); ++frame)
        if (std::optional<std::vector<FrameStore::Cell>> cells =
                FitFrame(store, frame, setup.Type, brightness, budget))
            fitted.emplace_back(frame, std::move(*cells));
    if (fitted.empty())
        return {false, QStringLiteral("Every frame fits the supply already.")};

    // The frames between the first and the last fitted one go back in as they are.
    const int first = fitted.front().first;
    const int last = fitted.back().first;
    const int leds = store.LedCount();
    // With fitted frames 3 and 7, replacement holds 5 frames: frames 4..6 are copied unchanged and
    // slots 0 and 4 are overwritten below.
    FrameStore replacement(leds, last - first + 1);
    for (int frame = first; frame <= last; ++frame)
        std::copy_n(store.Frame(frame), leds, replacement.Frame(frame - first));
    for (const auto& [frame, cells] : fitted)
        std::copy_n(cells.data(), std::min<std::size_t>(std::size_t(leds), cells.size()),
                    replacement.Frame(frame - first));
    const QString what = Plural(qint64(fitted.size()), "frame", "frames");
    document.ReplaceFrames(first, last - first + 1, replacement,
                           QStringLiteral("Fit %1 to the supply").arg(what));
    return {true,
            QStringLiteral("Lowered %1 to fit the %2 the supply leaves the LEDs.").arg(what, AmpsOf(budget))};
}

} // namespace SupplyFit
