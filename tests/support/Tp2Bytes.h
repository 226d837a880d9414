#pragma once

#include <QByteArray>

#include <initializer_list>

class FrameStore;

// Bytes from their values (0..255).
QByteArray Bytes(std::initializer_list<int> values);
// The header of a TPM2 data frame of `dataSize` data bytes: C9 DA <size hi> <size lo>.
QByteArray Tp2Header(int dataSize);
// One TPM2 data frame around `data`: header, data, block end.
QByteArray Tp2Frame(const QByteArray& data, int blockEnd = 0x36);
// The .TP2 bytes of `store` as a save writes them.
QByteArray Tp2Bytes(const FrameStore& store, int colorOrder = 0);
