#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

class Answerer;
class QCheckBox;
class QLabel;
class QPushButton;

// Geometry of one message box call, in client pixels. Width and Height come from the label's size alone:
// the button row is centred on Width even when it is wider than the window.
struct MessageBoxLayout {
    int Width = 0;
    int Height = 0;
    int LabelLeft = 0;
    int ButtonTop = 0;
    QVector<int> ButtonLefts; // one per button, in creation order
};

// Button flags of ShowMsg and the result each button returns.
namespace MsgButton {
constexpr int Yes = 1;
constexpr int No = 2;
constexpr int Ok = 4;
constexpr int Close = 8;
constexpr int Ignore = 16;
constexpr int Abort = 32;
} // namespace MsgButton

namespace MsgResult {
constexpr int Ok = 1;
constexpr int Close = 2; // answers like a cancel
constexpr int Abort = 3;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgResult

// Message kinds: 0 warning, 1 error, 2 information, 3 confirmation, 4 plain message (no icon).
namespace MsgKind {
constexpr int Warning = 0;
constexpr int Error = 1;
constexpr int Information = 2;
constexpr int Confirmation = 3;
constexpr int Message = 4;
} // namespace MsgKind

struct MessageButton {
    int Flag;
    const char* Caption;
    int Result;
};
// The buttons in the fixed order in which they are created, whatever the order of the flag bits.
const QVector<MessageButton>& MsgButtonTable();

// Number of buttons the flags select (flags outside the table are ignored).
int MsgButtonCount(int buttons);

// Size and button arithmetic of a message box whose label is labelW x labelH pixels.
// buttons are the flags of ShowMsg.
MessageBoxLayout ComputeMsgBoxLayout(int labelW, int labelH, bool iconShown, int buttons);

// Default caption of a kind ("Warning", "Error", "Information", "Confirmation", "Message");
// kinds above 4 are shown as plain messages.
QString MsgKindCaption(int kind);
// Icon index of a kind, or -1 for a plain message.
int MsgKindIcon(int kind);
// The four 32 x 32 icons: 0 "!" in a speech balloon, 1 red disc with a cross, 2 "i" and 3 "?" in a balloon.
QImage MsgIconImage(int index);

// The program's one message box: icon by kind, multi-line text, optional check box and a row of buttons
// chosen by flags. It cannot be closed by the window manager or by Escape, only by one of its buttons. The
// window's client area is sized to the computed Width x Height (frame metrics are the window manager's).
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget* parent = nullptr);
    ~MessageBox() override;

    // Shows the message modally and returns the result of the pressed button (MsgResult).
    // text: lines separated by "\r\n"; caption: empty = the kind's default; buttons: MsgButton flags (none
    // given: a "Close" button, so the box can always be left); beep: QApplication::beep() before showing;
    // checkText: caption of the check box (empty = no check box). The check box starts checked at every call.
    int ShowMsg(const QString& text, int kind, const QString& caption, int buttons, bool beep,
                const QString& checkText);

    // State of the check box after the last call; valid until the next call. A call made while the box is
    // up is shown in a second box of its own, so the first call's buttons and check box stay intact; while
    // the first call is open this reports its check box.
    bool CheckButChecked() const;

    // The window the box centres itself over (left/top raised to 0). Without one it centres on the screen.
    void SetMainWindow(QWidget* mainWindow);

    // Who answers instead of the modal loop (null: the user). It is called with the box shown and fully
    // built (buttons "Button1"..., focus on "Button1").
    void SetAskUser(Answerer* ask) { m_ask = ask; }
    Answerer* AskUser() const { return m_ask; }

    // Last computed layout (what the current or last call used).
    const MessageBoxLayout& Layout() const { return m_layout; }
    // Icon index shown by the current or last call, -1 when the icon is hidden.
    int IconIndex() const { return m_iconIndex; }

    void reject() override; // Escape and window close requests are ignored

private:
    void ButtonClicked(int result);

    QLabel* Img = nullptr;
    QLabel* InfoLabel = nullptr;
    QCheckBox* CheckBut = nullptr;
    QVector<QPushButton*> Buttons;

    QWidget* m_mainWindow = nullptr;
    Answerer* m_ask = nullptr;
    MessageBoxLayout m_layout;
    int m_iconIndex = -1;
    int m_result = 0;
    bool m_active = false;      // a call is showing the box
    bool m_lastChecked = false; // check box state when the last call ended
};

// The program is ending on a termination signal: nobody is there to answer. While set, ShowMsg shows
// nothing and answers "Close" at once (the text goes to standard error, so it is not lost).
void SetClosingDown(bool closingDown);
bool ClosingDown();

// Reports a failure: prefix + message, kind 1, caption "ERROR", the "Close" button, with a beep.
void ReportError(MessageBox& box, const QString& prefix, const QString& message);

// Reports a failure of file work: ReportError with the prefix "File Error:" and a line break.
void ReportFileError(MessageBox& box, const QString& message);
// Runs `work`; a failure it throws (KelvornError or another exception) is reported with ReportFileError.
// Returns true when `work` ran through; otherwise the failure's message goes to *failure when given.
bool RunReportingFileErrors(MessageBox& box, const std::function<void()>& work, QString* failure = nullptr);
