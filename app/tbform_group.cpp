#include "app/tbform.h"

#include "app/groupregistration.h"
#include "app/messagebox.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "station/station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

void TbForm::connectGroupHandlers()
{
    connect(GroupGameCheck, &QCheckBox::toggled, this, [this] { ShowGroupRegistration(); });
    GroupPanel->setContactCheck(
        [this](const QString &contact) { return m_contestants->containsContact(contact); });
    connect(GroupPanel, &GroupRegistration::lastFieldDone, this,
            [this] { BtnStart->setFocus(Qt::OtherFocusReason); });
    connect(m_station, &Station::playerCheckedIn, GroupPanel,
            [this](int player) { GroupPanel->setCheckedIn(player, true); });
    connect(m_station, &Station::checkInsCleared, GroupPanel, &GroupRegistration::clearCheckIns);
    connect(BackPageControl, &QTabWidget::currentChanged, this, &TbForm::UpdateCheckIn);
    connect(m_game, &GameSession::started, this, &TbForm::UpdateCheckIn);
    connect(m_game, &GameSession::ended, this, &TbForm::UpdateCheckIn);
    connect(TimeLimit, &QSpinBox::valueChanged, m_station, &Station::setTimeLimitSecs);
    m_station->setTimeLimitSecs(TimeLimit->value());
    ShowGroupRegistration();
}

void TbForm::ShowGroupRegistration()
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
    UpdateCheckIn();
}

// Players check in with a press while the registration page of a group game
// is shown and no game runs.
void TbForm::UpdateCheckIn()
{
    m_station->setCheckInOpen(GroupGameCheck->isChecked() &&
                              BackPageControl->currentIndex() == RegistrationPage &&
                              !m_game->isRunning());
}

void TbForm::StartGroupGame()
{
    const Station::GroupRegistration rows = GroupPanel->registration();
    // A registration the station refuses says why first; one it takes is
    // asked about a board that is not connected, as a single game is.
    if (m_station->groupGameCanStart(rows) && !ConfirmBoardBeforeStart())
        return;
    QList<int> incomplete;
    m_station->startGroupGame(rows, &incomplete);
    GroupPanel->showIncomplete(incomplete);
}
