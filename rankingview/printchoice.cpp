/*
 * Lets a print job be set up: ask passes the printer to the handler if one is set, otherwise to a
 * modal QPrintDialog, which stores the choices in it.
 */
#include "rankingview/printchoice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

PrintChoice::Handler &printHandler()
{
    // Created on first use, so a handler can be set during static initialization too.
    static PrintChoice::Handler h;
    return h;
}

} // namespace

namespace PrintChoice {

bool ask(QPrinter *printer, QWidget *parent)
{
    if (printHandler())
        return printHandler()(printer);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("Tlačiť poradie"));
    return dialog.exec() == QDialog::Accepted;
}

void setHandler(Handler h)
{
    printHandler() = std::move(h);
}

} // namespace PrintChoice
