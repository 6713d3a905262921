/*
 * Puts the stored refund word in place of "Invoice" on a refund order's pages. The constructor
 * reads the word from the registry, and ApplyRefundWording changes a page whose text and marks run
 * in step, one mark for each byte.
 */
#include "Main/documents/RefundOptionsDlg.h"

#include "Common/Settings/RegistryKey.h"

#include <string>

CRefundOptionsDlg::CRefundOptionsDlg(long orderSeq, CWnd*) : m_nOrderSeq(orderSeq) {
    m_strRefundPrint =
        CRegistryKey().ReadString(RegKeyOrderProcessing, "\\RefundOptions", "RefundPrint", "Refund");
    if (m_strRefundPrint.IsEmpty())
        m_strRefundPrint = "Refund";
}

namespace {

void ReplaceEvery(ValueText& page, const CString& from, const CString& to) {
    const std::string source = page.text.GetString();
    const std::string needle = from.GetString();
    std::string text;
    std::string marks;
    size_t done = 0;
    for (size_t at = source.find(needle); at != std::string::npos; at = source.find(needle, done)) {
        text.append(source, done, at - done);
        marks.append(page.fromData, done, at - done);
        text.append(to.GetString());
        // The mark of the first replaced byte is repeated to the word's length, so text and marks
        // stay equally long.
        marks.append(static_cast<size_t>(to.GetLength()), page.fromData[at]);
        done = at + needle.size();
    }
    // Still zero means no match was found, as each match moves it past the needle, which must not
    // be empty.
    if (done == 0)
        return;
    text.append(source, done, std::string::npos);
    marks.append(page.fromData, done, std::string::npos);
    page.text = CString(text);
    page.fromData = marks;
}

} // namespace

void ApplyRefundWording(ValueText& page, const CString& word) {
    for (const char* from : {"INVOICE", "invoice", "Invoice"})
        ReplaceEvery(page, from, word);
}
