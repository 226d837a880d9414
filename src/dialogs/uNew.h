#pragma once

#include "dialogs/BalloonHint.h"
#include "dialogs/FilenameEdit.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

// "New File Data": asks for the name and the playback parameters of a new entry. Created once and reused:
// only the name is cleared at every opening; the spin fields and the check box keep their last values.
// exec() returns 1 (OK, after the name passed the checks) or 3 (Abort, also on Escape).
class TNewForm : public QDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken). balloon: the main window's balloon, used for input errors.
    explicit TNewForm(TBalloonHint* balloon,
                      std::function<bool(const QString& fileNameWithExt)> nameTaken = {},
                      QWidget* parent = nullptr);

    void SetNameTaken(std::function<bool(const QString& fileNameWithExt)> nameTaken);
    // The window the dialog opens centred over.
    void SetMainWindow(QWidget* mainWindow);

    int exec() override;

    // Entered values.
    QString FileName() const; // with ".TP2"
    int FramesPerSec() const;
    int Loops() const;
    int Brightness() const;
    bool StopAtEnd() const;

    // Tests: called instead of the modal loop with the dialog shown (see ExecOrRespond).
    static void SetTestResponder(std::function<int(TNewForm&)> responder);

    TFilenameEdit* edFilename = nullptr;
    QSpinBox* edFrames = nullptr; // 1..50, starts at 25
    QSpinBox* edRepeat = nullptr; // 0..255, starts at 1
    QSpinBox* edBright = nullptr; // 0..100 %, starts at 100
    QCheckBox* chkStop = nullptr;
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
