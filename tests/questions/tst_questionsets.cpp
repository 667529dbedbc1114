/*
 * Checks RemoveQuestionSet on a table filled with recognisable sets. Each data row gives how many
 * slots are filled, which slot to remove, whether the call should report success, and the names
 * left in order. The test builds the same table twice, changes one copy and uses the other as the
 * record of what each set held before. It then walks every slot, so leftovers in the freed slots
 * fail as well as wrong names.
 */
#include "questions/pquestion.h"

#include <QTest>

#include <memory>

namespace {

// Sets named "S0", "S1" … in the first slots, each at a position of its own.
std::unique_ptr<QuestionSets> setsOf(int count)
{
    auto sets = std::make_unique<QuestionSets>();
    for (int k = 0; k < count; ++k) {
        pQuestion &set = (*sets)[k];
        set.Loaded = true;
        // Neighbouring sets differ in tick and in Pointer (1, 2, 3, 1 …), so a value left behind
        // in its slot when the sets move down shows up as a mismatch.
        set.Checked = k % 2 == 0;
        set.FileName = QStringLiteral("question_s%1.csv").arg(k);
        set.Name = "S" + QByteArray::number(k);
        set.Strings = QuestionLines(set.Name + "\nOtázka;a;b;c;d;1\nOtázka;a;b;c;d;2\n");
        set.Count = qint32(set.Strings.size());
        set.Pointer = 1 + k % 3;
        set.Tag = k;
    }
    return sets;
}

// Skips slots that are not loaded, so a gap between sets does not show in this list; the
// slot-by-slot loop in removal() catches that.
QStringList names(const QuestionSets &sets)
{
    QStringList all;
    for (const pQuestion &set : sets) {
        if (set.Loaded)
            all << QString::fromUtf8(set.Name);
    }
    return all;
}

} // namespace

// The table of question sets as the operator takes a set out of the list.
class TestQuestionSets : public QObject
{
    Q_OBJECT

private slots:
    // The sets above the one removed move down whole, each keeping where
    // it goes on from and its tick; the slots stay without a gap.
    void removal_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the first") << 3 << 0 << true << QStringList{"S1", "S2"};
        QTest::newRow("in the middle") << 3 << 1 << true << QStringList{"S0", "S2"};
        QTest::newRow("the last") << 3 << 2 << true << QStringList{"S0", "S1"};
        QTest::newRow("the only one") << 1 << 0 << true << QStringList{};
        QTest::newRow("a free slot") << 3 << 3 << false << QStringList{"S0", "S1", "S2"};
        QTest::newRow("below the table") << 3 << -1 << false << QStringList{"S0", "S1", "S2"};
        QTest::newRow("beyond the table") << 3 << 100 << false << QStringList{"S0", "S1", "S2"};
        QStringList full;
        for (int k = 1; k < QuestionSlotCount; ++k)
            full << QStringLiteral("S%1").arg(k);
        QTest::newRow("the first of a full table") << QuestionSlotCount << 0 << true << full;
        // The list held S1 up to the last set; with S0 in front and the last name dropped it fits
        // removal from the other end.
        full.prepend("S0");
        full.removeLast();
        QTest::newRow("the last of a full table")
            << QuestionSlotCount << QuestionSlotCount - 1 << true << full;
    }
    void removal()
    {
        QFETCH(int, count);
        QFETCH(int, slot);
        QFETCH(bool, removed);
        QFETCH(QStringList, left);
        auto sets = setsOf(count);
        const auto before = setsOf(count);
        QCOMPARE(RemoveQuestionSet(*sets, slot), removed);
        QCOMPARE(names(*sets), left);
        for (int k = 0; k < QuestionSlotCount; ++k) {
            const pQuestion &set = (*sets)[k];
            // Slots past the remaining sets must be back to empty values in every field, not just
            // marked as not loaded.
            if (k >= left.size()) {
                QVERIFY2(!set.Loaded && !set.Checked && set.Strings.isEmpty() && set.Count == 0 &&
                             set.Pointer == 0 && set.Tag == 0 && set.Name.isEmpty() &&
                             set.FileName.isEmpty(),
                         qPrintable(QString::number(k)));
                continue;
            }
            // With 3 sets and slot 1 removed, slot 0 is compared with old slot 0 and slot 1 with
            // old slot 2. A refused removal compares each slot with itself. On a full table k + 1
            // stays in range, because the last slot was handled above as free.
            const pQuestion &was = (*before)[removed && k >= slot ? k + 1 : k];
            // Tag follows the slot rather than the set: when S0 is removed, S1 arrives in slot 0
            // and its Tag goes from 1 to 0.
            QCOMPARE(set.Tag, k);
            QCOMPARE(set.Name, was.Name);
            QCOMPARE(set.FileName, was.FileName);
            QCOMPARE(set.Checked, was.Checked);
            QCOMPARE(set.Pointer, was.Pointer);
            QCOMPARE(set.Count, was.Count);
            QCOMPARE(set.Strings.toList(), was.Strings.toList());
        }
    }
};

QTEST_GUILESS_MAIN(TestQuestionSets)
#include "tst_questionsets.moc"
