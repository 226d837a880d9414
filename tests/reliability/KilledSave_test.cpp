#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Runs save_child with `args` and returns its exit status.
int RunChild(const QStringList& args) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>(KELVORN_SAVE_CHILD)};
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Starts `save_child loop`, waits for its "ready" line and returns its pid.
pid_t StartLoop(const QString& dir, int leds, int frames) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const QByteArray d = dir.toLocal8Bit();
    const std::string l = std::to_string(leds), f = std::to_string(frames);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(KELVORN_SAVE_CHILD, KELVORN_SAVE_CHILD, "loop", d.constData(), l.c_str(), f.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char line[6] = {};
    const ssize_t got = read(out[0], line, sizeof line);
    close(out[0]);
    return got == 6 && QByteArray(line, 6) == "ready\n" ? pid : -1;
}

} // namespace

// A save killed at any moment leaves the complete old or the complete new file, never a mixture
// or a truncated file. (The temporary file of the killed save may stay behind beside it.)
TEST(KilledSave, LeavesEitherTheOldOrTheNewFile) {
    constexpr int Leds = 64;
    constexpr int Frames = 2000;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 60000);
    for (int run = 0; run < 10; ++run) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString dir = tmp.path();
        ASSERT_EQ(RunChild({QStringLiteral("prepare"), dir, QString::number(Leds), QString::number(Frames)}),
                  0);
        const QByteArray oldHash = Sha256(dir + QStringLiteral("/old.ref"));
        const QByteArray newHash = Sha256(dir + QStringLiteral("/new.ref"));
        ASSERT_NE(oldHash, newHash);

        const pid_t pid = StartLoop(dir, Leds, Frames);
        ASSERT_GT(pid, 0);
        const int delay = delayUs(random);
        usleep(static_cast<useconds_t>(delay)); // the kill moment itself is what is under test
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

        const QByteArray hash = Sha256(dir + QStringLiteral("/ANIM.TP2"));
        EXPECT_TRUE(hash == oldHash || hash == newHash)
            << "run " << run << ", killed after " << delay << " us";
    }
}
