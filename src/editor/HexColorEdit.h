#pragma once

#include <QLineEdit>

// The colour code field: "$" followed by up to three upper-case hexadecimal digits (value 0..4095).
// Only hexadecimal digits can be typed (a..f become A..F), at most three; other keys, Enter and Escape
// are refused with a beep. A text left without any digit becomes "$0". changed() is emitted only when
// the text really changes, whether the user or SetValue changed it.
class THexColorEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int MaxDigits = 3;

    explicit THexColorEdit(QWidget* parent = nullptr);

    // The number formed by the digits; 0 when there is none.
    int Value() const;
    // Shows `value` (clamped to 0..4095) as "$" and three digits; the text is rewritten only when it differs.
    void SetValue(int value);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CheckText(const QString& text);

    QString m_text; // the last accepted text
};
