#pragma once

#include <QByteArray>
#include <QtGlobal>

// Digit string with an optional radix suffix (H, O, B, D) to an unsigned
// 64-bit number. The outcome of the last bStrToNum call stays readable in
// bnsResult and bnsNumber.
//
// Nothing is rejected: a digit not below the radix is used as it is, a byte
// that is no digit counts as 0 in its place, and arithmetic wraps modulo
// 2^64. Positions are 8-bit, so only (length mod 256) characters are read.

extern bool bnsResult;
extern quint64 bnsNumber;

// 0-9 give 0-9, A-Z give 10-35, every other byte gives 0.
quint8 bnsCharEnc(char Chr);
// Value in radix Sustava of Str's bytes IndexB to IndexE (1-based, both
// inclusive), the last one the least significant. The caller keeps both
// positions inside Str; IndexB > IndexE gives 0.
quint64 bnsConvSW(const QByteArray &Str, quint8 IndexB, quint8 IndexE, quint8 Sustava);
// Sets and returns bnsNumber; bnsResult tells whether S was recognised.
quint64 bStrToNum(const QByteArray &S);
