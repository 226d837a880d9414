/*
 * Sets up the copy dialog on NameDialog's shared parts: a fixed 217×94 window, the name field row
 * at fixed rectangles, the buttons, and the Tab order name field, OK, Abort.
 */
#include "dialogs/CopyEntryDialog.h"

#include <QPushButton>
#include <QRect>

CopyEntryDialog::CopyEntryDialog(BalloonHint* balloon, std::function<bool(const QString&)> nameTaken,
                                 QWidget* parent)
    : NameDialog(balloon, std::move(nameTaken), parent) {
    setObjectName(QStringLiteral("CopyForm"));
    setWindowTitle(QStringLiteral("Copy entry"));
    setFixedSize(217, 94);

    AddNameField(QRect(8, 8, 120, 16), QRect(8, 26, 97, 22), QRect(110, 29, 40, 16));
    AddButtons(64);
    setTabOrder(FilenameField, OkButton);
    setTabOrder(OkButton, AbortButton);
}
