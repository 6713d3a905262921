#pragma once
// The rows of a run log's list widget as a person sees them: its window shown and the rows brought
// up to the log's lines (a log list box feeds no hidden widget, and a shown one at intervals).
#include "Common/Ui/LogListBox.h"

#include <QListWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace vqtest {

inline std::vector<std::string> RunListRows(QListWidget* list) {
    if (!list->isVisible())
        list->window()->show();
    CLogListBox::CatchUpNow(list);
    std::vector<std::string> rows;
    for (int row = 0; row < list->count(); ++row)
        rows.push_back(list->item(row)->text().toStdString());
    return rows;
}

} // namespace vqtest
