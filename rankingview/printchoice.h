#pragma once

#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The print dialog, behind a wrapper that tests answer: they pick a
// printer (or print into a PDF file) without a modal dialog.
namespace PrintChoice {

using Handler = std::function<bool(QPrinter *printer)>;

enum class Outcome
{
    Print,
    Cancelled,
    NoPrinter // the system has no printer at all: there is nothing to pick
};

// Lets the operator pick the printer and its settings.
Outcome ask(QPrinter *printer, QWidget *parent);
// nullptr brings back the real dialog.
void setHandler(Handler handler);

// The system's printers; a test may name others (nullptr: the system's
// again). With a handler set and no list, there is one.
using PrinterList = std::function<QStringList()>;
void setPrinterList(PrinterList list);

} // namespace PrintChoice
