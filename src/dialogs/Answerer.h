#pragma once

class QDialog;
class QFileDialog;
class ValueDialog;
class FrameCountDialog;
class MessageBox;
class NameDialog;

// Who answers the program's questions: the message box, the New and Copy name dialogs, the frame-count
// dialog, the dialog asking for one value (the editor's frame tools) and the file dialog of an export. Each
// of these dialogs holds a pointer to one, handed down by its owner (the main window hands its own to every
// dialog it owns, as it hands itself to the editors as their EditorHost). Without one the dialog runs its
// modal loop and the user answers.
//
// Every call comes with the dialog shown and fully built. It returns the dialog's result, or -1 after
// pressing one of the dialog's buttons itself (the dialog then gives that button's result). A dialog the
// answer left open is closed with the returned result.
class Answerer {
public:
    virtual ~Answerer() = default;

    virtual int AnswerMessage(MessageBox& box) = 0;
    // The New or the Copy dialog.
    virtual int AnswerName(NameDialog& dialog) = 0;
    virtual int AnswerFrameCount(FrameCountDialog& dialog) = 0;
    // A number in a range or a text (ValueDialog::AsksNumber tells which).
    virtual int AnswerValue(ValueDialog& dialog) = 0;
    // A file to write (a file dialog with its folder, suggested name and filter set): the answer selects
    // the file and returns Accepted, or returns Rejected.
    virtual int AnswerFile(QFileDialog& dialog) = 0;
};
