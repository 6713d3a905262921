/*
 * Evaluates texts that hold tokens, with a database on which the queries inside such a text run.
 * The FormatValueList overloads look for a token themselves, while FormatExpression decodes one
 * found earlier; both ways meet in Evaluate. Evaluate builds a context, passes text and token to
 * EvaluateValueToken and logs a text that was evaluated only in part.
 */
#include "Common/Orders/DBAccessUI.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"

#include <vector>

namespace {

constexpr const char* kDBAccessUITitle = "Database UI Error";

// The context's runQuery keeps a reference to the database, so the context must not outlive it.
// Evaluate uses it only within its own call.
ValueTokenContext MakeContext(CDBAccess& database, const CString& currencySymbol, int decimals) {
    ValueTokenContext context;
    context.currencySymbol = currencySymbol;
    context.decimals = decimals;
    context.monthFirst = GetDateOrderCode() == 1;
    // Query errors are part of the language: the value is then empty and nothing is reported.
    context.runQuery = [&database](const CString& sql, const std::vector<CRecordset::Cell>& parameters) {
        CString value;
        // Emptied here so that a failed query gives an empty text whatever the call left in value.
        if (!database.QueryValue(sql, parameters, value, true))
            value.Empty();
        return value;
    };
    return context;
}

CString Evaluate(CDBAccess& database, const ValueText& text, ValueToken token, const CString& currencySymbol,
                 int decimals, double& value) {
    // Set before the run: if that ends before the assignment below, the caller gets the text back
    // as it was written.
    CString result = text.text;
    RunReported(kDBAccessUITitle, [&] {
        SetErrorStep(-190);
        ValueTokenWork work;
        ValueTokenContext context = MakeContext(database, currencySymbol, decimals);
        // The context only points at work, which is declared before it and so outlives it. After
        // the evaluation, limit holds the reason for stopping early, or null.
        context.work = &work;
        result = EvaluateValueToken(text, token, context, value);
        if (work.limit) {
            CString line;
            line.Format("The value text \"%s\" was evaluated only in part: %s", CutText(text.text, 80),
                        work.limit);
            g_Log.AddLine(line);
            g_Log.WriteFileLine(line, true);
        }
    });
    return result;
}

} // namespace

CDBAccessUI::CDBAccessUI(bool quiet, const CString& connect) : CDBAccess(quiet, connect, true) {
    RunReported(kDBAccessUITitle, [&] {
        SetErrorStep(0);
        CountryCodeList();
    });
}

CDBAccessUI::~CDBAccessUI() {
    SetErrorStep(-1);
}

CString FormatValueList(CDBAccess& database, const CString& text, const CString& currencySymbol, int decimals,
                        double& value) {
    return FormatValueList(database, ValueText(text), currencySymbol, decimals, value);
}

CString FormatValueList(CDBAccess& database, const ValueText& text, const CString& currencySymbol,
                        int decimals, double& value) {
    ValueToken token = FindValueToken(text.text);
    // Leaves before a context is built, so plain text reads no date setting and sets no error
    // step.
    if (!token.Found())
        return text.text;
    return Evaluate(database, text, token, currencySymbol, decimals, value);
}

CString FormatExpression(CDBAccess& database, const CString& text, long tokenCode,
                         const CString& currencySymbol, int decimals, double& value) {
    return Evaluate(database, ValueText(text), DecodeTokenCode(tokenCode), currencySymbol, decimals, value);
}
