/*
 * Builds the FRAMES dialog from fixed pixel geometry and runs it either as a modal loop or, when
 * SetAskUser gave an Answerer, through ExecOrRespond with that answerer's AnswerFrameCount.
 * Results are fixed codes: OK finishes with 1 after committing any typed text, while Abort and
 * Escape (through reject) finish with 3. PlaceOver is separate from exec and must be called before
 * it for the position to apply.
 */
#include "dialogs/FrameCountDialog.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

FrameCountDialog::FrameCountDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FramesNum"));
    setWindowTitle(QStringLiteral("FRAMES"));
    setModal(true);
    setFixedSize(193, 87);

    InfoLabel = new QLabel(QStringLiteral("---"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAccessibleName(InfoLabel->text());
    InfoLabel->setGeometry(8, 8, 177, 16);

    CountSpin = new QSpinBox(this);
    CountSpin->setObjectName(QStringLiteral("CountSpin"));
    CountSpin->setAccessibleName(QStringLiteral("Frames"));
    CountSpin->setRange(1, 9999);
    CountSpin->setValue(10);
    CountSpin->setGeometry(8, 26, 65, 22);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, 57, 193, 30);
    AbortButton = new QPushButton(QStringLiteral("Abort"), footer);
    AbortButton->setObjectName(QStringLiteral("AbortButton"));
    AbortButton->setAccessibleName(AbortButton->text());
    // The buttons are right-aligned in the 193-wide footer: OK at 193-8-75 = 110, and Abort 6
    // pixels to its left, at 29.
    AbortButton->setGeometry(193 - 8 - 75 - 6 - 75, 2, 75, 25);
    OkButton = new QPushButton(QStringLiteral("OK"), footer);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setAccessibleName(OkButton->text());
    OkButton->setGeometry(193 - 8 - 75, 2, 75, 25);
    OkButton->setDefault(true);
    setTabOrder(CountSpin, OkButton);
    setTabOrder(OkButton, AbortButton);

    connect(AbortButton, &QPushButton::clicked, this, [this] { done(3); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        CountSpin->interpretText(); // a number still being typed counts
        done(1);
    });
}

void FrameCountDialog::SetInfo(const QString& text) {
    InfoLabel->setText(text);
    InfoLabel->setAccessibleName(text);
}

int FrameCountDialog::Count() const {
    return CountSpin->value();
}

void FrameCountDialog::PlaceOver(const QWidget* window) {
    if (window == nullptr)
        return;
    const QRect outer = window->frameGeometry();
    // Integer halves, not clamped at 0: over a 600-wide window at left 100 this gives 100 + 300 -
    // 96 = 304 for the 193-wide dialog.
    move(outer.left() + outer.width() / 2 - width() / 2, outer.top() + outer.height() / 2 - height() / 2);
}

int FrameCountDialog::exec() {
    // Focus and selection are set before showing, so typing replaces the number kept from the last
    // run.
    CountSpin->setFocus(Qt::OtherFocusReason);
    CountSpin->selectAll();
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerFrameCount(*this); };
    return ExecOrRespond(*this, answer);
}

void FrameCountDialog::reject() {
    // Escape, the window's close control and any other reject all give 3, the same code as Abort.
    done(3);
}
