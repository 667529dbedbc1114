#include "app/tbform.h"

#include "app/messagebox.h"
#include "contestants/contestantsmodel.h"
#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"
#include "util/clock.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// QFileInfo's own comparison takes any two missing files for the same one.
bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(fa.absoluteFilePath())
               .compare(QDir::cleanPath(fb.absoluteFilePath()), cs) == 0;
}

} // namespace

void TbForm::connectContestantHandlers()
{
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); });
    // The session file follows the table: whatever changes its rows puts
    // the whole table on the disk.
    connect(m_contestants, &QAbstractItemModel::rowsInserted, this, [this] { WriteJournal(); });
    connect(m_contestants, &QAbstractItemModel::rowsRemoved, this, [this] { WriteJournal(); });
    connect(m_contestants, &QAbstractItemModel::modelReset, this, [this] { WriteJournal(); });
    // A fault line stays in sight until something takes text out of the
    // log (a game clears it); then the lasting fault is said again.
    connect(StatusText->document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int) {
                if (removed > 0)
                    m_journalFaultShown = false;
            });
}

void TbForm::SaveBtnClick(QObject *)
{
    if (MySaveDialog->exec() != QDialog::Accepted)
        return;
    const QString fileName = MySaveDialog->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    const QString error = SaveContestantList(fileName, ContestantListBytes());
    if (!error.isEmpty())
        MessageBox::error(this, error);
}

QString TbForm::SaveContestantList(const QString &fileName, const QByteArray &bytes,
                                   bool keepExisting)
{
    // A normal close removes the session file, and a list saved over it
    // would go with it.
    const QString journal = m_journal->filePath();
    QString written = fileName;
    const QString error =
        !journal.isEmpty() && SameFile(fileName, journal)
            ? QStringLiteral("Súbor %1 je priebežný zoznam tejto stanice a pri zatvorení okna sa "
                             "odstráni; uložte zoznam pod iným názvom.")
                  .arg(QDir::toNativeSeparators(QFileInfo(journal).absoluteFilePath()))
        : keepExisting ? ListFile::writeNew(written, bytes)
                       : ListFile::write(fileName, bytes);
    if (error.isEmpty())
        Log(QStringLiteral("Zoznam súťažiacich je uložený v súbore ") +
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(written)) + QLatin1Char('.'));
    else
        Log(QStringLiteral("Zoznam súťažiacich sa nepodarilo uložiť: ") + error);
    return error;
}

QByteArray TbForm::ContestantListBytes() const
{
    return m_contestants->listBytes();
}

// The registration texts as they stand now; the row's number is its place.
void TbForm::AppendContestantRow(int points, qint64 tenths)
{
    ContestantRow row;
    row.points = points;
    row.tenths = tenths;
    row.name = InputName->text();
    row.className = InputClass->currentText();
    row.school = InputAddress->currentText();
    row.contact = InputEmail->text();
    m_contestants->appendRow(row);
}

void TbForm::BeginJournal()
{
    if (m_journal->isBegun())
        return;
    const QDir folder = QDir::current();
    // Lists kept from runs that did not end normally: their day may go on.
    for (const SessionJournal::Recovered &r : m_journal->begin(folder)) {
        if (r.outcome == SessionJournal::Recovered::Kept)
            m_keptLists.append(folder.absoluteFilePath(r.listFile));
    }
    ShowJournalState();
}

void TbForm::WriteJournal()
{
    BeginJournal();
    const QString error = m_journal->write(ContestantListBytes());
    ShowJournalState();
    if (error.isEmpty()) {
        if (m_journalFailing)
            Log(QStringLiteral("Priebežný zoznam súťažiacich je znova uložený v súbore ") +
                QDir::toNativeSeparators(m_journal->filePath()) + QLatin1Char('.'));
        m_journalFailing = false;
        return;
    }
    // One line for the fault, again only once the log may no longer show
    // it: every game clears the log, and a lasting fault must stay in sight.
    if (!m_journalFailing || !m_journalFaultShown)
        Log(QStringLiteral("Priebežný zoznam súťažiacich sa nepodarilo uložiť: ") + error);
    m_journalFailing = true;
    m_journalFaultShown = true;
}

bool TbForm::SaveContestantsOnClose()
{
    const QByteArray bytes = ContestantListBytes();
    // The generated name can come again on another day: an existing list is
    // kept and this one takes the next free name.
    const QString fileName = ListFileName::nextFree(
        QDir::current(), ListFileName::generated(Clock::instance().localDateTime()));
    QString error = SaveContestantList(fileName, bytes, true);

    enum Choice
    {
        SaveElsewhere,
        KeepOpen,
        CloseWithoutList
    };
    while (!error.isEmpty()) {
        QString text = QStringLiteral("Zoznam súťažiacich sa nepodarilo uložiť.\n\n") + error;
        // A session file that holds every row is kept by a close without the
        // list, and the next start makes a list file of it.
        if (!m_journalFailing && m_contestants->rowCount() > 0 && !m_journal->filePath().isEmpty())
            text += QStringLiteral("\n\nVšetky výsledky sú v priebežnom zozname ") +
                    QDir::toNativeSeparators(m_journal->filePath()) +
                    QStringLiteral("; ak okno zavriete bez uloženia, pri ďalšom spustení "
                                   "stanice sa z neho stane zoznam súťažiacich.");
        const int choice = MessageBox::choose(this, text,
                                              {QStringLiteral("Uložiť inam…"),
                                               QStringLiteral("Nechať okno otvorené"),
                                               QStringLiteral("Zavrieť bez uloženia")},
                                              KeepOpen);
        if (choice == KeepOpen)
            return false;
        if (choice == CloseWithoutList)
            return true; // the session file stays for the next start
        if (MySaveDialog->exec() != QDialog::Accepted)
            continue;
        const QString chosen = MySaveDialog->selectedFiles().value(0);
        if (!chosen.isEmpty())
            error = SaveContestantList(chosen, bytes);
    }
    const QString left = m_journal->finish();
    if (!left.isEmpty())
        Log(left);
    return true;
}
