#include "app/tbform.h"

#include "app/messagebox.h"
#include "contestants/contestantsmodel.h"
#include "contestants/listreader.h"
#include "contestants/sessionjournal.h"
#include "station/station.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

// The start-up kept the session file of a run that was killed, crashed or
// lost its power as a list file (SessionJournal). The operator may take that
// day's table up again: its rows come into the table, the next games are
// added after them, and the session file and the close's list then hold the
// whole day. The kept file itself stays as it is in either case.
//
// Several kept lists (stations that shared the folder, a session file and a
// newer temporary one of the same run) are offered one by one, the most
// recently written first, until the operator takes one: a day goes on from
// one list, never from a mix of two.
//
// The journal keeps the kept days' session files until the answer, so that
// a station that stops before it offers them again.
void TbForm::OfferToContinueDay()
{
    const QPointer<TbForm> self(this);
    AskToContinueDay();
    if (!self)
        return;
    // A day taken up settled already; otherwise none goes on.
    m_station->settleDay();
}

void TbForm::AskToContinueDay()
{
    QStringList lists;
    lists.swap(m_keptLists);
    std::stable_sort(lists.begin(), lists.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).lastModified() > QFileInfo(b).lastModified();
    });

    const QPointer<TbForm> self(this);
    for (const QString &path : std::as_const(lists)) {
        const QString shown = QDir::toNativeSeparators(path);
        const ListReader::Result read = ListReader::read(path);
        if (read.rows.isEmpty()) {
            if (!read.complete())
                Log(QStringLiteral("Zoznam súťažiacich ") + shown +
                    QStringLiteral(" sa nedá načítať: ") + read.error + QLatin1Char('.'));
            continue;
        }
        // A game may have ended while the start-up ran: its row is this
        // run's, and another day's rows do not go before it.
        if (contestants()->rowCount() > 0) {
            Log(QStringLiteral("Zoznam súťažiacich ") + shown +
                QStringLiteral(" sa nenačíta: v tabuľke sú už výsledky tohto spustenia."));
            return;
        }

        QString text =
            QStringLiteral("Stanica sa minule neukončila riadne. Výsledky z toho dňa sú v zozname "
                           "súťažiacich\n%1\n(počet súťažiacich: %2).")
                .arg(shown)
                .arg(read.rows.size());
        if (!read.complete())
            text += QStringLiteral("\n\nZo zoznamu sa načíta len to, čo je pred chybou: %1.")
                        .arg(read.error);
        text += QStringLiteral("\n\nChcete v tomto zozname pokračovať?\n\n"
                               "Áno: súťažiaci zo zoznamu budú v tabuľke a ďalšie hry sa "
                               "pridajú za nich.\n"
                               "Nie: tabuľka začne prázdna.\n\n"
                               "Súbor zostane v oboch prípadoch taký, aký je.");
        const int choice =
            MessageBox::choose(this, text, {QStringLiteral("Áno"), QStringLiteral("Nie")}, 1);
        if (!self)
            return;
        if (choice == 0) {
            m_station->settleDay(path);
            contestants()->appendRows(read.rows);
            Log(QStringLiteral("Pokračuje sa v zozname súťažiacich ") + shown +
                QStringLiteral("; v tabuľke je súťažiacich: ") + QString::number(read.rows.size()) +
                QLatin1Char('.'));
            return;
        }
        Log(QStringLiteral("V zozname súťažiacich ") + shown +
            QStringLiteral(" sa nepokračuje; súbor zostáva, ako je."));
    }
}
