#pragma once

#include <QString>

#include <functional>

class QWidget;

// Error reports to the operator. Tests install a handler that answers in
// place of the modal box.
namespace MessageBox {
using Handler = std::function<void(const QString &title, const QString &text)>;

void error(QWidget *parent, const QString &text);
// nullptr (an empty handler) brings back the real message box.
void setHandler(Handler handler);
} // namespace MessageBox
