/*
 * Tests SerialLink against a pseudoterminal pair. The port name comes from a callback that is read
 * at each OpenPort. Opening sets the line to 115200 baud, 8 data bits, no parity or flow control,
 * raw output and modem lines off. Bytes given to SendBuffer must reach the other side unchanged.
 * Failures come as KelvornError messages quoting errno and its text: a failed open leaves the link
 * closed, a failed send leaves it open, and an open device is held exclusively until ClosePort.
 */
#include "PtyPair.h"

#include "model/Errors.h"
#include "output/SerialLink.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Returns the message of the KelvornError that the operation throws, or a marker text when nothing
// is thrown, so a missing failure shows as a mismatched message instead of ending the test.
QString FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const KelvornError& e) {
        return e.Message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

TEST(SerialLink, OpenConfiguresLineAndWritesBytes) {
    PtyPair pty;
    SerialLink comm;
    comm.SetPortNameSource([&] { return pty.SlavePath(); });
    comm.OpenPort();
    ASSERT_TRUE(comm.IsOpen());

    termios line{};
    // The settings are read back from the slave side after OpenPort has configured it.
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), speed_t(B115200));
    EXPECT_EQ(::cfgetispeed(&line), speed_t(B115200));
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    // This check requires no parity, one stop bit and no hardware flow control; the next one
    // requires no software flow control.
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(0));
    EXPECT_EQ(line.c_oflag & OPOST, tcflag_t(0)) << "bytes must go out unchanged";

    const std::uint8_t bytes[] = {0xC9, 0xDA, 0x00, 0x03, 0x0A, 0x0D, 0x11, 0x36};
    const QByteArray expected(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // Each send discards what the other side has not taken yet, so the player reads before the next one.
    comm.SendBuffer(bytes, int(sizeof bytes));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.Bytes().size() >= expected.size(); }, 10000));
    comm.SendBuffer(bytes, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.Bytes().size() >= expected.size() + 3; }, 10000));
    // Both sends must arrive in order, the second being the first three bytes of the same buffer,
    // so nothing is dropped, added or changed.
    EXPECT_EQ(pty.Bytes(), expected + expected.left(3));

    comm.ClosePort();
    EXPECT_FALSE(comm.IsOpen());
    // A second ClosePort on a closed link must not throw; only a send on it fails.
    comm.ClosePort();
    EXPECT_EQ(FailureOf([&] { comm.SendBuffer(bytes, 3); }),
              QStringLiteral("The com port is not open (it was closed by another window)"));
}

TEST(SerialLink, ModemLinesInactiveWhileOpen) {
    PtyPair pty;
    int lines = 0;
    // A device that refuses the modem-line query skips this test instead of failing it.
    if (::ioctl(pty.SlaveFd(), TIOCMGET, &lines) != 0)
        GTEST_SKIP() << "this device has no modem control lines (errno " << errno << ")";
    SerialLink comm;
    comm.SetPortNameSource([&] { return pty.SlavePath(); });
    comm.OpenPort();
    ASSERT_EQ(::ioctl(pty.SlaveFd(), TIOCMGET, &lines), 0);
    // DTR and RTS must both read as inactive after the link has opened the device.
    EXPECT_EQ(lines & (TIOCM_DTR | TIOCM_RTS), 0);
}

TEST(SerialLink, OpenFailuresLeavePortClosed) {
    // Every case fails with the same errno 2 message and leaves the link closed: an empty name,
    // whitespace, a missing absolute path and a bare name.
    const QString noDevice = QStringLiteral("Unable to open com port (Error: 2: No such file or directory)");
    struct Case {
        QString name;
        QString message;
    };
    const std::vector<Case> cases = {
        {QString(), noDevice},
        {QStringLiteral("   "), noDevice},
        {QStringLiteral("/dev/kelvorn-no-such-port"), noDevice},
        {QStringLiteral("ttyKelvornNoSuchPort"), noDevice},
    };
    for (const Case& c : cases) {
        SerialLink comm;
        comm.SetPortNameSource([&] { return c.name; });
        EXPECT_EQ(FailureOf([&] { comm.OpenPort(); }), c.message) << c.name.toStdString();
        EXPECT_FALSE(comm.IsOpen());
    }
}

TEST(SerialLink, SecondOpenOfSameDeviceFails) {
    PtyPair pty;
    SerialLink first;
    SerialLink second;
    first.SetPortNameSource([&] { return pty.SlavePath(); });
    second.SetPortNameSource([&] { return pty.SlavePath(); });
    first.OpenPort();

    // The first link holds the device exclusively, so the second link gets errno 16 and stays
    // closed.
    EXPECT_EQ(FailureOf([&] { second.OpenPort(); }),
              QStringLiteral("Unable to open com port (Error: 16: Device or resource busy)"));
    EXPECT_FALSE(second.IsOpen());
    if (::geteuid() != 0) { // the exclusive mode of a tty does not bind a privileged process
        const int fd = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_EQ(fd, -1);
        if (fd >= 0)
            ::close(fd);
    }

    const std::uint8_t byte = 0x42;
    // The failed open by the second link does not disturb the first, which still delivers a byte.
    first.SendBuffer(&byte, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.Bytes() == QByteArray("\x42"); }, 10000));
    first.ClosePort();
    // Closing the first link releases the exclusive hold, so the second link can now open the
    // device.
    second.OpenPort();
    EXPECT_TRUE(second.IsOpen());
}

TEST(SerialLink, OpenWhileOpenReopensWithCurrentName) {
    PtyPair a;
    PtyPair b;
    QString name = a.SlavePath();
    SerialLink comm;
    comm.SetPortNameSource([&] { return name; });
    comm.OpenPort();
    name = b.SlavePath();
    // Opening while already open reads the name source again, which now gives b's path, so the
    // link moves to b and a receives nothing.
    comm.OpenPort();
    const std::uint8_t byte = 0x42;
    comm.SendBuffer(&byte, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.Bytes() == QByteArray("\x42"); }, 10000));
    EXPECT_EQ(a.Bytes(), QByteArray());

    // The first device was released: another user may take it.
    SerialLink other;
    other.SetPortNameSource([&] { return a.SlavePath(); });
    other.OpenPort();
    EXPECT_TRUE(other.IsOpen());
}

TEST(SerialLink, WriteToVanishedPeerFails) {
    PtyPair pty;
    SerialLink comm;
    comm.SetPortNameSource([&] { return pty.SlavePath(); });
    comm.OpenPort();
    pty.CloseMaster();
    const std::uint8_t bytes[] = {1, 2, 3};
    const QString message = FailureOf([&] { comm.SendBuffer(bytes, 3); });
    // Either discarding the pending output or the write itself may be the first to notice the
    // closed master, so both messages are accepted.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to write to the com port (Error: ")) ||
                message.startsWith(QStringLiteral("Unable to discard the com port's buffers (Error: ")))
        << message.toStdString();
    EXPECT_TRUE(comm.IsOpen()) << "a failed send leaves closing to the caller";
}
