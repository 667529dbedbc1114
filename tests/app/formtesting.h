#pragma once

#include "app/pages/contestantspage.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "projector/gameview.h"
#include "questions/pquestion.h"
#include "station/station.h"
#include "tests/manualtime.h"
#include "util/clock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

// Helpers shared by the window's tests.

// A working folder of the test's own for as long as it lives, for the files
// the station writes there (the session file, list files); the folder before
// comes back at the end.
class OwnWorkingFolder
{
public:
    OwnWorkingFolder() : m_old(QDir::currentPath())
    {
        m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~OwnWorkingFolder() { QDir::setCurrent(m_old); }
    OwnWorkingFolder(const OwnWorkingFolder &) = delete;
    OwnWorkingFolder &operator=(const OwnWorkingFolder &) = delete;

    bool isValid() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
    bool m_entered = false;
};

// Makes a folder for the test function (and data row) running now inside
// parent, and makes it the working folder: each test starts empty.
inline bool EnterFolderOfThisTest(const QTemporaryDir &parent)
{
    const QString folder = parent.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                           QString::fromLatin1(QTest::currentDataTag()));
    return QDir().mkpath(folder) && QDir::setCurrent(folder);
}

// What the start-up takes from the panels before a game can light them, for
// tests that stop the start-up's timer.
inline void TakePanelColours(TbForm &form)
{
    form.gamePage()->c1 = PanelColor(form.gamePage()->AnswerPanelA);
    form.gamePage()->c2 = PanelColor(form.gamePage()->AnswerPanelB);
    form.gamePage()->c3 = PanelColor(form.gamePage()->AnswerPanelC);
    form.gamePage()->c4 = PanelColor(form.gamePage()->AnswerPanelD);
    form.gamePage()->cBack = PanelColor(form.gamePage()->TextPanel);
}

// A station window for a game test: its start-up timer stopped (the test
// loads what it needs), the panels' colours taken and flashes of 10 ms steps.
inline std::unique_ptr<TbForm> MakeGameForm()
{
    auto form = std::make_unique<TbForm>(1.0);
    form->InitTimer->stop();
    TakePanelColours(*form);
    form->toolsPage()->BlinkSpeed->setValue(10);
    return form;
}

// Removes the files a test left in folder, so that the next starts empty.
inline void RemoveFilesIn(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(f));
}

// The question and the four answers a game view shows.
inline QStringList PanelTexts(const GameView *view)
{
    QStringList t{view->TextPanel->text()};
    for (int k = 1; k <= 4; ++k)
        t << view->answerPanel(k)->text();
    return t;
}

// Waits until the form's game is idle again: over, stopped or aborted.
inline bool WaitForGameToEnd(TbForm &form, int timeout = 20000)
{
    if (!form.game()->isRunning())
        return true;
    QSignalSpy ended(form.game(), &GameSession::ended);
    return ended.wait(timeout);
}

// The cells of one contestant row of the table, as the table shows them.
inline QStringList PersonRow(const TbForm &form, int row)
{
    const QAbstractItemModel *shown = form.contestantsPage()->PersonTable->model();
    QStringList cells;
    for (int c = 0; c < shown->columnCount(); ++c)
        cells.append(shown->index(row, c).data().toString());
    return cells;
}

// The entries of a drop-down list, top first.
inline QStringList ComboEntries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// A contestant row in the table with only its contact filled, for the
// duplicate-contact check.
inline void AddContestantWithContact(TbForm &form, const QString &email)
{
    ContestantRow row;
    row.contact = email;
    form.contestants()->appendRow(row);
}

// The question slots against the check list: slots 0 .. n-1 loaded, entry k
// belongs to slot k, all other slots empty.
inline void VerifyQuestionSlots(const TbForm &form)
{
    const int n = form.toolsPage()->questions()->QuestionCheckList->count();
    QVERIFY(n <= QuestionSlotCount);
    for (int k = 0; k < QuestionSlotCount; ++k) {
        const pQuestion &set = form.station()->questionSets()[k];
        if (k < n) {
            QVERIFY2(set.Loaded, qPrintable(QString::number(k)));
            QCOMPARE(set.Tag, k);
            // A set with mistakes shows how many of its questions play.
            const QString text = form.toolsPage()->questions()->QuestionCheckList->item(k)->text();
            const QString name = QString::fromUtf8(set.Name);
            QVERIFY2(text == name || (text.startsWith(name + QStringLiteral(" (")) &&
                                      text.endsWith(QLatin1Char(')'))),
                     qPrintable(text));
            QCOMPARE(set.Checked,
                     form.toolsPage()->questions()->QuestionCheckList->item(k)->checkState() ==
                         Qt::Checked);
            QVERIFY(set.Count >= 2 && set.Count == set.Strings.size());
            QVERIFY(set.Pointer >= 1 && set.Pointer <= set.Count - 1);
        } else {
            QVERIFY2(!set.Loaded && !set.Checked && set.Strings.isEmpty() && set.Count == 0 &&
                         set.Pointer == 0 && set.Tag == 0 && set.Name.isEmpty() &&
                         set.FileName.isEmpty(),
                     qPrintable(QString::number(k)));
        }
    }
}
