#include "rankingview/rankingpanel.h"

#include "contestants/contestantsmodel.h"
#include "ranking/classchoice.h"
#include "ranking/plaintext.h"
#include "ranking/rankingmodel.h"
#include "util/named.h"

#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The entries of a filter box: the one that filters nothing, then every
// value of the table in Slovak alphabetical order. An entry's data is its
// value; the first one has none.
void fill(QComboBox *box, const QString &all, QStringList values, const QString &blankName)
{
    // Read before the box is cleared, which would lose it.
    const QVariant current = box->currentData();
    QCollator collator{QLocale(QLocale::Slovak, QLocale::Slovakia)};
    // Numbers inside a text compare by value, so "2.A" comes before "10.A".
    collator.setNumericMode(true);
    std::sort(values.begin(), values.end(), collator);
    // Clearing and adding move the current index, and each move would apply a filter from a
    // half-filled box. The caller applies the filters itself afterwards.
    const QSignalBlocker quiet(box);
    box->clear();
    // Added without data, so its data is an invalid variant. A blank value below has a valid,
    // empty string instead, which keeps "no filter" apart from "those without a school".
    box->addItem(all);
    for (const QString &value : std::as_const(values))
        box->addItem(value.isEmpty() ? blankName : PlainText::oneLine(value), value);
    // The filter stays as long as its value is in the table.
    const int at = current.isValid() ? box->findData(current) : -1;
    // When the chosen value has gone from the table, the box falls back to the entry that filters
    // nothing.
    box->setCurrentIndex(at >= 0 ? at : 0);
}

} // namespace

RankingPanel::RankingPanel(ContestantsModel *contestants, QWidget *parent)
    : QWidget(parent), m_contestants(contestants)
{
    setObjectName(QStringLiteral("RankingPanel"));
    m_ranking = new RankingModel(this);
    m_ranking->setSourceModel(contestants);

    m_school = named(new QComboBox, "SchoolFilter");
    m_class = named(new QComboBox, "ClassFilter");
    for (QComboBox *box : {m_school, m_class}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(12);
        box->setMaximumWidth(480);
    }
    auto *filters = new QHBoxLayout;
    auto *schoolLabel = new QLabel(QStringLiteral("Škola:"));
    schoolLabel->setBuddy(m_school);
    auto *classLabel = new QLabel(QStringLiteral("Trieda:"));
    classLabel->setBuddy(m_class);
    filters->addWidget(schoolLabel);
    filters->addWidget(m_school);
    filters->addSpacing(16);
    filters->addWidget(classLabel);
    filters->addWidget(m_class);
    filters->addStretch(1);

    m_view = named(new QTableView, "RankingTable");
    m_view->setModel(m_ranking);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    // The order a notice board reads: place, name, school, class, points,
    // time; the school takes what is left.
    QHeaderView *head = m_view->horizontalHeader();
    const int order[] = {RankingModel::PlaceColumn,  RankingModel::NameColumn,
                         RankingModel::SchoolColumn, RankingModel::ClassColumn,
                         RankingModel::PointsColumn, RankingModel::TimeColumn};
    for (int visual = 0; visual < int(std::size(order)); ++visual)
        head->moveSection(head->visualIndex(order[visual]), visual);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setSectionResizeMode(RankingModel::SchoolColumn, QHeaderView::Stretch);
    head->setHighlightSections(false);
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_view->setColumnWidth(RankingModel::PlaceColumn, 6 * em);
    m_view->setColumnWidth(RankingModel::NameColumn, 18 * em);
    m_view->setColumnWidth(RankingModel::ClassColumn, 6 * em);
    m_view->setColumnWidth(RankingModel::PointsColumn, 4 * em);
    m_view->setColumnWidth(RankingModel::TimeColumn, 6 * em);

    m_announce = named(new QPushButton(QStringLiteral("Vyhlásiť na projektore")), "BtnAnnounce");
    m_screen = named(new QComboBox, "ScreenSelector");
    // A screen's name can be long ("\\.\DISPLAY1"): the box shows enough
    // of it, its list all of it.
    m_screen->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_screen->setMinimumContentsLength(16);
    m_startPlace = named(new QSpinBox, "StartPlace");
    m_startPlace->setRange(0, 9999);
    m_startPlace->setPrefix(QStringLiteral("od "));
    m_startPlace->setSuffix(QStringLiteral(". miesta"));
    m_startPlace->setSpecialValueText(QStringLiteral("od posledného miesta"));
    m_startPlace->setToolTip(QStringLiteral("Vyhlásenie začne týmto miestom; miesta za ním "
                                            "sa neukážu"));
    m_print = named(new QPushButton(QStringLiteral("Tlačiť…")), "BtnPrint");
    m_pdf = named(new QPushButton(QStringLiteral("Uložiť PDF…")), "BtnSavePdf");
    m_export = named(new QPushButton(QStringLiteral("Uložiť poradie…")), "BtnSaveRanking");
    // Short rows, so that the page needs no more width than the game page
    // does, whatever the system's font: "Vyhlásiť na projektore od 10.
    // miesta", "na obrazovke projektora", then the files.
    auto *announce = new QHBoxLayout;
    announce->addWidget(m_announce);
    announce->addWidget(m_startPlace);
    announce->addStretch(1);
    auto *where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("na obrazovke")));
    where->addWidget(m_screen);
    where->addStretch(1);
    auto *files = new QHBoxLayout;
    files->addWidget(m_print);
    files->addWidget(m_pdf);
    files->addWidget(m_export);
    files->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addLayout(announce);
    layout->addLayout(where);
    layout->addLayout(files);

    connect(m_announce, &QPushButton::clicked, this, &RankingPanel::announceRequested);
    connect(m_print, &QPushButton::clicked, this, &RankingPanel::printRequested);
    connect(m_pdf, &QPushButton::clicked, this, &RankingPanel::pdfRequested);
    connect(m_export, &QPushButton::clicked, this, &RankingPanel::exportRequested);
    // A class is one of the chosen school's; with every school, a class of
    // one school.
    connect(m_school, &QComboBox::currentIndexChanged, this, [this] {
        fillClasses();
        applyFilters();
    });
    connect(m_class, &QComboBox::currentIndexChanged, this, &RankingPanel::applyFilters);
    // The boxes offer what the table holds.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(contestants, changed, this, &RankingPanel::fillFilters);
    connect(contestants, &QAbstractItemModel::modelReset, this, &RankingPanel::fillFilters);
    connect(contestants, &QAbstractItemModel::dataChanged, this, &RankingPanel::fillFilters);
    connect(qApp, &QGuiApplication::screenAdded, this, &RankingPanel::fillScreens);
    connect(qApp, &QGuiApplication::screenRemoved, this, &RankingPanel::fillScreens);
    fillFilters();
    fillScreens();
}

QString RankingPanel::allSchools()
{
    return QStringLiteral("Všetky školy");
}

QString RankingPanel::allClasses()
{
    return QStringLiteral("Všetky triedy");
}

// The entry that names no particular screen; chosenScreen() returns null for it.
QString RankingPanel::windowScreen()
{
    return QStringLiteral("okna stanice");
}

QString RankingPanel::projectorScreenEntry()
{
    return QStringLiteral("projektora");
}

void RankingPanel::fillFilters()
{
    QSet<QString> schools;
    for (const ContestantRow &r : m_contestants->rows())
        schools.insert(r.school);
    fill(m_school, allSchools(), schools.values(), ClassChoices::blankSchool());
    fillClasses();
    applyFilters();
}

std::optional<QString> RankingPanel::chosenSchool() const
{
    const QVariant value = m_school->currentData();
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// The class box's entries carry their class and school. The class chosen
// stays while it is there: the same class of the same school, or, once a
// school is chosen, the class of that name in it.
void RankingPanel::fillClasses()
{
    const QStringList current = m_class->currentData().toStringList();
    const std::optional<QString> school = chosenSchool();
    const QSignalBlocker quiet(m_class);
    m_class->clear();
    m_class->addItem(allClasses());
    for (const ClassChoice &c : ClassChoices::of(m_contestants->rows(), school))
        m_class->addItem(c.text, QStringList{c.className, c.school});
    int at = current.size() == 2 ? m_class->findData(current) : -1;
    if (at < 0 && current.size() == 2 && school)
        at = m_class->findData(QStringList{current.first(), *school});
    m_class->setCurrentIndex(at >= 0 ? at : 0);
}

void RankingPanel::applyFilters()
{
    const QStringList classChoice = m_class->currentData().toStringList();
    if (classChoice.size() == 2) {
        m_ranking->setSchoolFilter(classChoice.at(1));
        m_ranking->setClassFilter(classChoice.at(0));
    } else {
        m_ranking->setSchoolFilter(chosenSchool());
        m_ranking->setClassFilter(std::nullopt);
    }
}

// Screens are told apart by their place in Qt's list, not by name: some
// systems give every screen the same one (X11 with a screen per monitor).
void RankingPanel::fillScreens()
{
    const int at = m_screen->currentIndex();
    const QPointer<QScreen> current = at >= 1 ? m_screens.value(at - 1) : nullptr;
    const QSignalBlocker quiet(m_screen);
    m_screen->clear();
    m_screens.clear();
    m_screen->addItem(m_projectorScreen ? projectorScreenEntry() : windowScreen());
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *s = screens.at(i);
        m_screen->addItem(QStringLiteral("%1: %2 (%3 × %4)")
                              .arg(i + 1)
                              .arg(s->name())
                              .arg(s->geometry().width())
                              .arg(s->geometry().height()));
        m_screens.append(s);
    }
    const int kept = current ? int(m_screens.indexOf(current)) : -1;
    m_screen->setCurrentIndex(kept >= 0 ? kept + 1 : 0);
}

void RankingPanel::setProjectorScreen(QScreen *screen)
{
    m_projectorScreen = screen;
    m_screen->setItemText(0, screen ? projectorScreenEntry() : windowScreen());
}

int RankingPanel::startPlace() const
{
    return m_startPlace->value();
}

QScreen *RankingPanel::chosenScreen() const
{
    const int at = m_screen->currentIndex();
    if (at <= 0)
        return m_projectorScreen;
    QScreen *chosen = m_screens.value(at - 1);
    return chosen && QGuiApplication::screens().contains(chosen) ? chosen : nullptr;
}
