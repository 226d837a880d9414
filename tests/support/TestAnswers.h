#pragma once

#include "dialogs/AskUser.h"
#include "dialogs/AskValue.h"
#include "dialogs/NameDialog.h"
#include "dialogs/uCopy.h"
#include "dialogs/uFramesNum.h"
#include "dialogs/uMessageBox.h"
#include "dialogs/uNew.h"

#include <QFileDialog>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <type_traits>

// Answers the program's questions in tests. Every message box text is recorded in Messages; each kind of
// question is answered by its function, or without one: Close for a message, Abort for the dialogs,
// Rejected for a file dialog.
class TTestAnswers : public IAskUser {
public:
    std::function<int(TMsgBox&)> Message;
    std::function<int(TNewForm&)> New;
    std::function<int(TCopyForm&)> Copy;
    std::function<int(TFramesNum&)> FrameCount;
    std::function<int(TAskValue&)> Value;
    std::function<int(QFileDialog&)> File;
    QStringList Messages;

    int AnswerMessage(TMsgBox& box) override {
        Messages << box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        return Message ? Message(box) : MsgResult::Close;
    }
    int AnswerName(TNameDialog& dialog) override {
        if (auto* form = qobject_cast<TNewForm*>(&dialog))
            return New ? New(*form) : 3;
        if (auto* form = qobject_cast<TCopyForm*>(&dialog))
            return Copy ? Copy(*form) : 3;
        return 3;
    }
    int AnswerFrameCount(TFramesNum& dialog) override { return FrameCount ? FrameCount(dialog) : 3; }
    int AnswerValue(TAskValue& dialog) override { return Value ? Value(dialog) : 3; }
    int AnswerFile(QFileDialog& dialog) override { return File ? File(dialog) : int(QDialog::Rejected); }

    // Sets the answer of one kind of dialog (TMsgBox, TNewForm, TCopyForm, TFramesNum, TAskValue or
    // QFileDialog); empty: the default.
    template <class TDialog> void Set(std::function<int(TDialog&)> answer) {
        if constexpr (std::is_same_v<TDialog, TMsgBox>)
            Message = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, TNewForm>)
            New = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, TCopyForm>)
            Copy = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, TAskValue>)
            Value = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, QFileDialog>)
            File = std::move(answer);
        else
            FrameCount = std::move(answer);
    }

    // The text of the message box's last message (empty when none was asked).
    QString LastMessage() const { return Messages.isEmpty() ? QString() : Messages.last(); }
};
