#pragma once
// After an order took products to their out-of-stock level: the question, and on Yes the product
// manager over exactly those products, where the user can see and restock them.
#include "Platform/Afx/String.h"

class CWnd;

// productIds: the products' numbers joined by commas, as the stock control gives them; nothing is
// asked for an empty list. caption: the asking window's. True when the manager was opened.
bool OfferOutOfStockProducts(const CString& productIds, CWnd* parent, const CString& caption);
