/*
 * One modal dialog serves both question kinds. AskNumber and AskText call Prepare, which shows
 * either the spin box or the line edit, sets the texts and recentres, then they fill that field
 * and call exec. exec focuses and selects the shown field and runs the dialog through
 * ExecOrRespond, handing it an answering function only when an Answerer is set. A result of 1
 * yields the field's value; any other result yields nothing.
 */
#include "dialogs/ValueDialog.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ValueDialog::ValueDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("AskValue"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QuestionLabel = new QLabel(this);
    QuestionLabel->setObjectName(QStringLiteral("QuestionLabel"));
    QuestionLabel->setWordWrap(true);
    layout->addWidget(QuestionLabel);
    NumberSpin = new QSpinBox(this);
    NumberSpin->setObjectName(QStringLiteral("NumberSpin"));
    layout->addWidget(NumberSpin);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    layout->addWidget(TextEdit);
    // The spin box is the first buddy because m_number starts true; Prepare switches it.
    QuestionLabel->setBuddy(NumberSpin);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    AbortButton = new QPushButton(QStringLiteral("Abort"), this);
    AbortButton->setObjectName(QStringLiteral("AbortButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(AbortButton);
    layout->addLayout(buttons);

    // 3 is the Abort result that exec's callers treat as "not confirmed".
    connect(AbortButton, &QPushButton::clicked, this, [this] { done(3); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        NumberSpin->interpretText(); // a number still being typed counts
        done(1);
    });
}

void ValueDialog::Prepare(const QString& caption, const QString& question, bool number, const QWidget* over) {
    m_number = number;
    setWindowTitle(caption);
    QuestionLabel->setText(question);
    QuestionLabel->setAccessibleName(question);
    NumberSpin->setVisible(number);
    TextEdit->setVisible(!number);
    NumberSpin->setAccessibleName(question);
    TextEdit->setAccessibleName(question);
    // The label's buddy follows the visible field so its shortcut focuses the field that is
    // actually shown.
    QuestionLabel->setBuddy(number ? static_cast<QWidget*>(NumberSpin) : TextEdit);
    // Hiding one field and a new question change the size hint; resizing before CentreOver makes
    // the centring use the final size.
    adjustSize();
    CentreOver(this, over);
}

std::optional<int> ValueDialog::AskNumber(const QString& caption, const QString& question, int value, int min,
                                          int max, const QWidget* over) {
    Prepare(caption, question, true, over);
    // The range is set before the value so the value is clamped to the new range: with the old
    // range 0..99 and a value of 150, setting the value first would leave 99 even under a new
    // range of 0..200.
    NumberSpin->setRange(min, max);
    NumberSpin->setValue(value);
    // Abort, Escape, or any other code from an answerer gives nothing.
    if (exec() != 1)
        return std::nullopt;
    return NumberSpin->value();
}

std::optional<QString> ValueDialog::AskText(const QString& caption, const QString& question,
                                            const QString& value, const QWidget* over) {
    Prepare(caption, question, false, over);
    TextEdit->setText(value);
    if (exec() != 1)
        return std::nullopt;
    return TextEdit->text();
}

int ValueDialog::exec() {
    // The field Prepare made visible, chosen by the same flag.
    QWidget* field = m_number ? static_cast<QWidget*>(NumberSpin) : TextEdit;
    field->setFocus(Qt::OtherFocusReason);
    // The offered value is selected so typing replaces it.
    if (m_number)
        NumberSpin->selectAll();
    else
        TextEdit->selectAll();
    // Stays empty when no Answerer is set.
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerValue(*this); };
    return ExecOrRespond(*this, answer);
}

// Escape and any other rejection give 3 rather than QDialog's 0, so exec returns only 1 or 3.
void ValueDialog::reject() {
    done(3);
}
