#include "app/messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
MessageBox::Handler &handler()
{
    static MessageBox::Handler h;
    return h;
}
} // namespace

namespace MessageBox {

void error(QWidget *parent, const QString &text)
{
    const QString title = QCoreApplication::applicationName();
    if (handler()) {
        handler()(title, text);
        return;
    }
    QMessageBox::critical(parent, title, text);
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace MessageBox
