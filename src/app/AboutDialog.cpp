/*
 * Builds a fixed-size tool window with hand-placed labels for an icon, the application title, a
 * licence line and a device line, plus a separator and a default CLOSE button that accepts the
 * dialog. The title label stays empty until the dialog is shown: each showEvent fills it from the
 * application's display name and then centres the dialog over its parent's frame.
 */
#include "app/AboutDialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(275, 157);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    // The icon is the current style's standard computer icon at 32 × 32 pixels.
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);

    AppLabel = new QLabel(this);
    AppLabel->setObjectName(QStringLiteral("AppLabel"));
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    AppLabel->setFont(bold);
    AppLabel->setAlignment(Qt::AlignCenter);
    AppLabel->setGeometry(50, 14, 215, 24);

    LinkLabel = new QLabel(this);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    // No public home yet: the licence stands where a web address would.
    LinkLabel->setText(QStringLiteral("Free software: GNU GPL 3 or later"));
    LinkLabel->setAlignment(Qt::AlignCenter);
    LinkLabel->setGeometry(50, 42, 215, 20);
    LinkLabel->setAccessibleName(LinkLabel->text());

    DeviceLabel = new QLabel(this);
    DeviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    DeviceLabel->setText(QStringLiteral("Content editor for the Kelvorn LED player\nby the Kelvorn makers"));
    DeviceLabel->setAlignment(Qt::AlignCenter);
    DeviceLabel->setGeometry(10, 66, 255, 40);
    DeviceLabel->setAccessibleName(DeviceLabel->text());

    auto* footer = new QFrame(this);
    footer->setFrameShape(QFrame::HLine);
    footer->setGeometry(0, 118, 275, 2);

    CloseButton = new QPushButton(QStringLiteral("CLOSE"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAccessibleName(QStringLiteral("CLOSE"));
    CloseButton->setGeometry(192, 126, 75, 25);
    // As the default button, it lets Enter close the dialog.
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The title is set before the base show event so that the first paint already shows it.
    OnShow();
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        // Half the dialog's size is taken off the owner's centre: an owner centred at (500, 400)
        // puts the 275 × 157 dialog at (363, 322).
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void AboutDialog::OnShow() {
    AppLabel->setText(QApplication::applicationDisplayName());
    AppLabel->setAccessibleName(AppLabel->text());
}
