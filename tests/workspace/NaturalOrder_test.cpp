/*
 * Tests NaturalCompare, which orders names by comparing digit runs as numbers and letters without
 * case, and SortPortList, which sorts port names by that order. Each case is checked in both
 * argument orders.
 */
#include "workspace/NaturalOrder.h"

#include <gtest/gtest.h>

namespace {
// Reduces a comparison result to -1, 0 or 1, so cases need not match its magnitude.
int Sign(int v) {
    return (v > 0) - (v < 0);
}
} // namespace

TEST(NaturalCompare, OrdersDigitRunsAndIgnoresCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Equal numbers with more leading zeros sort first ("x007" before "x07"). Whitespace is
    // ignored, a prefix sorts before its longer name, and "_" sorts after letters.
    const Case cases[] = {
        {"COM2", "COM10", -1},
        {"com3", "COM3", 0},
        {"COM01", "COM1", -1},
        {"COM1", "COM01", 1},
        {"x007", "x07", -1},
        {"x07", "x070", -1},
        {"x010", "x010", 0},
        {"x10", "x9", 1},
        {"x12", "x13", -1},
        {" COM1", "COM1", 0},
        {"COM 1", "COM1", 0},
        {"COM\t2", "COM10", -1},
        {"", "", 0},
        {"", "a", -1},
        {"COM1", "COM1a", -1},
        {"ttyS1", "ttyUSB0", -1},
        {"ttyUSB10", "ttyUSB2", 1},
        {"a", "B", -1},
        {"_", "a", 1},
        {"0", "", 1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(Sign(NaturalCompare(a, b)), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign.
        EXPECT_EQ(Sign(NaturalCompare(b, a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(SortPortList, SortsInNaturalOrder) {
    QStringList ports{QStringLiteral("COM10"), QStringLiteral("COM2"), QStringLiteral("COM1")};
    SortPortList(ports);
    EXPECT_EQ(ports, QStringList({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM10")}));

    QStringList linux{QStringLiteral("/dev/ttyUSB10"), QStringLiteral("/dev/ttyACM0"),
                      QStringLiteral("/dev/ttyUSB2"), QStringLiteral("/dev/pts/3"),
                      QStringLiteral("/dev/ttyUSB0")};
    // "/dev/pts/3" comes first because 'p' precedes 't'. The ttyUSB numbers then order 0, 2, 10.
    SortPortList(linux);
    EXPECT_EQ(linux, QStringList({QStringLiteral("/dev/pts/3"), QStringLiteral("/dev/ttyACM0"),
                                  QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB2"),
                                  QStringLiteral("/dev/ttyUSB10")}));
}
