/*
 * Holds the table of question sets and empties its slots.
 */
#include "questions/pquestion.h"

QuestionSets QuestionArray;

void ClearQuestionArray()
{
    QuestionArray.fill(pQuestion());
}
