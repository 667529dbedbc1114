#pragma once

// What every reader of the import shares: the result it fills, kept to a
// size a quiz day's station can hold whatever file it is given.

#include "questionimport/questionimport.h"
#include "questions/questionfile.h"

#include <QHash>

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

} // namespace QuestionImport
