// Moodle XML, the format Moodle exports a question bank in: <quiz> holds
// <question type="…"> elements; a multiple-choice one has its text in
// <questiontext><text> and each answer in <answer fraction="100"><text>,
// the texts as HTML, Markdown or plain text by their format attribute. A
// <question type="category"> names the set. The station plays a question of
// four answers of which exactly one gives full credit.

#include "questionimport/collector.h"
#include "questionimport/plaintext.h"
#include "util/slovakcount.h"

#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

namespace QuestionImport {

namespace {

// An HTML entity written straight into the XML ("&nbsp;", which XML does
// not know) is read as the character it stands for.
class HtmlEntities : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        const char16_t c = PlainText::namedEntity(name);
        return c ? QString(QChar(c)) : QString();
    }
};

struct XmlText
{
    QString text;
    QString format;
};

QString plainOf(const XmlText &t)
{
    if (t.format == QLatin1String("plain_text"))
        return simplified(t.text);
    if (t.format == QLatin1String("markdown"))
        return PlainText::fromMarkdown(t.text);
    return PlainText::fromHtml(t.text); // html and moodle_auto_format
}

// Skips to the end of the element the reader is at the start of.
void skipElement(QXmlStreamReader &xml)
{
    xml.skipCurrentElement();
}

// The <text> of the element the reader is at the start of, and its format;
// other children (files, feedback) are passed over.
XmlText textOf(QXmlStreamReader &xml)
{
    XmlText t;
    t.format = xml.attributes().value(QLatin1String("format")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("text"))
            t.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            skipElement(xml);
    }
    return t;
}

struct XmlAnswer
{
    double fraction = 0;
    QString text;
};

QString typeName(const QString &type)
{
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("truefalse"), QStringLiteral("pravda/nepravda")},
        {QStringLiteral("shortanswer"), QStringLiteral("s krátkou odpoveďou")},
        {QStringLiteral("numerical"), QStringLiteral("číselná")},
        {QStringLiteral("essay"), QStringLiteral("s voľnou odpoveďou")},
        {QStringLiteral("matching"), QStringLiteral("priraďovacia")},
        {QStringLiteral("description"), QStringLiteral("popis (bez odpovede)")},
        {QStringLiteral("cloze"), QStringLiteral("vložené odpovede (cloze)")},
        {QStringLiteral("calculated"), QStringLiteral("vypočítavaná")},
    };
    for (const auto &name : names) {
        if (name.first == type)
            return name.second;
    }
    return QStringLiteral("„%1“").arg(type);
}

void readQuestion(QXmlStreamReader &xml, Collector &collector)
{
    const int line = int(xml.lineNumber());
    const QString type = xml.attributes().value(QLatin1String("type")).toString();
    Result &result = collector.result();
    if (type == QLatin1String("category")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("category")) {
                skipElement(xml);
                continue;
            }
            // $course$/top/Dejepis, or top/Default for X/Dejepis.
            const QString path = simplified(textOf(xml).text);
            QString name = path.section(QLatin1Char('/'), -1).trimmed();
            if (name == QLatin1String("top") || name.startsWith(QLatin1Char('$')))
                name.clear();
            if (result.title.isEmpty() && !name.isEmpty())
                result.title = name;
            collector.note(QStringLiteral("riadok %1: kategória „%2“").arg(line).arg(path));
        }
        return;
    }
    QString name;
    XmlText question;
    QList<XmlAnswer> answers;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("name")) {
            name = simplified(textOf(xml).text);
        } else if (xml.name() == QLatin1String("questiontext")) {
            question = textOf(xml);
        } else if (xml.name() == QLatin1String("answer")) {
            XmlAnswer a;
            a.fraction = xml.attributes().value(QLatin1String("fraction")).toDouble();
            a.text = plainOf(textOf(xml));
            answers.append(a);
        } else {
            skipElement(xml);
        }
    }
    if (xml.hasError())
        return; // cut off: the fault is named once, by the caller
    const QString shown = name.isEmpty() ? simplified(question.text) : name;
    const auto refuse = [&](const QString &reason) { collector.refuse(line, reason, shown); };
    if (type != QLatin1String("multichoice"))
        return refuse(QStringLiteral("otázka typu %1, stanica hrá len otázky so štyrmi "
                                     "odpoveďami")
                          .arg(typeName(type)));
    QList<double> credits;
    for (const XmlAnswer &a : answers)
        credits.append(a.fraction);
    if (const QString why = whyNotOneRightOfFour(credits, QString()); !why.isEmpty())
        return refuse(why);
    QuestionEntry entry;
    entry.text = plainOf(question);
    for (int k = 0; k < 4; ++k) {
        entry.answers[k] = answers.at(k).text;
        if (entry.answers[k].isEmpty())
            return refuse(
                QStringLiteral("odpoveď %1 nemá text (je to možno len obrázok)").arg(k + 1));
        if (answers.at(k).fraction >= 100)
            entry.correct = k + 1;
    }
    if (entry.text.isEmpty())
        return refuse(QStringLiteral("otázka nemá text (je to možno len obrázok)"));
    collector.accept(entry, line);
}

} // namespace

Result readMoodleXml(const QByteArray &bytes)
{
    Result result;
    result.format = Format::MoodleXml;
    Collector collector(result);
    HtmlEntities entities;
    QXmlStreamReader xml(bytes);
    xml.setEntityResolver(&entities);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("quiz")) {
        if (!xml.hasError()) {
            result.verdict = QStringLiteral("je to súbor XML, ale nie otázky Moodle (koreň <%1>, "
                                            "nie <quiz>)")
                                 .arg(xml.name().toString());
            return result;
        }
    } else {
        while (collector.reading() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("question"))
                readQuestion(xml, collector);
            else
                skipElement(xml);
        }
    }
    if (xml.hasError() && collector.reading()) {
        // What came before the fault stays; the rest of the file is lost.
        collector.refuse(int(xml.lineNumber()),
                         QStringLiteral("súbor XML je tu poškodený (%1), ďalej sa nečíta")
                             .arg(xml.errorString()),
                         QString());
    }
    return result;
}

} // namespace QuestionImport
