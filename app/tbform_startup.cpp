#include "app/tbform.h"

#include <QLabel>
#include <QTimer>

void TbForm::InitTimerTimer(QObject *)
{
    InitTimer->stop();
    c1 = PanelColor(AnswerPanelA);
    c2 = PanelColor(AnswerPanelB);
    c3 = PanelColor(AnswerPanelC);
    c4 = PanelColor(AnswerPanelD);
    cBack = PanelColor(TextPanel);
    ScanPorts();
    BeginJournal();
    ScanQuestionFiles();
}
