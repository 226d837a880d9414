#include "editor/EditorStatusBar.h"

#include <QLabel>

EditorStatusBar::EditorStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    // The window has a frame of its own to resize by.
    setSizeGripEnabled(false);
    auto label = [this](const char* name, const QString& what) {
        auto* shown = new QLabel(this);
        shown->setObjectName(QLatin1String(name));
        shown->setAccessibleDescription(what);
        return shown;
    };
    // The pointer's text changes with every move: it takes the room left and never widens the window.
    PointerLabel = label("PointerLabel", QStringLiteral("Cell under the pointer"));
    PointerLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    MarkedLabel = label("MarkedLabel", QStringLiteral("Marked frames"));
    LengthLabel = label("LengthLabel", QStringLiteral("Length"));
    addWidget(PointerLabel, 1);
    addPermanentWidget(MarkedLabel);
    addPermanentWidget(LengthLabel);
}
