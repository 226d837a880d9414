/*
 * Lets the spin field take a typed number outside its range by swapping in the nearest bound; any
 * other input gets the standard spin-box check.
 */
#include "editor/ClampSpinBox.h"

#include <algorithm>

QValidator::State ClampSpinBox::validate(QString& input, int& pos) const {
    QString core = input;
    if (!prefix().isEmpty() && core.startsWith(prefix()))
        core.remove(0, prefix().size());
    if (!suffix().isEmpty() && core.endsWith(suffix()))
        core.chop(suffix().size());
    bool ok = false;
    const qlonglong typed = core.trimmed().toLongLong(&ok);
    // Example: typing -5 into 0..9 gives 0, with the prefix and suffix put back and the cursor
    // kept before the suffix.
    if (ok && (typed > maximum() || typed < minimum())) {
        const int limited = static_cast<int>(std::clamp<qlonglong>(typed, minimum(), maximum()));
        input = prefix() + QString::number(limited) + suffix();
        pos = std::min<int>(pos, static_cast<int>(input.size() - suffix().size()));
        return QValidator::Acceptable;
    }
    return QSpinBox::validate(input, pos);
}
