#include "dialogs/NameDialog.h"

#include "dialogs/AskUser.h"
#include "dialogs/DialogPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRect>

#include <utility>

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setGeometry(geometry);
    return button;
}

} // namespace

bool FileNameTaken(const QStringList& names, const QString& fileNameWithExt) {
    return names.contains(fileNameWithExt, Qt::CaseInsensitive);
}

TNameDialog::TNameDialog(TBalloonHint* balloon, std::function<bool(const QString&)> nameTaken,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_balloon(balloon),
      m_nameTaken(std::move(nameTaken)) {
    setModal(true);
}

QLabel* TNameDialog::AddLabel(const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setGeometry(geometry);
    return label;
}

void TNameDialog::AddNameField(const QRect& label, const QRect& field, const QRect& ext) {
    QLabel* labName = AddLabel("LabFilename", QStringLiteral("Filename"), label);
    edFilename = new TFilenameEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    edFilename->setAccessibleName(QStringLiteral("Filename"));
    edFilename->setGeometry(field);
    labName->setBuddy(edFilename);
    AddLabel("LabExt", QStringLiteral(".TP2"), ext);
}

void TNameDialog::AddButtons(int top) {
    constexpr int buttonWidth = 75;
    constexpr int buttonHeight = 25;
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, top, width(), 30);
    const int okLeft = width() - 8 - buttonWidth;
    ButAbort = MakeButton(footer, "ButAbort", QStringLiteral("Abort"),
                          QRect(okLeft - 6 - buttonWidth, 2, buttonWidth, buttonHeight));
    ButOk = MakeButton(footer, "ButOk", QStringLiteral("OK"), QRect(okLeft, 2, buttonWidth, buttonHeight));
    ButOk->setDefault(true);

    connect(ButAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(ButOk, &QPushButton::clicked, this, &TNameDialog::ButOkClick);
    connect(edFilename, &QLineEdit::textChanged, this, &TNameDialog::edFilenameChange);
}

void TNameDialog::SetNameTaken(std::function<bool(const QString&)> nameTaken) {
    m_nameTaken = std::move(nameTaken);
}

void TNameDialog::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

QString TNameDialog::FileName() const {
    return edFilename->text() + QStringLiteral(".TP2");
}

int TNameDialog::exec() {
    CentreOver(this, m_mainWindow);
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerName(*this); };
    return ExecOrRespond(*this, answer);
}

void TNameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TNameDialog::Propose(const QString& fileName) {
    m_proposal =
        fileName.endsWith(QStringLiteral(".TP2"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

void TNameDialog::FormShow() {
    edFilename->setText(std::exchange(m_proposal, QString()));
    edFilename->selectAll();
    edFilename->setFocus(Qt::OtherFocusReason);
}

void TNameDialog::ButOkClick() {
    if (edFilename->text().isEmpty()) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("INFO"), TBalloonHint::Icon::Info,
                              QStringLiteral("Please enter filename"));
        return;
    }
    // Two entries must never share a file.
    if (m_nameTaken && m_nameTaken(FileName())) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(edFilename, QStringLiteral("ERROR"), TBalloonHint::Icon::Error,
                              QStringLiteral("Filename already exists"));
        return;
    }
    done(1);
}

void TNameDialog::edFilenameChange() {
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
}

void TNameDialog::done(int result) {
    // A balloon left at the name field must not outlive the dialog.
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
    QDialog::done(result);
}

void TNameDialog::reject() {
    done(3);
}
