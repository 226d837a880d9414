/*
 * Parses integer text by hand into a 64-bit accumulator and checks the range after every digit.
 * The strict and the default form differ only in what a failed parse gives.
 */
#include "workspace/IntText.h"

#include "model/Errors.h"

#include <limits>

std::optional<int> ParseInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped: a leading tab, or any trailing character, fails the parse.
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix alone such as "-" or "0x", has no digits and is rejected.
    if (i >= n)
        return std::nullopt;
    // The negative limit is one larger, so "-2147483648" parses while "2147483648" fails.
    const qint64 limit =
        negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // Before this multiplication the value is at most 2^31, so qint64 cannot overflow.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int StrToIntStrict(const QString& text) {
    if (const auto value = ParseInt(text))
        return *value;
    throw KelvornError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int StrToIntDef(const QString& text, int defaultValue) {
    return ParseInt(text).value_or(defaultValue);
}
