#pragma once

#include "questions/questionsetfile.h"

#include <QDialog>
#include <QDir>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QuestionSetModel;

// Editing a question set in a table: the question, four answers and the
// correct answer, chosen from a list. Questions are added, deleted and moved;
// "Uložiť" writes the set as question_<name>.csv in the station's format into
// its folder, asking before it replaces a file, and says so through saved().
class QuestionEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QuestionEditorDialog(QWidget *parent = nullptr);

    // The set to edit; its file is question_<base>.csv in folder.
    void setSet(const QString &name, const QList<QuestionEntry> &questions, const QDir &folder,
                const QString &base);

    QuestionSetModel *model() const { return m_model; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *fileEdit() const { return m_file; }
    QTableView *table() const { return m_table; }
    // The file it writes to now, in full.
    QString filePath() const;

    // Writes the set; false when it was not written (a mistake the operator
    // went back to, a replace refused, a failed write, all said to them).
    bool save();

Q_SIGNALS:
    void saved(const QString &path);

public Q_SLOTS:
    void reject() override;

private:
    void addQuestion();
    void removeQuestions();
    void moveQuestion(int by);
    void updateButtons();

    QuestionSetModel *m_model;
    QDir m_folder;
    QString m_confirmed; // a file the operator agreed to replace, or this editor wrote
    bool m_fileEdited = false;
    bool m_nameModified = false;

    QLineEdit *m_name;
    QLineEdit *m_file;
    QTableView *m_table;
    QLabel *m_status;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
};
