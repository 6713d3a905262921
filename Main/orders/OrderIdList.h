#pragma once
// The order id list in which the actions, the document engine and the import run pass a set of
// orders: nOrderSeq values joined by single commas ("12,15,7"). It goes into SQL as it is, so a
// list is checked before any statement is built from it.
#include "Platform/Afx/String.h"

// Whole numbers (a minus sign allowed before the digits) joined by single commas, nothing else:
// no blanks, no empty item, no leading or trailing comma. An empty text is not a list.
bool IsOrderIdList(const CString& ids);

// " [TOrder].[nOrderSeq] IN (%s)"
CString OrderCondition(const CString& ids);
