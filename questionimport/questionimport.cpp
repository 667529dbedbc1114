/*
 * Turns a file's bytes into a list of questions and a list of refused ones, by decoding them and
 * passing the text to one of three format readers. fromBytes hands over to fromText, which runs
 * the reader asked for or tries all three, then moves overlong questions to the refusals and fills
 * in a missing title. Reading the file and shuffling the answers are separate steps for the
 * caller; the shuffle works on the finished questions.
 */
#include "questionimport/questionimport.h"

#include "platform/sharedread.h"
#include "questions/questionfile.h"

#include <QFileInfo>

#include <algorithm>
#include <random>

namespace QuestionImport {

namespace {

// FNV-1a over the text's UTF-16 units: the same on every system and with
// every Qt, unlike qHash.
quint32 stableHash(const QString &text)
{
    quint32 h = 2166136261u;
    for (QChar c : text) {
        // Takes in a whole 16-bit unit per step, not single bytes. The value seeds shuffleAnswers,
        // so a change here gives existing questions a new answer order.
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// 1 when the suffix goes with the format, else 0. Without a file name each format gets 0, and a
// tie in fromText stays with the earlier reader.
int preferenceOf(Format format, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if ((suffix == QLatin1String("gift") && format == Format::Gift) ||
        (suffix == QLatin1String("csv") && format == Format::Spreadsheet) ||
        (suffix == QLatin1String("txt") && format == Format::Aiken))
        return 1;
    return 0;
}

// Questions whose line would be longer than the station reads go to the
// refused ones.
void refuseOverlong(Result &result)
{
    // The loop header has no step: removeAt moves the next question to i, and stepping on would
    // leave that one unmeasured.
    for (qsizetype i = 0; i < result.questions.size();) {
        // Measured in bytes of the finished line, not in characters; a line of exactly
        // MaxLineBytes stays.
        const qsizetype bytes = QuestionSetFile::line(result.questions.at(i).entry).size();
        if (bytes > QuestionFile::MaxLineBytes) {
            result.refused.append({result.questions.at(i).line,
                                   QStringLiteral("otázka má %1 bajtov, riadok okruhu môže mať "
                                                  "najviac %2 bajtov")
                                       .arg(bytes)
                                       .arg(QuestionFile::MaxLineBytes)});
            result.questions.removeAt(i);
        } else {
            ++i;
        }
    }
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const Refusal &a, const Refusal &b) { return a.line < b.line; });
}

} // namespace

QString Result::description() const
{
    QString text = formatName(format);
    if (format == Format::Spreadsheet) {
        const QString shown = separator == QLatin1Char('\t')
                                  ? QStringLiteral("tabulátor")
                                  : QStringLiteral("„%1“").arg(separator);
        text += QStringLiteral(", oddeľovač ") + shown;
    }
    return text + QStringLiteral(", kódovanie ") + TextEncoding::name(encoding);
}

QString formatName(Format format)
{
    switch (format) {
    case Format::Automatic:
        return QStringLiteral("zistiť automaticky");
    case Format::Spreadsheet:
        return QStringLiteral("tabuľka CSV");
    case Format::Aiken:
        return QStringLiteral("Aiken");
    case Format::Gift:
        return QStringLiteral("GIFT");
    }
    return QString();
}

QString simplified(const QString &text)
{
    return text.simplified();
}

QStringList linesOf(const QString &text)
{
    QString unified = text;
    // Pairs go first: replacing CR alone before them would turn each CR LF into two breaks. A
    // break at the very end of the text leaves an empty last line.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

bool readFile(const QString &path, QByteArray &bytes, QString &error)
{
    qint64 size = 0;
    switch (SharedRead::readAll(path, MaxBytes, bytes, size, error)) {
    case SharedRead::Status::Failed:
        return false;
    case SharedRead::Status::TooBig:
        error = QStringLiteral("má %1 bajtov, importovať možno najviac %2 bajtov")
                    .arg(size)
                    .arg(MaxBytes);
        return false;
    case SharedRead::Status::Read:
        break;
    }
    return true;
}

Result fromBytes(const QByteArray &bytes, const QString &fileName, Format format)
{
    TextEncoding::Encoding encoding;
    const QString text = TextEncoding::decode(bytes, &encoding);
    return fromText(text, encoding, fileName, format);
}

Result fromText(const QString &text, TextEncoding::Encoding encoding, const QString &fileName,
                Format format)
{
    Result result;
    if (format == Format::Automatic) {
        // The reading that gets the most questions; the file's suffix, then
        // the spreadsheet, when two get as many.
        const Result candidates[3] = {readSpreadsheet(text), readAiken(text), readGift(text)};
        int best = 0;
        for (int i = 1; i < 3; ++i) {
            const qsizetype a = candidates[i].questions.size();
            const qsizetype b = candidates[best].questions.size();
            // Ten Aiken and ten GIFT questions go to GIFT for x.gift and to Aiken for x.txt. When
            // no reader finds a question, the spreadsheet's result stands whatever the suffix.
            if (a > b || (a == b && a > 0 &&
                          preferenceOf(candidates[i].format, fileName) >
                              preferenceOf(candidates[best].format, fileName)))
                best = i;
        }
        result = candidates[best];
    } else if (format == Format::Aiken) {
        result = readAiken(text);
    } else if (format == Format::Gift) {
        result = readGift(text);
    } else {
        result = readSpreadsheet(text);
    }
    result.encoding = encoding;
    // Comes after the choice of format, so overlong questions still count for their reader.
    refuseOverlong(result);
    if (result.title.isEmpty() && !fileName.isEmpty()) {
        // question_dejiny_sveta.csv gives the title "dejiny sveta".
        QString base = QFileInfo(fileName).completeBaseName();
        if (base.startsWith(QLatin1String("question_"), Qt::CaseInsensitive))
            base = base.mid(9);
        result.title = base.replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    }
    return result;
}

void shuffleAnswers(QList<Question> &questions)
{
    for (Question &q : questions) {
        // Seeded by the question's text alone; std::mt19937 yields the same sequence in every
        // standard library.
        std::mt19937 random(stableHash(q.entry.text));
        // order[k] is the old index of the answer that moves to place k.
        int order[4] = {0, 1, 2, 3};
        // Fisher-Yates by hand: std::shuffle's steps differ between libraries.
        for (int i = 3; i > 0; --i) {
            const int j = int(random() % quint32(i + 1));
            std::swap(order[i], order[j]);
        }
        std::array<QString, 4> answers;
        int correct = 0;
        for (int k = 0; k < 4; ++k) {
            answers[k] = q.entry.answers[order[k]];
            // order counts from 0, correct from 1: with order 2, 0, 3, 1 and correct 1, old answer
            // 0 lands at k = 1 and correct becomes 2.
            if (order[k] + 1 == q.entry.correct)
                correct = k + 1;
        }
        q.entry.answers = answers;
        q.entry.correct = correct;
    }
}

} // namespace QuestionImport
