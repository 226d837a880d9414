// The input and output files of the kelvorn_tool commands, checked and read the same way by each.
#pragma once

#include "layout/LayoutText.h"
#include "layout/LedLayout.h"
#include "model/FrameStore.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>

class QFile;
struct ToolArguments;

// Refuses (OutputError) an output that is not a regular file (a FIFO, a device, a folder, a link to
// one) and, when `input` is given, an output that is the input itself.
void CheckOutput(const QString& out, const struct stat* input);

// The same, with the open input file as `input`.
void CheckOutput(const QString& out, const QFile& input);

// Loads the open input as the editor does with `leds` LEDs, or with the LED count of its first frame
// (at most 256) when `leds` is 0. Throws InputError when it cannot be read or holds no complete frame.
FrameStore LoadFrames(QFile& file, int leds, int colorOrder);

// The layout a command draws or samples on: --layout LAYOUT (layout/LayoutText.h), else the layout file
// of the workspace (a folder holding _CONFIG_) one of `files` lies in, else none: a strip as before. A
// workspace whose layout file is missing or holds a strip is a strip as before too.
struct LayoutChoice {
    QString Text;                    // --layout's text, empty when not given
    std::optional<LedLayout> Layout; // the layout, unless it is a strip or column Text without --leds

    // The layout chosen, if any.
    bool Chosen() const { return !Text.isEmpty() || Layout.has_value(); }
    // The LED count it says (0: a strip or column, or none chosen).
    int Leds() const { return Layout && !LayoutTextTakesLength(Text) ? Layout->LedCount() : 0; }
    // The layout for frames of `leds` LEDs: a strip or column Text as long as that, a strip when none is
    // chosen.
    LedLayout For(int leds) const;
};

// Reads --layout and --leds (`leds`: --leds' value, 0 when not given). Throws UsageError for a bad
// LAYOUT and for --leds disagreeing with an explicit layout's LED count, InputError for a map file or a
// workspace's layout file that cannot be read. --leds may differ from a workspace's layout: LEDs beyond
// it have no place, as in the editor.
LayoutChoice ChooseLayout(const ToolArguments& args, const QStringList& files, int leds);
