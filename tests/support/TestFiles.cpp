/*
 * File helpers on QFile: read a whole file with a fallback, write with truncation while checking
 * the byte count, and format bytes as spaced hex.
 */
#include "TestFiles.h"

#include <QFile>

QByteArray ReadBytes(const QString& path, const QByteArray& unreadable) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : unreadable;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::string Hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}
