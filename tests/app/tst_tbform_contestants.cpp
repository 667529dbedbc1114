#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include "app/messagebox.h"
#include "questions/pquestion.h"
#include "util/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QByteArray Header = "No.;Body;\xc4\x8c"
                          "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n";
const QString FirstName = "ZoznamZiakov_9278029447066288128.csv"; // 17 May 2024 10:30:00.000

} // namespace

// The contestants table: the row a finished game adds, the save through the
// dialog and the save at every close.
class TestTbFormContestants : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TbForm> m_form;
    ManualClock m_clock;
    QStringList m_errors;

    TbForm &form() { return *m_form; }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QStringList row(int r) const { return PersonRow(*m_form, r); }

    // A game with no question set ends at once and adds its row; the clock
    // says how long it took.
    void playEmptyGame(const QStringList &registration, qint64 msecs)
    {
        form().InputName->setText(registration.at(0));
        form().InputAddress->setEditText(registration.at(1));
        form().InputEmail->setText(registration.at(2));
        form().InputClass->setEditText(registration.at(3));
        // The start signal comes right after the game's clock was read.
        connect(
            form().BtnSig4, &QPushButton::clicked, this, [this, msecs] { m_clock.msecs += msecs; },
            Qt::SingleShotConnection);
        QTest::mouseClick(form().BtnStart, Qt::LeftButton);
    }

    QStringList listFiles() const
    {
        return QDir(m_dir.path()).entryList({"ZoznamZiakov_*.csv"}, QDir::Files, QDir::Name);
    }

    // Answers the save dialog from inside its exec().
    void answerSaveDialog(const std::function<void(QFileDialog *)> &answer)
    {
        QTimer::singleShot(0, this, [this, answer] {
            QTRY_VERIFY(form().MySaveDialog->isVisible());
            answer(form().MySaveDialog);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QApplication::setQuitOnLastWindowClosed(false);
        MessageBox::setHandler(
            [this](const QString &, const QString &text) { m_errors.append(text); });
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldDir);
        MessageBox::setHandler(nullptr);
    }

    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        ClearQuestionArray();
        m_clock = ManualClock();
        Clock::setInstance(&m_clock);
        m_errors.clear();
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        form().BlinkSpeed->setValue(10);
        form().EmptyDataCheck->setChecked(true);
        form().MySaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        form().show();
    }
    void cleanup()
    {
        m_form.reset();
        Clock::setInstance(nullptr);
    }

    // Columns: No., Body, Čas in tenths, name, class, school, contact.
    void rowOfAFinishedGame()
    {
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        playEmptyGame({"Peter", "ZŠ", "", "3A"}, 999);
        QCOMPARE(form().PersonTable->rowCount(), 2);
        QCOMPARE(row(0), (QStringList{"1", "0", "123", "Eva Malá", "2B", "Gymnázium", "eva"}));
        QCOMPARE(row(1), (QStringList{"2", "0", "9", "Peter", "3A", "ZŠ", ""}));
        // The operator cannot edit the cells.
        QVERIFY(!(form().PersonTable->item(0, 3)->flags() & Qt::ItemIsEditable));
    }

    void saveThroughTheDialog()
    {
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        const QString path = m_dir.filePath("list.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and longer list that is replaced without a question\r\n");
        old.close();

        answerSaveDialog([&](QFileDialog *dialog) {
            dialog->setDirectory(m_dir.path());
            dialog->selectFile("list"); // the dialog adds .csv
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(form().SaveBtn, Qt::LeftButton);
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(readAll(path), Header + "1;0;123;\"Eva Malá\";2B;Gymnázium;eva\r\n");
        QCOMPARE(form().PersonTable->rowCount(), 1);
    }

    void cancelledDialogWritesNothing()
    {
        answerSaveDialog([](QFileDialog *dialog) { dialog->reject(); });
        form().SaveBtnClick(form().SaveBtn);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{});
        QCOMPARE(m_errors, QStringList{});
    }

    void saveFailureIsReported()
    {
        playEmptyGame({"a", "b", "c", "d"}, 0);
        QVERIFY(QDir(m_dir.path()).mkdir("gone"));
        const QString path = m_dir.filePath("gone/list.csv");
        answerSaveDialog([&](QFileDialog *dialog) {
            dialog->setDirectory(m_dir.filePath("gone"));
            dialog->selectFile("list.csv");
            QVERIFY(QDir(m_dir.filePath("gone")).removeRecursively());
            static_cast<QDialog *>(dialog)->accept();
        });
        form().SaveBtnClick(form().SaveBtn);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(m_errors.first()));
        QCOMPARE(form().PersonTable->rowCount(), 1);
    }

    void autosaveWithoutGames()
    {
        QVERIFY(form().close());
        QCOMPARE(listFiles(), QStringList{FirstName});
        const QByteArray bytes = readAll(m_dir.filePath(FirstName));
        QCOMPARE(bytes, Header);
        QCOMPARE(bytes.size(), 55);
    }

    void autosaveWithTwoGames()
    {
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        playEmptyGame({"Peter \"Pe\" Kováč", "A;B", "", "3A"}, 987);
        QVERIFY(form().close());
        QCOMPARE(readAll(m_dir.filePath(FirstName)),
                 Header + "1;0;123;\"Eva Malá\";2B;Gymnázium;eva\r\n" +
                     "2;0;9;\"Peter \"\"Pe\"\" Kováč\";3A;\"A;B\";\r\n");
    }

    // The generated name repeats across days; the earlier list stays.
    void autosaveKeepsExistingList()
    {
        for (const QString &name : {FirstName, QString("ZoznamZiakov_9278029447066288128_2.csv")}) {
            QFile old(m_dir.filePath(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old " + name.toUtf8());
        }
        QVERIFY(form().close());
        QCOMPARE(readAll(m_dir.filePath(FirstName)), "old " + FirstName.toUtf8());
        QCOMPARE(readAll(m_dir.filePath("ZoznamZiakov_9278029447066288128_3.csv")), Header);
        QCOMPARE(listFiles().size(), 3);
    }

    // A folder that cannot be written: the operator is told, the window stays
    // open with its table, and the next close tries again under a new name.
    void autosaveToUnwritableFolder()
    {
        playEmptyGame({"a", "b", "c", "d"}, 0);
        // Even root cannot create files in a folder that no longer exists.
        QVERIFY(QDir(m_dir.path()).removeRecursively());

        QVERIFY(!form().close());
        QVERIFY(form().isVisible());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.at(0).startsWith("Unable to create file \"" + FirstName + "\": "),
                 qPrintable(m_errors.at(0)));
        QCOMPARE(form().PersonTable->rowCount(), 1);

        m_clock.local = m_clock.local.addMSecs(1);
        QVERIFY(!form().close());
        QCOMPARE(m_errors.size(), 2);
        QVERIFY2(m_errors.at(1).contains("ZoznamZiakov_9278029447274788111.csv"),
                 qPrintable(m_errors.at(1)));

        // Once the folder can be written again, the close goes through.
        QVERIFY(QDir().mkpath(m_dir.path()));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(form().close());
        QCOMPARE(listFiles(), QStringList{"ZoznamZiakov_9278029447274788111.csv"});
        QVERIFY(readAll(m_dir.filePath(listFiles().first())).endsWith("1;0;0;a;d;b;c\r\n"));
    }
};

QTEST_MAIN(TestTbFormContestants)
#include "tst_tbform_contestants.moc"
