/*
 * Builds the ranking as CSV bytes: a heading record, then one record for each row that passes the
 * model's filters, best first, joined by CsvWriter after a UTF-8 byte-order mark.
 */
#include "ranking/rankingexport.h"

#include "contestants/csvwriter.h"
#include "ranking/rankingmodel.h"

namespace RankingExport {

QByteArray csv(const RankingModel &ranking)
{
    QList<QStringList> records;
    records.append({QStringLiteral("Poradie"), QStringLiteral("Meno a priezvisko"),
                    QStringLiteral("Škola"), QStringLiteral("Trieda"), QStringLiteral("Body"),
                    QStringLiteral("Čas (s)")});
    for (const RankedRow &r : ranking.rankedRows()) {
        // The fields follow the headings above, not the model's column order; change both
        // together.
        records.append({QString::number(r.place), CsvWriter::spreadsheetText(r.row.name),
                        CsvWriter::spreadsheetText(r.row.school),
                        CsvWriter::spreadsheetText(r.row.className), QString::number(r.row.points),
                        RankingModel::secondsNumber(r.row.tenths)});
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + CsvWriter::document(records);
}

} // namespace RankingExport
