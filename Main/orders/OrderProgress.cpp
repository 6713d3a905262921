/*
 * Counts the distinct orders a step passes and shows the count in the window or the run log. Order
 * advances it and Finish closes it; ForgetOrdersMet may come between them, after which an order
 * met earlier would count again.
 */
#include "Main/orders/OrderProgress.h"

#include "Common/Settings/LogFile.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"

namespace {

constexpr long kLogEvery = 10;

} // namespace

COrderProgress::COrderProgress(CWendleOrdersDlg& window, long total) : m_Window(window), m_nTotal(total) {}

void COrderProgress::Order(long orderSeq) {
    if (!m_Seen.insert(orderSeq).second)
        return;
    ++m_nCount;
    if (m_Window.HasWindowWork()) {
        CString text;
        text.Format("Processing %ld of %ld", m_nCount, m_nTotal);
        m_Window.GetWindowSide()->SetStatusText(text);
        m_Window.GetWindowSide()->MoveDocumentProgress(m_nCount, m_nTotal);
        return;
    }
    // With a total of 25 this logs 1, 10, 20 and 25. If only 23 orders turn up, m_nLogged is still
    // 20 and Finish logs 23.
    if (m_nCount == 1 || m_nCount % kLogEvery == 0 || m_nCount == m_nTotal)
        Log(m_nCount);
}

void COrderProgress::Finish() {
    // The rows ticked may be lines, more than the orders met: what is left is the printing.
    if (m_Window.HasWindowWork())
        m_Window.GetWindowSide()->MoveDocumentProgress(m_nTotal, m_nTotal);
    else if (m_nCount > m_nLogged)
        Log(m_nCount);
}

void COrderProgress::ForgetOrdersMet() {
    m_Seen.clear();
}

void COrderProgress::Log(long count) {
    CString text;
    text.Format("Processing %ld of %ld", count, m_nTotal);
    g_Log.AddLine(text);
    m_nLogged = count;
}
