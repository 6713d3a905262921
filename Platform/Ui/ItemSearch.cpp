/*
 * Searches the items of a box in a circle, reading their texts through a callback so that it needs
 * no particular widget.
 */
#include "Platform/Ui/ItemSearch.h"

#include "Platform/Ui/QtText.h"

int FindItemText(int count, int start, const CString& text, bool exact,
                 const std::function<QString(int index)>& itemText) {
    QString wanted = ToQt(text);
    // With count 5 and start 3 the order is 4, 0, 1, 2, 3; with start 4, first is 5 and the modulo
    // wraps it to 0.
    int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        int index = (first + step) % count;
        QString item = itemText(index);
        if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0
                  : item.startsWith(wanted, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}
