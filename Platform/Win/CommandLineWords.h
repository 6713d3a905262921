#pragma once
// A command line typed for Windows, split into the words a Windows program would receive, so that
// it can be started directly with separate arguments instead of through a shell.
#include "Platform/Afx/String.h"

#include <vector>

// The first word ends at the next blank or tab, or, when it begins with a double quote, at the
// next double quote (no escapes: a program path cannot hold one). In the other words backslashes
// are literal unless they precede a double quote: 2n of them give n and the quote opens or closes
// a quoted part, 2n+1 give n and a literal quote; "" inside a quoted part is a literal quote.
std::vector<CString> SplitWindowsCommandLine(const CString& commandLine);
