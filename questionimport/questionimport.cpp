/*
 * Turns the bytes of a chosen file, or a pasted text, into a list of checked questions. fromBytes
 * sorts out what the bytes are: known binary kinds are refused, ZIP archives go to the workbook
 * reader, XML to the Moodle reader, and other text to fromText, which runs the text readers and
 * picks one if no format is given. Both end in settle, which applies the station's limits and
 * decides whether the whole result is refused. The answers keep the order of the file until
 * entries is asked to shuffle them.
 */
#include "questionimport/questionimport.h"

#include "platform/sharedread.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <random>

namespace QuestionImport {

namespace {

// The start of a text that the readers try when the format is not given:
// enough for hundreds of questions, and a 16 MiB file is then read whole
// only once, by the reader that won.
constexpr qsizetype TrialChars = 256 * 1024;

// FNV-1a over the text's UTF-16 units: the same on every system and with
// every Qt, unlike qHash.
quint32 stableHash(const QString &text)
{
    // The multiplication wraps at 32 bits by design of the hash. shuffleAnswers takes its seed
    // from here, so another constant or step would change the order of answers in sets imported
    // again.
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// A hint and no proof: fromText uses it to choose between readers that did equally well. Automatic
// means the suffix says nothing.
Format formatOfSuffix(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gift"))
        return Format::Gift;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("tsv"))
        return Format::Spreadsheet;
    if (suffix == QLatin1String("xml"))
        return Format::MoodleXml;
    if (suffix == QLatin1String("txt"))
        return Format::Aiken;
    return Format::Automatic;
}

// The format a text's shape points to when no reader finds a question in
// it: GIFT's braces, Aiken's ANSWER lines.
Format formatOfShape(const QString &text)
{
    // Matches an opening brace followed by an answer mark, a true/false word or the closing brace,
    // or else a line with a title or a category.
    static const QRegularExpression gift(
        QStringLiteral("\\{\\s*(?:[=~#]|T\\b|F\\b|TRUE\\b|FALSE\\b|\\})|^\\s*::|^\\$CATEGORY:"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression aiken(QStringLiteral("^\\s*ANSWER\\s*:"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::CaseInsensitiveOption);
    // Aiken is asked first, so a text with both shapes counts as Aiken.
    if (aiken.match(text).hasMatch())
        return Format::Aiken;
    if (gift.match(text).hasMatch())
        return Format::Gift;
    return Format::Automatic;
}

// The start of text for a trial, cut where a line (better a blank one) ends.
QString trialPart(const QString &text)
{
    if (text.size() <= TrialChars)
        return text;
    // A blank line is wanted because a cut there does not split a question. If the last one lies
    // in the first half, below 131072, too much of the sample would be lost, and the last line
    // break is taken instead. With no line break at all the cut falls at TrialChars.
    qsizetype cut = text.lastIndexOf(QLatin1String("\n\n"), TrialChars);
    if (cut < TrialChars / 2)
        cut = text.lastIndexOf(QLatin1Char('\n'), TrialChars);
    return text.left(cut > 0 ? cut : TrialChars);
}

// Runs one text reader over the whole text. Automatic has no reader of its own and falls through
// to the spreadsheet one. fromBytes does not come here for Moodle XML: it gives that reader the
// raw bytes.
Result readAs(Format format, const QString &text)
{
    switch (format) {
    case Format::Aiken:
        return readAiken(text);
    case Format::Gift:
        return readGift(text);
    case Format::MoodleXml:
        return readMoodleXml(text.toUtf8());
    case Format::Automatic:
    case Format::Spreadsheet:
        break;
    }
    return readSpreadsheet(text);
}

// The length is passed in because the signatures are raw bytes, compared without regard to a
// terminator. The size test comes first, so a file shorter than the signature is not read past its
// end.
bool startsWith(const QByteArray &bytes, const char *magic, int size)
{
    return bytes.size() >= size && std::equal(magic, magic + size, bytes.constData());
}

// What a file that is no text seems to be; empty for a text.
QString binaryKind(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return QStringLiteral("je to súbor starého formátu Office (.xls alebo .doc); v Exceli "
                              "ho uložte ako zošit .xlsx alebo ako CSV UTF-8");
    if (startsWith(bytes, "%PDF", 4))
        return QStringLiteral("je to dokument PDF, nie otázky");
    if (startsWith(bytes, "\x89PNG", 4) || startsWith(bytes, "\xFF\xD8\xFF", 3) ||
        startsWith(bytes, "GIF8", 4))
        return QStringLiteral("je to obrázok, nie otázky");
    return QString();
}

// Any XML declaration is enough, whatever the root element; readMoodleXml then names a wrong root
// in its verdict.
bool looksLikeXml(const QString &text)
{
    static const QRegularExpression root(QStringLiteral("^\\s*<(\\?xml|quiz\\b)"));
    return root.match(text.left(4096)).hasMatch();
}

// Text with control characters in it is a program's data, not a text.
bool isBinaryText(const QString &text)
{
    const qsizetype sample = qMin<qsizetype>(text.size(), 65536);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        const char16_t c = text.at(i).unicode();
        controls += (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') ||
                    (c >= 0x7F && c < 0xA0);
    }
    // More than one control character in a hundred makes it binary. In a full sample of 65536 that
    // is 656 of them (65600 > 65536), while 655 still pass; in a text of 50 characters a single
    // one is enough. An empty text is not binary.
    return sample > 0 && controls * 100 > sample;
}

// An empty string means a workbook, and container is set just then; otherwise the string is the
// reason for the refusal and container stays as the caller had it.
QString archiveKind(const Archive &archive, Container &container)
{
    if (archive.contains(QStringLiteral("xl/workbook.xml"))) {
        container = Container::Xlsx;
        return QString();
    }
    if (archive.contains(QStringLiteral("content.xml"))) {
        // content.xml is common to the OpenDocument kinds, so the mimetype entry has to tell a
        // spreadsheet from a text document. With any other content the checks below go on.
        QByteArray mime;
        QString error;
        archive.read(QStringLiteral("mimetype"), 256, mime, error);
        if (mime.trimmed() == "application/vnd.oasis.opendocument.spreadsheet") {
            container = Container::Ods;
            return QString();
        }
        if (mime.trimmed() == "application/vnd.oasis.opendocument.text")
            return QStringLiteral("je to textový dokument (.odt), nie tabuľka; otázky dajte do "
                                  "tabuľky (.ods, .xlsx alebo CSV)");
    }
    if (archive.contains(QStringLiteral("word/document.xml")))
        return QStringLiteral("je to dokument programu Word (.docx), nie tabuľka; otázky dajte "
                              "do tabuľky (.xlsx, .ods alebo CSV)");
    if (archive.contains(QStringLiteral("ppt/presentation.xml")))
        return QStringLiteral("je to prezentácia (.pptx), nie otázky");
    return QStringLiteral("je to archív ZIP, nie zošit tabuľkového procesora (.xlsx, .ods)");
}

// The title the file name gives: "question_moje_otazky.csv" is "moje otazky".
QString titleOfFileName(const QString &fileName)
{
    // completeBaseName drops just the last suffix: "a.b.csv" gives "a.b".
    QString base = QFileInfo(fileName).completeBaseName();
    if (base.startsWith(QLatin1String("question_"), Qt::CaseInsensitive))
        base = base.mid(9);
    return base.replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
}

// What holds for every reader: a question is written only as the station's
// own check takes it, and a file with no question, or a table whose rows are
// mostly none, is refused as a whole. (Other kinds of questions in a Moodle
// export are questions still: the ones the station plays are taken.)
void settle(Result &result, const QString &fileName)
{
    // The size the set would take, compared with MaxBytes below. It starts at 3, and a kept
    // question adds its line and 2 more: a first line of 100 bytes brings it to 105. Refused
    // questions add nothing.
    qint64 bytes = 3;
    for (qsizetype i = 0; i < result.questions.size();) {
        const Question &q = result.questions.at(i);
        const QByteArray line = QuestionSetFile::line(q.entry);
        QString reason;
        if (line.size() > QuestionFile::MaxLineBytes) {
            reason = QStringLiteral("otázka má %1 bajtov, riadok okruhu môže mať najviac %2 bajtov")
                         .arg(line.size())
                         .arg(QuestionFile::MaxLineBytes);
        } else {
            // The check runs on the very line that would be written. A question is dropped even
            // when it is playable, if the check still gives a reason.
            const QuestionCheck::Verdict verdict = QuestionCheck::checkQuestionLine(line);
            if (verdict.state != QuestionCheck::LineState::Playable || !verdict.reason.isEmpty())
                reason = verdict.reason.isEmpty() ? QStringLiteral("stanica by otázku nezahrala")
                                                  : verdict.reason;
        }
        if (!reason.isEmpty()) {
            // q refers into the list, so the refusal has to be recorded before removeAt. The next
            // question then moves to index i, which is why i is not advanced here.
            result.refused.append({q.line, reason, excerpt(q.entry.text)});
            result.questions.removeAt(i);
            continue;
        }
        bytes += line.size() + 2;
        ++i;
    }
    // The refusals found above were appended behind those of the reader. The sort brings them back
    // into file order, and being stable it keeps the order of two refusals on one line.
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const Refusal &a, const Refusal &b) { return a.line < b.line; });
    if (result.verdict.isEmpty() && bytes > QuestionFile::MaxBytes)
        result.verdict = QStringLiteral("otázok je viac, ako sa zmestí do jedného okruhu: "
                                        "zabrali by %1 bajtov, okruh môže mať najviac %2 "
                                        "bajtov; rozdeľte súbor na menšie časti")
                             .arg(bytes)
                             .arg(QuestionFile::MaxBytes);

    // The set's name as the station reads a title line.
    if (!result.title.isEmpty()) {
        // The name is checked in the form it would have in the set. One that fails is dropped with
        // a note and does not cost the questions; the file name then takes its place below.
        const QByteArray title = QuestionSetFile::fieldText(result.title).toUtf8();
        const QString reason = QuestionCheck::checkTitleLine(title, true).reason;
        if (!reason.isEmpty() || title.contains("\xEF\xBF\xBD")) {
            result.notes.append(
                QStringLiteral("názov „%1“ sa nepoužije: %2")
                    .arg(excerpt(result.title).left(60),
                         reason.isEmpty() ? QStringLiteral("obsahuje znak „�“") : reason));
            result.title.clear();
        }
    }
    if (result.title.isEmpty() && !fileName.isEmpty())
        result.title = titleOfFileName(fileName);

    // Counted before the questions are cleared at the end, as the messages quote both numbers. A
    // verdict given earlier, by a reader or for size, is kept and not replaced by a more general
    // one.
    const qsizetype accepted = result.questions.size();
    const qsizetype refused = result.refused.size();
    if (result.verdict.isEmpty()) {
        // Only a table is refused for its share of bad parts, and only when they outnumber the
        // good: 3 questions and 5 refusals fail, 4 and 4 pass.
        if (accepted == 0 && refused == 0)
            result.verdict = QStringLiteral("v súbore nie je nič, čo by sa dalo prečítať ako "
                                            "otázka");
        else if (accepted == 0)
            result.verdict = QStringLiteral("ani jedna časť súboru nie je otázka, ktorú stanica "
                                            "zahrá");
        else if (result.format == Format::Spreadsheet && refused > accepted)
            result.verdict = QStringLiteral("otázkou je len %1 z %2 častí súboru: nevyzerá ako "
                                            "okruh otázok; opravte odmietnuté časti alebo "
                                            "zvoľte iný formát")
                                 .arg(accepted)
                                 .arg(accepted + refused);
    }
    // A verdict refuses the file as a whole, so no questions may stay beside it. The refusals and
    // notes are left to explain it.
    if (!result.verdict.isEmpty())
        result.questions.clear();
}

} // namespace

QString Result::description() const
{
    // For a workbook the sheet is named; separator and encoding are told for text alone.
    if (container == Container::Xlsx || container == Container::Ods) {
        const QString kind = container == Container::Xlsx
                                 ? QStringLiteral("zošit Excel (.xlsx)")
                                 : QStringLiteral("zošit OpenDocument (.ods)");
        return sheet.isEmpty() ? kind : kind + QStringLiteral(", hárok „%1“").arg(sheet);
    }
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
    case Format::MoodleXml:
        return QStringLiteral("Moodle XML");
    }
    // Reached only by a value outside the enum.
    return QString();
}

// Takes the blanks off both ends and makes one space of each run inside, line breaks included.
QString simplified(const QString &text)
{
    return text.simplified();
}

QString excerpt(const QString &text)
{
    // Cutting to 400 first bounds the work on a very long text.
    QString shown = text.left(400).simplified();
    if (shown.size() > 200) {
        // 199 characters and the ellipsis make 200. If the cut falls within a surrogate pair, its
        // first half goes too, since it would be no valid character alone.
        shown.truncate(199);
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        shown += QChar(0x2026);
    }
    return shown;
}

// On false, error holds the reason: the one from readAll when reading failed, or the text set here
// with both sizes when the file is too big.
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

// The order of the tests matters: binary signatures and ZIP are recognised on the raw bytes,
// before anything is decoded as text. openArchive may be empty, and workbooks are then refused
// with a message of their own.
Result fromBytes(const QByteArray &bytes, const QString &fileName, Format format,
                 ArchiveOpener openArchive)
{
    Result result;
    if (const QString kind = binaryKind(bytes); !kind.isEmpty()) {
        result.verdict = kind;
    } else if (startsWith(bytes, "PK\x03\x04", 4) || startsWith(bytes, "PK\x05\x06", 4)) {
        // Set before the archive is opened, so that description() speaks of a workbook, not of a
        // text encoding, even if opening fails.
        result.container = Container::Xlsx;
        const std::unique_ptr<Archive> archive = openArchive ? openArchive(bytes) : nullptr;
        Container container = Container::Xlsx;
        if (!archive) {
            result.verdict = openArchive ? QStringLiteral("je to poškodený archív ZIP, zošit "
                                                          "sa z neho nedá prečítať")
                                         : QStringLiteral("zošity .xlsx a .ods tu čítať nemožno");
        } else if (const QString kind = archiveKind(*archive, container); !kind.isEmpty()) {
            result.verdict = kind;
        } else if (format != Format::Automatic && format != Format::Spreadsheet) {
            // The kind is known by now, so an .ods file is not described as an Excel one.
            result.container = container;
            result.verdict = QStringLiteral("je to zošit tabuľkového procesora, čítať ho možno "
                                            "len ako tabuľku");
        } else {
            // This replaces the whole result, including the container set above.
            result = readWorkbook(*archive, container);
        }
    } else {
        TextEncoding::Encoding encoding;
        const QString text = TextEncoding::decode(bytes, &encoding);
        if (isBinaryText(text)) {
            result.encoding = encoding;
            result.verdict = QStringLiteral("nie je to text, ale údaje nejakého programu");
        } else if ((format == Format::Automatic && looksLikeXml(text)) ||
                   format == Format::MoodleXml) {
            // The XML reader finds the encoding the file declares itself.
            result = readMoodleXml(bytes);
            // The reader returns a fresh Result, so the encoding can be stored only after the
            // call.
            result.encoding = encoding;
        } else {
            // fromText settles its result itself; returning here keeps settle from running twice.
            return fromText(text, encoding, fileName, format);
        }
    }
    settle(result, fileName);
    return result;
}

// With a format given, that reader alone is used, however few questions it finds. With Automatic,
// three readers compete on the start of the text.
Result fromText(const QString &text, TextEncoding::Encoding encoding, const QString &fileName,
                Format format)
{
    Result result;
    if (format == Format::Automatic) {
        // The reader that gets the most questions from the file's start.
        // When two get as many, the file's suffix decides, then its shape;
        // when none gets any, its shape, then the suffix.
        const QString trial = trialPart(text);
        const Result candidates[3] = {readSpreadsheet(trial), readAiken(trial), readGift(trial)};
        const Format bySuffix = formatOfSuffix(fileName);
        const Format byShape = formatOfShape(trial);
        // Starting from 0, most stays 0 when no reader finds a question, and then all three are
        // among the best.
        qsizetype most = 0;
        for (const Result &c : candidates)
            most = qMax(most, c.questions.size());
        QList<int> best;
        for (int i = 0; i < 3; ++i) {
            if (candidates[i].questions.size() == most)
                best.append(i);
        }
        // The fallback when neither hint fits a reader among the best: the first in the order of
        // candidates, so the spreadsheet goes before Aiken and GIFT.
        int chosen = best.first();
        // For example, if the spreadsheet and GIFT readers both find 5 questions in "x.gift", the
        // suffix is asked first and GIFT is chosen. With 0 everywhere the shape is asked first.
        const Format order[2] = {most > 0 ? bySuffix : byShape, most > 0 ? byShape : bySuffix};
        bool decided = false;
        for (Format preferred : order) {
            for (int i : best) {
                if (!decided && candidates[i].format == preferred) {
                    chosen = i;
                    decided = true;
                }
            }
        }
        // Equal sizes mean that the trial was the whole text, and its result can be used as it is.
        // Otherwise the winner reads the text again in full.
        result = trial.size() == text.size() ? candidates[chosen]
                                             : readAs(candidates[chosen].format, text);
    } else {
        result = readAs(format, text);
    }
    result.encoding = encoding;
    settle(result, fileName);
    return result;
}

// Just a suggestion for the caller; entries goes by its own argument and does not ask this.
bool shuffledByDefault(const Result &result)
{
    return result.format == Format::Gift || result.format == Format::MoodleXml;
}

// Reorders the answers in place and moves correct along with them. The seed is the question's
// text, so the same text gets the same order on each import, while an edited text may get another.
// A second call on the same list permutes the answers again and does not undo the first.
void shuffleAnswers(QList<Question> &questions)
{
    for (Question &q : questions) {
        std::mt19937 random(stableHash(q.entry.text));
        int order[4] = {0, 1, 2, 3};
        // Fisher-Yates by hand: std::shuffle's steps differ between libraries.
        for (int i = 3; i > 0; --i) {
            // j may equal i, which leaves that answer in place; without that case some orders
            // could not come up.
            const int j = int(random() % quint32(i + 1));
            std::swap(order[i], order[j]);
        }
        std::array<QString, 4> answers;
        int correct = 0;
        for (int k = 0; k < 4; ++k) {
            // order[k] is the old index of the answer now at place k, while correct counts from 1.
            // With order 2, 0, 3, 1 and the first answer correct, k = 1 holds old index 0, so
            // correct becomes 2.
            answers[k] = q.entry.answers[order[k]];
            if (order[k] + 1 == q.entry.correct)
                correct = k + 1;
        }
        q.entry.answers = answers;
        q.entry.correct = correct;
    }
}

QList<QuestionEntry> entries(const Result &result, bool shuffled)
{
    // Works on a copy, so result keeps the order of the file and repeated calls with the same flag
    // give the same list.
    QList<Question> questions = result.questions;
    if (shuffled)
        shuffleAnswers(questions);
    QList<QuestionEntry> out;
    out.reserve(questions.size());
    for (const Question &q : questions)
        out.append(q.entry);
    return out;
}

} // namespace QuestionImport
