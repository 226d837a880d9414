/*
 * Keeps one running instance per executable file and user. A lock file in the temp folder decides
 * which start wins, and the winner then listens on a local socket that has the same key. Any later
 * start connects to that socket, writes its arguments and ends. The lock and the server that
 * Acquire creates live as long as the object and are released in the destructor.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

SingleInstance::SingleInstance(const QString& executablePath, QObject* parent)
    : QObject(parent), m_key(KeyFor(executablePath)) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::KeyFor(const QString& executablePath) {
    const QFileInfo info(executablePath);
    // canonicalFilePath resolves links, so two routes to one file give one key; it is empty for a
    // file that does not exist, hence the absolute-path fallback.
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    // Per user as well: another user's instance must neither block nor receive this start.
    const QByteArray identity = path.toLower().toUtf8() + '\n' + QByteArray::number(::getuid());
    // The key is the fixed prefix plus the first 24 of the 40 hex digits of the SHA-1 of
    // lowercased path, newline and user id.
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("kelvorn-") + QString::fromLatin1(hash.left(24));
}

bool SingleInstance::Acquire(const QStringList& arguments) {
    const QString lockPath = QDir::temp().filePath(m_key + QStringLiteral(".lock"));
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        auto lock = std::make_unique<QLockFile>(lockPath);
        // tryLock(0) never waits; the loop retries every 50 ms until the five-second deadline,
        // trying a hand-over between attempts.
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            QLocalServer::removeServer(m_key); // left behind by a crashed instance; the lock proves it gone
            m_server->listen(m_key);
            connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::ReadConnection);
            return true;
        }
        // Another instance holds the lock; it may still be setting up its socket.
        if (HandOver(arguments))
            return false;
        QThread::msleep(50);
    }
    // Neither lock nor hand-over: the holder hangs; end quietly as a second start does.
    return false;
}

bool SingleInstance::HandOver(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(500))
        return false;
    // Arguments travel one per line, so an argument that itself contains a newline arrives as two.
    socket.write(arguments.join(QLatin1Char('\n')).toUtf8());
    socket.write("\n\x04", 2); // end marker: the hand-over is complete
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return true;
}

void SingleInstance::ReadConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Bytes gather in a property of the socket itself because one hand-over may arrive
            // over several readyRead calls; only the trailing marker completes it.
            QByteArray data = socket->property("kelvornData").toByteArray() + socket->readAll();
            socket->setProperty("kelvornData", data);
            if (!data.endsWith("\n\x04"))
                return;
            data.chop(2);
            QStringList arguments = QString::fromUtf8(data).split(QLatin1Char('\n'));
            // A hand-over without arguments splits into one empty string; it becomes an empty list
            // so no empty argument is emitted.
            if (arguments == QStringList{QString()})
                arguments.clear();
            emit ActivationRequested(arguments);
        });
    }
}
