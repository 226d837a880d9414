#include "preview/StripLayout.h"

#include <QStringList>

#include <algorithm>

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

std::optional<LedPosition> LedPlace(const StripLayout& layout, int led, int leds) {
    const StripExtent size = LayoutSize(layout, leds);
    if (led < 0 || led >= leds || led >= size.Columns * size.Rows)
        return std::nullopt;
    const bool serpentine = layout.Kind == StripLayout::Category::Matrix && layout.Serpentine;
    // A row or a column is one line along its length, whatever direction is set.
    const bool horizontal = layout.Kind == StripLayout::Category::Row ||
                            (layout.Kind == StripLayout::Category::Matrix &&
                             layout.Direction == StripLayout::StripDirection::Horizontal);
    const int lineLength = horizontal ? size.Columns : size.Rows;
    const int line = led / lineLength;
    int along = led % lineLength;
    if (serpentine && line % 2 == 1)
        along = lineLength - 1 - along;
    LedPosition place = horizontal ? LedPosition{along, line} : LedPosition{line, along};
    const bool right =
        layout.Start == StripLayout::Corner::TopRight || layout.Start == StripLayout::Corner::BottomRight;
    const bool bottom =
        layout.Start == StripLayout::Corner::BottomLeft || layout.Start == StripLayout::Corner::BottomRight;
    if (right)
        place.Column = size.Columns - 1 - place.Column;
    if (bottom)
        place.Row = size.Rows - 1 - place.Row;
    return place;
}

namespace {

const char* const CornerNames[] = {"tl", "tr", "bl", "br"};

} // namespace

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
        layout.Start = StripLayout::Corner::BottomLeft;
    } else if (kind.startsWith(QLatin1String("matrix:"))) {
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
