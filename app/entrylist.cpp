#include "app/entrylist.h"

#include <QComboBox>

void UpdateEntryList(QComboBox *box)
{
    const QString text = box->currentText();
    bool found = false;
    int empty = -1;
    const int n = box->count();
    for (int i = 0; i < n; ++i) {
        const QString entry = box->itemText(i);
        if (entry == text)
            found = true;
        if (entry.isEmpty())
            empty = i;
    }
    if (empty >= 0)
        box->removeItem(empty);
    if (!found)
        box->insertItem(0, text);
    // Removing or inserting entries may move the current item; the typed text
    // stays what it was.
    if (box->currentText() != text)
        box->setEditText(text);
}
