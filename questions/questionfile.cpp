/*
 * Turns a question file on disk into QuestionLines under two limits, one on the whole file and one
 * on a single line. The bytes go from the shared read through the byte-order-mark step to the line
 * splitter. The file limit counts the bytes as they lie on disk, while the line limit counts them
 * after UTF-16 has become UTF-8.
 */
#include "questions/questionfile.h"

#include "platform/sharedread.h"
#include "questions/textencoding.h"

#include <QStringConverter>

namespace QuestionFile {

namespace {

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark) {
        // QByteArray holds plain char, which can be signed: without the cast 0xFF would compare as
        // -1 and the mark would not match.
        if (static_cast<unsigned char>(bytes.at(i++)) != b)
            return false;
    }
    return true;
}

// Needs at least the two bytes of the mark, which startsWith has proved for both callers;
// sliced(2) must not run on less.
QByteArray utf16ToUtf8(QByteArray bytes, QStringConverter::Encoding encoding)
{
    // The mark has been dropped already; a further U+FEFF is text.
    const QString text = TextEncoding::fromUtf16(QByteArrayView(bytes).sliced(2), encoding);
    bytes = QByteArray(); // keep the peak low on big files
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
    // Emptied before the read, so that an early return leaves no lines of an earlier file behind.
    lines = QuestionLines();
    error.clear();
    QByteArray bytes;
    qint64 size = 0;
    switch (SharedRead::readAll(fileName, MaxBytes, bytes, size, error)) {
    case SharedRead::Status::Failed:
        return ReadResult::Failed;
    case SharedRead::Status::TooBig:
        error = QStringLiteral("má %1 bajtov, okruh otázok môže mať najviac %2 bajtov")
                    .arg(size)
                    .arg(MaxBytes);
        return ReadResult::Refused;
    case SharedRead::Status::Read:
        break;
    }
    QuestionLines read(textFromBytes(std::move(bytes)));
    // A line of exactly 16384 bytes still passes. The split stays in a local until this test is
    // done, so a refusal hands nothing over.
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
