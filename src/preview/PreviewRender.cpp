/*
 * Turns LED frames into images of anti-aliased discs placed by the layout's cells. Prepare derives
 * the geometry for an LED count and image size: the pitch, the disc diameter, a 4 x 4 supersampled
 * coverage mask and the top-left corner of each disc that fits. It caches this until the count,
 * the size or the layout changes. Render and LedCentres both call Prepare first, so they always
 * agree on where discs sit. Render repaints the background only when the geometry or the target
 * image changed. It then writes each covered pixel as a mask-weighted blend of the LED colour and
 * the background.
 */
#include "preview/PreviewRender.h"

#include "layout/LayoutCells.h"
#include "preview/LedColors.h"

#include <algorithm>
#include <cmath>

void PreviewRenderer::SetLayout(const LedLayout& layout) {
    // An equal layout keeps the cached geometry. A new one sets m_leds to -1, which no
    // non-negative count matches, so the next Prepare rebuilds.
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_leds = -1;
}

QSize PreviewRenderer::ImageSize(const LedLayout& layout, int leds, int pitch) {
    // Zero or negative counts are measured as one LED. Subtracting 1e-9 before ceil stops float
    // noise just above a whole number from adding a place. For example, a layout 10 places wide
    // and 1 high at pitch 12 gives (10+2)*12 = 144 by (1+2)*12 = 36.
    const LayoutCells cells = CellsOf(layout, std::max(leds, 1));
    return {(int(std::ceil(cells.Width - 1e-9)) + 2) * pitch,
            (int(std::ceil(cells.Height - 1e-9)) + 2) * pitch};
}

std::vector<std::optional<QPointF>> PreviewRenderer::LedCentres(int leds, QSize size) {
    Prepare(leds, size);
    // LEDs without a spot (no place, or off the image) stay nullopt. Spots hold the disc box's
    // top-left corner, so half the diameter is added to reach the centre.
    std::vector<std::optional<QPointF>> centres(std::size_t(std::max(leds, 0)));
    for (const Spot& spot : m_spots)
        centres[std::size_t(spot.Led)] = QPointF(spot.X + m_diameter / 2.0, spot.Y + m_diameter / 2.0);
    return centres;
}

QRgb PreviewRenderer::LedColor(const std::uint8_t* rgb) const {
    // All three bytes zero draws the grey OffLed rather than black, so unlit LEDs remain visible.
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
        return OffLed;
    if (m_ledColors) {
        const auto& table = LedScreenTable();
        return qRgb(table[rgb[0]], table[rgb[1]], table[rgb[2]]);
    }
    return qRgb(FlatScreenIntensity(rgb[0]), FlatScreenIntensity(rgb[1]), FlatScreenIntensity(rgb[2]));
}

bool PreviewRenderer::Prepare(int leds, QSize size) {
    if (leds == m_leds && size == m_size)
        return false;
    m_leds = leds;
    m_size = size;
    m_spots.clear();
    const LayoutCells cells = CellsOf(m_layout, leds);
    // A margin of one place around the LEDs; places are square.
    const double pitch = std::min(size.width() / (cells.Width + 2), size.height() / (cells.Height + 2));
    m_diameter = std::max(1, int(std::floor(pitch * 0.8)));
    // Below one pixel per place no spots are made, so Render shows only background and LedCentres
    // gives all nullopt. Returning true still makes Render refill the background.
    if (pitch < 1)
        return true;
    // Centres the cells block in the image; the margin follows from the pitch computed above.
    const double left = (size.width() - cells.Width * pitch) / 2;
    const double top = (size.height() - cells.Height * pitch) / 2;

    // Coverage of each pixel of the disc's box, sampled 4 x 4 times.
    const int d = m_diameter;
    m_mask.assign(std::size_t(d) * d, 0);
    const double r = d / 2.0;
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Sample points sit at quarter-pixel centres, measured from the disc's centre
                    // at (r, r).
                    const double px = x + (sx + 0.5) / 4 - r;
                    const double py = y + (sy + 0.5) / 4 - r;
                    inside += px * px + py * py <= r * r;
                }
            // 0..16 samples inside scale to 0..255, so a fully covered pixel is exactly 255 and
            // Render can copy the colour unblended.
            m_mask[std::size_t(y) * d + x] = std::uint8_t(inside * 255 / 16);
        }

    for (int led = 0; led < leds; ++led) {
        const std::optional<QPointF>& centre = cells.Centres[std::size_t(led)];
        if (!centre)
            continue;
        const int x = int(std::lround(left + centre->x() * pitch - r));
        const int y = int(std::lround(top + centre->y() * pitch - r));
        // Discs reaching past any edge are dropped, which keeps Render's scanLine writes inside
        // the image.
        if (x < 0 || y < 0 || x + d > size.width() || y + d > size.height())
            continue;
        m_spots.push_back({led, x, y});
    }
    return true;
}

void PreviewRenderer::Render(const LedFrame& frame, int leds, QSize size, QImage& image) {
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    // A size with no area yields a null image; there is nothing to draw.
    if (image.isNull())
        return;
    // The background stays as it is between frames of the same geometry in the same image: every pixel a
    // disc covers is written anew below.
    if (Prepare(leds, size) || image.cacheKey() != m_drawnKey)
        image.fill(Background);
    const int d = m_diameter;
    const int bgR = qRed(Background), bgG = qGreen(Background), bgB = qBlue(Background);
    static constexpr std::uint8_t Off[3] = {0, 0, 0};
    const int have = frame.LedCount();
    for (const Spot& spot : m_spots) {
        // LEDs beyond the frame's byte count are drawn as off.
        const QRgb color = LedColor(spot.Led < have ? &frame.Rgb[std::size_t(spot.Led) * 3] : Off);
        const int r = qRed(color) - bgR, g = qGreen(color) - bgG, b = qBlue(color) - bgB;
        for (int y = 0; y < d; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(spot.Y + y)) + spot.X;
            const std::uint8_t* mask = &m_mask[std::size_t(y) * d];
            for (int x = 0; x < d; ++x) {
                const int a = mask[x];
                if (a == 0)
                    continue;
                // Blends by integer arithmetic. For example, a=128 with a colour red of 255 over a
                // background red of 18 gives 18 + 237*128/255 = 136. Pixels with a=0 were skipped
                // and keep the background.
                line[x] = a == 255 ? color : qRgb(bgR + r * a / 255, bgG + g * a / 255, bgB + b * a / 255);
            }
        }
    }
    m_drawnKey = image.cacheKey();
}
