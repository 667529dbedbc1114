#include "app/pages/boardpanel.h"

#include "app/fittingtext.h"
#include "app/iconimagelist.h"
#include "app/indicatorshape.h"
#include "app/pages/pagekit.h"
#include "board/boardlink.h"
#include "board/boardsignals.h"
#include "board/bserial.h"
#include "board/portnames.h"
#include "platform/keysynth.h"
#include "settings/stationsetup.h"
#include "station/station.h"
#include "util/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComplex>
#include <QTimer>

namespace {

constexpr int ConnectPicture = 147;
constexpr int DisconnectPicture = 165;

const QColor Silver(0xC0, 0xC0, 0xC0);

// Indicator colour for player 1's latched button; invalid for a value that
// leaves the colour as it is.
QColor indicatorColour(quint8 value)
{
    switch (value) {
    case 0:
        return Silver;
    case 1:
        return QColor(0xFF, 0x00, 0x00);
    case 2:
        return QColor(0x00, 0x80, 0x00);
    case 3:
        return QColor(0xFF, 0xFF, 0x00);
    case 4:
        return QColor(0x00, 0x00, 0xFF);
    default:
        return QColor();
    }
}

// A drop-down list whose arrow takes arrowWidth pixels and whose text the
// rest, up to the frame. The port box keeps the design's width, made for
// "COM1"; with the style's own wide arrow and margins a port name such as
// "ttyUSB0" or "COM20" lost its first letters.
class NarrowArrowStyle : public QProxyStyle
{
public:
    explicit NarrowArrowStyle(int arrowWidth) : m_arrowWidth(arrowWidth) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField))
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = option->rect;
        const int frame = 2;
        QRect rect = sub == SC_ComboBoxArrow
                         ? QRect(r.right() - m_arrowWidth + 1, r.top(), m_arrowWidth, r.height())
                         : QRect(r.left() + frame, r.top() + frame,
                                 r.width() - m_arrowWidth - frame, r.height() - 2 * frame);
        return visualRect(option->direction, r, rect);
    }

private:
    int m_arrowWidth;
};

} // namespace

BoardPanel::BoardPanel(QGroupBox *box, const PageKit &kit, Station *station, QObject *parent)
    : QObject(parent), m_station(station), m_icons(kit.icons())
{
    build(box, kit);
    connectHandlers();
}

void BoardPanel::build(QGroupBox *box, const PageKit &kit)
{
    ComSelector = named(new QComboBox(box), "ComSelector");
    ComSelector->setEditable(true);
    ComSelector->setInsertPolicy(QComboBox::NoInsert);
    ComSelector->setEditText(QStringLiteral("COM1"));
    setItemHeight(ComSelector, kit.px(20));
    auto *narrowArrow = new NarrowArrowStyle(kit.px(14));
    narrowArrow->setParent(ComSelector);
    ComSelector->setStyle(narrowArrow);
    ComSelector->lineEdit()->setTextMargins(0, 0, 0, 0);
    new FittingText(ComSelector->lineEdit());
    kit.place(ComSelector, 8, 8, 72, 28);
    BtnConnect = kit.button(box, "BtnConnect", QStringLiteral("Pripojiť"), ConnectPicture);
    kit.place(BtnConnect, 80, 8, 94, 28);
    Indicator = named(new IndicatorShape(box), "Indicator");
    Indicator->setBrushColor(Silver);
    Indicator->setPenWidth(qMax(1, kit.px(2)));
    kit.place(Indicator, 8, 48, 66, 42);
    BtnIndicatorReset = kit.button(box, "BtnIndicatorReset", QStringLiteral("Nulovať"), 149);
    kit.place(BtnIndicatorReset, 80, 42, 94, 28);

    Label8 = kit.label(box, "Label8", QStringLiteral("Nesprávne"));
    kit.place(Label8, 200, 8, 70, 20);
    Label7 = kit.label(box, "Label7", QStringLiteral("Správne"));
    kit.place(Label7, 298, 8, 53, 20);
    Label9 = kit.label(box, "Label9", QStringLiteral("Koniec hry"));
    kit.place(Label9, 392, 8, 69, 20);
    Label10 = kit.label(box, "Label10", QStringLiteral("Štart hry"));
    kit.place(Label10, 485, 8, 55, 20);

    BtnSig1 = kit.button(box, "BtnSig1", QStringLiteral("Signál A"), 172);
    kit.place(BtnSig1, 192, 32, 97, 28);
    BtnSig2 = kit.button(box, "BtnSig2", QStringLiteral("Signál B"), 173);
    kit.place(BtnSig2, 288, 32, 97, 28);
    BtnSig3 = kit.button(box, "BtnSig3", QStringLiteral("Signál C"), 58);
    kit.place(BtnSig3, 384, 32, 97, 28);
    BtnSig4 = kit.button(box, "BtnSig4", QStringLiteral("Signál D"), 77);
    kit.place(BtnSig4, 480, 32, 97, 28);

    const QString allow = QStringLiteral("Povoliť");
    const QString sound = QStringLiteral("Zvuk");
    chSigAEnable = kit.check(box, "chSigAEnable", allow, true);
    kit.place(chSigAEnable, 200, 66, 69, 24);
    chSigBEnable = kit.check(box, "chSigBEnable", allow, true);
    kit.place(chSigBEnable, 296, 66, 69, 24);
    chSigCEnable = kit.check(box, "chSigCEnable", allow, true);
    kit.place(chSigCEnable, 392, 66, 69, 24);
    chSigDEnable = kit.check(box, "chSigDEnable", allow, true);
    kit.place(chSigDEnable, 485, 66, 69, 24);
    chSndAEnable = kit.check(box, "chSndAEnable", sound, true);
    kit.place(chSndAEnable, 200, 90, 52, 24);
    chSndBEnable = kit.check(box, "chSndBEnable", sound, true);
    kit.place(chSndBEnable, 296, 90, 52, 24);
    chSndCEnable = kit.check(box, "chSndCEnable", sound, true);
    kit.place(chSndCEnable, 392, 90, 52, 24);
    chSndDEnable = kit.check(box, "chSndDEnable", sound, true);
    kit.place(chSndDEnable, 485, 92, 52, 24);

    KbBlokCheck = kit.check(box, "KbBlokCheck", QStringLiteral("Blokovať tlačidla"), false);
    kit.place(KbBlokCheck, 8, 96, 134, 24);
    EnumCheck = kit.check(box, "EnumCheck", QStringLiteral("Emulácia klávesnice"), false);
    kit.place(EnumCheck, 8, 120, 152, 24);
    KeyboardCheck = kit.check(box, "KeyboardCheck", QStringLiteral("Ovladanie klávesnicou"), false);
    kit.place(KeyboardCheck, 200, 120, 168, 24);

    KbMonTimer = named(new QTimer(this), "KbMonTimer");
    KbMonTimer->setInterval(100);
    KbMonTimer->start();
    SigTimer = m_station->boardSignals()->pulseTimer();
}

void BoardPanel::connectHandlers()
{
    connect(BtnConnect, &QPushButton::clicked, this, [this] { BtnConnectClick(BtnConnect); });
    connect(BtnIndicatorReset, &QPushButton::clicked, this,
            [this] { BtnIndicatorResetClick(BtnIndicatorReset); });
    connect(BtnSig1, &QPushButton::clicked, this, [this] { BtnSig1Click(BtnSig1); });
    connect(BtnSig2, &QPushButton::clicked, this, [this] { BtnSig2Click(BtnSig2); });
    connect(BtnSig3, &QPushButton::clicked, this, [this] { BtnSig3Click(BtnSig3); });
    connect(BtnSig4, &QPushButton::clicked, this, [this] { BtnSig4Click(BtnSig4); });
    connect(EnumCheck, &QCheckBox::toggled, this, [this] { EnumCheckChange(EnumCheck); });
    connect(KeyboardCheck, &QCheckBox::toggled, this,
            [this] { KeyboardCheckChange(KeyboardCheck); });
    connect(KbBlokCheck, &QCheckBox::toggled, m_station, &Station::setKeysBlocked);
    connect(KbMonTimer, &QTimer::timeout, this, [this] { KbMonTimerTimer(KbMonTimer); });
    // The signals' command and sound boxes are the station's switches.
    BoardSignals *const boardSignals = m_station->boardSignals();
    QCheckBox *const commandBoxes[] = {chSigAEnable, chSigBEnable, chSigCEnable, chSigDEnable};
    QCheckBox *const soundBoxes[] = {chSndAEnable, chSndBEnable, chSndCEnable, chSndDEnable};
    for (int signal = 1; signal <= 4; ++signal) {
        QCheckBox *command = commandBoxes[signal - 1];
        QCheckBox *sound = soundBoxes[signal - 1];
        connect(command, &QCheckBox::toggled, boardSignals,
                [boardSignals, signal](bool on) { boardSignals->setCommandEnabled(signal, on); });
        connect(sound, &QCheckBox::toggled, boardSignals,
                [boardSignals, signal](bool on) { boardSignals->setSoundEnabled(signal, on); });
        boardSignals->setCommandEnabled(signal, command->isChecked());
        boardSignals->setSoundEnabled(signal, sound->isChecked());
    }
    connect(ComSelector, &QComboBox::currentTextChanged, this, &BoardPanel::setupChanged);
    connect(&m_station->link(), &BoardLink::connectedChanged, this, &BoardPanel::setupChanged);
    // A press is taken when it arrives, not at the next of the poll's ticks
    // up to 100 ms later: with game time in tenths and ties broken by time,
    // that wait decided between contestants. The tick is queued rather than
    // run from inside the port's read handling, which it would re-enter: it
    // reads the port, and its key emulation processes events (a close among
    // them). The extra trip through the event loop costs microseconds.
    sOnArrival(this, [this] { QueuePollOnArrival(); });
}

void BoardPanel::Log(const QString &line)
{
    m_station->log(line);
}

void BoardPanel::QueuePollOnArrival()
{
    if (m_arrivalQueued)
        return;
    m_arrivalQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_arrivalQueued = false;
            PollOnArrival();
        },
        Qt::QueuedConnection);
}

void BoardPanel::PollOnArrival()
{
    // A running tick looks for bytes left over when it ends; with the timer
    // stopped from outside, the poll is off and the bytes wait for it.
    if (m_polling || !KbMonTimer->isActive())
        return;
    KbMonTimerTimer(KbMonTimer);
}

bool BoardPanel::IsConnect() const
{
    return cnt;
}

QString BoardPanel::port() const
{
    return ComSelector->currentText();
}

void BoardPanel::ScanPorts()
{
    const QString boxText = ComSelector->currentText();
    ComSelector->clear();
    ComSelector->setEditText(boxText);

    // The link outlives the station (tests make several); its lines then
    // go nowhere.
    const QPointer<Station> station(m_station);
    sInit([station](const QString &line) {
        if (station)
            station->log(line);
    });

    // Each port is tried with a port object of the search's own, never with
    // the link: the window stays responsive between the tries, and a
    // "Pripojiť" clicked meanwhile must not be undone by the next try. A
    // port the link holds by then is one that opens.
    const QStringList candidates =
        PortCandidates.isEmpty() ? DefaultPortCandidates() : PortCandidates;
    // The window may go while messages are handled.
    const QPointer<BoardPanel> self(this);
    for (const QString &name : candidates) {
        if (BoardLink::canOpen(name) || (IsConnect() && sDev == name)) {
            // Adding the first entry would put it in the box already; the
            // box keeps its text (or what the operator typed meanwhile)
            // until the search is over.
            const QString shown = ComSelector->currentText();
            ComSelector->addItem(name);
            ComSelector->setEditText(shown);
        }
        QCoreApplication::processEvents();
        if (!self)
            return;
    }

    m_station->clearLog();
    Log(QStringLiteral("Nájdene ") + QString::number(ComSelector->count()) +
        QStringLiteral(" spojenia."));
    // A link the operator connected during the search keeps its port in the
    // box; otherwise the box offers the first port found.
    if (IsConnect()) {
        ComSelector->setEditText(sDev);
    } else if (ComSelector->count() > 0) {
        ComSelector->setCurrentIndex(0);
        ComSelector->setEditText(ComSelector->itemText(0));
    }
}

void BoardPanel::BtnConnectClick(QObject *)
{
    if (IsConnect()) {
        sDisconnect();
        Indicator->setDeviceLost(false);
        BtnConnect->setText(QStringLiteral("Pripojiť"));
        BtnConnect->setIcon(m_icons.icon(ConnectPicture));
    } else if (sConnect(ComSelector->currentText())) {
        BtnConnect->setText(QStringLiteral("Odpojiť"));
        BtnConnect->setIcon(m_icons.icon(DisconnectPicture));
    }
}

void BoardPanel::KbMonTimerTimer(QObject *)
{
    // The key emulation processes pending messages; with the timer off and
    // the flag set no tick can start inside this one.
    KbMonTimer->stop();
    m_polling = true;

    const bool pressed = bAvrBrdQuery();
    // The loss shows even while the buttons are blocked: it is no press.
    Indicator->setDeviceLost(sDeviceLost());
    if ((pressed || IndikatorView) && !KbBlokCheck->isChecked()) {
        const QColor colour = indicatorColour(sPlayer1);
        if (colour.isValid())
            Indicator->setBrushColor(colour);

        if (EnumCheck->isChecked()) {
            // The values are taken and cleared before the first key goes
            // out: the link latches a press as it arrives, also while the
            // keys' messages run, and that press is the next tick's.
            const QPointer<BoardPanel> self(this);
            quint8 *const players[6] = {&sPlayer1, &sPlayer2, &sPlayer3,
                                        &sPlayer4, &sPlayer5, &sPlayer6};
            quint8 values[6];
            for (int n = 0; n < 6; ++n) {
                values[n] = *players[n];
                *players[n] = 0;
            }
            for (int n = 0; n < 6; ++n) {
                if (values[n] >= 1 && values[n] <= 4) {
                    KeySynth::pressLetter(0x41 + 4 * n + (values[n] - 1),
                                          [] { QCoreApplication::processEvents(); });
                    if (!self)
                        return; // the window went away while messages ran
                }
            }
        }
        IndikatorView = false;
    }

    m_polling = false;
    KbMonTimer->start();
    // Bytes beyond the 256 of one read, and bytes that came while this tick
    // ran, are taken at once as well.
    if (sHasInput())
        QueuePollOnArrival();
}

void BoardPanel::BtnIndicatorResetClick(QObject *)
{
    bAvrBrdReset();
    IndikatorView = true;
}

void BoardPanel::EnumCheckChange(QObject *)
{
    const bool on = EnumCheck->isChecked();
    Log(on ? QStringLiteral("Zapnutá emulácia tlačidiel.")
           : QStringLiteral("Vypnutá emulácia tlačidiel."));
    m_station->setKeyEmulation(on);
}

void BoardPanel::KeyboardCheckChange(QObject *)
{
    const bool on = KeyboardCheck->isChecked();
    Log(on ? QStringLiteral("Povolenie ovládania hry pomocou klávesnice.")
           : QStringLiteral("Zakazanie ovládania hry pomocou klávesnice"));
    m_station->setKeyboardControl(on);
}

// The operator's signal buttons give the signals as the game does.
void BoardPanel::BtnSig1Click(QObject *)
{
    m_station->boardSignals()->give(1);
}

void BoardPanel::BtnSig2Click(QObject *)
{
    m_station->boardSignals()->give(2);
}

void BoardPanel::BtnSig3Click(QObject *)
{
    m_station->boardSignals()->give(3);
}

void BoardPanel::BtnSig4Click(QObject *)
{
    m_station->boardSignals()->give(4);
}

void BoardPanel::addToSetup(StationSetup &setup) const
{
    setup.port = ComSelector->currentText();
    setup.boardConnected = IsConnect();
}

void BoardPanel::applyPort(const QString &port)
{
    if (port.isEmpty() || IsConnect() || port == ComSelector->currentText())
        return;
    const int found = ComSelector->findText(port, Qt::MatchExactly);
    if (found >= 0) {
        ComSelector->setCurrentIndex(found);
        ComSelector->setEditText(port);
    } else if (BoardLink::canOpen(port)) {
        ComSelector->setEditText(port);
    } else {
        Log(QStringLiteral("Port ") + port +
            QStringLiteral(", ktorý bol minule vybraný, sa nenašiel; v zozname portov je ") +
            ComSelector->currentText() + QLatin1Char('.'));
    }
}

// Otherwise the morning's first game starts on a board that is not
// connected. A port that is gone has its line from applyPort, and the box
// keeps the search's choice.
void BoardPanel::reconnect(const StationSetup &setup)
{
    if (!setup.boardConnected || setup.port.isEmpty() || IsConnect() ||
        ComSelector->currentText() != setup.port)
        return;
    BtnConnectClick(BtnConnect);
    if (IsConnect())
        Log(QStringLiteral("Zariadenie na porte %1 je pripojené ako pri minulom spustení.")
                .arg(setup.port));
    else
        Log(QStringLiteral("Zariadenie na porte %1, ku ktorému bola stanica minule pripojená, sa "
                           "nepodarilo pripojiť; pripojte ho tlačidlom Pripojiť.")
                .arg(setup.port));
}

void BoardPanel::resetToFirstStart()
{
    if (IsConnect())
        BtnConnectClick(BtnConnect);
    if (ComSelector->count() > 0) {
        ComSelector->setCurrentIndex(0);
        ComSelector->setEditText(ComSelector->itemText(0));
    } else {
        ComSelector->setEditText(QStringLiteral("COM1"));
    }
}
