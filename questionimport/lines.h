#pragma once

#include <QString>
#include <QStringView>

namespace QuestionImport {

// The lines of a text one at a time, whichever of CR LF, LF or CR ends
// them, without a list of them all: a file of millions of empty lines costs
// nothing.
class Lines
{
public:
    explicit Lines(const QString &text) : m_text(text) {}

    // The next line, without its break; false after the last.
    bool next(QStringView &line)
    {
        const qsizetype size = m_text.size();
        // A break at the very end starts no further line.
        if (m_pos > size || (m_pos == size && m_number > 0))
            return false;
        const QChar *const data = m_text.constData();
        qsizetype end = m_pos;
        while (end < size && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
            ++end;
        line = QStringView(m_text).mid(m_pos, end - m_pos);
        if (end < size && data[end] == QLatin1Char('\r') && end + 1 < size &&
            data[end + 1] == QLatin1Char('\n'))
            ++end;
        m_pos = end + 1;
        ++m_number;
        return true;
    }
    // The number of the line last given, from 1.
    int number() const { return m_number; }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
};

} // namespace QuestionImport
