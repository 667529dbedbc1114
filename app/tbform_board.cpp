#include "app/tbform.h"

#include "app/iconimagelist.h"
#include "app/indicatorshape.h"
#include "board/boardlink.h"
#include "board/boardsignals.h"
#include "board/bserial.h"
#include "board/portnames.h"
#include "platform/keysynth.h"
#include "platform/sound.h"
#include "station/station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int ConnectPicture = 147;
constexpr int DisconnectPicture = 165;

// Indicator colour for player 1's latched button; invalid for a value that
// leaves the colour as it is.
QColor indicatorColour(quint8 value)
{
    switch (value) {
    case 0:
        return QColor(0xC0, 0xC0, 0xC0);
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

} // namespace

void TbForm::connectBoardHandlers()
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
    connect(m_station, &Station::soundRequested, this, &TbForm::PlaySound);
    // A press is taken when it arrives, not at the next of the poll's ticks
    // up to 100 ms later: with game time in tenths and ties broken by time,
    // that wait decided between contestants. The tick is queued rather than
    // run from inside the port's read handling, which it would re-enter: it
    // reads the port, and its key emulation processes events (a close among
    // them). The extra trip through the event loop costs microseconds.
    sOnArrival(this, [this] { QueuePollOnArrival(); });
}

void TbForm::QueuePollOnArrival()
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

void TbForm::PollOnArrival()
{
    // A running tick looks for bytes left over when it ends; with the timer
    // stopped from outside, the poll is off and the bytes wait for it.
    if (m_polling || !KbMonTimer->isActive())
        return;
    KbMonTimerTimer(KbMonTimer);
}

bool TbForm::IsConnect() const
{
    return cnt;
}

void TbForm::ScanPorts()
{
    const QString boxText = ComSelector->currentText();
    ComSelector->clear();
    ComSelector->setEditText(boxText);

    // The link may outlive this window (tests make several); its lines
    // then go nowhere.
    QPointer<TbForm> self(this);
    sInit([self](const QString &line) {
        if (self)
            self->Log(line);
    });

    // Each port is tried with a port object of the search's own, never with
    // the link: the window stays responsive between the tries, and a
    // "Pripojiť" clicked meanwhile must not be undone by the next try. A
    // port the link holds by then is one that opens.
    const QStringList candidates =
        PortCandidates.isEmpty() ? DefaultPortCandidates() : PortCandidates;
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

void TbForm::BtnConnectClick(QObject *)
{
    if (IsConnect()) {
        sDisconnect();
        Indicator->setDeviceLost(false);
        BtnConnect->setText(QStringLiteral("Pripojiť"));
        BtnConnect->setIcon(Icons->icon(ConnectPicture));
    } else if (sConnect(ComSelector->currentText())) {
        BtnConnect->setText(QStringLiteral("Odpojiť"));
        BtnConnect->setIcon(Icons->icon(DisconnectPicture));
    }
}

void TbForm::KbMonTimerTimer(QObject *)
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
            const QPointer<TbForm> self(this);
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

void TbForm::BtnIndicatorResetClick(QObject *)
{
    bAvrBrdReset();
    IndikatorView = true;
}

void TbForm::EnumCheckChange(QObject *)
{
    const bool on = EnumCheck->isChecked();
    Log(on ? QStringLiteral("Zapnutá emulácia tlačidiel.")
           : QStringLiteral("Vypnutá emulácia tlačidiel."));
    m_station->setKeyEmulation(on);
}

void TbForm::KeyboardCheckChange(QObject *)
{
    const bool on = KeyboardCheck->isChecked();
    Log(on ? QStringLiteral("Povolenie ovládania hry pomocou klávesnice.")
           : QStringLiteral("Zakazanie ovládania hry pomocou klávesnice"));
    m_station->setKeyboardControl(on);
}

// The operator's signal buttons give the signals as the game does.
void TbForm::BtnSig1Click(QObject *)
{
    m_station->boardSignals()->give(1);
}

void TbForm::BtnSig2Click(QObject *)
{
    m_station->boardSignals()->give(2);
}

void TbForm::BtnSig3Click(QObject *)
{
    m_station->boardSignals()->give(3);
}

void TbForm::BtnSig4Click(QObject *)
{
    m_station->boardSignals()->give(4);
}

void TbForm::PlaySound(const QString &fileName)
{
    Sound::play(fileName);
}
