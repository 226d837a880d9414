#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

// One running instance per executable file and user. The identity is the executable's canonical path
// compared without regard to case. A lock file decides which of two simultaneous starts wins; the winner
// listens on a local socket, a later start hands it its arguments (one per line) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& executablePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Name shared by the lock file and the local socket of every start of `executablePath`.
    static QString KeyFor(const QString& executablePath);

    // True if this process is now the running instance. Otherwise the running instance has been
    // handed `arguments` and asked to come to the front; the caller ends with exit code 0.
    bool Acquire(const QStringList& arguments);

signals:
    // A later start asked this instance to come to the front and handed over its arguments (the main
    // window opens the workspace or file they name).
    void ActivationRequested(const QStringList& arguments);

private:
    bool HandOver(const QStringList& arguments);
    void ReadConnection();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
