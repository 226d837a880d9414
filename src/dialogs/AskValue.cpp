/*
 * Asks the user for one value, either a number within a range in a spin box or a text in a line
 * edit, using one dialog that shows only the field that applies. AskNumber and AskText each call
 * Prepare, load their field and run exec. exec focuses the field and hands the dialog to an
 * Answerer when one is set. OK ends the dialog with result 1 and the caller reads the field back;
 * Abort and reject end it with 3, and any result other than 1 makes the Ask methods return
 * nullopt.
 */
#include "dialogs/AskValue.h"

#include "dialogs/AskUser.h"
#include "dialogs/DialogPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TAskValue::TAskValue(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("AskValue"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    LabQuestion = new QLabel(this);
    LabQuestion->setObjectName(QStringLiteral("LabQuestion"));
    LabQuestion->setWordWrap(true);
    layout->addWidget(LabQuestion);
    edNumber = new QSpinBox(this);
    edNumber->setObjectName(QStringLiteral("edNumber"));
    layout->addWidget(edNumber);
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    layout->addWidget(edText);
    LabQuestion->setBuddy(edNumber);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButOk = new QPushButton(QStringLiteral("OK"), this);
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButOk->setDefault(true);
    ButAbort = new QPushButton(QStringLiteral("Abort"), this);
    ButAbort->setObjectName(QStringLiteral("ButAbort"));
    buttons->addWidget(ButOk);
    buttons->addWidget(ButAbort);
    layout->addLayout(buttons);

    connect(ButAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(ButOk, &QPushButton::clicked, this, [this] {
        edNumber->interpretText(); // a number still being typed counts
        done(1);
    });
}

// Holds the setup shared by both Ask methods. adjustSize runs after the visibility changes, so the
// hidden field takes no room, and before CentreOver, so the final size is the one that gets
// centred.
void TAskValue::Prepare(const QString& caption, const QString& question, bool number, const QWidget* over) {
    m_number = number;
    setWindowTitle(caption);
    LabQuestion->setText(question);
    LabQuestion->setAccessibleName(question);
    edNumber->setVisible(number);
    edText->setVisible(!number);
    edNumber->setAccessibleName(question);
    edText->setAccessibleName(question);
    // The buddy follows the visible field, so the label's mnemonic focuses the field the user can
    // type into.
    LabQuestion->setBuddy(number ? static_cast<QWidget*>(edNumber) : edText);
    SetMinimumForWrappedTexts(*this, 260);
    adjustSize();
    CentreOver(this, over);
}

std::optional<int> TAskValue::AskNumber(const QString& caption, const QString& question, int value, int min,
                                        int max, const QWidget* over) {
    Prepare(caption, question, true, over);
    // The range goes in before the value because QSpinBox clamps to its current range: a value of
    // 50 with min 0 and max 10 shows 10.
    edNumber->setRange(min, max);
    edNumber->setValue(value);
    if (exec() != 1)
        return std::nullopt;
    return edNumber->value();
}

std::optional<QString> TAskValue::AskText(const QString& caption, const QString& question,
                                          const QString& value, const QWidget* over) {
    Prepare(caption, question, false, over);
    edText->setText(value);
    if (exec() != 1)
        return std::nullopt;
    return edText->text();
}

int TAskValue::exec() {
    // Focus and selection are set before any answer runs, so typing replaces the whole value and
    // an Answerer gets the dialog ready as its contract expects.
    QWidget* field = m_number ? static_cast<QWidget*>(edNumber) : edText;
    field->setFocus(Qt::OtherFocusReason);
    if (m_number)
        edNumber->selectAll();
    else
        edText->selectAll();
    // With no Answerer this function stays empty.
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerValue(*this); };
    return ExecOrRespond(*this, answer);
}

// Escape ends the dialog through reject, so it gives the same result as Abort.
void TAskValue::reject() {
    done(3);
}
