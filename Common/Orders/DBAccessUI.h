#pragma once
// The database access object that value formatting runs its embedded queries on, and the entry
// points of the token language (Common/ValueTokens.h) that lists, documents and e-mails use.
#include "Common/Database/DBAccess.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/ValueTokens.h"

class CDBAccessUI : public CDBAccess {
public:
    explicit CDBAccessUI(bool quiet = false, const CString& connect = CString());
    ~CDBAccessUI() override;
};

// Evaluates the tokens of a text written by the user (a template or a setting): the result text,
// and in value its number. A text without a token comes back unchanged with value untouched.
CString FormatValueList(CDBAccess& database, const CString& text, const CString& currencySymbol, int decimals,
                        double& value);
inline CString FormatValueList(CDBAccess& database, const char* text, const CString& currencySymbol,
                               int decimals, double& value) {
    return FormatValueList(database, CString(text), currencySymbol, decimals, value);
}
// The same for a text into which values were substituted: the parts marked as data never run a
// query of their own.
CString FormatValueList(CDBAccess& database, const ValueText& text, const CString& currencySymbol,
                        int decimals, double& value);
// The evaluation starting at the token that ParseFormatToken gave for the text.
CString FormatExpression(CDBAccess& database, const CString& text, long tokenCode,
                         const CString& currencySymbol, int decimals, double& value);
