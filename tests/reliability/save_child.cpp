// Saves an animation over and over so that it can be killed while saving.
//
//   save_child prepare DIR LEDS FRAMES   writes DIR/old.ref and DIR/new.ref (the bytes of the two
//                                        animations) and DIR/ANIM.TP2 holding the old one
//   save_child loop DIR LEDS FRAMES      prints "ready", then saves the new and the old animation
//                                        alternately into DIR/ANIM.TP2 until it is killed
#include "AnimationPatterns.h"
#include "model/Errors.h"
#include "model/Tp2File.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: save_child prepare|loop DIR LEDS FRAMES\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    const int leds = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);
    const FrameStore oldStore = PatternAnimation(leds, frames, 0);
    const FrameStore newStore = PatternAnimation(leds, frames, 1);
    const QString target = dir.filePath(QStringLiteral("ANIM.TP2"));
    try {
        if (std::strcmp(argv[1], "prepare") == 0) {
            SaveTp2(dir.filePath(QStringLiteral("old.ref")), oldStore, 0);
            SaveTp2(dir.filePath(QStringLiteral("new.ref")), newStore, 0);
            SaveTp2(target, oldStore, 0);
            return 0;
        }
        if (std::strcmp(argv[1], "loop") == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
            for (bool useNew = true;; useNew = !useNew)
                SaveTp2(target, useNew ? newStore : oldStore, 0);
        }
    } catch (const KelvornError& e) {
        std::fprintf(stderr, "save_child: %s\n", qPrintable(e.Message()));
        return 1;
    }
    std::fprintf(stderr, "save_child: unknown mode %s\n", argv[1]);
    return 2;
}
