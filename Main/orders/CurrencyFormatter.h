#pragma once
// Money and weight texts of order lines: money as FormatMoney writes it ("-£4.17"), a weight or
// plain number with two decimals and "KG" or nothing behind. Read back with StripCurrencySymbol,
// which drops one symbol character only, so a symbol of several characters makes its texts read as 0.
#include "Platform/Afx/String.h"

class CCurrencyFormatter {
public:
    explicit CCurrencyFormatter(CString sSymbol);

    // Money: (value, true, false); weight: (value, false, true); plain number: (value, false, false).
    CString FormatAmount(double dValue, bool bWithSymbol, bool bWeightSuffix) const;
    // Returns the symbol held before.
    CString SetSymbol(CString sSymbol);
    CString GetSymbol() const;

private:
    CString m_sSymbol;
};

// The decimal text of a number ("%ld").
CString LongToText(long nValue);
