#pragma once

// Writes small GIF files for tests and benchmarks: a 256-colour global palette, pictures stored with
// uncompressed LZW (a clear code every 128 codes keeps the code width at 9 bits).

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <vector>

struct GifPicture {
    int X = 0, Y = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Indices; // Width * Height palette indices, row by row
    int DelayCs = 10;
    int Disposal = 1;     // 1 keep, 2 restore to background, 3 restore to previous
    int Transparent = -1; // palette index shown transparent, -1 for none
};

inline QByteArray MakeGif(int width, int height, const std::vector<QRgb>& palette,
                          const std::vector<GifPicture>& pictures) {
    QByteArray out("GIF89a");
    auto put16 = [&out](int v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(width);
    put16(height);
    out.append(static_cast<char>(0xF7)); // global table of 256 colours
    out.append('\0');                    // background index
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever
    for (const GifPicture& p : pictures) {
        out.append("\x21\xF9\x04", 3);
        out.append(static_cast<char>((p.Disposal << 2) | (p.Transparent >= 0 ? 1 : 0)));
        put16(p.DelayCs);
        out.append(static_cast<char>(p.Transparent >= 0 ? p.Transparent : 0));
        out.append('\0');
        out.append(',');
        put16(p.X);
        put16(p.Y);
        put16(p.Width);
        put16(p.Height);
        out.append('\0');
        out.append('\x08'); // minimum code size
        QByteArray data;
        std::uint32_t bits = 0;
        int count = 0;
        auto code = [&](int c) {
            bits |= static_cast<std::uint32_t>(c) << count;
            count += 9;
            while (count >= 8) {
                data.append(static_cast<char>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        int sinceClear = 0;
        code(256);
        for (const std::uint8_t index : p.Indices) {
            if (sinceClear == 128) {
                code(256);
                sinceClear = 0;
            }
            code(index);
            ++sinceClear;
        }
        code(257);
        if (count > 0)
            data.append(static_cast<char>(bits & 0xFF));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - at);
            out.append(static_cast<char>(n));
            out.append(data.mid(at, n));
        }
        out.append('\0');
    }
    out.append(';');
    return out;
}
