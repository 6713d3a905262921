#pragma once
// Display names of the order types (VQ_Types.ini in the program folder, section "Import", values
// Type1, Type2, ...; order type n is named by Type<n+1>), their sales channels, the currency
// symbols stored with orders and two small texts of the importers.
#include "Platform/Afx/String.h"

// Filled once from the file, at the first request that finds it empty; a missing file or Type1
// leaves it empty, so that each request looks at the file again. The functions below share it
// between threads; emptying it directly is for a moment when no other thread uses it.
extern CStringArray g_OrderTypeNameList;
// The index FindOrderTypeIndex found last; -1 at first.
extern int g_nLastOrderTypeIndex;

// Empty for a type the file does not name.
CString GetOrderTypeName(int orderType);
// The file dialog's default extension text and filter ("|" between description and pattern) for
// an order type's import file.
void ImportFileFilter(int orderType, CString& defaultExtension, CString& filter);
// The order type of a name, exactly as written (letter case included); -1 when none has it.
int FindOrderTypeIndex(const CString& name);
// The sales channel whose product code column the import looks a product up in
// (0 eBay ... 12 X-Cart); -1 for an order type without one and for a name no type has.
int OrderTypeFromName(const CString& name);

// The symbol stored with orders of a currency code: the pound, dollar or euro sign for GBP, USD,
// CDN, CAD and EUR (any letter case), a symbol given as the code itself, and for any other code
// the code, so that its prices never show in another currency. A single character that is no
// known symbol, and an empty code, give the default symbol; an empty default symbol means
// GetDefaultImportCurrency.
CString GetCurrencySymbol(const CString& code, const CString& defaultSymbol);
// The "DefaultImportCurrency" setting of the order-processing key; the pound sign when unset.
CString GetDefaultImportCurrency();
// The price text trimmed, without its currency symbol: the first character when that is no digit,
// "." or "-", or the one after a leading "-" ("-£4.17" reads as -4.17).
CString StripCurrencySymbol(const CString& price);
// Money as every document, mail and window shows it: the sign, the symbol as it is (a "%" in it is
// no directive), then the amount with two decimals ("-£4.17"). An amount that rounds to zero has no
// sign. StripCurrencySymbol reads it back.
CString FormatMoney(double value, const CString& symbol);
// A VAT rate as a person reads it: "20%", "17.5%", "0%".
CString FormatRate(double rate);
// The text after the first "WHERE " (or, failing that, "where "); the whole text when neither.
CString GetWhereClauseBody(const CString& sql);
