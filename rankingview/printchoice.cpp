/*
 * Asks for a printer through the system's dialog or through replacements held in two
 * function-local statics, which stay in force until set again.
 */
#include "rankingview/printchoice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

PrintChoice::Handler &printHandler()
{
    static PrintChoice::Handler h;
    return h;
}

PrintChoice::PrinterList &printerList()
{
    static PrintChoice::PrinterList l;
    return l;
}

QStringList printers()
{
    // The list goes before the handler, so an empty list leads to NoPrinter even with a handler
    // set.
    if (printerList())
        return printerList()();
    // Only that the list is not empty matters to ask(), not the name in it.
    if (printHandler())
        return {QStringLiteral("test")};
    return QPrinterInfo::availablePrinterNames();
}

} // namespace

namespace PrintChoice {

Outcome ask(QPrinter *printer, QWidget *parent)
{
    // Without a printer the dialog has nothing to offer; on some systems it
    // does not even open.
    if (printers().isEmpty())
        return Outcome::NoPrinter;
    if (printHandler())
        return printHandler()(printer) ? Outcome::Print : Outcome::Cancelled;
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("Tlačiť poradie"));
    return dialog.exec() == QDialog::Accepted ? Outcome::Print : Outcome::Cancelled;
}

void setPrinterList(PrinterList list)
{
    // A nullptr leaves the function empty, which printers() tests as false and passes over.
    printerList() = std::move(list);
}

void setHandler(Handler h)
{
    printHandler() = std::move(h);
}

} // namespace PrintChoice
