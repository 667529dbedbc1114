#pragma once

#include <QString>

// A count with its noun in the form Slovak asks for after it:
// countText(1, "bod", "body", "bodov") is "1 bod", 3 gives "3 body", 0 and 5
// give "0 bodov" and "5 bodov". A negative count takes the form of its size:
// "-2 body".
inline QString countText(qint64 n, const char *one, const char *few, const char *many)
{
    const qint64 size = n < 0 ? -n : n;
    const char *noun = size == 1 ? one : size >= 2 && size <= 4 ? few : many;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(noun);
}
