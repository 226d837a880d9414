/*
 * Builds the screen colour of every 12-bit colour code once, on first use, from ScreenLevels;
 * every code and level lookup then reads that one table.
 */
#include "image/ScreenColors.h"

#include "model/Levels.h"

#include <array>

namespace {

const std::array<QRgb, 4096>& Table() {
    static const std::array<QRgb, 4096> table = [] {
        std::array<QRgb, 4096> t{};
        for (int code = 0; code < 4096; ++code)
            t[static_cast<std::size_t>(code)] = qRgb(
                ScreenLevels[CodeRed(code)], ScreenLevels[CodeGreen(code)], ScreenLevels[CodeBlue(code)]);
        return t;
    }();
    return table;
}

} // namespace

QRgb ScreenRgb(int code) {
    // Masking keeps any int, negative included, inside 0..4095, so the index is always in range.
    return Table()[static_cast<std::size_t>(code & 0x0FFF)];
}

QColor ScreenQColor(int red, int green, int blue) {
    return QColor::fromRgb(ScreenRgb(ColorCode(red, green, blue)));
}
