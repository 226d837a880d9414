/*
 * Builds the fixed-size Info dialog from absolutely placed labels and a close button that accepts
 * it. The application title is not set at construction: each show fills it in with the display
 * name current at that moment and then centres the dialog on its parent's frame.
 */
#include "app/uAbout.h"

#include "dialogs/ThemeIcon.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TAbout::TAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(275, 157);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(ThemeIcon(QStringLiteral("help-about")).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);

    LabApp = new QLabel(this);
    LabApp->setObjectName(QStringLiteral("LabApp"));
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    LabApp->setFont(bold);
    LabApp->setAlignment(Qt::AlignCenter);
    LabApp->setGeometry(50, 14, 215, 24);

    LabLink = new QLabel(this);
    LabLink->setObjectName(QStringLiteral("LabLink"));
    // No public home yet: the licence stands where a web address would.
    LabLink->setText(QStringLiteral("Free software: GNU GPL 3 or later"));
    LabLink->setAlignment(Qt::AlignCenter);
    LabLink->setGeometry(50, 42, 215, 20);
    LabLink->setAccessibleName(LabLink->text());

    LabDevice = new QLabel(this);
    LabDevice->setObjectName(QStringLiteral("LabDevice"));
    LabDevice->setText(QStringLiteral("Content editor for the Kelvorn LED player\nby the Kelvorn makers"));
    LabDevice->setAlignment(Qt::AlignCenter);
    LabDevice->setGeometry(10, 66, 255, 40);
    LabDevice->setAccessibleName(LabDevice->text());

    auto* footer = new QFrame(this);
    footer->setFrameShape(QFrame::HLine);
    footer->setGeometry(0, 118, 275, 2);

    ButClose = new QPushButton(QStringLiteral("CLOSE"), this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    ButClose->setAccessibleName(QStringLiteral("CLOSE"));
    ButClose->setGeometry(192, 126, 75, 25);
    // Default button, so Enter closes the dialog.
    ButClose->setDefault(true);
    connect(ButClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TAbout::showEvent(QShowEvent* event) {
    FormShow();
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        // Centred on the owner's frame including its title bar; without a parent the window system
        // places the dialog.
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TAbout::FormShow() {
    // Read at each show, so a display name set after construction still appears; the accessible
    // name follows the new text.
    LabApp->setText(QApplication::applicationDisplayName());
    LabApp->setAccessibleName(LabApp->text());
}
