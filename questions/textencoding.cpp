#include "questions/textencoding.h"

#include <QStringDecoder>

namespace TextEncoding {

namespace {

// Windows-1250, bytes 80 to FF.
constexpr char16_t Upper1250[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Code page 852, bytes 80 to FF.
constexpr char16_t Upper852[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106, // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0, // F8
};

// The letters of the Slovak and Czech alphabets beyond ASCII.
bool isOwnLetter(char16_t c)
{
    static const QString letters = QStringLiteral("áäčďéěíĺľňóôŕřšťúůýžÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ");
    return letters.contains(QChar(c));
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// How much a single-byte text read with table looks like Slovak or Czech:
// their letters beside letters count for it, signs, box lines and unused
// bytes inside words against it.
qint64 wordScore(QByteArrayView bytes, char16_t (*table)(unsigned char))
{
    qint64 score = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        const char16_t c = table(b);
        const bool before = i > 0 && (isAsciiLetter(bytes[i - 1]) ||
                                      static_cast<unsigned char>(bytes[i - 1]) >= 0x80);
        const bool after = i + 1 < size && (isAsciiLetter(bytes[i + 1]) ||
                                            static_cast<unsigned char>(bytes[i + 1]) >= 0x80);
        const QChar ch(c);
        if (c == 0xFFFD)
            score -= 6;
        else if (isOwnLetter(c))
            score += before || after ? 4 : 1;
        else if (ch.isLetter())
            score += before || after ? 1 : 0;
        else if (before && after)
            score -= 4; // a sign inside a word: "Ko–ko"
        else if (ch.category() == QChar::Symbol_Other || ch.category() == QChar::Other_Control)
            score -= 2;
    }
    return score;
}

// The length of the well-formed UTF-8 sequence at p, 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut
// short.
int sequenceAt(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0)
            low = 0xA0; // no overlong form
        else if (c == 0xED)
            high = 0x9F; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (end - p <= more)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i <= more; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return more + 1;
}

// Counts the well-formed multi-byte sequences and the bytes that belong to
// none.
void countUtf8(QByteArrayView bytes, qsizetype &sequences, qsizetype &strays)
{
    sequences = 0;
    strays = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        const int n = sequenceAt(p, end);
        if (n == 0) {
            ++strays;
            ++p;
            continue;
        }
        sequences += n > 1;
        p += n;
    }
}

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    // The sizes are compared first because first() must not be asked for more bytes than the view
    // holds.
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

// Qt's UTF-16 decoder lets a lone surrogate through, and toUtf8 would make
// it '?'.
void replaceLoneSurrogates(QString &text)
{
    // data() detaches the string once, so the loop can write through a plain pointer; one unit
    // replaces one unit, so the length stays.
    QChar *const begin = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // A proper pair is stepped over whole, or its low half would be taken for a lone one. Of
        // high, high, low only the first is replaced.
        if (begin[i].isHighSurrogate() && i + 1 < size && begin[i + 1].isLowSurrogate())
            ++i;
        else if (begin[i].isSurrogate())
            begin[i] = QChar::ReplacementCharacter;
    }
}

// UTF-16 without a mark: text in Latin letters has a zero in every second
// byte. Windows-1250 and UTF-8 text never has zero bytes.
bool looksLikeUtf16(QByteArrayView bytes, QStringConverter::Encoding &encoding)
{
    // A sample of at most 4096 pairs (8192 bytes) keeps the cost the same for large files.
    const qsizetype pairs = qMin<qsizetype>(bytes.size() / 2, 4096);
    if (pairs < 2)
        return false;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == 0;
        oddZeros += bytes[2 * i + 1] == 0;
    }
    // Little-endian puts the high byte second, so Latin letters leave their zeros at odd offsets.
    // Of 100 pairs, at least 40 must have a zero there and at most 9 at the even offset; the slack
    // leaves room for letters such as U+010D, whose high byte is 1. encoding is written only when
    // the answer is true.
    if (oddZeros * 10 >= pairs * 4 && evenZeros * 10 < pairs) {
        encoding = QStringConverter::Utf16LE;
        return true;
    }
    if (evenZeros * 10 >= pairs * 4 && oddZeros * 10 < pairs) {
        encoding = QStringConverter::Utf16BE;
        return true;
    }
    return false;
}

} // namespace

QString fromUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // A last odd byte or a broken surrogate becomes U+FFFD; a further mark is
    // text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    replaceLoneSurrogates(text);
    return text;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        const int n = sequenceAt(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

char16_t windows1250(unsigned char byte)
{
    // The table starts at byte 80: 8A is entry 10, U+0160.
    return byte < 0x80 ? char16_t(byte) : Upper1250[byte - 0x80];
}

QString fromWindows1250(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the length is known beforehand and the loop
    // fills every position left uninitialized here.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char b : bytes)
        *out++ = QChar(windows1250(static_cast<unsigned char>(b)));
    return text;
}

char16_t cp852(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : Upper852[byte - 0x80];
}

QString fromCp852(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char b : bytes)
        *out++ = QChar(cp852(static_cast<unsigned char>(b)));
    return text;
}

QString decode(QByteArrayView bytes, Encoding *found)
{
    Encoding encoding = Encoding::Utf8;
    QString text;
    QStringConverter::Encoding utf16 = QStringConverter::Utf16LE;
    if (startsWith(bytes, "\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        text = fromUtf16(bytes.sliced(2), QStringConverter::Utf16LE);
    } else if (startsWith(bytes, "\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        text = fromUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    } else if (startsWith(bytes, "\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8WithMark;
        text = QString::fromUtf8(bytes.sliced(3));
    } else if (looksLikeUtf16(bytes, utf16)) {
        // UTF-8 and the single-byte encodings have no zero bytes in a text.
        encoding = utf16 == QStringConverter::Utf16LE ? Encoding::Utf16LE : Encoding::Utf16BE;
        text = fromUtf16(bytes, utf16);
    } else {
        qsizetype sequences = 0;
        qsizetype strays = 0;
        countUtf8(bytes, sequences, strays);
        if (strays == 0 || (sequences > 0 && sequences >= strays)) {
            text = QString::fromUtf8(bytes);
        } else if (wordScore(bytes, cp852) > wordScore(bytes, windows1250)) {
            encoding = Encoding::Cp852;
            text = fromCp852(bytes);
        } else {
            encoding = Encoding::Windows1250;
            text = fromWindows1250(bytes);
        }
    }
    if (found)
        *found = encoding;
    return text;
}

QString name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithMark:
        return QStringLiteral("UTF-8 so značkou BOM");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case Encoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case Encoding::Cp852:
        return QStringLiteral("CP852 (MS-DOS)");
    }
    return QString();
}

} // namespace TextEncoding
