/*
 * Compares two texts with a separate index into each, skipping blanks and control codes on each
 * side. Digit runs are compared either digit by digit or by length; all other characters compare
 * by their upper case. SortPortList sorts with this comparison.
 */
#include "workspace/NaturalOrder.h"

#include <algorithm>

namespace {

// Character at `i`, or 0 past the end.
char16_t At(const QString& s, qsizetype i) {
    return i < s.size() ? s.at(i).unicode() : char16_t(0);
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

qsizetype RunLength(const QString& s, qsizetype i) {
    qsizetype n = 0;
    while (IsDigit(At(s, i + n)))
        ++n;
    return n;
}

// Runs with a leading zero: digit by digit, a run that ends first is smaller.
int CompareLeftAligned(const QString& a, qsizetype i, const QString& b, qsizetype j) {
    for (;; ++i, ++j) {
        const bool da = IsDigit(At(a, i));
        const bool db = IsDigit(At(b, j));
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (At(a, i) != At(b, j))
            return At(a, i) < At(b, j) ? -1 : 1;
    }
}

char16_t Upper(char16_t c) {
    return QChar(c).toUpper().unicode();
}

} // namespace

int NaturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        // Each side skips on its own, so "COM 3" equals "COM3".
        while (At(a, i) >= 1 && At(a, i) <= 32)
            ++i;
        while (At(b, j) >= 1 && At(b, j) <= 32)
            ++j;
        const char16_t ca = At(a, i);
        const char16_t cb = At(b, j);
        if (IsDigit(ca) && IsDigit(cb)) {
            // For "COM01" against "COM1", the digits 0 and 1 differ at once, so COM01 is smaller.
            // When the runs match, the character loop continues from the start of the run.
            if (ca == u'0' || cb == u'0') {
                if (const int r = CompareLeftAligned(a, i, b, j))
                    return r;
            } else {
                // For "COM10" against "COM2", the run lengths 2 and 1 decide that COM2 is smaller.
                // Runs of equal length fall through and are decided by their first differing
                // digit.
                const qsizetype la = RunLength(a, i);
                const qsizetype lb = RunLength(b, j);
                if (la != lb)
                    return la < lb ? -1 : 1;
            }
        }
        // At() gives 0 at the end and at an embedded U+0000. When only one side has ended, its 0
        // is below any other code, so the shorter text sorts first.
        if (ca == 0 && cb == 0)
            return 0;
        const char16_t ua = Upper(ca);
        const char16_t ub = Upper(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        ++i;
        ++j;
    }
}

void SortPortList(QStringList& items) {
    // A merge sort stays within bounds even if some exotic texts make the order intransitive.
    std::stable_sort(items.begin(), items.end(),
                     [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
}
