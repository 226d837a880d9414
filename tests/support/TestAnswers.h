#pragma once

#include "dialogs/Answerer.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/NameDialog.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <type_traits>

// Answers the program's questions in tests. Every message box text is recorded in Messages; each kind of
// question is answered by its function, or without one: Close for a message, Abort for the dialogs,
// Rejected for a file dialog.
class TestAnswers : public Answerer {
public:
    std::function<int(MessageBox&)> Message;
    std::function<int(NewEntryDialog&)> New;
    std::function<int(CopyEntryDialog&)> Copy;
    std::function<int(FrameCountDialog&)> FrameCount;
    std::function<int(ValueDialog&)> Value;
    std::function<int(QFileDialog&)> File;
    QStringList Messages;

    int AnswerMessage(MessageBox& box) override {
        Messages << box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        return Message ? Message(box) : MsgResult::Close;
    }
    int AnswerName(NameDialog& dialog) override {
        if (auto* form = qobject_cast<NewEntryDialog*>(&dialog))
            return New ? New(*form) : 3;
        if (auto* form = qobject_cast<CopyEntryDialog*>(&dialog))
            return Copy ? Copy(*form) : 3;
        return 3;
    }
    int AnswerFrameCount(FrameCountDialog& dialog) override { return FrameCount ? FrameCount(dialog) : 3; }
    int AnswerValue(ValueDialog& dialog) override { return Value ? Value(dialog) : 3; }
    int AnswerFile(QFileDialog& dialog) override { return File ? File(dialog) : int(QDialog::Rejected); }

    // Sets the answer of one kind of dialog (MessageBox, NewEntryDialog, CopyEntryDialog, FrameCountDialog,
    // ValueDialog or QFileDialog); empty: the default.
    template <class TDialog> void Set(std::function<int(TDialog&)> answer) {
        if constexpr (std::is_same_v<TDialog, MessageBox>)
            Message = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, NewEntryDialog>)
            New = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, CopyEntryDialog>)
            Copy = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, ValueDialog>)
            Value = std::move(answer);
        else if constexpr (std::is_same_v<TDialog, QFileDialog>)
            File = std::move(answer);
        else
            FrameCount = std::move(answer);
    }

    // The text of the message box's last message (empty when none was asked).
    QString LastMessage() const { return Messages.isEmpty() ? QString() : Messages.last(); }
};
