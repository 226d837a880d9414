/*
 * Shared base of the name dialogs. A subclass constructor places the name field with AddNameField,
 * fixes its size and then calls AddButtons, which needs that width and wires OK, Abort and the
 * field. exec centres the dialog over the main window, then runs it modally or hands it to the
 * Answerer. Each showing fills the field from a one-shot proposal. OK ends with 1 only when the
 * name is neither empty nor reported taken; otherwise a balloon says why and the dialog stays
 * open. Abort and Escape end with 3, and every ending passes through done.
 */
#include "dialogs/NameDialog.h"

#include "dialogs/Answerer.h"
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

// Exact match ignoring case only: "show.tp2" counts as taken when "SHOW.TP2" is listed, but "show"
// does not.
bool FileNameTaken(const QStringList& names, const QString& fileNameWithExt) {
    return names.contains(fileNameWithExt, Qt::CaseInsensitive);
}

// CustomizeWindowHint with only WindowTitleHint leaves a title bar without close, minimise or
// maximise buttons, and the dialog is modal for its whole life.
NameDialog::NameDialog(BalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_balloon(balloon),
      m_nameTaken(std::move(nameTaken)) {
    setModal(true);
}

QLabel* NameDialog::AddLabel(const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setGeometry(geometry);
    return label;
}

void NameDialog::AddNameField(const QRect& label, const QRect& field, const QRect& ext) {
    QLabel* labName = AddLabel("FilenameLabel", QStringLiteral("Filename"), label);
    FilenameField = new FilenameEdit(this);
    FilenameField->setObjectName(QStringLiteral("FilenameField"));
    FilenameField->setAccessibleName(QStringLiteral("Filename"));
    FilenameField->setGeometry(field);
    labName->setBuddy(FilenameField);
    AddLabel("ExtLabel", QStringLiteral(".TP2"), ext);
}

// Positions come from width(), so the fixed size must already be set. In the 217-pixel New dialog,
// OK left = 217 - 8 - 75 = 134 and Abort left = 134 - 6 - 75 = 53, both 2 pixels into the 30-pixel
// strip.
void NameDialog::AddButtons(int top) {
    constexpr int buttonWidth = 75;
    constexpr int buttonHeight = 25;
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::NoFrame);
    footer->setGeometry(0, top, width(), 30);
    const int okLeft = width() - 8 - buttonWidth;
    AbortButton = MakeButton(footer, "AbortButton", QStringLiteral("Abort"),
                             QRect(okLeft - 6 - buttonWidth, 2, buttonWidth, buttonHeight));
    OkButton =
        MakeButton(footer, "OkButton", QStringLiteral("OK"), QRect(okLeft, 2, buttonWidth, buttonHeight));
    OkButton->setDefault(true);

    // Goes through the overridden done, so an input-error balloon is removed together with the
    // dialog.
    connect(AbortButton, &QPushButton::clicked, this, [this] { done(3); });
    connect(OkButton, &QPushButton::clicked, this, &NameDialog::Accept);
    // Any edit of the name removes a balloon that is showing.
    connect(FilenameField, &QLineEdit::textChanged, this, &NameDialog::FilenameChanged);
}

void NameDialog::SetNameTaken(std::function<bool(const QString&)> nameTaken) {
    m_nameTaken = std::move(nameTaken);
}

void NameDialog::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

QString NameDialog::FileName() const {
    return FilenameField->text() + QStringLiteral(".TP2");
}

// Centring happens first in both cases. Without an Answerer the answer function stays empty and is
// passed to ExecOrRespond as such.
int NameDialog::exec() {
    CentreOver(this, m_mainWindow);
    std::function<int()> answer;
    if (m_ask != nullptr)
        answer = [this] { return m_ask->AnswerName(*this); };
    return ExecOrRespond(*this, answer);
}

void NameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OnShow();
}

// Drops a ".TP2" ending in any case: "Show.tp2" becomes "Show", while "Show.txt" is kept whole.
void NameDialog::Propose(const QString& fileName) {
    m_proposal =
        fileName.endsWith(QStringLiteral(".TP2"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

void NameDialog::OnShow() {
    // std::exchange empties the proposal, so only this opening shows it; later openings start with
    // an empty field.
    FilenameField->setText(std::exchange(m_proposal, QString()));
    FilenameField->selectAll();
    FilenameField->setFocus(Qt::OtherFocusReason);
}

void NameDialog::Accept() {
    // Emptiness is checked before nameTaken, so nameTaken never sees a bare ".TP2". Without a
    // balloon a refusal is silent, but the dialog still stays open.
    if (FilenameField->text().isEmpty()) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(FilenameField, QStringLiteral("INFO"), BalloonHint::Icon::Info,
                              QStringLiteral("Please enter filename"));
        return;
    }
    // Two entries must never share a file.
    if (m_nameTaken && m_nameTaken(FileName())) {
        if (m_balloon != nullptr)
            m_balloon->ShowAt(FilenameField, QStringLiteral("ERROR"), BalloonHint::Icon::Error,
                              QStringLiteral("Filename already exists"));
        return;
    }
    // Reached only when both checks have passed.
    done(1);
}

void NameDialog::FilenameChanged() {
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
}

void NameDialog::done(int result) {
    // A balloon left at the name field must not outlive the dialog.
    if (m_balloon != nullptr && m_balloon->IsShowing())
        m_balloon->CancelHint();
    QDialog::done(result);
}

void NameDialog::reject() {
    done(3);
}
