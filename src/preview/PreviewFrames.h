#pragma once

#include "model/Errors.h"
#include "model/FrameStore.h"
#include "preview/PreviewRender.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

// The frame of `store` at `frame` as the strip receives it at `brightness` percent (an all-off frame
// for a frame outside the store).
LedFrame LedFrameOf(const FrameStore& store, int frame, int brightness);
void LedFrameOf(const FrameStore& store, int frame, int brightness, LedFrame& into);
// The LED bytes of a TPM2 data frame (C9 DA size-high size-low, bytes, 36) sent in colour order
// `colorOrder` (0 GRB, 1 RGB); an incomplete trailing LED is dropped, anything not a data frame gives
// no LEDs.
LedFrame LedFrameOfTpm2(const std::uint8_t* frame, int count, int colorOrder);

// A run of frames of one animation, as a preview export shows it.
struct PreviewClip {
    const FrameStore* Store = nullptr;
    int First = 0;
    int Last = -1; // inclusive
    int FramesPerSec = 25;
    int Brightness = 100;
    int Passes = 1;
    int FrameCount() const { return Last < First ? 0 : (Last - First + 1) * Passes; }
};

// How an exported preview looks.
struct PreviewLook {
    LedLayout Layout = *LedLayout::Strip(1); // a strip is as long as the frames
    bool LedColors = true;
    int Pitch = 12; // pixels per LED place
};

// Frames of all clips together.
qint64 ClipsFrameCount(const std::vector<PreviewClip>& clips);

// The largest exports: a GIF's frames together, and a PNG sheet or one GIF frame, hold at most this
// many pixels.
inline constexpr qint64 MaxGifPixels = qint64(1) << 30;
inline constexpr qint64 MaxSheetPixels = qint64(1) << 25;

// Told the frames drawn so far of all (on the thread of the export) before each frame; returning false
// stops the export, which then throws ExportCancelled.
using ExportProgressFn = std::function<bool(qint64 done, qint64 total)>;

// An export stopped by its progress callback.
class ExportCancelled : public KelvornError {
public:
    ExportCancelled() : KelvornError(QStringLiteral("the export was cancelled")) {}
};

// An animated GIF of the clips drawn as the preview draws them, each frame lasting 1 / FramesPerSec
// (delays from CentisecondDelays, so the whole lasts the clips' duration to a centisecond). Throws
// KelvornError (nothing to show, too large, giflib failed).
QByteArray PreviewGif(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look,
                      const ExportProgressFn& progress = {});

// Every frame of the clips drawn as the preview draws it, in a sheet `columns` frames wide (0: a
// square-ish sheet; a single row or column of LEDs gives one frame per sheet row), frame after frame
// left to right, top to bottom. Throws KelvornError (nothing to show, larger than MaxSheetPixels).
QImage PreviewSheet(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look, int columns = 0,
                    const ExportProgressFn& progress = {});
