#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Reports to the operator and questions put to them. Tests install handlers
// that answer in place of the modal boxes.
namespace MessageBox {
using Handler = std::function<void(const QString &title, const QString &text)>;
using ChoiceHandler =
    std::function<int(const QString &title, const QString &text, const QStringList &buttons)>;

void error(QWidget *parent, const QString &text);
// nullptr (an empty handler) brings back the real message box.
void setHandler(Handler handler);

// Asks the operator to pick one of buttons; the first is the default.
// Returns the index picked, or escapeButton when the box is closed without a
// pick.
int choose(QWidget *parent, const QString &text, const QStringList &buttons, int escapeButton);
// nullptr brings back the real message box.
void setChoiceHandler(ChoiceHandler handler);
} // namespace MessageBox
