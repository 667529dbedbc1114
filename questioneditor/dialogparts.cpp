/*
 * Lays out the file name row around the caller's edit, whose validator limits typing to 60 ASCII
 * letters, digits, underscores and hyphens.
 */
#include "questioneditor/dialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

QHBoxLayout *fileNameRow(QWidget *parent, QLineEdit *base)
{
    base->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_-]{1,60}")), base));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("question_"), parent));
    row->addWidget(base, 1);
    row->addWidget(new QLabel(QStringLiteral(".csv"), parent));
    return row;
}
