#pragma once
// Completing the sales of shipped orders on their marketplace before the orders are marked shipped:
// every eBay line of the orders is reported shipped with its courier, tracking number and, when
// the shipping comments are on, the next positive feedback comment in turn.
#include "Platform/Afx/String.h"

class CDBAccess;
class CWendleOrdersDlg;

class CRemoteProcess {
public:
    // Send results of one line besides the client's own.
    static constexpr int kNoCourier = 52;
    // The line failed inside this step (reported in the common way).
    static constexpr int kFailed = -1;

    explicit CRemoteProcess(CWendleOrdersDlg& window) : m_window(window) {}

    // orderIds: the comma-separated nOrderSeq values of the orders being shipped. On return it holds
    // the nOrderSeq of every kept line ("%ld", "," between), so an eBay line that failed drops out;
    // false when a line failed. In an unattended run the lines go to the run's own log; otherwise
    // they are captured and shown in the results window when the last eBay line failed.
    bool MarkOrdersShipped(CDBAccess& database, CString& orderIds);
    int MarkEbayItemShipped(const CString& connection, const CString& itemId, const CString& transactionId,
                            const CString& courier, const CString& trackingId, const CString& buyerId);

private:
    CWendleOrdersDlg& m_window;
};
