#pragma once

#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <optional>

class ContestantsModel;
class RankingModel;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableView;

// The ranking page: the contestants ranked (a view of the table, never a
// copy), a filter by school and one by class that combine (a class is a
// class of one school), and the buttons that announce, print and save it. What the buttons do is
// left to whoever shows the page: it only asks, with the ranking as its filters leave it.
class RankingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RankingPanel(ContestantsModel *contestants, QWidget *parent = nullptr);

    RankingModel *ranking() const { return m_ranking; }

    // The filter boxes' first entries, that filter nothing.
    static QString allSchools();
    static QString allClasses();
    // The screen box's first entry: the main window's own screen, or the
    // projector's while one is open.
    static QString windowScreen();
    static QString projectorScreenEntry();

    QComboBox *schoolFilter() const { return m_school; }
    QComboBox *classFilter() const { return m_class; }
    QTableView *view() const { return m_view; }
    QComboBox *screenChoice() const { return m_screen; }
    // "od 10. miesta": the place the announcement starts from; 0 (the
    // box's first value) from the last place.
    QSpinBox *startPlaceChoice() const { return m_startPlace; }
    int startPlace() const;
    QPushButton *announceButton() const { return m_announce; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *exportButton() const { return m_export; }

    // The screen picked for the announcement: null for the main window's.
    QScreen *chosenScreen() const;
    // The projector's screen while its window is open, else null: the
    // announcement's default, since the room looks there.
    void setProjectorScreen(QScreen *screen);

Q_SIGNALS:
    void announceRequested();
    void printRequested();
    void pdfRequested();
    void exportRequested();

private:
    void fillFilters();
    void fillClasses();
    void fillScreens();
    void applyFilters();
    std::optional<QString> chosenSchool() const;

    ContestantsModel *m_contestants;
    RankingModel *m_ranking;
    QComboBox *m_school;
    QComboBox *m_class;
    QTableView *m_view;
    QComboBox *m_screen;
    QSpinBox *m_startPlace;
    QPushButton *m_announce;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_export;
    // The screens of the box's entries after the first, in their order.
    QList<QPointer<QScreen>> m_screens;
    QPointer<QScreen> m_projectorScreen;
};
