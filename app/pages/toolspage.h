#pragma once

#include "app/pages/pagekit.h"

#include <QWidget>

class BoardPanel;
class IconImageList;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QuestionSetsPanel;
class Station;
struct StationSetup;

// The tools page, "Nástroje" (SetingsTabSheet): the group box "Rozhranie"
// (GroupBox1) with the board's controls (BoardPanel) and the station's own
// settings, the status log, "Pôvodné nastavenia" and "Projektor"; below it
// the question sets (QuestionSetsPanel). The settings go to the station as
// they change; the window hears of what is its own (full screen, the
// defaults, the projector) through the signals.
class ToolsPage : public QWidget
{
    Q_OBJECT

public:
    ToolsPage(double scale, const IconImageList &icons, Station *station,
              QWidget *parent = nullptr);

    BoardPanel *board() const { return m_board; }
    QuestionSetsPanel *questions() const { return m_questions; }

    // "Projektor", or "Projektor: n" while it is on screen n (0: off).
    void showProjectorScreen(int number);

    // ---- the remembered set-up: the page's values but the check boxes,
    // which the window takes by their names
    void addToSetup(StationSetup &setup) const;
    void applySetup(const StationSetup &setup);

Q_SIGNALS:
    // A value of the remembered set-up changed.
    void setupChanged();
    void fullScreenToggled(bool on);
    // "Pôvodné nastavenia".
    void defaultsRequested();

public:
    // ---- controls, under their design names
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *chSndClick = nullptr;
    QCheckBox *FullScreenCheck = nullptr;
    QCheckBox *EmptyDataCheck = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *BlinkSpeed = nullptr;
    QLabel *TimeLimitLabel = nullptr; // "Časový limit (s)" of a group game's questions
    QSpinBox *TimeLimit = nullptr;
    QPlainTextEdit *StatusText = nullptr;
    QPushButton *DefaultsBtn = nullptr;  // "Pôvodné nastavenia"
    QPushButton *ProjectorBtn = nullptr; // "Projektor", its menu the screens
    QMenu *ProjectorMenu = nullptr;

private:
    void build(Station *station);
    void buildSetupAndProjectorButtons();
    void connectHandlers(Station *station);

    PageKit m_kit;
    BoardPanel *m_board = nullptr;
    QuestionSetsPanel *m_questions = nullptr;
};
