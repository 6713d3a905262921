#pragma once
// Fills a document template with the texts of one order. The text is marked byte by byte
// (ValueText): what the user wrote (the template, user macros, company details, settings) is
// template text, what came with the order (customers, notes, lines, products, suppliers) is data.
// Data is never read as a key or a block marker, and in HTML it is escaped once, at the end.
#include "Common/Orders/ValueTokens.h"
#include "Main/documents/OrderSubstRecord.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <vector>

class CDBProductDetails;
class CFNKDAddress;

struct OrderMacroOptions {
    bool html = true;
    long printWidth = 0;
    long printHeight = 0;
    long messageHeight = 0;
    bool inkSaver = false;
    bool quantityHighlight = false;
    CString highlightPattern; // "[%%]" stands for the quantity
    int labelCount = 0;       // address blocks are padded to 8 lines only up to 4 labels a page
    // 0 no reprint mark; 2 the packing list's print status decides; else the invoice's.
    int reprintKind = 0;
    int countryMode = 2;
    int addressBlockWidth = 35; // below 1 counts as 35
    bool euAddressForm = false;
};

// One user text macro with the value its rows give this order.
struct OrderUserMacro {
    CString key;
    long kind = 0; // 0 text, 1 local file, 2 web address
    CString value;
};

// Everything the expansion reads besides the record. A missing function reads nothing: the text
// core runs without a database (its keys then become empty or the blank text).
struct OrderMacroSources {
    CString blankText = "&nbsp;";
    std::vector<OrderUserMacro> userMacros;
    CString blankImagePath; // stands in for a user macro file that is missing
    std::function<bool(const CString& path)> fileExists;
    std::function<CString(const CString& path)> readFile;
    // The company macros of the text replaced (the text holds only keys and separators).
    std::function<CString(const CString& text)> companyMacros;
    std::function<bool(long productSeq, CDBProductDetails& product)> readProduct;
    std::function<bool(const CString& buyerId, CFNKDAddress& supplier)> readSupplier;
    std::function<ValueText(const ValueText& text)> itemsOrderedTable;
    std::function<CString()> reprintText;
    // The print status of the order's document: 1 printed before.
    std::function<long(int reprintKind, long orderSeq)> reprintStatus;
    std::function<CString(const ValueText& text, const CString& currency)> formatValues;
};

// Key matching on a marked text: only occurrences made entirely of template text count.
int FindTemplateKey(const ValueText& text, const CString& key, int start = 0);
bool HasTemplateKey(const ValueText& text, const CString& key);
// Replaces every template occurrence of the key; the value keeps its own marks.
int ReplaceTemplateKey(ValueText& text, const CString& key, const ValueText& value);

// Address lines broken to the width with CutAtWord and joined by the line break; the pieces stay data.
ValueText BuildAddressBlock(const CStringArray& lines, int width, const CString& lineBreak = "<br>");

// The steps of the expansion on a marked text, with what the sources give.
ValueText ExpandOrderMacroText(ValueText text, const OrderSubstRecord& record,
                               const OrderMacroOptions& options, OrderMacroSources& sources);

// The output text: in HTML every data byte of & < > " ' becomes its entity and the pound and euro
// signs become "&pound;" and "&euro;"; plain text comes out as it is.
CString FinishOrderMacroText(const ValueText& text, bool html);

// The expansion for one order of the current site: user macros of TText with their conditions,
// company details, products, suppliers, the item tables and the reprint mark from its database.
// Failures are reported; the text expanded so far comes back.
ValueText ExpandOrderMacros(const ValueText& templateText, const OrderSubstRecord& record,
                            const OrderMacroOptions& options);
CString ExpandOrderMacros(CString templateText, const OrderSubstRecord& record, bool html, long printWidth,
                          long printHeight, long messageHeight, bool inkSaver, bool quantityHighlight,
                          const CString& highlightPattern, int labelCount, int reprintKind, int countryMode,
                          int addressBlockWidth, bool euAddressForm);
