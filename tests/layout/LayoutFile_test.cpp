/*
 * Tests saving and loading the workspace's layout file. Each layout kind is written with Write and
 * read back equal with Read, and a workspace without the file reads as a strip marked Missing.
 * FromJson must refuse bad content with a reason naming the field and the file. Read must refuse
 * folders, FIFOs, links leading out of the workspace and files over MaxBytes, falling back to a
 * strip with an error.
 */
#include "layout/LayoutFile.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

// Where Read and Write expect the file inside a workspace folder.
QString LayoutPath(const QTemporaryDir& dir) {
    return dir.filePath(LayoutFile::FileName);
}

} // namespace

TEST(LayoutFile, EveryKindRoundTripsThroughTheWorkspace) {
    using C = MatrixWiring::Corner;
    // One layout of each kind. The custom one has a place with no position, a negative coordinate
    // and a large one, to check that all of them survive the JSON.
    const LedLayout layouts[] = {
        *LedLayout::Strip(60),
        *LedLayout::Ring({24, 337.5, false}),
        *LedLayout::Matrix({8, 32, C::BottomRight, true, false}),
        *LedLayout::Tiles(
            {{{0, 0}, {8, 8, C::TopRight, false, true}}, {{8, 2}, {4, 4, C::BottomLeft, true, false}}}),
        *LedLayout::Custom({QPointF(0.25, -3), std::nullopt, QPointF(7, 1e5)}),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const LedLayout& layout : layouts) {
        const std::string json = LayoutFile::ToJson(layout).toStdString();
        // Write returns an empty string on success, and the JSON is printed with any failure.
        ASSERT_TRUE(LayoutFile::Write(dir.path(), layout).isEmpty()) << json;
        const LayoutFile::Result read = LayoutFile::Read(dir.path());
        EXPECT_TRUE(read.Error.isEmpty()) << json << read.Error.toStdString();
        EXPECT_FALSE(read.Missing);
        EXPECT_EQ(read.Layout, layout) << json;
    }
    // Readable by hand: the kind is named.
    EXPECT_EQ(
        QJsonDocument::fromJson(ReadBytes(LayoutPath(dir))).object().value(QLatin1String("kind")).toString(),
        QStringLiteral("custom"));
}

TEST(LayoutFile, WorkspaceWithoutItIsAStrip) {
    QTemporaryDir dir;
    const LayoutFile::Result read = LayoutFile::Read(dir.path());
    EXPECT_TRUE(read.Missing);
    EXPECT_TRUE(read.Error.isEmpty());
    // A missing file is not an error: the workspace gets a strip, and Missing tells the caller the
    // file was absent.
    EXPECT_EQ(read.Layout.Kind(), LedLayout::Category::Strip);
}

TEST(LayoutFile, BadContentIsRefusedWithAReason) {
    const char* const head = R"("format": "kelvorn-layout", "version": 1, )";
    struct TestCase {
        QByteArray Json;
        const char* Says;
    };
    // Puts the fields that vary into an object that already has a valid format and version, so
    // each case breaks just one thing.
    const auto with = [head](const char* rest) { return "{" + QByteArray(head) + rest + "}"; };
    // A matrix may have at most 256 places, so 16 x 17 = 272 is refused. Messages count tiles from
    // 1 ("tile 2" is the second) but LEDs from 0. A 4 x 4 tile at (2, 2) overlaps one at (0, 0).
    const TestCase cases[] = {
        {"not json", "no valid JSON"},
        {R"({"format": "other", "version": 1, "kind": "strip", "leds": 1})", "no Kelvorn layout file"},
        {R"({"format": "kelvorn-layout", "version": 2, "kind": "strip", "leds": 1})", "version other than 1"},
        {with(R"("kind": "spiral")"), "\"kind\" must be one of"},
        {with(R"("kind": "strip", "leds": 0)"), "\"leds\" must be a whole number from 1 to 256"},
        {with(R"("kind": "strip", "leds": "60")"), "\"leds\""},
        {with(R"("kind": "ring", "leds": 12.5)"), "\"leds\""},
        {with(R"("kind": "ring", "leds": 12, "clockwise": "yes")"), "\"clockwise\" must be true or false"},
        {with(R"("kind": "matrix", "width": 16, "height": 17)"), "272 places"},
        {with(R"("kind": "matrix", "width": 4, "height": 4, "start": "middle")"), "\"start\" must be one of"},
        {with(R"("kind": "tiles", "tiles": [])"), "\"tiles\" must list"},
        {with(
             R"("kind": "tiles", "tiles": [{"x": 0, "y": 0, "width": 4, "height": 4}, {"x": -1, "y": 0, "width": 4, "height": 4}])"),
         "tile 2: \"x\""},
        {with(
             R"("kind": "tiles", "tiles": [{"x": 0, "y": 0, "width": 4, "height": 4}, {"x": 2, "y": 2, "width": 4, "height": 4}])"),
         "overlap"},
        {with(R"("kind": "custom", "places": [[0, 0], [1]])"), "LED 1 is neither"},
        {with(R"("kind": "custom", "places": [[0, 0], [0, 0]])"), "LEDs 0 and 1 share"},
        {with(R"("kind": "custom", "places": 5)"), "\"places\" must list"},
    };
    for (const TestCase& c : cases) {
        QString error;
        EXPECT_FALSE(LayoutFile::FromJson(c.Json, &error).has_value()) << c.Json.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.Says)))
            << c.Json.toStdString() << " -> " << error.toStdString();
        EXPECT_TRUE(error.contains(LayoutFile::FileName)) << error.toStdString();
    }
}

// Only a regular file of bounded size inside the workspace is read; the workspace then counts as a
// strip and the error names the file.
TEST(LayoutFile, UnsafeFilesAreRefused) {
    // A valid strip file outside the workspace, so the link case is refused for leaving the
    // workspace and not for its content.
    QTemporaryDir outside;
    ASSERT_TRUE(LayoutFile::Write(outside.path(), *LedLayout::Strip(5)).isEmpty());
    struct TestCase {
        const char* Name;
        bool (*Make)(const QString& path, const QString& outsideFile);
    };
    const TestCase cases[] = {
        {"folder", [](const QString& path, const QString&) { return QDir().mkdir(path); }},
        {"fifo", [](const QString& path,
                    const QString&) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"link out of the workspace",
         [](const QString& path, const QString& target) { return QFile::link(target, path); }},
        {"too large",
         [](const QString& path, const QString&) {
             return WriteBytes(path, QByteArray(int(LayoutFile::MaxBytes) + 1, ' '));
         }},
    };
    for (const TestCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(c.Make(LayoutPath(dir), LayoutPath(outside))) << c.Name;
        const LayoutFile::Result read = LayoutFile::Read(dir.path());
        // The file is present but refused, so Missing is false, unlike the case of an absent file.
        EXPECT_FALSE(read.Missing) << c.Name;
        EXPECT_TRUE(read.Error.contains(LayoutFile::FileName)) << c.Name << ": " << read.Error.toStdString();
        EXPECT_EQ(read.Layout.Kind(), LedLayout::Category::Strip) << c.Name;
    }
}
