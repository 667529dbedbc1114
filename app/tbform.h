#pragma once

#include "app/deferred.h"
#include "questions/pquestion.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScreen;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

class Anchors;
class ContestantsModel;
class GameSession;
class GameView;
class GroupRegistration;
class IconImageList;
class IndicatorShape;
class ProjectorWindow;
class RankingAnnouncement;
class RankingModel;
class RankingPanel;
class SetupStore;
class Station;
struct StationSetup;

// The station's one window. It holds every control under its design name and
// shows the station's core (Station: the game, the question sets, the
// contestants table, the session file, the board link and its signals),
// forwarding the operator's actions to it. Each concern has its own source
// file:
//   tbform.cpp               construction, event routing
//   tbform_build.cpp         the controls, their places, captions and defaults
//   tbform_window.cpp        resize, full screen, close
//   tbform_startup.cpp       the start-up sequence
//   tbform_questions.cpp     question sets, the question table, imports, the editor
//   tbform_registration.cpp  the registration page
//   tbform_game.cpp          the start button, the keys, the game's display
//   tbform_contestants.cpp   the contestants table and its files
//   tbform_journal.cpp       the session file's news and faults on screen
//   tbform_board.cpp         the board poll, the signals, the link's buttons
//   tbform_ranking.cpp       the ranking page: announcement, print, export
//   tbform_projector.cpp     the projector's window on a second screen
//   tbform_setup.cpp         the set-up remembered from one run to the next
//   tbform_continueday.cpp   a day's list taken up again after a crash
class TbForm : public QMainWindow
{
    Q_OBJECT

    // The station and its game, whose state the window shows under the
    // design's names below; created first, so that those names can refer
    // to them.
    Station *const m_station;
    GameSession *const m_game;

public:
    // scale: screen pixels per design pixel; the design is laid out at
    // 120 pixels per inch. Tests pass 1.0 to get the design size exactly.
    explicit TbForm(double scale = screenScale(), QWidget *parent = nullptr);
    ~TbForm() override;

    // The screen's logical DPI / 120.
    static double screenScale();

    // Pages of BackPageControl.
    enum Page
    {
        ToolsPage = 0,
        ContestantsPage = 1,
        GamePage = 2,
        RegistrationPage = 3,
        RankingPage = 4
    };

    // ---- window (resize, full screen, close)
    void FormResize(QObject *Sender = nullptr);
    void FullScreenCheckChange(QObject *Sender = nullptr);
    // Returns whether the window may close.
    bool FormClose(QObject *Sender = nullptr);

    // ---- start-up sequence
    void InitTimerTimer(QObject *Sender = nullptr);

    // ---- question sets
    bool LoadQuestionSet(const QString &fileName, int slot);
    void LoadQuestionBtnClick(QObject *Sender = nullptr);
    void QuestionCheckListClick(QObject *Sender = nullptr);
    void QuestionCheckListClickCheck(QObject *Sender = nullptr);
    // Question sets a teacher makes: an import, the editor, a new set.
    void ImportQuestionBtnClick(QObject *Sender = nullptr);
    void EditQuestionSetBtnClick(QObject *Sender = nullptr);
    void NewQuestionSetBtnClick(QObject *Sender = nullptr);
    // "Odstrániť zo zoznamu": the selected set off the list, its file kept.
    void RemoveQuestionSetClick(QObject *Sender = nullptr);

    // ---- registration
    void InputNameKeyPress(QObject *Sender, QChar &Key);
    void InputAddressKeyPress(QObject *Sender, QChar &Key);
    void InputAddressEnter(QObject *Sender = nullptr);
    void InputEmailKeyPress(QObject *Sender, QChar &Key);
    void InputEmailExit(QObject *Sender = nullptr);
    void InputClassKeyPress(QObject *Sender, QChar &Key);
    void InputClassExit(QObject *Sender = nullptr);

    // ---- game
    void BtnStartClick(QObject *Sender = nullptr);
    // Before a game answered on a board that is not connected: connect it,
    // play on the keyboard, or not start. Whether the game may start.
    bool ConfirmBoardBeforeStart();
    void BtnStartKeyPress(QObject *Sender, QChar &Key);
    void FormKeyPress(QObject *Sender, QChar &Key);
    void GameTimerTimer(QObject *Sender = nullptr);

    // ---- contestants
    void SaveBtnClick(QObject *Sender = nullptr);
    // Removes the rows selected in PersonTable once the operator confirms.
    void BtnRemoveRowsClick(QObject *Sender = nullptr);

    // ---- ranking
    void BtnAnnounceClick(QObject *Sender = nullptr);
    void BtnPrintClick(QObject *Sender = nullptr);
    void BtnSavePdfClick(QObject *Sender = nullptr);
    void BtnSaveRankingClick(QObject *Sender = nullptr);
    // The announcement on its screen, while it is shown.
    RankingAnnouncement *announcement() const;

    // ---- board
    void BtnConnectClick(QObject *Sender = nullptr);
    void KbMonTimerTimer(QObject *Sender = nullptr);
    void BtnIndicatorResetClick(QObject *Sender = nullptr);
    void EnumCheckChange(QObject *Sender = nullptr);
    void KeyboardCheckChange(QObject *Sender = nullptr);
    void BtnSig1Click(QObject *Sender = nullptr);
    void BtnSig2Click(QObject *Sender = nullptr);
    void BtnSig3Click(QObject *Sender = nullptr);
    void BtnSig4Click(QObject *Sender = nullptr);

    // ---- the status log: the station's, shown in StatusText
    void Log(const QString &line);

    // ---- the remembered set-up
    // Where the set-up is kept; without a store (tests, tools) nothing is
    // remembered. Given before the start-up sequence runs.
    void setSetupStore(std::unique_ptr<SetupStore> store);
    SetupStore *setupStore() const { return m_setupStore.get(); }
    // The set-up as the controls stand now, and the controls set to one.
    StationSetup CurrentSetup() const;
    void ApplySetup(const StationSetup &setup);
    // Run by the start-up sequence at its end: the set-up kept from the
    // last run back on the controls; a port or a set that is gone is named
    // in the status log. Without a kept set-up nothing changes.
    void RestoreSetup();
    // Writes the set-up to the store now.
    void SaveSetup();
    // "Pôvodné nastavenia": every setting as on a first start.
    void DefaultsBtnClick(QObject *Sender = nullptr);

    // ---- the projector
    // Opens the audience's window full screen on screen (not the window's
    // own), or moves it there.
    void OpenProjector(QScreen *screen);
    void CloseProjector();
    // The audience's window; null while it is closed.
    ProjectorWindow *projector() const;
    // The screens the projector may go to: all but the one this window is on.
    QList<QScreen *> ProjectorScreens() const;

    // ---- a day after a crash
    // Run by the start-up sequence at its end: when it kept the session file
    // of a run that did not end normally, the operator is asked whether to
    // go on with that day's list.
    void OfferToContinueDay();
    void AskToContinueDay();

    // The station the window shows and drives.
    Station *station() const { return m_station; }
    // The contestants table's rows, which PersonTable shows.
    ContestantsModel *contestants() const { return m_contestants; }
    // The game that BtnStart starts.
    GameSession *game() const { return m_game; }
    // "Zariadenie je odpojené — hra čaká", over the game page while the
    // game waits for its lost board.
    static QString BoardWaitText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    // The window at the design's size and place, on the screen it opens on.
    void PlaceWindowAtDesign();
    void connectHandlers();
    int px(int designPixels) const; // design pixels to screen pixels

    // Each concern wires its own controls and sees the watched events first;
    // a filter returns true to swallow the event.
    void connectWindowHandlers();
    void connectQuestionHandlers();
    void connectRegistrationHandlers();
    void connectGameHandlers();
    void connectContestantHandlers();
    void connectBoardHandlers();
    void connectRankingHandlers();
    void connectGroupHandlers();
    // A group game: its registration shown in place of the single one,
    // the check-in open while the page is shown and no game runs.
    void ShowGroupRegistration();
    void UpdateCheckIn();
    void StartGroupGame();
    void buildRowRemoval();
    void buildQuestionSetRemoval();
    void buildRowCorrection();
    void buildRankingPage();
    void buildProjectorControls();
    void buildSetupControls();
    bool filterWindowEvent(QObject *watched, QEvent *event);
    bool filterRegistrationEvent(QObject *watched, QEvent *event);
    bool filterGameEvent(QObject *watched, QEvent *event);

    // ---- question sets
    void LoadCSV(struct pCsv &rec, QByteArray MyText);
    void ScanQuestionFiles();
    int LowestFreeSlot() const;
    // Whether another set can be read; when not, the log says why.
    bool RoomForAnotherSet();
    // The check of a set just read: its lines in the log, its tick, and its
    // entry, which shows how many questions can be played.
    void ShowQuestionCheck(int slot);
    // A set's file written anew (the editor): every slot that holds it
    // reads it again, or it is loaded as a new set.
    void QuestionSetSaved(const QString &path);
    void ReloadQuestionSet(int slot);
    void OpenQuestionEditor(const QString &name, const QList<struct QuestionEntry> &questions,
                            const QString &folder, const QString &base);

    // ---- game: the session's, as the window's helpers
    bool NextQuestion();
    void ShowAnswer(int Answer, bool Negativ, bool BlackOut);
    void ShowPanels(const struct PanelStates &panels);
    void FitBoardWaitPanel();
    // The autosave of the close. When the list file cannot be written the
    // operator picks: save it elsewhere, keep the window open (false), or
    // close without it.
    bool SaveContestantsOnClose();
    QByteArray ContestantListBytes() const;
    // Writes the list to fileName and says in the status log where it went,
    // or why it did not. Returns the error, empty on success. With
    // keepExisting nothing is replaced: a name taken meanwhile moves on to
    // the next free one.
    QString SaveContestantList(const QString &fileName, const QByteArray &bytes,
                               bool keepExisting = false);
    // Why a save must not go to fileName (the session file of this
    // station, which the close removes), or an empty text.
    QString SessionFileClash(const QString &fileName) const;
    // ---- ranking: the saves through a dialog, logged and reported
    void SaveRankingFile(QFileDialog *dialog, const QByteArray &bytes);
    void AnnounceInPlaceOfProjector(RankingAnnouncement *shown, QScreen *screen);
    QPointer<RankingAnnouncement> m_announcement;
    // The session file's lasting faults onto the registration page (the
    // log is cleared by every game).
    void buildSessionWarning();
    void ShowJournalProblem(const QString &problem);
    // Registration: a leave handler's own focus move; deferred while the
    // registration page is not shown.
    void ForceRegistrationFocus(QWidget *target);
    QPointer<QWidget> m_pendingRegistrationFocus;
    bool m_registrationLeaving = false; // a leave handler is running

    // ---- the projector
    void ProjectorMenuShow();
    void ProjectorShown(); // the window's look and the log when it opens or closes
    QPointer<ProjectorWindow> m_projector;
    QString m_projectorScreenName; // the screen last chosen for it

    // ---- the remembered set-up
    void QueueSetupSave();
    void ReconnectBoard(const StationSetup &setup);
    void SetQuestionSetTick(int slot, bool ticked);
    // Sets that "Pôvodné nastavenia" left out of the set-up, by file name,
    // until the operator ticks or opens one again.
    QStringList m_forgottenSets;
    std::unique_ptr<SetupStore> m_setupStore;
    QTimer *m_setupSaveTimer = nullptr;
    bool m_setupRestored = false; // changes are kept from now on
    QString m_setupSaveError;     // the last save's fault, said once

    // ---- a day after a crash: list files the start-up kept, full paths
    QStringList m_keptLists;

    // ---- board
    bool IsConnect() const;
    void ScanPorts();
    void PlaySound(const QString &fileName);
    // Bytes from the board run the poll's tick as soon as the event loop
    // comes round, once for any number of arrivals before it.
    void QueuePollOnArrival();
    void PollOnArrival();
    bool m_polling = false;       // a tick of the board poll is running
    bool m_arrivalQueued = false; // a PollOnArrival is on its way

public:
    // ---- controls, under their design names
    QTabWidget *BackPageControl = nullptr;
    QWidget *SetingsTabSheet = nullptr;
    QWidget *NamesTabSheet = nullptr;
    QWidget *GameTabSheet = nullptr;
    QWidget *NameTabSheet = nullptr;

    QGroupBox *GroupBox1 = nullptr;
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
    QCheckBox *chSndClick = nullptr;
    QCheckBox *FullScreenCheck = nullptr;
    QCheckBox *EmptyDataCheck = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *BlinkSpeed = nullptr;
    QLabel *TimeLimitLabel = nullptr; // "Časový limit (s)" of a group game's questions
    QSpinBox *TimeLimit = nullptr;
    QPlainTextEdit *StatusText = nullptr;

    QGroupBox *GroupBox2 = nullptr;
    QListWidget *QuestionCheckList = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *numQuestion = nullptr;
    QPushButton *LoadQuestionBtn = nullptr;
    QPushButton *ImportQuestionBtn = nullptr;
    QPushButton *EditQuestionSetBtn = nullptr;
    QPushButton *NewQuestionSetBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QTableWidget *QuestionTable = nullptr;
    QPushButton *DefaultsBtn = nullptr;  // "Pôvodné nastavenia"
    QPushButton *ProjectorBtn = nullptr; // "Projektor", its menu the screens
    QMenu *ProjectorMenu = nullptr;

    QTableView *PersonTable = nullptr; // a view of contestants()
    QPushButton *BtnRemoveRows = nullptr;

    RankingPanel *RankingTabSheet = nullptr; // the ranking page

    GameView *GamePageView = nullptr; // the game page's panels, below
    QLabel *TextPanel = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *AnswerPanelA = nullptr;
    QLabel *AnswerPanelB = nullptr;
    QLabel *AnswerPanelC = nullptr;
    QLabel *AnswerPanelD = nullptr;
    // Over the game page while the game waits for its lost board.
    QLabel *BoardWaitPanel = nullptr;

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

    IconImageList *Icons = nullptr; // IconImageList
    QTimer *InitTimer = nullptr;
    QTimer *SigTimer = nullptr;
    QTimer *KbMonTimer = nullptr;
    QTimer *GameTimer = nullptr;
    // Made when first used.
    Deferred<QFileDialog> MyOpenDialog;
    Deferred<QFileDialog> MySaveDialog;
    Deferred<QFileDialog> MyImportDialog;
    Deferred<QFileDialog> RankingSaveDialog; // the ranking for spreadsheets
    Deferred<QFileDialog> PdfSaveDialog;

    // ---- the question sets: the station's own, by reference
    QuestionSets &QuestionArray;

    // ---- game state: the game session's own, by reference
    bool &MyExit;
    qint32 &gmPointer;
    qint32 &gmUnit;
    qint32 &gmCount;
    qint64 &gmTime;
    QColor c1 = Qt::black, c2 = Qt::black, c3 = Qt::black, c4 = Qt::black;
    QColor cBack = Qt::black;

    // ---- board state
    bool IndikatorView = false;

    // Serial device names the start-up port search tries; empty means the
    // platform's default candidates.
    QStringList PortCandidates;

private:
    ContestantsModel *m_contestants = nullptr;
    double m_scale = 1.0;
    Anchors *m_anchors = nullptr;
};

// Colour of a panel as the game sets and reads it.
QColor PanelColor(const QWidget *panel);
void SetPanelColor(QWidget *panel, const QColor &colour);
