#pragma once

#include "ranking/rankingmodel.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// The ranking on paper, for the notice board: A4 pages with the heading
// "Poradie súťažiacich", the date, what the filters leave, the columns'
// Slovak titles on every page, one line (or more, for a long name or
// school) per contestant and "Strana 1 z 2" at the foot. Never a contact:
// the ranking has none. Texts are drawn as they are, never read as markup.
class RankingDocument
{
public:
    RankingDocument(QList<RankedRow> rows, QString caption, QDate date);

    // "Poradie súťažiacich".
    static QString title();
    // "17. 5. 2024".
    static QString dateText(const QDate &date);

    // A4 upright with margins of 15 mm, the page a printer is offered and
    // the PDF is made on.
    static void setUpPage(QPagedPaintDevice *device);

    // Paints every page on device (a printer, a PDF writer) as it is set
    // up: its page size, margins and resolution. False when the device
    // could not be painted on or took no further page.
    bool paint(QPagedPaintDevice *device) const;
    // The whole document as a PDF file on A4; empty when it could not be
    // made.
    QByteArray pdf() const;

    int pageCount(QPagedPaintDevice *device) const;

private:
    struct Layout;
    bool paintPages(QPagedPaintDevice *device, int *pages) const;

    QList<RankedRow> m_rows;
    QString m_caption;
    QDate m_date;
};
