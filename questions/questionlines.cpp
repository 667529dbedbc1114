/*
 * Finds the lines of one block of text by byte offsets. The constructor scans the text once,
 * storing the start of every 64th line and the longest line; at() then walks forward from the
 * nearest known start. Only lineEnd and afterBreak know what a break is, so the count, at() and
 * toList() agree on the split. at() is const yet moves the remembered position, so threads sharing
 * an object need a lock.
 */
#include "questions/questionlines.h"

QuestionLines::QuestionLines(QByteArray text) : m_text(std::move(text))
{
    const qsizetype size = m_text.size();
    qsizetype start = 0;
    while (start < size) {
        if (m_count % LinesPerMark == 0)
            m_marks.append(start);
        const qsizetype end = lineEnd(start);
        if (end - start > m_longestBytes || m_longestIndex < 0) {
            m_longestBytes = end - start;
            m_longestIndex = m_count;
        }
        ++m_count;
        start = afterBreak(end);
    }
    m_marks.squeeze();
}

// The first line break at or after start, or the end of the text.
qsizetype QuestionLines::lineEnd(qsizetype start) const
{
    const char *const data = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype pos = start;
    while (pos < size && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    return pos;
}

// Where the next line begins, after the break at end (CR LF is one break).
qsizetype QuestionLines::afterBreak(qsizetype end) const
{
    if (end >= m_text.size())
        return m_text.size();
    if (m_text.at(end) == '\r' && end + 1 < m_text.size() && m_text.at(end + 1) == '\n')
        return end + 2;
    return end + 1;
}

QByteArray QuestionLines::at(qsizetype i) const
{
    if (i < 0 || i >= m_count)
        return QByteArray();
    qsizetype from = i - i % LinesPerMark;
    qsizetype start = m_marks.at(i / LinesPerMark);
    if (m_lastIndex >= from && m_lastIndex <= i) {
        from = m_lastIndex;
        start = m_lastStart;
    }
    for (; from < i; ++from)
        start = afterBreak(lineEnd(start));
    m_lastIndex = i;
    m_lastStart = start;
    const qsizetype end = lineEnd(start);
    return end > start ? m_text.mid(start, end - start) : QByteArray();
}

QList<QByteArray> QuestionLines::toList() const
{
    QList<QByteArray> lines;
    lines.reserve(m_count);
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        const qsizetype end = lineEnd(start);
        lines.append(end > start ? m_text.mid(start, end - start) : QByteArray());
        start = afterBreak(end);
    }
    return lines;
}
