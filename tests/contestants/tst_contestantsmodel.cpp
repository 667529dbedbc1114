#include "contestants/contestantsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

namespace {

ContestantRow person(const QString &name, qint64 points = 0, qint64 tenths = 0,
                     const QString &className = QString(), const QString &school = QString(),
                     const QString &contact = QString())
{
    ContestantRow r;
    r.points = points;
    r.tenths = tenths;
    r.name = name;
    r.className = className;
    r.school = school;
    r.contact = contact;
    return r;
}

QStringList names(const QAbstractItemModel &model)
{
    QStringList all;
    for (int r = 0; r < model.rowCount(); ++r)
        all << model.index(r, ContestantsModel::NameColumn).data().toString();
    return all;
}

} // namespace

// The contestants table without a window: its rows, cells, titles, the
// changes views see, and the list file made from it.
class TestContestantsModel : public QObject
{
    Q_OBJECT

private slots:
    // Rows go to the bottom in the order the games end, numbered one after
    // the highest number so far unless they bring one; views hear of each.
    void appendedRows()
    {
        ContestantsModel model;
        QAbstractItemModelTester tester(&model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(model.appendRow(person("Eva")), 0);
        QCOMPARE(model.appendRow(person("Jan")), 1);
        ContestantRow numbered = person("Ida");
        numbered.number = 17;
        QCOMPARE(model.appendRow(numbered), 2);
        QCOMPARE(model.appendRow(person("Ema")), 3);

        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(names(model), (QStringList{"Eva", "Jan", "Ida", "Ema"}));
        QList<qint64> numbers;
        for (const ContestantRow &r : model.rows())
            numbers << r.number;
        QCOMPARE(numbers, (QList<qint64>{1, 2, 17, 18}));
        QCOMPARE(inserted.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(inserted.at(i).at(1).toInt(), i);
            QCOMPARE(inserted.at(i).at(2).toInt(), i);
        }
    }

    // Every cell shows as text; the value role gives numbers as numbers.
    // What was registered can be corrected, as typed; what the game gave
    // cannot.
    void cells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("correctable");
        QTest::newRow("No.") << 0 << "1" << QVariant(qint64(1)) << false;
        QTest::newRow("Body") << 1 << "10" << QVariant(qint64(10)) << false;
        QTest::newRow("Čas, tenths") << 2 << "573" << QVariant(qint64(573)) << false;
        QTest::newRow("name") << 3 << "Eva Malá" << QVariant(QString("Eva Malá")) << true;
        QTest::newRow("class") << 4 << "2B" << QVariant(QString("2B")) << true;
        QTest::newRow("school") << 5 << "Gymnázium" << QVariant(QString("Gymnázium")) << true;
        QTest::newRow("contact") << 6 << "" << QVariant(QString("")) << true;
    }
    void cells()
    {
        QFETCH(int, column);
        QFETCH(QString, shown);
        QFETCH(QVariant, value);
        QFETCH(bool, correctable);
        ContestantsModel model;
        QAbstractItemModelTester tester(&model);
        model.appendRow(person("Eva Malá", 10, 573, "2B", "Gymnázium"));
        model.appendRow(person("Ján"));
        const ContestantRow untouched = model.row(1);
        const QModelIndex cell = model.index(0, column);
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::DisplayRole).userType(), QMetaType::QString);
        QCOMPARE(cell.data(ContestantsModel::ValueRole), value);
        QCOMPARE(cell.data(ContestantsModel::ValueRole).userType(), value.userType());
        QVERIFY(!model.index(2, column).data().isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy corrected(&model, &ContestantsModel::corrected);
        if (!correctable) {
            QVERIFY(!cell.data(Qt::EditRole).isValid());
            QCOMPARE(model.flags(cell), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            QVERIFY(!model.setData(cell, "7"));
            QCOMPARE(cell.data().toString(), shown);
            QCOMPARE(changed.size(), 0);
            return;
        }
        QCOMPARE(cell.data(Qt::EditRole), QVariant(shown));
        QCOMPARE(model.flags(cell), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        // As typed: blanks and letter case count.
        const QString typed = QStringLiteral(" ZŠ Hlboká 12;\"x\" ");
        QVERIFY(model.setData(cell, typed));
        QCOMPARE(cell.data().toString(), typed);
        QCOMPARE(model.records().at(1).at(column), typed);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), cell);
        QCOMPARE(changed.first().at(1).toModelIndex(), cell);
        QCOMPARE(corrected.size(), 1);
        QCOMPARE(corrected.first(), (QList<QVariant>{qint64(1), column, shown, typed}));
        // The same text again changes nothing; only text is taken; the other
        // row stays.
        QVERIFY(model.setData(cell, typed));
        QVERIFY(!model.setData(cell, 42));
        QVERIFY(!model.setData(cell, "y", Qt::DisplayRole));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cell.data().toString(), typed);
        QCOMPARE(model.row(1), untouched);
        QCOMPARE(model.row(0).points, 10);
        QCOMPARE(model.row(0).number, 1);
    }

    void titles()
    {
        ContestantsModel model;
        const QStringList expected = {"No.",    "Body",  "Čas",  "Meno a priezvisko",
                                      "Trieda", "Škola", "eMail"};
        QCOMPARE(ContestantsModel::titles(), expected);
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), expected.at(c));
            QVERIFY(!model.headerData(c, Qt::Horizontal, Qt::DecorationRole).isValid());
        }
        QVERIFY(!model.headerData(7, Qt::Horizontal).isValid());
    }

    // Later views take rows out (a ranking's row removal); a range that
    // does not fit takes nothing.
    void removedRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("left"); // empty: refused, all four stay
        QTest::newRow("first") << 0 << 1 << QStringList{"B", "C", "D"};
        QTest::newRow("middle two") << 1 << 2 << QStringList{"A", "D"};
        QTest::newRow("all") << 0 << 4 << QStringList{};
        QTest::newRow("past the end") << 3 << 2 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("negative row") << -1 << 1 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("nothing") << 1 << 0 << QStringList{"A", "B", "C", "D"};
    }
    void removedRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QStringList, left);
        ContestantsModel model;
        QAbstractItemModelTester tester(&model);
        for (const char *n : {"A", "B", "C", "D"})
            model.appendRow(person(n));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        const bool fits = row >= 0 && count > 0 && row + count <= 4;
        QCOMPARE(model.removeRows(row, count), fits);
        QCOMPARE(removed.size(), fits ? 1 : 0);
        QCOMPARE(names(model), left);
        // The rows keep their numbers: a contestant's number is theirs.
        if (fits && !left.isEmpty())
            QCOMPARE(model.row(0).number, row == 0 ? qint64(count + 1) : qint64(1));
        // The next game's number follows the highest ever given: a number
        // that a removed game had is not given again.
        model.appendRow(person("E"));
        QCOMPARE(model.row(model.rowCount() - 1).number, qint64(5));
    }

    // The duplicate check: the contact exactly, nothing trimmed, case counts.
    void contacts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "eva@x.sk" << true;
        QTest::newRow("other case") << "Eva@x.sk" << false;
        QTest::newRow("trailing blank") << "eva@x.sk " << false;
        QTest::newRow("a name is no contact") << "Eva" << false;
        QTest::newRow("empty, as a row has it") << "" << true;
        QTest::newRow("other") << "jan@x.sk" << false;
    }
    void contacts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ContestantsModel model;
        model.appendRow(person("Eva", 0, 0, "", "", "eva@x.sk"));
        model.appendRow(person("Ida"));
        QCOMPARE(model.containsContact(typed), found);
    }

    // The list file, byte for byte: the header from the titles, then one
    // record per row; fields with blanks, quotes or separators quoted.
    void listFile()
    {
        ContestantsModel model;
        const QByteArray header = "No.;Body;\xc4\x8c"
                                  "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n";
        QCOMPARE(model.listBytes(), header);
        QCOMPARE(model.listBytes().size(), 55);
        model.appendRow(person("Eva Malá", 7, 1234, "2B", "Gymnázium", "eva"));
        model.appendRow(person("Peter \"Pe\" Kováč", 3, 987, "3A", "A;B", ""));
        model.appendRow(person(""));
        QCOMPARE(model.listBytes(), header + "1;7;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n" +
                                        "2;3;987;\"Peter \"\"Pe\"\" Kováč\";3A;\"A;B\";\r\n" +
                                        "3;0;0;;;;\r\n");
        QCOMPARE(model.records().first(), ContestantsModel::titles());
    }

    // A ranking sorts a proxy on the value role: points as numbers, the
    // table itself in the order of the games.
    void rankingProxy()
    {
        ContestantsModel model;
        model.appendRow(person("Eva", 9, 300));
        model.appendRow(person("Jan", 10, 500));
        model.appendRow(person("Ida", 10, 400));
        QSortFilterProxyModel ranking;
        ranking.setSourceModel(&model);
        ranking.setSortRole(ContestantsModel::ValueRole);
        ranking.sort(ContestantsModel::TimeColumn, Qt::AscendingOrder);
        ranking.sort(ContestantsModel::PointsColumn, Qt::DescendingOrder);
        QCOMPARE(names(ranking), (QStringList{"Ida", "Jan", "Eva"}));
        model.appendRow(person("Ema", 11, 900));
        QCOMPARE(names(ranking).first(), QString("Ema"));
        QCOMPARE(names(model), (QStringList{"Eva", "Jan", "Ida", "Ema"}));
    }
};

QTEST_GUILESS_MAIN(TestContestantsModel)
#include "tst_contestantsmodel.moc"
