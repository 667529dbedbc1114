/*
 * Shows what can be read from a question file before anything is written, then saves it as a new
 * set. read() parses the bytes into m_result and fills the notes and the refused lines;
 * showQuestions() fills the question table from it, and fileNameChanged() decides whether saving
 * is possible. A change of format runs that whole chain, a change of shuffling only its last two
 * steps. save() builds the set from m_result and the fields, writes it, and leaves the file's name
 * in m_saved before it accepts the dialog.
 */
#include "questioneditor/importpreviewdialog.h"

#include "app/messagebox.h"
#include "platform/safefile.h"
#include "questioneditor/dialogparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using QuestionImport::Format;

namespace {

QTableWidget *table(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setColumnCount(int(titles.size()));
    t->setHorizontalHeaderLabels(titles);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    return t;
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Without the editable flag, so the preview stays read-only. The tooltip carries the whole
    // text, which a narrow column cuts off.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

// Takes the file's content as bytes, so that another format can be tried on the same content
// without reading the file again.
ImportPreviewDialog::ImportPreviewDialog(const QString &path, const QByteArray &bytes,
                                         const QDir &folder, QWidget *parent)
    : QDialog(parent), m_bytes(bytes), m_path(path), m_folder(folder)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Importovať otázky – ") + QFileInfo(path).fileName());

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("ImportFormat"));
    // The format travels as the item's data, which read() casts back, so the order of the list
    // carries no meaning.
    for (Format f : {Format::Automatic, Format::Spreadsheet, Format::Aiken, Format::Gift})
        m_format->addItem(QuestionImport::formatName(f), int(f));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("ImportDescription"));
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("ImportNotes"));
    m_notes->setWordWrap(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ImportSetName"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("ImportFileName"));
    m_fileTaken = new QLabel(this);
    m_fileTaken->setObjectName(QStringLiteral("ImportFileTaken"));
    m_fileTaken->setStyleSheet(QStringLiteral("color: #c00000"));
    m_shuffle = new QCheckBox(QStringLiteral("Premiešať poradie odpovedí"), this);
    m_shuffle->setObjectName(QStringLiteral("ImportShuffle"));
    m_shuffle->setToolTip(QStringLiteral("Každá otázka dostane svoje poradie odpovedí, aby "
                                         "správna nebola stále na tom istom paneli."));

    QHBoxLayout *fileRow = fileNameRow(this, m_file);
    fileRow->addWidget(m_fileTaken, 2);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Súbor:"),
                 new QLabel(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), this));
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_format);
    formatRow->addWidget(m_description, 1);
    form->addRow(QStringLiteral("Formát:"), formatRow);
    form->addRow(QString(), m_notes);
    form->addRow(QStringLiteral("Názov okruhu:"), m_name);
    form->addRow(QStringLiteral("Uložiť ako:"), fileRow);
    form->addRow(QString(), m_shuffle);

    m_questionCount = new QLabel(this);
    m_questionCount->setObjectName(QStringLiteral("ImportQuestionCount"));
    m_questions = table(this, "ImportQuestions",
                        {QStringLiteral("Riadok"), QStringLiteral("Otázka"),
                         QStringLiteral("Odpoveď 1"), QStringLiteral("Odpoveď 2"),
                         QStringLiteral("Odpoveď 3"), QStringLiteral("Odpoveď 4")});
    m_questions->setColumnWidth(0, 60);
    m_questions->setColumnWidth(1, 330);
    for (int c = 2; c < 6; ++c)
        m_questions->setColumnWidth(c, 150);
    m_refusedCount = new QLabel(this);
    m_refusedCount->setObjectName(QStringLiteral("ImportRefusedCount"));
    m_refused = table(this, "ImportRefused", {QStringLiteral("Riadok"), QStringLiteral("Dôvod")});
    m_refused->setColumnWidth(0, 60);
    m_refused->horizontalHeader()->setStretchLastSection(true);

    auto *questionsBox = new QWidget(this);
    auto *questionsLayout = new QVBoxLayout(questionsBox);
    questionsLayout->setContentsMargins(0, 0, 0, 0);
    questionsLayout->addWidget(m_questionCount);
    questionsLayout->addWidget(m_questions);
    auto *refusedBox = new QWidget(this);
    auto *refusedLayout = new QVBoxLayout(refusedBox);
    refusedLayout->setContentsMargins(0, 0, 0, 0);
    refusedLayout->addWidget(m_refusedCount);
    refusedLayout->addWidget(m_refused);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(questionsBox);
    splitter->addWidget(refusedBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    m_save = new QPushButton(QStringLiteral("Uložiť a načítať"), this);
    m_save->setObjectName(QStringLiteral("ImportSave"));
    m_save->setIcon(QIcon(QStringLiteral(":/icons/save.svg")));
    m_save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Zrušiť"), this);
    cancel->setObjectName(QStringLiteral("ImportCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1100, 640);

    // Connected only now: adding the first format already changes the current index, which would
    // have run read() before the other widgets existed.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ImportPreviewDialog::read);
    connect(m_shuffle, &QCheckBox::toggled, this, &ImportPreviewDialog::showQuestions);
    // textEdited comes from the user's typing and not from setText(), so the texts that read()
    // fills in do not count as edits. The file name follows the title until the user types in the
    // file field; from then on m_fileEdited stays set.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (!m_fileEdited)
            m_file->setText(
                QuestionSetFile::freeBase(m_folder, QuestionSetFile::baseName(m_name->text())));
        fileNameChanged();
    });
    connect(m_file, &QLineEdit::textEdited, this, [this] {
        m_fileEdited = true;
        fileNameChanged();
    });
    connect(m_save, &QPushButton::clicked, this, &ImportPreviewDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The first filling, with the format that heads the list, Automatic.
    read();
}

void ImportPreviewDialog::read()
{
    const auto format = Format(m_format->currentData().toInt());
    m_result = QuestionImport::fromBytes(m_bytes, m_path, format);
    m_description->setText(QStringLiteral("rozpoznané: ") + m_result.description());
    m_notes->setText(m_result.notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!m_result.notes.isEmpty());
    // A title the user typed outlives a change of format, while one filled in here is replaced,
    // since setText() clears the modified flag. A title the user emptied is filled in again.
    if (m_name->text().isEmpty() || !m_name->isModified()) {
        m_name->setText(m_result.title);
        if (!m_fileEdited)
            m_file->setText(
                QuestionSetFile::freeBase(m_folder, QuestionSetFile::baseName(m_result.title)));
    }
    // GIFT is written with the right answer first; Moodle shuffles it.
    const QSignalBlocker block(m_shuffle);
    // Blocked, because toggled would run showQuestions() here and the end of this method runs it
    // anyway. The box is set afresh at each reading, so a change of format drops the user's own
    // choice.
    m_shuffle->setChecked(m_result.format == Format::Gift);

    m_refused->setRowCount(int(m_result.refused.size()));
    for (int r = 0; r < m_result.refused.size(); ++r) {
        const QuestionImport::Refusal &refusal = m_result.refused.at(r);
        m_refused->setItem(r, 0, cell(QString::number(refusal.line)));
        m_refused->setItem(r, 1, cell(refusal.reason));
    }
    m_refusedCount->setText(
        m_result.refused.isEmpty()
            ? QStringLiteral("Odmietnuté: nič, prečítalo sa všetko.")
            : QStringLiteral("Odmietnuté (%1), tieto sa neuložia:").arg(m_result.refused.size()));
    showQuestions();
}

// Shuffles a copy: m_result keeps the answers as they were read, so clearing the box brings back
// the file's own order.
QList<QuestionEntry> ImportPreviewDialog::questions() const
{
    QList<QuestionImport::Question> questions = m_result.questions;
    if (m_shuffle->isChecked())
        QuestionImport::shuffleAnswers(questions);
    QList<QuestionEntry> entries;
    entries.reserve(questions.size());
    for (const QuestionImport::Question &q : questions)
        entries.append(q.entry);
    return entries;
}

void ImportPreviewDialog::showQuestions()
{
    const QList<QuestionEntry> entries = questions();
    // The table is repainted once at the end rather than for each cell.
    m_questions->setUpdatesEnabled(false);
    m_questions->clearContents();
    m_questions->setRowCount(int(entries.size()));
    QFont bold = m_questions->font();
    bold.setBold(true);
    const QIcon correct(QStringLiteral(":/icons/correct.svg"));
    for (int r = 0; r < entries.size(); ++r) {
        const QuestionEntry &q = entries.at(r);
        // The line number comes from m_result and the rest from the entries, paired by row, so
        // questions() must keep the questions themselves in their order.
        m_questions->setItem(r, 0, cell(QString::number(m_result.questions.at(r).line)));
        m_questions->setItem(r, 1, cell(q.text));
        for (int k = 0; k < 4; ++k) {
            QTableWidgetItem *item = cell(q.answers[k]);
            // correct counts from 1 and k from 0: a correct of 3 marks k = 2, which stands in
            // column 4, after the line number and the question.
            if (q.correct == k + 1) {
                item->setBackground(CorrectAnswerColour);
                item->setFont(bold);
                item->setIcon(correct);
                // Marks the cell in its data too, so the correct answer can be found without going
                // by its looks.
                item->setData(Qt::UserRole, true);
            }
            m_questions->setItem(r, 2 + k, item);
        }
    }
    m_questions->setUpdatesEnabled(true);
    m_questionCount->setText(
        QStringLiteral("Otázky (%1), správna odpoveď je vyznačená:").arg(entries.size()));
    // The number of questions may have dropped to none or risen from it, which decides whether
    // saving is allowed.
    fileNameChanged();
}

void ImportPreviewDialog::fileNameChanged()
{
    const QString name = QuestionSetFile::fileName(m_file->text());
    // Whatever has the name counts as taken, not just a regular file. An empty field is not called
    // taken, but it disables the button below all the same.
    const bool taken = !m_file->text().isEmpty() &&
                       SafeFile::kindOf(m_folder.filePath(name)) != SafeFile::Kind::Missing;
    m_fileTaken->setText(taken ? QStringLiteral("%1 už existuje, zvoľte iný názov").arg(name)
                               : QString());
    m_save->setEnabled(!taken && !m_file->text().isEmpty() && !m_result.questions.isEmpty());
}

void ImportPreviewDialog::save()
{
    // An empty title does not disable the button; it is refused here with a message, and so is one
    // made of spaces.
    if (m_name->text().trimmed().isEmpty()) {
        MessageBox::error(this, QStringLiteral("Zadajte názov okruhu otázok."));
        return;
    }
    const QByteArray bytes = QuestionSetFile::bytes(m_name->text(), questions());
    // Checked before writing, so a set that is refused leaves nothing on the disk.
    if (const QString refusal = QuestionSetFile::sizeRefusal(bytes); !refusal.isEmpty()) {
        MessageBox::error(this, refusal);
        return;
    }
    const QString name = QuestionSetFile::fileName(m_file->text());
    const QString error = QuestionSetFile::writeNew(m_folder.filePath(name), bytes);
    if (!error.isEmpty()) {
        MessageBox::error(this, error);
        // The folder may have changed since the name was last checked, so it is looked at again;
        // the dialog stays open for another name.
        fileNameChanged();
        return;
    }
    // Set before accept(), so the name is there by the time the dialog reports success.
    m_saved = name;
    accept();
}
