/*
 * Shows modal error and choice boxes, or hands the same texts to an installed handler instead. The
 * two handlers are process-wide and independent, and are looked up at each call, so a change takes
 * effect from the next box.
 */
#include "app/messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// A function-local static is built on first use, so the handler can be set or read even during
// static initialisation.
MessageBox::Handler &boxHandler()
{
    static MessageBox::Handler h;
    return h;
}

MessageBox::ChoiceHandler &choiceHandler()
{
    static MessageBox::ChoiceHandler h;
    return h;
}
} // namespace

namespace MessageBox {

void error(QWidget *parent, const QString &text)
{
    const QString title = QCoreApplication::applicationName();
    if (boxHandler()) {
        boxHandler()(title, text);
        return;
    }
    // The texts hold file names and names typed at the registration, shown
    // as they are: never read as markup.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void setHandler(Handler h)
{
    boxHandler() = std::move(h);
}

int choose(QWidget *parent, const QString &text, const QStringList &buttons, int escapeButton)
{
    const QString title = QCoreApplication::applicationName();
    // The handler's index is returned unchecked, and it is not told escapeButton.
    if (choiceHandler())
        return choiceHandler()(title, text, buttons);

    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> added;
    for (int i = 0; i < buttons.size(); ++i) {
        // Qt may arrange buttons by role and platform, so the order on screen can differ from the
        // list; added keeps the caller's order for the index returned.
        const QMessageBox::ButtonRole role = i == 0              ? QMessageBox::AcceptRole
                                             : i == escapeButton ? QMessageBox::RejectRole
                                                                 : QMessageBox::DestructiveRole;
        added.append(box.addButton(buttons.at(i), role));
    }
    if (!added.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(added.first()));
    if (escapeButton >= 0 && escapeButton < added.size())
        box.setEscapeButton(added.at(escapeButton));
    box.exec();
    // indexOf gives -1 when no listed button was clicked, and escapeButton then stands in. With
    // three buttons, clicking the second returns 1.
    const int picked = int(added.indexOf(box.clickedButton()));
    return picked >= 0 ? picked : escapeButton;
}

void setChoiceHandler(ChoiceHandler h)
{
    choiceHandler() = std::move(h);
}

} // namespace MessageBox
