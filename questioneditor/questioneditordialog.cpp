/*
 * Edits one question set in a table and writes it back to its CSV file. setSet() loads the
 * questions into the model and the names into the two line edits, and the table then changes the
 * model through EditorDelegate. The model's and the selection's signals lead to updateButtons(),
 * which recounts the incomplete questions and enables the buttons that make sense. save() checks
 * the names and questions, asks where the operator has to decide, writes the bytes and only then
 * clears the modified state. reject() relies on that state, and on the result of save(), to decide
 * whether the dialog may close.
 */
#include "questioneditor/questioneditordialog.h"

#include "app/messagebox.h"
#include "platform/safefile.h"
#include "questioneditor/dialogparts.h"
#include "questions/questionsetmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

const QColor GapColour(0xFF, 0xD8, 0xD8);

// The correct answer is chosen from a list, never typed, and its answer's
// cell is marked; a question that cannot be played is tinted.
class EditorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Only the correct-answer column gets the list; the other columns keep the standard
        // editor. setEditorData() and setModelData() tell the two apart by casting the editor to
        // QComboBox.
        if (index.column() != QuestionSetModel::CorrectColumn)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CorrectAnswerBox"));
        // Five entries, each carrying its number as item data: 1 to 4 are the answers, and 0 is
        // the value for which initStyleOption() marks no answer.
        for (int k = 0; k <= 4; ++k)
            box->addItem(QuestionSetModel::correctText(k), k);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Looks the entry up by its number and not by its text, so the wording of
            // correctText() can change without breaking the selection.
            box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toInt()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Hands the model the number stored with the entry, not the caption the operator sees;
            // the base class would pass on the text.
            model->setData(index, box->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model first; done after the changes below, it
        // would overwrite the brush and the font.
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex correct = index.siblingAtColumn(QuestionSetModel::CorrectColumn);
        const int answer = correct.data(Qt::EditRole).toInt();
        // The answers sit in consecutive columns and are numbered from 1, hence the minus one:
        // with correct answer 3 the cell at FirstAnswerColumn + 2 is marked. With 0 no cell is.
        if (answer >= 1 && index.column() == QuestionSetModel::FirstAnswerColumn + answer - 1) {
            option->backgroundBrush = CorrectAnswerColour;
            option->font.setBold(true);
        } else if (index.column() == QuestionSetModel::QuestionColumn &&
                   !index.data(Qt::ToolTipRole).toString().isEmpty()) {
            // The tint depends on the tooltip of the question cell: a text there marks the row's
            // question as having gaps, an empty one leaves the cell plain.
            option->backgroundBrush = GapColour;
        }
    }
};

} // namespace

// Builds the widgets and connects them, but holds no set yet: m_folder is a default QDir, the
// current directory, until setSet() gives the real one. Call setSet() before save(), or the file
// lands there.
QuestionEditorDialog::QuestionEditorDialog(QWidget *parent)
    : QDialog(parent), m_model(new QuestionSetModel(this))
{
    setObjectName(QStringLiteral("QuestionEditor"));
    setWindowTitle(QStringLiteral("Okruh otázok"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditorSetName"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("EditorFileName"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Názov okruhu:"), m_name);
    form->addRow(QStringLiteral("Súbor:"), fileNameRow(this, m_file));

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("EditorTable"));
    // The view gets its selection model for this model here, so the selectionChanged connection
    // further down has to come after this call.
    m_table->setModel(m_model);
    m_table->setItemDelegate(new EditorDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setColumnWidth(QuestionSetModel::QuestionColumn, 330);
    for (int k = 0; k < 4; ++k)
        m_table->setColumnWidth(QuestionSetModel::FirstAnswerColumn + k, 140);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char *name, const QString &caption, const char *icon) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        if (icon)
            b->setIcon(QIcon(QLatin1String(icon)));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in one of the
        // line edits would then click one of them.
        b->setAutoDefault(false);
        return b;
    };
    auto *add = button("EditorAdd", QStringLiteral("Pridať otázku"), ":/icons/new.svg");
    m_remove = button("EditorRemove", QStringLiteral("Odstrániť otázku"), ":/icons/wrong.svg");
    m_up = button("EditorUp", QStringLiteral("Posunúť vyššie"), nullptr);
    m_down = button("EditorDown", QStringLiteral("Posunúť nižšie"), nullptr);
    auto *saveButton = button("EditorSave", QStringLiteral("Uložiť"), ":/icons/save.svg");
    auto *close = button("EditorClose", QStringLiteral("Zavrieť"), nullptr);
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("EditorStatus"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, m_remove, m_up, m_down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(1100, 600);

    connect(add, &QPushButton::clicked, this, &QuestionEditorDialog::addQuestion);
    connect(m_remove, &QPushButton::clicked, this, &QuestionEditorDialog::removeQuestions);
    connect(m_up, &QPushButton::clicked, this, [this] { moveQuestion(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveQuestion(1); });
    connect(saveButton, &QPushButton::clicked, this, &QuestionEditorDialog::save);
    connect(close, &QPushButton::clicked, this, &QuestionEditorDialog::reject);
    // The selection and three model signals all lead to the same slot, which recomputes everything
    // from scratch, so their order and number do not matter.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QuestionEditorDialog::updateButtons);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &QuestionEditorDialog::updateButtons);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QuestionEditorDialog::updateButtons);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QuestionEditorDialog::updateButtons);
    // textEdited comes only from typing, not from setText(). Loading a set therefore does not mark
    // the name as modified, and the file name filled in here does not count as edited by the
    // operator.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_nameModified = true;
        if (!m_fileEdited)
            m_file->setText(QuestionSetFile::baseName(m_name->text()));
    });
    connect(m_file, &QLineEdit::textEdited, this, [this] { m_fileEdited = true; });
}

// Starts a fresh editing session: the earlier consent to replace a file and the modified name are
// forgotten, so nothing carries over from the set edited before.
void QuestionEditorDialog::setSet(const QString &name, const QList<QuestionEntry> &questions,
                                  const QDir &folder, const QString &base)
{
    m_model->setQuestions(questions);
    m_folder = folder;
    m_name->setText(name);
    // The folder and this text must both be set before filePath() is asked below, since it builds
    // the path from the two.
    m_file->setText(base);
    m_confirmed.clear();
    m_nameModified = false;
    // A set that has a file keeps its name unless the operator changes it.
    m_fileEdited = SafeFile::kindOf(filePath()) != SafeFile::Kind::Missing;
    setWindowTitle(QStringLiteral("Okruh otázok – ") + QuestionSetFile::fileName(base));
    if (!questions.isEmpty())
        m_table->selectRow(0);
    // Called directly because an empty set selects no row, and the count and buttons must still
    // match the new set.
    updateButtons();
}

// Built anew from the file field on each call, so it follows what the operator types; save()
// compares the result with m_confirmed.
QString QuestionEditorDialog::filePath() const
{
    return m_folder.filePath(QuestionSetFile::fileName(m_file->text()));
}

void QuestionEditorDialog::addQuestion()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // With nothing selected the new question goes to the end; otherwise it goes right below a
    // selected row.
    int row = int(m_model->questions().size());
    for (const QModelIndex &index : selected)
        row = index.row() + 1;
    m_model->insertRows(row, 1);
    m_table->selectRow(row);
    // Opens the question cell for typing at once, so the operator need not look for the new row.
    m_table->setCurrentIndex(m_model->index(row, QuestionSetModel::QuestionColumn));
    m_table->edit(m_table->currentIndex());
}

void QuestionEditorDialog::removeQuestions()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // Removes from the bottom up, because taking out a row shifts those below it. With rows 2 and
    // 5 chosen, 5 goes first and 2 still means the same question.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_model->removeRows(row, 1);
    // After the descending sort the last entry is the topmost removed row. The selection returns
    // there, or to the new last row: removing row 4 of 0 to 4 leaves four rows and selects row 3.
    if (!rows.isEmpty() && m_model->rowCount() > 0)
        m_table->selectRow(qMin(rows.last(), m_model->rowCount() - 1));
}

// Moves the one selected question by a single place, -1 up or 1 down. With no selection, several
// rows or no room in that direction it does nothing.
void QuestionEditorDialog::moveQuestion(int by)
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (selected.size() != 1)
        return;
    const int row = selected.first().row();
    const int to = row + by;
    if (to < 0 || to >= m_model->rowCount())
        return;
    // Qt counts the destination as the row to insert before, while the moved row is still in
    // place. Moving row 2 down to 3 therefore needs destination 4; moving it up to 1 needs 1.
    m_model->moveRows(QModelIndex(), row, 1, QModelIndex(), by > 0 ? to + 1 : to);
    m_table->selectRow(to);
}

void QuestionEditorDialog::updateButtons()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // -1 stands for no single selected row and fails both tests below, so moving is offered for
    // exactly one row while removing works for several.
    const int row = selected.size() == 1 ? selected.first().row() : -1;
    m_remove->setEnabled(!selected.isEmpty());
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_model->rowCount());
    int incomplete = 0;
    for (int r = 0; r < m_model->rowCount(); ++r)
        incomplete += !m_model->gaps(r).isEmpty();
    QString status = QStringLiteral("Otázok: %1").arg(m_model->rowCount());
    if (incomplete > 0)
        status += QStringLiteral(", neúplných: %1 (vyznačené červenou, hra ich preskočí)")
                      .arg(incomplete);
    m_status->setText(status);
}

// The checks run from the cheapest to the file itself, and each early return leaves the file
// untouched and the set still modified. Only the end of the method records success.
bool QuestionEditorDialog::save()
{
    // A cell still being edited belongs to what is saved: its editor
    // commits when it loses the focus.
    m_table->setFocus();
    const QString name = m_name->text();
    if (name.trimmed().isEmpty()) {
        MessageBox::error(this, QStringLiteral("Zadajte názov okruhu otázok."));
        return false;
    }
    if (m_file->text().isEmpty()) {
        MessageBox::error(this, QStringLiteral("Zadajte názov súboru."));
        return false;
    }
    const QList<QuestionEntry> &questions = m_model->questions();
    if (questions.isEmpty()) {
        MessageBox::error(this, QStringLiteral("Okruh nemá ani jednu otázku."));
        return false;
    }
    QStringList gaps;
    int incomplete = 0;
    for (int r = 0; r < questions.size(); ++r) {
        const QStringList missing = m_model->gaps(r);
        if (missing.isEmpty())
            continue;
        // Names at most ten incomplete questions so that the message stays readable, but goes on
        // counting: 13 of them give ten lines and "… a ďalšie (3)".
        if (++incomplete <= 10)
            gaps << QStringLiteral("otázka %1: %2")
                        .arg(r + 1)
                        .arg(missing.join(QStringLiteral(", ")));
    }
    if (incomplete > 10)
        gaps << QStringLiteral("… a ďalšie (%1)").arg(incomplete - 10);
    // choose() gives the index of the chosen button, so anything but 0, the button that goes
    // ahead, returns to editing.
    if (!gaps.isEmpty() &&
        MessageBox::choose(
            this,
            QStringLiteral("Tieto otázky nie sú úplné, hra ich preskočí:\n\n") +
                gaps.join(QLatin1Char('\n')) + QStringLiteral("\n\nUložiť okruh aj tak?"),
            {QStringLiteral("Uložiť aj tak"), QStringLiteral("Späť k úpravám")}, 1) != 0)
        return false;

    // The whole content is built and its size checked before the file is looked at, so a set that
    // is too large never touches the disk.
    const QByteArray bytes = QuestionSetFile::bytes(name, questions);
    if (const QString refusal = QuestionSetFile::sizeRefusal(bytes); !refusal.isEmpty()) {
        MessageBox::error(this, refusal);
        return false;
    }
    const QString path = filePath();
    const QString shown = QuestionSetFile::fileName(m_file->text());
    const SafeFile::Kind kind = SafeFile::kindOf(path);
    // Only a free name or a file of the kind OwnFile may be written; any other kind is refused
    // with its description and cannot be confirmed away.
    if (kind != SafeFile::Kind::Missing && kind != SafeFile::Kind::OwnFile) {
        MessageBox::error(
            this,
            QStringLiteral("Súbor %1 nemožno nahradiť: %2").arg(shown, SafeFile::describe(kind)));
        return false;
    }
    const bool exists = kind == SafeFile::Kind::OwnFile;
    // Asks once per path: after a successful save the same file is replaced without a question,
    // while a changed file name or a newly loaded set makes it ask again.
    if (exists && path != m_confirmed &&
        MessageBox::choose(this,
                           QStringLiteral("Súbor %1 už existuje. Chcete ho nahradiť?").arg(shown),
                           {QStringLiteral("Nahradiť"), QStringLiteral("Nie")}, 1) != 0)
        return false;
    // Both calls report failure as a text and success as an empty string. A new file goes through
    // writeNew(), so replace() is reached only for a file found above and agreed to.
    const QString error =
        exists ? QuestionSetFile::replace(path, bytes) : QuestionSetFile::writeNew(path, bytes);
    if (!error.isEmpty()) {
        MessageBox::error(this, error);
        return false;
    }
    // Reached only after a successful write. Clearing the flags earlier would let reject() close
    // the dialog without asking after a failed save.
    m_confirmed = path;
    m_model->setUnmodified();
    m_nameModified = false;
    m_status->setText(QStringLiteral("Uložené do súboru %1.").arg(shown));
    setWindowTitle(QStringLiteral("Okruh otázok – ") + shown);
    Q_EMIT saved(path);
    return true;
}

// Overrides the dialog's own reject() so that unsaved changes are asked about first; the close
// button is connected here too.
void QuestionEditorDialog::reject()
{
    if (m_model->isModified() || m_nameModified) {
        const int answer = MessageBox::choose(
            this, QStringLiteral("Okruh otázok má neuložené zmeny. Uložiť ich?"),
            {QStringLiteral("Uložiť"), QStringLiteral("Neukladať"), QStringLiteral("Zrušiť")}, 2);
        // Stays open on cancel, 2, and also when saving was chosen but save() returned false, so
        // the changes are not lost. Choosing 1 drops them and closes.
        if (answer == 2 || (answer == 0 && !save()))
            return;
    }
    QDialog::reject();
}
