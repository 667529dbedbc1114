#include "questions/questionfile.h"

#include "platform/sharedread.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace QuestionFile {

namespace {

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark) {
        if (static_cast<unsigned char>(bytes.at(i++)) != b)
            return false;
    }
    return true;
}

QByteArray utf16ToUtf8(QByteArray bytes, QStringConverter::Encoding encoding)
{
    // The mark has been dropped already; a further U+FEFF is text. A last odd
    // byte or a broken surrogate becomes a replacement character.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(bytes).sliced(2));
    bytes = QByteArray(); // keep the peak low on big files
    // The decoder lets a lone surrogate through, and toUtf8 would make it '?'.
    QChar *const begin = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (begin[i].isHighSurrogate() && i + 1 < size && begin[i + 1].isLowSurrogate())
            ++i;
        else if (begin[i].isSurrogate())
            begin[i] = QChar::ReplacementCharacter;
    }
    return text.toUtf8();
}

} // namespace

QByteArray textFromBytes(QByteArray bytes)
{
    if (startsWith(bytes, {0xFF, 0xFE}))
        return utf16ToUtf8(std::move(bytes), QStringConverter::Utf16LE);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return utf16ToUtf8(std::move(bytes), QStringConverter::Utf16BE);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        bytes.remove(0, 3);
    return bytes;
}

QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    const char *const data = text.data();
    const qsizetype size = text.size();
    // Count the breaks first: one allocation for the list.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')))
            ++breaks;
    }
    lines.reserve(breaks + 1);
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < size) {
        const char c = data[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        lines.append(pos > start ? QByteArray(data + start, pos - start) : QByteArray());
        ++pos;
        if (c == '\r' && pos < size && data[pos] == '\n')
            ++pos;
        start = pos;
    }
    if (start < size)
        lines.append(QByteArray(data + start, size - start));
    return lines;
}

bool read(const QString &fileName, QList<QByteArray> &lines, QString &error)
{
    lines.clear();
    error.clear();
    // Reading a pipe or a device whole could wait or run forever.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return false;
    }
    QFile file;
    if (!SharedRead::open(file, fileName, error))
        return false;
    if (file.isSequential()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    file.close();
    lines = splitLines(textFromBytes(std::move(bytes)));
    return true;
}

QStringList namesIn(const QDir &folder)
{
    return folder.entryList({QStringLiteral("question_*.csv")},
                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

} // namespace QuestionFile
