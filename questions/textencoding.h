#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

// The encodings question files come in, told apart without the system's code
// pages or ICU (Debian's Qt and the Windows kit differ there): Windows-1250,
// what a Slovak Windows spreadsheet writes, and code page 852, what Excel's
// "CSV (MS-DOS)" writes, are tables of their own here.
namespace TextEncoding {

enum class Encoding
{
    Utf8,
    Utf8WithMark,
    Utf16LE, // with or without its mark
    Utf16BE,
    Windows1250,
    Cp852
};

// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8(QByteArrayView bytes);

// The character of a Windows-1250 byte; U+FFFD for the five bytes that mean
// nothing there (81, 83, 88, 90, 98).
char16_t windows1250(unsigned char byte);
QString fromWindows1250(QByteArrayView bytes);

// The character of a code page 852 byte.
char16_t cp852(unsigned char byte);
QString fromCp852(QByteArrayView bytes);

// The text of a file whose encoding is not known. A byte-order mark
// decides. Without one: UTF-8 when the bytes are UTF-8, and also when they
// hold more well-formed UTF-8 letters than bytes that are not (a UTF-8 file
// with a line typed in another program keeps its letters, the stray bytes
// become U+FFFD and name their line); UTF-16 when every second byte is
// mostly zero; otherwise Windows-1250 or code page 852, whichever reads as
// more Slovak or Czech words. The mark is not part of the text.
QString decode(QByteArrayView bytes, Encoding *found = nullptr);

// UTF-16 text without its mark: a further U+FEFF is text; a last odd byte
// or a surrogate that is not half of a pair becomes U+FFFD.
QString fromUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding);

// "UTF-8", "Windows-1250" ... as the operator reads it.
QString name(Encoding encoding);

} // namespace TextEncoding
