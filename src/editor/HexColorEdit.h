#pragma once

#include <QLineEdit>

// The colour code field: "$" followed by up to three upper-case hexadecimal digits (value 0..4095).
// Only hexadecimal digits can be typed (a..f become A..F), at most three; a digit typed into three
// digits without a selection overwrites the digit after the cursor. Other keys, Enter and Escape are
// refused with a beep. A text left without any digit becomes "$0". changed() is emitted only when the
// text really changes, whether the user or SetValue changed it. While the user types digits, the text
// keeps what was typed ("$F" after one digit) so that the next digit follows it; leaving the field
// shows the value in three digits.
class HexColorEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int MaxDigits = 3;

    explicit HexColorEdit(QWidget* parent = nullptr);

    // The number formed by the digits; 0 when there is none.
    int Value() const;
    // Shows `value` (clamped to 0..4095) as "$" and three digits; the text is rewritten only when it differs.
    void SetValue(int value);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void CheckText(const QString& text);

    QString m_text;        // the last accepted text
    bool m_typing = false; // the last key typed a digit: SetValue keeps the text while its value holds
};
