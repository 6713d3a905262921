#pragma once
// What the two move-orders windows offer: the sites an order can be moved to, and the ages of the
// automatic move with the codes the orders window stores for them.
#include "Platform/Afx/String.h"

// The sub-folders of "websites" under the data folder, without the current site (names compared
// exactly). selected: the row named target, else 0; -1 when no site is offered. False when the
// folder cannot be listed.
bool ListMoveTargetSites(const CString& dataFolder, const CString& currentSite, const CString& target,
                         CStringArray& sites, int& selected);

inline constexpr int kMoveAgeChoiceCount = 7;
// The age choice (0 a week ... 6 a year) of a stored code; a code no choice has gives 0.
int MoveAgeChoiceFromCode(long code);
// The stored code of an age choice; a choice outside the list gives 35 (60 days).
long MoveAgeCodeFromChoice(int choice);
// The age a stored code stands for in words ("a week", "6 months"); a code no choice has gives
// the first choice's.
CString MoveAgeText(long code);
