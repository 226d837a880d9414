#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// The whole content of a file; `unreadable` when it cannot be read.
QByteArray ReadBytes(const QString& path, const QByteArray& unreadable = {});
// Writes `bytes` as the whole content of `path` (created or truncated); false unless all were written.
[[nodiscard]] bool WriteBytes(const QString& path, const QByteArray& bytes);
// The bytes as hex pairs separated by spaces ("c9 da 00 03"), for failure messages.
std::string Hex(const QByteArray& bytes);
