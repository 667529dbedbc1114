/*
 * Previews an import and writes it as a new question set once the operator agrees. The constructor
 * builds the widgets, connects them and runs read(), which parses the kept bytes into m_result;
 * every later choice of format runs it again. From there control goes to showQuestions(), which
 * fills the table, and on to fileNameChanged(), which decides whether saving is possible. The
 * operator's edits enter this chain at the step they affect. save() builds the file from the same
 * m_result, and the dialog is accepted only after the write succeeds.
 */
#include "questioneditor/importpreviewdialog.h"

#include "app/messagebox.h"
#include "platform/safefile.h"
#include "questioneditor/dialogparts.h"
#include "questioneditor/importmodels.h"
#include "questionimport/ziparchive.h"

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
#include <QTableView>
#include <QVBoxLayout>

using QuestionImport::Format;

namespace {

// Both tables get the same read-only, row-selecting view. A view does not own its model, so the
// caller must give the model a parent that deletes it.
QTableView *table(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *t = new QTableView(parent);
    t->setObjectName(QLatin1String(name));
    t->setModel(model);
    t->verticalHeader()->hide();
    // Rows of one line each, measured once: the view asks only for the rows
    // it shows.
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    return t;
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(const QString &path, const QByteArray &bytes,
                                         const QDir &folder, QWidget *parent)
    : QDialog(parent), m_bytes(bytes), m_path(path), m_folder(folder)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Importovať otázky – ") + QFileInfo(path).fileName());

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("ImportFormat"));
    // The enum's value travels as the item's data and read() casts it back, so the order of the
    // list may change freely. Automatic comes first and is thus the format of the first reading.
    for (Format f :
         {Format::Automatic, Format::Spreadsheet, Format::Aiken, Format::Gift, Format::MoodleXml})
        m_format->addItem(QuestionImport::formatName(f), int(f));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("ImportDescription"));
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("ImportNotes"));
    m_notes->setWordWrap(true);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("ImportVerdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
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
    form->addRow(QString(), m_verdict);
    form->addRow(QStringLiteral("Názov okruhu:"), m_name);
    form->addRow(QStringLiteral("Uložiť ako:"), fileRow);
    form->addRow(QString(), m_shuffle);

    m_questionCount = new QLabel(this);
    m_questionCount->setObjectName(QStringLiteral("ImportQuestionCount"));
    // The dialog is the parent and so deletes the model.
    m_questionModel = new ImportQuestionsModel(this);
    m_questions = table(this, "ImportQuestions", m_questionModel);
    m_questions->setColumnWidth(0, 60);
    m_questions->setColumnWidth(1, 330);
    for (int c = 2; c < 6; ++c)
        m_questions->setColumnWidth(c, 150);
    m_refusedCount = new QLabel(this);
    m_refusedCount->setObjectName(QStringLiteral("ImportRefusedCount"));
    m_refusedModel = new ImportRefusalsModel(this);
    m_refused = table(this, "ImportRefused", m_refusedModel);
    m_refused->setColumnWidth(0, 60);
    m_refused->setColumnWidth(1, 520);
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
    // Enter in one of the line edits presses this button, as long as it is enabled.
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

    // Connected only now: adding the first item to the empty format box moves its index from -1 to
    // 0, and read() would then have run before the other widgets existed.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ImportPreviewDialog::read);
    connect(m_shuffle, &QCheckBox::toggled, this, &ImportPreviewDialog::showQuestions);
    // textEdited comes only from the operator's typing, not from setText(). So read() can fill in
    // both names without passing for an edit, and the handler has to call fileNameChanged() itself
    // after setting the file's name.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (!m_fileEdited)
            m_file->setText(
                QuestionSetFile::freeBase(m_folder, QuestionSetFile::baseName(m_name->text())));
        fileNameChanged();
    });
    connect(m_file, &QLineEdit::textEdited, this, [this] {
        // Never reset: from the first keystroke here, neither a new set name nor another format
        // changes the file's name.
        m_fileEdited = true;
        fileNameChanged();
    });
    connect(m_save, &QPushButton::clicked, this, &ImportPreviewDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    read();
}

void ImportPreviewDialog::read()
{
    const auto format = Format(m_format->currentData().toInt());
    // The bytes kept since construction are parsed anew, so another format replaces the whole
    // result, refusals and notes included.
    m_result = QuestionImport::fromBytes(m_bytes, m_path, format, &ZipArchive::open);
    m_description->setText(QStringLiteral("rozpoznané: ") + m_result.description());
    m_notes->setText(m_result.notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!m_result.notes.isEmpty());
    m_verdict->setText(m_result.verdict.isEmpty()
                           ? QString()
                           : QStringLiteral("Nič sa neimportuje: súbor ") + m_result.verdict + '.');
    m_verdict->setVisible(!m_result.verdict.isEmpty());
    // setText() clears the modified flag and typing sets it. A title filled in by one reading is
    // therefore replaced by the next, while a typed name stays, unless the operator has emptied
    // the field.
    if (m_name->text().isEmpty() || !m_name->isModified()) {
        m_name->setText(m_result.title);
        if (!m_fileEdited)
            m_file->setText(
                QuestionSetFile::freeBase(m_folder, QuestionSetFile::baseName(m_result.title)));
    }
    // Without the blocker, setChecked() would run showQuestions() through toggled, and the call at
    // the end would do the same work again. Each reading sets the box to the default for its
    // result, whatever was ticked before.
    const QSignalBlocker block(m_shuffle);
    m_shuffle->setChecked(QuestionImport::shuffledByDefault(m_result));

    m_refusedModel->setRefusals(m_result.refused);
    // Three cases: some parts refused, with their number; questions read and nothing refused;
    // neither questions nor refusals, where saying that everything was read would mislead.
    QString refused;
    if (!m_result.refused.isEmpty())
        refused =
            QStringLiteral("Odmietnuté (%1), tieto sa neuložia:").arg(m_result.refused.size());
    else if (!m_result.questions.isEmpty())
        refused = QStringLiteral("Odmietnuté: nič, prečítalo sa všetko.");
    else
        refused = QStringLiteral("Odmietnuté: nič.");
    m_refusedCount->setText(refused);
    showQuestions();
}

QList<QuestionEntry> ImportPreviewDialog::questions() const
{
    // The preview and save() each call this anew, so the file matches what was shown only as long
    // as entries() gives the same order of answers for the same result.
    return QuestionImport::entries(m_result, m_shuffle->isChecked());
}

void ImportPreviewDialog::showQuestions()
{
    // Lines come from m_result and the entries from questions(), paired by index alone: entries()
    // must keep the questions' number and order, and may move only the answers.
    QList<int> lines;
    lines.reserve(m_result.questions.size());
    for (const QuestionImport::Question &q : m_result.questions)
        lines.append(q.line);
    m_questionModel->setQuestions(questions(), lines);
    m_questionCount->setText(QStringLiteral("Otázky (%1), správna odpoveď je vyznačená:")
                                 .arg(m_result.questions.size()));
    // The save button also depends on whether there are questions, so it is judged again after
    // each reading and not only after a change of name.
    fileNameChanged();
}

void ImportPreviewDialog::fileNameChanged()
{
    const QString name = QuestionSetFile::fileName(m_file->text());
    // Anything but Missing counts as taken, whatever kind of thing bears the name. An empty field
    // is not reported as taken, but it still disables the button below.
    const bool taken = !m_file->text().isEmpty() &&
                       SafeFile::kindOf(m_folder.filePath(name)) != SafeFile::Kind::Missing;
    m_fileTaken->setText(taken ? QStringLiteral("%1 už existuje, zvoľte iný názov").arg(name)
                               : QString());
    m_save->setEnabled(!taken && !m_file->text().isEmpty() && !m_result.questions.isEmpty());
}

void ImportPreviewDialog::save()
{
    // The button's state does not cover the set's name, so a blank one, or one of spaces only, is
    // caught here and the dialog stays open.
    if (m_name->text().trimmed().isEmpty()) {
        MessageBox::error(this, QStringLiteral("Zadajte názov okruhu otázok."));
        return;
    }
    const QByteArray bytes = QuestionSetFile::bytes(m_name->text(), questions());
    // Measured on the very bytes to be written, after the name and the answers have taken their
    // final form.
    if (const QString refusal = QuestionSetFile::sizeRefusal(bytes); !refusal.isEmpty()) {
        MessageBox::error(this, refusal);
        return;
    }
    const QString name = QuestionSetFile::fileName(m_file->text());
    // The check behind the button may be out of date, as a file can appear in the folder after the
    // last edit; the outcome of the write itself decides.
    const QString error = QuestionSetFile::writeNew(m_folder.filePath(name), bytes);
    if (!error.isEmpty()) {
        MessageBox::error(this, error);
        // Looks at the folder again, so that a name taken in the meantime is shown and the button
        // disabled until another is chosen.
        fileNameChanged();
        return;
    }
    // Set before accept(), whose signals may lead a listener straight to savedFileName(). On every
    // failing path it stays empty.
    m_saved = name;
    accept();
}
