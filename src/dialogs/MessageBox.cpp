/*
 * Shows a modal message box built from a label, an optional painted icon, an optional check box
 * and a row of buttons. The buttons are recreated from a flag set on each ShowMsg call and deleted
 * again when it returns. ComputeMsgBoxLayout gives the size of the box and where the label and
 * buttons go. A call made while the box is already up opens a second, nested box. When an answerer
 * is set, it supplies the answer instead of the modal loop. During closing down, messages go only
 * to stderr. ReportError, ReportFileError and RunReportingFileErrors wrap ShowMsg for errors.
 */
#include "dialogs/MessageBox.h"

#include "dialogs/Answerer.h"
#include "dialogs/DialogPlacement.h"
#include "model/Errors.h"
#include "model/FailureOf.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

// Fixed pixel geometry. With the icon shown, the label starts at ImgLeft + ImgSize + 20 = 68.
// Buttons are 75 wide with a 10 px gap, hence the 85 step.
constexpr int ImgLeft = 16;
constexpr int ImgTop = 16;
constexpr int ImgSize = 32;
constexpr int LabelTop = 8;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonStep = 85;

// Blue outlined speech balloon with a centred glyph.
QImage BalloonIcon(const QString& glyph) {
    QImage image(ImgSize, ImgSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The balloon body and its tail are merged into one path, so the outline has no seam where
    // they meet.
    path.addRoundedRect(QRectF(1.5, 1.5, 29, 22), 8, 8);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(6, 30.5);
    tail.lineTo(16, 22);
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(0, 51, 153), 1.5));
    p.setBrush(QColor(235, 243, 255));
    p.drawPath(path);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(17);
    p.setFont(font);
    p.setPen(QColor(0, 70, 200));
    p.drawText(QRectF(1.5, 1.5, 29, 22), Qt::AlignCenter, glyph);
    return image;
}

QImage ErrorIcon() {
    QImage image(ImgSize, ImgSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 0, 0), 1.5));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    return image;
}

} // namespace

// The table order is the left-to-right button order. The first button shown becomes the default.
const QVector<MessageButton>& MsgButtonTable() {
    static const QVector<MessageButton> table = {
        {MsgButton::Close, "Close", MsgResult::Close},
        {MsgButton::Yes, "Yes", MsgResult::Yes},
        {MsgButton::No, "No", MsgResult::No},
        {MsgButton::Ok, "Ok", MsgResult::Ok},
        {MsgButton::Ignore, "Ignore", MsgResult::Ignore},
        {MsgButton::Abort, "Abort", MsgResult::Abort},
    };
    return table;
}

// Counts the table flags set in `buttons`; bits outside the table are ignored.
int MsgButtonCount(int buttons) {
    int n = 0;
    for (const MessageButton& def : MsgButtonTable())
        if (buttons & def.Flag)
            ++n;
    return n;
}

// For example, with an icon, labelW 200, labelH 30 and two buttons: LabelLeft is 68, Width is
// max(280, 288) = 288, Height is max(120, 105) = 120 and ButtonTop is 65. The button lefts are 144
// - 80 = 64 and 149, centring the 160 px row.
MessageBoxLayout ComputeMsgBoxLayout(int labelW, int labelH, bool iconShown, int buttons) {
    MessageBoxLayout layout;
    layout.LabelLeft = iconShown ? ImgLeft + ImgSize + 20 : 20;
    layout.Width = std::max(280, layout.LabelLeft + labelW + 20);
    layout.Height = std::max(120, labelH + 75);
    layout.ButtonTop = layout.Height - 55;
    const int n = MsgButtonCount(buttons);
    for (int k = 0; k < n; ++k)
        layout.ButtonLefts.append(layout.Width / 2 - (n * ButtonStep - 10) / 2 + k * ButtonStep);
    return layout;
}

QString MsgKindCaption(int kind) {
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("Warning");
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::Information:
        return QStringLiteral("Information");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirmation");
    default:
        return QStringLiteral("Message");
    }
}

// Kind values 0 to 3 are used unchanged as the icon index; anything else means no icon.
int MsgKindIcon(int kind) {
    return kind >= 0 && kind <= 3 ? kind : -1;
}

// Indexes 0, 2 and 3 are balloons with a glyph, 1 is the red cross, and any other index gives a
// null image.
QImage MsgIconImage(int index) {
    switch (index) {
    case 0:
        return BalloonIcon(QStringLiteral("!"));
    case 1:
        return ErrorIcon();
    case 2:
        return BalloonIcon(QStringLiteral("i"));
    case 3:
        return BalloonIcon(QStringLiteral("?"));
    default:
        return {};
    }
}

// The window gets a title bar but no system close button; together with reject below, only the
// buttons end the box.
MessageBox::MessageBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("MsgBox"));
    setModal(true);
    // This is only an initial size; ShowMsg fixes the size to the computed layout each time.
    resize(299, 127);

    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setGeometry(ImgLeft, ImgTop, ImgSize, ImgSize);
    Img->setAttribute(Qt::WA_TranslucentBackground);
    Img->setAccessibleName(QStringLiteral("Icon"));

    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setWordWrap(false);
    InfoLabel->setTextFormat(Qt::PlainText);
    InfoLabel->move(68, LabelTop);

    CheckBut = new QCheckBox(this);
    CheckBut->setObjectName(QStringLiteral("CheckBut"));
    CheckBut->setGeometry(70, 42, 219, 17);
    CheckBut->hide();
}

MessageBox::~MessageBox() = default;

void MessageBox::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

bool MessageBox::CheckButChecked() const {
    return CheckBut->isChecked();
}

// Escape and close requests are ignored on purpose, so the result always comes from a button.
void MessageBox::reject() {
    // Only a button may close the box.
}

// m_result keeps the click for the answerer path, where the answer may come from a real click
// instead of exec.
void MessageBox::ButtonClicked(int result) {
    m_result = result;
    done(result);
}

namespace {
bool g_closingDown = false;
}

void SetClosingDown(bool closingDown) {
    g_closingDown = closingDown;
}

bool ClosingDown() {
    return g_closingDown;
}

int MessageBox::ShowMsg(const QString& text, int kind, const QString& caption, int buttons, bool beep,
                        const QString& checkText) {
    // While closing down, no window is shown. The text goes to stderr on one line, and the caller
    // sees Close with the check box unchecked.
    if (g_closingDown) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
        CheckBut->setChecked(false);
        return MsgResult::Close;
    }
    // An empty or unknown flag set falls back to Close, so Buttons is never empty below and
    // Buttons.first() is valid.
    if (MsgButtonCount(buttons) == 0)
        buttons = MsgButton::Close;

    // A call while the box is up (a timer tick reporting an error inside the modal loop) gets a box of its
    // own: rebuilding this one would take the buttons away from the question still waiting for its answer.
    if (m_active) {
        MessageBox nested(parentWidget());
        nested.SetMainWindow(m_mainWindow);
        nested.SetAskUser(m_ask);
        return nested.ShowMsg(text, kind, caption, buttons, beep, checkText);
    }
    // m_active is cleared only after the buttons are deleted, so a nested call during the wait
    // takes the branch above.
    m_active = true;

    m_iconIndex = MsgKindIcon(kind);
    const bool iconShown = m_iconIndex >= 0;
    Img->setVisible(iconShown);
    Img->setPixmap(iconShown ? QPixmap::fromImage(MsgIconImage(m_iconIndex)) : QPixmap());
    setWindowTitle(caption.isEmpty() ? MsgKindCaption(kind) : caption);

    QString shown = text;
    // The label is plain text and does not wrap, so the lines come only from the newlines and
    // adjustSize gives the label's full extent.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    InfoLabel->setText(shown);
    InfoLabel->setAccessibleName(shown);
    InfoLabel->adjustSize();

    m_layout = ComputeMsgBoxLayout(InfoLabel->width(), InfoLabel->height(), iconShown, buttons);
    InfoLabel->move(m_layout.LabelLeft, LabelTop);
    setFixedSize(m_layout.Width, m_layout.Height);

    // Clears any buttons left over before building the set for this call.
    qDeleteAll(Buttons);
    Buttons.clear();
    for (const MessageButton& def : MsgButtonTable()) {
        if (!(buttons & def.Flag))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(def.Caption), this);
        button->setObjectName(QStringLiteral("Button%1").arg(Buttons.size() + 1));
        button->setAccessibleName(button->text());
        button->setAutoDefault(true);
        const int result = def.Result;
        // The result is captured by value, so each button reports its own table result.
        connect(button, &QPushButton::clicked, this, [this, result] { ButtonClicked(result); });
        Buttons.append(button);
    }
    for (int k = 0; k < Buttons.size(); ++k) {
        Buttons[k]->setGeometry(m_layout.ButtonLefts[k], m_layout.ButtonTop, ButtonWidth, ButtonHeight);
        Buttons[k]->show();
    }

    // The check box starts checked on every call; its final state is saved in m_lastChecked.
    CheckBut->setChecked(true);
    if (!checkText.isEmpty()) {
        CheckBut->setText(checkText);
        CheckBut->setAccessibleName(checkText);
        CheckBut->show();
    } else {
        CheckBut->hide();
    }

    if (beep)
        QApplication::beep();

    // Centres over the main window when one is set, otherwise over the primary screen's available
    // area.
    if (m_mainWindow != nullptr) {
        CentreOver(this, m_mainWindow);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(CentredOver(screen->availableGeometry(), size()));
    }

    Buttons.first()->setDefault(true);
    Buttons.first()->setFocus(Qt::OtherFocusReason);
    m_result = 0;
    int result;
    // The answerer sees the box shown and focused. A return of -1 means "take the button result in
    // m_result". The box is closed here if the answer came without a click.
    if (m_ask != nullptr) {
        show();
        Buttons.first()->setFocus(Qt::OtherFocusReason);
        const int answered = m_ask->AnswerMessage(*this);
        result = answered == -1 ? m_result : answered;
        if (isVisible())
            done(result);
    } else {
        result = exec();
    }

    // The buttons are swapped out before deletion, so Buttons is empty once the call returns.
    const QVector<QPushButton*> created = std::exchange(Buttons, {});
    for (QPushButton* button : created)
        delete button;
    m_lastChecked = CheckBut->isChecked();
    m_active = false;
    return result;
}

// Errors always use the error icon, the caption "ERROR", a lone Close button and a beep.
void ReportError(MessageBox& box, const QString& prefix, const QString& message) {
    box.ShowMsg(prefix + message, MsgKind::Error, QStringLiteral("ERROR"), MsgButton::Close, true, QString());
}

void ReportFileError(MessageBox& box, const QString& message) {
    ReportError(box, QStringLiteral("File Error:\r\n"), message);
}

// Runs `work` once. Returns true when FailureOf gives no message. Otherwise it shows the message
// as a file error, copies it to `failure` when that is given, and returns false.
bool RunReportingFileErrors(MessageBox& box, const std::function<void()>& work, QString* failure) {
    const std::optional<QString> message = FailureOf(work);
    if (!message)
        return true;
    ReportFileError(box, *message);
    if (failure != nullptr)
        *failure = *message;
    return false;
}
