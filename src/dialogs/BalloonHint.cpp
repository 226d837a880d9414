/*
 * Shows a frameless tooltip-style balloon with an icon, a bold title, plain text and a close
 * button, whose tail points at a control. ShowAt fills the labels, reparents the balloon into the
 * control's window, filters events of that window and the control, and calls Relayout. Relayout
 * works out the tail's tip in global coordinates, sizes the balloon and places it below or above
 * the control; paintEvent draws the rounded body joined with the tail from m_tip and m_tailUp.
 * Moves and resizes of the watched widgets re-run Relayout, and hiding or closing the window
 * cancels the hint. CancelHint hides the balloon, Detach drops both filters and returns it to its
 * owner, and Hidden is emitted only when a shown hint ends.
 */
#include "dialogs/BalloonHint.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

// TailHeight is added as extra margin on the tail's side in Relayout and taken off the body's
// height in paintEvent.
constexpr int TailHeight = 12;
constexpr int TailWidth = 14;
constexpr int TailInset = 20; // horizontal distance of the tail's tip from the balloon's near edge
constexpr int Radius = 6;

QPixmap IconPixmap(BalloonHint::Icon icon) {
    QStyle::StandardPixmap sp = QStyle::SP_MessageBoxWarning;
    if (icon == BalloonHint::Icon::Info)
        sp = QStyle::SP_MessageBoxInformation;
    else if (icon == BalloonHint::Icon::Error)
        sp = QStyle::SP_MessageBoxCritical;
    return QApplication::style()->standardIcon(sp).pixmap(16, 16);
}

QString IconName(BalloonHint::Icon icon) {
    switch (icon) {
    case BalloonHint::Icon::Info:
        return QStringLiteral("Information");
    case BalloonHint::Icon::Error:
        return QStringLiteral("Error");
    // Any icon other than Info or Error is named Warning, the same fallback IconPixmap uses.
    default:
        return QStringLiteral("Warning");
    }
}

} // namespace

BalloonHint::BalloonHint(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_owner(owner) {
    setObjectName(QStringLiteral("Balloon"));
    setAccessibleName(QStringLiteral("Balloon hint"));
    // Showing the balloon does not take activation away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without a translucent background, the corners outside the rounded body and beside the tail
    // would be filled.
    setAttribute(Qt::WA_TranslucentBackground);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("BalloonIcon"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("BalloonText"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("BalloonClose"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setText(QStringLiteral("\u00D7"));
    m_closeButton->setAutoRaise(true);
    // Clicking the close button does not move keyboard focus away from the control.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setFixedSize(18, 18);
    connect(m_closeButton, &QToolButton::clicked, this, &BalloonHint::CancelHint);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_iconLabel, 0, 0);
    grid->addWidget(m_titleLabel, 0, 1);
    grid->addWidget(m_closeButton, 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_textLabel, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    hide();
}

BalloonHint::~BalloonHint() {
    if (m_host)
        m_host->removeEventFilter(this);
}

QString BalloonHint::Title() const {
    return m_titleLabel->text();
}

QString BalloonHint::Text() const {
    return m_textLabel->text();
}

QWidget* BalloonHint::Control() const {
    return m_showing ? m_control.data() : nullptr;
}

bool BalloonHint::IsShowing() const {
    // Both flags must hold, so a balloon hidden by other means does not count as showing.
    return m_showing && isVisible();
}

void BalloonHint::ShowAt(QWidget* control, const QString& title, Icon icon, const QString& text,
                         Anchor anchor) {
    // Cancelling first removes the filters left on a previous control and window and emits Hidden
    // if a hint was up. A null control therefore leaves no hint showing.
    CancelHint();
    if (control == nullptr)
        return;

    m_control = control;
    m_icon = icon;
    m_anchor = anchor;
    m_iconLabel->setPixmap(IconPixmap(icon));
    m_iconLabel->setAccessibleName(IconName(icon));
    m_titleLabel->setText(title);
    m_titleLabel->setAccessibleName(title);
    m_textLabel->setText(text);
    m_textLabel->setAccessibleName(text);
    setAccessibleDescription(text);

    // Owned by the control's window while shown, so the window's modality does not block the balloon.
    QWidget* host = control->window();
    if (parentWidget() != host)
        setParent(host, Qt::ToolTip | Qt::FramelessWindowHint);
    m_host = host;
    host->installEventFilter(this);
    control->installEventFilter(this);

    // Relayout runs before show, so the first frame already has its final size and position.
    Relayout();
    m_showing = true;
    show();
    raise();
}

void BalloonHint::Relayout() {
    if (!m_control)
        return;
    const QRect r(m_control->mapToGlobal(QPoint(0, 0)), m_control->size());
    // QRect::bottom is top + height - 1. For a control at global (100,200) of size 80x24,
    // BottomCenter gives the tip (140,223); the other anchor gives (100 + min(10,40), 223) =
    // (110,223).
    m_tip = m_anchor == Anchor::BottomCenter ? QPoint(r.left() + r.width() / 2, r.bottom())
                                             : QPoint(r.left() + std::min(10, r.width() / 2), r.bottom());

    QGridLayout* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(10, 8 + TailHeight, 6, 8);
    adjustSize();
    QSize sz = sizeHint();
    // The width is at least 2*20+14 = 54, so the tail always fits.
    sz.setWidth(std::max(sz.width(), 2 * TailInset + TailWidth));

    // The tail points up at the control; when there is no room below, the balloon goes above it.
    m_tailUp = true;
    int left = m_tip.x() - TailInset;
    int top = m_tip.y();
    if (const QScreen* screen = m_control->screen()) {
        const QRect avail = screen->availableGeometry();
        // The balloon flips above the control only if it overflows the screen below and fits
        // above. Otherwise it stays below even when cut off.
        if (top + sz.height() > avail.bottom() + 1 && r.top() - sz.height() >= avail.top())
            m_tailUp = false;
        // The outer max covers a balloon wider than the screen, which is then pinned to the left
        // edge. On a screen spanning 0..1919, a 300-wide balloon gets a left in 0..1620.
        left = std::clamp(left, avail.left(), std::max(avail.left(), avail.right() + 1 - sz.width()));
    }
    if (!m_tailUp) {
        // The tail's room moves from the top margin to the bottom margin; the total height stays
        // the same, so sz still holds.
        grid->setContentsMargins(10, 8, 6, 8 + TailHeight);
        top = r.top() - sz.height();
    }
    resize(sz);
    move(left, top);
    update();
}

void BalloonHint::Detach() {
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_control)
        m_control->removeEventFilter(this);
    m_host = nullptr;
    m_control = nullptr;
    // Back to the owner, so the balloon does not die with a dialog it once pointed into.
    if (parentWidget() != m_owner.data())
        setParent(m_owner.data(), Qt::ToolTip | Qt::FramelessWindowHint);
}

void BalloonHint::CancelHint() {
    const bool wasShowing = m_showing;
    m_showing = false;
    hide();
    Detach();
    if (wasShowing)
        emit Hidden();
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event) {
    if (m_showing && (watched == m_host.data() || watched == m_control.data())) {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Close:
            if (watched == m_host.data())
                CancelHint();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Relayout();
            break;
        default:
            break;
        }
    }
    // The event is never consumed, so the window and the control still receive it.
    return QWidget::eventFilter(watched, event);
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint tipLocal = mapFromGlobal(m_tip);
    // The clamp keeps the 14-wide tail clear of the rounded corners. For a width of 200, tipX
    // stays in 20..180 and the tail spans at most up to 194, which is width minus Radius.
    const int tipX = std::clamp(tipLocal.x(), Radius + TailWidth, width() - Radius - TailWidth);
    QRectF body(0.5, 0.5, width() - 1.0, height() - 1.0 - TailHeight);
    if (m_tailUp)
        body.moveTop(0.5 + TailHeight);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPainterPath tail;
    if (m_tailUp) {
        tail.moveTo(tipX, 0.5);
        // The tail reaches 1 pixel into the body, so the union leaves no gap or seam between them.
        tail.lineTo(tipX, body.top() + 1);
        tail.lineTo(tipX + TailWidth, body.top() + 1);
    } else {
        tail.moveTo(tipX, height() - 0.5);
        tail.lineTo(tipX, body.bottom() - 1);
        tail.lineTo(tipX + TailWidth, body.bottom() - 1);
    }
    tail.closeSubpath();
    // Uniting the two shapes draws a single outline, with no border line between the body and the
    // tail.
    path = path.united(tail);
    p.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawPath(path);
}
