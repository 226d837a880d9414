#pragma once

#include "layout/LedLayout.h"

#include <QImage>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

// One frame as the strip receives it: three output bytes per LED in the order red, green, blue
// (the colour order of the line already undone), LED 0 first.
struct LedFrame {
    std::vector<std::uint8_t> Rgb;
    int LedCount() const { return static_cast<int>(Rgb.size() / 3); }
};

// Draws frames of a strip as round LEDs on a dark background, the layout's cells (LayoutCells) scaled
// into the image: grid layouts on their places, a ring on its circle, a custom map on its points.
// LED colours go through the display curve (LedScreenIntensity); with flat colours each byte shows as
// the grid's colour of its level. An LED that is off shows as a dim grey disc, so the layout stays
// visible. Keeps the geometry and the disc's mask between frames of the same size: drawing a frame
// writes each pixel once, blending the disc's edge into the background.
class PreviewRenderer {
public:
    static constexpr QRgb Background = 0xFF121216;
    static constexpr QRgb OffLed = 0xFF2A2A30;

    void SetLayout(const LedLayout& layout);
    const LedLayout& Layout() const { return m_layout; }
    void SetLedColors(bool ledColors) { m_ledColors = ledColors; }
    bool LedColors() const { return m_ledColors; }

    // Draws `frame` (`leds` LEDs are laid out; LEDs the frame lacks are off) into `image`, which is made
    // `size` in Format_RGB32 when it is not already.
    void Render(const LedFrame& frame, int leds, QSize size, QImage& image);

    // The size of an image that gives every LED place `pitch` pixels (a 1-pitch margin around).
    static QSize ImageSize(const LedLayout& layout, int leds, int pitch);

    // The centre in pixels of each of `leds` LEDs drawn into an image of `size`; nullopt for an LED not
    // drawn (no place in the layout, or too small an image).
    std::vector<std::optional<QPointF>> LedCentres(int leds, QSize size);

    // Screen colour of one LED's bytes under the current colour mode.
    QRgb LedColor(const std::uint8_t* rgb) const;

private:
    // Lays out the discs for `leds` LEDs in `size`; true when that changed anything.
    bool Prepare(int leds, QSize size);

    LedLayout m_layout = *LedLayout::Strip(1);
    bool m_ledColors = true;
    // Geometry of the last size.
    int m_leds = -1;
    QSize m_size;
    int m_diameter = 0;
    std::vector<std::uint8_t> m_mask; // m_diameter^2 coverage values 0..255
    struct Spot {
        int Led;
        int X;
        int Y;
    };
    std::vector<Spot> m_spots; // top-left corner of each LED's disc box
    qint64 m_drawnKey = 0;     // cache key of the image last drawn into
};
