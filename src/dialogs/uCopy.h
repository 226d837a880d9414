#pragma once

#include "dialogs/NameDialog.h"

#include <functional>

// "Copy entry": asks for the name of the copy.
class TCopyForm : public TNameDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken). balloon: the main window's balloon, used for input errors.
    explicit TCopyForm(TBalloonHint* balloon,
                       std::function<bool(const QString& fileNameWithExt)> nameTaken = {},
                       QWidget* parent = nullptr);
};
