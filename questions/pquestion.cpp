#include "questions/pquestion.h"

std::array<pQuestion, QuestionSlotCount> QuestionArray;

void ClearQuestionArray()
{
    QuestionArray.fill(pQuestion());
}
