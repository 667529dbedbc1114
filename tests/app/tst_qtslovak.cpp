/*
 * Checks that Qt's own dialogs, buttons and menus appear in Slovak while the station's own texts
 * stay untouched. Each test installs a translator through QtSlovak::install, builds widgets
 * afterwards and compares the texts they show with literal Slovak strings. The translator is kept
 * in a member so that cleanup can take it out again before the next test or data row. A temporary
 * folder, shared by the whole run, plays the system's translation folder and holds the file that
 * the save dialog would replace.
 */
#include "app/pages/contestantspage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/qtslovak.h"
#include "app/tbform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The search is recursive, so buttons nested in a dialog's button box are found too. Buttons
// without text, such as those that show only an icon, are left out, which lets callers compare the
// whole list.
QStringList buttonTexts(const QWidget *parent)
{
    QStringList texts;
    for (const QAbstractButton *b : parent->findChildren<QAbstractButton *>())
        if (!b->text().isEmpty())
            texts << b->text();
    return texts;
}

} // namespace

// Qt's own texts in Slovak, from the system's translations or from the copy
// built into the program; the station's own texts as they are.
class TestQtSlovak : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and null when nothing is installed; cleanup relies on both.
    QTranslator *m_translator = nullptr;
    QTemporaryDir m_dir;

    // A copy of Qt's Slovak translation to stand for the system's.
    QString systemCopyIn(const QString &dir)
    {
        const QString target = QDir(dir).filePath(QStringLiteral("qtbase_sk.qm"));
        QString source = QtSlovak::embeddedFile();
        if (!QFile::exists(source))
            source = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                         .filePath(QStringLiteral("qtbase_sk.qm"));
        // QFile::copy does not overwrite and fails without a source, so an empty result means that
        // no copy was made. The caller checks for that.
        return QFile::copy(source, target) ? target : QString();
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, all of which could otherwise run
    // without a usable folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // a Slovak translator does not leak into the next one.
    void cleanup()
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator);
            delete m_translator;
            m_translator = nullptr;
        }
    }

    void source_data();
    void source();
    void dialogsMenusAndMessageBoxes();
    void replaceQuestion();
    void ownTextsStay();
};

void TestQtSlovak::source_data()
{
    QTest::addColumn<QString>("system");  // what the system's folder holds
    QTest::addColumn<bool>("fromSystem"); // the system's copy is taken

    QTest::newRow("system's copy") << QStringLiteral("copy") << true;
    QTest::newRow("none on the system") << QStringLiteral("none") << false;
    QTest::newRow("damaged on the system") << QStringLiteral("damaged") << false;
    QTest::newRow("no system folder") << QStringLiteral("no folder") << false;
}

void TestQtSlovak::source()
{
    QFETCH(QString, system);
    QFETCH(bool, fromSystem);

    // Each row gets a folder of its own, named after its tag, so the copy made for the first row
    // cannot be found by the rows that expect none.
    const QString dir = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    QString expected = QtSlovak::embeddedFile();
    if (system == QLatin1String("copy")) {
        expected = systemCopyIn(dir);
        QVERIFY(!expected.isEmpty());
    } else if (system == QLatin1String("damaged")) {
        QFile file(QDir(dir).filePath(QStringLiteral("qtbase_sk.qm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a translation");
    }

    // The "no folder" row passes a null string instead of a path, while "none" passes a folder
    // that exists but is empty.
    m_translator = QtSlovak::install(system == QLatin1String("no folder") ? QString() : dir);
    if (!fromSystem && !QFile::exists(QtSlovak::embeddedFile())) {
        // Built without a copy: Qt's texts stay English, nothing breaks.
        QVERIFY(!m_translator);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                 QStringLiteral("Look in:"));
        return;
    }
    QVERIFY(m_translator);
    // Both copies can give the same Slovak text, so the path is what tells which of them was
    // loaded.
    QCOMPARE(m_translator->filePath(), expected);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Hľadať v:"));
}

// What the operator sees of Qt: the open dialog, a message box's buttons and
// a text field's context menu.
void TestQtSlovak::dialogsMenusAndMessageBoxes()
{
    m_translator = QtSlovak::install();
    if (!m_translator)
        QSKIP("no Slovak translation of Qt on this system nor in the program");

    QFileDialog dialog;
    // A native dialog would not have the child labels and buttons that the test reads.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("Hľadať v:")), qPrintable(labels.join(u'|')));
    QVERIFY2(labels.contains(QStringLiteral("&Názov súboru:")), qPrintable(labels.join(u'|')));
    const QStringList dialogButtons = buttonTexts(&dialog);
    QVERIFY2(dialogButtons.contains(QStringLiteral("&Otvoriť")),
             qPrintable(dialogButtons.join(u'|')));
    QVERIFY2(dialogButtons.contains(QStringLiteral("Zrušiť")),
             qPrintable(dialogButtons.join(u'|')));

    QMessageBox box(QMessageBox::Question, QStringLiteral("BzukII"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(buttonTexts(&box), (QStringList{QStringLiteral("Án&o"), QStringLiteral("&Nie"),
                                             QStringLiteral("Zrušiť")}));

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    // An action's text may carry its shortcut after a tab, so "&Kopírovať\tCtrl+C" is cut to
    // "&Kopírovať".
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            actions << action->text().section(u'\t', 0, 0);
    for (const char *text : {"&Kopírovať", "V&ložiť", "Vybrať všetko"})
        QVERIFY2(actions.contains(QString::fromUtf8(text)), qPrintable(actions.join(u'|')));
}

// The save dialog's question before it replaces a file, and its buttons.
void TestQtSlovak::replaceQuestion()
{
    m_translator = QtSlovak::install();
    if (!m_translator)
        QSKIP("no Slovak translation of Qt on this system nor in the program");
    const QString path = m_dir.filePath(QStringLiteral("question_Príroda.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Príroda\n");
    file.close();

    TbForm form(1.0);
    form.InitTimer->stop();
    QFileDialog *dialog = form.contestantsPage()->MySaveDialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QString text;
    QStringList buttons;
    // exec() below blocks, so the steps run from its event loop. The inner timer is queued before
    // accept(), because accept() blocks in turn while the message box is open; the box's own loop
    // then fires it and clicks "No".
    QTimer::singleShot(0, dialog, [&] {
        dialog->setDirectory(m_dir.path());
        dialog->selectFile(path);
        QTimer::singleShot(0, dialog, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                buttons = buttonTexts(box);
                box->button(QMessageBox::No)->click();
            }
        });
        // The "no" leaves the dialog open, for the test to cancel.
        static_cast<QDialog *>(dialog)->accept();
        // Reached once the box is closed; it ends exec() with Rejected.
        dialog->reject();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(text, QStringLiteral("question_Príroda.csv už existuje.\nChcete ho nahradiť?"));
    QCOMPARE(buttons, (QStringList{QStringLiteral("Án&o"), QStringLiteral("&Nie")}));
    // Declining must leave the file as it was written above.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Príroda\n"));
}

// Every text the window shows of its own, with the control that shows it.
QStringList ownTexts(TbForm &form)
{
    // The file dialogs are made when first used; their filters count too.
    form.toolsPage()->questions()->MyOpenDialog.get();
    form.contestantsPage()->MySaveDialog.get();
    QStringList texts{form.windowTitle()};
    for (int i = 0; i < form.BackPageControl->count(); ++i)
        texts << form.BackPageControl->tabText(i);
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        // The object name ties a text to its control, giving entries such as
        // "BtnConnect=Pripojiť".
        const QString name = w->objectName() + QLatin1Char('=');
        // This comes before the window check because a file dialog is its own window and would be
        // skipped there.
        if (const auto *d = qobject_cast<const QFileDialog *>(w))
            texts << name + d->nameFilters().join(u'|');
        // The dialogs' insides are Qt's.
        if (w->window() != &form)
            continue;
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << name + b->text();
        else if (const auto *l = qobject_cast<const QLabel *>(w))
            texts << name + l->text();
        else if (const auto *c = qobject_cast<const QComboBox *>(w))
            texts << name + c->currentText();
        else if (const auto *n = qobject_cast<const QSpinBox *>(w))
            texts << name + n->text();
        else if (const auto *g = qobject_cast<const QTableView *>(w)) {
            // Column titles are read from the model, as the header has no child widget for each of
            // them.
            for (int c = 0; c < g->horizontalHeader()->count(); ++c)
                texts << name + g->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return texts;
}

// The station's texts are its own and are not translated; numbers stay plain.
void TestQtSlovak::ownTextsStay()
{
    TbForm before(1.0);
    before.InitTimer->stop();
    // Taken before the translator is installed, as the reference for the second window, which is
    // built after it.
    const QStringList untranslated = ownTexts(before);

    m_translator = QtSlovak::install();
    TbForm after(1.0);
    after.InitTimer->stop();
    QCOMPARE(ownTexts(after), untranslated);
    // These two entries show that the lists really hold the controls' texts, so the comparison was
    // not between empty lists.
    QVERIFY(untranslated.contains(QStringLiteral("BtnConnect=Pripojiť")));
    QVERIFY(untranslated.contains(QStringLiteral("BlinkSpeed=100")));
}

// Supplies a main() with a QApplication, which widgets need. The moc include follows because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestQtSlovak)
#include "tst_qtslovak.moc"
