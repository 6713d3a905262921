#pragma once
// What the orders window's options sheet hands its display and other pages and takes back from
// them after OK, with the registry values that are written at once rather than by the next
// settings save.
#include "Main/orders/OrderDocumentOptions.h"
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/OrderWindowSettings.h"

// The display page's values: the list's, the documents' two line choices and the process-wide
// selection colour and sort case.
CDisplayOptionValues DisplayPageValues(const COrderListSettings& list,
                                       const COrderDocumentOptions& documents);
// Takes the page's values back. Returns whether the order list must be filled again (a value it
// is filled by changed). Writes "SetCheckWhenSelect", and the list font under "\OrderViews" when
// its name or size changed.
bool TakeDisplayPageValues(const CDisplayOptionValues& values, COrderListSettings& list,
                           COrderDocumentOptions& documents);

COtherOptionValues OtherPageValues(const COrderOtherSettings& other);
// Takes the page's values back and writes the six the page owns; the stock-on-delete and
// stock-on-paid choices wait for the next settings save.
void TakeOtherPageValues(const COtherOptionValues& values, COrderOtherSettings& other);
