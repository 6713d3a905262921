/*
 * Reads and writes the shipping columns of one order's TOrder row, ships an order through the
 * window's own ship action, and remembers a postal service in the registry. Load and Save work on
 * a connection the caller passes in, while MarkShipped opens its own. MarkShipped takes no result
 * from the action, so it learns the outcome by comparing the order's status before and after.
 * Nothing is kept between calls.
 */
#include "Main/orders/OrderShippingDetails.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <vector>

namespace {

constexpr char kDetailsSubkey[] = "\\LastOrderLineDetails";
constexpr char kLastPostageType[] = "LastPostageType";
constexpr char kDefaultPostageType[] = "RoyalMail First Class";

// Shipped status and dispatch date; false when the order cannot be read.
bool ReadShippedState(CDBAccess& database, long orderSeq, long& status, CString& dispatchDate) {
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound(
            "SELECT [nShippedStatus], [sDispatchDate] FROM [TOrder] WHERE [nOrderSeq] = ?",
            {static_cast<long long>(orderSeq)}, rows) ||
        rows.empty() || rows.front().GetSize() < 2)
        return false;
    status = atol(rows.front()[0]);
    dispatchDate = rows.front()[1];
    return true;
}

} // namespace

bool COrderShippingDetails::Load(CDBAccess& database, long orderSeq, OrderShippingTexts& texts) {
    if (!database.IsOpen())
        return false;
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound(
            "SELECT [sPostalService], [sShippingInstructions], [sCourier], [sTrackingID], "
            "[sTrackingInfo], [sDispatchDate], [sSalesNum] FROM [TOrder] WHERE "
            "[nOrderSeq] = ?",
            {static_cast<long long>(orderSeq)}, rows) ||
        rows.empty() || rows.front().GetSize() < 7)
        return false;
    // The cells are read by position, so the SELECT list, these indexes and the size check of 7
    // must change together.
    const CStringArray& row = rows.front();
    texts.sPostalService = row[0];
    texts.sShippingInstructions = row[1];
    texts.sCourier = row[2];
    texts.sTrackingID = row[3];
    texts.sTrackingInfo = row[4];
    texts.sDispatchDate = row[5];
    texts.sSalesNum = row[6];
    return true;
}

bool COrderShippingDetails::Save(CDBAccess& database, long orderSeq, const OrderShippingTexts& texts,
                                 const CString* dispatchDate) {
    if (!database.IsOpen())
        return false;
    CDatabase& connection = database.GetDatabase();
    if (!connection.BeginWriteTrans())
        return false;
    bool written = database.ExecuteBound(
        "UPDATE [TOrder] SET [sShippingInstructions] = ?, [sPostalService] = ?, [sCourier] = ?, "
        "[sTrackingID] = ?, [sTrackingInfo] = ? WHERE [nOrderSeq] = ?",
        {texts.sShippingInstructions.str(), texts.sPostalService.str(), texts.sCourier.str(),
         texts.sTrackingID.str(), texts.sTrackingInfo.str(), static_cast<long long>(orderSeq)});
    // A null pointer leaves the stored date alone, while a pointer to an empty string overwrites
    // it with empty text. A failure here also takes back the five texts, as both statements share
    // the transaction.
    if (written && dispatchDate)
        written = database.ExecuteBound("UPDATE [TOrder] SET [sDispatchDate] = ? WHERE [nOrderSeq] = ?",
                                        {dispatchDate->str(), static_cast<long long>(orderSeq)});
    if (!written || !connection.CommitTrans()) {
        // A failed commit may or may not leave the transaction open, so the rollback depends on
        // what the connection reports.
        if (connection.IsTransactionPending())
            connection.Rollback();
        return false;
    }
    return true;
}

CString COrderShippingDetails::MarkShipped(CWendleOrdersDlg& window, long orderSeq) {
    long statusBefore = -1;
    CString dateBefore;
    {
        // The block ends this connection object before the ship action starts; the result is read
        // later through a new one.
        CDBAccess database;
        if (!database.IsOpen() || !ReadShippedState(database, orderSeq, statusBefore, dateBefore))
            return CString();
    }
    CString id;
    id.Format("%ld", orderSeq);
    // The action works on the window's list of ids, so the list is narrowed to this order and put
    // back afterwards. Without that the window would carry on with this single order.
    const CString previousIds = window.GetOrderIdsToProcess();
    window.SetOrderIdsToProcess(id);
    window.AutoMarkShipped(true);
    window.SetOrderIdsToProcess(previousIds);

    // A status going from 0 to 1 returns the stored date; 1 before and after returns empty, even
    // though a date may be stored.
    long statusAfter = -1;
    CString dateAfter;
    CDBAccess database;
    if (!database.IsOpen() || !ReadShippedState(database, orderSeq, statusAfter, dateAfter))
        return CString();
    // The ship statement touches only unshipped orders: a change of status is its mark.
    return statusBefore == 0 && statusAfter == 1 ? dateAfter : CString();
}

CString COrderShippingDetails::DispatchStamp(int year, int month, int day, int hour, int minute) {
    CString stamp;
    // Zero padding gives every part a fixed width: 2024, 3, 7, 9, 5 becomes "2024/03/07 09:05", so
    // four-digit years sort as text in date order.
    stamp.Format("%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
    return stamp;
}

bool COrderShippingDetails::IsInvoiceNumberUsed(CDBAccess& database, const CString& number) {
    return OrdersHoldingNumber(database, number) > 0;
}

CString COrderShippingDetails::LastPostageType() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kDetailsSubkey, kLastPostageType,
                                     kDefaultPostageType);
}

void COrderShippingDetails::StoreLastPostageType(const CString& postalService) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kDetailsSubkey, kLastPostageType, postalService);
}
