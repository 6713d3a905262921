/*
 * Sets up and fills a report list in which each row is inserted at its task's index in the
 * options, so that row and task numbers correspond. The columns have to be set up before the rows
 * are filled, because the texts are placed by column number.
 */
#include "Automation/TaskListColumns.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskDescription.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/WinUser.h"

namespace {
constexpr int kDefaultColumnWidth = 12;
}

void InitTaskListColumns(CListCtrl& list) {
    CRect client;
    list.GetClientRect(&client);
    // A client width of 312 gives each text column (312 - 12) / 3 = 100.
    const int third = (client.Width() - kDefaultColumnWidth) / 3;
    list.InsertColumn(TaskColumnDefault, "Def.", LVCFMT_LEFT, kDefaultColumnWidth);
    list.InsertColumn(TaskColumnName, "Name", LVCFMT_LEFT, third);
    list.InsertColumn(TaskColumnActions, "Actions", LVCFMT_LEFT, third);
    list.InsertColumn(TaskColumnWhen, "When to run", LVCFMT_LEFT, third);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

void FillTaskListRows(CListCtrl& list, const CScheduleOptions& options) {
    list.DeleteAllItems();
    for (int task = 0; task < options.m_nTaskCount; ++task) {
        const auto texts = DescribeTask(options, task);
        const int row = list.InsertItem(task, texts[0]);
        // Column 0 got its text from InsertItem, so the loop starts at 1.
        for (int column = 1; column < static_cast<int>(texts.size()); ++column)
            list.SetItemText(row, column, texts[column]);
    }
    for (int column = TaskColumnDefault; column <= TaskColumnWhen; ++column)
        list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}

int GetSelectedTaskRow(const CListCtrl& list) {
    return list.GetNextItem(-1, LVNI_SELECTED);
}

void SelectTaskRow(CListCtrl& list, int row) {
    if (row < 0 || row >= list.GetItemCount())
        return;
    // The second argument is the mask: only these two state bits of the row are touched.
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(row);
}
