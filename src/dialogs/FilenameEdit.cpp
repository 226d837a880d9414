#include "dialogs/FilenameEdit.h"

#include <QFontDatabase>

namespace {

// The entry name rule (PlayerConfig.h): ASCII letters and digits only. Other letters either change on
// upper-casing (µ becomes a Greek capital that Latin-1 lacks), or depend on the card's code page.
bool Allowed(QChar c) {
    return IsEntryNameCharacter(c);
}

} // namespace

QString FilenameValidator::Filter(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (Allowed(c))
            out.append(c.toUpper());
    return out;
}

QValidator::State FilenameValidator::validate(QString& input, int& pos) const {
    QString out;
    out.reserve(input.size());
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (!Allowed(c))
            continue;
        out.append(c.toUpper());
        if (i < pos)
            ++cursor;
    }
    // Too long: drop the characters just before the cursor, i.e. the ones that were just inserted.
    const int excess = out.size() - MaxLength;
    if (excess > 0) {
        const int from = std::max(0, cursor - excess);
        const int removeCount = cursor - from;
        out.remove(from, removeCount);
        cursor = from;
        if (out.size() > MaxLength)
            out.truncate(MaxLength);
        cursor = std::min<int>(cursor, out.size());
    }
    input = out;
    pos = cursor;
    return Acceptable;
}

void FilenameValidator::fixup(QString& input) const {
    input = Filter(input).left(MaxLength);
}

FilenameEdit::FilenameEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new FilenameValidator(this));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
}
