#include "app/tbform.h"

#include "app/messagebox.h"
#include "board/bserial.h"
#include "game/gamepacer.h"
#include "game/gamesession.h"
#include "platform/sound.h"
#include "projector/gameview.h"
#include "projector/projectorwindow.h"
#include "questions/pquestion.h"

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

    // What the game does, the window shows; all of it at once, inside the
    // game's own steps.
    connect(m_game, &GameSession::started, this, [this] {
        DataEmpty->setVisible(false);
        StatusText->clear();
    });
    connect(m_game, &GameSession::signalRequested, this,
            [this](GameSession::Signal signal) { GiveGameSignal(int(signal)); });
    connect(m_game, &GameSession::viewRequested, this, [this](GameSession::View view) {
        BackPageControl->setCurrentIndex(view == GameSession::View::Game ? GamePage
                                                                         : RegistrationPage);
    });
    connect(m_game, &GameSession::soundRequested, this, [this](GameSession::Sound sound) {
        const QString file = GameSession::soundFile(sound);
        if (chSndClick->isChecked() && QFileInfo(file).isFile())
            Sound::play(file);
    });
    connect(m_game, &GameSession::questionShown, this,
            [this](const QString &question, const QStringList &answers, int correct) {
                GamePageView->showQuestion(question, answers, correct);
            });
    connect(m_game, &GameSession::panelsChanged, this, &TbForm::ShowPanels);
    connect(m_game, &GameSession::resultShown, GamePageView, &GameView::showResult);
    connect(m_game, &GameSession::finished, this,
            [this](int points, qint64 tenths) { AppendContestantRow(points, tenths); });
    connect(m_game, &GameSession::logLine, this, &TbForm::Log);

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

// The start condition of the registration page, then one game of the
// session: it runs right here, and returns when the game is over or stopped.
void TbForm::BtnStartClick(QObject *)
{
    if (!EmptyDataCheck->isChecked() &&
        (InputClass->currentText().isEmpty() || InputEmail->text().isEmpty() ||
         InputName->text().isEmpty() || InputAddress->currentText().isEmpty())) {
        DataEmpty->setVisible(true);
        return;
    }
    if (!ConfirmBoardBeforeStart())
        return;
    const QPointer<TbForm> self(this);
    ++m_gamesRunning;
    m_game->play(numQuestion->value());
    if (!self)
        return;
    // Once no game is left in play, whether it ended or was stopped, the
    // audience sees the waiting picture again.
    if (--m_gamesRunning == 0 && m_projector)
        m_projector->showWaiting();
}

// A game answered on the board needs the board connected: otherwise the
// presses never reach the game, no start signal goes out, and the clock
// runs on a question nobody can answer. The operator is asked first: connect
// the board, play on the keyboard, or not start. A game without a ticked
// set has no question to answer and is not held up.
bool TbForm::ConfirmBoardBeforeStart()
{
    if (KeyboardCheck->isChecked() || IsConnect())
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
    const int choice = MessageBox::choose(
        this,
        QStringLiteral("Doska nie je pripojená: stlačenia jej tlačidiel by do hry neprišli a čas "
                       "by bežal.\n\nPripojiť dosku na porte %1, hrať na klávesnici (q, w, a, "
                       "s; Esc hru zastaví), alebo hru nezačať?")
            .arg(port),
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
    switch (Key.unicode()) {
    case Escape:
        MyExit = false;
        break;
    case u'q':
        sPlayer1 = 1;
        break;
    case u'w':
        sPlayer1 = 2;
        break;
    case u'a':
        sPlayer1 = 3;
        break;
    case u's':
        sPlayer1 = 4;
        break;
    case u'o':
        sPlayer2 = 1;
        break;
    case u'p':
        sPlayer2 = 2;
        break;
    case u'k':
        sPlayer2 = 3;
        break;
    case u'l':
        sPlayer2 = 4;
        break;
    default:
        break;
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

// ds + 1 blink steps of the game's pacer; the window's own pacer handles
// events while each step runs.
void TbForm::Delay(int ds)
{
    m_game->pacer()->pause(ds);
}

// The game gives its signals by clicking the signal buttons, which run
// exactly as for the operator's click.
void TbForm::GiveGameSignal(int signal)
{
    QPushButton *const buttons[] = {BtnSig1, BtnSig2, BtnSig3, BtnSig4};
    if (signal >= 1 && signal <= 4)
        buttons[signal - 1]->click();
}
