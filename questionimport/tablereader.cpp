/*
 * Turns a table's rows into questions by finding out which column holds what and then judging each
 * row on its own. Up to 40 rows that are not blank wait in add() until decideLayout() finds a
 * header or falls back on the usual column order; the waiting rows then go through read() in file
 * order, and later rows go there directly. read() hands each row to the collector as a question or
 * as a refusal with its reason, or passes over a row with nothing in it. It also counts what the
 * rows look like, and finish() uses those counts to judge a table without a known header. finish()
 * has to be called after the last row, as a table of fewer than 40 rows gets its layout only
 * there.
 */
#include "questionimport/tablereader.h"

#include "contestants/contestantsmodel.h"
#include "util/slovakcount.h"

#include <QRegularExpression>

namespace QuestionImport {

namespace {

// Rows looked at before the layout is decided: a classroom quiz template
// has some lines of instructions above its header.
constexpr int RowsBeforeLayout = 40;

// What a header cell can name. titleOf() picks one for each cell, and layoutOf() turns them into
// column positions.
enum class Kind
{
    Empty,
    // Has text, but none that titleOf() knows. Such a column is noted as not imported, unless it
    // is the first one and stands in for the question column.
    Unknown,
    Number,
    Question,
    Answer, // with an index from 0, or -1 when the title has none
    Correct,
    Ignored // time, points, a picture, feedback ...: read by no game
};

// What titleOf() reads out of one header cell.
struct Title
{
    Kind kind = Kind::Empty;
    // From 0, so "Odpoveď 1" and "A" are both 0. Values 4 to 8 name a fifth to ninth answer, which
    // layoutOf() puts among moreAnswers.
    int index = -1;
    bool bare = false; // "A" or "1" alone, which a question's cell may be too
};

// The words of a title, lower case, without accents.
QStringList wordsOf(const QString &text)
{
    // Form D splits "č" into "c" and a combining caron, so that the loop can drop the accent and
    // keep the letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QStringList words;
    QString word;
    for (QChar c : decomposed) {
        // Has to come before the letter test: a combining mark is neither letter nor number and
        // would end the word, cutting "otázka" into "ota" and "zka".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            // "Odpoveď1" and "Answer A" alike: a number is a word of its own.
            if (!word.isEmpty() && word.back().isDigit() != c.isDigit()) {
                words.append(word);
                word.clear();
            }
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Compares beginnings, so that one stem covers the inflected forms: "spravn" matches "spravna",
// "spravne" and "spravny". The word has to be lower case and without accents, as wordsOf() gives
// it.
bool startsWithAny(const QString &word, std::initializer_list<const char *> starts)
{
    for (const char *start : starts) {
        if (word.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

// Compares whole words, for names too short to be used as beginnings: "no" as a beginning would
// also match "note" and "notes".
bool isAnyOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

// 0 to 8 for "1" to "9" or "a" to "i"; -1 otherwise.
int indexOf(const QString &word)
{
    if (word.size() != 1)
        return -1;
    const char16_t c = word.at(0).unicode();
    if (c >= u'1' && c <= u'9')
        return c - u'1';
    if (c >= u'a' && c <= u'i')
        return c - u'a';
    return -1;
}

// Reads one header cell by a chain of tests in which the first match wins, so their order matters.
// Narrow meanings stand before the wide ones that share their words: "Question number" has to be a
// number before "question" makes it a question, and "Správna odpoveď" the correct answer before
// the answer test.
Title titleOf(const QString &cell)
{
    Title t;
    if (cell.isEmpty())
        return t;
    t.kind = Kind::Unknown;
    if (cell == QLatin1String("#") || cell == QLatin1String("№"))
        return {Kind::Number, -1};
    const QStringList words = wordsOf(cell);
    if (words.isEmpty())
        return t;
    // The words run together, so that a title of several words is compared as one: "Číslo otázky"
    // becomes "cislootazky".
    const QString joined = words.join(QString());
    const QString &first = words.first();
    // "Č." is a number, "C" an answer.
    if (joined == QLatin1String("c") && cell.toLower().contains(QChar(0x010D)))
        return {Kind::Number, -1};
    if (isAnyOf(joined, {"cis", "cislo", "pc", "porc", "poradie", "poradovecislo", "no", "nr", "n",
                         "id", "cislootazky", "questionnumber", "number", "qno"}))
        return {Kind::Number, -1};
    // "Question type", "Answer explanation", "Image link": about a
    // question, read by no game.
    for (const QString &word : words) {
        if (isAnyOf(word,
                    {"typ", "type", "explanation", "vysvetlenie", "feedback", "spatna", "image",
                     "obrazok", "picture", "link", "time", "seconds", "sekundy", "points", "body"}))
            return {Kind::Ignored, -1};
    }
    if (startsWithAny(first, {"nespravn", "incorrect", "wrong", "falsch"}))
        return t; // a layout of wrong answers apart: none that this reads
    // The second word counts too, since "Odpoveď správna" begins like an answer column. Tested
    // after the wrong-answer titles and before the plain answers.
    if (startsWithAny(first, {"spravn", "correct", "riesen", "kluc", "key", "richtig"}) ||
        (words.size() > 1 && startsWithAny(words.at(1), {"spravn", "correct"})))
        return {Kind::Correct, -1};
    if (startsWithAny(first, {"otazk", "question", "frage"}) ||
        isAnyOf(joined, {"znenie", "znenieotazky", "textotazky", "text"}))
        return {Kind::Question, -1};
    if (startsWithAny(first, {"odpoved", "moznost", "answer", "option", "choice", "antwort",
                              "variant", "alternativ"})) {
        // The number comes from the second word: "Odpoveď 2" gives index 1, "Option C" gives 2. A
        // title of one word, such as "Odpoveď", keeps -1, and layoutOf() finds a place for it.
        t.kind = Kind::Answer;
        if (words.size() > 1)
            t.index = indexOf(words.at(1));
        return t;
    }
    // A single letter or digit is a weak sign, as a question's row may hold "A" or "1" as well. It
    // is marked bare so that layoutOf() does not count it as proof of a header.
    if (words.size() == 1 && indexOf(first) >= 0)
        return {Kind::Answer, indexOf(first), true};
    if (isAnyOf(first,
                {"cas",         "time",        "limit",     "casovy",  "sekundy",   "seconds",
                 "body",        "bodov",       "points",    "obrazok", "image",     "picture",
                 "vysvetlenie", "explanation", "feedback",  "spatna",  "kategoria", "tema",
                 "category",    "topic",       "poznamka",  "note",    "notes",     "zdroj",
                 "source",      "obtiaznost",  "difficulty"}))
        return {Kind::Ignored, -1};
    return t;
}

// The spreadsheet's letters for a column counted from 0: 0 is "A", 25 is "Z". For 26, c starts at
// 27, gives "A", becomes 1 and gives another "A", so "AA".
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString quoted(const QString &text)
{
    return QStringLiteral("„") + excerpt(text).left(60) + QStringLiteral("“");
}

// An empty string for a column the layout lacks (-1) and for one past the row's end. Rows differ
// in length because cleaned() cuts their empty tail.
QString cellAt(const QStringList &cells, int column)
{
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

// A running number as sheets write it: "12", "12." or "12)", of six digits at most.
bool isInteger(const QString &cell)
{
    static const QRegularExpression integer(QStringLiteral("^\\d{1,6}[.)]?$"));
    return integer.match(cell).hasMatch();
}

// Wider than isInteger(): takes a sign, decimals, repeated groups and a percent sign, so "-3,5 %"
// and "12.5.2024" both count as numbers, while "12 kg" does not.
bool isNumber(const QString &cell)
{
    static const QRegularExpression number(QStringLiteral("^[-+−]?\\d+(?:[.,]\\d+)*\\s*%?$"));
    return number.match(cell).hasMatch();
}

bool hasLetter(const QString &cell)
{
    for (QChar c : cell) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// Reads as a question: asks, leaves a blank or says more than a word or two.
bool worded(const QString &question)
{
    // Matches a question mark, colon, ellipsis or underscore at the end, or a run of three
    // underscores anywhere. Failing that, two spaces are enough, meaning three words in a cleaned
    // cell: "Kto napísal Hamleta" passes, "Ján Novák" does not.
    static const QRegularExpression asks(QStringLiteral("[?:…_]\\s*$|___"));
    return asks.match(question).hasMatch() || question.count(QLatin1Char(' ')) >= 2;
}

// The answer a correct-answer cell names, from 1; 0 with the reason.
int correctAnswer(const QString &cell, const std::array<QString, 4> &answers, QString &reason)
{
    // Allows for what a sheet makes of a number: "2", "02", "2.0" and "2,0" all give 2.
    static const QRegularExpression number(QStringLiteral("^0*(\\d{1,6})(?:[.,]0+)?$"));
    static const QRegularExpression letter(QStringLiteral("^([A-Da-d])[.)]?$"));
    static const QRegularExpression several(
        QStringLiteral("^[1-4A-Da-d](?:\\s*(?:[,;/+&]|\\s|a|and)\\s*[1-4A-Da-d])+$"));
    if (const QRegularExpressionMatch m = number.match(cell); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // A whole number is read as a position and not looked up among the answers. With the
        // answers 1990, 1995, 2000 and 2005, a cell of "1995" is refused, and a cell of "3" means
        // the third answer whatever the answers say.
        if (n >= 1 && n <= 4)
            return n;
        reason = QStringLiteral("správna odpoveď %1 neexistuje, má byť 1 až 4 alebo A až D").arg(n);
        return 0;
    }
    if (const QRegularExpressionMatch m = letter.match(cell); m.hasMatch())
        return m.captured(1).toUpper().at(0).unicode() - u'A' + 1;
    // Two or more positions with a separator between them, such as "A, C" or "1 a 3". Tested
    // before the answers' own text, so a cell that can be read as several positions is refused.
    if (several.match(cell).hasMatch()) {
        reason = QStringLiteral("má viac správnych odpovedí (%1), stanica hrá len otázky s jednou")
                     .arg(quoted(cell));
        return 0;
    }
    // The right answer's own text.
    int found = 0;
    // Counted to the end instead of stopping at the first match: if two answers have the cell's
    // text, it does not tell which one is meant. The comparison is exact, including upper and
    // lower case.
    int matches = 0;
    for (int k = 0; k < 4; ++k) {
        if (!answers[k].isEmpty() && answers[k] == cell) {
            found = k + 1;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    reason =
        matches > 1
            ? QStringLiteral("správna odpoveď %1 je medzi odpoveďami viackrát").arg(quoted(cell))
            : QStringLiteral("správna odpoveď %1 nie je 1 až 4, A až D ani text jednej z "
                             "odpovedí")
                  .arg(quoted(cell));
    return 0;
}

// Simplifies each cell and drops the empty ones at the end, so that size() is the last filled
// column counted from 1. The width checks rely on this, and a blank row comes out as an empty
// list. Empty cells in the middle stay, as the columns would shift without them.
QStringList cleaned(const QStringList &cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString &cell : cells)
        out.append(simplified(cell));
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The layout a header row gives; false when the row names no question and
// no answers.
bool layoutOf(const QStringList &cells, TableReader::Layout &layout, QStringList &unknown)
{
    // Built aside and copied out only on success, so a row that is no header leaves the caller's
    // layout alone. The list of unknown titles is filled either way, which is why the caller
    // passes a fresh one for each row.
    TableReader::Layout l;
    l.fromHeader = true;
    l.width = int(cells.size());
    QList<Title> titles;
    for (const QString &cell : cells)
        titles.append(titleOf(cell));
    // The station's own title line with column titles after the set's name:
    // the name stands over the questions.
    int answersNamed = 0;
    // Bare "A" or "1" cells are left out, since an ordinary question row can hold them.
    for (const Title &t : titles)
        answersNamed += (t.kind == Kind::Answer && !t.bare) || t.kind == Kind::Correct;
    int unnumbered = 0;
    int numbered = 0;
    for (int c = 0; c < titles.size(); ++c) {
        const Title &t = titles.at(c);
        // The first column of a kind wins. A second one titled as number, question or correct
        // answer is left unused.
        switch (t.kind) {
        case Kind::Number:
            if (l.number < 0)
                l.number = c;
            break;
        case Kind::Question:
            if (l.question < 0)
                l.question = c;
            break;
        case Kind::Correct:
            if (l.correct < 0)
                l.correct = c;
            break;
        case Kind::Answer:
            if (t.index < 0)
                ++unnumbered;
            else
                ++numbered;
            break;
        case Kind::Unknown:
            unknown.append(cells.at(c));
            break;
        default:
            break;
        }
    }
    // "Answer" beside "Option 1" ... "Option 4" names the right one.
    const bool unnumberedIsCorrect = l.correct < 0 && unnumbered == 1 && numbered >= 2;
    // Answers are placed in a second pass because the meaning of an unnumbered title depends on
    // how many numbered ones the whole row has.
    int nextFree = 0;
    for (int c = 0; c < titles.size(); ++c) {
        const Title &t = titles.at(c);
        if (t.kind != Kind::Answer)
            continue;
        if (t.index < 0 && unnumberedIsCorrect) {
            l.correct = c;
            continue;
        }
        // A title with a number asks for its own place, one without takes the first still free; 4
        // stands for none left. Five columns all called "Odpoveď" fill places 0 to 3, and the
        // fifth goes to moreAnswers. So does a second column for a place already taken.
        int slot = t.index;
        if (slot < 0) {
            while (nextFree < 4 && l.answers[nextFree] >= 0)
                ++nextFree;
            slot = nextFree < 4 ? nextFree : 4;
        }
        if (slot < 4 && l.answers[slot] < 0)
            l.answers[slot] = c;
        else
            l.moreAnswers.append(c);
    }
    if (l.question < 0 && titles.value(0).kind == Kind::Unknown && answersNamed >= 3) {
        // For a row such as "Hlavné mestá, Odpoveď 1, ... Odpoveď 4, Správna". The first entry of
        // unknown is this very cell, as titles are collected from left to right and column 0 is of
        // unknown kind.
        l.question = 0;
        unknown.removeFirst();
    }
    int answers = 0;
    for (int a : l.answers)
        answers += a >= 0;
    // Less than a full set of columns is enough here. A header with "Otázka", "Odpoveď 1" and
    // "Odpoveď 2" is accepted as a header, and decideLayout() then refuses the table by naming the
    // columns it lacks.
    if (l.question < 0 || (answers < 2 && l.correct < 0))
        return false;
    layout = l;
    return true;
}

} // namespace

// Takes the next row and returns false once the collector wants no more, which tells the caller to
// stop. Until the layout is decided rows are only stored, so a refusal or a question can come many
// calls after its row was added.
bool TableReader::add(Row row)
{
    if (!m_collector.reading())
        return false;
    if (m_decided) {
        read(row);
        return m_collector.reading();
    }
    // Blank rows do not use up the 40 places. A row with an unclosed quote is kept even when its
    // cells are blank, so that read() can report it.
    if (cleaned(row.cells).isEmpty() && !row.unterminated)
        return true;
    m_waiting.append(std::move(row));
    if (m_waiting.size() >= RowsBeforeLayout)
        decideLayout();
    return m_collector.reading();
}

// Fixes the layout once, from the waiting rows, then reads those rows. It can also end with a
// verdict on the whole table, in which case none of the waiting rows is read.
void TableReader::decideLayout()
{
    m_decided = true;
    // The rows are taken out of the member first; from here on m_decided sends new rows straight
    // to read().
    const QList<Row> rows = std::move(m_waiting);
    m_waiting.clear();
    Result &result = m_collector.result();
    if (rows.isEmpty())
        return;
    QList<QStringList> cells;
    for (const Row &row : rows)
        cells.append(cleaned(row.cells));

    // A file of the station's own that is no question set.
    const QStringList &first = cells.first();
    if (first.mid(0, 4) == ContestantsModel::titles().mid(0, 4)) {
        result.verdict = QStringLiteral("je to zoznam súťažiacich stanice (stĺpce No., Body, "
                                        "Čas, Meno a priezvisko …), nie otázky");
        return;
    }
    if (first.mid(0, 3) == QStringList{QStringLiteral("Poradie"),
                                       QStringLiteral("Meno a priezvisko"),
                                       QStringLiteral("Škola")}) {
        result.verdict = QStringLiteral("je to poradie súťažiacich uložené stanicou, nie otázky");
        return;
    }

    int start = 0; // the first row of questions
    int header = -1;
    QStringList unknown;
    // The first row that works as a header wins. The rows above it are mentioned in a note and not
    // refused as bad questions.
    for (int i = 0; i < cells.size() && i < RowsBeforeLayout; ++i) {
        QStringList names;
        if (layoutOf(cells.at(i), m_layout, names)) {
            header = i;
            unknown = names;
            break;
        }
    }
    if (header >= 0) {
        // True when the question column is the first one although its title is unknown, which is
        // the case layoutOf() allows for a set's name standing over the questions.
        const bool named = cells.at(header).size() > 0 &&
                           titleOf(cells.at(header).at(0)).kind == Kind::Unknown &&
                           m_layout.question == 0;
        if (named) {
            result.title = cells.at(header).at(0);
            m_collector.note(QStringLiteral("riadok %1: názov okruhu „%2“ a názvy stĺpcov")
                                 .arg(rows.at(header).line)
                                 .arg(result.title));
        } else {
            m_collector.note(QStringLiteral("riadok %1: hlavička tabuľky, preskočená")
                                 .arg(rows.at(header).line));
        }
        // One lone cell directly above the header is taken as the set's name, unless the header
        // itself has given one. Several cells, or several rows, are only noted as skipped text.
        if (header == 1 && cells.at(0).size() == 1 && !named) {
            result.title = cells.at(0).at(0);
            m_collector.note(QStringLiteral("riadok %1: názov okruhu „%2“")
                                 .arg(rows.at(0).line)
                                 .arg(result.title));
        } else if (header == 1) {
            m_collector.note(QStringLiteral("riadok %1: text nad hlavičkou tabuľky, preskočený")
                                 .arg(rows.at(0).line));
        } else if (header > 1) {
            m_collector.note(QStringLiteral("riadky %1 až %2: text nad hlavičkou tabuľky, "
                                            "preskočený")
                                 .arg(rows.at(0).line)
                                 .arg(rows.at(header - 1).line));
        }
        for (const QString &name : unknown)
            m_collector.note(QStringLiteral("stĺpec %1 sa neimportuje").arg(quoted(name)));
        // Every missing column is gathered, so that the verdict names them all at once. Without
        // all four answers and the correct one no row could become a question, so reading ends
        // here.
        QStringList missing;
        if (m_layout.correct < 0)
            missing << QStringLiteral("správnou odpoveďou");
        for (int k = 0; k < 4; ++k) {
            if (m_layout.answers[k] < 0)
                missing << QStringLiteral("odpoveďou %1").arg(k + 1);
        }
        if (!missing.isEmpty()) {
            result.verdict = QStringLiteral("hlavička tabuľky (riadok %1) nemá stĺpec s %2")
                                 .arg(rows.at(header).line)
                                 .arg(missing.join(QStringLiteral(", ")));
            return;
        }
        // Kept for read(), which has to tell a column with a title from one without.
        m_headerCells = cells.at(header);
        start = header + 1;
    } else {
        // The usual order of columns; the first row may name the set.
        m_layout = Layout();
        m_layout.question = 0;
        for (int k = 0; k < 4; ++k)
            m_layout.answers[k] = k + 1;
        m_layout.correct = 5;
        m_layout.width = 6;
        // Without a header, a first row of one cell cannot be a question and is taken as the set's
        // name.
        if (first.size() == 1) {
            result.title = first.first();
            m_collector.note(QStringLiteral("riadok %1: názov okruhu „%2“")
                                 .arg(rows.first().line)
                                 .arg(result.title));
            start = 1;
        }
        // A first column of numbers before six columns of a question.
        int numbered = 0;
        int filled = 0;
        // Rows of fewer than two cells say nothing about the columns and are left out of the
        // ratio.
        for (int i = start; i < cells.size(); ++i) {
            if (cells.at(i).size() < 2)
                continue;
            ++filled;
            numbered += cells.at(i).size() == 7 && isInteger(cells.at(i).first());
        }
        // At least two such rows and 80 percent of those counted: 8 of 10 is enough (80 >= 80), 7
        // of 10 is not. Asking for two keeps a single row whose question happens to be a number
        // from shifting all the columns by one.
        if (numbered >= 2 && numbered * 10 >= filled * 8) {
            m_layout.number = 0;
            m_layout.question = 1;
            for (int k = 0; k < 4; ++k)
                m_layout.answers[k] = k + 2;
            m_layout.correct = 6;
            m_layout.width = 7;
            m_collector.note(QStringLiteral("stĺpec A: čísla otázok, preskočené"));
        }
        // Column names that are no question's: a table of something else,
        // unless its rows read as questions after all.
        if (start < cells.size()) {
            const QStringList &names = cells.at(start);
            // A cell passes as a column name when it has a letter, is at most 40 characters long
            // and does not end in a question mark.
            int labels = 0;
            for (const QString &name : names)
                labels += !name.isEmpty() && hasLetter(name) && name.size() <= 40 &&
                          !name.endsWith(QLatin1Char('?'));
            // A question's row can consist of such cells too: "Kto napísal Hamleta, Shakespeare,
            // Goethe, Dante, Homér, A". Its single character in the correct-answer column shows
            // that it is no header. A row that does pass is only a suspicion, which finish()
            // weighs against the other rows.
            if (names.size() >= 4 && labels == names.size() &&
                cellAt(names, m_layout.correct).size() != 1)
                m_unknownHeader = names;
        }
    }
    for (int i = start; i < rows.size() && m_collector.reading(); ++i)
        read(rows.at(i));
}

// Judges one row. The checks on its shape come first, because the cells can be assigned to
// question and answers only if no filled cell is left over. After that all faults in the content
// are collected into one refusal.
void TableReader::read(const Row &row)
{
    const QStringList cells = cleaned(row.cells);
    if (cells.isEmpty() && !row.unterminated)
        return;
    const auto refuse = [&](const QString &reason) {
        m_collector.refuse(row.line, reason, row.text);
    };
    // Comes before any look at the cells: the open quote has taken in the rest of the file, so
    // they do not show where the row's columns end.
    if (row.unterminated) {
        refuse(QStringLiteral("úvodzovky otvorené na tomto riadku sa do konca súboru "
                              "nezatvárajú"));
        return;
    }
    // Matches by content, so the same line of column names repeated further down is refused as
    // well.
    if (!m_unknownHeader.isEmpty() && cells == m_unknownHeader) {
        refuse(QStringLiteral("nie je otázka: vyzerá ako hlavička tabuľky, ktorej stĺpce import "
                              "nepozná"));
        return;
    }
    const Layout &l = m_layout;
    // Only numbers, times or points: an empty row of a template.
    bool content = false;
    for (int c = 0; c < cells.size() && !content; ++c) {
        // A number under an empty title does not count as content, nor does the number column. A
        // template's row that holds just its running number is therefore passed over without a
        // refusal.
        const bool untitledNumber = l.fromHeader && c < m_headerCells.size() &&
                                    m_headerCells.at(c).isEmpty() && isInteger(cells.at(c));
        content = !cells.at(c).isEmpty() && c != l.number && !untitledNumber;
    }
    if (!content)
        return;

    // Works because cleaned() has cut the empty tail, so anything beyond the width is a filled
    // cell. With a six-column header, a row filled up to its eighth cell is refused with column H
    // named.
    if (cells.size() > l.width) {
        if (l.fromHeader) {
            refuse(QStringLiteral("má vyplnený stĺpec %1, ktorý hlavička tabuľky nemá")
                       .arg(columnName(int(cells.size()) - 1)));
        } else {
            refuse(QStringLiteral("má %1, otázka má %2: otázku, 4 odpovede a správnu odpoveď; "
                                  "stanica hrá len otázky so štyrmi odpoveďami")
                       .arg(countText(cells.size(), "stĺpec", "stĺpce", "stĺpcov"))
                       .arg(l.width));
        }
        return;
    }
    // Only filled cells count. A table with columns for six answers still gives questions from the
    // rows that leave the fifth and sixth empty.
    int more = 0;
    for (int c : l.moreAnswers)
        more += !cellAt(cells, c).isEmpty();
    if (more > 0) {
        refuse(QStringLiteral("má %1, stanica hrá len otázky so štyrmi odpoveďami")
                   .arg(countText(4 + more, "odpoveď", "odpovede", "odpovedí")));
        return;
    }
    if (l.fromHeader) {
        // A cell under no title: a number column is fine, text is not.
        for (int c = 0; c < cells.size(); ++c) {
            if (cells.at(c).isEmpty() || c == l.number || c == l.question || c == l.correct ||
                std::find(std::begin(l.answers), std::end(l.answers), c) != std::end(l.answers))
                continue;
            if (c >= m_headerCells.size() || !m_headerCells.at(c).isEmpty())
                continue; // a column with a title that no game reads
            // An integer under an empty title passes as a running number. Any other text there
            // belongs to no known part of the question, so the row is refused instead of dropping
            // it unseen.
            if (!isInteger(cells.at(c))) {
                refuse(QStringLiteral("má text v stĺpci %1, ktorý nemá v hlavičke názov")
                           .arg(columnName(c)));
                return;
            }
        }
    }

    QuestionEntry entry;
    entry.text = cellAt(cells, l.question);
    for (int k = 0; k < 4; ++k)
        entry.answers[k] = cellAt(cells, l.answers[k]);
    const QString correct = cellAt(cells, l.correct);
    if (!entry.text.isEmpty()) {
        // What kind of table this is, from every row that fills its cells.
        bool numbers = false;
        bool words = false;
        for (const QString &answer : entry.answers) {
            // No cell can be both, as isNumber() allows no letters; a mixed row thus has at least
            // one answer of each sort, such as "Novák" beside "12".
            numbers |= isNumber(answer);
            words |= hasLetter(answer);
        }
        // Counted before the checks below, so rows refused there still have their weight in
        // finish().
        ++m_filled;
        m_mixed += numbers && words;
        m_worded += worded(entry.text);
    }
    QStringList missing;
    if (entry.text.isEmpty())
        missing << QStringLiteral("chýba otázka");
    // The places are listed from 1, as the user counts them. With 2, 3 and 4 empty the reason
    // reads "chýbajú odpovede 2, 3 a 4".
    QStringList empty;
    for (int k = 0; k < 4; ++k) {
        if (entry.answers[k].isEmpty())
            empty << QString::number(k + 1);
    }
    if (empty.size() == 1)
        missing << QStringLiteral("chýba odpoveď ") + empty.first();
    else if (empty.size() > 1)
        missing << QStringLiteral("chýbajú odpovede ") + empty.mid(0, empty.size() - 1).join(", ") +
                       QStringLiteral(" a ") + empty.last();
    if (correct.isEmpty()) {
        missing << QStringLiteral("chýba správna odpoveď");
    } else {
        QString reason;
        // Gets the answers as well, because the cell may repeat the right answer's text instead of
        // its number or letter. A result of 0 means the reason has been filled in.
        entry.correct = correctAnswer(correct, entry.answers, reason);
        if (entry.correct == 0)
            missing << reason;
    }
    // Runs only while nothing is wrong yet, and stops at the first equal pair. Even with a valid
    // number for the correct answer, two answers with the same text could not be told apart in
    // play.
    for (int a = 0; a < 4 && missing.isEmpty(); ++a) {
        for (int b = a + 1; b < 4 && missing.isEmpty(); ++b) {
            if (!entry.answers[a].isEmpty() && entry.answers[a] == entry.answers[b])
                missing << QStringLiteral("odpovede %1 a %2 sú rovnaké (%3), správna by sa nedala "
                                          "rozoznať")
                               .arg(a + 1)
                               .arg(b + 1)
                               .arg(quoted(entry.answers[a]));
        }
    }
    // Looks at every cell of the row, including those in columns that are not imported.
    for (int c = 0; c < cells.size() && missing.isEmpty(); ++c) {
        if (cells.at(c).contains(QChar(QChar::ReplacementCharacter)))
            missing << QStringLiteral("text obsahuje znak „�“ namiesto písmena, ktoré sa nedalo "
                                      "prečítať (bajt, ktorý nie je v kódovaní súboru)");
    }
    if (!missing.isEmpty()) {
        refuse(missing.join(QStringLiteral(", ")));
        return;
    }
    // Reached only with a question, four different answers that are not empty and a correct one
    // from 1 to 4.
    m_collector.accept(entry, row.line);
}

// Ends the table: decides the layout if that is still open, then judges tables read by the usual
// column order. Here it sets just the verdict and leaves the accepted questions in the result.
void TableReader::finish()
{
    if (!m_decided)
        decideLayout();
    Result &result = m_collector.result();
    const qsizetype accepted = result.questions.size();
    // A known header is proof enough that these are questions, an existing verdict stands, and
    // with nothing accepted there is nothing to doubt.
    if (!result.verdict.isEmpty() || m_layout.fromHeader || accepted == 0)
        return;
    const int filled = m_filled;
    // Rows of names and numbers under column names: a grade book, a
    // measurement log.
    if (!m_unknownHeader.isEmpty() && m_worded * 2 < filled) {
        // Reached when fewer than half of the filled rows read as questions: 4 of 10 gives the
        // verdict (8 < 10), 5 of 10 does not. The first four column names are quoted so that the
        // user can recognise the table.
        QStringList names;
        for (const QString &name : m_unknownHeader.mid(0, 4))
            names << quoted(name);
        result.verdict = QStringLiteral("vyzerá ako tabuľka so stĺpcami %1%2, nie ako otázky; "
                                        "stĺpce otázok sa volajú Otázka, Odpoveď 1 až 4 (alebo A "
                                        "až D) a Správna")
                             .arg(names.join(QStringLiteral(", ")),
                                  m_unknownHeader.size() > 4 ? QStringLiteral(" …") : QString());
    } else if (filled >= 3 && m_mixed * 2 > filled && m_worded * 2 < filled) {
        // With no column names to go by, more evidence is asked for: at least three filled rows,
        // more than half with numbers and words mixed, and fewer than half worded as questions. Of
        // 10 rows, that means at least 6 mixed and at most 4 worded.
        result.verdict = QStringLiteral("vyzerá ako tabuľka údajov, nie ako otázky: v riadkoch sú "
                                        "medzi „odpoveďami“ čísla aj slová a „otázky“ nie sú "
                                        "otázky");
    }
}

} // namespace QuestionImport
