#pragma once

#include "workspace/PlayerConfig.h"

#include <QLineEdit>
#include <QValidator>

// Keeps a file name stem by the entry name rule: at most MaxLength characters, letters A to Z and digits
// only, letters upper case. Every way text gets in (typing, paste, drop, setText) passes through validate():
// other characters are removed, letters upper-cased, and characters beyond the limit are dropped just before
// the cursor, so a typed ninth character is refused and pasted text is clipped to what fits.
class FilenameValidator : public QValidator {
    Q_OBJECT
public:
    static constexpr int MaxLength = MaxEntryStemLength;
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    // The filtered, upper-cased text without the length limit.
    static QString Filter(const QString& text);
};

// One-line field for the name of an animation file (without its ".TP2"), in a fixed-pitch font.
class FilenameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FilenameEdit(QWidget* parent = nullptr);
};
