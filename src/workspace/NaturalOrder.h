#pragma once

#include <QString>
#include <QStringList>

// Natural-order comparison of texts such as serial port names: COM2 < COM10, com3 == COM3,
// COM01 < COM1. Characters with codes 1..32 are skipped; letters compare by their upper case.
// A digit run starting with "0" is compared digit by digit from the left (a run that ends first is
// smaller); other runs compare by length first. U+0000 ends a text.
// Returns < 0, 0 or > 0.
int NaturalCompare(const QString& a, const QString& b);

// Sorts `items` in place by NaturalCompare; the order of texts that compare equal is unspecified.
void SortPortList(QStringList& items);
