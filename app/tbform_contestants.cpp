#include "app/tbform.h"

#include "app/messagebox.h"
#include "contestants/contestantsmodel.h"
#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"
#include "ranking/plaintext.h"
#include "util/clock.h"
#include "util/slovakcount.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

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

// "1 bod", "3 body", "5 bodov".
QString PointsWithUnit(qint64 points)
{
    return countText(points, "bod", "body", "bodov");
}

// The most rows a confirmation names one by one; a longer selection names
// these and counts the rest.
constexpr int NamedRows = 15;

// The Delete key on a view triggers an action. A shortcut would need the
// view to hold the focus of the active window; the key reaches the view
// whenever the view takes keys.
class DeleteKey : public QObject
{
public:
    DeleteKey(QAction *action, QWidget *view) : QObject(view), m_action(action)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
            if (m_action->isEnabled())
                m_action->trigger();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *m_action;
};

} // namespace

// Test games and mistaken starts come out of the table: a button under it,
// the Delete key and the table's own menu, each after a confirmation.
void TbForm::buildRowRemoval()
{
    BtnRemoveRows = new QPushButton(QStringLiteral("Odstrániť označené riadky…"), NamesTabSheet);
    BtnRemoveRows->setObjectName(QStringLiteral("BtnRemoveRows"));
    BtnRemoveRows->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch(1);
    row->addWidget(BtnRemoveRows);
    static_cast<QVBoxLayout *>(NamesTabSheet->layout())->addLayout(row);

    auto *remove = new QAction(QStringLiteral("Odstrániť označené riadky…"), PersonTable);
    remove->setObjectName(QStringLiteral("RemoveRowsAction"));
    remove->setEnabled(false);
    new DeleteKey(remove, PersonTable);
    PersonTable->addAction(remove);
    PersonTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, [this] { BtnRemoveRowsClick(PersonTable); });
    auto selectionChanged = [this, remove] {
        const bool any = PersonTable->selectionModel()->hasSelection();
        BtnRemoveRows->setEnabled(any);
        remove->setEnabled(any);
    };
    connect(PersonTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            selectionChanged);
    connect(m_contestants, &QAbstractItemModel::rowsRemoved, this, selectionChanged);
}

void TbForm::BtnRemoveRowsClick(QObject *)
{
    QList<int> rows;
    for (const QModelIndex &index : PersonTable->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());

    // The rows by their numbers, names and points: the operator sees what
    // goes before it goes.
    QString text = rows.size() == 1
                       ? QStringLiteral("Odstrániť zo zoznamu súťažiacich tento riadok?")
                       : QStringLiteral("Odstrániť zo zoznamu súťažiacich tieto riadky "
                                        "(%1)?")
                             .arg(rows.size());
    text += QStringLiteral("\n");
    QStringList numbers;
    for (int i = 0; i < rows.size(); ++i) {
        const ContestantRow &r = m_contestants->row(rows.at(i));
        numbers << QString::number(r.number);
        if (i < NamedRows) {
            const QString name = PlainText::oneLine(r.name);
            text += QStringLiteral("\nč. %1: %2, %3")
                        .arg(r.number)
                        .arg(name.isEmpty() ? QStringLiteral("(bez mena)") : name,
                             PointsWithUnit(r.points));
        }
    }
    if (rows.size() > NamedRows)
        text += QStringLiteral("\n… a ďalšie (%1)").arg(rows.size() - NamedRows);
    text += QStringLiteral("\n\nRiadky sa odstránia aj z priebežného zoznamu. Čísla ostatných "
                           "riadkov ostanú, ako sú.");
    enum
    {
        Keep,
        Remove
    };
    if (MessageBox::choose(this, text, {QStringLiteral("Ponechať"), QStringLiteral("Odstrániť")},
                           Keep) != Remove)
        return;

    // From the bottom, a run of neighbouring rows at a time; the session
    // file is written once, when all of them are gone.
    m_removingRows = true;
    for (int end = int(rows.size()); end > 0;) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        m_contestants->removeRows(rows.at(begin), end - begin);
        end = begin;
    }
    m_removingRows = false;
    Log((rows.size() == 1 ? QStringLiteral("Zo zoznamu súťažiacich bol odstránený riadok č. ")
                          : QStringLiteral("Zo zoznamu súťažiacich boli odstránené riadky č. ")) +
        numbers.join(QStringLiteral(", ")) + QLatin1Char('.'));
    WriteJournal();
}

void TbForm::connectContestantHandlers()
{
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); });
    connect(BtnRemoveRows, &QPushButton::clicked, this,
            [this] { BtnRemoveRowsClick(BtnRemoveRows); });
    // A write that waited for another program to let go of the session file.
    connect(m_journal.get(), &SessionJournal::retried, this, &TbForm::JournalWritten);
    // The session file follows the table: whatever changes its rows puts
    // the whole table on the disk.
    connect(m_contestants, &QAbstractItemModel::rowsInserted, this, [this] { WriteJournal(); });
    connect(m_contestants, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_removingRows)
            WriteJournal();
    });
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
    QString written = fileName;
    const QString clash = SessionFileClash(fileName);
    const QString error = !clash.isEmpty() ? clash
                          : keepExisting   ? ListFile::writeNew(written, bytes)
                                           : ListFile::write(fileName, bytes);
    if (error.isEmpty())
        Log(QStringLiteral("Zoznam súťažiacich je uložený v súbore ") +
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(written)) + QLatin1Char('.'));
    else
        Log(QStringLiteral("Zoznam súťažiacich sa nepodarilo uložiť: ") + error);
    return error;
}

QString TbForm::SessionFileClash(const QString &fileName) const
{
    // A normal close removes the session file, and a file saved over it
    // would go with it (or be overwritten by the next game).
    const QString journal = m_journal->filePath();
    if (journal.isEmpty() || !SameFile(fileName, journal))
        return QString();
    return QStringLiteral("Súbor %1 je priebežný zoznam tejto stanice a pri zatvorení okna sa "
                          "odstráni; uložte zoznam pod iným názvom.")
        .arg(QDir::toNativeSeparators(QFileInfo(journal).absoluteFilePath()));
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
        const QString list = folder.absoluteFilePath(r.listFile);
        if (r.continuable && !m_keptLists.contains(list))
            m_keptLists.append(list);
    }
    ShowJournalState();
}

void TbForm::WriteJournal()
{
    BeginJournal();
    JournalWritten(m_journal->write(ContestantListBytes()));
}

void TbForm::JournalWritten(const QString &error)
{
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
    // A session file that another program held gets its last chance.
    m_journal->retryHeld();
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
