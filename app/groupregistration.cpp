/*
 * Shows one row of registration fields for each player and hands their texts over as a whole. The
 * rows live in m_rows, where index k belongs to player k + 1; the marks for a check-in and for
 * missing data are kept there, and paintRow() turns them into colours and the badge. Enter and
 * focus changes pass through eventFilter(), which lets leave() finish a field and nextField()
 * choose the one after it, with lastFieldDone() at the end. The school and class boxes work on the
 * models of the boxes given to the constructor.
 */
#include "app/groupregistration.h"

#include "app/entrylist.h"
#include "projector/playertiles.h"
#include "util/named.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// The light of a row whose player checked in: the player's colour, pale.
QColor checkedInColour(int player)
{
    const QColor c = PlayerTiles::playerColour(player);
    // Each channel keeps a quarter of its distance from white: 0 becomes 255 - 63 = 192, 55
    // becomes 255 - 50 = 205, and 255 stays.
    return QColor(255 - (255 - c.red()) / 4, 255 - (255 - c.green()) / 4,
                  255 - (255 - c.blue()) / 4);
}

const QColor IncompleteColour(0xFF, 0xE0, 0xE0);

// The badge of a player who checked in: "Hráč A ✓".
QString checkedInBadge(int player)
{
    return GameSession::playerName(player) + QStringLiteral(" \u2713");
}

QComboBox *sharedBox(QComboBox *from, QWidget *parent, const char *name)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    // The entries are shared, so one added here shows up in from and in its other sharers.
    // setModel() takes no ownership: the model must outlive this box.
    box->setModel(from->model());
    // setModel() makes the first entry current; the field has to start empty.
    box->setCurrentIndex(-1);
    // As the single registration's boxes: only the list update adds entries.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setDuplicatesEnabled(true);
    return box;
}

} // namespace

GroupRegistration::GroupRegistration(QComboBox *schools, QComboBox *classes, const QFont &font,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupRegistration"));
    setFont(font);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const QStringList titles = {QString(), QStringLiteral("Meno a priezvisko"),
                                QStringLiteral("Adresa školy"), QStringLiteral("Kontakt"),
                                QStringLiteral("Trieda")};
    // Grid row 0 holds the titles, so a player's number is also the player's grid row. Column 0
    // belongs to the badges and has no title.
    for (int c = 1; c < titles.size(); ++c)
        grid->addWidget(new QLabel(titles.at(c), this), 0, c);
    for (int k = 0; k < Station::Players; ++k) {
        const int player = k + 1;
        const QString n = QString::number(player);
        Row &r = m_rows[k];
        // The row's frame lights up behind its badge and warning.
        r.frame = named(new QFrame(this), qPrintable(QStringLiteral("GroupRow") + n));
        r.frame->setAutoFillBackground(true);
        r.frame->setFrameShape(QFrame::NoFrame);
        // Made before the other widgets of the row and laid under all five columns: siblings made
        // later are stacked above it, so it stays a background.
        grid->addWidget(r.frame, player, 0, 1, titles.size());
        r.badge = named(new QLabel(GameSession::playerName(player), this),
                        qPrintable(QStringLiteral("GroupBadge") + n));
        r.badge->setAlignment(Qt::AlignCenter);
        r.badge->setAutoFillBackground(true);
        r.badge->setMargin(4);
        // Room for the check-in's mark from the start: the rows do not move
        // when it comes.
        r.badge->setMinimumWidth(r.badge->fontMetrics().horizontalAdvance(checkedInBadge(player)) +
                                 2 * r.badge->margin() + 2);
        QPalette badge = r.badge->palette();
        badge.setColor(QPalette::Window, PlayerTiles::playerColour(player));
        badge.setColor(QPalette::WindowText, Qt::white);
        r.badge->setPalette(badge);
        r.name = named(new QLineEdit(this), qPrintable(QStringLiteral("GroupName") + n));
        r.name->setPlaceholderText(GameSession::playerName(player));
        r.school = sharedBox(schools, this, qPrintable(QStringLiteral("GroupSchool") + n));
        r.contact = named(new QLineEdit(this), qPrintable(QStringLiteral("GroupContact") + n));
        r.className = sharedBox(classes, this, qPrintable(QStringLiteral("GroupClass") + n));
        r.known = named(new QLabel(QStringLiteral("Kontakt je už v databáze!"), this),
                        qPrintable(QStringLiteral("GroupContactExists") + n));
        QPalette red = r.known->palette();
        red.setColor(QPalette::WindowText, QColor(0xF2, 0x00, 0x00));
        r.known->setPalette(red);
        r.known->setToolTip(QStringLiteral("Tento kontakt je už v databáze!"));
        r.known->hide();
        auto *contactCell = new QHBoxLayout;
        contactCell->addWidget(r.contact, 1);
        contactCell->addWidget(r.known);
        grid->addWidget(r.badge, player, 0);
        grid->addWidget(r.name, player, 1);
        grid->addWidget(r.school, player, 2);
        grid->addLayout(contactCell, player, 3);
        grid->addWidget(r.className, player, 4);
        // An editable combo box is the focus proxy of its line edit, so a filter on the box itself
        // sees the keys and the focus changes.
        for (QWidget *field :
             {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.school),
              static_cast<QWidget *>(r.contact), static_cast<QWidget *>(r.className)})
            field->installEventFilter(this);
        // The first change in a row marked incomplete takes the mark off the whole row, whether or
        // not the missing text is there yet; the next showIncomplete() may set it again.
        auto changed = [this, player] {
            Row &row = m_rows[player - 1];
            if (row.incomplete) {
                row.incomplete = false;
                paintRow(player);
            }
        };
        connect(r.name, &QLineEdit::textEdited, this, changed);
        connect(r.contact, &QLineEdit::textEdited, this, changed);
        connect(r.school, &QComboBox::editTextChanged, this, changed);
        connect(r.className, &QComboBox::editTextChanged, this, changed);
        paintRow(player);
    }
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 4);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(4, 2);
    // The empty row under the last player takes the spare height, so the rows stay together at the
    // top.
    grid->setRowStretch(Station::Players + 1, 1);
    // Row by row, field by field, as Enter walks.
    QWidget *previous = nullptr;
    for (const Row &r : m_rows) {
        for (QWidget *field :
             {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.school),
              static_cast<QWidget *>(r.contact), static_cast<QWidget *>(r.className)}) {
            if (previous)
                setTabOrder(previous, field);
            previous = field;
        }
    }
}

// The texts go out as they stand in the fields, untrimmed and possibly empty.
Station::GroupRegistration GroupRegistration::registration() const
{
    Station::GroupRegistration rows;
    for (int k = 0; k < Station::Players; ++k) {
        const Row &r = m_rows[k];
        rows[k] = {r.name->text(), r.school->currentText(), r.contact->text(),
                   r.className->currentText()};
    }
    return rows;
}

void GroupRegistration::paintRow(int player)
{
    Row &r = m_rows[player - 1];
    // Incomplete wins over checked in. A checked-in player with missing data gets a pale red row
    // that still carries the badge's mark; once the incomplete mark goes, the row turns to the
    // player's pale colour.
    const bool lit = r.incomplete || r.checkedIn;
    const QColor light = r.incomplete ? IncompleteColour : checkedInColour(player);
    QPalette pal = r.frame->palette();
    // An unlit row takes its colours from this widget's own palette, not from the frame's, which
    // may still hold the last light.
    pal.setColor(QPalette::Window, lit ? light : palette().color(QPalette::Window));
    r.frame->setPalette(pal);
    // The fields cover the row but for a few pixels between them: they
    // light up too, or nobody would see which handset was pressed.
    for (QWidget *field :
         {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.school),
          static_cast<QWidget *>(r.contact), static_cast<QWidget *>(r.className)}) {
        QPalette fieldPal = field->palette();
        fieldPal.setColor(QPalette::Base, lit ? light : palette().color(QPalette::Base));
        field->setPalette(fieldPal);
    }
    r.badge->setText(r.checkedIn ? checkedInBadge(player) : GameSession::playerName(player));
    r.badge->setToolTip(r.checkedIn ? QStringLiteral("Hráč stlačil tlačidlo: zúčastní sa.")
                                    : QString());
}

void GroupRegistration::setCheckedIn(int player, bool checkedIn)
{
    // Numbers outside 1 to Station::Players are ignored, since they would index outside m_rows.
    if (player < 1 || player > Station::Players)
        return;
    m_rows[player - 1].checkedIn = checkedIn;
    paintRow(player);
}

void GroupRegistration::clearCheckIns()
{
    for (int player = 1; player <= Station::Players; ++player)
        setCheckedIn(player, false);
}

void GroupRegistration::showIncomplete(const QList<int> &players)
{
    // The list replaces the earlier one: a player not in it loses the mark, and an empty list
    // clears every row.
    for (int player = 1; player <= Station::Players; ++player) {
        m_rows[player - 1].incomplete = players.contains(player);
        paintRow(player);
    }
}

// Goes name, school, contact, class, then the name of the next row. Null after the last player's
// class, which eventFilter() takes as the end, and also for a widget that is none of these fields.
QWidget *GroupRegistration::nextField(QWidget *field) const
{
    for (int k = 0; k < Station::Players; ++k) {
        const Row &r = m_rows[k];
        if (field == r.name)
            return r.school;
        if (field == r.school)
            return r.contact;
        if (field == r.contact)
            return r.className;
        if (field == r.className)
            return k + 1 < Station::Players ? m_rows[k + 1].name : nullptr;
    }
    return nullptr;
}

// Leaving a field does what leaving it does on the single registration:
// a school or class joins its list, a known contact is pointed out.
void GroupRegistration::leave(QWidget *field)
{
    for (Row &r : m_rows) {
        if (field == r.school || field == r.className)
            UpdateEntryList(static_cast<QComboBox *>(field));
        // Without m_known set, or with an empty contact, the warning is hidden.
        if (field == r.contact)
            r.known->setVisible(m_known && !r.contact->text().isEmpty() &&
                                m_known(r.contact->text()));
    }
}

bool GroupRegistration::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    if (field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Called directly, because after the last field nothing here moves the focus and no
            // FocusOut would do it.
            leave(field);
            if (QWidget *next = nextField(field))
                next->setFocus(Qt::TabFocusReason);
            else
                Q_EMIT lastFieldDone();
            return true;
        }
    } else if (field && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A drop-down list or another window taking the focus is not
        // leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // focusWidget() already names the new holder of the focus. If that is the field itself
            // or a widget within it, the field has not been left; with no holder at all the loop
            // does not run and the field counts as left.
            QWidget *now = QApplication::focusWidget();
            bool inside = false;
            for (QWidget *w = now; w; w = w->parentWidget())
                inside = inside || w == field;
            if (!inside)
                leave(field);
        }
    }
    return QWidget::eventFilter(watched, event);
}
