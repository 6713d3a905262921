/*
 * Turns amounts and whole numbers into display text, using the currency symbol the formatter
 * holds. The work runs inside RunReported with a step number set first, and the formatting
 * functions return empty text when it yields false.
 */
#include "Main/orders/CurrencyFormatter.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"

#include <utility>

namespace {
constexpr const char* kCurrencyFormatterTitle = "Fennick Order Order Item Dlg Error";
}

CCurrencyFormatter::CCurrencyFormatter(CString sSymbol) : m_sSymbol(std::move(sSymbol)) {}

CString CCurrencyFormatter::FormatAmount(double dValue, bool bWithSymbol, bool bWeightSuffix) const {
    CString text;
    // Emptying on failure keeps a half-built amount from being returned. For a weight of 2.5
    // without symbol the result is "2.50KG".
    if (!RunReported(kCurrencyFormatterTitle, [&] {
            SetErrorStep(-1);
            if (bWithSymbol)
                text = FormatMoney(dValue, m_sSymbol);
            else
                text.Format("%.02f", dValue);
            if (bWeightSuffix)
                text += "KG";
        }))
        text.Empty();
    return text;
}

CString CCurrencyFormatter::SetSymbol(CString sSymbol) {
    // Copied before the move below replaces the symbol, so the caller can put it back.
    CString previous = m_sSymbol;
    RunReported(kCurrencyFormatterTitle, [&] {
        SetErrorStep(-2);
        m_sSymbol = std::move(sSymbol);
    });
    return previous;
}

CString CCurrencyFormatter::GetSymbol() const {
    return m_sSymbol;
}

CString LongToText(long nValue) {
    CString text;
    if (!RunReported(kCurrencyFormatterTitle, [&] {
            SetErrorStep(-3);
            text.Format("%ld", nValue);
        }))
        text.Empty();
    return text;
}
