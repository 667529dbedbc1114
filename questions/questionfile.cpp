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
    return QuestionLines(text.toByteArray()).toList();
}

ReadResult read(const QString &fileName, QuestionLines &lines, QString &error)
{
    lines = QuestionLines();
    error.clear();
    // Reading a pipe or a device whole could wait or run forever.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return ReadResult::Failed;
    }
    const auto tooBig = [&error](qint64 size) {
        error = QStringLiteral("má %1 bajtov, okruh otázok môže mať najviac %2 bajtov")
                    .arg(size)
                    .arg(MaxBytes);
        return ReadResult::Refused;
    };
    const qint64 size = info.size();
    if (size > MaxBytes)
        return tooBig(size);
    QFile file;
    if (!SharedRead::open(file, fileName, error))
        return ReadResult::Failed;
    if (file.isSequential()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return ReadResult::Failed;
    }

    // Room for the size seen, one byte more to notice a file that has grown
    // since; never more than one byte past the limit.
    QByteArray bytes(qMin(size, MaxBytes) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            error = file.errorString();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        got += n;
        if (got == bytes.size()) {
            if (got > MaxBytes)
                break;
            bytes.resize(qMin<qsizetype>(bytes.size() * 2, MaxBytes + 1));
        }
    }
    file.close();
    if (got > MaxBytes)
        return tooBig(qMax<qint64>(got, QFileInfo(fileName).size()));
    bytes.truncate(got);
    QuestionLines read(textFromBytes(std::move(bytes)));
    if (read.longestBytes() > MaxLineBytes) {
        // Counted from 1, as an editor shows it.
        error = QStringLiteral("riadok %1 má %2 bajtov, riadok môže mať najviac %3 bajtov")
                    .arg(read.longestIndex() + 1)
                    .arg(read.longestBytes())
                    .arg(MaxLineBytes);
        return ReadResult::Refused;
    }
    lines = std::move(read);
    return ReadResult::Read;
}

QStringList namesIn(const QDir &folder)
{
    return folder.entryList({QStringLiteral("question_*.csv")},
                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

} // namespace QuestionFile
