#include "app/tbform.h"

#include "app/pages/pagekit.h"
#include "station/station.h"

#include <QLabel>
#include <QPalette>

void TbForm::buildSessionWarning()
{
    // Under the start button, across the form: the operator looks here before
    // every game, and a fault of the session file must not wait for the
    // tools page.
    SessionWarning = new QLabel(Panel4);
    SessionWarning->setObjectName(QStringLiteral("SessionWarning"));
    SessionWarning->setWordWrap(true);
    SessionWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = SessionWarning->font();
    font.setPixelSize(px(16));
    font.setBold(true);
    SessionWarning->setFont(font);
    QPalette palette = SessionWarning->palette();
    palette.setColor(QPalette::WindowText, QColor(0xF2, 0x00, 0x00));
    SessionWarning->setPalette(palette);
    m_kit->place(SessionWarning, 100, 514, 954, 86,
                 Anchors::Edges(Anchors::Left) | Anchors::Right | Anchors::Top);
    SessionWarning->hide();
    connect(m_station, &Station::journalProblemChanged, this, &TbForm::ShowJournalProblem);
}

void TbForm::ShowJournalProblem(const QString &problem)
{
    SessionWarning->setText(problem);
    SessionWarning->setToolTip(problem);
    SessionWarning->setVisible(!problem.isEmpty());
}
