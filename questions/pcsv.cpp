/*
 * Splits a question line at its semicolons into six byte fields and reads the sixth as the correct
 * answer's number.
 */
#include "questions/pcsv.h"

#include "util/bnumstr.h"

void LoadCSV(pCsv &rec, QByteArray MyText)
{
    rec = pCsv();
    rec.str = MyText;

    QByteArray *const fields[6] = {&rec.p1, &rec.p2, &rec.p3, &rec.p4, &rec.p5, &rec.p6};
    const char *const data = MyText.constData();
    const qsizetype size = MyText.size();
    qsizetype pos = 0;
    for (int k = 1; k <= 6; ++k) {
        const qsizetype start = pos;
        while (pos < size && data[pos] != ';')
            ++pos;
        if (pos > start) {
            *fields[k - 1] = QByteArray(data + start, pos - start);
            // Empty fields leave Count alone: "a;;c" ends with Count 3, "a;b;;" with 2.
            rec.Count = k;
        }
        // The ';' that ends field 6 and everything after it are ignored.
        if (k < 6 && pos < size)
            ++pos;
    }
    if (!rec.p6.isEmpty())
        rec.i6 = quint16(bStrToNum(rec.p6));
}
