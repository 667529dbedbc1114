#include "app/pages/boardpanel.h"
#include "app/pages/contestantspage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"
#include "tests/contestants/scratchfs.h"

#include "app/messagebox.h"
#include "board/boardsignals.h"
#include "questions/pquestion.h"
#include "ranking/rankingmodel.h"
#include "rankingview/rankingpanel.h"
#include "station/station.h"
#include "tests/trywait.h"
#include "util/clock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QByteArray Header = "No.;Body;\xc4\x8c"
                          "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n";
const QString FirstName = "ZoznamZiakov_9278029447066288128.csv"; // 17 May 2024 10:30:00.000
const QString Session = "ZoznamZiakov_priebezny.csv";
const QByteArray EvaRow = "1;0;123;\"Eva Malá\";2B;Gymnázium;eva\r\n";

// The operator's answers when the list cannot be written at close.
enum CloseChoice
{
    SaveElsewhere,
    KeepOpen,
    CloseWithoutList
};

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
    QuickStepTimer m_quick; // the games' steps: an empty game takes no time
    QStringList m_errors;
    QList<int> m_choices;           // answers to the close's question, in turn
    QStringList m_questions;        // what the close asked
    QStringList m_dayQuestions;     // whether a kept day goes on: always no here
    QStringList m_replaceQuestions; // what the save dialog asked

    TbForm &form() { return *m_form; }
    const TbForm &form() const { return *m_form; }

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
        form().registrationPage()->InputName->setText(registration.at(0));
        form().registrationPage()->InputAddress->setEditText(registration.at(1));
        form().registrationPage()->InputEmail->setText(registration.at(2));
        form().registrationPage()->InputClass->setEditText(registration.at(3));
        // The start signal comes right after the game's clock was read.
        connect(
            form().station()->boardSignals(), &BoardSignals::given, this,
            [this, msecs] { m_clock.msecs += msecs; }, Qt::SingleShotConnection);
        QTest::mouseClick(form().registrationPage()->BtnStart, Qt::LeftButton);
        QVERIFY(WaitForGameToEnd(form()));
    }

    QStringList listFiles() const
    {
        return QDir(m_dir.path()).entryList({"ZoznamZiakov_*.csv"}, QDir::Files, QDir::Name);
    }

    // Answers the save dialog from inside its exec().
    void answerSaveDialog(const std::function<void(QFileDialog *)> &answer)
    {
        form().contestantsPage()->MySaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, this, [this, answer] {
            TRY_VERIFY(form().contestantsPage()->MySaveDialog->isVisible());
            answer(form().contestantsPage()->MySaveDialog);
        });
    }

    // Accepts the save dialog with name; when the dialog asks whether to
    // replace an existing file, the first of replies answers. Returns
    // whether the dialog closed.
    bool acceptSaveDialog(QFileDialog *dialog, const QString &name, QStringList &replies)
    {
        if (!replies.isEmpty()) {
            const bool replace = replies.takeFirst() == "replace";
            // The question is up by the time its loop takes the timer; a
            // dialog that does not ask leaves nothing to answer.
            QTimer::singleShot(0, dialog, [this, replace] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    m_replaceQuestions.append(box->text());
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                }
            });
        }
        const QString path = QDir(m_dir.path()).filePath(name);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        return !dialog->isVisible();
    }

    QStringList log() const { return form().toolsPage()->StatusText->toPlainText().split('\n'); }

    // A new run of the station in the current folder, through its start-up.
    void startAnew()
    {
        m_form = std::make_unique<TbForm>(1.0);
        m_form->game()->setStepTimer(&m_quick);
        form().InitTimer->stop();
        form().toolsPage()->BlinkSpeed->setValue(10);
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        form().InitTimerTimer(form().InitTimer);
        form().show();
    }
    // The close's question when the list cannot be written: the answers
    // in m_choices, in turn; the start's question whether to continue a
    // day is answered no.
    void answerCloseQuestions()
    {
        MessageBox::setChoiceHandler(
            [this](const QString &, const QString &text, const QStringList &buttons) {
                if (buttons == QStringList{"Áno", "Nie"}) {
                    m_dayQuestions.append(text);
                    return 1;
                }
                m_questions.append(text);
                if (buttons !=
                    QStringList{"Uložiť inam…", "Nechať okno otvorené", "Zavrieť bez uloženia"})
                    qWarning("unexpected buttons: %s", qPrintable(buttons.join(", ")));
                return m_choices.isEmpty() ? int(KeepOpen) : m_choices.takeFirst();
            });
    }
    static QString savedLine(const QString &path)
    {
        return "Zoznam súťažiacich je uložený v súbore " + QDir::toNativeSeparators(path) + ".";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QApplication::setQuitOnLastWindowClosed(false);
        MessageBox::setHandler(
            [this](const QString &, const QString &text) { m_errors.append(text); });
        answerCloseQuestions();
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldDir);
        MessageBox::setHandler(nullptr);
        MessageBox::setChoiceHandler(nullptr);
    }

    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_clock = ManualClock();
        Clock::setInstance(&m_clock);
        m_errors.clear();
        m_choices.clear();
        m_questions.clear();
        m_dayQuestions.clear();
        m_replaceQuestions.clear();
        m_form = std::make_unique<TbForm>(1.0);
        m_form->game()->setStepTimer(&m_quick);
        form().InitTimer->stop();
        form().toolsPage()->BlinkSpeed->setValue(10);
        form().toolsPage()->EmptyDataCheck->setChecked(true);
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
        QCOMPARE(form().contestants()->rowCount(), 2);
        QCOMPARE(row(0), (QStringList{"1", "0", "123", "Eva Malá", "2B", "Gymnázium", "eva"}));
        QCOMPARE(row(1), (QStringList{"2", "0", "9", "Peter", "3A", "ZŠ", ""}));
        // The table shows them; the operator can correct what was
        // registered, not what the game gave (correctionsInTheTable).
        const QAbstractItemModel *shown = form().contestantsPage()->PersonTable->model();
        QCOMPARE(shown->rowCount(), 2);
        QCOMPARE(shown->index(1, 3).data().toString(), QString("Peter"));
        QCOMPARE(shown->index(0, 2).data().toString(), QString("123"));
        for (int c = 0; c < 7; ++c)
            QCOMPARE(bool(shown->flags(shown->index(0, c)) & Qt::ItemIsEditable), c >= 3);
        QCOMPARE(form().contestantsPage()->PersonTable->editTriggers(),
                 QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    }

    // The dialog asks before it replaces a file; a "no" leaves the dialog
    // open for another name or a cancel. The status log says where the list
    // went.
    void saveThroughTheDialog_data()
    {
        QTest::addColumn<bool>("existing");       // list.csv is there before
        QTest::addColumn<QStringList>("names");   // typed in turn; "" cancels
        QTest::addColumn<QStringList>("replies"); // to the replace question
        QTest::addColumn<QString>("written");     // the file saved; "" none

        QTest::newRow("new file") << false << QStringList{"list"} << QStringList{} << "list.csv";
        QTest::newRow("existing file, replaced")
            << true << QStringList{"list"} << QStringList{"replace"} << "list.csv";
        QTest::newRow("existing file kept, dialog cancelled")
            << true << QStringList{"list", ""} << QStringList{"keep"} << "";
        QTest::newRow("existing file kept, another name")
            << true << QStringList{"list.csv", "other"} << QStringList{"keep"} << "other.csv";
    }
    void saveThroughTheDialog()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, names);
        QFETCH(QStringList, replies);
        QFETCH(QString, written);

        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        const QByteArray old = "an older and longer list, or a question set\r\n";
        const QString path = m_dir.filePath("list.csv");
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

        answerSaveDialog([&](QFileDialog *dialog) {
            for (const QString &name : std::as_const(names)) {
                if (name.isEmpty())
                    dialog->reject();
                else if (acceptSaveDialog(dialog, name, replies))
                    break;
            }
        });
        QTest::mouseClick(form().toolsPage()->questions()->SaveBtn, Qt::LeftButton);
        QVERIFY(!form().contestantsPage()->MySaveDialog->isVisible());
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_replaceQuestions.size(), existing ? 1 : 0);
        if (existing)
            QVERIFY2(m_replaceQuestions.first().contains("list.csv"),
                     qPrintable(m_replaceQuestions.first()));

        const QStringList saved = log().filter("Zoznam súťažiacich");
        if (written.isEmpty()) {
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
            QCOMPARE(saved, QStringList{});
        } else {
            QCOMPARE(readAll(m_dir.filePath(written)), Header + EvaRow);
            QCOMPARE(saved, QStringList{savedLine(m_dir.filePath(written))});
        }
        if (existing && written != "list.csv")
            QCOMPARE(readAll(path), old);
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    void cancelledDialogWritesNothing()
    {
        answerSaveDialog([](QFileDialog *dialog) { dialog->reject(); });
        form().contestantsPage()->SaveBtnClick(form().toolsPage()->questions()->SaveBtn);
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
            // The folder goes away while the dialog is open (a stick pulled
            // out). The dialog watches the folder it shows, and Windows
            // removes no watched folder: it turns away first, and the name
            // is typed with its folder.
            dialog->setDirectory(m_dir.path());
            QVERIFY(QDir(m_dir.filePath("gone")).removeRecursively());
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        form().contestantsPage()->SaveBtnClick(form().toolsPage()->questions()->SaveBtn);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(m_errors.first()));
        QCOMPARE(log().filter("Zoznam súťažiacich"),
                 QStringList{"Zoznam súťažiacich sa nepodarilo uložiť: " + m_errors.first()});
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    // The session file sits among the lists under the same filter, and a
    // normal close removes it: a list saved there would be lost.
    void saveOntoTheSessionFileIsRefused()
    {
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        const QString session = m_dir.filePath("ZoznamZiakov_priebezny.csv");
        const QByteArray before = readAll(session);
        QCOMPARE(before, Header + EvaRow);

        QStringList replies{"replace"};
        answerSaveDialog([&](QFileDialog *dialog) {
            acceptSaveDialog(dialog, "ZoznamZiakov_priebezny.csv", replies);
        });
        form().contestantsPage()->SaveBtnClick(form().toolsPage()->questions()->SaveBtn);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(session)),
                 qPrintable(m_errors.first()));
        QCOMPARE(log().filter("Zoznam súťažiacich"),
                 QStringList{"Zoznam súťažiacich sa nepodarilo uložiť: " + m_errors.first()});
        QCOMPARE(readAll(session), before);

        QVERIFY(form().close());
        QCOMPARE(listFiles(), QStringList{FirstName});
        QCOMPARE(readAll(m_dir.filePath(FirstName)), Header + EvaRow);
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

    // After every game the whole table is on the disk in the session file;
    // the close writes the list and removes it.
    void sessionFileAfterEveryGame()
    {
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        QCOMPARE(readAll(m_dir.filePath(Session)), Header + EvaRow);
        playEmptyGame({"Peter", "ZŠ", "", "3A"}, 999);
        const QByteArray both = Header + EvaRow + "2;0;9;Peter;3A;ZŠ;\r\n";
        QCOMPARE(readAll(m_dir.filePath(Session)), both);

        QVERIFY(form().close());
        QCOMPARE(readAll(m_dir.filePath(FirstName)), both);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{FirstName});
    }

    // Test games and mistaken starts come out after a confirmation that
    // names them; the session file follows at once, the next save too, and
    // the other rows keep their numbers (a removed number is not given
    // again).
    void removeRows_data()
    {
        QTest::addColumn<QList<int>>("selected"); // rows, as clicked
        QTest::addColumn<QString>("how");         // "button", "key" or "menu"
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("named"); // the confirmation's row lines
        QTest::addColumn<QString>("left");      // the numbers of the rows left
        QTest::newRow("one row, with the button")
            << QList<int>{1} << "button" << true << QStringList{"č. 2: Test, 1 bod"} << "1 3 4 5";
        QTest::newRow("three rows, with the Delete key")
            << QList<int>{3, 0, 2} << "key" << true
            << QStringList{"č. 1: Eva Malá, 0 bodov", "č. 3: Ján, 2 body",
                           "č. 4: (bez mena), 5 bodov"}
            << "2 5";
        QTest::newRow("the last row, from the table's menu")
            << QList<int>{4} << "menu" << true << QStringList{"č. 5: <b>Ida</b> x, 11 bodov"}
            << "1 2 3 4";
        QTest::newRow("kept") << QList<int>{0, 1} << "button" << false
                              << QStringList{"č. 1: Eva Malá, 0 bodov", "č. 2: Test, 1 bod"}
                              << "1 2 3 4 5";
    }
    void removeRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, named);
        QFETCH(QString, left);
        const QList<QList<QString>> registered = {
            {"Eva Malá", "0"}, {"Test", "1"}, {"Ján", "2"}, {"", "5"}, {"<b>Ida</b>\nx", "11"}};
        for (const QList<QString> &r : registered) {
            ContestantRow row;
            row.name = r.at(0);
            row.points = r.at(1).toInt();
            row.contact = "kontakt";
            form().contestants()->appendRow(row);
        }
        QVERIFY(!form().contestantsPage()->BtnRemoveRows->isEnabled());
        QItemSelectionModel *selection = form().contestantsPage()->PersonTable->selectionModel();
        for (int r : selected)
            selection->select(form().contestantsPage()->PersonTable->model()->index(r, 3),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(form().contestantsPage()->BtnRemoveRows->isEnabled());

        QStringList asked;
        QList<QStringList> offered;
        MessageBox::setChoiceHandler(
            [&](const QString &, const QString &text, const QStringList &buttons) {
                asked << text;
                offered << buttons;
                return confirmed ? 1 : 0;
            });
        const auto closeQuestionsBack = qScopeGuard([this] { answerCloseQuestions(); });
        if (how == "button") {
            QTest::mouseClick(form().contestantsPage()->BtnRemoveRows, Qt::LeftButton);
        } else if (how == "key") {
            form().contestantsPage()->PersonTable->setFocus();
            QTest::keyClick(form().contestantsPage()->PersonTable, Qt::Key_Delete);
        } else {
            QAction *remove =
                form().contestantsPage()->PersonTable->findChild<QAction *>("RemoveRowsAction");
            QVERIFY(remove && form().contestantsPage()->PersonTable->actions().contains(remove));
            remove->trigger();
        }

        QCOMPARE(asked.size(), 1);
        QCOMPARE(offered.first(), (QStringList{"Ponechať", "Odstrániť"}));
        QStringList lines = asked.first().split('\n');
        QVERIFY2(lines.first().startsWith("Odstrániť zo zoznamu súťažiacich"),
                 qPrintable(lines.first()));
        QCOMPARE(lines.filter(QRegularExpression("^č\\. ")), named);

        QStringList numbers;
        for (int r = 0; r < form().contestants()->rowCount(); ++r)
            numbers << PersonRow(form(), r).first();
        QCOMPARE(numbers.join(' '), left);
        const QByteArray list = form().contestants()->listBytes();
        QCOMPARE(readAll(m_dir.filePath(Session)), list);
        if (confirmed)
            QVERIFY2(log().last().startsWith("Zo zoznamu súťažiacich "), qPrintable(log().last()));

        // The next game takes the next number after the highest ever given.
        playEmptyGame({"Nový", "ZŠ", "novy", "1A"}, 100);
        QCOMPARE(PersonRow(form(), form().contestants()->rowCount() - 1).first(), QString("6"));
        QVERIFY(form().close());
        const QByteArray saved = readAll(m_dir.filePath(FirstName));
        QCOMPARE(saved, form().contestants()->listBytes());
        QCOMPARE(saved.count("\r\n"), numbers.size() + 2);
        if (confirmed && selected.contains(1))
            QVERIFY(!saved.contains(";Test;"));
    }

    // A row's registration is corrected in the table: a double-click or F2
    // opens the cell, Enter takes the text, Esc leaves it; the number,
    // points and time open nothing. The session file follows at once, the
    // log names the change, and the ranking follows, its filters too.
    void correctionsInTheTable_data()
    {
        QTest::addColumn<bool>("doubleClick"); // else F2
        QTest::newRow("double-click") << true;
        QTest::newRow("F2") << false;
    }
    void correctionsInTheTable()
    {
        QFETCH(bool, doubleClick);
        playEmptyGame({"Eva Malá", "Z Hlboká 12", "eva", "5.A"}, 1000);
        playEmptyGame({"Ján", "ZŠ Hlboká 12", "jan", "5.A"}, 2000);
        form().BackPageControl->setCurrentIndex(TbForm::ContestantsTab);
        QTableView *table = form().contestantsPage()->PersonTable;
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // The cell's editor, or null when the cell does not open.
        auto open = [&](int row, int column) -> QLineEdit * {
            const QModelIndex cell = table->model()->index(row, column);
            if (doubleClick) {
                // As a hand does it: the first click, then the second one.
                const QPoint at = table->visualRect(cell).center();
                QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            } else {
                table->setCurrentIndex(cell);
                table->setFocus();
                QTest::keyClick(table, Qt::Key_F2);
            }
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return editor && table->isAncestorOf(editor) ? editor : nullptr;
        };

        QLineEdit *editor = open(0, 5);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("Z Hlboká 12"));
        editor->selectAll();
        // Typed as a keyboard types letters with diacritics.
        for (const QChar c : QString("ZŠ Hlboká 12"))
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_A, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the text once the key is handled.
        QTRY_COMPARE(row(0),
                     (QStringList{"1", "0", "10", "Eva Malá", "5.A", "ZŠ Hlboká 12", "eva"}));
        const QByteArray list = form().contestants()->listBytes();
        QVERIFY(list.contains("\r\n1;0;10;\"Eva Malá\";5.A;\"ZŠ Hlboká 12\";eva\r\n"));
        QCOMPARE(readAll(m_dir.filePath(Session)), list);
        QCOMPARE(log().last(), QString("Oprava v riadku č. 1: Škola „Z Hlboká 12“ na "
                                       "„ZŠ Hlboká 12“."));
        // One school now, both pupils in its ranking.
        RankingPanel *ranking = form().rankingPage();
        QCOMPARE(ComboEntries(ranking->schoolFilter()),
                 (QStringList{"Všetky školy", "ZŠ Hlboká 12"}));
        ranking->schoolFilter()->setCurrentIndex(1);
        QCOMPARE(ranking->ranking()->rowCount(), 2);

        // Esc leaves the text as it was.
        QPointer<QLineEdit> escaped = open(1, 3);
        QVERIFY(escaped);
        QTest::keyClicks(escaped, "x");
        QTest::keyClick(escaped, Qt::Key_Escape);
        QTRY_VERIFY(!escaped || !escaped->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(row(1).at(3), QString("Ján"));
        QCOMPARE(readAll(m_dir.filePath(Session)), list);
        // What the game gave stays as it gave it.
        for (int column : {0, 1, 2})
            QVERIFY2(!open(1, column), qPrintable(QString::number(column)));
        QCOMPARE(row(1), (QStringList{"2", "0", "20", "Ján", "5.A", "ZŠ Hlboká 12", "jan"}));
        QVERIFY(form().close());
        QCOMPARE(readAll(m_dir.filePath(FirstName)), list);
    }

    // The real confirmation shows a name typed with markup as it was typed,
    // and keeps the row unless the operator picks "Odstrániť".
    void removalConfirmationShowsTextAsTyped()
    {
        ContestantRow row;
        row.name = "<b>Ida</b> <a href=\"http://x\">klik</a>";
        form().contestants()->appendRow(row);
        form().contestantsPage()->PersonTable->selectRow(0);
        MessageBox::setChoiceHandler(nullptr);
        const auto closeQuestionsBack = qScopeGuard([this] { answerCloseQuestions(); });
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            TRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            shown = box->text();
            format = box->textFormat();
            QCOMPARE(box->defaultButton()->text(), QString("Ponechať"));
            box->defaultButton()->click();
        });
        QTest::mouseClick(form().contestantsPage()->BtnRemoveRows, Qt::LeftButton);
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(shown.contains("č. 1: <b>Ida</b> <a href=\"http://x\">klik</a>, 0 bodov"),
                 qPrintable(shown));
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    // A close during the pauses after the result: the game's row is in the
    // list file, and is added only once.
    void closeDuringTheEndPauses_data()
    {
        QTest::addColumn<bool>("finalPause");
        QTest::newRow("end-signal pause") << false;
        QTest::newRow("final pause") << true;
    }
    void closeDuringTheEndPauses()
    {
        QFETCH(bool, finalPause);
        int closes = 0;
        bool closed = false;
        auto closeSoon = [&] {
            if (closes++ == 0)
                QTimer::singleShot(0, this, [&] { closed = form().close(); });
        };
        if (finalPause) {
            // The result lines are the last thing before the final pause.
            QPlainTextEdit *log = form().toolsPage()->StatusText;
            connect(log, &QPlainTextEdit::textChanged, log, [log, closeSoon] {
                if (log->toPlainText().contains("Čas: "))
                    closeSoon();
            });
        } else {
            connect(form().station()->boardSignals(), &BoardSignals::given, this,
                    [closeSoon](int signal) {
                        if (signal == 3)
                            closeSoon();
                    });
        }
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        QVERIFY(closed);
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(listFiles(), QStringList{FirstName});
        QCOMPARE(readAll(m_dir.filePath(FirstName)), Header + EvaRow);
        QVERIFY(!QFile::exists(m_dir.filePath(Session)));
    }

    // A folder that cannot be written at close: the operator is told the
    // file and the reason, and picks: save the list elsewhere, keep the
    // window open, or close without it. Nothing else closes the window.
    void listCannotBeWrittenAtClose_data()
    {
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QStringList>("saveAs"); // answers to the save dialog; "" cancels
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("savedElsewhere");

        QTest::newRow("keep the window open")
            << QList<int>{KeepOpen} << QStringList{} << false << false;
        QTest::newRow("save elsewhere")
            << QList<int>{SaveElsewhere} << QStringList{"usb/list.csv"} << true << true;
        QTest::newRow("save dialog cancelled, then keep open")
            << QList<int>{SaveElsewhere, KeepOpen} << QStringList{""} << false << false;
        QTest::newRow("elsewhere fails too, then elsewhere again")
            << QList<int>{SaveElsewhere, SaveElsewhere} << QStringList{"gone/list.csv", "usb/list"}
            << true << true;
        QTest::newRow("close without the list")
            << QList<int>{CloseWithoutList} << QStringList{} << true << false;
    }
    void listCannotBeWrittenAtClose()
    {
        QFETCH(QList<int>, choices);
        QFETCH(QStringList, saveAs);
        QFETCH(bool, closes);
        QFETCH(bool, savedElsewhere);

        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir("usb"));
        QVERIFY(QDir(elsewhere.path()).mkdir("gone"));
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        // Even root cannot create files in a folder that no longer exists.
#ifdef Q_OS_WIN
        QSKIP("Windows removes no running program's current folder; Wine cannot take it away "
              "otherwise (no junctions, no substituted drives)");
#endif
        QVERIFY(QDir(m_dir.path()).removeRecursively());

        m_choices = choices;
        std::function<void()> answerNext = [&] {
            if (saveAs.isEmpty())
                return;
            const QString name = saveAs.takeFirst();
            answerSaveDialog([&, name](QFileDialog *dialog) {
                if (name.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->setDirectory(elsewhere.path());
                    dialog->selectFile(elsewhere.filePath(name));
                    // A folder that goes away while the dialog is open.
                    if (name.startsWith("gone/"))
                        QVERIFY(QDir(elsewhere.filePath("gone")).removeRecursively());
                    static_cast<QDialog *>(dialog)->accept();
                }
                answerNext();
            });
        };
        answerNext();

        QCOMPARE(form().close(), closes);
        QCOMPARE(form().isVisible(), !closes);
        QCOMPARE(m_questions.size(), choices.size());
        QVERIFY2(m_questions.first().startsWith("Zoznam súťažiacich sa nepodarilo uložiť.\n\n"
                                                "Súbor „" +
                                                FirstName + "“ sa nepodarilo vytvoriť: "),
                 qPrintable(m_questions.first()));
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(form().contestants()->rowCount(), 1);
        // Each failed save in the status log with its reason, as the
        // question gave it, and the save that went through with its path.
        QStringList lines;
        for (const QString &question : std::as_const(m_questions))
            lines << "Zoznam súťažiacich sa nepodarilo uložiť: " + question.section("\n\n", 1, 1);
        lines.removeDuplicates();
        if (savedElsewhere)
            lines << savedLine(elsewhere.filePath("usb/list.csv"));
        QCOMPARE(log().filter("Zoznam súťažiacich"), lines);
        if (savedElsewhere)
            QCOMPARE(readAll(elsewhere.filePath("usb/list.csv")), Header + EvaRow);
        else
            QVERIFY(!QFile::exists(elsewhere.filePath("usb/list.csv")));
        if (choices.size() > 1 && choices.at(1) == SaveElsewhere && savedElsewhere)
            QVERIFY2(m_questions.at(1).contains(
                         QDir::toNativeSeparators(elsewhere.filePath("gone/list.csv"))),
                     qPrintable(m_questions.at(1)));
        if (closes)
            return;

        // The window stays open with its table; the next close tries again
        // under a new name, and goes through once the folder can be written.
        m_clock.local = m_clock.local.addMSecs(1);
        QVERIFY(!form().close());
        QVERIFY2(m_questions.last().contains("ZoznamZiakov_9278029447274788111.csv"),
                 qPrintable(m_questions.last()));
        QVERIFY(QDir().mkpath(m_dir.path()));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const int asked = m_questions.size();
        QVERIFY(form().close());
        QCOMPARE(m_questions.size(), asked);
        QCOMPARE(listFiles(), QStringList{"ZoznamZiakov_9278029447274788111.csv"});
        QCOMPARE(readAll(m_dir.filePath(listFiles().first())), Header + EvaRow);
    }

    // Saving elsewhere at close asks before it replaces a file as well; a
    // "no" and a cancel write nothing, and the window stays open.
    void saveElsewhereAtCloseAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void saveElsewhereAtCloseAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath("old.csv");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
#ifdef Q_OS_WIN
        QSKIP("Windows removes no running program's current folder; Wine cannot take it away "
              "otherwise (no junctions, no substituted drives)");
#endif
        QVERIFY(QDir(m_dir.path()).removeRecursively());

        m_choices = {SaveElsewhere, KeepOpen};
        answerSaveDialog([&](QFileDialog *dialog) {
            QStringList replies{replace ? "replace" : "keep"};
            if (!acceptSaveDialog(dialog, path, replies))
                dialog->reject();
        });
        QCOMPARE(form().close(), replace);
        QCOMPARE(m_replaceQuestions.size(), 1);
        QCOMPARE(m_questions.size(), replace ? 1 : 2);
        QCOMPARE(readAll(path), replace ? Header + EvaRow : QByteArray("old"));
        QCOMPARE(log().contains(savedLine(path)), replace);
    }

    // A close without the list keeps the session file, and the next start
    // keeps it as a list file and says so.
    void closeWithoutListKeepsSessionForNextStart()
    {
        ScratchFs fs(m_dir.filePath("day"), 1 << 20);
        if (!fs.problem().isEmpty())
            QSKIP(qPrintable(fs.problem()));
        QVERIFY(QDir::setCurrent(fs.path()));
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        // The disk fills up during the day.
        QVERIFY(fs.fillLeaving(0));

        m_choices = {CloseWithoutList};
        QVERIFY(form().close());
        QCOMPARE(m_questions.size(), 1);
        // Every row is in the session file: the question says so.
        QVERIFY2(m_questions.first().contains(
                     QDir::toNativeSeparators(QDir(fs.path()).filePath(Session))),
                 qPrintable(m_questions.first()));
        m_form.reset();
        QVERIFY(QFile::remove(QDir(fs.path()).filePath(".filler")));
        QCOMPARE(readAll(QDir(fs.path()).filePath(Session)), Header + EvaRow);

        // The next run.
        m_form = std::make_unique<TbForm>(1.0);
        m_form->game()->setStepTimer(&m_quick);
        form().InitTimer->stop();
        form().toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        form().InitTimerTimer(form().InitTimer);
        const QStringList names =
            QDir(fs.path()).entryList({"ZoznamZiakov_*.csv"}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 1);
        QVERIFY2(QRegularExpression("^ZoznamZiakov_\\d+\\.csv$").match(names.first()).hasMatch(),
                 qPrintable(names.first()));
        QCOMPARE(readAll(QDir(fs.path()).filePath(names.first())), Header + EvaRow);
        QVERIFY(form().toolsPage()->StatusText->toPlainText().contains(
            "Zoznam súťažiacich z behu, ktorý nebol riadne ukončený, je uložený v súbore " +
            names.first() + "."));
        // The operator was asked whether that day goes on; no, so the table
        // starts empty.
        QCOMPARE(m_dayQuestions.size(), 1);
        QVERIFY(m_dayQuestions.first().contains(names.first() + "\n(počet súťažiacich: 1)"));
        QCOMPARE(form().contestants()->rowCount(), 0);
        m_form.reset();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // A session file that cannot be written or kept stays in sight on the
    // registration page, where the operator looks before every game (each
    // game clears the status log), until it works again.
    void sessionFaultShownOnRegistrationPage()
    {
        ScratchFs fs(m_dir.filePath("day"), 1 << 20);
        if (!fs.problem().isEmpty())
            QSKIP(qPrintable(fs.problem()));
        {
            QFile left(QDir(fs.path()).filePath(Session));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(Header + EvaRow);
        }
        QVERIFY(fs.makeReadOnly());
        QVERIFY(QDir::setCurrent(fs.path()));
        startAnew();
        QLabel *warning = form().findChild<QLabel *>("SessionWarning");
        QVERIFY(warning);
        QCOMPARE(warning->parentWidget(), form().registrationPage()->Panel4);
        QVERIFY(warning->isVisibleTo(form().registrationPage()));
        QVERIFY2(warning->text().contains("ZoznamZiakov_priebezny.csv z behu, ktorý nebol riadne "
                                          "ukončený, sa nepodarilo uložiť ako zoznam: ") &&
                     warning->text().contains("Read-only"),
                 qPrintable(warning->text()));

        playEmptyGame({"Peter", "ZŠ", "", "3A"}, 999);
        QVERIFY(warning->isVisibleTo(form().registrationPage()));
        QCOMPARE(warning->text().split('\n').size(), 2);
        QVERIFY2(warning->text().startsWith("Priebežný zoznam súťažiacich sa nepodarilo uložiť: "),
                 qPrintable(warning->text()));

        QVERIFY(fs.makeWritable());
        playEmptyGame({"Ján", "ZŠ", "jan", "1A"}, 555);
        QVERIFY(!warning->isVisibleTo(form().registrationPage()));
        QCOMPARE(warning->text(), QString());
        const QStringList lists =
            QDir(fs.path()).entryList({"ZoznamZiakov_*.csv"}, QDir::Files, QDir::Name);
        QCOMPARE(lists.size(), 2);
        const QString kept = lists.first() == Session ? lists.last() : lists.first();
        QCOMPARE(readAll(QDir(fs.path()).filePath(kept)), Header + EvaRow);
        QVERIFY(log().contains("Zoznam súťažiacich z behu, ktorý nebol riadne ukončený, je uložený "
                               "v súbore " +
                               kept + "."));
        QCOMPARE(readAll(QDir(fs.path()).filePath(Session)).count("\r\n"), 3);
        m_form.reset();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // Pipes under the session file's and the lock's names neither stop the
    // start-up nor pass for a left list; the session goes to the next slot.
    void pipesDoNotStopTheStart()
    {
#ifndef Q_OS_UNIX
        QSKIP("named pipes in a folder are POSIX's");
#else
        for (const QString &name : {Session, QString("ZoznamZiakov_priebezny.lock")})
            QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(name)).constData(), 0666), 0);
        startAnew();
        const QStringList lines = log();
        QCOMPARE(lines.filter("stanica ho nechá tak").size(), 2);
        QCOMPARE(lines.filter("nebol riadne ukončený").size(), 0);
        playEmptyGame({"Eva Malá", "Gymnázium", "eva", "2B"}, 12345);
        QCOMPARE(readAll(m_dir.filePath("ZoznamZiakov_priebezny_2.csv")), Header + EvaRow);
        QVERIFY(!form().registrationPage()->SessionWarning->isVisibleTo(form().registrationPage()));
#endif
    }

    // A session file that cannot be written is reported in the status log
    // with its file and reason, and the log says when it is saved again.
    void sessionFileFailureIsReported()
    {
        playEmptyGame({"a", "b", "c", "d"}, 0);
        // Even root can create no file in a folder that is gone. Windows
        // removes no running program's current folder; there the session
        // file is held open as a spreadsheet holds what it shows, and no
        // rename replaces a file open without leave to delete it.
        QFile held(m_dir.filePath(Session));
#ifdef Q_OS_WIN
        QVERIFY(held.open(QIODevice::ReadOnly));
#else
        QVERIFY(QDir(m_dir.path()).removeRecursively());
#endif
        playEmptyGame({"e", "f", "g", "h"}, 0);
#ifdef Q_OS_WIN
        const QString failure = "Priebežný zoznam súťažiacich sa nepodarilo uložiť: Súbor „" +
                                QDir::toNativeSeparators(m_dir.filePath(Session)) +
                                "“ sa teraz nedá nahradiť: súbor má otvorený iný program";
#else
        const QString failure = "Priebežný zoznam súťažiacich sa nepodarilo uložiť: Súbor „" +
                                QDir::toNativeSeparators(m_dir.filePath(Session)) +
                                "“ sa nepodarilo vytvoriť: ";
#endif
        QStringList log = form().toolsPage()->StatusText->toPlainText().split('\n');
        QCOMPARE(log.filter(failure).size(), 1);
        // Each game clears the log; while the fault lasts its line comes back.
        playEmptyGame({"i", "j", "k", "l"}, 0);
        log = form().toolsPage()->StatusText->toPlainText().split('\n');
        QCOMPARE(log.filter(failure).size(), 1);

#ifdef Q_OS_WIN
        held.close();
#else
        QVERIFY(QDir().mkpath(m_dir.path()));
#endif
        playEmptyGame({"m", "n", "o", "p"}, 0);
        log = form().toolsPage()->StatusText->toPlainText().split('\n');
        QVERIFY2(log.contains("Priebežný zoznam súťažiacich je znova uložený v súbore " +
                              QDir::toNativeSeparators(m_dir.filePath(Session)) + "."),
                 qPrintable(log.join('\n')));
        QCOMPARE(readAll(m_dir.filePath(Session)).count("\r\n"), 5);
    }
};

QTEST_MAIN(TestTbFormContestants)
#include "tst_tbform_contestants.moc"
