#pragma once
// The task list of the options page and of the "Run Now" picker: the same columns and rows.
class CListCtrl;
class CScheduleOptions;

// "Def." and three text columns sharing the rest of the width; whole rows are selected.
void InitTaskListColumns(CListCtrl& list);
// One row per task, in table order, with the texts of DescribeTask; each column then as wide as
// its header and its longest text (the list scrolls sideways when they need more room).
void FillTaskListRows(CListCtrl& list, const CScheduleOptions& options);
// The selected row, or -1.
int GetSelectedTaskRow(const CListCtrl& list);
// Selects and focuses the row (nothing for -1 or a row that is not there).
void SelectTaskRow(CListCtrl& list, int row);
