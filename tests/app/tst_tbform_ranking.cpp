#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include "app/messagebox.h"
#include "ranking/rankingexport.h"
#include "ranking/rankingmodel.h"
#include "rankingview/printchoice.h"
#include "rankingview/rankingannouncement.h"
#include "rankingview/rankingpanel.h"
#include "tests/trywait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

ContestantRow person(const QString &name, qint64 points, qint64 tenths, const QString &school,
                     const QString &className)
{
    ContestantRow r;
    r.name = name;
    r.points = points;
    r.tenths = tenths;
    r.school = school;
    r.className = className;
    r.contact = name.left(3).toLower() + QStringLiteral("@skola.sk");
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// The ranking page of the window: the ranking over the contestants table,
// its filters, its announcement on a screen, its print, PDF and export.
class TestTbFormRanking : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TbForm> m_form;
    QStringList m_errors;

    TbForm &form() { return *m_form; }
    RankingPanel &page() { return *form().rankingPage(); }
    QStringList log() const { return m_form->toolsPage()->StatusText->toPlainText().split('\n'); }

    void fillDay()
    {
        ContestantsModel *table = form().contestants();
        table->appendRow(person("Ján Novák", 3, 421, "Gymnázium", "2B"));
        table->appendRow(person("Eva Malá", 3, 420, "ZŠ Hradná", "3A"));
        table->appendRow(person("Ida Veselá", 4, 1662, "Gymnázium", "2B"));
        table->appendRow(person("Bob", 3, 421, "Gymnázium", "3A"));
    }
    // The ranking table as the page shows it: its columns in their order
    // on screen, row by row.
    QStringList shownRows()
    {
        const QTableView *view = page().view();
        const QHeaderView *head = view->horizontalHeader();
        QStringList rows;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList cells;
            for (int visual = 0; visual < head->count(); ++visual) {
                if (!head->isSectionHidden(head->logicalIndex(visual)))
                    cells << view->model()->index(r, head->logicalIndex(visual)).data().toString();
            }
            rows << cells.join(" | ");
        }
        return rows;
    }
    // Answers a save dialog from inside its exec() with a name in the test's
    // folder, or cancels it with an empty name; with replace, says yes when
    // the dialog asks whether to replace the file.
    void answerDialog(QFileDialog *dialog, const QString &name, bool replace = false)
    {
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, this, [dialog, name, replace] {
            TRY_VERIFY(dialog->isVisible());
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            if (replace) {
                QTimer::singleShot(0, dialog, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                        box->button(QMessageBox::Yes)->click();
                });
            }
            const QString path = QDir::current().filePath(name);
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
    }
    QString pdfText(const QString &path)
    {
        QProcess tool;
        tool.start(QStandardPaths::findExecutable("pdftotext"),
                   {"-layout", "-enc", "UTF-8", path, "-"});
        if (!tool.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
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
        PrintChoice::setHandler(nullptr);
    }
    void init()
    {
        QVERIFY(EnterFolderOfThisTest(m_dir));
        m_errors.clear();
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        form().show();
    }
    void cleanup()
    {
        m_form.reset();
        PrintChoice::setHandler(nullptr);
        QDir::setCurrent(m_oldDir);
    }

    // A page of its own after the design's four; the contestants page keeps
    // its table as it was, in the order the games ended, with contacts.
    void pageShowsTheRanking()
    {
        QCOMPARE(form().BackPageControl->count(), 5);
        QCOMPARE(form().BackPageControl->tabText(TbForm::RankingTab), QString("Poradie"));
        QCOMPARE(form().BackPageControl->widget(TbForm::RankingTab),
                 static_cast<QWidget *>(form().rankingPage()));
        fillDay();
        form().BackPageControl->setCurrentIndex(TbForm::RankingTab);
        QCOMPARE(shownRows(), (QStringList{"1. | Ida Veselá | Gymnázium | 2B | 4 | 166,2 s",
                                           "2. | Eva Malá | ZŠ Hradná | 3A | 3 | 42,0 s",
                                           "3. | Ján Novák | Gymnázium | 2B | 3 | 42,1 s",
                                           "3. | Bob | Gymnázium | 3A | 3 | 42,1 s"}));
        QCOMPARE(PersonRow(form(), 0),
                 (QStringList{"1", "3", "421", "Ján Novák", "2B", "Gymnázium", "ján@skola.sk"}));
        // A game that ends shows at once.
        form().contestants()->appendRow(person("Ema", 5, 10, "ZŠ Hradná", "3A"));
        QCOMPARE(shownRows().first(), QString("1. | Ema | ZŠ Hradná | 3A | 5 | 1,0 s"));
    }

    // The boxes offer the schools and classes of the table and combine: a
    // class is a class of one school, so with every school the 3A of two
    // schools are two entries, and a chosen school offers its own classes.
    // The ranking shows what they leave, ranked among themselves.
    void filters()
    {
        fillDay();
        QComboBox *school = page().schoolFilter();
        QComboBox *classes = page().classFilter();
        QCOMPARE(ComboEntries(school), (QStringList{"Všetky školy", "Gymnázium", "ZŠ Hradná"}));
        QCOMPARE(ComboEntries(classes),
                 (QStringList{"Všetky triedy", "2B", "3A – Gymnázium", "3A – ZŠ Hradná"}));
        classes->setCurrentIndex(3);
        QCOMPARE(shownRows(), QStringList{"1. | Eva Malá | ZŠ Hradná | 3A | 3 | 42,0 s"});
        QCOMPARE(page().ranking()->filterCaption(), QString("Škola: ZŠ Hradná, trieda: 3A"));
        QCOMPARE(school->currentIndex(), 0);
        // A school chosen: its classes, the chosen one kept by its name.
        school->setCurrentIndex(1);
        QCOMPARE(ComboEntries(classes), (QStringList{"Všetky triedy", "2B", "3A"}));
        QCOMPARE(classes->currentText(), QString("3A"));
        QCOMPARE(shownRows(), QStringList{"1. | Bob | Gymnázium | 3A | 3 | 42,1 s"});
        // A new class comes into the box; the chosen filter stays.
        form().contestants()->appendRow(person("Ema", 5, 10, "Gymnázium", "1A"));
        QCOMPARE(ComboEntries(classes), (QStringList{"Všetky triedy", "1A", "2B", "3A"}));
        QCOMPARE(classes->currentText(), QString("3A"));
        QCOMPARE(shownRows().size(), 1);
        // A class whose rows are all gone leaves the box: every class of
        // the school again.
        form().contestants()->removeRows(1, 1); // Eva
        form().contestants()->removeRows(2, 1); // Bob
        QCOMPARE(ComboEntries(classes), (QStringList{"Všetky triedy", "1A", "2B"}));
        QCOMPARE(classes->currentIndex(), 0);
        QCOMPARE(shownRows().size(), 3);
        // Every school: each class name once more is a class of one school.
        school->setCurrentIndex(0);
        QCOMPARE(ComboEntries(classes), (QStringList{"Všetky triedy", "1A", "2B"}));
        classes->setCurrentIndex(2);
        QCOMPARE(shownRows(), (QStringList{"1. | Ida Veselá | Gymnázium | 2B | 4 | 166,2 s",
                                           "2. | Ján Novák | Gymnázium | 2B | 3 | 42,1 s"}));
    }

    // "Uložiť poradie…": a file a spreadsheet opens as it is, with what
    // the filters leave; the list file of the close keeps its own format.
    void exportForSpreadsheets_data()
    {
        QTest::addColumn<QString>("name"); // typed into the dialog; "" cancels
        QTest::addColumn<QString>("written");
        QTest::newRow("typed without its suffix") << "poradie"
                                                  << "poradie.csv";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void exportForSpreadsheets()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        fillDay();
        page().classFilter()->setCurrentIndex(1); // 2B
        answerDialog(form().RankingSaveDialog, name);
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        QCOMPARE(m_errors, QStringList{});
        if (written.isEmpty()) {
            QCOMPARE(QDir::current().entryList({"poradie*"}), QStringList{});
            return;
        }
        const QString path = QDir::current().filePath(written);
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes, RankingExport::csv(*page().ranking()));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "Poradie;"));
        QVERIFY(bytes.contains("\r\n1;\"Ida Vesel\xC3\xA1\";Gymn\xC3\xA1zium;2B;4;166,2\r\n"));
        QCOMPARE(bytes.count("\r\n"), 3);
        QVERIFY(!bytes.contains("@"));
        QCOMPARE(log().last(),
                 "Poradie je uložené v súbore " + QDir::toNativeSeparators(path) + ".");
        // The dialog offered the day's name in the working folder.
        QVERIFY2(form().RankingSaveDialog->selectedFiles().value(0).endsWith(written),
                 qPrintable(form().RankingSaveDialog->selectedFiles().value(0)));
    }

    // The session file is the station's own: nothing is saved over it.
    void exportOntoTheSessionFileIsRefused()
    {
        fillDay(); // each row wrote the session file
        const QString session = QDir::current().filePath("ZoznamZiakov_priebezny.csv");
        const QByteArray before = readAll(session);
        QVERIFY(before.startsWith("No.;"));
        answerDialog(form().RankingSaveDialog, session, true);
        form().BtnSaveRankingClick();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains("priebežný zoznam"), qPrintable(m_errors.first()));
        QCOMPARE(readAll(session), before);
    }

    // "Uložiť PDF…": A4 pages of the ranking for the notice board.
    void pdfThroughTheDialog()
    {
        fillDay();
        answerDialog(form().PdfSaveDialog, "vysledky");
        QTest::mouseClick(page().pdfButton(), Qt::LeftButton);
        QCOMPARE(m_errors, QStringList{});
        const QString path = QDir::current().filePath("vysledky.pdf");
        QVERIFY(readAll(path).startsWith("%PDF-"));
        QCOMPARE(log().last(),
                 "Poradie je uložené v súbore " + QDir::toNativeSeparators(path) + ".");
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; a Windows build under Wine has "
                  "none");
        const QString text = pdfText(path);
        QVERIFY2(QRegularExpression("^Poradie súťažiacich \\d+\\. \\d+\\. \\d{4} Poradie Meno a "
                                    "priezvisko Škola Trieda Body Čas 1\\. Ida Veselá .* 2\\. Eva "
                                    "Malá .* 3\\. Ján Novák .* 3\\. Bob .* Strana 1 z 1$")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY(!text.contains('@'));
    }

    // "Tlačiť…": the printer the operator picks gets the same pages; here
    // the printer prints into a PDF file, as a print dialog can.
    void print()
    {
        fillDay();
        page().schoolFilter()->setCurrentIndex(2); // ZŠ Hradná
        const QString path = QDir::current().filePath("printed.pdf");
        QPageSize offered;
        PrintChoice::setHandler([&](QPrinter *printer) {
            offered = printer->pageLayout().pageSize();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return true;
        });
        QTest::mouseClick(page().printButton(), Qt::LeftButton);
        QCOMPARE(offered.id(), QPageSize::A4);
        QVERIFY(readAll(path).startsWith("%PDF-"));
        QCOMPARE(log().last(),
                 "Poradie je vytlačené do súboru " + QDir::toNativeSeparators(path) + ".");
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            const QString text = pdfText(path);
            QVERIFY2(text.contains("Škola: ZŠ Hradná Poradie Meno a priezvisko") &&
                         text.contains("1. Eva Malá ZŠ Hradná 3A 3 42,0 s") &&
                         !text.contains("Ida"),
                     qPrintable(text));
        }
        // A cancelled dialog prints nothing.
        QVERIFY(QFile::remove(path));
        PrintChoice::setHandler([](QPrinter *) { return false; });
        form().BtnPrintClick();
        QVERIFY(!QFile::exists(path));
    }

    // "Tlačiť…" on a computer without a printer: the station says so and
    // offers the PDF, whose dialog "Uložiť PDF…" opens; "Zrušiť" ends there.
    void printWithoutAPrinter_data()
    {
        QTest::addColumn<int>("reply");
        QTest::newRow("Uložiť PDF…") << 0;
        QTest::newRow("Zrušiť") << 1;
    }
    void printWithoutAPrinter()
    {
        QFETCH(int, reply);
        fillDay();
        PrintChoice::setPrinterList([] { return QStringList(); });
        bool dialogShown = false;
        PrintChoice::setHandler([&](QPrinter *) { return dialogShown = true; });
        QStringList asked;
        QList<QStringList> buttons;
        MessageBox::setChoiceHandler(
            [&](const QString &, const QString &text, const QStringList &offered) {
                asked << text;
                buttons << offered;
                return reply;
            });
        auto restore = qScopeGuard([] {
            MessageBox::setChoiceHandler(nullptr);
            PrintChoice::setPrinterList(nullptr);
        });
        if (reply == 0)
            answerDialog(form().PdfSaveDialog, "bez_tlaciarne");
        QTest::mouseClick(page().printButton(), Qt::LeftButton);
        QVERIFY(!dialogShown);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains("nie je nainštalovaná žiadna tlačiareň"),
                 qPrintable(asked.first()));
        QCOMPARE(buttons.first(), (QStringList{"Uložiť PDF…", "Zrušiť"}));
        QVERIFY(
            log().contains("Poradie sa nedá vytlačiť: na tomto počítači nie je žiadna tlačiareň."));
        const QString path = QDir::current().filePath("bez_tlaciarne.pdf");
        QCOMPARE(readAll(path).startsWith("%PDF-"), reply == 0);
        QCOMPARE(m_errors, QStringList{});
    }

    // "Vyhlásiť na projektore": full screen on the chosen screen (here the
    // window's), with the filters chosen then; Esc closes it, and a new
    // announcement replaces one still shown.
    void announcement()
    {
        fillDay();
        page().classFilter()->setCurrentIndex(1); // 2B
        QCOMPARE(ComboEntries(page().screenChoice()).first(), QString("okna stanice"));
        QTest::mouseClick(page().announceButton(), Qt::LeftButton);
        QPointer<RankingAnnouncement> shown = form().announcement();
        QVERIFY(shown);
        TRY_VERIFY(shown->isVisible() && shown->windowState().testFlag(Qt::WindowFullScreen));
        QCOMPARE(shown->screen(), form().screen());
        QCOMPARE(shown->totalRows(), 2);
        // The page's filter changes; the announcement keeps its own.
        page().classFilter()->setCurrentIndex(0);
        QCOMPARE(shown->totalRows(), 2);
        QTest::keyClick(shown, Qt::Key_Space);
        QCOMPARE(shown->revealedRows(), 1);

        QTest::mouseClick(page().announceButton(), Qt::LeftButton);
        TRY_VERIFY(!shown);
        shown = form().announcement();
        QVERIFY(shown);
        QCOMPARE(shown->totalRows(), 4);
        TRY_VERIFY(shown->isVisible());
        QTest::keyClick(shown, Qt::Key_Escape);
        TRY_VERIFY(!shown);
        QVERIFY(!form().announcement());

        // From a chosen place: places 1, 2, 3, 3, from the 2nd.
        QSpinBox *start = page().startPlaceChoice();
        QCOMPARE(start->value(), 0);
        QCOMPARE(start->text(), QString("od posledného miesta"));
        start->setValue(2);
        QCOMPARE(start->text(), QString("od 2. miesta"));
        QTest::mouseClick(page().announceButton(), Qt::LeftButton);
        shown = form().announcement();
        QVERIFY(shown);
        QCOMPARE(shown->startPlace(), 2);
        QCOMPARE(shown->announcedRows(), 2);
        shown->close();
        TRY_VERIFY(!shown);
    }
};

QTEST_MAIN(TestTbFormRanking)
#include "tst_tbform_ranking.moc"
