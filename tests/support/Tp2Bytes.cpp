/*
 * Builds TPM2 bytes by hand for tests, and gets the bytes a save writes by running WriteTp2 into
 * an in-memory buffer.
 */
#include "Tp2Bytes.h"

#include "model/Tp2File.h"

#include <QBuffer>

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray Tp2Header(int dataSize) {
    return Bytes({0xC9, 0xDA, dataSize >> 8, dataSize & 0xFF});
}

QByteArray Tp2Frame(const QByteArray& data, int blockEnd) {
    return Tp2Header(static_cast<int>(data.size())) + data + Bytes({blockEnd});
}

QByteArray Tp2Bytes(const FrameStore& store, int colorOrder) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteTp2(buffer, store, colorOrder);
    return buffer.data();
}
