#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class IconImageList;
class IndicatorShape;
class PageKit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class Station;
struct StationSetup;

// The board's controls on the tools page and what they do: the port box
// and "Pripojiť", the indicator and its reset, the four signals with their
// "Povoliť" and "Zvuk" boxes, the three mode boxes, the board poll
// (KbMonTimer) and the key emulation. The design sets them among the
// station's own settings in one group box, GroupBox1, so the panel puts
// them there rather than in a widget of its own.
class BoardPanel : public QObject
{
    Q_OBJECT

public:
    // The controls go into box; the station gets the modes, the signals'
    // switches and the link's lines.
    BoardPanel(QGroupBox *box, const PageKit &kit, Station *station, QObject *parent = nullptr);

    // The start-up's port search: the candidates that open go into the box,
    // the first of them shown unless a board got connected meanwhile.
    void ScanPorts();
    bool IsConnect() const;
    // The port the box names.
    QString port() const;

    // ---- handlers
    void BtnConnectClick(QObject *Sender = nullptr);
    void KbMonTimerTimer(QObject *Sender = nullptr);
    void BtnIndicatorResetClick(QObject *Sender = nullptr);
    void EnumCheckChange(QObject *Sender = nullptr);
    void KeyboardCheckChange(QObject *Sender = nullptr);
    void BtnSig1Click(QObject *Sender = nullptr);
    void BtnSig2Click(QObject *Sender = nullptr);
    void BtnSig3Click(QObject *Sender = nullptr);
    void BtnSig4Click(QObject *Sender = nullptr);

    // ---- the remembered set-up: the port and whether the board was on it
    void addToSetup(StationSetup &setup) const;
    // The port chosen last time, while it is there; a connected board's
    // port stays in the box. A port that is gone is named in the log.
    void applyPort(const QString &port);
    // The board connected last time is connected again when its port is
    // in the box.
    void reconnect(const StationSetup &setup);
    // As a first start: no board connected, the search's first port (or
    // the design's text without one).
    void resetToFirstStart();

Q_SIGNALS:
    // The port box's text or the connection changed.
    void setupChanged();

public:
    // ---- controls, under their design names
    QComboBox *ComSelector = nullptr;
    QPushButton *BtnConnect = nullptr;
    IndicatorShape *Indicator = nullptr;
    QPushButton *BtnIndicatorReset = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QPushButton *BtnSig1 = nullptr;
    QPushButton *BtnSig2 = nullptr;
    QPushButton *BtnSig3 = nullptr;
    QPushButton *BtnSig4 = nullptr;
    QCheckBox *chSigAEnable = nullptr;
    QCheckBox *chSigBEnable = nullptr;
    QCheckBox *chSigCEnable = nullptr;
    QCheckBox *chSigDEnable = nullptr;
    QCheckBox *chSndAEnable = nullptr;
    QCheckBox *chSndBEnable = nullptr;
    QCheckBox *chSndCEnable = nullptr;
    QCheckBox *chSndDEnable = nullptr;
    QCheckBox *KbBlokCheck = nullptr;
    QCheckBox *EnumCheck = nullptr;
    QCheckBox *KeyboardCheck = nullptr;
    QTimer *KbMonTimer = nullptr;
    QTimer *SigTimer = nullptr; // the signals' pulse, the station's own

    // Asks the next tick of the poll to paint the indicator.
    bool IndikatorView = false;
    // Serial device names the start-up port search tries; empty means the
    // platform's default candidates.
    QStringList PortCandidates;

private:
    void build(QGroupBox *box, const PageKit &kit);
    void connectHandlers();
    void Log(const QString &line);
    // Bytes from the board run the poll's tick as soon as the event loop
    // comes round, once for any number of arrivals before it.
    void QueuePollOnArrival();
    void PollOnArrival();

    Station *const m_station;
    const IconImageList &m_icons;
    bool m_polling = false;       // a tick of the board poll is running
    bool m_arrivalQueued = false; // a PollOnArrival is on its way
};
