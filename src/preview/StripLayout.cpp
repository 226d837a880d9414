/*
 * Converts a StripLayout into the grid it covers, each LED's column and row, and a comma-separated
 * text form, and back again. LayoutSize gives the grid for an LED count. LedPlace builds a
 * MatrixWiring from that grid and from the layout's corner, direction and serpentine settings,
 * then asks it where the LED sits. LayoutText and ParseLayout write and read the text form. Both
 * use one table of corner names, whose order must match the Corner enumeration.
 */
#include "preview/StripLayout.h"

#include "layout/LedLayout.h"

#include <QStringList>

#include <algorithm>

// A row or column is sized by the LED count, and a negative count counts as 0, so 0 LEDs give a
// 0x0 grid. A matrix keeps its own size, clamped to 1..256, whatever the count: a 16x8 matrix
// stays 16x8 for 3 LEDs or for 300.
StripExtent LayoutSize(const StripLayout& layout, int leds) {
    leds = std::max(leds, 0);
    switch (layout.Kind) {
    case StripLayout::Category::Row:
        return {leds, leds > 0 ? 1 : 0};
    case StripLayout::Category::Column:
        return {leds > 0 ? 1 : 0, leds};
    case StripLayout::Category::Matrix:
        break;
    }
    return {std::clamp(layout.Width, 1, 256), std::clamp(layout.Height, 1, 256)};
}

// LedPlace converts a Corner to a MatrixWiring::Corner by its integer value, so the two
// enumerations must number these corners alike.
static_assert(int(StripLayout::Corner::BottomRight) == int(MatrixWiring::Corner::BottomRight) &&
              int(StripLayout::Corner::TopRight) == int(MatrixWiring::Corner::TopRight) &&
              int(StripLayout::Corner::BottomLeft) == int(MatrixWiring::Corner::BottomLeft));

// For a row of 5 LEDs the wiring is 5 wide and 1 high and runs along the row. For a column of 5 it
// is 1 wide and 5 high and runs columns first. Direction and serpentine only count for a matrix.
std::optional<LedPosition> LedPlace(const StripLayout& layout, int led, int leds) {
    const StripExtent size = LayoutSize(layout, leds);
    if (led < 0 || led >= leds)
        return std::nullopt;
    // A row or a column is one line along its length, whatever direction is set.
    MatrixWiring wiring;
    wiring.Width = size.Columns;
    wiring.Height = size.Rows;
    // Relies on the matching enumerator values asserted above.
    wiring.Start = static_cast<MatrixWiring::Corner>(layout.Start);
    wiring.ColumnsFirst = layout.Kind == StripLayout::Category::Column ||
                          (layout.Kind == StripLayout::Category::Matrix &&
                           layout.Direction == StripLayout::StripDirection::Vertical);
    wiring.Serpentine = layout.Kind == StripLayout::Category::Matrix && layout.Serpentine;
    const auto place = wiring.PlaceOf(led);
    if (!place)
        return std::nullopt;
    return LedPosition{place->Column, place->Row};
}

namespace {

// The index is the Corner value (TopLeft, TopRight, BottomLeft, BottomRight), both when LayoutText
// writes a name and when ParseLayout turns a found name back into a Corner.
const char* const CornerNames[] = {"tl", "tr", "bl", "br"};

} // namespace

// The corner is always written, and a matrix also gets its direction and serpentine setting. The
// default matrix therefore gives "matrix:16x16,tl,h,zigzag", which ParseLayout reads back to the
// same layout.
QString LayoutText(const StripLayout& layout) {
    QString text;
    switch (layout.Kind) {
    case StripLayout::Category::Row:
        text = QStringLiteral("strip");
        break;
    case StripLayout::Category::Column:
        text = QStringLiteral("column");
        break;
    case StripLayout::Category::Matrix:
        text = QStringLiteral("matrix:%1x%2").arg(layout.Width).arg(layout.Height);
        break;
    }
    text += QLatin1Char(',') + QLatin1String(CornerNames[static_cast<int>(layout.Start)]);
    if (layout.Kind == StripLayout::Category::Matrix) {
        text += layout.Direction == StripLayout::StripDirection::Horizontal ? QStringLiteral(",h")
                                                                            : QStringLiteral(",v");
        text += layout.Serpentine ? QStringLiteral(",zigzag") : QStringLiteral(",rows");
    }
    return text;
}

// The text is trimmed, lowered and split at commas. The first part is the kind, and the remaining
// parts are options applied in order, so a later option overrides an earlier one:
// "matrix:8x4,tl,br" starts at br. Options are not matched against the kind, so "strip,v" parses.
// Empty text gives one empty part, which fails as no layout.
std::optional<StripLayout> ParseLayout(const QString& text, QString* error) {
    auto fail = [error](const QString& message) -> std::optional<StripLayout> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char(','));
    StripLayout layout;
    const QString& kind = parts.front();
    if (kind == QLatin1String("strip") || kind == QLatin1String("row")) {
        layout.Kind = StripLayout::Category::Row;
    } else if (kind == QLatin1String("column")) {
        layout.Kind = StripLayout::Category::Column;
        // A column starts at the bottom left unless a corner option follows.
        layout.Start = StripLayout::Corner::BottomLeft;
    } else if (kind.startsWith(QLatin1String("matrix:"))) {
        // mid(7) skips "matrix:". So "matrix:16x8" splits into "16" and "8", while "matrix:16"
        // yields one part, leaves both flags false and fails.
        const QStringList size = kind.mid(7).split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const int w = size.size() == 2 ? size[0].toInt(&okW) : 0;
        const int h = size.size() == 2 ? size[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 1 || h < 1 || w > 256 || h > 256)
            return fail(QStringLiteral("\"%1\" is no matrix size; give matrix:WxH with W and H from 1 to 256")
                            .arg(kind.mid(7)));
        layout.Kind = StripLayout::Category::Matrix;
        layout.Width = w;
        layout.Height = h;
    } else {
        return fail(QStringLiteral("\"%1\" is no layout; give strip, column or matrix:WxH").arg(kind));
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const auto corner = std::find(std::begin(CornerNames), std::end(CornerNames), part.toStdString());
        if (corner != std::end(CornerNames))
            layout.Start = static_cast<StripLayout::Corner>(corner - std::begin(CornerNames));
        else if (part == QLatin1String("h"))
            layout.Direction = StripLayout::StripDirection::Horizontal;
        else if (part == QLatin1String("v"))
            layout.Direction = StripLayout::StripDirection::Vertical;
        else if (part == QLatin1String("zigzag"))
            layout.Serpentine = true;
        else if (part == QLatin1String("rows"))
            layout.Serpentine = false;
        else
            return fail(
                QStringLiteral("\"%1\" is no layout option; give tl, tr, bl, br, h, v, zigzag or rows")
                    .arg(part));
    }
    return layout;
}
