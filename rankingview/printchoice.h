#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The print dialog, behind a wrapper that tests answer: they pick a
// printer (or print into a PDF file) without a modal dialog.
namespace PrintChoice {

using Handler = std::function<bool(QPrinter *printer)>;

// Lets the operator pick the printer and its settings; false when the
// operator cancels.
bool ask(QPrinter *printer, QWidget *parent);
// nullptr brings back the real dialog.
void setHandler(Handler handler);

} // namespace PrintChoice
