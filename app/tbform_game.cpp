#include "app/tbform.h"

#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "game/gamesession.h"
#include "questions/pquestion.h"
#include "station/station.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr char16_t Escape = 27;

} // namespace

// The registration as it stands goes to the station, which applies the
// start condition and starts the game; the game then runs by itself.
void TbForm::BtnStartClick(QObject *)
{
    if (m_registration->isGroupGame()) {
        StartGroupGame();
        return;
    }
    const Station::Registration registration = m_registration->registration();
    // A registration the station refuses shows its red line first.
    if ((registration.complete() || m_station->emptyRegistrationAllowed()) &&
        !ConfirmBoardBeforeStart())
        return;
    m_station->startGame(registration);
}

void TbForm::StartGroupGame()
{
    const Station::GroupRegistration rows = m_registration->groupRegistration();
    // A registration the station refuses says why first; one it takes is
    // asked about a board that is not connected, as a single game is.
    if (m_station->groupGameCanStart(rows) && !ConfirmBoardBeforeStart())
        return;
    QList<int> incomplete;
    m_station->startGroupGame(rows, &incomplete);
    m_registration->showIncomplete(incomplete);
}

void TbForm::UpdateCheckIn()
{
    m_station->setCheckInOpen(m_registration->isGroupGame() &&
                              BackPageControl->currentIndex() == RegistrationTab &&
                              !m_game->isRunning());
}

// A game answered on the board needs the board connected: otherwise the
// presses never reach the game, no start signal goes out, and the clock
// runs on a question nobody can answer. The operator is asked first: connect
// the board, play on the keyboard, or not start. A game without a ticked
// set has no question to answer and is not held up.
bool TbForm::ConfirmBoardBeforeStart()
{
    BoardPanel *const board = m_tools->board();
    // A game in play starts no second one: nothing to ask.
    if (m_station->keyboardControl() || board->IsConnect() || m_game->isRunning())
        return true;
    const QuestionSets &sets = m_station->questionSets();
    const bool anyTicked =
        std::any_of(sets.cbegin(), sets.cend(), [](const pQuestion &set) { return set.Checked; });
    if (!anyTicked)
        return true;
    enum Choice
    {
        Connect,
        Keyboard,
        DoNotStart
    };
    const QString port = board->port();
    // On the keyboard a group game has two players only.
    const QString keys = m_registration->isGroupGame()
                             ? QStringLiteral("hráč A na q, w, a, s, hráč B na o, p, k, l")
                             : QStringLiteral("q, w, a, s");
    const int choice = MessageBox::choose(
        this,
        QStringLiteral("Doska nie je pripojená: stlačenia jej tlačidiel by do hry neprišli a čas "
                       "by bežal.\n\nPripojiť dosku na porte %1, hrať na klávesnici (%2; Esc hru "
                       "zastaví), alebo hru nezačať?")
            .arg(port, keys),
        {QStringLiteral("Pripojiť dosku (%1)").arg(port), QStringLiteral("Hrať na klávesnici"),
         QStringLiteral("Nezačať")},
        DoNotStart);
    switch (choice) {
    case Connect:
        board->BtnConnectClick(board->BtnConnect);
        if (board->IsConnect())
            return true;
        MessageBox::error(this, QStringLiteral("Dosku na porte %1 sa nepodarilo pripojiť, hra sa "
                                               "nezačala. Port dosky sa vyberá na stránke "
                                               "Nástroje.")
                                    .arg(port));
        return false;
    case Keyboard:
        board->KeyboardCheck->setChecked(true);
        return true;
    default:
        return false;
    }
}

void TbForm::FormKeyPress(QObject *, QChar &Key)
{
    if (!m_station->keyboardControl())
        return;
    // The letters lie as the panels do: q w over a s for the first player,
    // o p over k l for the second.
    static constexpr char16_t Keys[2][4] = {{u'q', u'w', u'a', u's'}, {u'o', u'p', u'k', u'l'}};
    if (Key.unicode() == Escape)
        m_station->stopGame();
    for (int player = 1; player <= 2; ++player) {
        for (int button = 1; button <= 4; ++button) {
            if (Key.unicode() == Keys[player - 1][button - 1])
                m_station->keyAnswer(player, button);
        }
    }
    m_tools->board()->IndikatorView = true;
}
