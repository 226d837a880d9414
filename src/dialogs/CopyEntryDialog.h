#pragma once

#include "dialogs/NameDialog.h"

#include <functional>

// "Copy entry": asks for the name of the copy.
class CopyEntryDialog : public NameDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken). balloon: the main window's balloon, used for input errors.
    explicit CopyEntryDialog(BalloonHint* balloon,
                             std::function<bool(const QString& fileNameWithExt)> nameTaken = {},
                             QWidget* parent = nullptr);
};
