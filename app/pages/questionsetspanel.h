#pragma once

#include "app/deferred.h"
#include "questions/pquestion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class IconImageList;
class PageKit;
class QFileDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Station;
struct QuestionEntry;
struct StationSetup;

// The question sets on the tools page, the group box "Otázky" (GroupBox2):
// the list of sets with their ticks, the question table, the number of
// questions a game asks, and the sets a teacher opens, imports, edits,
// makes or takes off the list. The sets themselves are the station's.
//
// The list file's save button stands in the group box too, where the design
// puts it; it only asks for the save (saveListRequested).
class QuestionSetsPanel : public QWidget
{
    Q_OBJECT

public:
    QuestionSetsPanel(const PageKit &kit, Station *station, QWidget *parent = nullptr);

    // ---- the question sets
    // Reads fileName into slot, the lowest free one; whether it was taken.
    bool LoadQuestionSet(const QString &fileName, int slot);
    // At start-up: every question_*.csv of the working folder.
    void ScanQuestionFiles();
    // The lowest free slot, -1 when all are taken.
    int LowestFreeSlot() const;

    // ---- handlers
    void LoadQuestionBtnClick(QObject *Sender = nullptr);
    void QuestionCheckListClick(QObject *Sender = nullptr);
    void QuestionCheckListClickCheck(QObject *Sender = nullptr);
    // Question sets a teacher makes: an import, the editor, a new set.
    void ImportQuestionBtnClick(QObject *Sender = nullptr);
    void EditQuestionSetBtnClick(QObject *Sender = nullptr);
    void NewQuestionSetBtnClick(QObject *Sender = nullptr);
    // "Odstrániť zo zoznamu": the selected set off the list, its file kept.
    void RemoveQuestionSetClick(QObject *Sender = nullptr);

    // "Otázka" takes the rest of the question table's width.
    void stretchColumns();

    // ---- the remembered set-up: the number of questions and the sets
    void addToSetup(StationSetup &setup) const;
    // The number of questions, and the sets by their file names: one opened
    // from another folder is opened again, one that is gone is named.
    void applySetup(const StationSetup &setup);
    // The ticks of a first start into defaults: the sets of the working
    // folder that can be played whole. A set from elsewhere, which a first
    // start does not open, is left unticked and out of the set-up until the
    // operator ticks or opens it again.
    void takeFirstStartTicks(StationSetup &defaults);

Q_SIGNALS:
    // The number of questions, a tick or the list of sets changed.
    void setupChanged();
    // "Uložiť zoznam súťažiacich".
    void saveListRequested();

public:
    // ---- controls, under their design names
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
    // Made when first used.
    Deferred<QFileDialog> MyOpenDialog;
    Deferred<QFileDialog> MyImportDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const PageKit &kit);
    void connectHandlers();
    void buildQuestionSetRemoval();
    void Log(const QString &line);
    void LoadCSV(struct pCsv &rec, QByteArray MyText);
    // Whether another set can be read; when not, the log says why.
    bool RoomForAnotherSet();
    // The existing file picked in dialog for another set; empty when there
    // is no room for one (the dialog is then not even made), the dialog was
    // cancelled or the window closed while it was open (then nothing of the
    // panel may be touched).
    QString PickFileForAnotherSet(const Deferred<QFileDialog> &dialog);
    // The check of a set just read: its lines in the log, its tick, and its
    // entry, which shows how many questions can be played.
    void ShowQuestionCheck(int slot);
    // A set's file written anew (the editor): every slot that holds it
    // reads it again, or it is loaded as a new set.
    void QuestionSetSaved(const QString &path);
    void ReloadQuestionSet(int slot);
    void OpenQuestionEditor(const QString &name, const QList<QuestionEntry> &questions,
                            const QString &folder, const QString &base);
    // A tick the set-up changes, said in the log as the operator's own.
    void SetQuestionSetTick(int slot, bool ticked);

    Station *const m_station;
    // The station's question sets, under the name the handlers know.
    QuestionSets &QuestionArray;
    const IconImageList &m_icons;
    // Sets that "Pôvodné nastavenia" left out of the set-up, by file name,
    // until the operator ticks or opens one again.
    QStringList m_forgottenSets;
};
