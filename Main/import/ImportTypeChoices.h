#pragma once
// The fixed tables of the import-type windows: the help page of each order type, the file filter
// of its browse dialog, and the kinds of import type a new type can start as.
#include "Platform/Afx/String.h"

// The help page's file name in the program's "Help" folder; empty for an order type without one.
CString ImportTypeHelpPage(int orderType);

// What one choice of the new-type chooser makes: the order type, its display name, the proposed
// name of the type and the native shop format to preselect (0 the standard format).
struct ImportTypeChoice {
    int nOrderType = 0;
    CString sOrderTypeName;
    CString sTypeName;
    int nShopFormat = 0;
};
inline constexpr int kImportTypeChoiceCount = 17;
// A choice outside 0 to 16 (none selected included) gives a plain native file type.
ImportTypeChoice ImportTypeChoiceOf(int choice);

// The choice made last ("DefaultImportType"); 0 when never made.
int ReadDefaultImportType();
void WriteDefaultImportType(int choice);
