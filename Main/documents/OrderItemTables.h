#pragma once
// The two item tables of order documents. Their markup is template text and their cells are data,
// escaped once with the rest of the document.
#include "Common/Orders/ValueTokens.h"
#include "Main/documents/OrderSubstRecord.h"

#include <vector>

class CDBAccess;

// The line broken into pieces of at most width characters, cut back to the last blank when the
// width falls inside a word; trailing blanks dropped. A width below 1 counts as 1.
void BreakAtWidth(const CString& line, int width, CStringArray& pieces);

// One order line as the items-ordered table shows it, with its order's totals.
struct ItemsOrderedLine {
    CString sItemID;
    CString sItemTitle;
    CString sSKU;
    long nQty = 0;
    double dPrice = 0;
    double dTotal = 0;
    double dTotalPnP = 0;
    double dInsurance = 0;
    double dInsuranceTax = 0;
    double dTotalPnPTax = 0;
    double dSubTotalTax = 0;
    double dGrandTotal = 0;
};

// The table from lines already read; the text decides the Code column. Without html, plain text:
// one line a row, the columns aligned with blanks, for plain-text mails.
ValueText BuildItemsOrderedTable(const ValueText& text, const OrderSubstRecord& record,
                                 const CString& blankText, const std::vector<ItemsOrderedLine>& lines,
                                 bool html = true);
// Reads the lines of the record's order (by its key) on the connection; empty when they cannot be read.
ValueText BuildItemsOrderedTable(const ValueText& text, const OrderSubstRecord& record,
                                 const CString& blankText, CDBAccess& database, bool html = true);
ValueText BuildPackingTable(const ValueText& text, const OrderSubstRecord& record, const CString& blankText,
                            bool html = true);
// The line break of a plain text: the text's own ("\r\n" when it has one), else "\n".
CString PlainLineBreak(const ValueText& text);
