#pragma once

#include <QString>

#include <stdexcept>

// A failure inside an operation. The operation's handler catches it and reports
// Message() through ShowMsg with its fixed prefix ("File Error:\r\n", "Com Error:\r\n").
class KelvornError : public std::runtime_error {
public:
    explicit KelvornError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A save refused because the file changed on disk since it was last read or written.
class FileChangedError : public KelvornError {
public:
    using KelvornError::KelvornError;
};
