#pragma once

#include "power/PowerFile.h"

#include <QString>

class AnimationDocument;

// Fitting an entry to the workspace's supply, each as one step of the document.
namespace SupplyFit {

struct Outcome {
    bool Changed = false;
    QString Text; // what was done, or why nothing was, for the status bar
};

// Sets the entry's brightness to the highest whose peak fits the supply (HighestBrightnessThatFits): one
// step of the entry's parameters. Nothing changes when the supply is not known, when the brightness is
// that value already, or when not even brightness 0 fits.
Outcome FitBrightness(AnimationDocument& document, const PowerSetup& setup);

// Lowers every frame drawing more than the supply allows at the entry's brightness just enough to fit
// (FitFrame), leaving the others alone: one step replacing the frames from the first to the last it
// changed.
Outcome FitFrames(AnimationDocument& document, const PowerSetup& setup);

} // namespace SupplyFit
