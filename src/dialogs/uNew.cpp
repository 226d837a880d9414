#include "dialogs/uNew.h"

#include "dialogs/DialogPlacement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

std::function<int(TNewForm&)>& Responder() {
    static std::function<int(TNewForm&)> responder;
    return responder;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setGeometry(geometry);
    return label;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, const QString& caption, int lo, int hi, int value,
                   const QRect& geometry) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(caption);
    spin->setRange(lo, hi);
    spin->setValue(value);
    spin->setGeometry(geometry);
    return spin;
}

} // namespace

TNewForm::TNewForm(TBalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_balloon(balloon),
      m_nameTaken(std::move(nameTaken)) {
    setObjectName(QStringLiteral("NewForm"));
    setWindowTitle(QStringLiteral("New File Data"));
    setModal(true);
    setFixedSize(217, 154);

    constexpr int fieldLeft = 92;
    QLabel* labName = MakeLabel(this, "LabFilename", QStringLiteral("Filename"), QRect(8, 11, 80, 16));
    edFilename = new TFilenameEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    edFilename->setAccessibleName(QStringLiteral("Filename"));
    edFilename->setGeometry(fieldLeft, 8, 80, 22);
    labName->setBuddy(edFilename);
    MakeLabel(this, "LabExt", QStringLiteral(".TP2"), QRect(fieldLeft + 84, 11, 36, 16));

    QLabel* labFrames = MakeLabel(this, "LabFrames", QStringLiteral("Frames/Sec."), QRect(8, 36, 80, 16));
    edFrames =
        MakeSpin(this, "edFrames", QStringLiteral("Frames/Sec."), 1, 50, 25, QRect(fieldLeft, 33, 64, 22));
    labFrames->setBuddy(edFrames);
    QLabel* labLoops = MakeLabel(this, "LabLoops", QStringLiteral("Loops"), QRect(8, 61, 80, 16));
    edRepeat = MakeSpin(this, "edRepeat", QStringLiteral("Loops"), 0, 255, 1, QRect(fieldLeft, 58, 64, 22));
    labLoops->setBuddy(edRepeat);
    QLabel* labBright = MakeLabel(this, "LabBright", QStringLiteral("Brightness"), QRect(8, 86, 80, 16));
    edBright =
        MakeSpin(this, "edBright", QStringLiteral("Brightness"), 0, 100, 100, QRect(fieldLeft, 83, 64, 22));
    edBright->setSuffix(QStringLiteral("%"));
    labBright->setBuddy(edBright);

    chkStop = new QCheckBox(QStringLiteral("Stop at end"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));
    chkStop->setAccessibleName(chkStop->text());
    chkStop->setGeometry(fieldLeft, 107, 120, 17);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, 124, 217, 30);
    ButAbort = new QPushButton(QStringLiteral("Abort"), footer);
    ButAbort->setObjectName(QStringLiteral("ButAbort"));
    ButAbort->setAccessibleName(ButAbort->text());
    ButAbort->setGeometry(217 - 8 - 75 - 6 - 75, 2, 75, 25);
    ButOk = new QPushButton(QStringLiteral("OK"), footer);
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButOk->setAccessibleName(ButOk->text());
    ButOk->setGeometry(217 - 8 - 75, 2, 75, 25);
    ButOk->setDefault(true);

    setTabOrder(edFilename, edFrames);
    setTabOrder(edFrames, edRepeat);
    setTabOrder(edRepeat, edBright);
    setTabOrder(edBright, chkStop);
    setTabOrder(chkStop, ButOk);
    setTabOrder(ButOk, ButAbort);

    connect(ButAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(ButOk, &QPushButton::clicked, this, &TNewForm::ButOkClick);
    connect(edFilename, &QLineEdit::textChanged, this, &TNewForm::edFilenameChange);
}

void TNewForm::SetTestResponder(std::function<int(TNewForm&)> responder) {
    Responder() = std::move(responder);
}

void TNewForm::SetNameTaken(std::function<bool(const QString&)> nameTaken) {
    m_nameTaken = std::move(nameTaken);
}

void TNewForm::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

QString TNewForm::FileName() const {
    return edFilename->text() + QStringLiteral(".TP2");
}
int TNewForm::FramesPerSec() const {
    return edFrames->value();
}
int TNewForm::Loops() const {
    return edRepeat->value();
}
int TNewForm::Brightness() const {
    return edBright->value();
}
bool TNewForm::StopAtEnd() const {
    return chkStop->isChecked();
}

int TNewForm::exec() {
    CentreOver(this, m_mainWindow);
    std::function<int()> respond;
    if (Responder())
        respond = [this] { return Responder()(*this); };
    return ExecOrRespond(*this, respond);
}

void TNewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TNewForm::FormShow() {
    edFilename->clear();
    edFilename->setFocus(Qt::OtherFocusReason);
}

void TNewForm::ButOkClick() {
    if (edFilename->text().isEmpty()) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("INFO"), TBalloonHint::Icon::Info,
                              QStringLiteral("Please enter filename"));
        return;
    }
    // Two entries must never share a file, so New refuses a taken name as Copy does.
    if (m_nameTaken && m_nameTaken(FileName())) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("ERROR"), TBalloonHint::Icon::Error,
                              QStringLiteral("Filename already exists"));
        return;
    }
    done(1);
}

void TNewForm::edFilenameChange() {
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
}

void TNewForm::done(int result) {
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
    QDialog::done(result);
}

void TNewForm::reject() {
    done(3);
}
