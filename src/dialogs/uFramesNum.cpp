/*
 * Shows a fixed-size modal dialog that asks for a frame count from 1 to 9999 below an info line
 * set through SetInfo. exec() focuses and selects the count, then hands the dialog to
 * ExecOrRespond with an answer callback that exists only when m_ask is set. OK returns 1; Abort
 * and Escape return 3.
 */
#include "dialogs/uFramesNum.h"

#include "dialogs/AskUser.h"
#include "dialogs/DialogPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TFramesNum::TFramesNum(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FramesNum"));
    setWindowTitle(QStringLiteral("FRAMES"));
    setModal(true);
    setFixedSize(193, 87);

    LabInfo = new QLabel(QStringLiteral("---"), this);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setAccessibleName(LabInfo->text());
    LabInfo->setGeometry(8, 8, 177, 16);

    edCount = new QSpinBox(this);
    edCount->setObjectName(QStringLiteral("edCount"));
    edCount->setAccessibleName(QStringLiteral("Frames"));
    edCount->setRange(1, 9999);
    edCount->setValue(10);
    edCount->setGeometry(8, 26, 65, 22);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, 57, 193, 30);
    ButAbort = new QPushButton(QStringLiteral("Abort"), footer);
    ButAbort->setObjectName(QStringLiteral("ButAbort"));
    ButAbort->setAccessibleName(ButAbort->text());
    // Both buttons are 75 wide, and OK sits 8 pixels from the right edge. Abort is 6 pixels left
    // of OK: 193 - 8 - 75 - 6 - 75 = 29.
    ButAbort->setGeometry(193 - 8 - 75 - 6 - 75, 2, 75, 25);
    ButOk = new QPushButton(QStringLiteral("OK"), footer);
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButOk->setAccessibleName(ButOk->text());
    ButOk->setGeometry(193 - 8 - 75, 2, 75, 25);
    ButOk->setDefault(true);
    setTabOrder(edCount, ButOk);
    setTabOrder(ButOk, ButAbort);

    // Abort gives 3 rather than QDialog's 0, so callers test for 1 and 3.
    connect(ButAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(ButOk, &QPushButton::clicked, this, [this] {
        edCount->interpretText(); // a number still being typed counts
        done(1);
    });
}

void TFramesNum::SetInfo(const QString& text) {
    LabInfo->setText(text);
    LabInfo->setAccessibleName(text);
}

int TFramesNum::Count() const {
    return edCount->value();
}

void TFramesNum::PlaceOver(const QWidget* window) {
    if (window == nullptr)
        return;
    const QRect outer = window->frameGeometry();
    // Centres on the other window's outer frame, title bar included. A 600x400 frame at (100, 50)
    // puts this 193x87 dialog at (100 + 300 - 96, 50 + 200 - 43) = (304, 207).
    move(outer.left() + outer.width() / 2 - width() / 2, outer.top() + outer.height() / 2 - height() / 2);
}

int TFramesNum::exec() {
    edCount->setFocus(Qt::OtherFocusReason);
    edCount->selectAll();
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerFrameCount(*this); };
    return ExecOrRespond(*this, answer);
}

// Escape and other rejections end with 3, the same as Abort.
void TFramesNum::reject() {
    done(3);
}
