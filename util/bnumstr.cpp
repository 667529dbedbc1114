#include "util/bnumstr.h"

bool bnsResult = false;
quint64 bnsNumber = 0;

namespace {

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

quint8 bnsCharEnc(char Chr)
{
    if (isDecimalDigit(Chr))
        return quint8(Chr - '0');
    if (Chr >= 'A' && Chr <= 'Z')
        return quint8(Chr - 'A' + 10);
    return 0;
}

quint64 bnsConvSW(const QByteArray &Str, quint8 IndexB, quint8 IndexE, quint8 Sustava)
{
    quint64 result = 0;
    quint64 weight = 1;
    if (IndexB > IndexE)
        return 0;
    // Unsigned arithmetic wraps modulo 2^64, which is what is wanted.
    for (int i = IndexE; i >= IndexB; --i) {
        result += quint64(bnsCharEnc(Str.at(i - 1))) * weight;
        weight *= Sustava;
    }
    return result;
}

quint64 bStrToNum(const QByteArray &S)
{
    // Only ASCII a-z change, on a copy: the caller's string stays as it is.
    QByteArray upper = S;
    for (char &c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    const qsizetype l = upper.size();
    bnsNumber = 0;
    bnsResult = false;
    if (l == 0 || !isDecimalDigit(upper.front()))
        return bnsNumber;

    // End positions are 8-bit: longer strings are read only in part.
    const auto whole = quint8(l);
    const auto beforeSuffix = quint8(l - 1);
    const char last = upper.back();
    quint8 radix = 0;
    quint8 end = beforeSuffix;
    if (isDecimalDigit(last)) {
        radix = 10;
        end = whole;
    } else if (last == 'H') {
        radix = 16;
    } else if (last == 'O') {
        radix = 8;
    } else if (last == 'B') {
        radix = 2;
    } else if (last == 'D') {
        radix = 10;
    } else {
        return bnsNumber;
    }
    bnsNumber = bnsConvSW(upper, 1, end, radix);
    bnsResult = true;
    return bnsNumber;
}
