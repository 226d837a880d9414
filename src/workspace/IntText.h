#pragma once

#include <QString>

#include <optional>

// Integer text as the configuration files hold it: optional leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$" or "0x". Nothing may follow. 32-bit range.
std::optional<int> ParseInt(const QString& text);

// Throws KelvornError("'<text>' is not a valid integer value") when `text` is not an integer.
int StrToIntStrict(const QString& text);

// `defaultValue` when `text` is not an integer.
int StrToIntDef(const QString& text, int defaultValue);
