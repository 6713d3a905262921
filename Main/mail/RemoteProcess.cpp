/*
 * Reports the eBay lines among a set of orders as shipped and narrows the caller's list to the
 * lines that may go on. MarkOrdersShipped walks the order records, hands connected eBay lines to
 * MarkEbayItemShipped and sorts the lines into kept and failed by the code it returns. Both write
 * to g_Log, which a capture redirects while the run has a window.
 */
#include "Main/mail/RemoteProcess.h"

#include "Common/Database/AllData.h"
#include "Common/Database/DBAccess.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/mail/EbayShippingClient.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <optional>

namespace {
const ErrorTitle kRemoteProcessTitle("Remote Process Orders Error");
constexpr int kEbayOrderType = 1;
} // namespace

bool CRemoteProcess::MarkOrdersShipped(CDBAccess& database, CString& orderIds) {
    long marked = 0;
    long failed = 0;
    bool result = true;
    int lastSendResult = 0;
    CString kept;

    // Nobody answers a window in an unattended run: its lines belong in the run's own log.
    std::optional<CResultsCapture> capture;
    if (m_window.HasWindowWork())
        capture.emplace();

    RunReported(kRemoteProcessTitle, [&] {
        SetErrorStep(1);
        CAllData rs(&database.GetDatabase());
        rs.m_strFilter.Format(" [TOrder].[nOrderSeq] IN (%s)", orderIds);
        SetErrorStep(2);
        if (rs.Open()) {
            for (; !rs.IsEOF(); rs.MoveNext()) {
                SetErrorStep(3);
                // Lines without a connection or from another sales source need no report, so they
                // stay kept.
                bool keep = true;
                if (rs.m_nConnectID > 0) {
                    const CString connection = GetConnectionName(rs.m_nConnectID);
                    CString courier = rs.m_sCourier;
                    // If the default is empty too, an eBay line comes back as kNoCourier and drops
                    // out.
                    if (courier.IsEmpty())
                        courier = g_sDefaultCourier;
                    if (FindOrderTypeIndex(rs.m_sSalesSource) == kEbayOrderType) {
                        lastSendResult =
                            MarkEbayItemShipped(connection, rs.m_sItemID, rs.m_sTransactionID, courier,
                                                rs.m_sTrackingID, rs.m_Invoice.m_sBuyerID);
                        keep = lastSendResult == CEbayShippingClient::kMarked;
                    }
                }
                if (keep) {
                    ++marked;
                    if (!kept.IsEmpty())
                        kept += ",";
                    // With 7 and 9 kept and 8 failed this builds "7,9"; with no line kept it stays
                    // empty.
                    kept.AppendFormat("%ld", rs.m_nOrderSeq);
                } else {
                    ++failed;
                    result = false;
                }
            }
            rs.Close();
        }
        CString summary;
        summary.Format("%ld orders marked as shipped", marked);
        if (failed > 0)
            summary.AppendFormat(". %ld orders failed to ship.", failed);
        g_Log.AddLine(summary);
        // Holds the code of the latest eBay line only, and is still 0 when there was none.
        if (lastSendResult != 0 && capture)
            capture->ShowResults("Remote file retrieval results");
    });

    // Ending the capture here gives the run its own log back, and adds any lines ShowResults held
    // over, before the caller goes on.
    capture.reset();
    orderIds = kept;
    return result;
}

int CRemoteProcess::MarkEbayItemShipped(const CString& connection, const CString& itemId,
                                        const CString& transactionId, const CString& courier,
                                        const CString& trackingId, const CString& buyerId) {
    // Starts as a failure, so a step that breaks off before the assignment below is not taken for
    // a sent line.
    int result = kFailed;
    RunReported(kRemoteProcessTitle, [&] {
        SetErrorStep(10);
        if (courier.IsEmpty()) {
            CString line;
            line.Format("A courier has not been defined for Item %s", itemId);
            g_Log.AddLine(line);
            result = kNoCourier;
            return;
        }
        std::unique_ptr<CEbayShippingClient> client = MakeEbayShippingClient(connection);
        if (!client) {
            g_Log.AddLine("Ebay: the eBay channel is not available");
            result = CEbayShippingClient::kNoReply;
            return;
        }
        SetErrorStep(11);
        // Fetched after the two checks, so a line turned away there does not use up a comment.
        const CString comment = m_window.GetNextShippingComment();
        SetErrorStep(12);
        result = client->CompleteSale(itemId, transactionId, courier, trackingId, comment, buyerId);
    });
    return result;
}
