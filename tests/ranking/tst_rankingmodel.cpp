#include "contestants/contestantsmodel.h"
#include "ranking/classchoice.h"
#include "ranking/rankingmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// "Eva 7 421" is Eva with 7 points in 42.1 s; school and class follow when
// given: "Eva 7 421 Gymnázium 2B".
ContestantRow row(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(' '));
    ContestantRow r;
    r.name = f.value(0);
    r.points = f.value(1).toLongLong();
    r.tenths = f.value(2).toLongLong();
    r.school = f.value(3);
    r.className = f.value(4);
    r.contact = r.name.toLower() + QStringLiteral("@skola.sk");
    return r;
}

void fill(ContestantsModel &table, const QStringList &lines)
{
    for (const QString &line : lines)
        table.appendRow(row(line));
}

// The ranking as "place. name" lines, best first.
QStringList ranked(const RankingModel &ranking)
{
    QStringList lines;
    for (int r = 0; r < ranking.rowCount(); ++r)
        lines << ranking.index(r, RankingModel::PlaceColumn).data().toString() + QLatin1Char(' ') +
                     ranking.index(r, RankingModel::NameColumn).data().toString();
    return lines;
}

} // namespace

// The ranking over the contestants table: its order and shared places, its
// filters, the changes it follows, and what it never shows.
class TestRankingModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points first, then the shorter time; equal points and time share a
    // place and the next place counts them; equal results keep the order
    // of the games.
    void rules_data()
    {
        QTest::addColumn<QStringList>("rows"); // in the order the games ended
        QTest::addColumn<QStringList>("ranking");
        QTest::newRow("empty table") << QStringList{} << QStringList{};
        QTest::newRow("one row") << QStringList{"Eva 0 0"} << QStringList{"1. Eva"};
        QTest::newRow("points first") << QStringList{"Eva 3 100", "Jan 5 900", "Ida 4 50"}
                                      << QStringList{"1. Jan", "2. Ida", "3. Eva"};
        QTest::newRow("equal points: the shorter time, 0.1 s apart")
            << QStringList{"Eva 3 421", "Jan 3 420", "Ida 3 422", "Ema 2 10"}
            << QStringList{"1. Jan", "2. Eva", "3. Ida", "4. Ema"};
        QTest::newRow("equal points and time share the place: 1, 1, 3")
            << QStringList{"Eva 5 400", "Jan 5 400", "Ida 4 300"}
            << QStringList{"1. Eva", "1. Jan", "3. Ida"};
        QTest::newRow("a shared place in the middle: 1, 2, 2, 2, 5")
            << QStringList{"A 3 300", "B 3 300", "C 4 10", "D 3 300", "E 2 10"}
            << QStringList{"1. C", "2. A", "2. B", "2. D", "5. E"};
        QTest::newRow("everybody equal")
            << QStringList{"A 0 0", "B 0 0", "C 0 0"} << QStringList{"1. A", "1. B", "1. C"};
        QTest::newRow("the day of the report: four with 3 points")
            << QStringList{"A 3 412", "B 3 1662", "C 2 380", "D 3 411",
                           "E 3 399", "F 1 200",  "G 4 455", "H 0 90"}
            << QStringList{"1. G", "2. E", "3. D", "4. A", "5. B", "6. C", "7. F", "8. H"};
    }
    void rules()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, ranking);
        ContestantsModel table;
        fill(table, rows);
        RankingModel model;
        QAbstractItemModelTester tester(&model);
        model.setSourceModel(&table);
        QCOMPARE(ranked(model), ranking);
        // The places as numbers, the same in every column and in the
        // ranked rows for print and export.
        const QList<RankedRow> all = model.rankedRows();
        QCOMPARE(all.size(), ranking.size());
        for (int r = 0; r < model.rowCount(); ++r) {
            const int place = ranking.at(r).section(QLatin1Char('.'), 0, 0).toInt();
            QCOMPARE(model.place(r), place);
            QCOMPARE(all.at(r).place, place);
            for (int c = 0; c < model.columnCount(); ++c)
                QCOMPARE(model.index(r, c).data(RankingModel::PlaceRole).toInt(), place);
        }
        QCOMPARE(model.place(model.rowCount()), 0);
        QCOMPARE(model.place(-1), 0);
        // The table keeps its own order.
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(table.row(r).name, row(rows.at(r)).name);
    }

    // What a row shows: the place, points, the time in seconds with one
    // decimal and its unit, and the registration texts exactly as typed,
    // markup and formulas included (views show them as plain text); the
    // table's number stays under the value role.
    void cells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("accented") << "Ján Novák";
        QTest::newRow("markup") << "<b>Eva</b> <img src=x onerror=alert(1)>";
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\";\"klik\")";
        QTest::newRow("line breaks and tabs") << "Eva\nMalá\r\tx";
        QTest::newRow("direction marks") << "\u202EávoN náJ";
        QTest::newRow("very long") << QString(20000, QLatin1Char('W'));
        QTest::newRow("empty") << "";
    }
    void cells()
    {
        QFETCH(QString, name);
        ContestantsModel table;
        table.appendRow(row("Ida 9 10"));
        ContestantRow r = row("x 7 421 Gymnázium 2B");
        r.name = name;
        table.appendRow(r);
        RankingModel model;
        model.setSourceModel(&table);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), int(RankingModel::ColumnCount));
        const auto cell = [&](int column) { return model.index(1, column).data().toString(); };
        QCOMPARE(cell(RankingModel::PlaceColumn), QString("2."));
        QCOMPARE(cell(RankingModel::PointsColumn), QString("7"));
        QCOMPARE(cell(RankingModel::TimeColumn), QString("42,1 s"));
        QCOMPARE(cell(RankingModel::NameColumn), name);
        QCOMPARE(cell(RankingModel::SchoolColumn), QString("Gymnázium"));
        QCOMPARE(cell(RankingModel::ClassColumn), QString("2B"));
        QCOMPARE(model.index(1, RankingModel::PlaceColumn).data(ContestantsModel::ValueRole),
                 QVariant(qint64(2)));
        QCOMPARE(model.index(1, RankingModel::TimeColumn).data(ContestantsModel::ValueRole),
                 QVariant(qint64(421)));
        QCOMPARE(model.headerData(RankingModel::PlaceColumn, Qt::Horizontal).toString(),
                 QString("Poradie"));
        QCOMPARE(model.headerData(RankingModel::TimeColumn, Qt::Horizontal).toString(),
                 QString("Čas"));
    }

    // The contact is no column of the ranking: no cell in any role, no
    // heading gives it.
    void noContact()
    {
        ContestantsModel table;
        fill(table, {"Eva 3 100 Gymnázium 2B", "Jan 5 90 ZŠ 3A"});
        RankingModel model;
        model.setSourceModel(&table);
        QCOMPARE(model.columnCount(), 6);
        QVERIFY(!model.index(0, 6).isValid());
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole),
                                 int(ContestantsModel::ValueRole)})
                    QVERIFY(!model.index(r, c).data(role).toString().contains("@skola.sk"));
            }
        }
        for (int c = 0; c < 8; ++c)
            QVERIFY(model.headerData(c, Qt::Horizontal).toString() != QString("eMail"));
    }

    // Seconds with a decimal comma, never rounded.
    void seconds_data()
    {
        QTest::addColumn<qint64>("tenths");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0,0 s";
        QTest::newRow("0.9 s") << qint64(9) << "0,9 s";
        QTest::newRow("42.1 s") << qint64(421) << "42,1 s";
        QTest::newRow("42.0 s") << qint64(420) << "42,0 s";
        QTest::newRow("166.2 s") << qint64(1662) << "166,2 s";
        QTest::newRow("an hour") << qint64(36000) << "3600,0 s";
        QTest::newRow("negative") << qint64(-5) << "-0,5 s";
        QTest::newRow("the largest")
            << std::numeric_limits<qint64>::max() << "922337203685477580,7 s";
        QTest::newRow("the smallest")
            << std::numeric_limits<qint64>::min() << "-922337203685477580,8 s";
    }
    void seconds()
    {
        QFETCH(qint64, tenths);
        QFETCH(QString, text);
        QCOMPARE(RankingModel::secondsText(tenths), text);
        QCOMPARE(RankingModel::secondsNumber(tenths), text.chopped(2));
    }

    // A filter ranks the rows it leaves among themselves: the best of a
    // class is first there. An empty school is a school of its own.
    void filters_data()
    {
        QTest::addColumn<QVariant>("school"); // invalid: every school
        QTest::addColumn<QVariant>("className");
        QTest::addColumn<QStringList>("ranking");
        QTest::addColumn<QString>("caption");
        const QVariant all;
        QTest::newRow("none") << all << all
                              << QStringList{"1. Ema", "2. Eva", "2. Jan", "4. Ida", "5. Bob"}
                              << "";
        QTest::newRow("class 2B") << all << QVariant("2B")
                                  << QStringList{"1. Eva", "2. Ida", "3. Bob"} << "Trieda: 2B";
        QTest::newRow("school Gymnázium")
            << QVariant("Gymnázium") << all << QStringList{"1. Eva", "1. Jan", "3. Bob"}
            << "Škola: Gymnázium";
        QTest::newRow("both") << QVariant("Gymnázium") << QVariant("2B")
                              << QStringList{"1. Eva", "2. Bob"} << "Škola: Gymnázium, trieda: 2B";
        QTest::newRow("empty school") << QVariant("") << all << QStringList{"1. Ema"} << "Škola: ";
        QTest::newRow("a class nobody has")
            << all << QVariant("2b") << QStringList{} << "Trieda: 2b";
    }
    void filters()
    {
        QFETCH(QVariant, school);
        QFETCH(QVariant, className);
        QFETCH(QStringList, ranking);
        QFETCH(QString, caption);
        ContestantsModel table;
        fill(table, {"Eva 5 300 Gymnázium 2B", "Ida 4 100 ZŠ 2B", "Jan 5 300 Gymnázium 3A",
                     "Bob 1 10 Gymnázium 2B", "Ema 6 900"});
        RankingModel model;
        model.setSourceModel(&table);
        auto optional = [](const QVariant &v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        model.setSchoolFilter(optional(school));
        model.setClassFilter(optional(className));
        QCOMPARE(ranked(model), ranking);
        QCOMPARE(model.filterCaption(), caption);
        // Back to everybody.
        model.setSchoolFilter(std::nullopt);
        model.setClassFilter(std::nullopt);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.filterCaption(), QString());
    }

    // The ranking is the table's: a game that ends, a row removed, show at
    // once, the places counted anew. A place depends on the rows above it,
    // so views are told that the places changed once the rows have.
    void followsTheTable()
    {
        ContestantsModel table;
        RankingModel model;
        model.setSourceModel(&table);
        QSignalSpy placesChanged(&model, &QAbstractItemModel::dataChanged);
        model.setClassFilter(QStringLiteral("2B"));
        fill(table, {"Eva 3 300 G 2B", "Jan 3 300 G 2B", "Ida 2 100 G 2B"});
        QCOMPARE(ranked(model), (QStringList{"1. Eva", "1. Jan", "3. Ida"}));

        placesChanged.clear();
        table.appendRow(row("Ema 3 299 G 2B"));
        table.appendRow(row("Bob 9 1 G 3A")); // another class
        QCOMPARE(ranked(model), (QStringList{"1. Ema", "2. Eva", "2. Jan", "4. Ida"}));
        QVERIFY(placesChanged.wait());
        const QList<QVariant> change = placesChanged.last();
        QCOMPARE(change.at(0).toModelIndex(), model.index(0, RankingModel::PlaceColumn));
        QCOMPARE(change.at(1).toModelIndex(), model.index(3, RankingModel::PlaceColumn));

        QVERIFY(table.removeRows(0, 1)); // Eva
        QCOMPARE(ranked(model), (QStringList{"1. Ema", "2. Jan", "3. Ida"}));
        QVERIFY(table.removeRows(0, table.rowCount()));
        QCOMPARE(ranked(model), QStringList{});
        QCOMPARE(model.rankedRows().size(), 0);
    }

    // Ranking a day's worth of games: a thousand rows, many of them tied.
    void manyRows()
    {
        ContestantsModel table;
        RankingModel model;
        model.setSourceModel(&table);
        for (int i = 0; i < 1000; ++i)
            table.appendRow(row(QStringLiteral("P%1 %2 %3").arg(i).arg(i % 11).arg(i % 7 * 10)));
        const QList<RankedRow> all = model.rankedRows();
        QCOMPARE(all.size(), 1000);
        QCOMPARE(all.first().place, 1);
        for (int r = 1; r < all.size(); ++r) {
            const RankedRow &a = all.at(r - 1);
            const RankedRow &b = all.at(r);
            QVERIFY(!RankingModel::ranksBefore(b.row, a.row));
            QCOMPARE(b.place, RankingModel::tied(a.row, b.row) ? a.place : r + 1);
        }
    }

    // The classes a class filter offers: each class of one school once, in
    // Slovak order with numbers as numbers; the school named where the list
    // has the class's name twice.
    void classChoices_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("school"); // "*": every school
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("schools"); // of each choice
        const QStringList day = {"Eva 1 1 Hlboká 5.A", "Ján 1 1 Mierová 5.A", "Ida 1 1 Hlboká 10.A",
                                 "Bob 1 1 Hlboká 9.B", "Ema 1 1 Hlboká 5.A",  "Tom 1 1 Hlboká"};
        QTest::newRow("every school")
            << day << "*"
            << QStringList{"(bez triedy)", "5.A – Hlboká", "5.A – Mierová", "9.B", "10.A"}
            << QStringList{"Hlboká", "Hlboká", "Mierová", "Hlboká", "Hlboká"};
        QTest::newRow("one school")
            << day << "Hlboká" << QStringList{"(bez triedy)", "5.A", "9.B", "10.A"}
            << QStringList{"Hlboká", "Hlboká", "Hlboká", "Hlboká"};
        QTest::newRow("the other school")
            << day << "Mierová" << QStringList{"5.A"} << QStringList{"Mierová"};
        QTest::newRow("a school without rows")
            << day << "Gymnázium" << QStringList{} << QStringList{};
        QTest::newRow("no school typed")
            << QStringList{"Eva 1 1", "Ján 1 1 Hlboká"} << "*"
            << QStringList{"(bez triedy) – (bez školy)", "(bez triedy) – Hlboká"}
            << QStringList{"", "Hlboká"};
    }
    void classChoices()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, school);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, schools);
        QList<ContestantRow> table;
        for (const QString &line : rows)
            table << row(line);
        QStringList gotTexts, gotSchools;
        for (const ClassChoice &c : ClassChoices::of(
                 table, school == "*" ? std::nullopt : std::optional<QString>(school))) {
            gotTexts << c.text;
            gotSchools << c.school;
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotSchools, schools);
    }
};

QTEST_GUILESS_MAIN(TestRankingModel)
#include "tst_rankingmodel.moc"
