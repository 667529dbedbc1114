// The first sheet of a workbook, an .xlsx (Office Open XML) or .ods
// (OpenDocument) file: a zip archive of XML parts, unpacked by the archive
// the program gives, and read with Qt's XML stream reader. Its rows go to
// the table reader as a CSV file's do; a row's line is the sheet's row
// number.

#include "questionimport/tablereader.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace QuestionImport {

namespace {

// An XML part unpacked: a quiz's sheet is a few hundred KiB; a part of more
// than this is no sheet of questions.
constexpr qint64 MaxPartBytes = 64 * 1024 * 1024;
// Cells a row takes, and rows that one repeated row of a sheet becomes.
constexpr int MaxColumns = 1024;
constexpr int MaxRepeatedRows = 1000;

QString rowText(const QStringList &cells)
{
    // Blank cells at the row's end are dropped, while a blank between filled ones keeps its place:
    // "a", "", "b", "" gives "a ;  ; b". A row of blanks gives an empty string, by which readOds
    // knows an empty row.
    QStringList shown = cells;
    while (!shown.isEmpty() && shown.last().trimmed().isEmpty())
        shown.removeLast();
    return shown.join(QStringLiteral(" ; "));
}

// 0 for "A1", 27 for "AB7"; -1 without letters.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Letters are digits from 1 to 26 in base 26, hence the 1 taken off at the end: "AB" goes
        // 1, then 1 * 26 + 2 = 28, so column 27. The first character that is no letter ends the
        // count, and a fourth letter gives -1, which also keeps the number small.
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// Excel's escapes of characters XML cannot hold: "_x000D_".
QString unescapedXlsx(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Matches don't overlap, so an escaped underscore protects what follows it: in
        // "_x005F_x000D_" the first seven characters become "_", the rest no longer starts with
        // one, and the result is the literal "_x000D_".
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// A number as a Slovak spreadsheet shows it: "2", "2,5".
QString shownNumber(const QString &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value;
    if (v == double(qint64(v)) && qAbs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide the tail of binary fractions: a stored 0.30000000000000004
    // is shown as "0,3".
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// On failure the archive's message becomes the verdict, so callers just return; readWorkbook sees
// the verdict and leaves out the table's finish.
bool readPart(const Archive &archive, const QString &name, QByteArray &data, Result &result)
{
    QString error;
    if (archive.read(name, MaxPartBytes, data, error))
        return true;
    result.verdict = error;
    return false;
}

// The text of every <t> in the element the reader is at, without the
// phonetic guides (<rPh>) of East Asian text.
QString xlsxText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    // The depth counts open elements, the caller's own included, and the loop ends after that
    // one's end tag. readElementText and skipCurrentElement consume their end tags themselves, so
    // those branches must not raise it. Runs of formatted text join up:
    // <r><t>Ab</t></r><r><t>c</t></r> gives "Abc". Broken XML ends the loop through atEnd, and the
    // caller checks for the error.
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.name() == QLatin1String("rPh") ||
                     xml.name() == QLatin1String("phoneticPr"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return unescapedXlsx(text);
}

// The line number is one in the XML part, not a row of the sheet.
QString xmlError(const QString &part, const QXmlStreamReader &xml)
{
    return QStringLiteral("časť %1 zošita je poškodená (riadok %2: %3)")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// A sheet is found in steps: workbook.xml gives the first sheet's name and relationship id, the
// .rels part turns that id into a part name, and the shared strings must be loaded before the
// sheet, whose text cells may hold just an index into them. A failure at any step sets the verdict
// and ends the reading.
void readXlsx(const Archive &archive, Result &result, TableReader &table)
{
    QByteArray data;
    if (!readPart(archive, QStringLiteral("xl/workbook.xml"), data, result))
        return;
    QString sheetId;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && sheetId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("sheet")) {
                result.sheet = xml.attributes().value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    // The relationship id is the "id" attribute that has a namespace; testing for
                    // one, rather than for the prefix "r", works whatever prefix the file
                    // declares.
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        sheetId = a.value().toString();
                }
            }
        }
        if (xml.hasError() || sheetId.isEmpty()) {
            result.verdict = xml.hasError() ? xmlError(QStringLiteral("xl/workbook.xml"), xml)
                                            : QStringLiteral("zošit nemá ani jeden hárok");
            return;
        }
    }
    QString sheetPart;
    if (!readPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), data, result))
        return;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == sheetId) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A relative target counts from the folder xl: "worksheets/sheet1.xml" becomes
                // "xl/worksheets/sheet1.xml". An absolute one loses its slash, since names in the
                // archive are looked up without it.
                sheetPart = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                                : QStringLiteral("xl/") + target;
                break;
            }
        }
    }
    if (sheetPart.isEmpty()) {
        result.verdict = QStringLiteral("zošit nehovorí, kde má hárok „%1“").arg(result.sheet);
        return;
    }

    QStringList shared;
    // This part is optional: a workbook with only numbers or inline texts may lack it. When it is
    // there, it has to be readable.
    if (archive.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!readPart(archive, QStringLiteral("xl/sharedStrings.xml"), data, result))
            return;
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            // Each <si> adds one string, even an empty one, because cells refer to them by
            // position; leaving one out would shift the texts of all cells after it.
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("si"))
                shared.append(xlsxText(xml));
        }
        if (xml.hasError()) {
            result.verdict = xmlError(QStringLiteral("xl/sharedStrings.xml"), xml);
            return;
        }
    }

    if (!readPart(archive, sheetPart, data, result))
        return;
    QXmlStreamReader xml(data);
    data = QByteArray(); // the reader holds its own copy's share
    int nextRow = 1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        Row row;
        const int r = xml.attributes().value(QLatin1String("r")).toInt();
        // The row number may be missing, and toInt then gives 0: a row without one that follows
        // row 5 is row 6.
        row.line = r > 0 ? r : nextRow;
        nextRow = row.line + 1;
        int nextColumn = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            const int c = columnOf(xml.attributes().value(QLatin1String("r")));
            // Empty cells are often left out of the file, so the reference decides the column:
            // after A1, a cell C1 goes to column 2. Without a usable reference the cell follows
            // the one before it.
            const int column = c >= 0 ? c : nextColumn;
            nextColumn = column + 1;
            QString value;
            QString inlineText;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    inlineText = xlsxText(xml);
                else
                    xml.skipCurrentElement();
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                // QList's value gives an empty string for an index out of range, so a bad index
                // leaves the cell blank instead of reading past the list.
                text = ok ? shared.value(index) : QString();
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e") ||
                       type == QLatin1String("d")) {
                text = unescapedXlsx(value);
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("PRAVDA")
                                                   : QStringLiteral("NEPRAVDA");
            } else if (!value.isEmpty()) {
                // Cells of any other type, or of none, are taken as numbers. Styles are not read,
                // so a date stored as a number comes out as that plain number.
                text = shownNumber(value);
            }
            // The column is checked before the row is padded, so a far reference cannot make the
            // row grow past MaxColumns. A blank cell adds nothing here; a later filled cell pads
            // over its place.
            if (column >= MaxColumns || text.isEmpty())
                continue;
            while (row.cells.size() <= column)
                row.cells.append(QString());
            row.cells[column] = text;
        }
        row.text = rowText(row.cells);
        // Once the table wants no more rows, the rest of the sheet stays unparsed, and damage
        // further on sets no verdict.
        if (!table.add(std::move(row)))
            return;
    }
    if (xml.hasError())
        result.verdict = xmlError(sheetPart, xml);
}

// An attribute by its local name, whatever prefix its namespace has.
QStringView attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value();
    }
    return QStringView();
}

// The text of an OpenDocument cell's paragraph, its spaces, tabs and line
// breaks as elements of their own.
QString odsText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("s")) {
                // A missing count reads as 0 and means one space; the upper bound keeps a huge
                // count from filling memory.
                const int n = attribute(xml, QLatin1String("c")).toInt();
                text += QString(qBound(1, n, 100), QLatin1Char(' '));
            } else if (xml.name() == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (xml.name() == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            } else if (xml.name() == QLatin1String("annotation")) {
                xml.skipCurrentElement(); // a comment on the cell
                // skipCurrentElement has consumed the end tag, so the depth must stay as it is;
                // raising it would make the loop run on past the paragraph.
                continue;
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

// One pass over content.xml, with depth 0 outside the first table and 1 directly within it. Rows
// are found at any depth, so those in groups or header sections count too. A row is consumed
// whole, its end tag included, and so never touches the depth.
void readOds(const Archive &archive, Result &result, TableReader &table)
{
    QByteArray data;
    if (!readPart(archive, QStringLiteral("content.xml"), data, result))
        return;
    QXmlStreamReader xml(data);
    data = QByteArray();
    int tables = 0;
    int line = 1;
    int depth = 0; // inside the first table
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth > 0 && --depth == 0)
                return; // the first sheet read
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (depth == 0) {
            if (xml.name() == QLatin1String("table") && ++tables == 1) {
                result.sheet = attribute(xml, QLatin1String("name")).toString();
                depth = 1;
            }
            continue;
        }
        if (xml.name() != QLatin1String("table-row")) {
            ++depth; // row groups, header rows, columns
            if (xml.name() == QLatin1String("table-columns") ||
                xml.name() == QLatin1String("table-column") ||
                xml.name() == QLatin1String("shapes")) {
                xml.skipCurrentElement();
                // The skipped element's end tag never reaches the loop, so the step down is made
                // here; otherwise the table's own end would not bring the depth to 0.
                --depth;
            }
            continue;
        }
        const int repeated = qMax(1, attribute(xml, QLatin1String("number-rows-repeated")).toInt());
        Row row;
        row.line = line;
        while (xml.readNextStartElement()) {
            // Cells covered by a merged one still take up a column, so they are read as well and
            // the cells after them keep their places.
            const bool cell = xml.name() == QLatin1String("table-cell") ||
                              xml.name() == QLatin1String("covered-table-cell");
            if (!cell) {
                xml.skipCurrentElement();
                continue;
            }
            const int columns =
                qMax(1, attribute(xml, QLatin1String("number-columns-repeated")).toInt());
            QStringList paragraphs;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("p"))
                    paragraphs.append(odsText(xml));
                else
                    xml.skipCurrentElement();
            }
            const QString text = paragraphs.join(QLatin1Char('\n'));
            // An empty cell repeated to the sheet's edge is no cell.
            const int times = text.isEmpty() ? qMin(columns, MaxColumns) : qMin(columns, 64);
            // Blanks are added too, to hold the columns of filled cells after them. The size test
            // limits the row as a whole, however many repeated cells it has.
            for (int i = 0; i < times && row.cells.size() < MaxColumns; ++i)
                row.cells.append(text);
        }
        row.text = rowText(row.cells);
        const bool empty = row.text.trimmed().isEmpty();
        // Empty rows repeated to the sheet's end only move the line on.
        const int times = empty ? 1 : qMin(repeated, MaxRepeatedRows);
        for (int i = 0; i < times; ++i) {
            Row copy = row;
            copy.line = line + i;
            if (!table.add(std::move(copy)))
                return;
        }
        // The line moves by the full count, even where fewer rows were handed over: an empty row 3
        // repeated 10 times is added once, and the next row is 13.
        line += repeated;
    }
    if (xml.hasError())
        result.verdict = xmlError(QStringLiteral("content.xml"), xml);
}

} // namespace

// Rows reach the table while the XML is still being parsed, so an error may come after some were
// added. A verdict then keeps finish from running, and rows still waiting for the layout stay
// unread.
Result readWorkbook(const Archive &archive, Container container)
{
    Result result;
    result.format = Format::Spreadsheet;
    result.container = container;
    Collector collector(result);
    TableReader table(collector);
    if (container == Container::Ods)
        readOds(archive, result, table);
    else
        readXlsx(archive, result, table);
    if (result.verdict.isEmpty())
        table.finish();
    return result;
}

} // namespace QuestionImport
