/*
 * Builds the real TbForm and checks it from outside: captions, classes and start values of its
 * controls, sizes and places at several scales, and how it behaves when resized, switched to full
 * screen, logged to and closed. The tests take a new window from makeForm, apart from
 * timersAndDialogs, which needs the start-up timer still running. Tests that measure the laid-out
 * window show it, turn to the page in question and wait for the window to be exposed before they
 * read geometry. The current folder is a temporary one for the whole run, because a close writes
 * its list file there, and it is emptied after each test.
 */
#include "app/pages/boardpanel.h"
#include "app/pages/contestantspage.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "rankingview/rankingpanel.h"
#include "tests/app/formtesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The window's shell: its controls as built, the resize arithmetic, full
// screen, and the close.
class TestTbFormWindow : public QObject
{
    Q_OBJECT

private:
    // The caller owns the window, so it is gone at the end of the test and no state passes to the
    // next one. Scale 1.0 is the 120 dpi design, which is why the pixel numbers of tests without a
    // scale of their own are design pixels.
    std::unique_ptr<TbForm> makeForm(double scale = 1.0)
    {
        auto form = std::make_unique<TbForm>(scale);
        // The start-up sequence scans ports and files; these tests want the
        // window alone.
        form->InitTimer->stop();
        return form;
    }

    // Current folder from initTestCase to cleanupTestCase; deleted with its content when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_oldDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Kept so that cleanupTestCase can leave m_dir before it is deleted: Windows does not
        // remove a folder that is some process's current one.
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }
    // Qt Test calls this after every data row too, not just once for each test function.
    void cleanup()
    {
        // Drop list files that closes wrote, so each test sees its own.
        RemoveFilesIn(m_dir.path());
    }

    void inventory_data();
    void inventory();
    void pages();
    void gridTitles();
    void titlesFit_data();
    void titlesFit();
    void timersAndDialogs();
    void registrationTabOrder();
    void scaledPlacesAndFonts();
    void dropDownItemHeights_data();
    void dropDownItemHeights();
    void answerPanelsAtDesignSize();
    void stretchColumn_data();
    void stretchColumn();
    void anchoredControlsFollowTheWindow();
    void registrationPanelCentred();
    void fullScreenFromMaximised();
    void closeWithoutGameWritesHeaderOnly();
    void statusLogFollowsItsNewestLine_data();
    void statusLogFollowsItsNewestLine();
};

// Supplies inventory() with one row for each control. The name is the object name the control is
// looked up by, and the kind is its exact class.
void TestTbFormWindow::inventory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    // -1: not a check box; 0/1: its initial tick
    QTest::addColumn<int>("checked");
    // spin edits: minimum, maximum, step, value
    QTest::addColumn<QList<int>>("range");

    const QList<int> none;
    // The name doubles as the row's tag, so a failure names the control. Captions are read as
    // UTF-8 for their Slovak letters; names and kinds are plain ASCII. Left out, checked and range
    // become -1 and an empty list, which makes inventory() skip those checks.
    auto row = [&](const char *name, const char *kind, const char *caption, int checked = -1,
                   QList<int> range = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromUtf8(caption) << checked << range;
    };
    row("GroupBox1", "QGroupBox", "Rozhranie");
    row("GroupBox2", "QGroupBox", "Otázky");
    // For a combo box the caption is the current text, so COM1 must be the entry chosen at the
    // start.
    row("ComSelector", "QComboBox", "COM1");
    row("BtnConnect", "QPushButton", "Pripojiť");
    row("Indicator", "IndicatorShape", "");
    row("BtnIndicatorReset", "QPushButton", "Nulovať");
    row("Label8", "QLabel", "Nesprávne");
    row("Label7", "QLabel", "Správne");
    row("Label9", "QLabel", "Koniec hry");
    row("Label10", "QLabel", "Štart hry");
    row("BtnSig1", "QPushButton", "Signál A");
    row("BtnSig2", "QPushButton", "Signál B");
    row("BtnSig3", "QPushButton", "Signál C");
    row("BtnSig4", "QPushButton", "Signál D");
    // The four boxes have the same caption and tick but differ in name, so their row tags stay
    // unique.
    for (const char *n : {"chSigAEnable", "chSigBEnable", "chSigCEnable", "chSigDEnable"})
        row(n, "QCheckBox", "Povoliť", 1);
    for (const char *n : {"chSndAEnable", "chSndBEnable", "chSndCEnable", "chSndDEnable"})
        row(n, "QCheckBox", "Zvuk", 1);
    row("KbBlokCheck", "QCheckBox", "Blokovať tlačidla", 0);
    row("EnumCheck", "QCheckBox", "Emulácia klávesnice", 0);
    row("KeyboardCheck", "QCheckBox", "Ovladanie klávesnicou", 0);
    row("chSndClick", "QCheckBox", "Zvuk pri stlačení tlačidla", 1);
    row("FullScreenCheck", "QCheckBox", "Celá obrazovka", 0);
    row("EmptyDataCheck", "QCheckBox", "Povoliť prázdnu registráciu", 0);
    row("Label2", "QLabel", "Blikanie:");
    // From 10 to 200 in steps of 10, starting at 100. The caption is empty because inventory()
    // reads no text from spin boxes.
    row("BlinkSpeed", "QSpinBox", "", -1, {10, 200, 10, 100});
    row("StatusText", "QPlainTextEdit", "Status");
    row("QuestionCheckList", "QListWidget", "");
    row("Label1", "QLabel", "Počet otázok");
    row("numQuestion", "QSpinBox", "", -1, {1, 100, 1, 10});
    row("LoadQuestionBtn", "QPushButton", "Načítať okruh otázok");
    row("SaveBtn", "QPushButton", "Uložiť zoznam súťažiacich");
    row("QuestionTable", "QTableWidget", "");
    // A plain QTableView on a separate model, unlike QuestionTable, whose items belong to the
    // widget itself; the class name check tells the two apart.
    row("PersonTable", "QTableView", "");
    row("TextPanel", "QLabel", "TextPanel");
    row("Panel1", "QFrame", "");
    row("Panel2", "QFrame", "");
    row("Panel3", "QFrame", "");
    row("AnswerPanelA", "QLabel", "AnswerPanelA");
    row("AnswerPanelB", "QLabel", "AnswerPanelB");
    row("AnswerPanelC", "QLabel", "AnswerPanelC");
    row("AnswerPanelD", "QLabel", "AnswerPanelD");
    row("Panel4", "QFrame", "");
    row("Label3", "QLabel", "Meno a priezvisko");
    row("InputName", "QLineEdit", "");
    row("Label4", "QLabel", "Adresa školy");
    row("InputAddress", "QComboBox", "");
    row("Label5", "QLabel", "Kontakt");
    row("InputEmail", "QLineEdit", "");
    row("Label6", "QLabel", "Trieda");
    row("InputClass", "QComboBox", "");
    row("UserExists", "QLabel", "Tento kontakt je už v databáze!");
    row("BtnStart", "QPushButton", "Štart");
    row("DataEmpty", "QLabel", "Nie sú vypisané všetky položky");
}

// Looks the control up by name, then compares class, text, tick and range as far as the row gives
// them. The window is never shown here, so isVisible() would be false for every control;
// isHidden() is asked instead, as it is true only for a control that was itself hidden.
void TestTbFormWindow::inventory()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(int, checked);
    QFETCH(QList<int>, range);

    auto form = makeForm();
    // The search goes through all levels of children and gives null for an unknown name, so the
    // check after it has to come before the first use of w.
    auto *w = form->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    // The meta object names the most derived class that has Q_OBJECT. A control replaced by such a
    // subclass fails here even if it looks the same.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);

    QString text;
    // Push buttons and check boxes both come in through QAbstractButton. A control that matches no
    // branch leaves the text null, which compares equal to the empty caption in its row.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        text = c->currentText();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        text = p->toPlainText();
    QCOMPARE(text, caption);

    // Rows with a tick all have the kind QCheckBox, and the class was compared above, so the cast
    // cannot give null.
    if (checked >= 0)
        QCOMPARE(qobject_cast<QCheckBox *>(w)->isChecked(), checked == 1);
    // The order is the one of the range column: minimum, maximum, step, value.
    if (!range.isEmpty()) {
        auto *spin = qobject_cast<QSpinBox *>(w);
        QCOMPARE(QList<int>({spin->minimum(), spin->maximum(), spin->singleStep(), spin->value()}),
                 range);
    }
    // Both warnings wait hidden until a check shows them.
    if (name == QLatin1String("UserExists") || name == QLatin1String("DataEmpty"))
        QVERIFY(w->isHidden());
}

// Pins the number, order, captions and object names of the pages. Code that turns pages by index
// depends on this order.
void TestTbFormWindow::pages()
{
    auto form = makeForm();
    QTabWidget *pages = form->BackPageControl;
    QCOMPARE(pages->tabPosition(), QTabWidget::East);
    // The design's four pages, then the ranking's.
    QCOMPARE(pages->count(), 5);
    // The two lists run in parallel: position i in both describes page i. The count was compared
    // with 5 before, so the loop's at(i) stays inside them.
    const QStringList captions = {QStringLiteral("Nástroje"), QStringLiteral("Súťažiaci"),
                                  QStringLiteral("Hra"), QStringLiteral("Registrácia"),
                                  QStringLiteral("Poradie")};
    const QStringList names = {QStringLiteral("SetingsTabSheet"), QStringLiteral("NamesTabSheet"),
                               QStringLiteral("GameTabSheet"), QStringLiteral("NameTabSheet"),
                               QStringLiteral("RankingTabSheet")};
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->tabText(i), captions.at(i));
        QCOMPARE(pages->widget(i)->objectName(), names.at(i));
        QVERIFY(!pages->tabIcon(i).isNull());
    }
    // The ranking's page needs no more width than the design's pages have:
    // the window keeps its design size.
    QVERIFY2(form->rankingPage()->minimumSizeHint().width() <= 1145,
             qPrintable(QString::number(form->rankingPage()->minimumSizeHint().width())));
    QCOMPARE(pages->currentIndex(), 0);
    // A tab bar without focus is left out when the operator tabs through the controls, and a click
    // on a tab does not make it the focus widget.
    QCOMPARE(pages->tabBar()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form->windowTitle(), QStringLiteral("Bzuk 2"));
}

// Checks the two grids' titles with their colours, pictures and alignment, and the fixed column
// widths at scale 1.0.
void TestTbFormWindow::gridTitles()
{
    auto form = makeForm();
    QTableWidget *const questionTable = form->toolsPage()->questions()->QuestionTable;
    // What the grids' headers show.
    auto titles = [](QTableView *grid) {
        QStringList t;
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
            t << grid->model()->headerData(c, Qt::Horizontal).toString();
        return t;
    };
    // The last title has no text: that column shows only a picture, which is checked further down.
    QCOMPARE(titles(questionTable),
             QStringList({"No.", QStringLiteral("Otázka"), QStringLiteral("Odpoveď 1"),
                          QStringLiteral("Odpoveď 2"), QStringLiteral("Odpoveď 3"),
                          QStringLiteral("Odpoveď 4"), ""}));
    QCOMPARE(titles(form->contestantsPage()->PersonTable),
             QStringList({"No.", "Body", QStringLiteral("Čas"), "Meno a priezvisko", "Trieda",
                          QStringLiteral("Škola"), "eMail"}));
    // Only the title row at start.
    QCOMPARE(questionTable->rowCount(), 0);
    QCOMPARE(form->contestants()->rowCount(), 0);

    // Backgrounds of the four answer columns, 2 to 5. Column c takes entry c - 2, so column 2 has
    // the first colour and column 5 the last.
    const QList<QColor> colours = {QColor("#FF999B"), QColor("#73FF85"), QColor("#F7FF59"),
                                   QColor("#82AAFF")};
    for (int c = 2; c <= 5; ++c)
        QCOMPARE(questionTable->horizontalHeaderItem(c)->background().color(), colours.at(c - 2));
    QVERIFY(questionTable->horizontalHeaderItem(0)->icon().isNull());
    QVERIFY(!questionTable->horizontalHeaderItem(6)->icon().isNull());
    // PersonTable has no header items to ask, so its titles are read from the model by role.
    const QAbstractItemModel *persons = form->contestantsPage()->PersonTable->model();
    for (int c = 0; c < 7; ++c) {
        // A picture on every title but "No.", "Body" and "Čas" centred.
        QCOMPARE(persons->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull(),
                 c == 0);
        QCOMPARE(persons->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(c <= 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
    }

    // The -1 stands for column 5, which has no fixed width but takes what the others leave;
    // stretchColumn() covers it. The others add up to 824, the number used there.
    const QList<int> widths = {40, 60, 60, 300, 64, -1, 300};
    for (int c = 0; c < 7; ++c) {
        if (widths.at(c) >= 0)
            QCOMPARE(form->contestantsPage()->PersonTable->columnWidth(c), widths.at(c));
    }
}

// The scale is the screen's dpi over the design's 120: 96 / 120 = 0.8 and 144 / 120 = 1.2. The
// first row takes the scale of the machine that runs the test, so its value differs between
// machines.
void TestTbFormWindow::titlesFit_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("this screen") << TbForm::screenScale();
    QTest::newRow("design, 120 dpi") << 1.0;
    QTest::newRow("96 dpi") << 0.8;
    QTest::newRow("144 dpi") << 1.2;
}

// Every column title, picture and text, is whole in its column at the
// design's widths, also while a cell of its column is selected.
void TestTbFormWindow::titlesFit()
{
#ifdef Q_OS_WIN
    // Qt's offscreen platform has no fonts on Windows: every letter is an
    // empty box a whole em wide. tst_tbform_window_titles measures them on
    // the system's own platform.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("no fonts on the offscreen platform here (see tst_tbform_window_titles)");
#endif
    QFETCH(double, scale);
    auto form = makeForm(scale);
    form->show();
    // Both grids start without rows. With none, index(0, c) below would be invalid, nothing would
    // be selected, and the comparison of the two pictures would prove nothing.
    form->toolsPage()->questions()->QuestionTable->setRowCount(1);
    form->contestants()->appendRow(ContestantRow());
    // The casts give both entries the same type, which the list in a range for needs.
    for (QTableView *grid :
         {static_cast<QTableView *>(form->contestantsPage()->PersonTable),
          static_cast<QTableView *>(form->toolsPage()->questions()->QuestionTable)}) {
        QHeaderView *header = grid->horizontalHeader();
        const QAbstractItemModel *model = grid->model();
        for (int c = 0; c < header->count(); ++c) {
            const QString text = model->headerData(c, Qt::Horizontal).toString();
            // Rebuilds by hand what the header hands to its style for one section. initFrom()
            // brings the header's font and palette; text, picture and alignment come from the
            // model.
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = c;
            option.text = text;
            option.icon = model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
            option.textAlignment =
                Qt::Alignment(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            // The style works out the width from the option's text, picture and font with its own
            // margins added, so the test does not have to know those margins.
            const int needed =
                header->style()
                    ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                    .width();
            QVERIFY2(needed <= header->sectionSize(c),
                     qPrintable(QStringLiteral("%1 \"%2\": %3 pixels needed, %4 there")
                                    .arg(grid->objectName(), text)
                                    .arg(needed)
                                    .arg(header->sectionSize(c))));

            // Taken before the selection changes. A style that draws the title of a selected
            // column differently, in bold for instance, would need more room than was measured, so
            // the picture has to stay the same to the pixel.
            const QImage before = header->grab().toImage();
            // ClearAndSelect drops the cell of the previous column, so just one cell is selected
            // for the second picture.
            grid->selectionModel()->select(grid->model()->index(0, c),
                                           QItemSelectionModel::ClearAndSelect);
            QCOMPARE(header->grab().toImage(), before);
        }
    }
}

// Makes the window directly, since makeForm() would have stopped InitTimer. No events are
// processed between the constructor and the loop, so no timer has fired yet and the states are
// those the constructor left.
void TestTbFormWindow::timersAndDialogs()
{
    TbForm form(1.0);
    const struct
    {
        QTimer *timer;
        bool active;
    } timers[] = {{form.InitTimer, true},
                  {form.toolsPage()->board()->SigTimer, false},
                  {form.toolsPage()->board()->KbMonTimer, true},
                  {form.gamePage()->GameTimer, false}};
    for (const auto &t : timers) {
        QCOMPARE(t.timer->interval(), 100);
        QCOMPARE(t.timer->isActive(), t.active);
    }
    // Stopped as soon as its state is checked, so that the start-up sequence cannot run while the
    // dialogs are tested.
    form.InitTimer->stop();

    // The dialogs are made when first used, as children of the window.
    QVERIFY(!form.toolsPage()->questions()->MyOpenDialog.isMade() &&
            !form.contestantsPage()->MySaveDialog.isMade());
    QVERIFY(!form.findChild<QFileDialog *>());
    // The arrow makes the dialog on first use, while isMade() only asks. That is why the checks
    // for no dialog have to stand before this line.
    QCOMPARE(form.toolsPage()->questions()->MyOpenDialog->defaultSuffix(), QStringLiteral("csv"));
    // Found by object name from the window, so the dialog is among the window's descendants, and
    // it is the same object get() returns.
    QCOMPARE(form.findChild<QFileDialog *>(QStringLiteral("MyOpenDialog")),
             form.toolsPage()->questions()->MyOpenDialog.get());
    // Using one dialog must not make the other.
    QVERIFY(!form.contestantsPage()->MySaveDialog.isMade());
    QCOMPARE(form.contestantsPage()->MySaveDialog->defaultSuffix(), QStringLiteral("csv"));
    // value() gives an empty string when the list is too short, so a missing filter fails the
    // comparison instead of stopping the program.
    QCOMPARE(form.toolsPage()->questions()->MyOpenDialog->nameFilters().value(0),
             QStringLiteral("Tabuľka CSV (*.csv)"));
    QVERIFY(form.toolsPage()->questions()->MyOpenDialog->nameFilters().value(1).startsWith(
        QStringLiteral("Všetký súbory (")));
    QVERIFY(form.contestantsPage()->MySaveDialog->nameFilters().value(1).startsWith(
        QStringLiteral("Všetky súbory (")));
}

// The e-mail field comes last, after the start button; this order is checked as it stands. Five
// controls give four steps to compare.
void TestTbFormWindow::registrationTabOrder()
{
    auto form = makeForm();
    form->show();
    form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QWidget *expected[] = {form->registrationPage()->InputName,
                           form->registrationPage()->InputAddress,
                           form->registrationPage()->InputClass, form->registrationPage()->BtnStart,
                           form->registrationPage()->InputEmail};
    for (int i = 0; i + 1 < 5; ++i) {
        // Qt's focus chain also holds widgets that take no focus, such as labels, so the next
        // widget in it is not always the next one the Tab key reaches. Those are passed over
        // first.
        QWidget *next = expected[i]->nextInFocusChain();
        // A combo box's own line edit sits between it and the next control.
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        if (next && next->parentWidget() == expected[i] && next != expected[i + 1])
            next = next->nextInFocusChain();
        QCOMPARE(next, expected[i + 1]);
    }
}

// Checks a few places and fonts at another scale than 1.0, to show that both follow it.
void TestTbFormWindow::scaledPlacesAndFonts()
{
    // A 96 pixels-per-inch screen shows the 120 design at 0.8.
    auto form = makeForm(0.8);
    form->show();
    form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect name = form->registrationPage()->InputName->geometry();
    // Rounded, not cut off: 99 x 0.8 = 79.2 gives 79, 128 x 0.8 = 102.4 gives 102, and the height
    // 39 x 0.8 = 31.2 gives 31.
    QCOMPARE(name.topLeft(), QPoint(qRound(99 * 0.8), qRound(128 * 0.8)));
    QCOMPARE(name.height(), qRound(39 * 0.8));
    const QRect connect = form->toolsPage()->board()->BtnConnect->geometry();
    // The button's place is counted from the inner corner of the group box. The frame and title
    // above it are as large as the style makes them, so a fixed number would hold for one style
    // only.
    const QPoint origin = form->toolsPage()->GroupBox1->contentsRect().topLeft();
    QCOMPARE(connect, QRect(origin + QPoint(64, 6), QSize(75, 22)));
    // The size is given in pixels, so Qt does not convert it once more by the screen's dpi.
    QCOMPARE(form->gamePage()->font().pixelSize(), 48);
    QVERIFY(form->gamePage()->font().bold());
    QVERIFY(QFontMetrics(form->registrationPage()->font()).height() <= qRound(32 * 0.8));
}

// Heights are design pixels times the scale, rounded: 20 x 1.25 = 25 for the ports, and 31 x 0.8 =
// 24.8, so 25, for the addresses.
void TestTbFormWindow::dropDownItemHeights_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("height");

    QTest::newRow("ports") << "ComSelector" << 1.0 << 20;
    QTest::newRow("addresses") << "InputAddress" << 1.0 << 31;
    QTest::newRow("classes") << "InputClass" << 1.0 << 31;
    QTest::newRow("ports at 150 ppi") << "ComSelector" << 1.25 << 25;
    QTest::newRow("addresses at 96 ppi") << "InputAddress" << 0.8 << 25;
}

// Every entry of the open list is as high as the design says, whatever the
// font asks for.
void TestTbFormWindow::dropDownItemHeights()
{
    QFETCH(QString, box);
    QFETCH(double, scale);
    QFETCH(int, height);

    auto form = makeForm(scale);
    auto *combo = form->findChild<QComboBox *>(box);
    QVERIFY(combo);
    // Three entries that would ask for different heights if left to themselves: accents on
    // capitals, no text at all, and small letters with descenders.
    combo->addItems({QStringLiteral("Gymnázium Ľudovíta Štúra"), QString(), QStringLiteral("gy")});
    // A list can only drop down sensibly from a page that is showing, so the box's own page is
    // made current first. The cast gives both branches the common type QWidget.
    form->BackPageControl->setCurrentWidget(box == QLatin1String("ComSelector")
                                                ? static_cast<QWidget *>(form->toolsPage())
                                                : form->registrationPage());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // Goes over all entries, also those the box had before the test added its own.
    for (int row = 0; row < combo->count(); ++row)
        QCOMPARE(view->visualRect(view->model()->index(row, 0)).height(), height);
    combo->hidePopup();
}

// Checks how the question panel and the four answer panels share out an odd and an even width.
void TestTbFormWindow::answerPanelsAtDesignSize()
{
    auto form = makeForm();
    form->show();
    form->BackPageControl->setCurrentIndex(TbForm::GameTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Make the game page exactly as wide as the design's.
    const int extra = form->width() - form->gamePage()->width();
    form->resize(1145 + extra, form->height());
    // The layout may follow the resize only once events are processed, so the first comparisons
    // wait; the plain ones after them rely on it being settled.
    QTRY_COMPARE(form->gamePage()->Panel1->size(), QSize(1145, 207));
    QTRY_COMPARE(form->gamePage()->Panel2->height(), 103);
    QCOMPARE(form->gamePage()->Panel3->height(), 102);
    // The left panel gets half the outer width, 1145 / 2 = 572. The right one gets the rest of the
    // width less 2 pixels: 1143 - 572 = 571. At 1000 this gives 500 and 998 - 500 = 498.
    QTRY_COMPARE(form->gamePage()->AnswerPanelA->width(), 572);
    QCOMPARE(form->gamePage()->AnswerPanelB->width(), 571);
    QCOMPARE(form->gamePage()->AnswerPanelC->width(), 572);
    QCOMPARE(form->gamePage()->AnswerPanelD->width(), 571);

    // An odd width: the left panels get the half of the outer width.
    form->resize(1000 + extra, form->height());
    QTRY_COMPARE(form->gamePage()->AnswerPanelA->width(), 500);
    QTRY_COMPARE(form->gamePage()->AnswerPanelB->width(), 498);
}

// The expected width is the grid's width less the fixed columns: 946 - 865 = 81 and 1145 - 824 =
// 321. Only when that is negative does the column fall back to 64.
void TestTbFormWindow::stretchColumn_data()
{
    QTest::addColumn<bool>("questions");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("expected");

    // Fixed columns of the question grid: 40 + 4 x 200 + 25 = 865.
    QTest::newRow("questions at design size") << true << 946 << 81;
    // The edge of the rule: a rest of exactly 0 is taken as it is, while one pixel less, in the
    // next row, gives 64.
    QTest::newRow("questions just wide enough") << true << 865 << 0;
    QTest::newRow("questions too narrow") << true << 864 << 64;
    QTest::newRow("questions wide") << true << 1500 << 635;
    // Fixed columns of the contestants grid: 40 + 60 + 60 + 300 + 64 + 300 = 824.
    QTest::newRow("contestants wide") << false << 1145 << 321;
    QTest::newRow("contestants too narrow") << false << 500 << 64;
}

void TestTbFormWindow::stretchColumn()
{
    QFETCH(bool, questions);
    QFETCH(int, gridWidth);
    QFETCH(int, expected);

    auto form = makeForm();
    QTableView *grid =
        questions ? static_cast<QTableView *>(form->toolsPage()->questions()->QuestionTable)
                  : static_cast<QTableView *>(form->contestantsPage()->PersonTable);
    // The column that takes the rest: the question's text in one grid, the school in the other.
    const int column = questions ? 1 : 5;
    form->show();
    form->BackPageControl->setCurrentIndex(questions ? TbForm::ToolsTab : TbForm::ContestantsTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Resizes the grid itself, not the window, so that its width is exactly the row's number
    // whatever the page around it would give.
    grid->resize(gridWidth, grid->height());
    QTRY_COMPARE(grid->columnWidth(column), expected);
}

// Reads the places first, then resizes by known amounts and expects each control to move or grow
// by just those amounts. SaveBtn moves with the right edge, StatusText only widens, QuestionTable
// grows both ways, QuestionCheckList only downwards, and LoadQuestionBtn stays.
void TestTbFormWindow::anchoredControlsFollowTheWindow()
{
    auto form = makeForm();
    form->show();
    form->BackPageControl->setCurrentIndex(TbForm::ToolsTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect save = form->toolsPage()->questions()->SaveBtn->geometry();
    const QRect status = form->toolsPage()->StatusText->geometry();
    const QRect table = form->toolsPage()->questions()->QuestionTable->geometry();
    const QRect list = form->toolsPage()->questions()->QuestionCheckList->geometry();
    const QRect load = form->toolsPage()->questions()->LoadQuestionBtn->geometry();

    form->resize(form->width() + 100, form->height() + 60);
    QTRY_COMPARE(form->toolsPage()->questions()->SaveBtn->geometry(), save.translated(100, 0));
    QCOMPARE(form->toolsPage()->StatusText->geometry(), status.adjusted(0, 0, 100, 0));
    QCOMPARE(form->toolsPage()->questions()->QuestionTable->geometry(),
             table.adjusted(0, 0, 100, 60));
    QCOMPARE(form->toolsPage()->questions()->QuestionCheckList->geometry(),
             list.adjusted(0, 0, 0, 60));
    QCOMPARE(form->toolsPage()->questions()->LoadQuestionBtn->geometry(), load);

    form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    // Read after the window has grown, so the 50 pixels taken away next are counted from the wider
    // window.
    const QRect name = form->registrationPage()->InputName->geometry();
    const QRect cls = form->registrationPage()->InputClass->geometry();
    form->resize(form->width() - 50, form->height());
    QTRY_COMPARE(form->registrationPage()->InputName->geometry(), name.adjusted(0, 0, -50, 0));
    QCOMPARE(form->registrationPage()->InputClass->geometry(), cls.translated(-50, 0));
}

// The panel keeps its height of 604 and takes the page's full width. On a page lower than that it
// hangs over both edges instead of shrinking: a page 500 high gives y = (500 - 604) / 2 = -52.
void TestTbFormWindow::registrationPanelCentred()
{
    auto form = makeForm();
    form->show();
    form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (int height : {800, 700, 500}) {
        form->resize(form->width(), height);
        QTRY_COMPARE(
            form->registrationPage()->Panel4->y(),
            (form->registrationPage()->height() - form->registrationPage()->Panel4->height()) / 2);
        QCOMPARE(form->registrationPage()->Panel4->width(), form->registrationPage()->width());
        QCOMPARE(form->registrationPage()->Panel4->height(), 604);
    }
}

// Goes into full screen and back by clicking the check box, as the operator does. Changing the
// window flags hides a window in Qt, so after both changes it is checked that the window is
// visible again.
void TestTbFormWindow::fullScreenFromMaximised()
{
    auto form = makeForm();
    form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->windowState() & Qt::WindowMaximized);

    form->toolsPage()->FullScreenCheck->click();
    QTRY_VERIFY(form->isFullScreen());
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->isVisible());

    form->toolsPage()->FullScreenCheck->click();
    QTRY_VERIFY(!form->isFullScreen());
    // It comes back as a normal window, not maximised as it was before full screen.
    QCOMPARE(form->windowState(), Qt::WindowNoState);
    QVERIFY(!(form->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(form->isVisible());
}

// Closes a window in which no game was played and checks the list file this leaves in the current
// folder.
void TestTbFormWindow::closeWithoutGameWritesHeaderOnly()
{
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Set beforehand so that the check after the close shows it was reset, rather than that it was
    // never set.
    form->game()->state().MyExit = true;
    QVERIFY(form->close());
    QVERIFY(!form->game()->state().MyExit);
    // Not connected: the close logs no disconnect.
    QVERIFY(!form->toolsPage()->StatusText->toPlainText().contains(QStringLiteral("Odpojene.")));

    const QStringList files =
        QDir::current().entryList({QStringLiteral("ZoznamZiakov_*.csv")}, QDir::Files);
    // Exactly one: cleanup() has removed what earlier tests wrote, so this file comes from this
    // close.
    QCOMPARE(files.size(), 1);
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The title line in UTF-8 with no byte order mark: C4 8C is Č and C5 A0 is Š. The literal is
    // split after the first escape because the a that follows is a hex digit and would be read as
    // part of it. Only the title with spaces is quoted. The file is opened without Text, so the CR
    // LF is compared as written.
    QCOMPARE(file.readAll(), QByteArray("No.;Body;\xC4\x8C"
                                        "as;\"Meno a priezvisko\";Trieda;\xC5\xA0"
                                        "kola;eMail\r\n"));
}

// The status log shows its newest line whenever one is added: on the tools
// page, on another page (the log is seen later), and past lines wider than
// the box; not while the operator has scrolled up to read, and again once
// they are back at the end.
void TestTbFormWindow::statusLogFollowsItsNewestLine_data()
{
    // How the operator scrolls up to read.
    QTest::addColumn<int>("scroll"); // 0: the wheel, else a scroll bar action
    // Zero is free for the wheel because it is SliderNoAction in Qt and so never one of the real
    // actions.
    QTest::newRow("wheel") << 0;
    QTest::newRow("page up") << int(QAbstractSlider::SliderPageStepSub);
    QTest::newRow("to the top") << int(QAbstractSlider::SliderToMinimum);
}

void TestTbFormWindow::statusLogFollowsItsNewestLine()
{
    QFETCH(int, scroll);
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QScrollBar *bar = form->toolsPage()->StatusText->verticalScrollBar();
    // The number at the end makes the lines distinct. Events are processed after the last line, so
    // scrolling that was put off until then is done before anything is checked.
    auto addLines = [&](int count, const QString &text) {
        for (int n = 0; n < count; ++n)
            form->Log(QStringLiteral("%1 %2").arg(text).arg(n));
        QCoreApplication::processEvents();
    };
    // A log that fits its box has maximum and value both 0 and would pass for being at the end, so
    // there must be something to scroll as well.
    auto atEnd = [&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };

    // Wider than the box: the horizontal scroll bar covers the last line.
    addLines(30, QStringLiteral("Súbor question_priroda.csv, riadok 5 (otázka č. 4): chýba "
                                "číslo správnej odpovede, a ešte dlhší text za ním"));
    QVERIFY(atEnd());
    form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    addLines(30, QStringLiteral("Pripojeny na port"));
    form->BackPageControl->setCurrentIndex(TbForm::ToolsTab);
    QTRY_VERIFY(atEnd());

    // Scrolled up to read: the lines come, the view stays.
    if (scroll == 0) {
        // The wheel event goes to the viewport, where a scroll area receives its mouse input. An
        // angle of 120 is one notch, and a positive one scrolls up.
        QWidget *view = form->toolsPage()->StatusText->viewport();
        const QPoint at = view->rect().center();
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    } else {
        bar->triggerAction(QAbstractSlider::SliderAction(scroll));
    }
    const int reading = bar->value();
    // Makes sure the view really left the end; otherwise the next checks would not be about a
    // reader who scrolled up.
    QVERIFY(reading < bar->maximum());
    addLines(5, QStringLiteral("Import"));
    QCOMPARE(bar->value(), reading);
    // The range grew, so the new lines did arrive and the unchanged position is not for want of
    // them.
    QVERIFY(bar->maximum() > reading);

    // Back at the end: it follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    addLines(5, QStringLiteral("Kniznica"));
    QVERIFY(atEnd());
    // A game clears the log: the next lines are followed too.
    form->toolsPage()->StatusText->clear();
    // Enough lines to overflow the emptied box; if they all fitted, atEnd() would be false.
    addLines(40, QStringLiteral("Otázka z okruhu"));
    QVERIFY(atEnd());
}

// Makes the QApplication the widgets need and runs the tests. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestTbFormWindow)
#include "tst_tbform_window.moc"
