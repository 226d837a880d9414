/*
 * Forks a child that runs prepare and then work, and sends work's UTF-8 text back through a pipe.
 * The parent reads until end of file, reaps the child and keeps the text only when the child exits
 * with 0.
 */
#include "TextFromChild.h"

#include <QByteArray>

#include <sys/wait.h>
#include <unistd.h>

QString TextFromChild(const std::function<bool()>& prepare, const std::function<QString()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return QStringLiteral("(child failed)");
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (!prepare())
            _exit(3);
        const QByteArray text = work().toUtf8();
        _exit(::write(pipeFds[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 4);
    }
    // The parent closes its own write end so read sees end of file once the child has exited.
    close(pipeFds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(text)
                                                         : QStringLiteral("(child failed)");
}
