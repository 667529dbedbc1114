#include "app/tbform.h"

#include "app/entrylist.h"
#include "app/entryremoval.h"

#include "contestants/contestantsmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace {

constexpr char16_t CarriageReturn = 13;

// Whether w is owner itself or lies within it, its popup windows included
// (a drop-down list is a window of its own whose parent is the box).
bool IsPartOf(const QWidget *w, const QObject *owner)
{
    for (; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

// The character a key press types, Enter being carriage return only.
QChar TypedChar(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return QChar(CarriageReturn);
    const QString text = key->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

} // namespace

void TbForm::connectRegistrationHandlers()
{
    for (QComboBox *box : {InputAddress, InputClass}) {
        // Only the list update adds entries, and matching is exact, so Qt's
        // own insertion and its case-blind completion stay out.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        box->setDuplicatesEnabled(true);
        // The box keeps the focus and passes keys on to its line edit.
        box->installEventFilter(this);
    }
    InputName->installEventFilter(this);
    InputEmail->installEventFilter(this);
    // A school typed wrong or a test's class comes out of its list.
    new EntryRemoval(InputAddress, QStringLiteral("škôl"));
    new EntryRemoval(InputClass, QStringLiteral("tried"));

    // A focus move that had to wait for the registration page happens when
    // the page is shown again.
    connect(BackPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != RegistrationPage || !m_pendingRegistrationFocus)
            return;
        QWidget *target = m_pendingRegistrationFocus;
        m_pendingRegistrationFocus = nullptr;
        target->setFocus(Qt::OtherFocusReason);
    });
}

bool TbForm::filterRegistrationEvent(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        QChar key = TypedChar(static_cast<QKeyEvent *>(event));
        if (key.isNull())
            return false;
        if (watched == InputName)
            InputNameKeyPress(InputName, key);
        else if (watched == InputAddress)
            InputAddressKeyPress(InputAddress, key);
        else if (watched == InputEmail)
            InputEmailKeyPress(InputEmail, key);
        else if (watched == InputClass)
            InputClassKeyPress(InputClass, key);
        // The control still gets the key.
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A drop-down list or another window taking the focus for a while is
        // not leaving the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // Nor is the focus going into the field's own drop-down list: Qt
        // moves it there with a second, ordinary focus-out once the list is
        // open.
        if (IsPartOf(QApplication::focusWidget(), watched))
            return false;
        // The focus move of a leave handler is part of that same leave.
        if (m_registrationLeaving)
            return false;
        if (watched == InputAddress)
            InputAddressEnter(InputAddress);
        else if (watched == InputEmail)
            InputEmailExit(InputEmail);
        else if (watched == InputClass)
            InputClassExit(InputClass);
    }
    return false;
}

void TbForm::ForceRegistrationFocus(QWidget *target)
{
    // The operator is switching to another page: the field is not on screen,
    // so it gets the focus when the registration page comes back.
    if (BackPageControl->currentIndex() != RegistrationPage) {
        m_pendingRegistrationFocus = target;
        return;
    }
    m_pendingRegistrationFocus = nullptr;
    target->setFocus(Qt::OtherFocusReason);
}

void TbForm::InputNameKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputAddress->setFocus(Qt::OtherFocusReason);
}

void TbForm::InputAddressKeyPress(QObject *Sender, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputAddressEnter(Sender);
}

void TbForm::InputAddressEnter(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_registrationLeaving, true);
    UpdateEntryList(InputAddress);
    ForceRegistrationFocus(InputEmail);
}

void TbForm::InputEmailKeyPress(QObject *Sender, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputEmailExit(Sender);
}

void TbForm::InputEmailExit(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_registrationLeaving, true);
    UserExists->setVisible(m_contestants->containsContact(InputEmail->text()));
    ForceRegistrationFocus(InputClass);
}

void TbForm::InputClassKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        BtnStart->setFocus(Qt::OtherFocusReason);
}

void TbForm::InputClassExit(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_registrationLeaving, true);
    UpdateEntryList(InputClass);
}
