#pragma once

#include <QByteArray>
#include <QtGlobal>

// One parsed question line. Fields are kept as the file's bytes (UTF-8 in
// practice); they become QString only where they are shown.
struct pCsv
{
    QByteArray str; // the whole line
    QByteArray p1;  // question; on the title line, the set's name
    QByteArray p2;  // answers 1 to 4 (panels A to D)
    QByteArray p3;
    QByteArray p4;
    QByteArray p5;
    QByteArray p6;    // number of the correct answer, as written
    quint16 i6 = 0;   // its value (low 16 bits), 0 when empty or no number
    qint32 Count = 0; // last field (1 to 6) that got a byte; 0 when none did
};

// Splits one line on ';' into rec; rec's former content is replaced. No
// quoting, no trimming; fields beyond the sixth are ignored.
void LoadCSV(pCsv &rec, QByteArray MyText);
