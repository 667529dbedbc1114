/*
 * Drives the question-set controls of a real TbForm and compares what they leave behind in the
 * station's slots, the check list, the question table, the log and the files on disk. A test
 * writes small CSV files into a working folder of its own, then loads them by a direct
 * LoadQuestionSet call, by the start-up sequence or through a dialog. The dialogs are modal and
 * hold up the call that opens them, so their answers have to be arranged first: answerDialog and
 * whenShown leave timers that fire inside the dialog's own event loop, and answerChoices puts
 * handlers in place of the message boxes. init() builds a fresh form with its start-up timer
 * stopped, and cleanup() takes down the form, the handlers and the timers, so that nothing set up
 * for one test reaches the next.
 */
#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/questiontablefiller.h"
#include "app/tbform.h"
#include "questioneditor/importpreviewdialog.h"
#include "questioneditor/questioneditordialog.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "questions/questionfile.h"
#include "questions/questionsetmodel.h"
#include "station/station.h"
#include "tests/app/formtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

// Question sets through the window: loading, the check list with its ticks,
// the question table, the open dialog and the start-up scan.
class TestTbFormQuestions : public QObject
{
    Q_OBJECT

private:
    // Gives the name back so that a call can stand directly as the argument of LoadQuestionSet. A
    // relative name lands in the current folder, which init() has set for the test. A failure ends
    // the program through qFatal, because QVERIFY contains a plain return and does not compile in
    // a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }
    QStringList log() const
    {
        // The log is read from the widget itself, so the tests compare the lines as the operator
        // sees them.
        const QString text = m_form->toolsPage()->StatusText->toPlainText();
        // Splitting an empty text gives a list with one empty string. Without this case
        // log().isEmpty() could not hold after a clear, and the tests that count lines would count
        // one too many.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Answers the next open dialog (the import's with forImport) from
    // inside its own event loop.
    void answerDialog(const std::function<void(QFileDialog *)> &answer, bool forImport = false)
    {
        // The zero timer fires when an event loop next runs, which is the dialog's own once the
        // caller opens it. So answerDialog comes before the click, and the lambda copies its
        // arguments because this function has returned by then.
        QTimer::singleShot(0, this, [this, answer, forImport] {
            // The member is read when the timer fires, not when the answer is arranged: the import
            // dialog may not have been made yet at that earlier moment, as the isMade() check in
            // fullTable shows.
            QFileDialog *dialog =
                forImport ? questions()->MyImportDialog : questions()->MyOpenDialog;
            // QTRY_VERIFY keeps handling events while it waits. When it gives up it returns from
            // this lambda alone, so the answer is then not run.
            QTRY_VERIFY(dialog->isVisible());
            answer(dialog);
        });
    }
    // As the operator does it: once the dialog is active, the name typed
    // into its name box, which has the focus. The dialog keeps the file
    // chosen last selected; typing into the focused box replaces it.
    static void chooseFile(QFileDialog *dialog, const QString &path)
    {
        // The object name belongs to the name box of the file dialog that Qt draws with its own
        // widgets. A dialog drawn by the platform has no such child, and the check below would
        // then fail.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, path);
        // Return accepts the dialog, which ends its event loop and lets the button's handler go on
        // with the chosen file.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void runStartUp()
    {
        // No board: the port search finds nothing.
        m_form->toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        // init() stopped the timer, so its handler is called by hand and the whole sequence runs
        // at a moment the test knows. The port search writes its line to the log before the
        // question files have theirs, hence the offset of one in tests that go through the lines.
        m_form->InitTimerTimer(m_form->InitTimer);
    }
    // Asks the list's style where it draws the box instead of assuming a size, so that clicks hit
    // it under different styles and fonts. The row's rectangle is in the viewport's coordinates,
    // and so is the result; clicks must therefore be sent to the viewport.
    QPoint tickBoxCentre(int row)
    {
        QListWidget *list = questions()->QuestionCheckList;
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(list->item(row));
        // The style lays out the parts that are named here. Without HasCheckIndicator it reserves
        // no room for the box, and the centre returned would not be one to click on.
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list->item(row)->text();
        const QStyle *style = list->style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    }

    // Runs act on the modal dialog of that type and name once it shows,
    // from inside its own event loop; the dialog is closed after act if it
    // is still open, so that a failed check cannot leave it waiting. The
    // look does not wait: it may come while another dialog is closing.
    template <typename T> void whenShown(const char *name, std::function<void(T *)> act)
    {
        // The timer looks again every 10 ms until the dialog is there, since it may be opened much
        // later than this call, for instance after a file dialog has closed. It belongs to the
        // test object and is also kept in m_timers, so that cleanup() can end one whose dialog
        // never came.
        auto *timer = new QTimer(this);
        m_timers.append(timer);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, name, act] {
            // The dialog is found by type and object name among the form's descendants. A guarded
            // pointer holds it, because act may close the dialog and have it destroyed; the
            // pointer then reads null in the check after act.
            const QPointer<T> dialog = m_form->findChild<T *>(QLatin1String(name));
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before act runs, not after: act handles events itself, through QTRY checks
            // or further dialogs, and a timer still running would start act a second time inside
            // the first.
            timer->stop();
            act(dialog);
            if (dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        timer->start();
    }
    // Answers every question box with the button of that caption and keeps
    // the texts asked.
    void answerChoices(const QString &caption)
    {
        // The handler returns the position of the caption among the box's buttons, and -1 when no
        // button bears it. It must be set before the step that asks. A second call replaces the
        // first, which editorAsksBeforeReplacing uses to answer two questions differently.
        MessageBox::setChoiceHandler(
            [this, caption](const QString &, const QString &text, const QStringList &buttons) {
                m_asked << text;
                return int(buttons.indexOf(caption));
            });
        // Plain messages go into the same list with "!" in front, so a test can tell a notice from
        // a question and still see the order in which they came.
        MessageBox::setHandler([this](const QString &, const QString &text) {
            m_asked << QStringLiteral("!") + text;
        });
    }
    // Typed key by key; letters outside ASCII as keys that carry them.
    static void typeText(QWidget *widget, const QString &text)
    {
        // The text goes through one UTF-16 unit at a time. In "nová" the first three letters go
        // out as ordinary key clicks, while "á" (U+00E1) is not below 0x80 and is sent as an
        // unknown key that carries the letter as its text, which is what a line edit inserts.
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(widget, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    // A file that cannot be opened gives the same empty result as an empty file. The callers
    // compare with bytes that are not empty, so a missing file fails their check as well.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Holds the folders of the tests and is removed together with this object, after the last of
    // them has run.
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TbForm> m_form;
    // The question sets' controls on the tools page of m_form.
    QuestionSetsPanel *questions() const { return m_form->toolsPage()->questions(); }
    // What the message boxes said, in order, as answerChoices recorded it. Tests that go on to a
    // second question clear it in between, so that the next comparison starts from nothing.
    QStringList m_asked;
    // The timers made by whenShown, stopped or still looking. They are children of the test
    // object, which outlives the single test, so they would pile up if cleanup() did not delete
    // them.
    QList<QPointer<QTimer>> m_timers;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
    }
    // Leaves the temporary folder before m_dir removes it. Some systems refuse to delete a folder
    // that is a process's current one.
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }
    void init()
    {
        // Each test in its own empty working directory, with a fresh table.
        QVERIFY(EnterFolderOfThisTest(m_dir));
        // A new form has empty slots and an empty list, which the slot numbers written into the
        // tests rely on: the first load goes to slot 0.
        m_form = std::make_unique<TbForm>(1.0);
        // Left running, the timer would start the start-up sequence in whatever event loop came
        // next, and its scan would load the test's files into slots the test means to fill itself.
        m_form->InitTimer->stop();
        // Takes away whatever the form wrote while it was built, so the tests can count log lines
        // from zero.
        m_form->toolsPage()->StatusText->clear();
    }
    void cleanup()
    {
        // The form goes while the message handlers are still set, so a question raised during its
        // end still meets the test's handler.
        m_form.reset();
        MessageBox::setHandler(nullptr);
        MessageBox::setChoiceHandler(nullptr);
        m_asked.clear();
        // A timer whose dialog never showed would otherwise go on looking, find a dialog of that
        // name in the next test's form and run the wrong act on it.
        qDeleteAll(m_timers);
        m_timers.clear();
    }

    void loadSet_data();
    void loadSet();
    void unreadableFile_data();
    void unreadableFile();
    void sameFileTwice();
    void ticksAndTheirLogLines();
    void tickFromCodeLogsNothing();
    void questionTable();
    void longSetFilledAsItScrolls();
    void openDialog();
    void openDialogCancelled();
    void startUpScanGoesOnAfterBadFile();
    void oversizedFileAndManyEmptyLines();
    void dialogDuringScan();
    void scanDuringDialog();
    void fullTable();
    void slotThatIsNotTheNextFree();
    void mistakesShownAndNotTicked_data();
    void mistakesShownAndNotTicked();
    void validSetsReadAsBefore_data();
    void validSetsReadAsBefore();
    void importSpreadsheetExport();
    void importNeverReplaces();
    void editLoadedSet();
    void editorAsksBeforeReplacing();
    void newSetFromTemplate();
    void editorRefusesWhatWouldNotLoad();
    void removeFromTheList_data();
    void removeFromTheList();
};

// The rows pin down three things: what is refused, which is a file with fewer than two lines; what
// loads although something is wrong in it; and which sets start ticked. The name is compared as
// raw bytes, so letters that are not valid UTF-8 must come through unchanged.
void TestTbFormQuestions::loadSet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("name");
    // The lines of the set with the title among them, so one question under a title gives 2.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ticked"); // no mistake found in it

    QTest::newRow("two lines") << QByteArray("Zvieratá;x;y\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n")
                               << true << QByteArray("Zvieratá") << 2 << true;
    QTest::newRow("title without semicolon")
        << QByteArray("Môj okruh\nq;a;b;c;d;1") << true << QByteArray("Môj okruh") << 2 << true;
    // The name is what stands before the first semicolon. Here that is nothing, which is neither a
    // reason to refuse the file nor a mistake that takes the tick away.
    QTest::newRow("empty name") << QByteArray(";x\nq;a;b;c;d;1\n") << true << QByteArray() << 2
                                << true;
    // Loaded as always; a set with a mistake is only not ticked.
    QTest::newRow("empty lines are no questions")
        << QByteArray("N\n\n\n") << true << QByteArray("N") << 3 << false;
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    // After the mark, two bytes at a time with the low one first, come N, U+013E, a line break and
    // q: a title and one line. That line has a single field, so the set loads unticked.
    QTest::newRow("UTF-16 with mark") << QByteArray("\xFF\xFE\x4E\x00\x3E\x01\x0A\x00\x71\x00", 10)
                                      << true << QByteArray("Nľ") << 2 << false;
    // The question in this row is complete; the name alone, with its two bytes that are not UTF-8,
    // keeps the set from being ticked.
    QTest::newRow("invalid UTF-8 name kept") << QByteArray("N\xE1zov\xFF;x\nq;a;b;c;d;1\n") << true
                                             << QByteArray("N\xE1zov\xFF") << 2 << false;
    // A carriage return on its own ends a line just as a line feed does: three bytes, two bytes
    // and one byte make the count of 3.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\r\x80\xFF\n\xC0", 8) << true
                            << QByteArray("\x00\x01\x02", 3) << 3 << false;
    // The break after the title ends that line and does not begin a second one, so there is one
    // line with nothing to ask and the file is refused. "N" followed by three breaks has two empty
    // lines after its title and is accepted.
    QTest::newRow("title only") << QByteArray("Názov;x\r\n") << false << QByteArray() << 0 << false;
    QTest::newRow("title only without break")
        << QByteArray("Názov") << false << QByteArray() << 0 << false;
    QTest::newRow("empty file") << QByteArray() << false << QByteArray() << 0 << false;
    QTest::newRow("one line break") << QByteArray("\r\n") << false << QByteArray() << 0 << false;
}

void TestTbFormQuestions::loadSet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, name);
    QFETCH(int, count);
    QFETCH(bool, ticked);

    // The letter outside ASCII in the file name takes the name through the file system, the slot
    // and the log, and it has to come back the same.
    const QString file = write(QStringLiteral("question_ä.csv"), bytes);
    QCOMPARE(questions()->LoadQuestionSet(file, 0), accepted);

    const pQuestion &set = m_form->station()->questionSets()[0];
    if (accepted) {
        // The log shows the name decoded as UTF-8, with replacement characters for invalid bytes,
        // while the slot keeps the bytes themselves. That is why the expected line is built with
        // fromUtf8 and set.Name is compared raw.
        const QString loaded = QStringLiteral("Načítanie otázok \"") + QString::fromUtf8(name) +
                               QStringLiteral("\" zo súboru ") + file;
        // A set without mistakes has exactly one line in the log. One with mistakes gets further
        // lines after it, so there just the first is compared; mistakesShownAndNotTicked looks at
        // the others.
        if (ticked)
            QCOMPARE(log(), QStringList{loaded});
        else
            QCOMPARE(log().first(), loaded);
        QCOMPARE(questions()->QuestionCheckList->count(), 1);
        QCOMPARE(questions()->QuestionCheckList->item(0)->checkState(),
                 ticked ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(set.Name, name);
        QCOMPARE(set.FileName, file);
        QCOMPARE(set.Count, count);
        QCOMPARE(set.Pointer, 1);
        QCOMPARE(set.Checked, ticked);
    } else {
        QCOMPARE(log(),
                 QStringList{QStringLiteral("Súbor ") + file + QStringLiteral(" bude ignorovaný")});
        // A refused file must not leave an entry behind, or the rows of the list would no longer
        // match the slots.
        QCOMPARE(questions()->QuestionCheckList->count(), 0);
    }
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::unreadableFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("makeDir");
    QTest::addColumn<bool>("makeFifo");

    QTest::newRow("missing") << QStringLiteral("question_missing.csv") << false << false;
    QTest::newRow("directory") << QStringLiteral("question_dir.csv") << true << false;
#ifdef Q_OS_UNIX
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here.
    // So the row shows two things: the file is refused, and the load comes back at all.
    QTest::newRow("pipe") << QStringLiteral("question_pipe.csv") << false << true;
#endif
}

// A file that cannot be read gets other words in the log than one that was read and holds too
// little: "sa nepodarilo prečítať" with a reason, against "bude ignorovaný" in loadSet.
void TestTbFormQuestions::unreadableFile()
{
    QFETCH(QString, file);
    QFETCH(bool, makeDir);
    QFETCH(bool, makeFifo);
    if (makeDir)
        QVERIFY(QDir().mkdir(file));
#ifdef Q_OS_UNIX
    // The mode lets the owner read and write, so the refusal comes from the kind of file and not
    // from missing rights.
    if (makeFifo)
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#else
    Q_UNUSED(makeFifo);
#endif

    QVERIFY(!questions()->LoadQuestionSet(file, 0));
    const QStringList lines = log();
    QCOMPARE(lines.size(), 1);
    const QString start =
        QStringLiteral("Súbor ") + file + QStringLiteral(" sa nepodarilo prečítať: ");
    QVERIFY2(lines.first().startsWith(start), qPrintable(lines.first()));
    QVERIFY(lines.first().size() > start.size()); // the system's reason follows
    QCOMPARE(questions()->QuestionCheckList->count(), 0);
    VerifyQuestionSlots(*m_form);

    // The slot is still free for the next file.
    QVERIFY(questions()->LoadQuestionSet(write("question_ok.csv", "A\nq;a;b;c;d;1\n"), 0));
    VerifyQuestionSlots(*m_form);
}

// Loading a file a second time is no mistake: it takes the next slot as a set of its own, with an
// entry of the same text. The row number is then the one thing that tells the two apart in the
// list.
void TestTbFormQuestions::sameFileTwice()
{
    const QString file = write("question_z.csv", "Zvieratá\nq1;a;b;c;d;1\nq2;a;b;c;d;2\n");
    QVERIFY(questions()->LoadQuestionSet(file, 0));
    QVERIFY(questions()->LoadQuestionSet(file, 1));
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    QCOMPARE(questions()->QuestionCheckList->item(0)->text(), QStringLiteral("Zvieratá"));
    QCOMPARE(questions()->QuestionCheckList->item(1)->text(), QStringLiteral("Zvieratá"));
    VerifyQuestionSlots(*m_form);

    // Each has its own position, its own lines and its own tick.
    m_form->station()->questionSets()[0].Pointer = 2;
    // The position was moved in slot 0 alone. Were the two slots to share one set, slot 1 would
    // show 2 here.
    QCOMPARE(m_form->station()->questionSets()[1].Pointer, 1);
    QCOMPARE(m_form->station()->questionSets()[0].Strings.toList(),
             m_form->station()->questionSets()[1].Strings.toList());
    QCOMPARE(m_form->station()->questionSets()[1].Strings.at(1), QByteArray("q1;a;b;c;d;1"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    questions()->QuestionCheckList->setCurrentRow(1);
    // Space toggles the tick of the current entry, so the row has to be made current first. The
    // checks after it make sure that the entry with the same name keeps its tick.
    QTest::keyClick(questions()->QuestionCheckList, Qt::Key_Space);
    QVERIFY(!m_form->station()->questionSets()[1].Checked);
    QVERIFY(m_form->station()->questionSets()[0].Checked);
    QCOMPARE(questions()->QuestionCheckList->item(0)->checkState(), Qt::Checked);
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::ticksAndTheirLogLines()
{
    QVERIFY(questions()->LoadQuestionSet(write("question_a.csv", "Prvý\nq;a;b;c;d;1\n"), 0));
    QVERIFY(questions()->LoadQuestionSet(write("question_b.csv", "Druhý\nq;a;b;c;d;1\n"), 1));
    // The list has to be on the visible page of a shown window before it is clicked, because the
    // click points are worked out from its laid-out rows.
    m_form->BackPageControl->setCurrentIndex(TbForm::ToolsTab);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Drops the two lines written by the loads, so that the comparisons below see nothing but the
    // lines about ticks.
    m_form->toolsPage()->StatusText->clear();

    // A click on the second entry's box: it becomes current and unticked.
    QListWidget *list = questions()->QuestionCheckList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tickBoxCentre(1));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(!m_form->station()->questionSets()[1].Checked);
    QVERIFY(m_form->station()->questionSets()[0].Checked);
    QCOMPARE(log(), QStringList{QStringLiteral("Kniznica Druhý sa nepoužíva.")});

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tickBoxCentre(1));
    QVERIFY(m_form->station()->questionSets()[1].Checked);
    // The log is added to and not rewritten: the line of the first click stays above that of the
    // second.
    QCOMPARE(log(), (QStringList{QStringLiteral("Kniznica Druhý sa nepoužíva."),
                                 QStringLiteral("Kniznica Druhý sa používa.")}));

    // The keyboard works on the current entry.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(!m_form->station()->questionSets()[0].Checked);
    QCOMPARE(log().last(), QStringLiteral("Kniznica Prvý sa nepoužíva."));

    // A click on the text selects without ticking.
    m_form->toolsPage()->StatusText->clear();
    const QRect text = list->visualItemRect(list->item(1));
    // Five pixels inside the right end of the row, on its middle line: still within the entry but
    // far from the box at its left.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(text.right() - 5, text.center().y()));
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(m_form->station()->questionSets()[1].Checked);
    QVERIFY(log().isEmpty());
    VerifyQuestionSlots(*m_form);
}

// The slot's Checked follows a change of the tick wherever it comes from, but the log line belongs
// to the operator's own clicks and keys. Otherwise a tick set by the program would be reported as
// if the operator had made it. The single line counted throughout is the one from the load.
void TestTbFormQuestions::tickFromCodeLogsNothing()
{
    QVERIFY(questions()->LoadQuestionSet(write("question_a.csv", "Prvý\nq;a;b;c;d;1\n"), 0));
    QCOMPARE(log().size(), 1);
    questions()->QuestionCheckList->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(log().size(), 1);
    QVERIFY(!m_form->station()->questionSets()[0].Checked); // still mirrors the tick
    questions()->QuestionCheckList->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(log().size(), 1);
    QVERIFY(m_form->station()->questionSets()[0].Checked);
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::questionTable()
{
    // The title line has six filled fields here, so that a table taking its headings from the file
    // would be noticed; the headings have to stay the table's own.
    QByteArray eleven = "Okruh;title field 2;t3;t4;t5;t6\r\n";
    // The correct answers run through 1 to 4 as i % 4 + 1, so question 1 has 2 and question 4 has
    // 1. Question 3 would have 4 and is given "2.0" instead, to see that the column shows the
    // field's text and not a number worked out from it.
    for (int i = 1; i <= 10; ++i)
        eleven += "Otázka " + QByteArray::number(i) + ";a" + QByteArray::number(i) + ";b;c;d;" +
                  (i == 3 ? QByteArray("2.0") : QByteArray::number(i % 4 + 1)) + "\r\n";
    QVERIFY(questions()->LoadQuestionSet(write("question_11.csv", eleven), 0));
    // One line with too few fields and one whose last field is a byte that is not UTF-8: the table
    // has to show both without changing the set.
    QVERIFY(questions()->LoadQuestionSet(write("question_3.csv", "Malý\nx;y\n;;;;;\xFF\n"), 1));

    QTableWidget *table = questions()->QuestionTable;
    questions()->QuestionCheckList->setCurrentRow(0);
    // Eleven lines less the title. Row r of the table therefore shows line r + 1 of the set, which
    // the loop below relies on.
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 7);
    for (int r = 0; r < 10; ++r) {
        pCsv rec;
        // The expected cells come from LoadCSV on the set's own line, so the table is held to the
        // same split into fields that LoadCSV makes.
        LoadCSV(rec, m_form->station()->questionSets()[0].Strings.at(r + 1));
        QCOMPARE(table->item(r, 0)->text(), QString::number(r + 1));
        const QByteArray fields[6] = {rec.p1, rec.p2, rec.p3, rec.p4, rec.p5, rec.p6};
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(table->item(r, c)->text(), QString::fromUtf8(fields[c - 1]));
    }
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Otázka 1"));
    QCOMPARE(table->item(2, 6)->text(), QStringLiteral("2.0")); // as written, not 200
    // The title row is the header and keeps its titles.
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Otázka"));
    QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));

    // A smaller set replaces the rows; surplus rows go.
    questions()->QuestionCheckList->setCurrentRow(1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("x"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("y"));
    // The line "x;y" ends after its second field. The cells for the missing fields are there, with
    // empty text, and hold nothing left over from the larger set shown before.
    QCOMPARE(table->item(0, 3)->text(), QString());
    QCOMPARE(table->item(1, 6)->text(), QString(QChar::ReplacementCharacter));
    QCOMPARE(m_form->station()->questionSets()[1].Strings.at(2),
             QByteArray(";;;;;\xFF")); // bytes unchanged

    // A field too long for a cell shows its start and an ellipsis; the set
    // keeps it whole.
    const QByteArray question = "Á" + QByteArray(QuestionFile::MaxLineBytes - 20, 'x');
    // The line must stay within the limit or the file would be refused. "Á" takes 2 bytes and the
    // x's 16364; with the 10 bytes of ";a;b;c;d;1" that makes 16376 of the 16384 allowed.
    QVERIFY(questions()->LoadQuestionSet(
        write("question_long.csv", "Dlhá\n" + question + ";a;b;c;d;1"), 2));
    questions()->QuestionCheckList->setCurrentRow(2);
    const QString cell = table->item(0, 1)->text();
    QCOMPARE(cell.size(), QuestionTableFiller::MaxCellChars + 1);
    // Cut in bytes, compared in characters: "Á" takes two bytes, so MaxCellChars + 1 bytes are
    // exactly MaxCellChars characters, and the ellipsis comes on top of them.
    QCOMPARE(cell, QString::fromUtf8(question.left(QuestionTableFiller::MaxCellChars + 1)) + u'…');
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("a"));
    QVERIFY(m_form->station()->questionSets()[2].Strings.at(1).startsWith(question));
    questions()->QuestionCheckList->setCurrentRow(1);

    // No current entry: nothing changes.
    questions()->QuestionCheckList->setCurrentRow(-1);
    // The handler is called as a click on the empty part of the list would call it. With row -1 it
    // has no slot to show and must leave the table as it is, with the two rows of the set chosen
    // before.
    questions()->QuestionCheckListClick(questions()->QuestionCheckList);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(log().filter(QStringLiteral("Načítanie otázok")).size(), 3);
}

void TestTbFormQuestions::longSetFilledAsItScrolls()
{
    QByteArray text = "Dlhý\n";
    for (int i = 1; i <= 5000; ++i)
        text += "q" + QByteArray::number(i) + ";a;b;c;d;1\n";
    QVERIFY(questions()->LoadQuestionSet(write("question_long.csv", text), 0));
    QVERIFY(questions()->LoadQuestionSet(write("question_short.csv", "Krátky\nx;y\n"), 1));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    QTableWidget *table = questions()->QuestionTable;
    questions()->QuestionCheckList->setCurrentRow(0);
    QCOMPARE(table->rowCount(), 5000);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("q1"));
    // The table has its full number of rows from the start, but the cells come in portions: row
    // 1999 is already made when the selection returns, the last row is not.
    QVERIFY(table->item(1999, 0));
    QVERIFY(!table->item(4999, 0)); // not yet in view

    table->scrollToBottom();
    // Waits, because the cells for the new place may be filled a moment after the scroll.
    QTRY_VERIFY(table->item(4999, 0));
    QCOMPARE(table->item(4999, 0)->text(), QStringLiteral("5000"));
    QCOMPARE(table->item(4999, 1)->text(), QStringLiteral("q5000"));
    const int middle = 3500;
    table->scrollToItem(table->item(0, 0)); // back to the top
    table->verticalScrollBar()->setValue(middle);
    // The row is read off the middle of the view instead of being taken from the scroll value.
    // Being above 2000, it lies well past the rows filled at the start, and its cell must be there
    // at once, since nothing waits between the scroll and the comparison.
    const int shown = table->rowAt(table->viewport()->height() / 2);
    QVERIFY(shown > 2000);
    // Rows count from 0 and the questions from 1, so row 3510 has to read q3511.
    QCOMPARE(table->item(shown, 1)->text(), QStringLiteral("q%1").arg(shown + 1));

    // Another set replaces every cell, filled lazily or not.
    questions()->QuestionCheckList->setCurrentRow(1);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("x"));
    questions()->QuestionCheckList->setCurrentRow(0);
    // How far the filling has got by now is left open. The last row may have no cell yet, but if
    // it has one, it must show this set's own text.
    QVERIFY(!table->item(4999, 0) || table->item(4999, 1)->text() == QStringLiteral("q5000"));
}

void TestTbFormQuestions::openDialog()
{
    QVERIFY(questions()->LoadQuestionSet(write("question_first.csv", "Prvý\nq;a;b;c;d;1\n"), 0));
    QVERIFY(QDir().mkdir("elsewhere"));
    const QString path = QDir::current().absoluteFilePath("elsewhere/otazky.csv");
    write(path, "Z dialógu\nq;a;b;c;d;3\n");
    m_form->toolsPage()->StatusText->clear();

    // Arranged before the click, because the click does not return until the dialog is closed. By
    // the next statement the file has already been loaded.
    answerDialog([path](QFileDialog *dialog) { chooseFile(dialog, path); });
    QTest::mouseClick(questions()->LoadQuestionBtn, Qt::LeftButton);

    // A set opened through the dialog keeps its full path in the platform's own spelling, in the
    // slot and in the log alike. Sets found by the start-up scan have the bare file name there.
    const QString shown = QDir::toNativeSeparators(path);
    QCOMPARE(log(),
             QStringList{QStringLiteral("Načítanie otázok \"Z dialógu\" zo súboru ") + shown});
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    QCOMPARE(m_form->station()->questionSets()[1].FileName, shown);
    QCOMPARE(m_form->station()->questionSets()[1].Name, QByteArray("Z dialógu"));
    VerifyQuestionSlots(*m_form);

    // A title-only file from the dialog is refused and leaves the slot free.
    const QString refused = QDir::current().absoluteFilePath("elsewhere/prazdny.csv");
    write(refused, "Len názov\n");
    answerDialog([refused](QFileDialog *dialog) { chooseFile(dialog, refused); });
    questions()->LoadQuestionBtnClick(questions()->LoadQuestionBtn);
    QCOMPARE(log().last(), QStringLiteral("Súbor ") + QDir::toNativeSeparators(refused) +
                               QStringLiteral(" bude ignorovaný"));
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::openDialogCancelled()
{
    // Cancelling is no event worth a line: the log, the list and the slots have to be as they were
    // before the button.
    answerDialog([](QFileDialog *dialog) { dialog->reject(); });
    questions()->LoadQuestionBtnClick(questions()->LoadQuestionBtn);
    QVERIFY(log().isEmpty());
    QCOMPARE(questions()->QuestionCheckList->count(), 0);
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::startUpScanGoesOnAfterBadFile()
{
    write("question_1.csv", "Jedna\nq;a;b;c;d;1\n");
#ifdef Q_OS_UNIX
    // The bad file stands between two good ones by name, so that a scan which stopped at it would
    // leave a good one unloaded.
    QCOMPARE(mkfifo("question_2.csv", 0600), 0);
    const bool bad = true;
#else
    const bool bad = false;
#endif
    write("question_3.csv", "Tri\nq;a;b;c;d;1\n");

    runStartUp();

    const QStringList lines = log();
    // One line from the port search and one for each file: 1 + 3 with the pipe, 1 + 2 where pipes
    // cannot be made.
    QCOMPARE(lines.size(), bad ? 4 : 3);
    // The unreadable file has its line where the listing puts it, and the
    // files after it are still loaded.
    QStringList listed = QuestionFile::namesIn(QDir::current());
    if (!bad)
        listed.removeAll(QStringLiteral("question_2.csv"));
    for (int i = 0; i < listed.size(); ++i) {
        const QString &line = lines.at(1 + i);
        if (listed.at(i) == QLatin1String("question_1.csv"))
            QCOMPARE(line, QStringLiteral("Načítanie otázok \"Jedna\" zo súboru question_1.csv"));
        else if (listed.at(i) == QLatin1String("question_3.csv"))
            QCOMPARE(line, QStringLiteral("Načítanie otázok \"Tri\" zo súboru question_3.csv"));
        else
            QVERIFY2(
                line.startsWith(QStringLiteral("Súbor question_2.csv sa nepodarilo prečítať: ")),
                qPrintable(line));
    }
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    VerifyQuestionSlots(*m_form);
}

// A file over the size limit is refused with its size, unread, and one with
// a line too long to show with that line; the scan goes on. A set of a quarter of a million empty
// lines loads, and selecting it grows the table while events are handled.
void TestTbFormQuestions::oversizedFileAndManyEmptyLines()
{
    write("question_a.csv", "Áno\nq;a;b;c;d;1\n");
    {
        QFile big("question_big.csv");
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("Veľký\nq;a;b;c;d;1\n");
        // The file begins as a valid set and is stretched to one byte over the limit, 4194305
        // against 4194304. The size is thus the one thing that can speak against it.
        QVERIFY(big.resize(QuestionFile::MaxBytes + 1));
    }
    const int emptyLines = 250000;
    // The title's own break and 250000 more: the last of them ends the last line, which leaves
    // 250000 empty lines after the title. That is the emptyLines + 1 expected of Count below.
    write("question_empty.csv", "Prázdne\n" + QByteArray(emptyLines, '\n'));
    // One byte more than a line may have, 16385 against 16384, in a file far below the size limit,
    // so the two limits are tested apart.
    write("question_long.csv", "Dlhý riadok\n" + QByteArray(QuestionFile::MaxLineBytes + 1, 'x'));

    runStartUp();

    QVERIFY2(log().contains(QStringLiteral("Súbor question_big.csv nebol načítaný: má 4194305 "
                                           "bajtov, okruh otázok môže mať najviac 4194304 bajtov")),
             qPrintable(log().join(QLatin1Char('\n'))));
    QVERIFY2(log().contains(QStringLiteral("Súbor question_long.csv nebol načítaný: riadok 2 má "
                                           "16385 bajtov, riadok môže mať najviac 16384 bajtov")),
             qPrintable(log().join(QLatin1Char('\n'))));
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    VerifyQuestionSlots(*m_form);
    // Two files were accepted, in the listing's order, which is not assumed here. The slot of the
    // empty lines is looked up by name, and the other one is 1 minus it.
    const int empty = m_form->station()->questionSets()[0].Name == "Prázdne" ? 0 : 1;
    const int other = 1 - empty;
    QCOMPARE(m_form->station()->questionSets()[empty].Count, emptyLines + 1);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTableWidget *table = questions()->QuestionTable;
    questions()->QuestionCheckList->setCurrentRow(empty);
    // Directly after the selection the table has just part of its rows. The rest are added while
    // events are handled, so the window stays usable, and QTRY_COMPARE below supplies those events
    // while it waits.
    QVERIFY(table->rowCount() < emptyLines);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QTRY_COMPARE(table->rowCount(), emptyLines);

    // Another set chosen while a long one grows stops the growth.
    questions()->QuestionCheckList->setCurrentRow(other);
    // No events are handled between the three selections, so a step of the growth begun by the
    // second one may still be waiting when the third is made.
    questions()->QuestionCheckList->setCurrentRow(empty);
    questions()->QuestionCheckList->setCurrentRow(other);
    QCOMPARE(table->rowCount(), 1);
    // Gives such a waiting step its chance to arrive. It must notice that another set is shown now
    // and add no rows to it.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("q"));
}

void TestTbFormQuestions::dialogDuringScan()
{
    for (char c = 'a'; c <= 'e'; ++c)
        write(QStringLiteral("question_%1.csv").arg(QLatin1Char(c)),
              "Okruh " + QByteArray(1, c) + "\nq;a;b;c;d;1\n");
    QVERIFY(QDir().mkdir("elsewhere"));
    const QString path = QDir::current().absoluteFilePath("elsewhere/navyse.csv");
    write(path, "Navyše\nq;a;b;c;d;1\n");

    // The operator opens a file while the scan is between two of its files.
    bool opened = false;
    // An interval of zero fires whenever events are handled. The scan does that between files, and
    // this is how the operator's click gets in.
    QTimer operatorTimer;
    operatorTimer.setInterval(0);
    connect(&operatorTimer, &QTimer::timeout, this, [&] {
        // Waits for the first set in the list: before that the scan has not loaded anything, and
        // the click would not fall in its middle.
        if (questions()->QuestionCheckList->count() == 0)
            return;
        // Stopped before the dialog opens, since the dialog's event loop would otherwise fire the
        // timer again and open a second one inside the first.
        operatorTimer.stop();
        opened = true;
        answerDialog([path](QFileDialog *dialog) { chooseFile(dialog, path); });
        // The whole dialog runs inside the scan's call: the scan waits here until the file is
        // chosen and loaded, and then goes on with its next file.
        questions()->LoadQuestionBtnClick(questions()->LoadQuestionBtn);
    });
    operatorTimer.start();
    runStartUp();
    // Had the scan handled no events, the lambda would not have run and the checks below would
    // test an ordinary scan.
    QVERIFY(opened);
    QCOMPARE(questions()->QuestionCheckList->count(), 6);
    VerifyQuestionSlots(*m_form);
    QStringList names;
    // Which slot the operator's set gets depends on when its timer fired, so the names are
    // gathered and compared without their order. Two loads that took the same slot would lose one
    // of the six.
    for (int k = 0; k < 6; ++k)
        names << QString::fromUtf8(m_form->station()->questionSets()[k].Name);
    QCOMPARE(names.size(), 6);
    QVERIFY(names.contains(QStringLiteral("Navyše")));
    for (char c = 'a'; c <= 'e'; ++c)
        QVERIFY(names.contains(QStringLiteral("Okruh %1").arg(QLatin1Char(c))));
}

void TestTbFormQuestions::scanDuringDialog()
{
    write("question_a.csv", "Okruh a\nq;a;b;c;d;1\n");
    write("question_b.csv", "Okruh b\nq;a;b;c;d;1\n");
    QVERIFY(QDir().mkdir("elsewhere"));
    const QString path = QDir::current().absoluteFilePath("elsewhere/navyse.csv");
    write(path, "Navyše\nq;a;b;c;d;1\n");

    // The start-up scan runs while the operator's dialog is open.
    answerDialog([this, path](QFileDialog *dialog) {
        // Runs the scan to its end inside the dialog's loop, before the file name is typed. The
        // slot for the operator's file must therefore be worked out after the dialog closes: slot
        // 0, free when the button was pressed, is taken by then, and the load would be refused.
        runStartUp();
        chooseFile(dialog, path);
    });
    questions()->LoadQuestionBtnClick(questions()->LoadQuestionBtn);

    // The scan's files first, in the listing's order, then the operator's.
    const QStringList listed = QuestionFile::namesIn(QDir::current());
    QCOMPARE(listed.size(), 2);
    QCOMPARE(questions()->QuestionCheckList->count(), 3);
    QCOMPARE(m_form->station()->questionSets()[0].FileName, listed.at(0));
    QCOMPARE(m_form->station()->questionSets()[1].FileName, listed.at(1));
    QCOMPARE(m_form->station()->questionSets()[2].Name, QByteArray("Navyše"));
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::fullTable()
{
    const QString file = write("question_full.csv", "Okruh\nq;a;b;c;d;1\n");
    // LoadQuestionSet wants the next free slot, so the slots are filled strictly in order. The
    // same file serves for them all, as repeated files are allowed.
    for (int slot = 0; slot < QuestionSlotCount; ++slot)
        QVERIFY(questions()->LoadQuestionSet(file, slot));
    QCOMPARE(questions()->QuestionCheckList->count(), 100);
    VerifyQuestionSlots(*m_form);
    m_form->toolsPage()->StatusText->clear();

    const QString full = QStringLiteral("všetkých 100 miest pre okruhy otázok je obsadených");
    // Slot 100 is the first past the end. The load must refuse it without touching the slots and
    // give the reason in the log.
    QVERIFY(!questions()->LoadQuestionSet(file, 100));
    QCOMPARE(log().last(), QStringLiteral("Súbor question_full.csv nebol načítaný: ") + full);

    // The button tells at once and shows no dialog.
    questions()->LoadQuestionBtnClick(questions()->LoadQuestionBtn);
    QVERIFY(!questions()->MyOpenDialog->isVisible());
    QCOMPARE(log().last(), QStringLiteral("Ďalší okruh otázok nemožno načítať: ") + full);
    // So does the import, before any file is chosen or written.
    m_form->toolsPage()->StatusText->clear();
    questions()->ImportQuestionBtnClick(questions()->ImportQuestionBtn);
    // Checks that the dialog object does not even exist yet, which is stronger than not being
    // visible: the import turns back before it prepares anything.
    QVERIFY(!questions()->MyImportDialog.isMade());
    QCOMPARE(log(), QStringList{QStringLiteral("Ďalší okruh otázok nemožno načítať: ") + full});

    // The start-up scan refuses each further file by name and stops at none.
    write("question_more.csv", "Ďalší\nq;a;b;c;d;1\n");
    runStartUp();
    const QStringList lines = log();
    // question_full.csv lies in the working folder too, so the scan meets it again and refuses it
    // as well, although its content is already loaded a hundred times.
    QVERIFY(lines.contains(QStringLiteral("Súbor question_full.csv nebol načítaný: ") + full));
    QVERIFY(lines.contains(QStringLiteral("Súbor question_more.csv nebol načítaný: ") + full));
    QCOMPARE(questions()->QuestionCheckList->count(), 100);
    VerifyQuestionSlots(*m_form);
}

// The caller names the slot, and the call takes just the next free one, so that the filled slots
// stay in one run from 0. Refused here are a slot beyond the next one, a slot already taken and a
// negative number; a refusal leaves the list unchanged.
void TestTbFormQuestions::slotThatIsNotTheNextFree()
{
    const QString file = write("question_s.csv", "Okruh\nq;a;b;c;d;1\n");
    QVERIFY(!questions()->LoadQuestionSet(file, 3));
    QCOMPARE(log(),
             QStringList{QStringLiteral(
                 "Súbor question_s.csv nebol načítaný: miesto 3 pre okruh otázok nie je voľné")});
    QVERIFY(questions()->LoadQuestionSet(file, 0));
    QVERIFY(!questions()->LoadQuestionSet(file, 0));
    QVERIFY(!questions()->LoadQuestionSet(file, -1));
    QCOMPARE(questions()->QuestionCheckList->count(), 1);
    VerifyQuestionSlots(*m_form);
}

// Each mistake a spreadsheet export makes: the set loads as always, its line
// is in the log with the file and the line number, the set is not ticked,
// its entry shows how many questions can be played, and the question table
// marks the line.
void TestTbFormQuestions::mistakesShownAndNotTicked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line"); // a line of the log
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("markedRow"); // a row of the question table marked; -1 none

    const QString f = QStringLiteral("Súbor question_m.csv, ");
    // Without a semicolon in the title line the whole of it is the name, commas included, as the
    // entry shows.
    QTest::newRow("commas") << QByteArray("Príroda,,,,,\r\nKoľko nôh má pavúk?,6,8,10,12,2\r\n")
                            << f + "riadok 2 (otázka č. 1): polia sú oddelené čiarkami, nie "
                                   "bodkočiarkami"
                            << "Príroda,,,,, (0 z 1)" << 0;
    // The title has a bad byte as well, so the entry shows U+FFFD in the name. The second question
    // is plain ASCII and can be played, hence 1 of 2.
    QTest::newRow("Windows-1250") << QByteArray(
                                         "Pr\xEDroda\nKo\xBEko n\xF4h?;6;8;10;12;2\nq;a;b;c;d;1\n")
                                  << f + "riadok 2 (otázka č. 1): text nie je v kódovaní UTF-8, "
                                         "písmená s diakritikou by sa zobrazili ako „�“"
                                  << QStringLiteral("Pr\uFFFDroda (1 z 2)") << 0;
    QTest::newRow("number missing") << QByteArray("N\nq;a;b;c;d\nq;a;b;c;d;1\n")
                                    << f + "riadok 2 (otázka č. 1): chýba číslo správnej odpovede"
                                    << "N (1 z 2)" << 0;
    QTest::newRow("number 5") << QByteArray("N\nq;a;b;c;d;1\nq;a;b;c;d;5\n")
                              << f + "riadok 3 (otázka č. 2): správna odpoveď 5 neexistuje, má "
                                     "byť 1 až 4"
                              << "N (1 z 2)" << 1;
    QTest::newRow("letter B") << QByteArray("N\nq;a;b;c;d;B\n")
                              << f + "riadok 2 (otázka č. 1): správna odpoveď je písmeno „B“, má "
                                     "byť číslo 1 až 4 (A = 1, B = 2, C = 3, D = 4)"
                              << "N (0 z 1)" << 0;
    // Five fields, just as in "number missing", but the last one is a number here. So the line
    // cannot tell whether an answer or the correct answer's number was left out, and the message
    // names both.
    QTest::newRow("column missing") << QByteArray("N\nq;a;b;c;2\n")
                                    << f + "riadok 2 (otázka č. 1): má len 5 polí: chýba jedna "
                                           "odpoveď alebo číslo správnej odpovede"
                                    << "N (0 z 1)" << 0;
    // A mistake need not make the question unplayable: the entry says 1 of 1, yet the set is not
    // ticked and the row is marked.
    QTest::newRow("spreadsheet quoting")
        << QByteArray("N\n\"Ako sa volá \"\"Maroško\"\"?\";a;b;c;d;1\n")
        << f + "riadok 2 (otázka č. 1): text je v úvodzovkách z tabuľkového procesora "
               "(\"Ako sa volá \"\"Maroško\"\"?\"), v hre by sa zobrazil aj s nimi"
        << "N (1 z 1)" << 0;
    // The first line is taken as the title even though it is a question, so it is missing from the
    // count of playable ones. It has no row in the table either, and nothing there can be marked.
    QTest::newRow("no title line")
        << QByteArray("Koľko nôh má pavúk?;6;8;10;12;2\nq;a;b;c;d;1\n")
        << QStringLiteral("Súbor question_m.csv, riadok 1: je otázka, nie názov okruhu: prvý "
                          "riadok je názov okruhu a hra ho nepoloží; vložte nad neho riadok s "
                          "názvom okruhu")
        << "Koľko nôh má pavúk? (1 z 1)" << -1;
    QTest::newRow("header row")
        << QByteArray("Otázka;Odpoveď A;Odpoveď B;Odpoveď C;Odpoveď D;Správna\nq;a;b;c;d;1\n")
        << QStringLiteral("Súbor question_m.csv, riadok 1: je hlavička tabuľky, nie názov "
                          "okruhu: okruh by sa volal „Otázka“; prvý riadok má obsahovať názov "
                          "okruhu")
        << "Otázka (1 z 1)" << -1;
}

void TestTbFormQuestions::mistakesShownAndNotTicked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    QFETCH(QString, entry);
    QFETCH(int, markedRow);

    write(QStringLiteral("question_m.csv"), bytes);
    // A second file without mistakes, with the empty rows that a spreadsheet leaves at its end,
    // both blank and made of semicolons. It shows that the reports stick to the file they are
    // about.
    write(QStringLiteral("question_ok.csv"), "Dobrý\nq;a;b;c;d;1\n\n;;;;;\n;;;;;\n");
    runStartUp();

    // The scan decides which file gets which slot, so the faulty one is found by its name and the
    // good one is in slot 1 - k.
    const int k =
        m_form->station()->questionSets()[0].FileName == QLatin1String("question_m.csv") ? 0 : 1;
    const QStringList lines = log();
    QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
    // Exactly one of the two sets may be reported as not ticked.
    QVERIFY(lines.filter(QStringLiteral("nie je zaškrtnutý")).size() == 1);
    QListWidgetItem *item = questions()->QuestionCheckList->item(k);
    QCOMPARE(item->text(), entry);
    QCOMPARE(item->checkState(), Qt::Unchecked);
    QVERIFY(!m_form->station()->questionSets()[k].Checked);
    QVERIFY(item->toolTip().contains(line));
    // The set with trailing empty rows has no mistake.
    QCOMPARE(questions()->QuestionCheckList->item(1 - k)->text(), QStringLiteral("Dobrý"));
    QVERIFY(m_form->station()->questionSets()[1 - k].Checked);
    VerifyQuestionSlots(*m_form);

    questions()->QuestionCheckList->setCurrentRow(k);
    QTableWidget *table = questions()->QuestionTable;
    for (int r = 0; r < table->rowCount(); ++r) {
        // The tooltip of the question's cell is taken as the mark. With markedRow -1 the
        // comparison below is false for each row, so a mark on any of them fails.
        const bool marked = !table->item(r, 1)->toolTip().isEmpty();
        QCOMPARE(marked, r == markedRow);
    }
}

void TestTbFormQuestions::validSetsReadAsBefore_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    // The folder of the sample sets is given by the build. Each file found there becomes a row
    // named after it, so a new sample is tested without a change here.
    const QDir samples(QStringLiteral(BZUK_SAMPLE_DATA));
    for (const QString &name : samples.entryList({QStringLiteral("question_*.csv")}, QDir::Files)) {
        QFile f(samples.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(name)) << name << f.readAll();
    }
    // Forms that look wrong but must pass without a mistake: a byte order mark, spaces around the
    // name, fields after the sixth, quotation marks inside a text, and correct answers written as
    // 65538, 03H and 3d. The "\n\r" is a line feed and then a carriage return of its own, so an
    // empty line lies between two questions. The last line has no break.
    QTest::newRow("odd forms")
        << "question_odd.csv"
        << QByteArray("\xEF\xBB\xBF  Názov ; s;poľami\r\n"
                      "Kto napísal \"Hamleta\"?;Shakespeare; Goethe ;Dante;\"x\";1;navyše;;\r"
                      "\n"
                      "q;a;b;c;d;65538\n\r"
                      "q;a;b;c;d;03H\r\n"
                      ";;;;;\n"
                      "Koľko je 1,5?;1,5;2;3;4;3d");
}

// A valid file reads byte for byte as it always did: the same lines, count,
// name and position, the same fields and values of every line, one log line,
// ticked. The reference below splits the bytes on its own.
void TestTbFormQuestions::validSetsReadAsBefore()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    write(file, bytes);
    QVERIFY(questions()->LoadQuestionSet(file, 0));

    QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // The pairs are replaced first. Done the other way round, each "\r\n" would become two breaks
    // and put an empty line after each line.
    text.replace("\r\n", "\n").replace('\r', '\n');
    // One final break closes the last line and is dropped; a second one would count as an empty
    // line. So "a\nb\n" gives two lines and "a\nb\n\n" three.
    if (text.endsWith('\n'))
        text.chop(1);
    const QList<QByteArray> expected = text.split('\n');
    const pQuestion &set = m_form->station()->questionSets()[0];
    QCOMPARE(set.Strings.toList(), expected);
    QCOMPARE(set.Count, expected.size());
    QCOMPARE(set.Pointer, 1);
    // Nothing is trimmed from the name: the spaces around it in the "odd forms" row are expected
    // to stay.
    QCOMPARE(set.Name, expected.first().split(';').first());
    QVERIFY(set.Checked);
    QCOMPARE(log().size(), 1);
    for (int i = 1; i < expected.size(); ++i) {
        pCsv rec;
        LoadCSV(rec, set.Strings.at(i));
        QList<QByteArray> fields = expected.at(i).split(';');
        // An empty line splits into a single field; it is filled up to six, as the missing fields
        // of a record have to read as empty. Fields after the sixth are not compared.
        while (fields.size() < 6)
            fields.append(QByteArray());
        QCOMPARE(rec.p1, fields.at(0));
        QCOMPARE(rec.p5, fields.at(4));
        QCOMPARE(rec.p6, fields.at(5));
    }
    QCOMPARE(questions()->QuestionCheckList->item(0)->text(), QString::fromUtf8(set.Name));
}

// A spreadsheet saved with commas in Windows-1250, with a header row and a
// bad row: the preview shows what was read and what was refused; saving
// writes a new set in the station's format and loads it, ticked.
void TestTbFormQuestions::importSpreadsheetExport()
{
    QVERIFY(QDir().mkdir("elsewhere"));
    const QString path = QDir::current().absoluteFilePath("elsewhere/Zemepis.csv");
    write(path,
          QByteArray("Ot\xE1zka,Odpove\xEF A,Odpove\xEF B,Odpove\xEF C,Odpove\xEF D,Spr\xE1vna\r\n"
                     "Ktor\xE1 rieka te\xE8ie Bratislavou?,V\xE1h,Dunaj,Hron,Nitra,B\r\n"
                     "\"Ako sa vol\xE1 \"\"Mali\"\" kopec?\",a,b,c,d,1\r\n"
                     "Zl\xE1,a,b,c,d,7\r\n"));

    // A check that fails inside the lambda returns from the lambda alone, and a preview that never
    // opens runs none of them. The flag is set after the last check, so it stays false in both
    // cases.
    bool previewChecked = false;
    answerDialog([path](QFileDialog *dialog) { chooseFile(dialog, path); }, true);
    // Capturing by reference holds here because the import call below returns only after the
    // preview has closed, while the locals still exist.
    whenShown<ImportPreviewDialog>("ImportPreview", [&](ImportPreviewDialog *preview) {
        QVERIFY(preview->findChild<QLabel *>("ImportDescription")
                    ->text()
                    .contains(QStringLiteral("oddeľovač „,“, kódovanie Windows-1250")));
        const QAbstractItemModel *questions = preview->questionTable()->model();
        const auto text = [](const QAbstractItemModel *m, int r, int c) {
            return m->index(r, c).data().toString();
        };
        // Four lines went in: the header is left out, two rows are read and one is refused. The
        // first column gives the line in the source file, so the first question shows 2 and the
        // refused row 4.
        QCOMPARE(questions->rowCount(), 2);
        QCOMPARE(text(questions, 0, 0), QStringLiteral("2"));
        QCOMPARE(text(questions, 0, 3), QStringLiteral("Dunaj"));
        // Column 3 is the second answer, after the line, the question and the first answer. The
        // source says B, so that cell has the flag and its neighbour does not.
        QVERIFY(questions->index(0, 3).data(Qt::UserRole).toBool()); // the correct one marked
        QVERIFY(!questions->index(0, 2).data(Qt::UserRole).toBool());
        // Inside a quoted field a doubled quotation mark stands for one, and the outer pair is not
        // part of the text.
        QCOMPARE(text(questions, 1, 1), QStringLiteral("Ako sa volá \"Mali\" kopec?"));
        const QAbstractItemModel *refused = preview->refusedTable()->model();
        QCOMPARE(refused->rowCount(), 1);
        QCOMPARE(text(refused, 0, 0), QStringLiteral("4"));
        QCOMPARE(text(refused, 0, 2), QStringLiteral("Zlá,a,b,c,d,7")); // the row's own text
        QCOMPARE(preview->nameEdit()->text(), QStringLiteral("Zemepis"));
        QCOMPARE(preview->fileEdit()->text(), QStringLiteral("zemepis"));
        QVERIFY(!preview->shuffleBox()->isChecked());
        previewChecked = true;
        QTest::mouseClick(preview->saveButton(), Qt::LeftButton);
    });
    questions()->ImportQuestionBtnClick(questions()->ImportQuestionBtn);
    QVERIFY(previewChecked);

    // The file is in the station's format whatever the source was: UTF-8 with a byte order mark,
    // semicolons, the set's name as the title line, and the answer B written as 2. The refused row
    // is not in it.
    QCOMPARE(contents("question_zemepis.csv"),
             QByteArray("\xEF\xBB\xBFZemepis\r\n"
                        "Ktorá rieka tečie Bratislavou?;Váh;Dunaj;Hron;Nitra;2\r\n"
                        "Ako sa volá \"Mali\" kopec?;a;b;c;d;1\r\n"));
    QCOMPARE(questions()->QuestionCheckList->count(), 1);
    QCOMPARE(questions()->QuestionCheckList->item(0)->text(), QStringLiteral("Zemepis"));
    QVERIFY(m_form->station()->questionSets()[0].Checked);
    QCOMPARE(m_form->station()->questionSets()[0].FileName, QStringLiteral("question_zemepis.csv"));
    QVERIFY(log().contains(QStringLiteral("Import zo súboru %1: do súboru question_zemepis.csv "
                                          "sa uložilo otázok: 2, odmietnutých: 1.")
                               .arg(QDir::toNativeSeparators(path))));
    VerifyQuestionSlots(*m_form);
}

// The import never writes over a file: a taken name is offered with a number,
// and a name typed that is taken cannot be saved.
void TestTbFormQuestions::importNeverReplaces()
{
    write("question_zvierata.csv", "Moje\nq;a;b;c;d;1\n");
    // The source is a plain text with lettered answers this time. Its name leads to "zvierata",
    // which the file written above already uses.
    const QString path =
        write("zvierata.txt", "Zvieratá\n\nq\nA. a\nB. b\nC. c\nD. d\nANSWER: C\n");
    answerDialog(
        [path](QFileDialog *dialog) { chooseFile(dialog, QDir::current().absoluteFilePath(path)); },
        true);
    whenShown<ImportPreviewDialog>("ImportPreview", [](ImportPreviewDialog *preview) {
        QCOMPARE(preview->fileEdit()->text(), QStringLiteral("zvierata_2"));
        QVERIFY(preview->saveButton()->isEnabled());
        preview->fileEdit()->selectAll();
        QTest::keyClicks(preview->fileEdit(), QStringLiteral("zvierata"));
        // The dialog was ready to save under the name it offered. Typing the taken name must
        // switch the button off again, so the check follows what is typed and is not made just
        // once.
        QVERIFY(!preview->saveButton()->isEnabled());
        QVERIFY(preview->findChild<QLabel *>("ImportFileTaken")->text().contains("už existuje"));
        preview->reject();
    });
    questions()->ImportQuestionBtnClick(questions()->ImportQuestionBtn);
    // After the cancelled preview the old file has its bytes, and nothing was written under the
    // offered name either.
    QCOMPARE(contents("question_zvierata.csv"), QByteArray("Moje\nq;a;b;c;d;1\n"));
    QVERIFY(!QFile::exists("question_zvierata_2.csv"));
    QCOMPARE(questions()->QuestionCheckList->count(), 0);
}

// A loaded set in the editor: a question added with the correct answer
// chosen from its list, one moved and one deleted; saving asks before it
// replaces the file, and the set is read again in its slot.
void TestTbFormQuestions::editLoadedSet()
{
    // The second question's answer 5 is the mistake that leaves the set unticked at the start.
    // Correcting it in the editor is what has to bring the tick back.
    write("question_e.csv", "Okruh E\r\nprvá;a;b;c;d;1\r\ndruhá;a;b;c;d;5\r\ntretia;a;b;c;d;3\r\n");
    runStartUp();
    QCOMPARE(questions()->QuestionCheckList->item(0)->checkState(), Qt::Unchecked); // the 5
    questions()->QuestionCheckList->setCurrentRow(0);
    // Moved on by hand so that the reload can be seen to reset it: the check at the end expects 1
    // again.
    m_form->station()->questionSets()[0].Pointer = 3;
    answerChoices(QStringLiteral("Nahradiť"));

    whenShown<QuestionEditorDialog>("QuestionEditor", [this](QuestionEditorDialog *editor) {
        QuestionSetModel *model = editor->model();
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Okruh E"));
        QCOMPARE(editor->fileEdit()->text(), QStringLiteral("e"));
        QCOMPARE(model->rowCount(), 3);
        // The editor holds an unusable answer as 0, which means that none has been chosen.
        QCOMPARE(model->questions().at(1).correct, 0); // 5 is no answer

        // The second question gets its correct answer from the list.
        QTableView *table = editor->table();
        const QModelIndex correct = model->index(1, QuestionSetModel::CorrectColumn);
        table->setCurrentIndex(correct);
        // Opens the cell's editor at once, so the box can be looked up as a child of the table in
        // the next statement.
        table->edit(correct);
        auto *box = table->findChild<QComboBox *>("CorrectAnswerBox");
        QVERIFY(box);
        QCOMPARE(box->count(), 5);
        // Chosen by the answer's number and not by its place in the box, which has more entries
        // than the four answers.
        box->setCurrentIndex(box->findData(2));
        // These two signals end the edit as the view expects it: the first has the box's value
        // written into the model, the second takes the box away. Without the first the model would
        // keep 0.
        Q_EMIT table->itemDelegate()->commitData(box);
        Q_EMIT table->itemDelegate()->closeEditor(box);
        // Moved above the first, then the third deleted.
        table->selectRow(1);
        QTest::mouseClick(editor->findChild<QPushButton *>("EditorUp"), Qt::LeftButton);
        QCOMPARE(model->questions().at(0).text, QStringLiteral("druhá"));
        QCOMPARE(model->questions().at(0).correct, 2);
        // The order is now druhá, prvá, tretia, so row 2 is the question that was third from the
        // beginning.
        table->selectRow(2);
        QTest::mouseClick(editor->findChild<QPushButton *>("EditorRemove"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 2);
        // A new question at the end; a ';' in its text.
        table->selectRow(1);
        QTest::mouseClick(editor->findChild<QPushButton *>("EditorAdd"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 3);
        // The new question's text is being edited: typed, and Enter.
        QLineEdit *cell = nullptr;
        // The table may own other line edits that are hidden; the visible one is the editor just
        // opened for the new question.
        for (QLineEdit *e : table->findChildren<QLineEdit *>())
            cell = e->isVisible() ? e : cell;
        QVERIFY(cell);
        typeText(cell, QStringLiteral("nová; s bodkočiarkou"));
        QTest::keyClick(cell, Qt::Key_Return);
        // The delegate commits an editor's text on the next turn of the loop.
        QTRY_COMPARE(model->questions().at(2).text, QStringLiteral("nová; s bodkočiarkou"));
        const QStringList answers{"á", "b", "c", "d"};
        // The answers go straight into the model, as typing into a cell has been tried above.
        for (int k = 0; k < 4; ++k)
            model->setData(model->index(2, QuestionSetModel::FirstAnswerColumn + k), answers.at(k));
        model->setData(model->index(2, QuestionSetModel::CorrectColumn), 4);

        QTest::mouseClick(editor->findChild<QPushButton *>("EditorSave"), Qt::LeftButton);
        QCOMPARE(m_asked, QStringList{"Súbor question_e.csv už existuje. Chcete ho nahradiť?"});
        // Saved: the second save asks no more, closing asks nothing.
        QTest::mouseClick(editor->findChild<QPushButton *>("EditorSave"), Qt::LeftButton);
        QCOMPARE(m_asked.size(), 1);
        QTest::mouseClick(editor->findChild<QPushButton *>("EditorClose"), Qt::LeftButton);
    });
    QTest::mouseClick(questions()->EditQuestionSetBtn, Qt::LeftButton);

    // A real ';' inside the question would end the field on the next read. It is saved as U+037E,
    // the bytes CD BE in UTF-8, which keeps the line at six fields. The order and the answers are
    // those left in the editor.
    QCOMPARE(contents("question_e.csv"),
             QByteArray("\xEF\xBB\xBFOkruh E\r\ndruhá;a;b;c;d;2\r\nprvá;a;b;c;d;1\r\n"
                        "nová\xCD\xBE s bodkočiarkou;á;b;c;d;4\r\n"));
    const pQuestion &set = m_form->station()->questionSets()[0];
    QCOMPARE(questions()->QuestionCheckList->count(), 1);
    // The title and three questions: one was deleted and one added.
    QCOMPARE(set.Count, 4);
    QCOMPARE(set.Pointer, 1);
    // The set was unticked when the editor opened. Read again without a mistake, it is ticked like
    // a newly loaded one.
    QVERIFY(set.Checked);
    QCOMPARE(questions()->QuestionCheckList->item(0)->text(), QStringLiteral("Okruh E"));
    // The edited set is the current one, so the table has to be filled again with the new lines
    // without another selection.
    QCOMPARE(questions()->QuestionTable->item(0, 1)->text(), QStringLiteral("druhá"));
    // Shown with U+037E, which looks as ';' does.
    QCOMPARE(questions()->QuestionTable->item(2, 1)->text(),
             QStringLiteral("nová\u037E s bodkočiarkou"));
    VerifyQuestionSlots(*m_form);
}

void TestTbFormQuestions::editorAsksBeforeReplacing()
{
    const QByteArray before = "Okruh\nq;a;b;c;d;1\n";
    write("question_r.csv", before);
    runStartUp();
    questions()->QuestionCheckList->setCurrentRow(0);
    answerChoices(QStringLiteral("Nie"));
    whenShown<QuestionEditorDialog>("QuestionEditor", [this](QuestionEditorDialog *editor) {
        editor->model()->setData(editor->model()->index(0, 0), QStringLiteral("zmenená"));
        // Answering no to the replacement makes save() return false. The editor stays open and
        // still counts its changes as unsaved, which the question on closing proves.
        QVERIFY(!editor->save());
        QCOMPARE(m_asked.size(), 1);
        // Closing with changes asks to save them; "Neukladať" leaves the file.
        m_asked.clear();
        // Replaces the answer given so far: the question on closing has other buttons, and "Nie"
        // is not the answer wanted there.
        answerChoices(QStringLiteral("Neukladať"));
        editor->reject();
        QCOMPARE(m_asked, QStringList{"Okruh otázok má neuložené zmeny. Uložiť ich?"});
    });
    questions()->EditQuestionSetBtnClick(questions()->EditQuestionSetBtn);
    QCOMPARE(contents("question_r.csv"), before);
    // The loaded set is checked besides the file, as a change made in the editor's model must not
    // reach the slot before it is saved.
    QCOMPARE(m_form->station()->questionSets()[0].Strings.at(1), QByteArray("q;a;b;c;d;1"));

    // No set chosen: a line says what to do.
    questions()->QuestionCheckList->setCurrentRow(-1);
    questions()->EditQuestionSetBtnClick(questions()->EditQuestionSetBtn);
    QCOMPARE(log().last(), QStringLiteral("Vyberte v zozname okruh otázok, ktorý chcete upraviť."));
}

// "Nový okruh otázok" starts the editor with a title and an example
// question; saved, the set is loaded beside the others, ticked.
void TestTbFormQuestions::newSetFromTemplate()
{
    // Takes the file name that the template would use, so the editor has to offer the next one,
    // with _2.
    write("question_novy_okruh.csv", "Starý\nq;a;b;c;d;1\n");
    runStartUp();
    answerChoices(QString());
    whenShown<QuestionEditorDialog>("QuestionEditor", [this](QuestionEditorDialog *editor) {
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Nový okruh"));
        QCOMPARE(editor->fileEdit()->text(), QStringLiteral("novy_okruh_2"));
        QCOMPARE(editor->model()->rowCount(), 1);
        const QuestionEntry example = editor->model()->questions().first();
        QCOMPARE(example.text, QStringLiteral("Koľko nôh má pavúk?"));
        QCOMPARE(example.correct, 2);
        // The file's name follows the set's name as it is typed.
        editor->nameEdit()->selectAll();
        typeText(editor->nameEdit(), QStringLiteral("Vesmír a hviezdy"));
        // Lower case, accents dropped and spaces turned into underscores. The number is gone too,
        // as the new name is not taken.
        QCOMPARE(editor->fileEdit()->text(), QStringLiteral("vesmir_a_hviezdy"));
        QVERIFY(editor->save());
        // Nothing was asked, because no file of that name existed to be replaced.
        QVERIFY(m_asked.isEmpty());
        editor->accept();
    });
    QTest::mouseClick(questions()->NewQuestionSetBtn, Qt::LeftButton);

    QCOMPARE(contents("question_vesmir_a_hviezdy.csv"),
             QByteArray("\xEF\xBB\xBFVesmír a hviezdy\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n"));
    QCOMPARE(questions()->QuestionCheckList->count(), 2);
    // The old set keeps slot 0, and the new one takes the next free slot without a restart.
    QCOMPARE(m_form->station()->questionSets()[1].Name, QByteArray("Vesmír a hviezdy"));
    QCOMPARE(m_form->station()->questionSets()[1].FileName,
             QStringLiteral("question_vesmir_a_hviezdy.csv"));
    QVERIFY(m_form->station()->questionSets()[1].Checked);
    VerifyQuestionSlots(*m_form);
}

// A question pasted longer than the station reads is not saved as a set
// that the next start would refuse.
void TestTbFormQuestions::editorRefusesWhatWouldNotLoad()
{
    runStartUp();
    answerChoices(QString());
    whenShown<QuestionEditorDialog>("QuestionEditor", [this](QuestionEditorDialog *editor) {
        QuestionSetModel *model = editor->model();
        // The text alone has as many bytes as a whole line may have. The semicolons and answers of
        // the example question come on top, so the line is too long by just those.
        QVERIFY(model->setData(model->index(0, QuestionSetModel::QuestionColumn),
                               QString(int(QuestionFile::MaxLineBytes), 'x')));
        QVERIFY(!editor->save());
        QCOMPARE(m_asked.size(), 1);
        // The "!" shows that it came as a plain message and not as a question: there is nothing to
        // choose, the question has to be shortened.
        QVERIFY2(m_asked.first().startsWith(QStringLiteral("!Otázka 1 by v súbore mala ")),
                 qPrintable(m_asked.first()));
        editor->reject();
    });
    QTest::mouseClick(questions()->NewQuestionSetBtn, Qt::LeftButton);

    // Neither the refused save nor closing the editor may leave a file behind, not even a partial
    // one, or the next scan would pick it up.
    QCOMPARE(QDir::current().entryList({QStringLiteral("question_*.csv")}, QDir::Files),
             QStringList());
    QCOMPARE(questions()->QuestionCheckList->count(), 0);
}

// "Odstrániť zo zoznamu" from the list's menu or with Delete: the set
// comes off the list and the table, the sets after it move up with their
// ticks and positions, the file stays and the log says so. During a game
// nothing goes.
void TestTbFormQuestions::removeFromTheList_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the middle one, from the menu") << 1 << false << QStringList{"A", "C"};
    QTest::newRow("the first one, with Delete") << 0 << true << QStringList{"B", "C"};
    QTest::newRow("the last one, from the menu") << 2 << false << QStringList{"A", "B"};
}

void TestTbFormQuestions::removeFromTheList()
{
    QFETCH(int, entry);
    QFETCH(bool, byKey);
    QFETCH(QStringList, left);
    // A folder apart from the working folder, for the one set that the start-up scan will not find
    // again. The log line for that set has to be worded differently.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString outside = QDir::toNativeSeparators(elsewhere.filePath("otazky.csv"));
    write(outside, "C\nc1;a;b;c;d;1\nc2;a;b;c;d;2\n");
    QVERIFY(questions()->LoadQuestionSet(write("question_a.csv", "A\na1;a;b;c;d;1\n"), 0));
    QVERIFY(questions()->LoadQuestionSet(write("question_b.csv", "B\nb1;a;b;c;d;1\n"), 1));
    QVERIFY(questions()->LoadQuestionSet(outside, 2));
    // An unticked first set and a moved position in the third make the sets differ in more than
    // their names, so a removal that shifts the names but not the rest is noticed.
    questions()->QuestionCheckList->item(0)->setCheckState(Qt::Unchecked);
    m_form->station()->questionSets()[2].Pointer = 2;
    // Copies taken before the removal; references into the slots would show the shifted sets
    // afterwards.
    const QList<pQuestion> before = {m_form->station()->questionSets()[0],
                                     m_form->station()->questionSets()[1],
                                     m_form->station()->questionSets()[2]};
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    QListWidget *list = questions()->QuestionCheckList;
    list->setCurrentRow(entry);
    QAction *remove = list->findChild<QAction *>("RemoveQuestionSetAction");
    // With this menu policy the list builds its menu from its own actions, so an action that is
    // not among them would not appear there.
    QVERIFY(remove && list->actions().contains(remove));
    QCOMPARE(remove->text(), QStringLiteral("Odstrániť zo zoznamu"));
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    if (byKey) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        remove->trigger();
    }

    QStringList names;
    for (int k = 0; k < list->count(); ++k)
        names << list->item(k)->text();
    QCOMPARE(names, left);
    VerifyQuestionSlots(*m_form);
    for (int k = 0; k < list->count(); ++k) {
        // Entries before the removed one keep their slot, and later ones come from one further on.
        // With entry 1 removed, slot 0 is the old 0 and slot 1 the old 2.
        const pQuestion &was = before.at(k < entry ? k : k + 1);
        QCOMPARE(m_form->station()->questionSets()[k].FileName, was.FileName);
        QCOMPARE(m_form->station()->questionSets()[k].Checked, was.Checked);
        QCOMPARE(m_form->station()->questionSets()[k].Pointer, was.Pointer);
    }
    const pQuestion &gone = before.at(entry);
    QVERIFY(QFile::exists(gone.FileName));
    // Entry 2 lies outside the working folder and stays away after a restart, so its line gives
    // just the path. The other two would be loaded again by the next scan, and their line says so.
    QCOMPARE(log().last(), entry == 2
                               ? QStringLiteral("Okruh \"C\" je odstránený zo zoznamu; súbor %1 "
                                                "zostáva na disku.")
                                     .arg(outside)
                               : QStringLiteral("Okruh \"%1\" je odstránený zo zoznamu; súbor %2 "
                                                "zostáva v pracovnom priečinku a pri ďalšom "
                                                "spustení sa načíta znova.")
                                     .arg(QString::fromUtf8(gone.Name), gone.FileName));
    // The table shows the set now current, not the one gone.
    const int current = list->currentRow();
    // As long as sets are left, one of them must be current after the removal, or the table would
    // have nothing to show.
    QVERIFY(current >= 0);
    QCOMPARE(questions()->QuestionTable->rowCount(),
             m_form->station()->questionSets()[current].Count - 1);
    QCOMPARE(questions()->QuestionTable->item(0, 1)->text(),
             QString::fromUtf8(
                 m_form->station()->questionSets()[current].Strings.at(1).split(';').first()));

    // Not while a game plays; the last one leaves the table empty.
    m_form->toolsPage()->board()->KeyboardCheck->setChecked(true);
    questions()->numQuestion->setValue(1);
    m_form->toolsPage()->EmptyDataCheck->setChecked(true);
    m_form->BtnStartClick();
    // Makes sure that a game is really under way; without one the refusal below would prove
    // nothing.
    QVERIFY(m_form->game()->isRunning());
    questions()->RemoveQuestionSetClick();
    QCOMPARE(list->count(), 2);
    QVERIFY(log().contains("Počas hry sa okruh otázok nedá odstrániť zo zoznamu."));
    m_form->game()->stop();
    // The removal is refused for as long as the game runs, so its end is waited for. The loop
    // below relies on that: it finishes because each trigger takes one entry off the list.
    QVERIFY(WaitForGameToEnd(*m_form));
    while (list->count() > 0) {
        list->setCurrentRow(0);
        remove->trigger();
    }
    VerifyQuestionSlots(*m_form);
    QCOMPARE(questions()->QuestionTable->rowCount(), 0);
    // With an empty list there is nothing to remove, and the action says so by being switched off.
    QVERIFY(!remove->isEnabled());
}

// Supplies the main function, with the application object that the widgets need. The .moc file is
// included after it because the class with Q_OBJECT is declared in a .cpp file and not in a
// header.
QTEST_MAIN(TestTbFormQuestions)
#include "tst_tbform_questions.moc"
