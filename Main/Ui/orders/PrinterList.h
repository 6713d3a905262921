#pragma once
// The printer box of the report option pages.
#include "Platform/Ui/ComboBox.h"

#include <vector>

// Lists the printers and selects the stored one. Exact names only: a stored printer that has gone
// selects the first one.
void FillPrinterList(CComboBox& list, const std::vector<CString>& printers, const CString& stored);
