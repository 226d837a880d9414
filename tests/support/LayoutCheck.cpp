/*
 * Checks a window's laid-out state and returns one readable fault text per problem found, or an
 * empty list when there are none. OverlappingWidgets collects plain containers recursively and
 * compares the rectangles of each one's visible direct children. CutTexts measures each visible
 * label's and button's text against its room, using the widget's font metrics and style.
 * HiddenFocusStops walks the tab chain by sending Tab key presses, so it moves the keyboard focus
 * and needs the window shown and active.
 */
#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>

namespace {

// Falls back to the class name, so unnamed widgets still appear in fault texts.
QString NameOf(const QWidget* w) {
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// Containers whose children are laid out by the program, not by Qt inside a compound widget.
bool IsContainer(const QWidget* w, const QWidget& window) {
    // Only the window itself, exact QWidget or QFrame, group boxes and a scroll area's contents
    // widget have their direct children compared; other widgets are still descended into.
    if (w == &window)
        return true;
    const QMetaObject* meta = w->metaObject();
    // These are exact meta object matches, so subclasses of QWidget or QFrame count only when they
    // are group boxes.
    if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
        qobject_cast<const QGroupBox*>(w))
        return true;
    // A scroll area's contents widget.
    return w->parentWidget() && w->parentWidget()->parentWidget() &&
           qobject_cast<const QScrollArea*>(w->parentWidget()->parentWidget());
}

void CollectContainers(const QWidget& window, const QWidget* w, QList<const QWidget*>& out) {
    // A hidden widget and everything beneath it are skipped, and child widgets that are windows of
    // their own are not entered.
    if (!w->isVisible())
        return;
    if (IsContainer(w, window))
        out << w;
    for (const QObject* child : w->children()) {
        const auto* cw = qobject_cast<const QWidget*>(child);
        if (cw && !cw->isWindow())
            CollectContainers(window, cw, out);
    }
}

// Unlike CollectContainers, this reaches every visible descendant directly, skipping those that
// belong to another top-level window; the window itself comes first.
QList<const QWidget*> VisibleWidgets(const QWidget& window) {
    QList<const QWidget*> all{&window};
    for (const QWidget* w : window.findChildren<const QWidget*>())
        if (w->isVisible() && w->window() == &window)
            all << w;
    return all;
}

QString TextOf(const QString& text) {
    QString shown = text;
    shown.remove(QLatin1Char('&')); // a mnemonic's marker takes no room ("&&" is rare in captions)
    return shown;
}

// Whether the button shows its whole text: a push button's text and icon fit the style's contents
// rectangle (its size hint adds a minimum width that is no part of the text); other buttons are at least
// their size hint.
bool TextFits(const QAbstractButton& button, int* needed, int* room) {
    const QFontMetrics fm = button.fontMetrics();
    const auto* push = qobject_cast<const QPushButton*>(&button);
    // A button other than a push button is compared against its whole size hint, in both width and
    // height.
    if (!push) {
        *needed = button.sizeHint().width();
        *room = button.width();
        return *needed <= *room && button.sizeHint().height() <= button.height();
    }
    // The option mirrors the button so that the style reports the contents rectangle for this
    // button's text, icon and state.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    *needed = fm.horizontalAdvance(TextOf(button.text()));
    // An icon adds its width and 4 more pixels.
    if (!button.icon().isNull())
        *needed += button.iconSize().width() + 4;
    // A button with a menu also needs room for the style's menu indicator.
    if (push->menu())
        *needed += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    *room = contents.width();
    return *needed <= *room && fm.height() <= contents.height();
}

} // namespace

QStringList OverlappingWidgets(const QWidget& window) {
    QStringList faults;
    QList<const QWidget*> containers;
    CollectContainers(window, &window, containers);
    // Only the direct children of each container are compared, pairwise, so each overlapping pair
    // is reported once, in child order.
    for (const QWidget* container : containers) {
        QList<const QWidget*> children;
        for (const QObject* child : container->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            // Widgets that are their own windows, hidden, or of zero size are left out.
            if (w && !w->isWindow() && w->isVisible() && !w->geometry().isEmpty())
                children << w;
        }
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j)
                if (children[i]->geometry().intersects(children[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2 in %3")
                                  .arg(NameOf(children[i]), NameOf(children[j]), NameOf(container));
    }
    return faults;
}

QStringList CutTexts(const QWidget& window) {
    QStringList faults;
    for (const QWidget* w : VisibleWidgets(window)) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // Rich text is skipped because the plain-text metrics used below would not measure it.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            // The room is the contents rectangle less the label's margin on all four sides.
            const QRect room = label->contentsRect().marginsRemoved(
                QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
            // A wrapped label needs the height it asks for at its own width. A single-line label
            // needs the text's width, with the mnemonic ampersand not counted, and one line's
            // height.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height()
                                  : label->fontMetrics().size(Qt::TextShowMnemonic, label->text()).width() <=
                                            room.width() &&
                                        label->fontMetrics().height() <= room.height();
            if (!fits)
                faults << QStringLiteral("the text of %1 is cut: \"%2\" in %3 x %4 pixels")
                              .arg(NameOf(label), label->text())
                              .arg(label->width())
                              .arg(label->height());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            // Icon-only tool buttons draw no text, so their text cannot be cut.
            if (auto* tool = qobject_cast<const QToolButton*>(button);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            int needed = 0, room = 0;
            if (!TextFits(*button, &needed, &room))
                faults << QStringLiteral("the text of %1 is cut: \"%2\" needs %3 pixels, has %4 of %5 x %6")
                              .arg(NameOf(button), button->text())
                              .arg(needed)
                              .arg(room)
                              .arg(button->width())
                              .arg(button->height());
        }
    }
    return faults;
}

QStringList HiddenFocusStops(QWidget& window) {
    QStringList faults;
    // Starts from the current focus if it is in this window; otherwise one Tab press is sent to
    // bring focus in.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != &window) {
        QTest::keyClick(&window, Qt::Key_Tab);
        first = QApplication::focusWidget();
    }
    if (!first)
        return {QStringLiteral("%1 takes no keyboard focus (is it active?)").arg(NameOf(&window))};
    QWidget* stop = first;
    // Each step presses Tab on the focused widget and stops when focus returns to the first stop
    // or is lost; the 500-step limit ends a chain that never returns.
    for (int guard = 0; guard < 500; ++guard) {
        // The centre of the stop in window coordinates; childAt gives the widget shown there,
        // which must be the stop itself or lie inside it.
        const QPoint centre = stop->mapTo(&window, stop->rect().center());
        const QWidget* hit = window.childAt(centre);
        if (!stop->isVisible() || stop->visibleRegion().isEmpty())
            faults << QStringLiteral("focus lands on %1, which is hidden").arg(NameOf(stop));
        else if (hit && hit != stop && !stop->isAncestorOf(hit))
            faults << QStringLiteral("focus lands on %1, which %2 covers").arg(NameOf(stop), NameOf(hit));
        QTest::keyClick(stop, Qt::Key_Tab);
        stop = QApplication::focusWidget();
        if (!stop || stop == first)
            break;
    }
    return faults;
}
