#pragma once

#include <QDialog>

class Answerer;
class QLabel;
class QPushButton;
class QSpinBox;

// "FRAMES": asks how many frames to add. CountSpin starts at 10 and is never reset, so every showing offers
// the number entered last. exec() returns 1 (OK) or 3 (Abort, also on Escape).
class FrameCountDialog : public QDialog {
    Q_OBJECT
public:
    explicit FrameCountDialog(QWidget* parent = nullptr);

    // Sets the question shown above the count.
    void SetInfo(const QString& text);
    int Count() const;

    // Moves the dialog centred over `window`: left = window.Left + window.Width div 2 - Width div 2, same for
    // top (outer rectangle of `window`, client size of the dialog).
    void PlaceOver(const QWidget* window);

    int exec() override;
    void reject() override; // Escape: Abort

    // Who answers instead of the modal loop (null: the user).
    void SetAskUser(Answerer* ask) { m_ask = ask; }

    QLabel* InfoLabel = nullptr;
    QSpinBox* CountSpin = nullptr; // 1..9999
    QPushButton* AbortButton = nullptr;
    QPushButton* OkButton = nullptr;

private:
    Answerer* m_ask = nullptr;
};
