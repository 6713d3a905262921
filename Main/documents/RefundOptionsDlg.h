#pragma once
// The refund options of the order program as documents need them: only the word that stands for
// "Invoice" on a refund order's pages. The options window itself is never shown here.
#include "Common/Orders/ValueTokens.h"
#include "Platform/Afx/String.h"

class CWnd;

// Headless: only the stored options; no window is made.
class CRefundOptionsDlg {
public:
    // Reads "RefundPrint" under "\RefundOptions"; absent or empty gives "Refund".
    CRefundOptionsDlg(long orderSeq, CWnd* parent);

    long m_nOrderSeq;
    CString m_strRefundPrint;
};

// Every "INVOICE", then every "invoice", then every "Invoice" of the page becomes the word, each
// pass over the text the previous pass left; a pass does not search what it inserted. The word
// keeps the marks of the text it replaces, so a word replacing order data is still escaped.
void ApplyRefundWording(ValueText& page, const CString& word);
