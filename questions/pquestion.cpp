/*
 * Closes the gap a removed question set leaves in the slot table.
 */
#include "questions/pquestion.h"

bool RemoveQuestionSet(QuestionSets &sets, int slot)
{
    if (slot < 0 || slot >= QuestionSlotCount || !sets[slot].Loaded)
        return false;
    for (int k = slot; k + 1 < QuestionSlotCount; ++k) {
        sets[k] = std::move(sets[k + 1]);
        if (sets[k].Loaded)
            sets[k].Tag = k;
    }
    // For slot 99 the loop does nothing and this line alone empties it.
    sets[QuestionSlotCount - 1] = pQuestion();
    return true;
}
