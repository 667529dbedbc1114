#pragma once

#include "app/deferred.h"
#include "app/pages/pagekit.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class ContestantsModel;
class IconImageList;
class QFileDialog;
class QPushButton;
class QTableView;
class Station;

// The contestants page, "Súťažiaci" (NamesTabSheet): the station's table of
// contestants in PersonTable, its rows removed or their registrations
// corrected, and the table's list files: saved on request and at the close.
class ContestantsPage : public QWidget
{
    Q_OBJECT

public:
    ContestantsPage(double scale, const IconImageList &icons, Station *station,
                    QWidget *parent = nullptr);

    // "Uložiť zoznam súťažiacich" (its button is on the tools page).
    void SaveBtnClick(QObject *Sender = nullptr);
    // Removes the rows selected in PersonTable once the operator confirms.
    void BtnRemoveRowsClick(QObject *Sender = nullptr);

    // The autosave of the close. When the list file cannot be written the
    // operator picks: save it elsewhere, keep the window open (false), or
    // close without it.
    bool SaveContestantsOnClose();
    // Why a save must not go to fileName (the session file of this
    // station, which the close removes), or an empty text.
    QString SessionFileClash(const QString &fileName) const;

    // "Škola" takes the rest of the table's width.
    void stretchColumns();

    // ---- controls, under their design names
    QTableView *PersonTable = nullptr; // a view of the station's contestants
    QPushButton *BtnRemoveRows = nullptr;
    // Made when first used.
    Deferred<QFileDialog> MySaveDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void buildRowRemoval();
    void buildRowCorrection();
    void Log(const QString &line);
    QByteArray ContestantListBytes() const;
    // Writes the list to fileName and says in the status log where it went,
    // or why it did not. Returns the error, empty on success. With
    // keepExisting nothing is replaced: a name taken meanwhile moves on to
    // the next free one.
    QString SaveContestantList(const QString &fileName, const QByteArray &bytes,
                               bool keepExisting = false);

    PageKit m_kit;
    Station *const m_station;
    ContestantsModel *const m_contestants;
};
