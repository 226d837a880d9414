#pragma once

#include "model/FrameStore.h"
#include "model/Levels.h"
#include "sequence/Fseq.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// FSEQ sequences onto the strip and entries out as sequences.

// The six orders of an LED's three channels in a sequence ("RGB", "GRB", ...): where red, green and
// blue sit in the triple. Upper or lower case; nullopt for anything else.
std::optional<ColorChannels> ParseChannelOrder(const QString& text);
QStringList ChannelOrderNames(); // "RGB" first

// Re-timing by time: output frame k (at `fps` frames per second) shows the source frame due at k / fps
// seconds, for as long as the source plays (sourceFrames x stepMs). At most `maxFrames` are given;
// `cut` (optional) says whether the source played longer.
std::vector<std::uint32_t> FramesByTime(std::uint32_t sourceFrames, int stepMs, int fps, int maxFrames,
                                        bool* cut = nullptr);

// The most frames an import writes: the frame count a .TP2 entry can hold.
inline constexpr int MaxSequenceImportFrames = 65535;

struct SequenceImportOptions {
    int Leds = 0;                   // 1..256
    std::uint64_t StartChannel = 0; // channel of LED 0's first colour, from 0
    ColorChannels Order{0, 1, 2};   // channel order of each LED in the sequence
    int Fps = 25;                   // frame rate of the entry
    const std::atomic<bool>* Cancel = nullptr;
    std::function<void(int percent)> Progress; // 0..100, on the calling thread
};

struct SequenceImportResult {
    FrameStore Frames;
    QString Error; // names the file; empty on success or cancel
    bool Cancelled = false;
    FseqInfo Info;
    bool Cut = false;         // the sequence plays longer than MaxSequenceImportFrames
    double SourceSeconds = 0; // playing time of the sequence
    bool Ok() const { return Error.isEmpty() && !Cancelled; }
};

// Reads `path` and makes the LEDs' frames: channels StartChannel.. as a triple per LED in `Order`,
// re-timed to Fps (FramesByTime), each channel quantised to the nearest level (Quantize.h).
SequenceImportResult ImportSequence(const QString& path, const SequenceImportOptions& options);
// The same from an open device (a QBuffer in the fuzz target); `name` names it in messages.
SequenceImportResult ImportSequence(QIODevice* device, const QString& name,
                                    const SequenceImportOptions& options);

// One stretch of an exported sequence: an animation shown `Passes` times at `Fps`, at `Brightness`.
struct SequencePart {
    const FrameStore* Frames = nullptr;
    int Fps = 25;
    int Passes = 1;
    int Brightness = 100;
};

// The step of an exported sequence for an animation at `fps`: 1000 / fps ms when that is a whole
// number up to 255, else the longest whole step that divides the frame time into at most 255 ms
// pieces, rounded down (the header holds the step in one byte).
int SequenceStepMs(int fps);

// The channels of the parts one after the other, a frame every `stepMs`, each step showing the frame
// due at its time; three channels per LED in RGB order (the LED count of the widest part; narrower
// parts dark beyond their LEDs), each level as the byte the LED receives times brightness / 100.
// Refused (error set) above 1 GiB of channel data.
struct SequenceChannels {
    QByteArray Bytes;
    std::uint32_t Channels = 0;
    std::uint32_t Frames = 0;
    QString Error;
};
SequenceChannels SequenceOf(const std::vector<SequencePart>& parts, int stepMs);

// Writes `parts` as an FSEQ v2 file, whole or not at all (temporary file, then rename). Returns an empty
// string, else the reason naming the file.
QString ExportSequence(const QString& path, const std::vector<SequencePart>& parts, int stepMs,
                       FseqCompression compression);
