#pragma once

#include "dialogs/BalloonHint.h"
#include "dialogs/FilenameEdit.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class Answerer;
class QLabel;
class QPushButton;
class QRect;

// True when `fileNameWithExt` equals one of `names` ignoring case (the card's file system ignores case).
bool FileNameTaken(const QStringList& names, const QString& fileNameWithExt);

// What the New and Copy dialogs share: the name field with its ".TP2" label, Abort and OK, and the checks
// OK makes on the name. The name is cleared at every opening unless one is proposed.
// exec() returns 1 (OK, after the name passed the checks) or 3 (Abort, also on Escape).
class NameDialog : public QDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken).
    void SetNameTaken(std::function<bool(const QString& fileNameWithExt)> nameTaken);
    // The window the dialog opens centred over.
    void SetMainWindow(QWidget* mainWindow);
    // Who answers instead of the modal loop (null: the user).
    void SetAskUser(Answerer* ask) { m_ask = ask; }

    int exec() override;

    QString FileName() const; // with ".TP2"
    // The next opening shows `fileName`'s stem (without ".TP2") in the field, selected, instead of an empty
    // field; the openings after it start empty again.
    void Propose(const QString& fileName);

    FilenameEdit* FilenameField = nullptr;
    QPushButton* AbortButton = nullptr;
    QPushButton* OkButton = nullptr;

    void OnShow();
    void Accept();
    void FilenameChanged();

    void done(int result) override; // removes a balloon this dialog showed
    void reject() override;         // Escape: Abort

protected:
    // balloon: the main window's balloon, used for input errors.
    NameDialog(BalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent);

    // A label named `name` (also for screen readers) showing `text` at `geometry`.
    QLabel* AddLabel(const char* name, const QString& text, const QRect& geometry);
    // Creates the "Filename" label, the name field and the ".TP2" label at the given places.
    void AddNameField(const QRect& label, const QRect& field, const QRect& ext);
    // Creates the button strip at `top` across the dialog's width, Abort then OK (the default) at its right
    // end, and wires the buttons and the name field. Called after AddNameField and setFixedSize.
    void AddButtons(int top);

    void showEvent(QShowEvent* event) override;

private:
    BalloonHint* m_balloon = nullptr;
    std::function<bool(const QString&)> m_nameTaken;
    QWidget* m_mainWindow = nullptr;
    Answerer* m_ask = nullptr;
    QString m_proposal;
};
