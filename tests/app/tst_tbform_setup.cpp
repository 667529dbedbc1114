#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/bserial.h"
#include "settings/stationsetup.h"
#include "station/station.h"
#include "tests/app/formtesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using FormStep = std::function<void(TbForm &)>;
Q_DECLARE_METATYPE(FormStep)

// The set-up remembered from one run to the next, each run a window of its
// own on the same settings file (never the user's): every setting changed
// in one run is there in the next, after the start-up has found the ports
// and the sets; a port or a set that is gone is named and skipped;
// "Pôvodné nastavenia" brings the first start back.
class TestTbFormSetup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    QString m_settings;   // this test's settings file
    QStringList m_asked;  // the questions put to the operator
    QList<int> m_replies; // and the buttons picked, in turn

    std::unique_ptr<TbForm> newRun(bool withStore = true)
    {
        auto form = std::make_unique<TbForm>(1.0);
        form->InitTimer->stop();
        form->toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        if (withStore)
            form->setSetupStore(SetupStore::inFile(m_settings));
        return form;
    }

    // What the start-up finds in the test's folder: the question files in
    // name order and, as the port search would list them, two ports.
    static void startUpFinds(TbForm &form, const QStringList &ports = {"ttyS0", "ttyUSB7"})
    {
        const QStringList sets =
            QDir::current().entryList({"question_*.csv"}, QDir::Files, QDir::Name);
        for (const QString &name : sets)
            QVERIFY(form.toolsPage()->questions()->LoadQuestionSet(
                name, form.toolsPage()->questions()->QuestionCheckList->count()));
        form.toolsPage()->board()->ComSelector->addItems(ports);
        form.toolsPage()->board()->ComSelector->setCurrentIndex(0);
    }

    static void writeSet(const QString &file, const QString &title)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((title + "\r\nOtázka;a;b;c;d;1\r\n").toUtf8());
    }

    static QStringList log(const TbForm &form)
    {
        return form.toolsPage()->StatusText->toPlainText().split('\n');
    }

    static QList<bool> ticks(const TbForm &form)
    {
        QList<bool> t;
        for (int k = 0; k < form.toolsPage()->questions()->QuestionCheckList->count(); ++k)
            t << (form.toolsPage()->questions()->QuestionCheckList->item(k)->checkState() ==
                      Qt::Checked &&
                  form.station()->questionSets()[k].Checked);
        return t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QApplication::setQuitOnLastWindowClosed(false);
        MessageBox::setChoiceHandler(
            [this](const QString &, const QString &text, const QStringList &) {
                m_asked << text;
                return m_replies.isEmpty() ? 1 : m_replies.takeFirst();
            });
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldDir);
        MessageBox::setChoiceHandler(nullptr);
    }
    void init()
    {
        QVERIFY(EnterFolderOfThisTest(m_dir));
        m_settings = QDir::current().filePath("nastavenia.ini");
        writeSet("question_a.csv", "Sada A");
        writeSet("question_b.csv", "Sada B");
        m_asked.clear();
        m_replies.clear();
    }
    void cleanup()
    {
        fBlock = false;
        fAutoReset = false;
    }

    // Each setting changed in one run comes back in the next one.
    void eachSettingComesBack_data()
    {
        QTest::addColumn<FormStep>("change");
        QTest::addColumn<FormStep>("check");

        const QMap<QString, bool> checks = StationSetup::defaultChecks();
        for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
            const QString name = it.key();
            const bool changed = !it.value();
            QTest::addRow("%s", qPrintable(name)) << FormStep([name, changed](TbForm &f) {
                f.findChild<QCheckBox *>(name)->setChecked(changed);
            }) << FormStep([name, changed](TbForm &f) {
                QCOMPARE(f.findChild<QCheckBox *>(name)->isChecked(), changed);
            });
        }
        QTest::newRow("questions per game")
            << FormStep([](TbForm &f) { f.toolsPage()->questions()->numQuestion->setValue(37); })
            << FormStep([](TbForm &f) {
                   QCOMPARE(f.toolsPage()->questions()->numQuestion->value(), 37);
               });
        QTest::newRow("blink speed")
            << FormStep([](TbForm &f) { f.toolsPage()->BlinkSpeed->setValue(40); })
            << FormStep([](TbForm &f) { QCOMPARE(f.toolsPage()->BlinkSpeed->value(), 40); });
        QTest::newRow("ticked sets") << FormStep([](TbForm &f) {
            f.toolsPage()->questions()->QuestionCheckList->item(0)->setCheckState(Qt::Unchecked);
        }) << FormStep([](TbForm &f) {
            QCOMPARE(ticks(f), (QList<bool>{false, true}));
        });
        QTest::newRow("port") << FormStep([](TbForm &f) {
            f.toolsPage()->board()->ComSelector->setCurrentIndex(1);
        }) << FormStep([](TbForm &f) {
            QCOMPARE(f.toolsPage()->board()->ComSelector->currentText(), QStringLiteral("ttyUSB7"));
            QCOMPARE(f.toolsPage()->board()->ComSelector->currentIndex(), 1);
        });
        // Inside the offscreen platform's 800 x 600 screen, where newer Qt
        // moves a restored window that would stand out of it.
        QTest::newRow("window's place and size")
            << FormStep([](TbForm &f) { f.setGeometry(20, 30, 760, 520); })
            << FormStep([](TbForm &f) { QCOMPARE(f.geometry(), QRect(20, 30, 760, 520)); });
        QTest::newRow("schools and classes") << FormStep([](TbForm &f) {
            for (const char *school : {"ZŠ Mierová", "", "Gymnázium Ľ. Štúra"}) {
                f.registrationPage()->InputAddress->setEditText(QString::fromUtf8(school));
                f.registrationPage()->InputAddressEnter(f.registrationPage()->InputAddress);
            }
            f.registrationPage()->InputClass->setEditText("2.B");
            f.registrationPage()->InputClassExit(f.registrationPage()->InputClass);
            f.registrationPage()->InputAddress->setEditText("píše sa");
        }) << FormStep([](TbForm &f) {
            QCOMPARE(ComboEntries(f.registrationPage()->InputAddress),
                     (QStringList{"Gymnázium Ľ. Štúra", "ZŠ Mierová"}));
            QCOMPARE(ComboEntries(f.registrationPage()->InputClass), QStringList{"2.B"});
            // The fields themselves start empty, as always.
            QCOMPARE(f.registrationPage()->InputAddress->currentText(), QString());
            QCOMPARE(f.registrationPage()->InputClass->currentText(), QString());
        });
        // A typo taken out of its list stays out the next morning.
        QTest::newRow("a school removed from its list") << FormStep([](TbForm &f) {
            for (const char *school : {"ZŠ Hlboká 12", "Z Hlboká 12"}) {
                f.registrationPage()->InputAddress->setEditText(QString::fromUtf8(school));
                f.registrationPage()->InputAddressEnter(f.registrationPage()->InputAddress);
            }
            f.registrationPage()->InputAddress->showPopup();
            f.registrationPage()->InputAddress->view()->setCurrentIndex(
                f.registrationPage()->InputAddress->model()->index(0, 0));
            QTest::keyClick(f.registrationPage()->InputAddress->view(), Qt::Key_Delete);
            f.registrationPage()->InputAddress->hidePopup();
        }) << FormStep([](TbForm &f) {
            QCOMPARE(ComboEntries(f.registrationPage()->InputAddress), QStringList{"ZŠ Hlboká 12"});
        });
    }

    void eachSettingComesBack()
    {
        QFETCH(FormStep, change);
        QFETCH(FormStep, check);
        {
            auto first = newRun();
            startUpFinds(*first);
            first->RestoreSetup();
            change(*first);
            QVERIFY(first->close());
        }
        auto next = newRun();
        startUpFinds(*next);
        next->RestoreSetup();
        check(*next);
        QVERIFY(log(*next).contains("Nastavenia z minulého spustenia sú obnovené."));
        // Nothing else moved: the set-up is the first run's at its close.
        auto reference = newRun(false);
        startUpFinds(*reference);
        change(*reference);
        StationSetup expected = reference->CurrentSetup();
        StationSetup restored = next->CurrentSetup();
        expected.windowGeometry = restored.windowGeometry = QByteArray();
        QVERIFY(restored == expected);
    }

    // A port that is gone and a set whose file is gone are skipped, each
    // with a line; a set opened from another folder is opened again.
    void whatIsGoneIsNamed()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString outside = QDir::toNativeSeparators(elsewhere.filePath("question_von.csv"));
        writeSet(outside, "Sada zvonka");
        {
            auto first = newRun();
            startUpFinds(*first, {"ttyS0", "ttyUSB9"});
            first->RestoreSetup();
            QVERIFY(first->toolsPage()->questions()->LoadQuestionSet(
                outside, first->toolsPage()->questions()->QuestionCheckList->count()));
            first->toolsPage()->questions()->QuestionCheckList->item(2)->setCheckState(
                Qt::Unchecked);
            first->toolsPage()->board()->ComSelector->setCurrentIndex(1);
            QVERIFY(first->close());
        }
        QVERIFY(QFile::remove("question_b.csv"));
        auto next = newRun();
        startUpFinds(*next, {"ttyS0"});
        next->RestoreSetup();
        const QStringList lines = log(*next);
        QVERIFY2(lines.contains("Port ttyUSB9, ktorý bol minule vybraný, sa nenašiel; v zozname "
                                "portov je ttyS0."),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(
            "Okruh otázok zo súboru question_b.csv, ktorý bol minule v zozname, sa nenašiel."));
        QVERIFY(lines.contains("Načítanie otázok \"Sada zvonka\" zo súboru " + outside));
        QCOMPARE(next->toolsPage()->board()->ComSelector->currentText(), QStringLiteral("ttyS0"));
        QCOMPARE(next->toolsPage()->questions()->QuestionCheckList->count(), 2);
        QCOMPARE(next->station()->questionSets()[1].FileName, outside);
        QCOMPARE(ticks(*next), (QList<bool>{true, false}));

        // Gone from the next run's set-up as well.
        QVERIFY(next->close());
        const StationSetup kept = SetupStore::inFile(m_settings)->load();
        QCOMPARE(kept.tickedSets, QStringList{"question_a.csv"});
        QCOMPARE(kept.untickedSets, QStringList{outside});
        QCOMPARE(kept.port, QStringLiteral("ttyS0"));
    }

    // The set-up comes back once the start-up sequence has run, over what
    // it found; a first start is as it always was.
    void afterTheStartUpSequence()
    {
        {
            auto first = std::make_unique<TbForm>(1.0);
            first->toolsPage()->board()->PortCandidates = {
                QStringLiteral("/nonexistent/bzuk-port")};
            first->setSetupStore(SetupStore::inFile(m_settings));
            QTRY_VERIFY(!first->InitTimer->isActive());
            // Nothing kept yet: the window as without a store.
            auto plain = newRun(false);
            plain->InitTimerTimer(plain->InitTimer);
            StationSetup expected = plain->CurrentSetup();
            StationSetup found = first->CurrentSetup();
            QVERIFY(found == expected);
            QVERIFY(!log(*first).contains("Nastavenia z minulého spustenia sú obnovené."));
            QVERIFY(!QFile::exists(m_settings));

            first->toolsPage()->BlinkSpeed->setValue(40);
            first->toolsPage()->questions()->QuestionCheckList->item(0)->setCheckState(
                Qt::Unchecked);
            // Kept a moment after the change, without a close: a station
            // killed later still has it.
            QTRY_VERIFY_WITH_TIMEOUT(SetupStore::inFile(m_settings)->load().blinkSpeed == 40, 5000);
            QVERIFY(first->close());
        }
        auto next = std::make_unique<TbForm>(1.0);
        next->toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        next->setSetupStore(SetupStore::inFile(m_settings));
        QTRY_VERIFY(!next->InitTimer->isActive());
        QCOMPARE(next->toolsPage()->BlinkSpeed->value(), 40);
        QCOMPARE(ticks(*next).count(false), 1);
        const QStringList lines = log(*next);
        QCOMPARE(lines.first(), QStringLiteral("Nájdene 0 spojenia."));
        QCOMPARE(lines.filter("Načítanie otázok").size(), 2);
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("Nastavenia z minulého spustenia sú obnovené."));
        // The tick given back is said as the operator's own would be.
        const QString unticked =
            QString::fromUtf8(next->station()->questionSets()[ticks(*next).indexOf(false)].Name);
        QCOMPARE(lines.last(), "Kniznica " + unticked + " sa nepoužíva.");
    }

    // A window closed before its start-up has run leaves the kept set-up
    // as it was: its controls are not the operator's yet.
    void closedBeforeTheStartUp()
    {
        StationSetup kept = StationSetup::defaults();
        kept.blinkSpeed = 70;
        QCOMPARE(SetupStore::inFile(m_settings)->save(kept), QString());
        {
            auto early = newRun();
            QVERIFY(early->close());
        }
        QCOMPARE(SetupStore::inFile(m_settings)->load().blinkSpeed, 70);
    }

    // "Pôvodné nastavenia": after the operator's yes, every setting as on a
    // first start, and the same kept for the next one; a no changes nothing.
    void backToTheFirstStart_data()
    {
        QTest::addColumn<int>("reply");
        QTest::newRow("yes") << 0;
        QTest::newRow("no") << 1;
    }
    void backToTheFirstStart()
    {
        QFETCH(int, reply);
        auto form = newRun();
        startUpFinds(*form);
        form->RestoreSetup();
        const QMap<QString, bool> checks = StationSetup::defaultChecks();
        for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
            if (it.key() != QLatin1String("FullScreenCheck"))
                form->findChild<QCheckBox *>(it.key())->setChecked(!it.value());
        }
        form->toolsPage()->questions()->numQuestion->setValue(3);
        form->toolsPage()->BlinkSpeed->setValue(150);
        form->toolsPage()->questions()->QuestionCheckList->item(1)->setCheckState(Qt::Unchecked);
        form->toolsPage()->board()->ComSelector->setCurrentIndex(1);
        form->registrationPage()->InputClass->setEditText("3.C");
        form->registrationPage()->InputClassExit(form->registrationPage()->InputClass);
        form->setGeometry(10, 20, 900, 500);
        form->SaveSetup();
        const StationSetup before = form->CurrentSetup();

        m_replies = {reply};
        form->toolsPage()->DefaultsBtn->click();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().startsWith("Vrátiť všetky nastavenia na pôvodné?"));
        if (reply != 0) {
            QVERIFY(form->CurrentSetup() == before);
            QVERIFY(SetupStore::inFile(m_settings)->load() == before);
            return;
        }

        auto fresh = newRun(false);
        startUpFinds(*fresh);
        StationSetup expected = fresh->CurrentSetup();
        const StationSetup now = form->CurrentSetup();
        QCOMPARE(now.windowGeometry, expected.windowGeometry);
        QVERIFY(now == expected);
        QCOMPARE(form->size(), QSize(1179, 606));
        QVERIFY(log(*form).contains("Nastavenia sú pôvodné."));
        QVERIFY(SetupStore::inFile(m_settings)->load() == now);
    }

    // "Pôvodné nastavenia" ticks what a first start ticks: the working
    // folder's sets that play whole. A set with mistakes and one from
    // another folder, ticked by the operator, are unticked, each with its
    // line; the one from elsewhere stays in the list today and is not
    // opened again at the next start. A removed set is not either.
    void defaultsTickAsAFirstStart()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString raw = QDir::toNativeSeparators(elsewhere.filePath("export.csv"));
        const QString gone = QDir::toNativeSeparators(elsewhere.filePath("question_z.csv"));
        {
            QFile f(raw);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Otázka,A,B,C,D,Správna\r\nKoľko?,1,2,3,4,2\r\n");
        }
        writeSet(gone, "Sada Z");
        {
            QFile f("question_c.csv");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Sada C\r\nOtázka bez odpovede;a;b;c;d\r\n");
        }
        {
            auto form = newRun();
            startUpFinds(*form);
            form->RestoreSetup();
            QVERIFY(form->toolsPage()->questions()->LoadQuestionSet(
                raw, form->toolsPage()->questions()->QuestionCheckList->count()));
            QVERIFY(form->toolsPage()->questions()->LoadQuestionSet(
                gone, form->toolsPage()->questions()->QuestionCheckList->count()));
            QCOMPARE(ticks(*form), (QList<bool>{true, true, false, false, true}));
            // The operator ticks the two sets with mistakes anyway.
            for (int k : {2, 3}) {
                form->toolsPage()->questions()->QuestionCheckList->setCurrentRow(k);
                form->toolsPage()->questions()->QuestionCheckList->item(k)->setCheckState(
                    Qt::Checked);
                form->toolsPage()->questions()->QuestionCheckListClickCheck(
                    form->toolsPage()->questions()->QuestionCheckList);
            }
            form->toolsPage()->questions()->QuestionCheckList->setCurrentRow(4);
            form->toolsPage()->questions()->RemoveQuestionSetClick(
                form->toolsPage()->questions()->QuestionCheckList);
            form->toolsPage()->board()->ComSelector->setCurrentIndex(1);

            m_replies = {0};
            form->toolsPage()->DefaultsBtn->click();
            QCOMPARE(ticks(*form), (QList<bool>{true, true, false, false}));
            VerifyQuestionSlots(*form);
            const QStringList lines = log(*form);
            const QString rawName = QString::fromUtf8(form->station()->questionSets()[3].Name);
            QVERIFY2(lines.contains("Kniznica Sada C sa nepoužíva.") &&
                         lines.contains("Kniznica " + rawName + " sa nepoužíva."),
                     qPrintable(lines.join('\n')));
            QCOMPARE(form->toolsPage()->board()->ComSelector->currentText(),
                     QStringLiteral("ttyS0"));
            const StationSetup kept = SetupStore::inFile(m_settings)->load();
            QCOMPARE(kept.tickedSets, (QStringList{"question_a.csv", "question_b.csv"}));
            QCOMPARE(kept.untickedSets, QStringList{"question_c.csv"});
            QVERIFY(!kept.boardConnected);
            QVERIFY(form->close());
        }
        auto next = newRun();
        startUpFinds(*next);
        next->RestoreSetup();
        QCOMPARE(next->toolsPage()->questions()->QuestionCheckList->count(), 3);
        QCOMPARE(ticks(*next), (QList<bool>{true, true, false}));
        const QStringList lines = log(*next);
        QVERIFY2(lines.filter(raw).isEmpty() && lines.filter(gone).isEmpty(),
                 qPrintable(lines.join('\n')));
    }

    // A set-up that cannot be written is said once, not at every change.
    void cannotBeKept()
    {
        QFile blocker("blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_settings = QDir::current().filePath("blocker/nastavenia.ini");
        auto form = newRun();
        startUpFinds(*form);
        form->RestoreSetup();
        form->toolsPage()->BlinkSpeed->setValue(20);
        form->SaveSetup();
        form->toolsPage()->BlinkSpeed->setValue(30);
        form->SaveSetup();
        const QStringList failed = log(*form).filter("Nastavenia sa nepodarilo uložiť: ");
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(QDir::toNativeSeparators(m_settings)),
                 qPrintable(failed.first()));
    }

    // A kept file that is no set-up of the station's is named at the start
    // for what it is, and the station starts with its defaults.
    void strangeFileIsNamed()
    {
        QVERIFY(QDir().mkpath("nastavenia.ini"));
        m_settings = QDir::current().filePath("nastavenia.ini");
        auto form = newRun();
        startUpFinds(*form);
        form->RestoreSetup();
        QCOMPARE(log(*form)
                     .filter("Súbor nastavení " + QDir::toNativeSeparators(m_settings) +
                             " je priečinok; stanica ho necháva tak")
                     .size(),
                 1);
        QCOMPARE(form->toolsPage()->BlinkSpeed->value(), 100);
    }
};

QTEST_MAIN(TestTbFormSetup)
#include "tst_tbform_setup.moc"
