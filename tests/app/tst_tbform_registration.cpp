#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

// The registration page: the Enter chain, the forced focus of the leave
// handlers, the remembered addresses and classes, the duplicate-contact
// warning and the completeness rule of the start button.
class TestTbFormRegistration : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TbForm> m_form;
    QuickStepTimer m_quick; // the games' steps: an empty game takes no time
    // The games played here write their results into the working folder.
    OwnWorkingFolder m_folder;

    TbForm &form() { return *m_form; }
    RegistrationPage *page() { return m_form->registrationPage(); }

    void focus(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

    // Leaves a field as the operator would: a mouse click into another
    // control of the page.
    void clickInto(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void init()
    {
        m_form = std::make_unique<TbForm>(1.0);
        m_form->game()->setStepTimer(&m_quick);
        form().InitTimer->stop();
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    void cleanup()
    {
        QVERIFY(WaitForGameToEnd(form()));
        m_form.reset();
    }

    void enterChain()
    {
        focus(page()->InputName);
        QTest::keyClick(page()->InputName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page()->InputAddress);
        QVERIFY(ComboEntries(page()->InputAddress).isEmpty());

        QTest::keyClicks(page()->InputAddress, "Abc");
        QTest::keyClick(page()->InputAddress, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page()->InputEmail);
        QCOMPARE(ComboEntries(page()->InputAddress), QStringList{"Abc"});

        QTest::keyClicks(page()->InputEmail, "x@y");
        QTest::keyClick(page()->InputEmail, Qt::Key_Enter); // the keypad's Enter
        QCOMPARE(QApplication::focusWidget(), page()->InputClass);

        QTest::keyClicks(page()->InputClass, "3A");
        QTest::keyClick(page()->InputClass, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page()->BtnStart);
        QCOMPARE(ComboEntries(page()->InputClass), QStringList{"3A"});
        QCOMPARE(page()->InputClass->currentText(), QString("3A"));
        QCOMPARE(ComboEntries(page()->InputAddress), QStringList{"Abc"});
    }

    // Only carriage return walks on; the field gets its other keys as usual.
    void otherKeysDoNotMove_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("InputName") << "InputName";
        QTest::newRow("InputAddress") << "InputAddress";
        QTest::newRow("InputEmail") << "InputEmail";
        QTest::newRow("InputClass") << "InputClass";
    }
    void otherKeysDoNotMove()
    {
        QFETCH(QString, field);
        auto *w = form().findChild<QWidget *>(field);
        QVERIFY(w);
        focus(w);
        QTest::keyClicks(w, " x\x1b");
        QCOMPARE(QApplication::focusWidget(), w);
        QVERIFY(ComboEntries(page()->InputAddress).isEmpty());
        QVERIFY(ComboEntries(page()->InputClass).isEmpty());
    }

    void forcedFocus()
    {
        // Tab from the address goes to the class by tab order, but the leave
        // handler takes the focus to the contact.
        focus(page()->InputAddress);
        QTest::keyClick(page()->InputAddress, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page()->InputEmail);
        // The class field was never entered, so nothing was remembered there.
        QVERIFY(ComboEntries(page()->InputClass).isEmpty());
        QCOMPARE(ComboEntries(page()->InputAddress), QStringList{""});

        // A click from the contact into the name ends in the class.
        clickInto(page()->InputName);
        QCOMPARE(QApplication::focusWidget(), page()->InputClass);

        // Leaving the class moves nothing.
        clickInto(page()->InputName);
        QCOMPARE(QApplication::focusWidget(), page()->InputName);
        QCOMPARE(ComboEntries(page()->InputClass), QStringList{""});

        // Leaving the name moves nothing either.
        clickInto(page()->InputEmail);
        QCOMPARE(QApplication::focusWidget(), page()->InputEmail);
    }

    // Switching pages while the focus is in the address: the move to the
    // contact waits until the registration page is shown again.
    void forcedFocusWaitsForThePage()
    {
        focus(page()->InputAddress);
        page()->InputAddress->setEditText("Škola");
        form().BackPageControl->setCurrentIndex(TbForm::ToolsTab);
        QCOMPARE(ComboEntries(page()->InputAddress), QStringList{"Škola"});
        QWidget *now = QApplication::focusWidget();
        QVERIFY(!now || !page()->isAncestorOf(now));

        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        QTRY_COMPARE(QApplication::focusWidget(), page()->InputEmail);

        // And from the contact to the class.
        form().BackPageControl->setCurrentIndex(TbForm::ContestantsTab);
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        QTRY_COMPARE(QApplication::focusWidget(), page()->InputClass);
    }

    // The list update as the operator sees it, one leave per step.
    void listUpdate_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new text on an empty list") << QStringList{} << "Abc" << QStringList{"Abc"};
        QTest::newRow("case counts") << QStringList{"Abc"} << "abc" << QStringList{"abc", "Abc"};
        QTest::newRow("accents count")
            << QStringList{"Skola"} << "Škola" << QStringList{"Škola", "Skola"};
        QTest::newRow("blanks count") << QStringList{"x"} << "x " << QStringList{"x ", "x"};
        QTest::newRow("known text stays in place")
            << QStringList{"a", "b", "c"} << "b" << QStringList{"a", "b", "c"};
        QTest::newRow("empty text adds one empty entry")
            << QStringList{"a"} << "" << QStringList{"", "a"};
        QTest::newRow("empty text removes the empty entry")
            << QStringList{"", "a"} << "" << QStringList{"a"};
        QTest::newRow("new text removes the empty entry")
            << QStringList{"a", "", "b"} << "c" << QStringList{"c", "a", "b"};
        QTest::newRow("known text removes the empty entry")
            << QStringList{"a", "", "b"} << "b" << QStringList{"a", "b"};
        QTest::newRow("last empty entry goes")
            << QStringList{"", "a", ""} << "a" << QStringList{"", "a"};
    }
    void listUpdate()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        for (QComboBox *box : {page()->InputAddress, page()->InputClass}) {
            box->clear();
            box->addItems(before);
            box->setEditText(text);
            focus(box);
            clickInto(page()->InputName);
            QCOMPARE(ComboEntries(box), after);
            QCOMPARE(box->currentText(), text);
        }
    }

    void listUpdateTwiceIsOnce()
    {
        page()->InputAddress->addItems({"a", "b"});
        page()->InputAddress->setEditText("new");
        page()->InputAddressEnter();
        const QStringList once = ComboEntries(page()->InputAddress);
        page()->InputAddressEnter();
        QCOMPARE(ComboEntries(page()->InputAddress), once);
        QCOMPARE(once, (QStringList{"new", "a", "b"}));
    }

    // One Enter is one leave: an empty address is remembered once and not
    // taken back by the focus move that follows.
    void enterWithEmptyAddress()
    {
        focus(page()->InputAddress);
        QTest::keyClick(page()->InputAddress, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page()->InputEmail);
        QCOMPARE(ComboEntries(page()->InputAddress), QStringList{""});
    }

    void duplicateContact_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("same contact") << QStringList{"a", "x1"} << "x1" << true;
        QTest::newRow("other case") << QStringList{"x1"} << "X1" << false;
        QTest::newRow("trailing blank") << QStringList{"x1"} << "x1 " << false;
        QTest::newRow("empty table, empty contact") << QStringList{} << "" << false;
        QTest::newRow("empty contact in the table") << QStringList{""} << "" << true;
    }
    void duplicateContact()
    {
        QFETCH(QStringList, contacts);
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        for (const QString &c : contacts)
            AddContestantWithContact(form(), c);
        // Only the contact column counts.
        ContestantRow other;
        other.name = other.className = other.school = typed;
        other.contact = "elsewhere";
        form().contestants()->appendRow(other);

        focus(page()->InputEmail);
        page()->InputEmail->setText(typed);
        QTest::keyClick(page()->InputEmail, Qt::Key_Return);
        QCOMPARE(page()->UserExists->isVisible(), warned);
        QCOMPARE(QApplication::focusWidget(), page()->InputClass);
    }

    void warningFollowsTheLastCheck()
    {
        AddContestantWithContact(form(), "x1");
        page()->InputEmail->setText("x1");
        page()->InputEmailExit();
        QVERIFY(page()->UserExists->isVisible());
        page()->InputEmail->setText("x2");
        page()->InputEmailExit();
        QVERIFY(!page()->UserExists->isVisible());
    }

    void completeness_data()
    {
        QTest::addColumn<bool>("emptyAllowed");
        QTest::addColumn<QStringList>("inputs"); // name, address, contact, class
        QTest::addColumn<bool>("starts");
        QTest::newRow("all filled") << false << QStringList{"n", "a", "e", "c"} << true;
        QTest::newRow("class empty") << false << QStringList{"n", "a", "e", ""} << false;
        QTest::newRow("contact empty") << false << QStringList{"n", "a", "", "c"} << false;
        QTest::newRow("name empty") << false << QStringList{"", "a", "e", "c"} << false;
        QTest::newRow("address empty") << false << QStringList{"n", "", "e", "c"} << false;
        QTest::newRow("a single blank is filled")
            << false << QStringList{"n", "a", "e", " "} << true;
        QTest::newRow("empty allowed") << true << QStringList{"", "", "", ""} << true;
    }
    void completeness()
    {
        QFETCH(bool, emptyAllowed);
        QFETCH(QStringList, inputs);
        QFETCH(bool, starts);
        form().toolsPage()->EmptyDataCheck->setChecked(emptyAllowed);
        page()->InputName->setText(inputs.at(0));
        page()->InputAddress->setEditText(inputs.at(1));
        page()->InputEmail->setText(inputs.at(2));
        page()->InputClass->setEditText(inputs.at(3));
        page()->DataEmpty->show();
        page()->UserExists->show();
        // No question set is loaded, so an accepted start plays an empty game.
        form().toolsPage()->BlinkSpeed->setValue(10);
        form().game()->state().gmTime = 77;

        form().BtnStartClick(page()->BtnStart);
        QVERIFY(WaitForGameToEnd(form()));

        QCOMPARE(page()->DataEmpty->isVisible(), !starts);
        QCOMPARE(form().game()->state().gmTime == 77, !starts);
        QCOMPARE(form().contestants()->rowCount(), starts ? 1 : 0);
        // The duplicate warning neither blocks nor is reset by a start.
        QVERIFY(page()->UserExists->isVisible());
    }

    // A school or class typed wrong comes out of its list: Delete on the
    // entry highlighted in the open list, or the field's small action while
    // the field holds an entry; the text goes with its entry, so that
    // leaving the field does not put it back.
    void entryRemoval_data()
    {
        QTest::addColumn<bool>("school"); // else the class
        QTest::newRow("school") << true;
        QTest::newRow("class") << false;
    }
    void entryRemoval()
    {
        QFETCH(bool, school);
        QComboBox *box = school ? page()->InputAddress : page()->InputClass;
        auto leave = [&] {
            if (school)
                page()->InputAddressEnter(box);
            else
                page()->InputClassExit(box);
        };
        for (const char *typed : {"Gymnázium", "Z Hlboká 12", "ZŠ Hlboká 12"}) {
            box->setEditText(QString::fromUtf8(typed));
            leave();
        }
        QCOMPARE(ComboEntries(box), (QStringList{"ZŠ Hlboká 12", "Z Hlboká 12", "Gymnázium"}));

        // In the open list.
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(box->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(ComboEntries(box), (QStringList{"ZŠ Hlboká 12", "Gymnázium"}));
        QCOMPARE(box->currentText(), QString("ZŠ Hlboká 12"));
        box->hidePopup();

        // The field's action, there while the field holds an entry.
        QAction *remove = nullptr;
        for (QAction *a : box->lineEdit()->actions()) {
            if (a->objectName() == "RemoveEntryAction")
                remove = a;
        }
        QVERIFY(remove);
        box->setEditText("Gymnáziu");
        QVERIFY(!remove->isVisible());
        box->setEditText("Gymnázium");
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->toolTip(), school ? QString("Odstrániť „Gymnázium“ zo zoznamu škôl")
                                           : QString("Odstrániť „Gymnázium“ zo zoznamu tried"));
        remove->trigger();
        QCOMPARE(ComboEntries(box), QStringList{"ZŠ Hlboká 12"});
        QCOMPARE(box->currentText(), QString());
        QVERIFY(!remove->isVisible());
        leave();
        QVERIFY(!ComboEntries(box).contains("Gymnázium"));
    }

    void refusedStartChangesNothing()
    {
        page()->InputName->setText("n");
        focus(page()->InputName);
        form().toolsPage()->StatusText->setPlainText("keep");
        QTest::mouseClick(page()->BtnStart, Qt::LeftButton);
        QVERIFY(page()->DataEmpty->isVisible());
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QCOMPARE(form().toolsPage()->StatusText->toPlainText(), QString("keep"));
        QCOMPARE(form().contestants()->rowCount(), 0);
    }
};

QTEST_MAIN(TestTbFormRegistration)
#include "tst_tbform_registration.moc"
