#pragma once

#include "questionimport/questionimport.h"

#include <QDialog>
#include <QDir>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ImportQuestionsModel;
class ImportRefusalsModel;

// What an import read from a file, before anything is written: the questions
// with their four answers and the correct one marked, and every part of the
// file that was refused, with its line, the reason and its text; a file
// refused as a whole says what it seems to be. The operator may pick the
// format, name the set and its file, and shuffle the answers; "Uložiť a
// načítať" writes question_<name>.csv into the folder, never over an
// existing file, and the dialog is accepted.
class ImportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    ImportPreviewDialog(const QString &path, const QByteArray &bytes, const QDir &folder,
                        QWidget *parent = nullptr);

    const QuestionImport::Result &result() const { return m_result; }
    // The questions as they are written, answers shuffled or not.
    QList<QuestionEntry> questions() const;
    // The file written, its bare name in the folder; empty until then.
    QString savedFileName() const { return m_saved; }

    QComboBox *formatBox() const { return m_format; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *fileEdit() const { return m_file; }
    QCheckBox *shuffleBox() const { return m_shuffle; }
    QTableView *questionTable() const { return m_questions; }
    QTableView *refusedTable() const { return m_refused; }
    QPushButton *saveButton() const { return m_save; }

private:
    void read();
    void showQuestions();
    void fileNameChanged();
    void save();

    QByteArray m_bytes;
    QString m_path;
    QDir m_folder;
    QuestionImport::Result m_result;
    QString m_saved;
    bool m_fileEdited = false; // the operator typed a file name of their own

    QComboBox *m_format;
    QLabel *m_description;
    QLabel *m_notes;
    QLabel *m_verdict;
    QLineEdit *m_name;
    QLineEdit *m_file;
    QLabel *m_fileTaken;
    QCheckBox *m_shuffle;
    QLabel *m_questionCount;
    QTableView *m_questions;
    ImportQuestionsModel *m_questionModel;
    QLabel *m_refusedCount;
    QTableView *m_refused;
    ImportRefusalsModel *m_refusedModel;
    QPushButton *m_save;
};
