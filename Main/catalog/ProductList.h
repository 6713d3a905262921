#pragma once
// Lists of product numbers as the windows and the import hand them on: numbers joined by commas,
// sometimes with a comma in front. They reach SQL rebuilt from the numbers, never as given.
#include "Platform/Afx/String.h"

#include <vector>

// False when an item is not a whole number; empty items are skipped.
bool ReadProductList(const CString& list, std::vector<long>& numbers);
// "<column> in (...)" for the numbers, empty for none.
CString ProductListCondition(const char* column, const std::vector<long>& numbers);
// Adds the numbers of items (a list) that list lacks, each once.
CString MergeProductList(const CString& list, const CString& items);
// What the bulk product windows say they will change: "All Products will be updated" for an empty
// list, else "%ld Product%s will be updated" with the number of items.
CString ProductsToUpdateText(const CString& list);
