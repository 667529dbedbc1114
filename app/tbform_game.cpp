#include "app/tbform.h"

#include "app/messagebox.h"
#include "game/gamesession.h"
#include "projector/gameview.h"
#include "projector/playertiles.h"
#include "projector/projectorwindow.h"
#include "questions/pquestion.h"
#include "station/station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

constexpr char16_t Escape = 27;

} // namespace

void TbForm::connectGameHandlers()
{
    connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(BtnStart); });
    // Question texts are shown as they are written, never as markup (the
    // game view's panels are made so).
    BtnStart->installEventFilter(this);

    // What the game does, the window shows, as the game's steps come.
    connect(m_game, &GameSession::started, this, [this] { DataEmpty->setVisible(false); });
    connect(m_station, &Station::registrationIncomplete, this,
            [this] { DataEmpty->setVisible(true); });
    connect(m_game, &GameSession::viewRequested, this, [this](GameSession::View view) {
        BackPageControl->setCurrentIndex(view == GameSession::View::Game ? GamePage
                                                                         : RegistrationPage);
    });
    connect(m_game, &GameSession::questionShown, this,
            [this](const QString &question, const QStringList &answers, int correct) {
                GamePageView->showQuestion(question, answers, correct);
            });
    connect(m_game, &GameSession::panelsChanged, this, &TbForm::ShowPanels);
    connect(m_game, &GameSession::resultShown, GamePageView, &GameView::showResult);
    connect(m_game, &GameSession::groupResultShown, GamePageView, &GameView::showGroupResult);
    GamePageView->tiles()->follow(m_game);
    // The settings of the tools page that a game reads.
    connect(numQuestion, &QSpinBox::valueChanged, m_station, &Station::setQuestionCount);
    m_station->setQuestionCount(numQuestion->value());
    connect(BlinkSpeed, &QSpinBox::valueChanged, m_station, &Station::setBlinkMsecs);
    m_station->setBlinkMsecs(BlinkSpeed->value());
    connect(chSndClick, &QCheckBox::toggled, m_station, &Station::setClickSound);
    m_station->setClickSound(chSndClick->isChecked());
    connect(EmptyDataCheck, &QCheckBox::toggled, m_station, &Station::setEmptyRegistrationAllowed);
    m_station->setEmptyRegistrationAllowed(EmptyDataCheck->isChecked());

    // While the game waits for its lost board, the page says so over the
    // question in large type: the contestant cannot answer, and the time
    // does not run.
    BoardWaitPanel = new QLabel(BoardWaitText(), GameTabSheet);
    BoardWaitPanel->setObjectName(QStringLiteral("BoardWaitPanel"));
    BoardWaitPanel->setTextFormat(Qt::PlainText);
    BoardWaitPanel->setAlignment(Qt::AlignCenter);
    BoardWaitPanel->setWordWrap(true);
    BoardWaitPanel->setAutoFillBackground(true);
    QPalette palette = BoardWaitPanel->palette();
    palette.setColor(QPalette::Window, QColor(0x8B, 0x00, 0x00));
    palette.setColor(QPalette::WindowText, Qt::white);
    BoardWaitPanel->setPalette(palette);
    BoardWaitPanel->hide();
    GameTabSheet->installEventFilter(this);
    connect(m_game, &GameSession::boardWaitChanged, this, [this](bool waiting) {
        FitBoardWaitPanel();
        BoardWaitPanel->setVisible(waiting);
        if (waiting)
            BoardWaitPanel->raise();
    });
}

QString TbForm::BoardWaitText()
{
    return GameView::boardWaitText();
}

// The whole page, the text as large as the page is wide for it.
void TbForm::FitBoardWaitPanel()
{
    BoardWaitPanel->setGeometry(GameTabSheet->rect());
    QFont font = GameTabSheet->font();
    font.setPixelSize(qMax(12, qMin(GameTabSheet->height() / 7, GameTabSheet->width() / 14)));
    BoardWaitPanel->setFont(font);
}

bool TbForm::filterGameEvent(QObject *watched, QEvent *event)
{
    if (watched == GameTabSheet && event->type() == QEvent::Resize)
        FitBoardWaitPanel();
    if (watched != BtnStart)
        return false;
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

// The registration as it stands goes to the station, which applies the
// start condition and starts the game; the game then runs by itself.
void TbForm::BtnStartClick(QObject *)
{
    if (GroupGameCheck->isChecked()) {
        StartGroupGame();
        return;
    }
    Station::Registration registration;
    registration.name = InputName->text();
    registration.school = InputAddress->currentText();
    registration.contact = InputEmail->text();
    registration.className = InputClass->currentText();
    // A registration the station refuses shows its red line first.
    if ((registration.complete() || EmptyDataCheck->isChecked()) && !ConfirmBoardBeforeStart())
        return;
    m_station->startGame(registration);
}

// A game answered on the board needs the board connected: otherwise the
// presses never reach the game, no start signal goes out, and the clock
// runs on a question nobody can answer. The operator is asked first: connect
// the board, play on the keyboard, or not start. A game without a ticked
// set has no question to answer and is not held up.
bool TbForm::ConfirmBoardBeforeStart()
{
    // A game in play starts no second one: nothing to ask.
    if (KeyboardCheck->isChecked() || IsConnect() || m_game->isRunning())
        return true;
    const bool anyTicked = std::any_of(QuestionArray.cbegin(), QuestionArray.cend(),
                                       [](const pQuestion &set) { return set.Checked; });
    if (!anyTicked)
        return true;
    enum Choice
    {
        Connect,
        Keyboard,
        DoNotStart
    };
    const QString port = ComSelector->currentText();
    // On the keyboard a group game has two players only.
    const QString keys = GroupGameCheck->isChecked()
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
        BtnConnectClick(BtnConnect);
        if (IsConnect())
            return true;
        MessageBox::error(this, QStringLiteral("Dosku na porte %1 sa nepodarilo pripojiť, hra sa "
                                               "nezačala. Port dosky sa vyberá na stránke "
                                               "Nástroje.")
                                    .arg(port));
        return false;
    case Keyboard:
        KeyboardCheck->setChecked(true);
        return true;
    default:
        return false;
    }
}

void TbForm::BtnStartKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(u' '))
        BtnStart->click();
}

void TbForm::FormKeyPress(QObject *, QChar &Key)
{
    if (!KeyboardCheck->isChecked())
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
    IndikatorView = true;
}

void TbForm::GameTimerTimer(QObject *)
{
    m_game->tick();
}

bool TbForm::NextQuestion()
{
    return m_game->nextQuestion();
}

void TbForm::ShowAnswer(int Answer, bool Negativ, bool BlackOut)
{
    ShowPanels(GameSession::panels(Answer, Negativ, BlackOut));
}

void TbForm::ShowPanels(const PanelStates &panels)
{
    QLabel *const shown[] = {AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD};
    const QColor own[] = {c1, c2, c3, c4};
    for (int k = 0; k < 4; ++k)
        SetPanelColor(shown[k], panels.lit[k] ? own[k] : cBack);
}
