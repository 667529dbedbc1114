#pragma once

// What every reader of the import shares: the result it fills, kept to a
// size a quiz day's station can hold whatever file it is given.

#include "questionimport/questionimport.h"
#include "questions/questionfile.h"
#include "util/slovakcount.h"

#include <QHash>
#include <QList>

namespace QuestionImport {

class Collector
{
public:
    // A reader gives up once this many parts in a row from the start are
    // refused: such a file holds no questions, and reading on would only
    // fill memory with reasons.
    static constexpr int RefusedBeforeGivingUp = 1000;
    static constexpr int MaxNotes = 40;

    explicit Collector(Result &result) : m_result(result) {}

    Result &result() { return m_result; }

    // False once the reader should stop: the file was judged as a whole, or
    // its questions no longer fit into one set.
    bool reading() const { return m_result.verdict.isEmpty(); }

    void accept(const QuestionEntry &entry, int line)
    {
        m_result.questions.append({entry, line});
        // What the set's file will hold, near enough: the check after the
        // reading counts it byte for byte.
        m_textUnits += entry.text.size() + 6;
        for (const QString &answer : entry.answers)
            m_textUnits += answer.size();
        if (m_textUnits > QuestionFile::MaxBytes)
            m_result.verdict =
                QStringLiteral("otázok je viac, ako sa zmestí do jedného okruhu (najviac %1 "
                               "bajtov): rozdeľte súbor na menšie časti")
                    .arg(QuestionFile::MaxBytes);
    }

    void refuse(int line, const QString &reason, const QString &text)
    {
        // Reasons repeat: one copy is kept of each.
        auto it = m_reasons.constFind(reason);
        if (it == m_reasons.constEnd())
            it = m_reasons.insert(reason, reason);
        m_result.refused.append({line, *it, excerpt(text)});
        if (m_result.questions.isEmpty() && m_result.refused.size() >= RefusedBeforeGivingUp)
            m_result.verdict = QStringLiteral("prvých %1 častí súboru nie je ani jedna otázka, "
                                              "súbor nevyzerá ako otázky")
                                   .arg(RefusedBeforeGivingUp);
    }

    void note(const QString &text)
    {
        if (m_result.notes.size() < MaxNotes)
            m_result.notes.append(text);
        else if (m_result.notes.size() == MaxNotes)
            m_result.notes.append(QStringLiteral("… a ďalšie"));
    }

private:
    Result &m_result;
    QHash<QString, QString> m_reasons;
    qint64 m_textUnits = 0;
};

// Why answers of these credits (percent of the points, as quiz systems give
// them) are not a question the station plays: four answers, one of them with
// full credit and the others with none. Empty when they are. partCredit is
// how the format's part credit is named in the reason.
inline QString whyNotOneRightOfFour(const QList<double> &credits, const QString &partCredit)
{
    int right = 0;
    int partial = 0;
    for (double credit : credits) {
        right += credit >= 100;
        partial += credit > 0 && credit < 100;
    }
    if (partial > 0)
        return QStringLiteral("odpoveď s čiastočným hodnotením%1, stanica pozná len jednu "
                              "správnu odpoveď")
            .arg(partCredit);
    if (right != 1 || credits.size() != 4)
        return QStringLiteral("má %1 a %2, stanica hrá len otázky s jednou správnou a tromi "
                              "nesprávnymi")
            .arg(countText(right, "správnu", "správne", "správnych"),
                 countText(credits.size() - right, "nesprávnu odpoveď", "nesprávne odpovede",
                           "nesprávnych odpovedí"));
    return QString();
}

} // namespace QuestionImport
