#pragma once

#include <QSpinBox>

// A whole-number spin field that keeps its value inside its range while the user types: a typed
// number beyond a bound is replaced by that bound at once (typing 70 into 1..50 leaves 50), instead
// of the keystroke being refused or the value being limited only when editing finishes.
class ClampSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};
