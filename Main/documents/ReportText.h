#pragma once
// Filling report templates: each macro of the text replaced in one pass from left to right, so a
// value is never searched again and data that looks like a macro stays as it is.
#include "Platform/Afx/String.h"

#include <utility>
#include <vector>

using MacroValues = std::vector<std::pair<CString, CString>>;

// Every occurrence of each name by its value; where two names start at the same place, the
// earlier one in the list wins.
void ReplaceMacrosOnce(CString& text, const MacroValues& values);

// The value escaped for HTML.
CString HtmlText(const CString& value);
