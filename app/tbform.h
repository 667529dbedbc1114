#pragma once

#include "app/deferred.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class ContestantsModel;
class ContestantsPage;
class GamePage;
class GameSession;
class IconImageList;
class ProjectorWindow;
class QFileDialog;
class QScreen;
class QTabWidget;
class QTimer;
class RankingAnnouncement;
class RankingPanel;
class RegistrationPage;
class SetupStore;
class Station;
class ToolsPage;
struct StationSetup;

// The station's one window: the page control with its pages, each a class
// of its own (app/pages/) that builds its controls under their design names
// and shows the station's core (Station: the game, the question sets, the
// contestants table, the session file, the board link and its signals).
// The window keeps what is its own and what coordinates the pages. Each
// concern has its own source file:
//   tbform.cpp               construction, the pages, event routing
//   tbform_window.cpp        resize, full screen, close
//   tbform_startup.cpp       the start-up sequence
//   tbform_game.cpp          the start, single and group, and the keys
//   tbform_ranking.cpp       the ranking page: announcement, print, export
//   tbform_projector.cpp     the projector's window on a second screen
//   tbform_setup.cpp         the set-up remembered from one run to the next
//   tbform_continueday.cpp   a day's list taken up again after a crash
class TbForm : public QMainWindow
{
    Q_OBJECT

    // The station and its game, which the pages show; created first.
    Station *const m_station;
    GameSession *const m_game;

public:
    // scale: screen pixels per design pixel; the design is laid out at
    // 120 pixels per inch. Tests pass 1.0 to get the design size exactly.
    explicit TbForm(double scale = screenScale(), QWidget *parent = nullptr);
    ~TbForm() override;

    // The screen's logical DPI / 120.
    static double screenScale();

    // The tabs of BackPageControl.
    enum Tab
    {
        ToolsTab = 0,
        ContestantsTab = 1,
        GameTab = 2,
        RegistrationTab = 3,
        RankingTab = 4
    };

    // The pages.
    ToolsPage *toolsPage() const { return m_tools; }
    ContestantsPage *contestantsPage() const { return m_contestantsPage; }
    GamePage *gamePage() const { return m_gamePage; }
    RegistrationPage *registrationPage() const { return m_registration; }
    RankingPanel *rankingPage() const { return m_ranking; }

    // ---- window (resize, full screen, close)
    void FormResize(QObject *Sender = nullptr);
    void FullScreenCheckChange(QObject *Sender = nullptr);
    // Returns whether the window may close.
    bool FormClose(QObject *Sender = nullptr);

    // ---- start-up sequence
    void InitTimerTimer(QObject *Sender = nullptr);

    // ---- game
    void BtnStartClick(QObject *Sender = nullptr);
    // Before a game answered on a board that is not connected: connect it,
    // play on the keyboard, or not start. Whether the game may start.
    bool ConfirmBoardBeforeStart();
    void FormKeyPress(QObject *Sender, QChar &Key);

    // ---- ranking
    void BtnAnnounceClick(QObject *Sender = nullptr);
    void BtnPrintClick(QObject *Sender = nullptr);
    void BtnSavePdfClick(QObject *Sender = nullptr);
    void BtnSaveRankingClick(QObject *Sender = nullptr);
    // The announcement on its screen, while it is shown.
    RankingAnnouncement *announcement() const;

    // ---- the status log: the station's, shown on the tools page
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
    // The contestants table's rows, which the contestants page shows.
    ContestantsModel *contestants() const;
    // The game that the start button starts.
    GameSession *game() const { return m_game; }

    // ---- components without a place on screen
    IconImageList *Icons = nullptr; // IconImageList
    QTimer *InitTimer = nullptr;
    QTabWidget *BackPageControl = nullptr;
    // Made when first used.
    Deferred<QFileDialog> RankingSaveDialog; // the ranking for spreadsheets
    Deferred<QFileDialog> PdfSaveDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void buildRankingPage();
    // The window at the design's size and place, on the screen it opens on.
    void PlaceWindowAtDesign();
    void connectHandlers();
    void connectSetupHandlers();
    void connectRankingHandlers();
    void connectProjectorHandlers();
    int px(int designPixels) const; // design pixels to screen pixels
    void PlaySound(const QString &fileName);

    // ---- game
    void StartGroupGame();
    // Players check in while the registration page of a group game is
    // shown and no game runs.
    void UpdateCheckIn();

    // ---- ranking: the saves through a dialog, logged and reported
    void SaveRankingFile(QFileDialog *dialog, const QByteArray &bytes);
    void AnnounceInPlaceOfProjector(RankingAnnouncement *shown, QScreen *screen);
    QPointer<RankingAnnouncement> m_announcement;

    // ---- the projector
    void ProjectorMenuShow();
    void ProjectorShown(); // the window's look and the log when it opens or closes
    QPointer<ProjectorWindow> m_projector;
    QString m_projectorScreenName; // the screen last chosen for it

    // ---- the remembered set-up
    void QueueSetupSave();
    std::unique_ptr<SetupStore> m_setupStore;
    QTimer *m_setupSaveTimer = nullptr;
    bool m_setupRestored = false; // changes are kept from now on
    QString m_setupSaveError;     // the last save's fault, said once

    // ---- a day after a crash: list files the start-up kept, full paths
    QStringList m_keptLists;

    double m_scale = 1.0;
    ToolsPage *m_tools = nullptr;
    ContestantsPage *m_contestantsPage = nullptr;
    GamePage *m_gamePage = nullptr;
    RegistrationPage *m_registration = nullptr;
    RankingPanel *m_ranking = nullptr;
};
