#include "app/tbform.h"

#include "board/bserial.h"
#include "platform/sound.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "util/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr char16_t Escape = 27;
constexpr int FlashPasses = 5;
constexpr int FinalPasses = 5;
constexpr int TickMsecs = 100;

QString TimeText(qint64 tenths)
{
    return QStringLiteral("Čas: ") + QString::number(tenths / 10) + QLatin1Char('s');
}

QString PointsText(int points)
{
    return QStringLiteral("Počet bodov: ") + QString::number(points);
}

} // namespace

void TbForm::connectGameHandlers()
{
    connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(BtnStart); });
    connect(GameTimer, &QTimer::timeout, this, [this] { GameTimerTimer(GameTimer); });
    // Question texts are shown as they are written, never as markup.
    for (QLabel *panel : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        panel->setTextFormat(Qt::PlainText);
    BtnStart->installEventFilter(this);
}

bool TbForm::filterGameEvent(QObject *watched, QEvent *event)
{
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

void TbForm::BtnStartClick(QObject *)
{
    if (!EmptyDataCheck->isChecked() &&
        (InputClass->currentText().isEmpty() || InputEmail->text().isEmpty() ||
         InputName->text().isEmpty() || InputAddress->currentText().isEmpty())) {
        DataEmpty->setVisible(true);
        return;
    }

    // Set-up.
    gmPointer = 0;
    gmUnit = 0;
    gmCount = numQuestion->value();
    gmTime = 0;
    m_gameStartMsecs = Clock::instance().monotonicMsecs();
    int gmCredit = 0;
    MyExit = true;
    DataEmpty->setVisible(false);
    StatusText->clear();
    BtnSig4->click();
    BackPageControl->setCurrentIndex(GamePage);
    if (!GameTimer->isActive())
        GameTimer->start();

    // Questions. Everything the operator, the board and the timers do runs
    // inside the waits below; MyExit is how they stop the game.
    while (NextQuestion() && MyExit) {
        TextPanel->setText(QString::fromUtf8(MyCSV.p1));
        AnswerPanelA->setText(QString::fromUtf8(MyCSV.p2));
        AnswerPanelB->setText(QString::fromUtf8(MyCSV.p3));
        AnswerPanelC->setText(QString::fromUtf8(MyCSV.p4));
        AnswerPanelD->setText(QString::fromUtf8(MyCSV.p5));
        ShowAnswer(0, false, false);
        bAvrBrdReset();

        // Sleeps until the next event; the board poll's ticks keep coming.
        while (sPlayer1 == 0 && MyExit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The flash keeps to a grid of its own: the wait was no lateness.
        m_pauseSteps.restart();

        if (chSndClick->isChecked() && QFileInfo(QStringLiteral("click.wav")).isFile())
            Sound::play(QStringLiteral("click.wav"));
        const int MyPlayer = sPlayer1;

        for (int i = 0; i < FlashPasses; ++i) {
            ShowAnswer(MyPlayer, false, false);
            Delay(2);
            ShowAnswer(MyPlayer, false, true);
            Delay(2);
            if (!MyExit)
                return;
        }

        if (MyCSV.i6 == MyPlayer) {
            ++gmCredit;
            BtnSig2->click();
        } else {
            BtnSig1->click();
        }

        for (int i = 0; i < FlashPasses; ++i) {
            ShowAnswer(MyCSV.i6, true, false);
            Delay(2);
            ShowAnswer(MyCSV.i6, true, true);
            Delay(2);
            if (!MyExit)
                return;
        }
    }

    // End of game. The clock is read one last time as it stops, so the time
    // is not short by the part of a tick since the last one.
    if (GameTimer->isActive()) {
        GameTimerTimer(GameTimer);
        GameTimer->stop();
    }
    TextPanel->setText(PointsText(gmCredit));
    AnswerPanelA->setText(QString());
    AnswerPanelB->setText(QString());
    AnswerPanelC->setText(QString());
    AnswerPanelD->setText(TimeText(gmTime));
    ShowAnswer(0, false, false);
    // The result is known: its row goes into the table and onto the disk
    // before the first pause, so a close during the pauses keeps this game.
    AppendContestantRow(gmCredit, gmTime);
    BtnSig3->click();
    Delay(20);
    Log(PointsText(gmCredit));
    Log(TimeText(gmTime));
    MyExit = true;
    for (int i = 0; i < FinalPasses; ++i) {
        Delay(4);
        if (!MyExit)
            return;
    }
    BackPageControl->setCurrentIndex(RegistrationPage);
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

// Whole tenths of a second since the game's set-up, from the monotonic clock:
// ticks can come late or merge, the clock does not.
void TbForm::GameTimerTimer(QObject *)
{
    gmTime = (Clock::instance().monotonicMsecs() - m_gameStartMsecs) / TickMsecs;
}

bool TbForm::NextQuestion()
{
    ++gmPointer;
    if (gmPointer > gmCount)
        return false;

    int wraps = 0;
    while (!QuestionArray[gmUnit].Checked) {
        ++gmUnit;
        if (gmUnit > QuestionSlotCount - 1) {
            gmUnit = 0;
            ++wraps;
        }
        if (wraps > 3) {
            Log(QStringLiteral("Nepridelené okruhy."));
            return false;
        }
    }

    pQuestion &set = QuestionArray[gmUnit];
    const qint32 k = set.Pointer;
    // A set always has its title line and a question line; an inconsistent
    // one gives an empty question rather than a crash.
    LoadCSV(MyCSV, set.Strings.at(k));
    const QString line = QStringLiteral("Otázka z okruhu ") + QString::fromUtf8(set.Name) +
                         QStringLiteral(", otázka č. ") + QString::number(k);
    set.Pointer = k + 1 < set.Count ? k + 1 : 1;

    ++gmUnit;
    if (gmUnit > QuestionSlotCount - 1)
        gmUnit = 0;
    Log(line);
    return true;
}

void TbForm::ShowAnswer(int Answer, bool Negativ, bool BlackOut)
{
    QLabel *const panels[] = {AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD};
    const QColor own[] = {c1, c2, c3, c4};
    for (int k = 1; k <= 4; ++k) {
        QColor colour;
        if (!Negativ)
            colour = BlackOut || Answer != k ? own[k - 1] : cBack;
        else
            colour = !BlackOut && Answer == k ? own[k - 1] : cBack;
        SetPanelColor(panels[k - 1], colour);
    }
}

// ds + 1 steps of BlinkSpeed milliseconds. Events are handled while a step
// runs, so the window answers at once and timer ticks come on time, and once
// more at its end, late or not. The steps keep to one grid, so time lost to a
// slow repaint or a late wake-up is made up in the next step instead of
// adding up over a flash.
void TbForm::Delay(int ds)
{
    if (ds < 0)
        return;
    const qint64 step = qint64(BlinkSpeed->value()) * 1000000;
    const auto now = [] { return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs(); };
    for (int n = 0; n <= ds; ++n) {
        const qint64 end = m_pauseSteps.next(now(), step);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = end - now(); left > 0; left = end - now()) {
            if (!wake.isActive())
                wake.start(int((left + 999999) / 1000000));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }
}
