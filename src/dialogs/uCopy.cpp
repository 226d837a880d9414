/*
 * Builds the "Copy entry" dialog. It is a fixed-size window that holds only the shared name field
 * and the OK/Abort footer, and tabbing runs from the name to OK to Abort.
 */
#include "dialogs/uCopy.h"

#include <QPushButton>
#include <QRect>

TCopyForm::TCopyForm(TBalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : TNameDialog(balloon, std::move(nameTaken), parent) {
    setObjectName(QStringLiteral("CopyForm"));
    setWindowTitle(QStringLiteral("Copy entry"));
    setFixedSize(217, 94);

    AddNameField(QRect(8, 8, 120, 16), QRect(8, 26, 97, 22), QRect(110, 29, 40, 16));
    AddButtons(64);
    setTabOrder(edFilename, ButOk);
    setTabOrder(ButOk, ButAbort);
}
