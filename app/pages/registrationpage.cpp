#include "app/pages/registrationpage.h"

#include "app/entrylist.h"
#include "app/entryremoval.h"
#include "app/groupregistration.h"
#include "app/iconimagelist.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "settings/stationsetup.h"
#include "util/named.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

constexpr int DesignPanel4Height = 604;
const QColor WarningRed(0xF2, 0x00, 0x00);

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

// A drop-down list's entries, top first, up to the limit; the empty entry
// that the list update may leave is no school.
QStringList entriesOf(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count() && entries.size() < StationSetup::MaxListEntries; ++i) {
        if (!box->itemText(i).isEmpty())
            entries.append(box->itemText(i));
    }
    return entries;
}

// The list's entries replaced; what is typed in the box stays.
void setEntries(QComboBox *box, const QStringList &entries)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

} // namespace

RegistrationPage::RegistrationPage(double scale, const IconImageList &icons, Station *station,
                                   QWidget *parent)
    : QWidget(parent), m_kit(scale, icons, this), m_station(station)
{
    setObjectName(QStringLiteral("NameTabSheet"));
    resize(designPageSize(scale));
    build();
    buildSessionWarning();
    connectHandlers();
}

// One panel, centred vertically on the page by centrePanel.
void RegistrationPage::build()
{
    setFont(serifFontWithCellHeight(m_kit.px(32)));
    m_kit.setParentDesign(this, DesignPage);
    using E = Anchors::Edge;
    Panel4 = named(new QFrame(this), "Panel4");
    Panel4->setFrameShape(QFrame::NoFrame);
    m_kit.place(Panel4, 0, 0, DesignPage.width(), DesignPanel4Height,
                PageKit::Edges(E::Left) | E::Right);
    m_kit.setParentDesign(Panel4, QSize(DesignPage.width(), DesignPanel4Height));
    const PageKit::Edges stretch = PageKit::Edges(E::Left) | E::Right | E::Top;
    const PageKit::Edges topRight = PageKit::Edges(E::Top) | E::Right;

    Label3 = m_kit.label(Panel4, "Label3", QStringLiteral("Meno a priezvisko"));
    m_kit.place(Label3, 107, 96, 200, 31);
    InputName = named(new QLineEdit(Panel4), "InputName");
    m_kit.place(InputName, 99, 128, 955, 39, stretch);
    Label4 = m_kit.label(Panel4, "Label4", QStringLiteral("Adresa školy"));
    m_kit.place(Label4, 107, 200, 141, 31);
    InputAddress = named(new QComboBox(Panel4), "InputAddress");
    InputAddress->setEditable(true);
    InputAddress->setInsertPolicy(QComboBox::NoInsert);
    setItemHeight(InputAddress, m_kit.px(31));
    m_kit.place(InputAddress, 99, 232, 955, 39, stretch);
    Label5 = m_kit.label(Panel4, "Label5", QStringLiteral("Kontakt"));
    m_kit.place(Label5, 107, 296, 88, 31);
    InputEmail = named(new QLineEdit(Panel4), "InputEmail");
    m_kit.place(InputEmail, 99, 328, 609, 39, stretch);
    Label6 = m_kit.label(Panel4, "Label6", QStringLiteral("Trieda"));
    m_kit.place(Label6, 741, 296, 69, 31, topRight);
    InputClass = named(new QComboBox(Panel4), "InputClass");
    InputClass->setEditable(true);
    InputClass->setInsertPolicy(QComboBox::NoInsert);
    setItemHeight(InputClass, m_kit.px(31));
    m_kit.place(InputClass, 734, 328, 320, 39, topRight);

    const QFont warningFont = serifFontWithCellHeight(m_kit.px(32));
    auto warning = [&](const char *name, const QString &caption) {
        QLabel *w = m_kit.label(Panel4, name, caption);
        w->setFont(warningFont);
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, WarningRed);
        w->setPalette(pal);
        w->hide();
        return w;
    };
    UserExists = warning("UserExists", QStringLiteral("Tento kontakt je už v databáze!"));
    m_kit.place(UserExists, 104, 368, 340, 31);
    BtnStart = named(new QPushButton(QStringLiteral("Štart"), Panel4), "BtnStart");
    BtnStart->setIcon(IconImageList::startPicture());
    BtnStart->setIconSize(QSize(m_kit.px(48), m_kit.px(48)));
    m_kit.place(BtnStart, 100, 424, 954, 54, stretch);
    DataEmpty = warning("DataEmpty", QStringLiteral("Nie sú vypisané všetky položky"));
    m_kit.place(DataEmpty, 100, 480, 340, 31);

    // A group game: six player rows in the place of the single one.
    GroupGameCheck = m_kit.check(Panel4, "GroupGameCheck", QStringLiteral("Skupinová hra"), false);
    m_kit.place(GroupGameCheck, 99, 40, 300, 31);
    GroupPanel = new GroupRegistration(InputAddress, InputClass,
                                       serifFontWithCellHeight(m_kit.px(24)), Panel4);
    m_kit.place(GroupPanel, 99, 78, 955, 340, stretch);
    GroupPanel->hide();

    // Labels take no focus, so this is the whole tab chain of the page.
    setTabOrder(InputName, InputAddress);
    setTabOrder(InputAddress, InputClass);
    setTabOrder(InputClass, BtnStart);
    setTabOrder(BtnStart, InputEmail);
}

void RegistrationPage::buildSessionWarning()
{
    // Under the start button, across the form: the operator looks here before
    // every game, and a fault of the session file must not wait for the
    // tools page.
    SessionWarning = new QLabel(Panel4);
    SessionWarning->setObjectName(QStringLiteral("SessionWarning"));
    SessionWarning->setWordWrap(true);
    SessionWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = SessionWarning->font();
    font.setPixelSize(m_kit.px(16));
    font.setBold(true);
    SessionWarning->setFont(font);
    QPalette palette = SessionWarning->palette();
    palette.setColor(QPalette::WindowText, WarningRed);
    SessionWarning->setPalette(palette);
    m_kit.place(SessionWarning, 100, 514, 954, 86,
                PageKit::Edges(Anchors::Left) | Anchors::Right | Anchors::Top);
    SessionWarning->hide();
    connect(m_station, &Station::journalProblemChanged, this,
            &RegistrationPage::ShowJournalProblem);
}

void RegistrationPage::connectHandlers()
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
    for (QComboBox *box : {InputAddress, InputClass}) {
        connect(box->model(), &QAbstractItemModel::rowsInserted, this,
                &RegistrationPage::setupChanged);
        connect(box->model(), &QAbstractItemModel::rowsRemoved, this,
                &RegistrationPage::setupChanged);
    }

    connect(BtnStart, &QPushButton::clicked, this, &RegistrationPage::startRequested);
    BtnStart->installEventFilter(this);
    // A start the station refuses shows its red line until a game starts.
    connect(m_station, &Station::registrationIncomplete, this,
            [this] { DataEmpty->setVisible(true); });
    connect(m_station->game(), &GameSession::started, this,
            [this] { DataEmpty->setVisible(false); });

    connect(GroupGameCheck, &QCheckBox::toggled, this, [this] { ShowGroupRegistration(); });
    ContestantsModel *const contestants = m_station->contestants();
    GroupPanel->setContactCheck(
        [contestants](const QString &contact) { return contestants->containsContact(contact); });
    connect(GroupPanel, &GroupRegistration::lastFieldDone, this,
            [this] { BtnStart->setFocus(Qt::OtherFocusReason); });
    connect(m_station, &Station::playerCheckedIn, GroupPanel,
            [this](int player) { GroupPanel->setCheckedIn(player, true); });
    connect(m_station, &Station::checkInsCleared, GroupPanel, &GroupRegistration::clearCheckIns);
    ShowGroupRegistration();
}

bool RegistrationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BtnStart)
        return filterStartKey(event);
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
        if (m_leaving)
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

bool RegistrationPage::filterStartKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
        return false;
    // The button's own space handling would click once more on release; the
    // press alone starts the game, and a held key starts no further games.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        QChar typed(u' ');
        BtnStartKeyPress(BtnStart, typed);
    }
    return true;
}

void RegistrationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centrePanel();
}

void RegistrationPage::centrePanel()
{
    Panel4->move(Panel4->x(), (height() - Panel4->height()) / 2);
}

// A focus move that had to wait for the page happens when it is shown
// again.
void RegistrationPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_pendingFocus)
        return;
    QWidget *target = m_pendingFocus;
    m_pendingFocus = nullptr;
    target->setFocus(Qt::OtherFocusReason);
}

void RegistrationPage::ForceRegistrationFocus(QWidget *target)
{
    // The operator is switching to another page: the field is not on screen
    // (the page control has hidden the page already), so it gets the focus
    // when the registration page comes back.
    if (!isVisibleTo(window())) {
        m_pendingFocus = target;
        return;
    }
    m_pendingFocus = nullptr;
    target->setFocus(Qt::OtherFocusReason);
}

bool RegistrationPage::isGroupGame() const
{
    return GroupGameCheck->isChecked();
}

Station::Registration RegistrationPage::registration() const
{
    Station::Registration registration;
    registration.name = InputName->text();
    registration.school = InputAddress->currentText();
    registration.contact = InputEmail->text();
    registration.className = InputClass->currentText();
    return registration;
}

Station::GroupRegistration RegistrationPage::groupRegistration() const
{
    return GroupPanel->registration();
}

void RegistrationPage::showIncomplete(const QList<int> &players)
{
    GroupPanel->showIncomplete(players);
}

void RegistrationPage::ShowGroupRegistration()
{
    const bool group = GroupGameCheck->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(InputName),
                       static_cast<QWidget *>(Label4), static_cast<QWidget *>(InputAddress),
                       static_cast<QWidget *>(Label5), static_cast<QWidget *>(InputEmail),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(InputClass)})
        w->setVisible(!group);
    if (group)
        UserExists->hide();
    GroupPanel->setVisible(group);
    // Check-ins belong to one round: a group given up forgets them.
    if (!group)
        m_station->clearCheckIns();
    Q_EMIT groupGameChanged(group);
}

void RegistrationPage::ShowJournalProblem(const QString &problem)
{
    SessionWarning->setText(problem);
    SessionWarning->setToolTip(problem);
    SessionWarning->setVisible(!problem.isEmpty());
}

void RegistrationPage::addToSetup(StationSetup &setup) const
{
    setup.schools = entriesOf(InputAddress);
    setup.classes = entriesOf(InputClass);
}

void RegistrationPage::applySetup(const StationSetup &setup)
{
    setEntries(InputAddress, setup.schools);
    setEntries(InputClass, setup.classes);
}

void RegistrationPage::InputNameKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputAddress->setFocus(Qt::OtherFocusReason);
}

void RegistrationPage::InputAddressKeyPress(QObject *Sender, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputAddressEnter(Sender);
}

void RegistrationPage::InputAddressEnter(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    UpdateEntryList(InputAddress);
    ForceRegistrationFocus(InputEmail);
}

void RegistrationPage::InputEmailKeyPress(QObject *Sender, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        InputEmailExit(Sender);
}

void RegistrationPage::InputEmailExit(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    UserExists->setVisible(m_station->contestants()->containsContact(InputEmail->text()));
    ForceRegistrationFocus(InputClass);
}

void RegistrationPage::InputClassKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(CarriageReturn))
        BtnStart->setFocus(Qt::OtherFocusReason);
}

void RegistrationPage::InputClassExit(QObject *)
{
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    UpdateEntryList(InputClass);
}

void RegistrationPage::BtnStartKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(u' '))
        BtnStart->click();
}
