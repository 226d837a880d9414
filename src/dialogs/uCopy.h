#pragma once

#include "dialogs/BalloonHint.h"
#include "dialogs/FilenameEdit.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QPushButton;

// True when `fileNameWithExt` equals one of `names` ignoring case (the card's file system ignores case).
bool FileNameTaken(const QStringList& names, const QString& fileNameWithExt);

// "Copy entry": asks for the name of the copy. The name is cleared at every opening.
// exec() returns 1 (OK, after the name passed the checks) or 3 (Abort, also on Escape).
class TCopyForm : public QDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken). balloon: the main window's balloon, used for input errors.
    explicit TCopyForm(TBalloonHint* balloon,
                       std::function<bool(const QString& fileNameWithExt)> nameTaken = {},
                       QWidget* parent = nullptr);

    void SetNameTaken(std::function<bool(const QString& fileNameWithExt)> nameTaken);
    void SetMainWindow(QWidget* mainWindow);

    int exec() override;

    QString FileName() const; // with ".TP2"

    // Tests: called instead of the modal loop with the dialog shown (see ExecOrRespond).
    static void SetTestResponder(std::function<int(TCopyForm&)> responder);

    TFilenameEdit* edFilename = nullptr;
    QPushButton* ButAbort = nullptr;
    QPushButton* ButOk = nullptr;

    void FormShow();
    void ButOkClick();
    void edFilenameChange();

    void done(int result) override; // removes a balloon this dialog showed
    void reject() override;         // Escape: Abort

protected:
    void showEvent(QShowEvent* event) override;

private:
    TBalloonHint* m_balloon = nullptr;
    std::function<bool(const QString&)> m_nameTaken;
    QWidget* m_mainWindow = nullptr;
};
