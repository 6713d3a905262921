#pragma once
// The four texts by which the task lists show a task: the default mark, the name, its actions and
// when it runs. The options page and the "Run Now" picker show the same rows.
#include "Platform/Afx/String.h"

#include <array>

class CScheduleOptions;

enum TaskListColumn { TaskColumnDefault, TaskColumnName, TaskColumnActions, TaskColumnWhen };

// Appends ", " and the text; without the ", " while the list is empty.
void AppendListText(CString& list, const CString& text);

std::array<CString, 4> DescribeTask(const CScheduleOptions& options, int index);
