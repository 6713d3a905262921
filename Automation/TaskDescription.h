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

// What a scheduler without a window tells whoever started it: its tasks, whether it is paused and
// when the next run is (the engine's status line), or how to add a task when there is none.
CStringArray DescribeScheduleState(const CScheduleOptions& options, const CString& statusText);
