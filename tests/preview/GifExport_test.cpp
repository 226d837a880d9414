#include "model/Errors.h"
#include "model/FrameStore.h"
#include "preview/GifWriter.h"
#include "preview/LedColors.h"
#include "preview/PreviewExport.h"
#include "preview/PreviewFrames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// The frames of a GIF as Qt's reader gives them, with their delays in milliseconds.
struct ReadBack {
    std::vector<QImage> Frames;
    std::vector<int> DelaysMs;
    int LoopCount = 0;
};

ReadBack ReadGif(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    ReadBack result;
    QImage image;
    while (reader.read(&image)) {
        result.Frames.push_back(image.convertToFormat(QImage::Format_RGB32));
        result.DelaysMs.push_back(reader.nextImageDelay());
    }
    result.LoopCount = reader.loopCount();
    return result;
}

} // namespace

// At rates whose frame time is no whole number of centiseconds, rounding each frame alone drifts (at
// 30 fps by 3.3 cs per 10 frames); the delays accumulate instead, so the whole lasts the animation's
// duration to a centisecond, every frame within a centisecond of its own time.
TEST(GifExport, DelaysDoNotDrift) {
    for (const int fps : {7, 25, 30}) {
        FrameStore store(4, 100);
        store.FillFrames(0, 99, FrameStore::MakeCell(15, 0, 0));
        PreviewClip clip{&store, 0, 99, fps, 100, 1};
        const ReadBack gif = ReadGif(PreviewGif({clip}, 4, PreviewLook{}));
        ASSERT_EQ(gif.Frames.size(), 100u) << fps;
        const int totalMs = std::accumulate(gif.DelaysMs.begin(), gif.DelaysMs.end(), 0);
        const double exactMs = 100 * 1000.0 / fps;
        EXPECT_LE(std::abs(totalMs - exactMs), 10.0) << fps << " fps: " << totalMs << " ms";
        double elapsed = 0;
        for (std::size_t k = 0; k < gif.DelaysMs.size(); ++k) {
            elapsed += gif.DelaysMs[k];
            EXPECT_LE(std::abs(elapsed - (k + 1) * 1000.0 / fps), 5.0) << fps << " fps, frame " << k;
        }
    }
    // Frames of different rates (a card) add up the same way.
    const std::vector<int> mixed = CentisecondDelays({1000.0 / 7, 1000.0 / 7, 1000.0 / 30, 1000.0 / 30});
    EXPECT_EQ(std::accumulate(mixed.begin(), mixed.end(), 0),
              int(std::lround((2000.0 / 7 + 2000.0 / 30) / 10)));
}

// A small fixture drawn with hard edges (one pixel per LED place, no margin blending at that size) and
// read back by Qt's reader: every LED shows its display-curve colour, with the background around it.
TEST(GifExport, ReadBackGivesTheDrawnPixels) {
    FrameStore store(3, 2);
    store.Set(0, 0, FrameStore::MakeCell(15, 0, 0));
    store.Set(0, 1, FrameStore::MakeCell(1, 1, 1));
    store.Set(0, 2, FrameStore::MakeCell(0, 0, 0));
    store.Set(1, 0, FrameStore::MakeCell(0, 15, 8));
    PreviewLook look;
    look.Pitch = 10;
    const ReadBack gif = ReadGif(PreviewGif({PreviewClip{&store, 0, 1, 10, 100, 1}}, 3, look));
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.LoopCount, -1); // endless
    const QImage& first = gif.Frames[0];
    EXPECT_EQ(first.size(), QSize(50, 30)); // 3 places and a margin of one on each side, 10 pixels each
    // Centres of the three LED places, and a corner of the margin.
    const int lit = LedScreenIntensity(1);
    EXPECT_EQ(first.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(25, 15), qRgb(lit, lit, lit));
    EXPECT_EQ(first.pixel(35, 15), PreviewRenderer::OffLed);
    EXPECT_EQ(first.pixel(1, 1), PreviewRenderer::Background);
    EXPECT_EQ(gif.Frames[1].pixel(15, 15), qRgb(0, 255, LedScreenIntensity(25)));
    EXPECT_EQ(gif.DelaysMs, (std::vector<int>{100, 100}));

    // Flat colours show the grid's colour of each level instead.
    look.LedColors = false;
    const ReadBack flat = ReadGif(PreviewGif({PreviewClip{&store, 0, 0, 10, 100, 1}}, 3, look));
    ASSERT_EQ(flat.Frames.size(), 1u);
    EXPECT_EQ(flat.Frames[0].pixel(25, 15), qRgb(17, 17, 17));
}

// More colours than a GIF palette holds: each pixel is drawn as a palette colour close to its own.
TEST(GifExport, ManyColoursMapToTheNearest) {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    GifEncoder encoder(image.size());
    encoder.Add(image, 4);
    const ReadBack gif = ReadGif(encoder.Finish());
    ASSERT_EQ(gif.Frames.size(), 1u);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = image.pixel(x, y), b = gif.Frames[0].pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 48);
}

TEST(GifExport, SheetAndRefusals) {
    FrameStore store(2, 5);
    store.Set(3, 1, FrameStore::MakeCell(0, 0, 15));
    PreviewLook look;
    look.Pitch = 4;
    // A strip: one frame per sheet row, the frames top to bottom.
    const QImage sheet = PreviewSheet({PreviewClip{&store, 0, 4, 25, 100, 1}}, 2, look);
    EXPECT_EQ(sheet.size(), QSize(16, 5 * 12));
    EXPECT_EQ(sheet.pixel(10, 3 * 12 + 6), qRgb(0, 0, 255));
    EXPECT_EQ(sheet.pixel(10, 2 * 12 + 6), PreviewRenderer::OffLed);

    EXPECT_THROW(PreviewGif({}, 2, look), KelvornError);
    EXPECT_THROW(PreviewGif({PreviewClip{&store, 0, 4, 25, 100, 1}}, 0, look), KelvornError);
    FrameStore huge(256, 2000);
    look.Pitch = 100;
    EXPECT_THROW(PreviewSheet({PreviewClip{&huge, 0, 1999, 25, 100, 1}}, 256, look), KelvornError);
}

// An export job works on copies of the frames, and writes its file whole or not at all: cancelled at any
// frame or failing, the file there before stays as it was and nothing else is left in the folder.
TEST(GifExport, JobWritesWholeOrNothing) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.gif"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    auto readTarget = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    FrameStore store(4, 10);
    store.FillFrames(0, 9, FrameStore::MakeCell(15, 0, 0));
    const std::vector<PreviewClip> clips{{&store, 0, 9, 25, 100, 1}};
    for (const bool gif : {true, false}) {
        const PreviewExportJob job(clips, 4, PreviewLook{}, gif, target);
        for (const qint64 stopAt : {qint64(0), qint64(5), qint64(10)}) {
            qint64 last = -1;
            const auto result = job.Run([&](qint64 done, qint64 total) {
                EXPECT_EQ(total, 10);
                last = done;
                return done < stopAt;
            });
            EXPECT_EQ(result.Outcome, PreviewExportJob::ExportOutcome::Cancelled) << gif << stopAt;
            EXPECT_EQ(last, stopAt);
            EXPECT_EQ(readTarget(), QByteArray("old"));
        }
    }
    // A folder in the file's place: the failure is told, the folder stays.
    const PreviewExportJob intoFolder(clips, 4, PreviewLook{}, true, dir.path());
    const auto failed = intoFolder.Run({});
    EXPECT_EQ(failed.Outcome, PreviewExportJob::ExportOutcome::Failed);
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.gif")});

    // Written: the frames as they were when the job was made, though the store changed since.
    const PreviewExportJob job(clips, 4, PreviewLook{}, true, target);
    store.FillFrames(0, 9, FrameStore::MakeCell(0, 0, 15));
    EXPECT_EQ(job.Run({}).Outcome, PreviewExportJob::ExportOutcome::Written);
    const ReadBack back = ReadGif(readTarget());
    ASSERT_EQ(back.Frames.size(), 10u);
    const QImage& frame = back.Frames[0];
    EXPECT_EQ(frame.pixel(18, 18), qRgb(255, 0, 0));
}

TEST(GifExport, DefaultFolderIsNeverTheWorkspace) {
    QTemporaryDir dir;
    const QString ws = dir.filePath(QStringLiteral("ws"));
    const QString inWs = ws + QStringLiteral("/sub");
    const QString wsLike = dir.filePath(QStringLiteral("ws2")); // beside it, not in it
    const QString pictures = dir.filePath(QStringLiteral("Pictures"));
    const QString home = dir.filePath(QStringLiteral("home"));
    for (const QString& folder : {inWs, wsLike, pictures})
        ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString Last, Pictures, Expected;
    };
    const Case cases[] = {
        {wsLike, pictures, wsLike},
        {QString(), pictures, pictures},
        {dir.filePath(QStringLiteral("gone")), pictures, pictures},
        {ws, pictures, pictures},
        {inWs, pictures, pictures},
        {inWs, dir.filePath(QStringLiteral("none")), home},
        {QString(), ws, home},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultExportFolder(c.Last, ws, c.Pictures, home), c.Expected)
            << c.Last.toStdString() << " " << c.Pictures.toStdString();
}

int main(int argc, char** argv) {
    // Qt's image plug-ins; no display needed (test discovery runs this without the test environment).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
