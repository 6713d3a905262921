#pragma once
// The search of CB_FINDSTRING and LB_FINDSTRING, shared by the combo and list boxes.
#include "Platform/Afx/String.h"

#include <QString>

#include <functional>

// Looks from the item after start (from the first when start is -1 or past the end) round to
// start, ignoring case, for an item that begins with the text, or equals it when exact; -1 when
// none does.
int FindItemText(int count, int start, const CString& text, bool exact,
                 const std::function<QString(int index)>& itemText);
