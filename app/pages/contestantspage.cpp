#include "app/pages/contestantspage.h"

#include "app/columntitles.h"
#include "app/messagebox.h"
#include "contestants/contestantsmodel.h"
#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"
#include "ranking/plaintext.h"
#include "station/station.h"
#include "util/clock.h"
#include "util/filefilter.h"
#include "util/named.h"
#include "util/slovakcount.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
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

ContestantsPage::ContestantsPage(double scale, const IconImageList &icons, Station *station,
                                 QWidget *parent)
    : QWidget(parent), m_kit(scale, icons, this), m_station(station),
      m_contestants(station->contestants())
{
    setObjectName(QStringLiteral("NamesTabSheet"));
    resize(designPageSize(scale));
    build();
    buildRowRemoval();
    buildRowCorrection();
}

void ContestantsPage::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made on its page, not moved there: a header made in a window of its
    // own keeps Qt's font for headers (the system's 9 points) instead of the
    // window's face and size.
    // The table shows the contestants model; the titles' texts are the
    // model's own (the list file's header), their looks the window's.
    PersonTable = named(new QTableView(this), "PersonTable");
    auto *personTitles = new ColumnTitles(PersonTable);
    personTitles->setSourceModel(m_contestants);
    PersonTable->setModel(personTitles);
    m_kit.styleGrid(PersonTable, font());
    PersonTable->setFrameShape(QFrame::NoFrame);
    m_kit.setColumns(PersonTable,
                     {{"No.", 40, -1, QColor(), true},
                      {"Body", 60, 122, QColor(), true},
                      {"Čas", 60, 90, QColor(), true},
                      {"Meno a priezvisko", 300, 107, QColor(), false},
                      {"Trieda", 0, 124, QColor(), false},
                      {"Škola", 500, 84, QColor(), false},
                      {"eMail", 300, 53, QColor(), false}},
                     [personTitles](int c, int role, const QVariant &value) {
                         if (role != Qt::DisplayRole)
                             personTitles->setTitleData(c, role, value);
                     });
    layout->addWidget(PersonTable);
    // The table's new size is taken as it arrives.
    PersonTable->installEventFilter(this);

    MySaveDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MySaveDialog");
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setFileMode(QFileDialog::AnyFile);
        d->setDefaultSuffix(QStringLiteral("csv"));
        // The dialog asks before it replaces a file: it opens in the working
        // folder, where the question sets share the "*.csv" filter with the
        // lists, one click away from being overwritten.
        d->setNameFilters(NameFiltersFrom(QStringLiteral("Tabuľka CSV|*.csv|Všetky súbory|*.*")));
        return d;
    });
}

bool ContestantsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PersonTable && event->type() == QEvent::Resize)
        stretchColumns();
    return QWidget::eventFilter(watched, event);
}

void ContestantsPage::stretchColumns()
{
    stretchColumn(PersonTable, 5);
}

void ContestantsPage::Log(const QString &line)
{
    m_station->log(line);
}

// Test games and mistaken starts come out of the table: a button under it,
// the Delete key and the table's own menu, each after a confirmation.
void ContestantsPage::buildRowRemoval()
{
    BtnRemoveRows = new QPushButton(QStringLiteral("Odstrániť označené riadky…"), this);
    BtnRemoveRows->setObjectName(QStringLiteral("BtnRemoveRows"));
    BtnRemoveRows->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch(1);
    row->addWidget(BtnRemoveRows);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);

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
    connect(BtnRemoveRows, &QPushButton::clicked, this,
            [this] { BtnRemoveRowsClick(BtnRemoveRows); });
}

// A finished row's registration can be corrected in the table: a school
// typed wrong would keep the pupil out of the school's ranking. Double-click
// or F2 on the name, class, school or contact (the model keeps the number,
// points and time as the game gave them); the session file follows at
// once, and the ranking by itself.
void ContestantsPage::buildRowCorrection()
{
    PersonTable->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    connect(m_contestants, &ContestantsModel::corrected, this,
            [this](qint64 number, int column, const QString &before, const QString &after) {
                Log(QStringLiteral("Oprava v riadku č. %1: %2 „%3“ na „%4“.")
                        .arg(number)
                        .arg(ContestantsModel::titles().value(column), PlainText::oneLine(before),
                             PlainText::oneLine(after)));
            });
}

void ContestantsPage::BtnRemoveRowsClick(QObject *)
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
    for (int i = 0; i < rows.size(); ++i) {
        const ContestantRow &r = m_contestants->row(rows.at(i));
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

    m_station->removeContestants(rows);
}

void ContestantsPage::SaveBtnClick(QObject *)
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

QString ContestantsPage::SaveContestantList(const QString &fileName, const QByteArray &bytes,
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

QString ContestantsPage::SessionFileClash(const QString &fileName) const
{
    // A normal close removes the session file, and a file saved over it
    // would go with it (or be overwritten by the next game).
    const QString journal = m_station->journal().filePath();
    if (journal.isEmpty() || !SameFile(fileName, journal))
        return QString();
    return QStringLiteral("Súbor %1 je priebežný zoznam tejto stanice a pri zatvorení okna sa "
                          "odstráni; uložte zoznam pod iným názvom.")
        .arg(QDir::toNativeSeparators(QFileInfo(journal).absoluteFilePath()));
}

QByteArray ContestantsPage::ContestantListBytes() const
{
    return m_contestants->listBytes();
}

bool ContestantsPage::SaveContestantsOnClose()
{
    // A session file that another program held gets its last chance.
    m_station->journal().retryHeld();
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
        const SessionJournal &journal = m_station->journal();
        if (!m_station->journalFailing() && m_contestants->rowCount() > 0 &&
            !journal.filePath().isEmpty())
            text += QStringLiteral("\n\nVšetky výsledky sú v priebežnom zozname ") +
                    QDir::toNativeSeparators(journal.filePath()) +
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
    const QString left = m_station->journal().finish();
    if (!left.isEmpty())
        Log(left);
    return true;
}
