/*
 * Builds the page of the station's settings and ties its controls to the Station. The constructor
 * creates the widgets first and connects them afterwards, since the connections use the finished
 * controls. From then on a changed setting calls the station's setter directly, while the page's
 * own signals pass on what others must act on. Log text travels the other way, from the station
 * into StatusText, and a removal of text there is reported back. The two spin boxes take a
 * remembered set-up like any other change, so it reaches the station through the same signals.
 */
#include "app/pages/toolspage.h"

#include "app/followinglog.h"
#include "app/iconimagelist.h"
#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "settings/stationsetup.h"
#include "station/station.h"
#include "util/named.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The group box's height on the page and its client area, at design size.
constexpr int DesignGroupBox1Height = 240;
constexpr QSize DesignGroupBox1(1141, 186);

constexpr int ResetPicture = 149;
constexpr int ProjectorPicture = 113;

} // namespace

// The station is handed on to the two panels and the connections but not kept in a member, so
// later methods reach it only through signals or the panels.
ToolsPage::ToolsPage(double scale, const IconImageList &icons, Station *station, QWidget *parent)
    : QWidget(parent), m_kit(scale, icons, this)
{
    setObjectName(QStringLiteral("SetingsTabSheet"));
    resize(designPageSize(scale));
    build(station);
    connectHandlers(station);
}

// The board's link along the top, the question sets below.
void ToolsPage::build(Station *station)
{
    // The group box keeps its fixed height and the question sets are added with stretch 1, so
    // extra page height goes to them alone.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    GroupBox1 = named(new QGroupBox(QStringLiteral("Rozhranie"), this), "GroupBox1");
    GroupBox1->setFixedHeight(m_kit.px(DesignGroupBox1Height));
    layout->addWidget(GroupBox1);
    m_kit.setParentDesign(GroupBox1, DesignGroupBox1);

    m_board = new BoardPanel(GroupBox1, m_kit, station, this);

    QWidget *const box = GroupBox1;
    chSndClick = m_kit.check(box, "chSndClick", QStringLiteral("Zvuk pri stlačení tlačidla"), true);
    m_kit.place(chSndClick, 392, 120, 181, 24);
    FullScreenCheck = m_kit.check(box, "FullScreenCheck", QStringLiteral("Celá obrazovka"), false);
    m_kit.place(FullScreenCheck, 8, 144, 123, 24);
    EmptyDataCheck =
        m_kit.check(box, "EmptyDataCheck", QStringLiteral("Povoliť prázdnu registráciu"), false);
    m_kit.place(EmptyDataCheck, 200, 144, 200, 24);
    Label2 = m_kit.label(box, "Label2", QStringLiteral("Blikanie:"));
    m_kit.place(Label2, 448, 148, 55, 20);
    BlinkSpeed = m_kit.spin(box, "BlinkSpeed", 10, 200, 10, 100);
    m_kit.place(BlinkSpeed, 510, 144, 63, 28);
    // A group game's question closes by itself after this many seconds.
    TimeLimitLabel = m_kit.label(box, "TimeLimitLabel", QStringLiteral("Časový limit (s)"));
    m_kit.place(TimeLimitLabel, 392, 180, 114, 20);
    TimeLimit = m_kit.spin(box, "TimeLimit", 0, 600, 5, 0);
    TimeLimit->setToolTip(QStringLiteral(
        "Skupinová hra: otázka sa uzavrie sama po tomto počte sekúnd (0 = bez limitu)"));
    m_kit.place(TimeLimit, 510, 176, 63, 28);

    // At design size the log spans 585 + 556 = 1141, the full width of the group's client area,
    // and ends at 34 + 141 = 175 of its 186 height. Anchored on all four edges, it is the control
    // here that takes up a change of the box's size.
    StatusText = named(new QPlainTextEdit(box), "StatusText");
    StatusText->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusText->setPlainText(QStringLiteral("Status"));
    new FollowingLog(StatusText);
    // Below the buttons of the remembered set-up and the projector.
    m_kit.place(StatusText, 585, 34, 556, 141,
                PageKit::Edges(Anchors::Left) | Anchors::Top | Anchors::Right | Anchors::Bottom);

    m_questions = new QuestionSetsPanel(m_kit, station, this);
    layout->addWidget(m_questions, 1);

    buildSetupAndProjectorButtons();
}

// In the group of the station's own settings, above the status log. The
// projector's button is there only while a second screen is there.
void ToolsPage::buildSetupAndProjectorButtons()
{
    // Both buttons are 30 high from the top edge and the log begins at 34, so a taller button
    // would run into it. This one ends at 585 + 176 = 761, and the projector's starts at 765.
    DefaultsBtn = new QPushButton(QStringLiteral("Pôvodné nastavenia"), GroupBox1);
    DefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
    DefaultsBtn->setIcon(m_kit.icons().icon(ResetPicture));
    DefaultsBtn->setIconSize(QSize(m_kit.px(16), m_kit.px(16)));
    DefaultsBtn->setToolTip(QStringLiteral("Všetky nastavenia ako pri prvom spustení stanice"));
    m_kit.place(DefaultsBtn, 585, 0, 176, 30);

    ProjectorBtn = new QPushButton(QStringLiteral("Projektor"), GroupBox1);
    ProjectorBtn->setObjectName(QStringLiteral("ProjectorBtn"));
    ProjectorBtn->setIcon(m_kit.icons().icon(ProjectorPicture));
    ProjectorBtn->setIconSize(QSize(m_kit.px(16), m_kit.px(16)));
    ProjectorBtn->setToolTip(
        QStringLiteral("Hra pre divákov na druhej obrazovke (projektore), bez stránok obsluhy"));
    m_kit.place(ProjectorBtn, 765, 0, 124, 30);
    // A push button with a menu opens it when pressed, so ProjectorBtn needs no clicked
    // connection. The menu has no actions yet at this point.
    ProjectorMenu = new QMenu(ProjectorBtn);
    ProjectorMenu->setObjectName(QStringLiteral("ProjectorMenu"));
    ProjectorBtn->setMenu(ProjectorMenu);

    // Qt may still count a screen that goes while it says so.
    auto screensChanged = [this] {
        // The zero timer counts the screens only once control is back in the event loop, after the
        // signal has been dealt with. With the page as its context, a pending count is dropped if
        // the page is destroyed first.
        QTimer::singleShot(
            0, this, [this] { ProjectorBtn->setHidden(QGuiApplication::screens().size() < 2); });
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    // The signals tell only of later changes, so the state at start is set here: one screen hides
    // the button, two show it.
    ProjectorBtn->setHidden(QGuiApplication::screens().size() < 2);
}

// Each station setting is connected and then also sent once by hand. The change signals stay
// silent about the value a control was built with, so without that call the station would keep its
// own initial value until the operator touched the control.
void ToolsPage::connectHandlers(Station *station)
{
    // The newest line in sight as lines come (see FollowingLog).
    connect(station, &Station::logLine, StatusText,
            [this](const QString &line) { FollowingLog::append(StatusText, line); });
    connect(station, &Station::logCleared, StatusText, &QPlainTextEdit::clear);
    // A fault line stays in sight until something takes text out of the
    // log (a game clears it); then the lasting fault is said again.
    connect(StatusText->document(), &QTextDocument::contentsChange, station,
            [station](int, int removed, int) {
                // Plain appending removes nothing and passes by here. Clearing the log on
                // logCleared does remove text, so that path leads back into the station through
                // logTrimmed.
                if (removed > 0)
                    station->logTrimmed();
            });

    // The settings that a game reads are the station's.
    connect(BlinkSpeed, &QSpinBox::valueChanged, station, &Station::setBlinkMsecs);
    station->setBlinkMsecs(BlinkSpeed->value());
    connect(chSndClick, &QCheckBox::toggled, station, &Station::setClickSound);
    station->setClickSound(chSndClick->isChecked());
    connect(EmptyDataCheck, &QCheckBox::toggled, station, &Station::setEmptyRegistrationAllowed);
    station->setEmptyRegistrationAllowed(EmptyDataCheck->isChecked());
    connect(TimeLimit, &QSpinBox::valueChanged, station, &Station::setTimeLimitSecs);
    station->setTimeLimitSecs(TimeLimit->value());

    connect(FullScreenCheck, &QCheckBox::toggled, this, &ToolsPage::fullScreenToggled);
    connect(DefaultsBtn, &QPushButton::clicked, this, &ToolsPage::defaultsRequested);
    // The check boxes are left out, so ticking one does not emit setupChanged from this page.
    for (QSpinBox *spin : {BlinkSpeed, TimeLimit})
        connect(spin, &QSpinBox::valueChanged, this, &ToolsPage::setupChanged);
    connect(m_board, &BoardPanel::setupChanged, this, &ToolsPage::setupChanged);
    connect(m_questions, &QuestionSetsPanel::setupChanged, this, &ToolsPage::setupChanged);
}

// For example 2 gives "Projektor: 2", while 0 or a negative number gives the bare caption.
void ToolsPage::showProjectorScreen(int number)
{
    ProjectorBtn->setText(number > 0 ? QStringLiteral("Projektor: %1").arg(number)
                                     : QStringLiteral("Projektor"));
}

// Writes only this page's fields into the caller's set-up, so what other pages have put there
// stays.
void ToolsPage::addToSetup(StationSetup &setup) const
{
    m_board->addToSetup(setup);
    m_questions->addToSetup(setup);
    setup.blinkSpeed = BlinkSpeed->value();
    setup.timeLimit = TimeLimit->value();
}

// A spin box limits the value to its range, so a remembered number outside it is replaced by the
// nearest bound, and that is what addToSetup gives back later. A value that differs from the
// present one reaches the station and emits setupChanged even while the set-up is being applied;
// an equal one does neither.
void ToolsPage::applySetup(const StationSetup &setup)
{
    BlinkSpeed->setValue(setup.blinkSpeed);
    TimeLimit->setValue(setup.timeLimit);
    m_questions->applySetup(setup);
    m_board->applyPort(setup.port);
}
