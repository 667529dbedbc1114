/*
 * Converts between the questions an editor holds and the bytes of a question file, and puts those
 * bytes on disk. On the way out each text passes through fieldText, so that no text can add a
 * field or a line, and bytes() joins the lines under the title. On the way back fromLines splits
 * each line with LoadCSV and decodes the fields one by one. Writing is separate: sizeRefusal tells
 * whether the bytes would load again, but the write functions do not ask it, so that is up to the
 * caller.
 */
#include "questions/questionsetfile.h"

#include "platform/filesync.h"
#include "platform/safefile.h"
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/textencoding.h"

#include <QFile>
#include <QFileInfo>

namespace QuestionSetFile {

namespace {

using SafeFile::Status;

constexpr char16_t GreekQuestionMark = 0x037E;

QString failed(const QString &path, const QString &reason)
{
    return QStringLiteral("Súbor %1 sa nepodarilo zapísať: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

// Checks what stands at the path, fills a temporary file, renames it to the target and syncs the
// folder, in that order. Until the rename the target is untouched, so an earlier failure leaves an
// old set as it was.
QString write(const QString &path, const QByteArray &bytes, bool replacing)
{
    QString reason;
    const SafeFile::Kind kind = SafeFile::kindOf(path, &reason);
    if (kind == SafeFile::Kind::Unknown)
        return failed(path, reason);
    // Replacing accepts a missing entry or an OwnFile, a new file only a missing one. An OwnFile
    // gets here only when not replacing, hence the text that the file already exists.
    if (replacing ? kind != SafeFile::Kind::Missing && kind != SafeFile::Kind::OwnFile
                  : kind != SafeFile::Kind::Missing)
        return failed(path, kind == SafeFile::Kind::OwnFile ? QStringLiteral("súbor už existuje")
                                                            : SafeFile::describe(kind));
    QString temp;
    bool created = false;
    const Status written = SafeFile::writeTemp(path, bytes, temp, reason, created);
    if (written == Status::Taken)
        return failed(path, QStringLiteral("nepodarilo sa vytvoriť dočasný súbor"));
    if (written != Status::Ok)
        return failed(path, reason);
    const Status status = replacing ? SafeFile::renameOver(temp, path, reason)
                                    : SafeFile::renameNew(temp, path, reason);
    // Taken is possible although the name was checked above, since another program can create the
    // entry in between.
    if (status != Status::Ok) {
        QString ignored;
        // The removal gets its own string, so that reason still holds why the rename failed.
        SafeFile::remove(temp, ignored);
        return failed(path, status == Status::Taken ? QStringLiteral("súbor už existuje") : reason);
    }
    // By now the target has its new content: an error from here means that the folder sync failed,
    // not that the old file is still there.
    if (!FileSync::folder(QFileInfo(path).absolutePath(), &reason))
        return failed(path, reason);
    return QString();
}

} // namespace

QString fieldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(';')) {
            out += QChar(GreekQuestionMark);
        } else if (c == QLatin1Char('\r')) {
            // CR LF is one break, one space.
            if (i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
        } else if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            // Both halves of a pair are copied in one step; otherwise the low half would come up
            // alone and be replaced below.
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (c == QChar(QChar::ByteOrderMark)) {
            // Invisible, and read as a byte-order mark at a field's start.
        } else {
            out += c;
        }
    }
    return out;
}

// The separator before the last field is written even without a correct answer, so a line has six
// fields in each case: "Q;A;B;C;D;2" with answer 2 chosen, "Q;A;B;C;D;" with none.
QByteArray line(const QuestionEntry &question)
{
    QString text = fieldText(question.text);
    for (const QString &answer : question.answers)
        text += QLatin1Char(';') + fieldText(answer);
    text += QLatin1Char(';');
    if (question.correct >= 1 && question.correct <= 4)
        text += QString::number(question.correct);
    return text.toUtf8();
}

QByteArray bytes(const QString &name, const QList<QuestionEntry> &questions)
{
    QByteArray out("\xEF\xBB\xBF");
    out += fieldText(name).toUtf8();
    out += "\r\n";
    for (const QuestionEntry &q : questions) {
        out += line(q);
        out += "\r\n";
    }
    return out;
}

QString sizeRefusal(const QByteArray &bytes)
{
    if (bytes.size() > QuestionFile::MaxBytes)
        return QStringLiteral("Okruh by mal %1 bajtov, stanica načíta okruh najviac s %2 bajtmi. "
                              "Rozdeľte otázky do viacerých súborov.")
            .arg(bytes.size())
            .arg(QuestionFile::MaxBytes);
    // Split the way QuestionFile::read does it, with the mark dropped first, so the mark's three
    // bytes do not count towards the title line.
    const QuestionLines lines(QuestionFile::textFromBytes(bytes));
    if (lines.longestBytes() <= QuestionFile::MaxLineBytes)
        return QString();
    // The first line is the set's name, each further one a question.
    if (lines.longestIndex() == 0)
        return QStringLiteral("Názov okruhu by v súbore mal %1 bajtov, stanica načíta riadok "
                              "najviac s %2 bajtmi. Skráťte ho.")
            .arg(lines.longestBytes())
            .arg(QuestionFile::MaxLineBytes);
    return QStringLiteral("Otázka %1 by v súbore mala %2 bajtov, stanica načíta riadok najviac "
                          "s %3 bajtmi. Skráťte jej texty.")
        .arg(lines.longestIndex())
        .arg(lines.longestBytes())
        .arg(QuestionFile::MaxLineBytes);
}

// Decomposing first splits an accented letter into its base letter and a mark, and the mark is
// skipped. "Šport a hry" gives "sport_a_hry". In "Łódź" the first letter has no decomposition and
// base is still empty, so no '_' is written and "odz" remains.
QString baseName(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D).toLower();
    QString base;
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Letters without a decomposition of their own (ł, ß ...) go too.
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            base += c;
        else if (!base.isEmpty() && !base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
        if (base.size() >= 40)
            break;
    }
    // The cut at 40 characters can fall right after a '_', so the end is tidied after the loop.
    while (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    return base.isEmpty() ? QStringLiteral("okruh") : base;
}

// Tries base, base_2, base_3 and so on until one is missing. The name is not reserved: an entry
// can appear before the file is written, which writeNew reports as an error.
QString freeBase(const QDir &folder, const QString &base)
{
    for (int n = 1;; ++n) {
        const QString free = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        if (SafeFile::kindOf(folder.filePath(fileName(free))) == SafeFile::Kind::Missing)
            return free;
    }
}

QString freeFileName(const QDir &folder, const QString &base)
{
    return fileName(freeBase(folder, base));
}

// Decided for each field by itself, so one field that is not valid UTF-8 does not change how its
// neighbours are read.
QString fieldFromBytes(const QByteArray &field)
{
    return TextEncoding::isValidUtf8(field) ? QString::fromUtf8(field)
                                            : TextEncoding::fromWindows1250(field);
}

void fromLines(const QuestionLines &lines, QString &name, QList<QuestionEntry> &questions)
{
    questions.clear();
    pCsv rec;
    // A set without lines is no special case here: at(0) then gives an empty array.
    LoadCSV(rec, lines.at(0));
    name = fieldFromBytes(rec.p1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i);
        if (QuestionCheck::lineState(line) == QuestionCheck::LineState::Blank)
            continue;
        LoadCSV(rec, line);
        QuestionEntry q;
        q.text = fieldFromBytes(rec.p1);
        q.answers = {fieldFromBytes(rec.p2), fieldFromBytes(rec.p3), fieldFromBytes(rec.p4),
                     fieldFromBytes(rec.p5)};
        q.correct = rec.i6 >= 1 && rec.i6 <= 4 ? rec.i6 : 0;
        questions.append(q);
    }
}

QString writeNew(const QString &path, const QByteArray &bytes)
{
    return write(path, bytes, false);
}

QString replace(const QString &path, const QByteArray &bytes)
{
    return write(path, bytes, true);
}

} // namespace QuestionSetFile
