#pragma once
// A run's orders read a part at a time. One read of every order of a long run holds all their rows
// at once, twice over (the recordset's copy and the ODBC driver's), so what the run holds would grow
// with it; a part's read holds at most kOrdersPerRead orders' rows.
#include "Platform/Afx/String.h"

#include <cstddef>
#include <vector>

constexpr size_t kOrdersPerRead = 500;

// The order numbers of a comma-separated list (blanks around a number allowed), each once, lowest
// first, joined by commas in parts of at most perPart. None when an item is not a whole number, an
// empty item included, or when perPart is 0.
std::vector<CString> OrderIdParts(const CString& orderIds, size_t perPart = kOrdersPerRead);
