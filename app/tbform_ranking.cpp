/*
 * Builds the ranking tab of the main window and carries out its four requests: announce, print,
 * save as PDF and save as CSV. The panel's signals are routed to the click handlers, which read
 * the panel's ranking when they run, so the output follows the filters set then. buildRankingPage
 * has to come before connectRankingHandlers, which uses m_ranking. PDF and CSV are made in memory
 * first and share SaveRankingFile, while printing paints a RankingDocument straight onto the
 * printer and offers the PDF path when there is none. Cancelling a dialog ends the request without
 * a message.
 */
#include "app/tbform.h"

#include "app/iconimagelist.h"
#include "app/messagebox.h"
#include "app/pages/contestantspage.h"
#include "contestants/listfile.h"
#include "projector/projectorwindow.h"
#include "ranking/rankingexport.h"
#include "ranking/rankingmodel.h"
#include "rankingview/printchoice.h"
#include "rankingview/rankingannouncement.h"
#include "rankingview/rankingdocument.h"
#include "rankingview/rankingpanel.h"
#include "util/clock.h"
#include "util/filefilter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr int RankingPicture = 122;

// "Poradie_2024-05-17.csv": the day in the name, nothing the operator typed.
QString DefaultName(const QString &suffix)
{
    // The ISO form doesn't depend on the system's language and puts the year first, so the files
    // of several days sort by date.
    return QStringLiteral("Poradie_") +
           Clock::instance().localDateTime().date().toString(Qt::ISODate) + QLatin1Char('.') +
           suffix;
}

// The dialog belongs to parent, which deletes it. In filter, captions and patterns alternate,
// separated by "|".
QFileDialog *MakeSaveDialog(QWidget *parent, const char *name, const QString &title,
                            const QString &filter, const QString &suffix)
{
    auto *d = new QFileDialog(parent, title);
    d->setObjectName(QLatin1String(name));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "poradie" becomes "poradie.csv".
    d->setDefaultSuffix(suffix);
    d->setNameFilters(NameFiltersFrom(filter));
    return d;
}

} // namespace

void TbForm::buildRankingPage()
{
    m_ranking = new RankingPanel(contestants());
    m_ranking->setObjectName(QStringLiteral("RankingTabSheet"));
    // addTab makes the tab widget the panel's owner, so nothing here deletes it.
    BackPageControl->addTab(m_ranking, Icons->icon(RankingPicture), QStringLiteral("Poradie"));

    RankingSaveDialog = Deferred<QFileDialog>([this] {
        return MakeSaveDialog(this, "RankingSaveDialog", QStringLiteral("Uložiť poradie"),
                              QStringLiteral("Tabuľka CSV|*.csv|Všetky súbory|*.*"),
                              QStringLiteral("csv"));
    });
    PdfSaveDialog = Deferred<QFileDialog>([this] {
        return MakeSaveDialog(this, "PdfSaveDialog", QStringLiteral("Uložiť poradie ako PDF"),
                              QStringLiteral("Dokument PDF|*.pdf|Všetky súbory|*.*"),
                              QStringLiteral("pdf"));
    });
}

RankingAnnouncement *TbForm::announcement() const
{
    return m_announcement;
}

void TbForm::connectRankingHandlers()
{
    // The handlers ignore the button they are given, which is why BtnPrintClick can also call
    // BtnSavePdfClick directly.
    connect(m_ranking, &RankingPanel::announceRequested, this,
            [this] { BtnAnnounceClick(m_ranking->announceButton()); });
    connect(m_ranking, &RankingPanel::printRequested, this,
            [this] { BtnPrintClick(m_ranking->printButton()); });
    connect(m_ranking, &RankingPanel::pdfRequested, this,
            [this] { BtnSavePdfClick(m_ranking->pdfButton()); });
    connect(m_ranking, &RankingPanel::exportRequested, this,
            [this] { BtnSaveRankingClick(m_ranking->exportButton()); });
}

// The announcement gets a ranking of its own with the page's filters as
// they are now: the operator may go on filtering the page meanwhile. A new
// announcement replaces one still shown.
void TbForm::BtnAnnounceClick(QObject *)
{
    if (m_announcement)
        m_announcement->close();
    auto *shown = new RankingAnnouncement(this, Qt::Window);
    // Closing the window deletes it, and the ranking model made below goes with it as its child.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    auto *ranking = new RankingModel(shown);
    ranking->setSourceModel(contestants());
    ranking->setSchoolFilter(m_ranking->ranking()->schoolFilter());
    ranking->setClassFilter(m_ranking->ranking()->classFilter());
    shown->setRanking(ranking);
    shown->setStartPlace(m_ranking->startPlace());
    m_announcement = shown;
    // With no screen chosen, the announcement opens on the screen where this window stands.
    QScreen *screen = m_ranking->chosenScreen();
    if (!screen)
        screen = this->screen();
    // The keys of a presenter's remote come to the station's window.
    shown->takeKeysOf(this);
    shown->showFullScreenOn(screen);
    AnnounceInPlaceOfProjector(shown, screen);
}

// On the projector's screen the announcement takes the projector's place
// until Esc. The keyboard never left the station's window (takeKeysOf).
void TbForm::AnnounceInPlaceOfProjector(RankingAnnouncement *shown, QScreen *screen)
{
    // There may be no projector window at all, and one on another screen keeps showing what it
    // shows.
    ProjectorWindow *audience = projector();
    if (audience && audience->targetScreen() == screen)
        audience->giveWayTo(shown);
}

void TbForm::BtnPrintClick(QObject *)
{
    const RankingModel *ranking = m_ranking->ranking();
    QPrinter printer(QPrinter::HighResolution);
    RankingDocument::setUpPage(&printer);
    printer.setDocName(RankingDocument::title());
    const PrintChoice::Outcome choice = PrintChoice::ask(&printer, this);
    if (choice == PrintChoice::Outcome::NoPrinter) {
        Log(QStringLiteral("Poradie sa nedá vytlačiť: na tomto počítači nie je žiadna tlačiareň."));
        // The answer is the index of the button: 0 goes on to the PDF, anything else just ends the
        // printing.
        if (MessageBox::choose(this,
                               QStringLiteral("Na tomto počítači nie je nainštalovaná žiadna "
                                              "tlačiareň, poradie sa preto nedá vytlačiť.\n\n"
                                              "Uložte ho ako PDF a vytlačte ho na inom počítači."),
                               {QStringLiteral("Uložiť PDF…"), QStringLiteral("Zrušiť")}, 1) == 0)
            BtnSavePdfClick(m_ranking->pdfButton());
        return;
    }
    if (choice != PrintChoice::Outcome::Print)
        return;
    // The rows, the caption and the date are read after the print dialog has closed, so the paper
    // shows the ranking as it is then, not as it was at the click.
    const RankingDocument document(ranking->rankedRows(), ranking->filterCaption(),
                                   Clock::instance().localDateTime().date());
    if (!document.paint(&printer)) {
        const QString error = QStringLiteral("Poradie sa nepodarilo vytlačiť na tlačiarni %1.")
                                  .arg(printer.printerName());
        Log(error);
        MessageBox::error(this, error);
        return;
    }
    // Printing to a PDF file is told apart because there the operator needs the path, not a
    // printer's name. The file name may be relative, so it is logged as an absolute path.
    Log(printer.outputFormat() == QPrinter::PdfFormat
            ? QStringLiteral("Poradie je vytlačené do súboru ") +
                  QDir::toNativeSeparators(QFileInfo(printer.outputFileName()).absoluteFilePath()) +
                  QLatin1Char('.')
            : QStringLiteral("Poradie je odoslané na tlačiareň ") + printer.printerName() +
                  QLatin1Char('.'));
}

void TbForm::BtnSavePdfClick(QObject *)
{
    const RankingModel *ranking = m_ranking->ranking();
    // The bytes are made before the operator is asked for a file, so a failure is reported without
    // a pointless choice, and the file holds the ranking as it was before the dialog opened.
    const QByteArray pdf = RankingDocument(ranking->rankedRows(), ranking->filterCaption(),
                                           Clock::instance().localDateTime().date())
                               .pdf();
    if (pdf.isEmpty()) {
        const QString error = QStringLiteral("Poradie sa nepodarilo pripraviť ako PDF.");
        Log(error);
        MessageBox::error(this, error);
        return;
    }
    // Set at each click, so the dialog proposes the current day's name in the current directory
    // whatever was chosen last time.
    PdfSaveDialog->selectFile(QDir::current().filePath(DefaultName(QStringLiteral("pdf"))));
    SaveRankingFile(PdfSaveDialog, pdf);
}

void TbForm::BtnSaveRankingClick(QObject *)
{
    RankingSaveDialog->selectFile(QDir::current().filePath(DefaultName(QStringLiteral("csv"))));
    // The CSV is an argument, so it is complete before SaveRankingFile opens the dialog.
    SaveRankingFile(RankingSaveDialog, RankingExport::csv(*m_ranking->ranking()));
}

// Asks for the file, writes every byte of it or says why not, in the log
// and in a message box.
void TbForm::SaveRankingFile(QFileDialog *dialog, const QByteArray &bytes)
{
    if (dialog->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString fileName = dialog->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    // A clash text takes the place of the write error: when it isn't empty, ListFile::write is not
    // called and the chosen file stays untouched. Only two empty results in a row, no clash and no
    // write error, count as saved.
    const QString clash = m_contestantsPage->SessionFileClash(fileName);
    const QString error = clash.isEmpty() ? ListFile::write(fileName, bytes) : clash;
    if (error.isEmpty()) {
        Log(QStringLiteral("Poradie je uložené v súbore ") +
            QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()) + QLatin1Char('.'));
        return;
    }
    Log(QStringLiteral("Poradie sa nepodarilo uložiť: ") + error);
    MessageBox::error(this, error);
}
