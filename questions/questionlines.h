#pragma once

#include <QByteArray>
#include <QList>

// The lines of a question file, held as the file's own text in one block.
// A list of separate strings would cost some 30 bytes a line on top of the
// text, so a file of empty lines would take twenty times its size; here a set
// costs its text and a few bytes every LinesPerMark lines.
//
// CR LF, a lone LF and a lone CR each end a line (so LF CR is two breaks); a
// break at the very end starts no further line; nothing is trimmed or
// skipped. Empty text has no lines.
class QuestionLines
{
public:
    QuestionLines() = default;
    explicit QuestionLines(QByteArray text);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Line i without its break; an empty array for an index out of range.
    QByteArray at(qsizetype i) const;
    QList<QByteArray> toList() const;

    // The first of the longest lines: its index and its length in bytes.
    qsizetype longestIndex() const { return m_longestIndex; }
    qsizetype longestBytes() const { return m_longestBytes; }

private:
    // Where each line starts is kept for every LinesPerMark-th line; a line
    // in between is found by walking from the mark before it.
    static constexpr qsizetype LinesPerMark = 64;

    qsizetype lineEnd(qsizetype start) const;
    qsizetype afterBreak(qsizetype end) const;

    QByteArray m_text;
    QList<qsizetype> m_marks;
    // The line found last: a table filled row by row, or a game going on to
    // the next question, walks on from it instead of from the mark.
    mutable qsizetype m_lastIndex = -1;
    mutable qsizetype m_lastStart = 0;
    qsizetype m_count = 0;
    qsizetype m_longestIndex = -1;
    qsizetype m_longestBytes = 0;
};
