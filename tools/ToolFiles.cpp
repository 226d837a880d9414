#include "ToolFiles.h"

#include "ToolArgs.h"

#include "model/Errors.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The LED count of the first frame of the open input, or nullopt when it does not start with a frame
// header. The header's bytes are read and put back, so a pipe loses nothing.
std::optional<int> FirstFrameLeds(QFile& file) {
    char header[4];
    qint64 got = 0;
    while (got < 4) {
        const qint64 n = file.read(header + got, 4 - got);
        if (n <= 0)
            break;
        got += n;
    }
    for (qint64 i = got - 1; i >= 0; --i)
        file.ungetChar(header[i]);
    if (got != 4 || static_cast<std::uint8_t>(header[0]) != 0xC9 ||
        static_cast<std::uint8_t>(header[1]) != 0xDA)
        return std::nullopt;
    return (static_cast<std::uint8_t>(header[2]) * 256 + static_cast<std::uint8_t>(header[3])) / 3;
}

} // namespace

void CheckOutput(const QString& out, const struct stat* input) {
    const FileCheck check = CheckFile(out);
    if (!check.Problem.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, check.Problem));
    struct stat target {};
    if (input && check.Exists && ::stat(QFile::encodeName(check.Path).constData(), &target) == 0 &&
        input->st_dev == target.st_dev && input->st_ino == target.st_ino)
        throw OutputError(
            QStringLiteral("cannot write %1: it is the input file; give another output").arg(out));
}

void CheckOutput(const QString& out, const QFile& input) {
    struct stat in {};
    CheckOutput(out, ::fstat(input.handle(), &in) == 0 ? &in : nullptr);
}

FrameStore LoadFrames(QFile& file, int leds, int colorOrder) {
    const QString path = file.fileName();
    if (leds == 0) {
        const std::optional<int> first = FirstFrameLeds(file);
        if (!first)
            throw InputError(QStringLiteral("%1 holds no complete frame").arg(path));
        if (*first < 1)
            throw InputError(QStringLiteral("the first frame of %1 holds no LEDs; give --leds N").arg(path));
        if (*first > 256)
            Err() << "kelvorn_tool: the first frame holds " << *first << " LEDs; using 256\n";
        leds = std::min(*first, 256);
    }
    FrameStore store(leds, 1);
    Tp2LoadResult result;
    try {
        result = LoadTp2(file, store, colorOrder);
    } catch (const KelvornError& e) {
        throw InputError(QStringLiteral("cannot read %1: %2").arg(path, e.Message()));
    }
    if (result.Frames == 0)
        throw InputError(QStringLiteral("%1 holds no complete frame").arg(path));
    return store;
}
