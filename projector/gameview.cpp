#include "projector/gameview.h"

#include "game/gamesession.h"
#include "projector/answerkey.h"
#include "projector/playertiles.h"
#include "util/named.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int DesignFontPixels = 60;
constexpr int DesignPanel1Height = 207;
constexpr int DesignSign = 30;
constexpr int DesignSignMargin = 4;
constexpr int DesignAnswerKey = 60;

// The sign on the correct answer's panel: a green disc with a white tick,
// drawn rather than typed, so that it needs no font that has it.
class CorrectSign : public QWidget
{
public:
    explicit CorrectSign(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("CorrectMark"));
        setToolTip(QStringLiteral("Správna odpoveď (vidí ju len obsluha)"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half of the outline falls outside the ellipse's edge. At a sign of 30 pixels the ellipse
        // is 28 wide and the pen 28 / 15, about 1.9, so the inset of 1 leaves room for its outer
        // half.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(Qt::white, qMax(1.0, r.width() / 15)));
        p.setBrush(QColor(0x1E, 0x8C, 0x32));
        p.drawEllipse(r);
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
        tick.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.33);
        p.setPen(
            QPen(Qt::white, qMax(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
};

// A panel whose text may keep clear of both sides (of an answer's key in a
// corner) and stays in the middle between them. Room set aside in the
// label's contents margins would move its frame in as well.
class PanelText : public QLabel
{
public:
    using QLabel::QLabel;

    void setSideRoom(int pixels)
    {
        if (pixels == m_side)
            return;
        m_side = pixels;
        update();
    }
    QRect textRoom() const
    {
        return contentsRect().adjusted(margin() + m_side, margin(), -margin() - m_side, -margin());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_side == 0) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        drawFrame(&p);
        style()->drawItemText(&p, textRoom(), int(alignment()) | Qt::TextWordWrap, palette(),
                              isEnabled(), text(), foregroundRole());
    }

private:
    int m_side = 0;
};

QLabel *makePanel(QWidget *parent, const char *name)
{
    auto *p = named(new PanelText(parent), name);
    p->setAlignment(Qt::AlignCenter);
    p->setWordWrap(true);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setLineWidth(1);
    // Question texts are shown as they are written, never as markup.
    p->setTextFormat(Qt::PlainText);
    // A long question must not widen the page: the panels take the size
    // the layout gives them (a minimum of 0 would mean the text's own).
    p->setMinimumSize(1, 1);
    p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return p;
}

void setBackground(QWidget *panel, const QColor &colour)
{
    QPalette pal = panel->palette();
    // Setting an unchanged palette would only cause needless updates; showPanels() comes through
    // here for all four panels each time.
    if (pal.color(QPalette::Window) == colour)
        return;
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
}

} // namespace

GameView::GameView(double scale, QWidget *parent) : QWidget(parent), m_scale(scale)
{
    setObjectName(QStringLiteral("GameView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TextPanel = makePanel(this, "TextPanel");
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(1);
    layout->addWidget(TextPanel, 1);
    layout->addWidget(Panel1);
    m_tiles = new PlayerTiles(scale, this);
    layout->addWidget(m_tiles);

    auto *rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(0, 0, 0, 0); // the frame's edge is outside the layout already
    rows->setSpacing(0);
    Panel2 = named(new QFrame(Panel1), "Panel2");
    Panel3 = named(new QFrame(Panel1), "Panel3");
    rows->addWidget(Panel2);
    rows->addWidget(Panel3, 1);
    for (QFrame *row : {Panel2, Panel3}) {
        row->setFrameShape(QFrame::NoFrame);
        auto *cols = new QHBoxLayout(row);
        cols->setContentsMargins(0, 0, 0, 0);
        cols->setSpacing(0);
    }
    const struct
    {
        QLabel *&member;
        QFrame *row;
        const char *name;
    } answers[] = {{AnswerPanelA, Panel2, "AnswerPanelA"},
                   {AnswerPanelB, Panel2, "AnswerPanelB"},
                   {AnswerPanelC, Panel3, "AnswerPanelC"},
                   {AnswerPanelD, Panel3, "AnswerPanelD"}};
    int k = 1;
    for (const auto &a : answers) {
        a.member = makePanel(a.row, a.name);
        // Each answer keeps its own colour whatever its row has.
        a.member->setAutoFillBackground(true);
        setBackground(a.member, ownColour(k++));
        // Left panels get their width from layoutPanels, right ones the rest.
        if (a.row->layout()->count() == 0)
            a.member->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        static_cast<QHBoxLayout *>(a.row->layout())->addWidget(a.member, a.row->layout()->count());
        m_signs.append(new CorrectSign(a.member));
        auto *key = new AnswerKey(k - 1, a.member);
        key->hide();
        m_answerKeys.append(key);
    }
    Panel1->installEventFilter(this);
    for (QLabel *panel : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        panel->installEventFilter(this);

    BoardWaitPanel = named(new QLabel(boardWaitText(), this), "BoardWaitPanel");
    BoardWaitPanel->setTextFormat(Qt::PlainText);
    BoardWaitPanel->setAlignment(Qt::AlignCenter);
    BoardWaitPanel->setWordWrap(true);
    BoardWaitPanel->setAutoFillBackground(true);
    QPalette palette = BoardWaitPanel->palette();
    palette.setColor(QPalette::Window, QColor(0x8B, 0x00, 0x00));
    palette.setColor(QPalette::WindowText, Qt::white);
    BoardWaitPanel->setPalette(palette);
    BoardWaitPanel->hide();
    setScale(scale);
}

QLabel *GameView::answerPanel(int answer) const
{
    switch (answer) {
    case 1:
        return AnswerPanelA;
    case 2:
        return AnswerPanelB;
    case 3:
        return AnswerPanelC;
    case 4:
        return AnswerPanelD;
    default:
        return nullptr;
    }
}

QColor GameView::ownColour(int answer)
{
    switch (answer) {
    case 1:
        return QColor(0xFF, 0xAA, 0xAC);
    case 2:
        return QColor(0x88, 0xFF, 0x9A);
    case 3:
        return QColor(0xED, 0xFF, 0x95);
    case 4:
        return QColor(0xAC, 0xC5, 0xFF);
    default:
        return QColor();
    }
}

int GameView::px(int designPixels) const
{
    return qRound(designPixels * m_scale);
}

void GameView::setScale(double scale)
{
    m_scale = scale;
    // Times New Roman is asked for by name; fontconfig maps it to the
    // metric-compatible Liberation Serif where the original is not installed.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setPixelSize(qMax(1, px(DesignFontPixels)));
    setFont(font);
    for (QLabel *panel : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        panel->setFont(font);
    Panel1->setFixedHeight(px(DesignPanel1Height));
    m_tiles->setScale(scale);
    const int sign = qMax(8, px(DesignSign));
    for (QWidget *s : std::as_const(m_signs)) {
        s->setFixedSize(sign, sign);
        s->move(px(DesignSignMargin), px(DesignSignMargin));
    }
    placeAnswerKeys();
    fitAll();
}

void GameView::setShowsAnswerKeys(bool shows)
{
    m_keys = shows;
    placeAnswerKeys();
    fitAll();
}

// In the top left corner; the text keeps as far from the right edge as
// from the key, so that it stays in the middle of the panel.
void GameView::placeAnswerKeys()
{
    const int side = qMax(12, px(DesignAnswerKey));
    const int margin = px(DesignSignMargin);
    const int room = m_keys ? side + 2 * margin : 0;
    for (int k = 0; k < m_answerKeys.size(); ++k) {
        QWidget *key = m_answerKeys.at(k);
        key->setFixedSize(side, side);
        key->move(margin, margin);
        key->setVisible(m_keys);
        static_cast<PanelText *>(answerPanel(k + 1))->setSideRoom(room);
    }
}

QRect GameView::textRoom(const QLabel *panel)
{
    const auto *text = dynamic_cast<const PanelText *>(panel);
    return text ? text->textRoom() : panel->contentsRect();
}

void GameView::layoutPanels()
{
    // Whole-number halves, with the rest left to the other side: at a height of 207 the upper row
    // gets 103, and the lower one 102 of the 205 inside the frame.
    Panel2->setFixedHeight(Panel1->height() / 2);
    AnswerPanelA->setFixedWidth(Panel1->width() / 2);
    AnswerPanelC->setFixedWidth(Panel1->width() / 2);
    // Lay the rows out now, so that the panels' sizes hold as soon as this
    // returns, as they would with plain placed controls.
    for (QWidget *w : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Panel2),
                       static_cast<QWidget *>(Panel3)})
        w->layout()->activate();
}

void GameView::setFitsText(bool fits)
{
    m_fits = fits;
    if (fits) {
        fitAll();
    } else {
        // Undoes any shrinking, since fitAll() does nothing while fitting is off.
        for (QLabel *panel : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
            panel->setFont(font());
    }
}

// The largest size up to the page's own at which the wrapped text fits the
// panel; never below a quarter of it.
void GameView::fitText(QLabel *label)
{
    const int full = qMax(1, px(DesignFontPixels));
    QFont f = font();
    const QRect room = textRoom(label);
    int size = full;
    if (!room.isEmpty() && !label->text().isEmpty()) {
        const int smallest = qMax(6, full / 4);
        for (;;) {
            f.setPixelSize(size);
            const QRect needed = QFontMetrics(f).boundingRect(
                room, Qt::AlignCenter | Qt::TextWordWrap, label->text());
            if ((needed.height() <= room.height() && needed.width() <= room.width()) ||
                size <= smallest)
                break;
            size = qMax(smallest, size * 9 / 10);
        }
    }
    f.setPixelSize(size);
    if (label->font() != f)
        label->setFont(f);
}

void GameView::fitAll()
{
    if (!m_fits)
        return;
    for (QLabel *panel : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        fitText(panel);
}

void GameView::setMarksCorrectAnswer(bool marks)
{
    m_marks = marks;
    updateMark();
}

int GameView::markedAnswer() const
{
    for (int k = 0; k < m_signs.size(); ++k) {
        // isHidden() tells whether the sign itself was hidden; isVisible() would also be false
        // while the window is not on screen.
        if (!m_signs.at(k)->isHidden())
            return k + 1;
    }
    return 0;
}

void GameView::updateMark()
{
    // An m_correct of 0 equals no k + 1, so it hides all the signs.
    for (int k = 0; k < m_signs.size(); ++k)
        m_signs.at(k)->setVisible(m_marks && m_correct == k + 1);
}

void GameView::showQuestion(const QString &question, const QStringList &answers, int correct)
{
    endRanking();
    TextPanel->setText(question);
    for (int k = 1; k <= 4; ++k)
        answerPanel(k)->setText(answers.value(k - 1));
    m_correct = correct;
    updateMark();
    fitAll();
}

void GameView::showPanels(const PanelStates &panels)
{
    // The dark colour comes from the question's panel, whose background is not changed here; an
    // answer panel's palette may hold its lit colour.
    const QColor dark = TextPanel->palette().color(QPalette::Window);
    for (int k = 1; k <= 4; ++k)
        setBackground(answerPanel(k), panels.lit[k - 1] ? ownColour(k) : dark);
}

void GameView::showResult(int points, qint64 tenths)
{
    endRanking();
    TextPanel->setText(GameSession::pointsText(points));
    AnswerPanelA->setText(QString());
    AnswerPanelB->setText(QString());
    AnswerPanelC->setText(QString());
    AnswerPanelD->setText(GameSession::timeText(tenths));
    m_correct = 0;
    updateMark();
    fitAll();
}

// The round's ranking in the question's place, large enough to read from
// the back of the room: it shrinks to fit there on the window too.
// The question's place goes back to the page's own font.
void GameView::endRanking()
{
    if (!m_ranking)
        return;
    m_ranking = false;
    if (!m_fits)
        TextPanel->setFont(font());
}

void GameView::showGroupResult(const QList<GameSession::PlayerResult> &results)
{
    QStringList lines{QStringLiteral("Výsledky kola")};
    const QList<GameSession::PlayerResult> order = PlayerTiles::ranked(results);
    const QList<int> places = PlayerTiles::places(order);
    const GameSession *game = m_tiles->game();
    for (int k = 0; k < order.size(); ++k) {
        const GameSession::PlayerResult &r = order.at(k);
        lines << PlayerTiles::rankText(
            places.at(k), game ? game->nameOf(r.player) : GameSession::playerName(r.player),
            r.points, r.msecs);
    }
    TextPanel->setText(lines.join(QLatin1Char('\n')));
    for (int k = 1; k <= 4; ++k)
        answerPanel(k)->setText(QString());
    m_correct = 0;
    m_ranking = true;
    updateMark();
    fitAll();
    fitText(TextPanel);
}

void GameView::follow(GameSession *game)
{
    connect(game, &GameSession::questionShown, this, &GameView::showQuestion);
    connect(game, &GameSession::panelsChanged, this, &GameView::showPanels);
    connect(game, &GameSession::resultShown, this, &GameView::showResult);
    connect(game, &GameSession::groupResultShown, this, &GameView::showGroupResult);
    m_tiles->follow(game);
}

QString GameView::boardWaitText()
{
    return QStringLiteral("Zariadenie je odpojené — hra čaká");
}

void GameView::setBoardWait(bool waiting)
{
    fitBoardWait();
    BoardWaitPanel->setVisible(waiting);
    if (waiting)
        BoardWaitPanel->raise();
}

bool GameView::showsBoardWait() const
{
    return !BoardWaitPanel->isHidden();
}

// The whole view, the text as large as the view is wide for it.
void GameView::fitBoardWait()
{
    BoardWaitPanel->setGeometry(rect());
    QFont f = font();
    f.setPixelSize(qMax(12, qMin(height() / 7, width() / 14)));
    BoardWaitPanel->setFont(f);
}

void GameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitBoardWait();
}

bool GameView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == Panel1)
            layoutPanels();
        else if (m_fits || (m_ranking && watched == TextPanel))
            fitText(static_cast<QLabel *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}
