#pragma once

#include "app/pages/pagekit.h"
#include "station/station.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class GroupRegistration;
class IconImageList;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
struct StationSetup;

// The registration page, "Registrácia" (NameTabSheet): one panel, Panel4,
// with the contestant's name, school, contact and class, or a group game's
// six players; the start button; and the warnings a start or the session
// file raise. Each field's Enter and leave handlers move on through the
// form and keep the schools' and classes' lists. The page gives the
// registration as it stands and asks for the start; the start is the
// window's.
class RegistrationPage : public QWidget
{
    Q_OBJECT

public:
    RegistrationPage(double scale, const IconImageList &icons, Station *station,
                     QWidget *parent = nullptr);

    // "Skupinová hra" is ticked.
    bool isGroupGame() const;
    // The single registration, and a group game's six rows, as they stand.
    Station::Registration registration() const;
    Station::GroupRegistration groupRegistration() const;
    // The rows a group start refused as incomplete, marked until they change.
    void showIncomplete(const QList<int> &players);

    // Panel4 centred vertically on the page.
    void centrePanel();

    // ---- the remembered set-up: the schools' and classes' lists
    void addToSetup(StationSetup &setup) const;
    void applySetup(const StationSetup &setup);

    // ---- handlers
    void InputNameKeyPress(QObject *Sender, QChar &Key);
    void InputAddressKeyPress(QObject *Sender, QChar &Key);
    void InputAddressEnter(QObject *Sender = nullptr);
    void InputEmailKeyPress(QObject *Sender, QChar &Key);
    void InputEmailExit(QObject *Sender = nullptr);
    void InputClassKeyPress(QObject *Sender, QChar &Key);
    void InputClassExit(QObject *Sender = nullptr);
    void BtnStartKeyPress(QObject *Sender, QChar &Key);

Q_SIGNALS:
    // "Štart", clicked or pressed with the space bar.
    void startRequested();
    // "Skupinová hra" ticked or not.
    void groupGameChanged(bool group);
    // An entry came into or left the schools' or classes' list.
    void setupChanged();

public:
    // ---- controls, under their design names
    QFrame *Panel4 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *InputName = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *InputAddress = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *InputEmail = nullptr;
    QLabel *Label6 = nullptr;
    QComboBox *InputClass = nullptr;
    QLabel *UserExists = nullptr;
    QPushButton *BtnStart = nullptr;
    QLabel *DataEmpty = nullptr;
    QLabel *SessionWarning = nullptr;        // the session file's lasting faults
    QCheckBox *GroupGameCheck = nullptr;     // "Skupinová hra"
    GroupRegistration *GroupPanel = nullptr; // its six player rows

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void buildSessionWarning();
    void connectHandlers();
    bool filterStartKey(QEvent *event);
    // A group game: its registration shown in place of the single one.
    void ShowGroupRegistration();
    // The session file's lasting faults, under the start button (the log
    // is cleared by every game).
    void ShowJournalProblem(const QString &problem);
    // A leave handler's own focus move; deferred while the page is not
    // the one the page control shows.
    void ForceRegistrationFocus(QWidget *target);

    PageKit m_kit;
    Station *const m_station;
    QPointer<QWidget> m_pendingFocus;
    bool m_leaving = false; // a leave handler is running
};
