#include "dialogs/uCopy.h"

#include "dialogs/DialogPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

std::function<int(TCopyForm&)>& Responder() {
    static std::function<int(TCopyForm&)> responder;
    return responder;
}

} // namespace

bool FileNameTaken(const QStringList& names, const QString& fileNameWithExt) {
    return names.contains(fileNameWithExt, Qt::CaseInsensitive);
}

TCopyForm::TCopyForm(TBalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_balloon(balloon),
      m_nameTaken(std::move(nameTaken)) {
    setObjectName(QStringLiteral("CopyForm"));
    setWindowTitle(QStringLiteral("Copy entry"));
    setModal(true);
    setFixedSize(217, 94);

    auto* labName = new QLabel(QStringLiteral("Filename"), this);
    labName->setObjectName(QStringLiteral("LabFilename"));
    labName->setAccessibleName(labName->text());
    labName->setGeometry(8, 8, 120, 16);
    edFilename = new TFilenameEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    edFilename->setAccessibleName(QStringLiteral("Filename"));
    edFilename->setGeometry(8, 26, 97, 22);
    labName->setBuddy(edFilename);
    auto* labExt = new QLabel(QStringLiteral(".TP2"), this);
    labExt->setObjectName(QStringLiteral("LabExt"));
    labExt->setAccessibleName(labExt->text());
    labExt->setGeometry(110, 29, 40, 16);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, 64, 217, 30);
    ButAbort = new QPushButton(QStringLiteral("Abort"), footer);
    ButAbort->setObjectName(QStringLiteral("ButAbort"));
    ButAbort->setAccessibleName(ButAbort->text());
    ButAbort->setGeometry(217 - 8 - 75 - 6 - 75, 2, 75, 25);
    ButOk = new QPushButton(QStringLiteral("OK"), footer);
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButOk->setAccessibleName(ButOk->text());
    ButOk->setGeometry(217 - 8 - 75, 2, 75, 25);
    ButOk->setDefault(true);
    setTabOrder(edFilename, ButOk);
    setTabOrder(ButOk, ButAbort);

    connect(ButAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(ButOk, &QPushButton::clicked, this, &TCopyForm::ButOkClick);
    connect(edFilename, &QLineEdit::textChanged, this, &TCopyForm::edFilenameChange);
}

void TCopyForm::SetTestResponder(std::function<int(TCopyForm&)> responder) {
    Responder() = std::move(responder);
}

void TCopyForm::SetNameTaken(std::function<bool(const QString&)> nameTaken) {
    m_nameTaken = std::move(nameTaken);
}

void TCopyForm::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

QString TCopyForm::FileName() const {
    return edFilename->text() + QStringLiteral(".TP2");
}

int TCopyForm::exec() {
    CentreOver(this, m_mainWindow);
    std::function<int()> respond;
    if (Responder())
        respond = [this] { return Responder()(*this); };
    return ExecOrRespond(*this, respond);
}

void TCopyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TCopyForm::FormShow() {
    edFilename->clear();
    edFilename->setFocus(Qt::OtherFocusReason);
}

void TCopyForm::ButOkClick() {
    if (edFilename->text().isEmpty()) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("INFO"), TBalloonHint::Icon::Info,
                              QStringLiteral("Please enter filename"));
        return;
    }
    if (m_nameTaken && m_nameTaken(FileName())) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("ERROR"), TBalloonHint::Icon::Error,
                              QStringLiteral("Filename already exists"));
        return;
    }
    done(1);
}

void TCopyForm::edFilenameChange() {
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
}

void TCopyForm::done(int result) {
    // A balloon left at the name field must not outlive the dialog.
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
    QDialog::done(result);
}

void TCopyForm::reject() {
    done(3);
}
