#include "HexColorEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int DigitCount(const QString& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), IsHexDigit));
}

} // namespace

HexColorEdit::HexColorEdit(QWidget* parent) : QLineEdit(QStringLiteral("$000"), parent), m_text(text()) {
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::textChanged, this, &HexColorEdit::CheckText);
}

int HexColorEdit::Value() const {
    bool ok = false;
    const int value = m_text.mid(1).toInt(&ok, 16);
    return ok ? value : 0;
}

void HexColorEdit::SetValue(int value) {
    value = std::clamp(value, 0, 4095);
    if (m_typing && Value() == value)
        return; // the user's digits are on their way to a full code: do not move them under the cursor
    m_typing = false;
    const QString text = QStringLiteral("$%1").arg(value, MaxDigits, 16, QLatin1Char('0')).toUpper();
    if (text != this->text())
        setText(text);
}

void HexColorEdit::keyPressEvent(QKeyEvent* event) {
    m_typing = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QApplication::beep();
        event->accept();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (typed.isEmpty() || !typed.at(0).isPrint() || ctrlOrAlt) {
        QLineEdit::keyPressEvent(event); // editing and navigation keys, shortcuts
        return;
    }
    if (typed.size() != 1 || !IsHexDigit(typed.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    if (DigitCount(text()) - DigitCount(selectedText()) + 1 > MaxDigits) {
        // Three digits and no room: overwrite the digit after the cursor, if there is one.
        const int cursor = cursorPosition();
        if (hasSelectedText() || cursor >= text().size() || !IsHexDigit(text().at(cursor))) {
            QApplication::beep();
            event->accept();
            return;
        }
        setSelection(cursor, 1);
    }
    m_typing = true;
    QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                    static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&upper);
    event->setAccepted(upper.isAccepted());
}

void HexColorEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_typing) {
        m_typing = false;
        SetValue(Value());
    }
}

// Every change of the text, typed, pasted or set, ends here: a text that is not "$" and hexadecimal
// digits is taken back, a valid one is brought to its canonical form before it is announced.
void HexColorEdit::CheckText(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('$'));
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit) || digits.size() > MaxDigits) {
        QApplication::beep();
        setText(m_text);
        return;
    }
    const QString canonical = QLatin1Char('$') + (digits.isEmpty() ? QStringLiteral("0") : digits.toUpper());
    if (canonical != text) {
        // The cursor stays behind the same digits: a "$" put in front moves it along.
        const int digitsBefore = DigitCount(text.left(cursorPosition()));
        const int cursor = std::min(1 + digitsBefore, static_cast<int>(canonical.size()));
        setText(canonical); // comes back here with the canonical text
        setCursorPosition(cursor);
        return;
    }
    if (canonical == m_text)
        return;
    m_text = canonical;
    emit changed();
}
