#pragma once

#include <QDialog>

#include <optional>

class Answerer;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Asks for one value with a caption and a question: a whole number in a range (a spin box that takes
// nothing outside it) or a short text (checked by the caller). exec() returns 1 (OK) or 3 (Abort, also
// on Escape). The editor's frame tools ask their numbers and colours here.
class ValueDialog : public QDialog {
    Q_OBJECT
public:
    explicit ValueDialog(QWidget* parent = nullptr);

    // A whole number from `min` to `max`, offering `value`; nothing when the question was not confirmed.
    // The dialog shows centred over `over` (when given).
    std::optional<int> AskNumber(const QString& caption, const QString& question, int value, int min, int max,
                                 const QWidget* over = nullptr);
    // A text, offering `value`; nothing when the question was not confirmed.
    std::optional<QString> AskText(const QString& caption, const QString& question, const QString& value,
                                   const QWidget* over = nullptr);

    // True while a number is asked (NumberSpin shown), false while a text is (TextEdit shown).
    bool AsksNumber() const { return m_number; }

    int exec() override;
    void reject() override; // Escape: Abort

    // Who answers instead of the modal loop (null: the user).
    void SetAskUser(Answerer* ask) { m_ask = ask; }
    Answerer* AskUser() const { return m_ask; }

    QLabel* QuestionLabel = nullptr;
    QSpinBox* NumberSpin = nullptr;
    QLineEdit* TextEdit = nullptr;
    QPushButton* AbortButton = nullptr;
    QPushButton* OkButton = nullptr;

private:
    void Prepare(const QString& caption, const QString& question, bool number, const QWidget* over);

    Answerer* m_ask = nullptr;
    bool m_number = true;
};
