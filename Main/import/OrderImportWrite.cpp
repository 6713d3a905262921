/*
 * Turns the importer's slot arrays for orders, order lines and custom values into statements on
 * TOrder, TOrderLine and TCustomValues. BeginOrderRow finds or numbers the order; a new one inside
 * an open transaction is held in m_heldOrder, and WriteOrderLine then collects its lines there
 * instead of inserting them. FinishOrderRow settles weight, product links, cents and the paid
 * total in memory and inserts lines and row together; an order that is not held is written at once
 * and updated again at the finish. The lines must therefore come between the two calls, and
 * m_arrOrder must still be filled at the second. The writers work in a CWriteScope and return -1
 * on failure, which tells the scope not to keep the work.
 */
#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/OrderImportShared.h"
#include "Main/import/ProductAnswers.h"
#include "Platform/Afx/Time.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Does not look at m_bVerbose, so a refused record leaves its reason in the log even in a quiet
// run.
void LogAlways(const CString& line) {
    g_Log.AddLine(line);
    g_Log.WriteFileLine(line, true);
}

// A slot that must be a whole number and is not: the record is refused with a line that says why.
void ReportNotWholeNumber(const char* record, const CString& key, const char* column, const CString& text) {
    CString line;
    line.Format("%s %s not written: %s must be a whole number, not '%s'", record, key, column, text);
    LogAlways(line);
}

} // namespace

// Accepts an optional sign followed by digits alone, with blanks around them trimmed: " 42 " gives
// 42, while "", "-", "4.0" and "12a" are refused. On false, value keeps what it had, so callers
// must not use it then.
bool ReadWholeNumber(const CString& text, long& value) {
    CString trimmed = text;
    trimmed.Trim();
    const char* start = trimmed.GetString();
    if (*start == '\0')
        return false;
    const char* digits = (*start == '-' || *start == '+') ? start + 1 : start;
    if (*digits == '\0')
        return false;
    // strtoll stops quietly at the first character it cannot use and would read "12a" as 12, so
    // each character is tested first. The cast is needed because isdigit is undefined for negative
    // char values, which bytes of UTF-8 can be.
    for (const char* c = digits; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // look like a failure here.
    errno = 0;
    long long number = std::strtoll(start, nullptr, 10);
    // Where long has 32 bits, 3000000000 passes strtoll but not this range test; without it the
    // cast below would store a different number.
    if (errno != 0 || number < LONG_MIN || number > LONG_MAX)
        return false;
    value = static_cast<long>(number);
    return true;
}

namespace {

// The order slots that go into a statement as numbers, checked before anything is written.
struct OrderNumbers {
    // In a field update a member stays 0 when its slot is empty; that 0 is never stored, because
    // WriteOrderRow leaves out the columns of empty slots.
    long paymentStatus = 0;
    long shippedStatus = 0;
    long invoiceSeq = 0;
    long deliverySeq = 0;
};

// Stops at the first slot that fails and logs it; members read before it are already filled, so
// the result is of use only on true. For a whole row an empty slot is refused as well, since
// ReadWholeNumber takes no empty text.
bool ReadOrderNumbers(const CStringArray& slot, const CString& salesNum, bool fieldUpdate,
                      OrderNumbers& numbers) {
    struct NumberSlot {
        int index;
        const char* column;
        long* value;
    };
    const NumberSlot numberSlots[] = {{kOrderInvoiceSeq, "nInvoiceSeq", &numbers.invoiceSeq},
                                      {kOrderDeliverySeq, "nDeliverySeq", &numbers.deliverySeq},
                                      {kOrderPaymentStatus, "nPaymentStatus", &numbers.paymentStatus},
                                      {kOrderShippedStatus, "nShippedStatus", &numbers.shippedStatus}};
    for (const NumberSlot& number : numberSlots) {
        // A field update leaves an empty one out.
        if (fieldUpdate && slot[number.index].IsEmpty())
            continue;
        if (!ReadWholeNumber(slot[number.index], *number.value)) {
            ReportNotWholeNumber("Order", salesNum, number.column, slot[number.index]);
            return false;
        }
    }
    return true;
}

// The order line's insert; a held order's lines wait with these values.
constexpr const char* kLineInsert =
    "insert into TOrderLine (sItemID,sItemTitle,sSKU,nQty,dPrice,dVAT,dTax,dPnP,dPnPTax,dTotal,"
    "nOrderSeq,nOrderLineSeq,nProductSeq,dWeight,nShipped,sTransID) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The places in its values that the passes over an order's lines read and write.
// SQLite takes at most 999 values in a statement before version 3.32.
constexpr size_t kLinesPerInsert = 50;
// Positions count from 0 in the column order of kLineInsert: sItemTitle is its second column,
// hence 1. WriteOrderLine fills the values in that same order, so a column added or moved there
// must be followed here and in the value list, or the passes would read and change the wrong cell.
enum HeldLineValue : size_t {
    kHeldTitle = 1,
    kHeldSKU = 2,
    kHeldQty = 3,
    kHeldPrice = 4,
    kHeldTax = 6,
    kHeldPnP = 7,
    kHeldPnPTax = 8,
    kHeldTotal = 9,
    kHeldLineSeq = 11,
    kHeldProductSeq = 12,
    kHeldWeight = 13,
};

} // namespace

// The order's own connection name comes first and m_strConnectionRecord stands in when it is
// empty. With neither, the result is -1, which a whole row stores in nConnectID, and
// m_bConnectionStored is left alone.
long COrderImport::ConnectionIdForOrder() {
    CString name = m_arrOrder[kOrderConnectionName];
    if (name.IsEmpty())
        name = m_strConnectionRecord;
    if (name.IsEmpty())
        return -1;
    // Whatever it stores goes with this order's transaction.
    m_bConnectionStored = true;
    return GetConnectionId(m_pDb, name);
}

// Never holds the row. With orderSeq -1 the order is looked up by its sales number; with any other
// value that row is updated without a look-up.
long COrderImport::WriteOrder(bool& ignored, long orderSeq) {
    return FindOrWriteOrder(ignored, orderSeq, false);
}

// Anything still held from an earlier order is dropped first, so its lines cannot be written with
// this one. An order that already exists is not held even inside a transaction: its row is
// updated, or skipped, right away.
long COrderImport::BeginOrderRow(bool& ignored) {
    m_heldOrder = HeldOrder();
    m_bLinesChecked = false;
    // Outside an order a writer commits at once: there is nothing to hold the row for.
    return FindOrWriteOrder(ignored, -1, IsOrderOpen());
}

// Takes one of two ways to the same end. An order that was not held gets a second row update and
// then separate statements for weight, links and paid total over its stored lines; a held one has
// all that worked out in memory by WriteHeldOrder before anything is inserted.
long COrderImport::FinishOrderRow(long orderSeq) {
    // The test for -1 keeps an orderSeq of -1 from matching while no order is held.
    if (m_heldOrder.orderSeq == -1 || m_heldOrder.orderSeq != orderSeq) {
        bool ignored = false;
        // Passing the number makes this a plain update: no look-up, no "ignored" outcome, and the
        // lines written since the beginning are not deleted.
        if (WriteOrder(ignored, orderSeq) == -1)
            return -1;
        UpdateOrderWeight(orderSeq);
        LinkLinesToProducts(orderSeq);
        UpdatePaidTotals(orderSeq);
        return orderSeq;
    }
    // Opened only for the held order; in the branch above each writer opens a scope of its own.
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-3);
        // Nothing on the held path sets this to true again, and UpdateStockForLine does nothing
        // while it is false, so stock has to be moved for the lines before the order is finished.
        m_bOrderAdded = false;
        result = WriteHeldOrder();
    });
    // Reset whether the write gave a number or -1, and only afterwards, since WriteHeldOrder reads
    // it throughout. Lines written later for the same number are then inserted directly.
    m_heldOrder = HeldOrder();
    return scope.Finish(result);
}

// Picks one of four outcomes for an order found by sales number: a new one is inserted or held; a
// new one in an updates-only run fails with -1; an existing one is skipped when neither
// overwriting nor updating; otherwise its row is updated, and an overwrite also deletes its lines.
// A given orderSeq goes straight to the update.
long COrderImport::FindOrWriteOrder(bool& ignored, long orderSeq, bool hold) {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-3);
        m_bOrderAdded = false;
        ignored = false;
        // Cut first and scrambled second, just as WriteOrderRow does for the stored column; in
        // another order the look-up could miss an order that is there.
        const CString salesNum = ScrambledIfAsked(CutText(m_arrOrder[kOrderSalesNum], kShortText));
        // Noted before orderSeq is overwritten by the look-up, because later steps must still tell
        // a number passed in from one found here.
        const bool given = orderSeq != -1;
        bool isNew = false;
        if (!given) {
            orderSeq = FindOrAllocateId("TOrder", "sSalesNum", salesNum, "nOrderSeq", isNew, CString());
            if (orderSeq == -1)
                return;
        }
        CString line;
        // result is still -1, so the caller is told of a failure and the scope does not keep what
        // the look-up did.
        if (!given && isNew && m_bUpdateOrdersOnly) {
            line.Format("Order '%s' does not exist", salesNum);
            g_Log.AddLine(line);
            return;
        }
        // Skipping is not a failure: the stored order's number is returned with ignored set, and
        // the caller has to test that flag to leave the order's lines alone. The count feeds
        // LogOrdersAlreadyStored, which reports even when not verbose.
        if (!given && !isNew && !m_bOverwriteExisting && !m_bUpdateOrdersOnly) {
            if (m_bVerbose) {
                line.Format("Order %s ignored as already exists", salesNum);
                g_Log.AddLine(line);
            }
            ignored = true;
            ++m_nOrdersAlreadyStored;
            result = orderSeq;
            return;
        }
        const bool fieldUpdate = m_bUpdateOrdersOnly;
        result = WriteOrderRow(orderSeq, !given && isNew, fieldUpdate, salesNum, hold && !given && isNew);
        // A given number must stop here: FinishOrderRow passes one after the importer has written
        // the lines, and the delete below would remove them. A field update keeps its lines too.
        if (result == -1 || given || isNew || fieldUpdate)
            return;
        // Overwritten: the importer writes the order's lines afresh.
        if (!m_pDb->ExecuteBound("delete from TOrderLine where nOrderSeq = ?",
                                 {static_cast<long long>(orderSeq)})) {
            // Turns the finished row update into a failure, so that new values are not kept beside
            // the old lines.
            result = -1;
            return;
        }
        if (m_bVerbose) {
            line.Format("Existing order lines removed for %s", salesNum);
            g_Log.AddLine(line);
        }
    });
    return scope.Finish(result);
}

// Gives one total in place of a line for each order, which FindOrWriteOrder logs only when
// verbose. The counter is not reset here, so a second call would report the same orders again.
void COrderImport::LogOrdersAlreadyStored() const {
    if (m_nOrdersAlreadyStored == 0)
        return;
    CString line;
    if (m_nOrdersAlreadyStored == 1)
        line = "1 order was already in the database and was skipped";
    else
        line.Format("%ld orders were already in the database and were skipped", m_nOrdersAlreadyStored);
    g_Log.AddLine(line);
}

// Makes a new order without looking for the sales number, so one that is stored already gets a
// second row. The overwrite and updates-only settings play no part.
long COrderImport::WriteNewOrder() {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-3);
        m_bOrderAdded = false;
        const CString salesNum = ScrambledIfAsked(CutText(m_arrOrder[kOrderSalesNum], kShortText));
        const long orderSeq = AllocateId("TOrder", "nOrderSeq");
        if (orderSeq > 0)
            result = WriteOrderRow(orderSeq, true, false, salesNum);
    });
    return scope.Finish(result);
}

// The insert, the whole-row update or the field update of the order record.
long COrderImport::WriteOrderRow(long orderSeq, bool isNew, bool fieldUpdate, const CString& salesNum,
                                 bool hold, const HeldTotals* held) {
    using Cell = CRecordset::Cell;
    // The steps run in a fixed order: check the numeric slots, get the connection, return early
    // for a row to be held, then do the field update, the insert or the whole-row update. The
    // result is orderSeq, or -1 when a slot is refused or a statement fails. With held set, the
    // insert also takes the totals worked out from the held lines.
    const CStringArray& slot = m_arrOrder;
    auto text = [&](int index, int maxBytes) -> Cell {
        // These four go through ScrambledIfAsked after the cut; the other texts are stored as the
        // slot gives them.
        const bool scrambled = index == kOrderSalesNum || index == kOrderFeedbackLeft ||
                               index == kOrderFeedbackReceived || index == kOrderOrderID;
        CString value = CutText(slot[index], maxBytes);
        return (scrambled ? ScrambledIfAsked(value) : value).str();
    };
    // Amounts are stored as their two-decimal text would give them.
    auto amount = [&](int index) -> Cell { return RoundTo2Decimals(SlotAmount(slot[index])); };
    // Lenient, unlike the slots read through ReadOrderNumbers: an empty slot gives 0 and trailing
    // text is passed over, so "12 items" gives 12.
    auto count = [&](int index) -> Cell { return static_cast<long long>(SlotCount(slot[index])); };
    auto whole = [](long value) -> Cell { return static_cast<long long>(value); };

    // Comes before ConnectionIdForOrder, which may store something, so a refused order leaves
    // nothing behind.
    OrderNumbers numbers;
    if (!ReadOrderNumbers(slot, salesNum, fieldUpdate, numbers))
        return -1;

    // An empty slot, 0 and negative numbers all become -1, while "3" stays 3.
    const long colourSeq = SlotCount(slot[kOrderColourSeq]) < 1 ? -1 : SlotCount(slot[kOrderColourSeq]);
    // Tells a field update whether -1 or a real id was asked for: without a name, nConnectID must
    // stay as stored.
    const bool namesConnection = !slot[kOrderConnectionName].IsEmpty() || !m_strConnectionRecord.IsEmpty();
    // Stands before the return for a held row, so a held order passes here twice: when it begins
    // and when its row is inserted.
    const long connectId = ConnectionIdForOrder();
    CString line;
    // A new order, written or held: logged and numbered.
    auto keptAsNew = [&] {
        if (m_bVerbose) {
            line.Format("New Order line %s added", salesNum);
            g_Log.AddLine(line);
        }
        // Moves on once for each new order. A held order does this when it is held, and its later
        // insert returns before reaching this lambda a second time.
        if (m_pLastInvoiceNumber && !m_pLastInvoiceNumber->IsEmpty())
            *m_pLastInvoiceNumber = NextInvoiceNumber(*m_pLastInvoiceNumber, true);
        // UpdateStockForLine moves stock only while this is set, so it must be true before the
        // importer handles the lines, even for a row that is merely held.
        m_bOrderAdded = true;
        return orderSeq;
    };
    if (isNew && hold && !fieldUpdate) {
        // Written by FinishOrderRow; logged and numbered now, where the row used to be written.
        // Its values are worked out then.
        m_heldOrder.orderSeq = orderSeq;
        // Kept for the log lines and for a refusal at the finish; the stored column itself is
        // filled from the slot again.
        m_heldOrder.salesNum = salesNum;
        return keptAsNew();
    }
    // Taken afresh at each whole write, so overwriting an order renews its import date; a field
    // update leaves the date alone.
    const Cell importDate = CutText(CTime::GetCurrentTime().Format("%Y/%m/%d %H:%M"), kShortText).str();
    // The columns the insert and both updates write, each with the slot that feeds it (-1: none).
    struct OrderColumn {
        const char* name;
        // With -1 there is no slot to test for emptiness, so the field update has to decide on
        // such a column by its name.
        int index;
        Cell value;
    };
    // Names, marks and values are all drawn from this one list, so a column added here reaches the
    // insert and both updates. The names and their order must not vary between calls, because the
    // insert statements are built once and reused.
    std::vector<OrderColumn> columns{
        {"sSalesSource", kOrderSalesSource, text(kOrderSalesSource, kShortText)},
        {"sSalesNum", kOrderSalesNum, text(kOrderSalesNum, kShortText)},
        {"nInvoiceSeq", kOrderInvoiceSeq, whole(numbers.invoiceSeq)},
        {"nDeliverySeq", kOrderDeliverySeq, whole(numbers.deliverySeq)},
        {"dSubTotalTax", kOrderSubTotalTax, amount(kOrderSubTotalTax)},
        {"dTotalPnP", kOrderTotalPnP, amount(kOrderTotalPnP)},
        {"dTotalPnPTax", kOrderTotalPnPTax, amount(kOrderTotalPnPTax)},
        {"dInsurance", kOrderInsurance, amount(kOrderInsurance)},
        {"dGrandTotal", kOrderGrandTotal, amount(kOrderGrandTotal)},
        {"sPaymentMethod", kOrderPaymentMethod, text(kOrderPaymentMethod, kShortText)},
        {"sOrderDate", kOrderOrderDate, text(kOrderOrderDate, kShortText)},
        {"sCheckoutDate", kOrderCheckoutDate, text(kOrderCheckoutDate, kShortText)},
        {"sPaymentDate", kOrderPaymentDate, text(kOrderPaymentDate, kShortText)},
        {"sDispatchDate", kOrderDispatchDate, text(kOrderDispatchDate, kShortText)},
        {"sInvoiceDate", kOrderInvoiceDate, text(kOrderInvoiceDate, kShortText)},
        {"sFeedbackLeft", kOrderFeedbackLeft, text(kOrderFeedbackLeft, kLongText)},
        {"sFeedbackReceived", kOrderFeedbackReceived, text(kOrderFeedbackReceived, kLongText)},
        {"mNotes", kOrderNotes, text(kOrderNotes, INT_MAX)},
        {"sListedOn", kOrderListedOn, text(kOrderListedOn, kShortText)},
        {"sPostalService", kOrderPostalService, text(kOrderPostalService, kShortText)},
        {"sTransactionID", kOrderTransactionID, text(kOrderTransactionID, kShortText)},
        {"sOrderID", kOrderOrderID, text(kOrderOrderID, kShortText)},
        {"sCurrency", kOrderCurrency, text(kOrderCurrency, kShortText)},
        {"sVATNumber", kOrderVATNumber, text(kOrderVATNumber, kShortText)},
        {"sPaypalID", kOrderPaypalID, text(kOrderPaypalID, kShortText)},
        {"sPurchaseOrderNum", kOrderPurchaseOrderNum, text(kOrderPurchaseOrderNum, kShortText)},
        {"dWeight", kOrderWeight, amount(kOrderWeight)},
        {"nPaymentStatus", kOrderPaymentStatus, whole(numbers.paymentStatus)},
        {"nShippedStatus", kOrderShippedStatus, whole(numbers.shippedStatus)},
        {"dSubTotal", kOrderSubTotal, amount(kOrderSubTotal)},
        {"dInsuranceTax", kOrderInsuranceTax, amount(kOrderInsuranceTax)},
        {"nTotalItems", kOrderTotalItems, count(kOrderTotalItems)},
        {"nFees", kOrderFees, amount(kOrderFees)},
        {"dTotalTax", kOrderTotalTax, amount(kOrderTotalTax)},
        {"sShippingInstructions", kOrderShippingInstructions, text(kOrderShippingInstructions, kLongText)},
        // A field update stores the number as given; a whole row takes -1 for "no colour".
        {"nColourSeq", kOrderColourSeq, fieldUpdate ? count(kOrderColourSeq) : whole(colourSeq)},
        {"sCourier", kOrderCourier, text(kOrderCourier, kShortText)},
        {"sTrackingID", kOrderTrackingID, text(kOrderTrackingID, kTrackingText)},
        {"sTrackingInfo", kOrderTrackingInfo, text(kOrderTrackingInfo, kTrackingText)},
        {"nConnectID", -1, whole(connectId)},
        {"sImportDate", -1, importDate},
        {"sSalesName", -1, CutText(m_strSalesName, kShortText).str()},
    };
    // Lets the insert replace single values by column name; a name that is not in the list throws
    // instead of quietly changing nothing.
    auto value = [&](const char* name) -> Cell& {
        for (OrderColumn& column : columns)
            if (std::strcmp(column.name, name) == 0)
                return column.value;
        throw std::logic_error(std::string("no order column ") + name);
    };
    if (fieldUpdate) {
        // Only what the file gives: an empty slot leaves its column as stored.
        CString pieces;
        std::vector<Cell> values;
        for (OrderColumn& column : columns) {
            // A column fed by a slot counts as given when the slot has text. Of the three without
            // a slot, only nConnectID can be, and then only if a connection is named; sImportDate
            // and sSalesName are left as stored.
            const bool given = column.index >= 0
                                   ? !slot[column.index].IsEmpty()
                                   : std::strcmp(column.name, "nConnectID") == 0 && namesConnection;
            if (!given)
                continue;
            // Each piece brings its own comma in front: ",sCourier = ?,sTrackingID = ?" loses the
            // first one through Mid(1) below.
            pieces += CString(",") + column.name + " = ?";
            values.push_back(std::move(column.value));
        }
        // Nothing to change is no failure: the order stays as it is.
        if (!pieces.IsEmpty()) {
            // Last in the list, because the mark in the where clause is the last in the statement.
            values.push_back(whole(orderSeq));
            if (!m_pDb->ExecuteBound("update TOrder set " + pieces.Mid(1) + " where nOrderSeq = ?", values))
                return -1;
        }
        if (m_bVerbose) {
            line.Format("Existing order %s updated", salesNum);
            g_Log.AddLine(line);
        }
        return orderSeq;
    }

    if (isNew) {
        // A held order is stored as its final whole-row update used to leave it: that update
        // took the courier as the slot gave it.
        if (slot[kOrderCourier].IsEmpty() && !held)
            value("sCourier") = CutText(GetImportDefaultCourier(), kShortText).str();
        if (held) {
            // The totals worked out from the lines take the place of the slot's weight and item
            // count, which may have been empty or out of step with the lines.
            value("dWeight") = RoundTo2Decimals(held->weight);
            value("nTotalItems") = held->items;
        }
        // These four lead the column names in the statement and are written by the insert alone,
        // so neither update changes an order's invoice number or these two statuses.
        std::vector<Cell> values{text(kOrderInvoiceNumber, kShortText), whole(orderSeq),
                                 count(kOrderInvoiceStatus), count(kOrderPackingListStatus)};
        if (held) {
            // Must follow the first four at once, where the statement names dTotalPaid and
            // dOriginalGrandTotal. The latter starts out equal to dGrandTotal and is not touched
            // by the updates.
            values.push_back(held->totalPaid);
            values.push_back(amount(kOrderGrandTotal));
        }
        // The columns are the same for every order: each of the two statements is put together once.
        auto statement = [&](bool withTotals) {
            CString names = "sInvoiceNumber,nOrderSeq,nInvoiceStatus,nPackingListStatus";
            if (withTotals)
                names += ",dTotalPaid,dOriginalGrandTotal";
            // Starts as one comma for each bound value and becomes the marks by replacement: ",,,"
            // turns into "?,?,?,". The comma left at the end leads into the fixed values for
            // nState and sArchive.
            CString marks(',', static_cast<int>((withTotals ? 6 : 4) + columns.size()));
            for (const OrderColumn& column : columns)
                names += CString(",") + column.name;
            marks.Replace(",", "?,");
            return "insert into TOrder (" + names + ",nState,sArchive) values (" + marks + "0,'')";
        };
        static const CString heldInsert = statement(true);
        static const CString wholeInsert = statement(false);
        for (OrderColumn& column : columns)
            values.push_back(std::move(column.value));
        if (!m_pDb->ExecuteBound(held ? heldInsert : wholeInsert, values))
            return -1;
        // Returns before keptAsNew, which already ran when the order was held; running it again
        // would use up a second invoice number.
        if (held) {
            // The run log reads as it did when the row was written a second time.
            if (m_bVerbose) {
                line.Format("Existing order %s updated", salesNum);
                g_Log.AddLine(line);
            }
            return orderSeq;
        }
    }
    if (isNew)
        return keptAsNew();

    // Unlike the field update, this writes every column in the list, so an empty slot clears what
    // was stored. The ", " that ends each piece leads into nState = 0, which also brings the order
    // back among those that RecalculateLinesOf selects.
    CString pieces;
    std::vector<Cell> values;
    for (OrderColumn& column : columns) {
        pieces += CString(column.name) + " = ?, ";
        values.push_back(std::move(column.value));
    }
    values.push_back(whole(orderSeq));
    if (!m_pDb->ExecuteBound("update TOrder set " + pieces + "nState = 0 where nOrderSeq = ?", values))
        return -1;
    if (m_bVerbose) {
        line.Format("Existing order %s updated", salesNum);
        g_Log.AddLine(line);
    }
    return orderSeq;
}

// Settles the held lines first, since both passes change values that the inserts then bind, and
// writes the row last, because its weight and item count come from those lines.
long COrderImport::WriteHeldOrder() {
    const CStringArray& slot = m_arrOrder;
    OrderNumbers numbers;
    // WriteOrderRow makes the same check again, but only after the lines; doing it here stops a
    // bad slot before any line is inserted.
    if (!ReadOrderNumbers(slot, m_heldOrder.salesNum, false, numbers))
        return -1;
    HeldTotals totals;
    // A weight of 0 asks for one to be worked out from the lines; any other weight comes back
    // unchanged.
    totals.weight = SettleHeldLines(RoundTo2Decimals(SlotAmount(slot[kOrderWeight])));
    // Stays false when the check is not wanted or could not be done here, which leaves the order
    // to the check after the file.
    m_bLinesChecked = ChecksHeldLines() && CheckHeldLines();
    // The lines go in by one statement for each batch of them: the driver parses each statement
    // again at every execution, however often it was prepared.
    const std::vector<std::vector<CRecordset::Cell>>& lines = m_heldOrder.lines;
    // Sixteen values a line make 800 for a full batch of 50, below the limit of 999. An order of
    // 120 lines goes in as 50, 50 and 20.
    for (size_t first = 0; first < lines.size(); first += kLinesPerInsert) {
        const size_t count = std::min(lines.size() - first, kLinesPerInsert);
        // Holds the marks for one line already, so the loop below adds a group only from the
        // second line of the batch on.
        CString sql = kLineInsert;
        std::vector<CRecordset::Cell> values(lines[first]);
        for (size_t i = first + 1; i < first + count; ++i) {
            sql += ",(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
            values.insert(values.end(), lines[i].begin(), lines[i].end());
        }
        if (!m_pDb->ExecuteBound(sql, values))
            return -1;
    }
    // Relies on WriteOrderLine storing the quantity as long long; std::get throws on a cell of
    // another type. Neither pass before this changes that cell.
    for (const std::vector<CRecordset::Cell>& line : lines)
        totals.items += std::get<long long>(line[kHeldQty]);
    // The item count of the lines when they hold any, else the order's own.
    if (totals.items <= 0)
        totals.items = SlotCount(slot[kOrderTotalItems]);
    // Paid in full with a payment date and status received or paid, nothing without a date, and
    // otherwise left as a new row has it.
    const CString paymentDate = CutText(slot[kOrderPaymentDate], kShortText);
    if (paymentDate.IsEmpty())
        totals.totalPaid = 0.0;
    else if (numbers.paymentStatus == 10 || numbers.paymentStatus == 1)
        totals.totalPaid = RoundTo2Decimals(SlotAmount(slot[kOrderGrandTotal]));
    // hold is false now and the totals are passed, which selects the insert with the two extra
    // columns.
    return WriteOrderRow(m_heldOrder.orderSeq, true, false, m_heldOrder.salesNum, false, &totals);
}

// Does in memory what RecalculateLinesOf does over stored lines: compares the order's amounts with
// the sums of its lines and puts the difference on the last line. False means the result could
// differ from that check's; the lines are then unchanged, because they are altered only after
// every test has passed.
bool COrderImport::CheckHeldLines() {
    // Lines stored under the new order's number already (left by an order deleted without them)
    // are counted in by the check after the file.
    std::vector<CStringArray> stored;
    if (!m_pDb->QueryRowsBound("select top 1 nOrderLineSeq from TOrderLine where nOrderSeq = ?",
                               {static_cast<long long>(m_heldOrder.orderSeq)}, stored) ||
        !stored.empty())
        return false;
    // That check reads the amounts back from their stored text: beyond twelve digits, or not a
    // number at all, the text might not give the same number again.
    bool readsBack = true;
    // Returns 0 for a cell it cannot use and lets the loop run on; the sums are thrown away once
    // readsBack is false.
    auto amount = [&](const CRecordset::Cell& cell) {
        const double* value = std::get_if<double>(&cell);
        if (!value || !std::isfinite(*value) || std::fabs(*value) >= 1e12) {
            readsBack = false;
            return 0.0;
        }
        return *value;
    };
    // The later check reads these cells into a long, so a value outside that range is turned down
    // instead of being cut short.
    auto whole = [&](const CRecordset::Cell& cell) {
        const long long* value = std::get_if<long long>(&cell);
        if (!value || *value < LONG_MIN || *value > LONG_MAX) {
            readsBack = false;
            return 0L;
        }
        return static_cast<long>(*value);
    };
    const CStringArray& slot = m_arrOrder;
    LineCheck check;
    check.subTotal = amount(RoundTo2Decimals(SlotAmount(slot[kOrderSubTotal])));
    check.subTotalTax = amount(RoundTo2Decimals(SlotAmount(slot[kOrderSubTotalTax])));
    check.totalPnP = amount(RoundTo2Decimals(SlotAmount(slot[kOrderTotalPnP])));
    check.totalPnPTax = amount(RoundTo2Decimals(SlotAmount(slot[kOrderTotalPnPTax])));
    std::vector<std::vector<CRecordset::Cell>>& lines = m_heldOrder.lines;
    long previousSeq = LONG_MIN;
    for (const std::vector<CRecordset::Cell>& line : lines) {
        // Numbers must rise strictly. That also makes the last held line the one the later check
        // would reach last, and so the one to carry the difference.
        const long lineSeq = whole(line[kHeldLineSeq]);
        // Summed in the order of their numbers, as the check reads them.
        if (lineSeq <= previousSeq)
            readsBack = false;
        previousSeq = lineSeq;
        check.AddLine(lineSeq, whole(line[kHeldQty]), amount(line[kHeldTotal]), amount(line[kHeldTax]),
                      amount(line[kHeldPnP]), amount(line[kHeldPnPTax]));
    }
    if (!readsBack)
        return false;
    // The later check joins orders to their lines, so an order without lines yields no row there
    // and has nothing to settle.
    if (lines.empty())
        return true;
    // The new values go in as the text the check's statement states them in: the database reads the
    // number from the text either way.
    struct Place {
        const char* column;
        size_t index;
    };
    // Needs an entry for each column Settlement can name; a name without one would be dropped
    // without notice.
    static constexpr Place kPlaces[] = {{"dTotal", kHeldTotal},
                                        {"dPrice", kHeldPrice},
                                        {"dTax", kHeldTax},
                                        {"dPnP", kHeldPnP},
                                        {"dPnPTax", kHeldPnPTax}};
    // With a subtotal of 10.00 and three lines of 3.33, the sum is 9.99 and the difference 0.01,
    // so the last line's dTotal becomes 3.34. If its quantity is 1, dPrice becomes 3.34 as well.
    for (const auto& [column, value] : check.Settlement()) {
        for (const Place& place : kPlaces) {
            if (std::strcmp(place.column, column) == 0)
                lines.back()[place.index] = value.str();
        }
    }
    return true;
}

// As RecalculateOrderWeight and LinkOrderLinesToProducts without force, over the lines before they
// are stored: one look-up of a line's product serves both.
double COrderImport::SettleHeldLines(double orderWeight) {
    // An order that brings its own weight keeps it, and its lines are then neither weighed nor
    // summed; only missing product links are looked up.
    const bool weigh = orderWeight == 0;
    double total = 0;
    for (std::vector<CRecordset::Cell>& line : m_heldOrder.lines) {
        // The look-ups use the text as it will be stored, already cut and perhaps scrambled, as
        // they would over stored lines.
        const CString sku = std::get<std::string>(line[kHeldSKU]).c_str();
        const std::vector<CRecordset::Cell> title{std::get<std::string>(line[kHeldTitle])};
        double lineWeight = std::get<double>(line[kHeldWeight]);
        long productSeq = static_cast<long>(std::get<long long>(line[kHeldProductSeq]));
        const bool needsWeight = weigh && lineWeight == 0;
        const bool needsLink = productSeq < 1;
        CString unit, found;
        bool foundProduct = false;
        // A line with a SKU is looked up by that alone, even if nothing is found; the title serves
        // only lines without one.
        if (!sku.IsEmpty() && (needsWeight || needsLink)) {
            CProductAnswers* answers = RememberedProducts();
            CProductAnswers::BySku answer;
            const CProductAnswers::BySku* remembered = nullptr;
            if (answers) {
                if (auto known = answers->bySku.find(sku.str()); known != answers->bySku.end())
                    remembered = &known->second;
            }
            if (remembered) {
                answer = *remembered;
            } else {
                std::vector<CStringArray> rows;
                // A query that fails is not remembered, so the next line with this SKU asks again.
                // One that succeeds without a row is remembered as a miss.
                const bool asked = m_pDb->QueryRowsBound(
                    "select top 1 nID, dWeight from TProductMain where sSKU = ?", {sku.str()}, rows);
                if (asked && !rows.empty())
                    answer = {true, rows.front()[0], rows.front()[1]};
                if (answers && asked)
                    answers->RememberSku(sku.str(), answer);
            }
            foundProduct = answer.found;
            found = answer.id;
            unit = answer.weight;
        } else if (sku.IsEmpty()) {
            if (needsWeight)
                m_pDb->QueryFirstBound("Select dWeight from TProductMinor, TProductMain where sTitle = ? AND "
                                       "TProductMinor.nID = TProductMain.nID",
                                       title, unit);
            if (needsLink)
                foundProduct =
                    m_pDb->QueryFirstBound("Select nID from TProductMinor where sTitle = ?", title, found);
        }
        if (weigh) {
            if (lineWeight == 0) {
                // An unknown product leaves unit empty, which reads as 0 and keeps the line
                // without weight. The line stores a rounded weight but the total adds the exact
                // one: 0.124 for 3 items stores 0.37 and adds 0.372.
                lineWeight = AfxAtof(unit) * std::get<long long>(line[kHeldQty]);
                if (lineWeight != 0)
                    line[kHeldWeight] = RoundTo2Decimals(lineWeight);
            }
            total += lineWeight;
        }
        if (needsLink) {
            // No match is stored as -1. A found id that reads as 0 leaves the cell as it was.
            productSeq = foundProduct && !found.IsEmpty() ? AfxAtol(found) : -1;
            if (productSeq != 0)
                line[kHeldProductSeq] = static_cast<long long>(productSeq);
        }
        CString entry;
        // Each line adds an entry, whether it was just linked, had its product before or found
        // none, in the same string that LinkLinesToProducts extends.
        entry.Format(",%ld", productSeq);
        m_strProductLinks += entry;
    }
    return weigh && total != 0 ? total : orderWeight;
}

// Takes everything from m_arrOrderLine, which WriteComponentLines also fills before calling here
// for each component. The line joins the held order if it belongs to it and is inserted at once
// otherwise; the caller gets the new line number either way.
long COrderImport::WriteOrderLine() {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-4);
        const CStringArray& slot = m_arrOrderLine;
        auto text = [&](int index, int maxBytes) -> CRecordset::Cell {
            // Covers the item id, title and SKU; the transaction id below is stored unscrambled.
            return ScrambledIfAsked(CutText(slot[index], maxBytes)).str();
        };
        long orderSeq = 0;
        if (!ReadWholeNumber(slot[kLineOrderSeq], orderSeq)) {
            ReportNotWholeNumber("Order line", slot[kLineSKU], "nOrderSeq", slot[kLineOrderSeq]);
            return;
        }
        // Allocated even for a line that is only held: the caller needs the number now, and
        // CheckHeldLines depends on held lines being numbered in the order they arrive.
        const long lineSeq = AllocateId("TOrderLine", "nOrderLineSeq");
        if (lineSeq == -1)
            return;
        auto amount = [&](int index) -> CRecordset::Cell {
            return RoundTo2Decimals(SlotAmount(slot[index]));
        };
        // Cast to long long because the held-line passes read these cells with std::get<long
        // long>; likewise, amounts must stay double.
        auto count = [&](int index) -> CRecordset::Cell {
            return static_cast<long long>(SlotCount(slot[index]));
        };
        std::vector<CRecordset::Cell> values{text(kLineItemID, kShortText),
                                             text(kLineItemTitle, kLineTitleText),
                                             text(kLineSKU, kShortText),
                                             count(kLineQty),
                                             amount(kLinePrice),
                                             amount(kLineVAT),
                                             amount(kLineTax),
                                             amount(kLinePnP),
                                             amount(kLinePnPTax),
                                             amount(kLineTotal),
                                             static_cast<long long>(orderSeq),
                                             static_cast<long long>(lineSeq),
                                             count(kLineProductSeq),
                                             amount(kLineWeight),
                                             count(kLineShipped),
                                             CutText(slot[kLineTransID], kShortText).str()};
        // Only lines of the held order itself wait; a line for any other order is inserted
        // directly.
        if (m_heldOrder.orderSeq != -1 && orderSeq == m_heldOrder.orderSeq)
            m_heldOrder.lines.push_back(std::move(values));
        else if (!m_pDb->ExecuteBound(kLineInsert, values))
            return;
        CString sql;
        if (m_bVerbose) {
            sql.Format("New orderline for %s added", ScrambledIfAsked(slot[kLineSKU]));
            g_Log.AddLine(sql);
        }
        // Reached only when the line is held or inserted, so each earlier return leaves -1. For a
        // held line this does not yet mean stored: a failing insert shows up in FinishOrderRow.
        result = lineSeq;
    });
    return scope.Finish(result);
}

// Slot 0 holds the order number and the slots after it hold the values for the numbered C columns,
// one row for each order. The order number comes back also when an existing row is left alone; -1
// means a refused number or a failed statement.
long COrderImport::WriteCustomValues() {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-12);
        const CStringArray& slot = m_arrCustomValues;
        long orderSeq = 0;
        if (!ReadWholeNumber(slot[0], orderSeq)) {
            ReportNotWholeNumber("Custom values of order", slot[0], "nOrderSeq", slot[0]);
            return;
        }
        const CRecordset::Cell key = static_cast<long long>(orderSeq);
        // Any row counts, 0 included: ids start at 1, but a row must never be added twice.
        const bool exists =
            m_pDb->QueryLong("select nOrderSeq from TCustomValues where nOrderSeq = ?", {key}) != -1;
        CString line;
        if (!exists) {
            // Built at the first insert and reused, as the columns depend only on
            // kCustomValueCount. The key stands first, and the values must be bound in the same
            // order.
            static const CString insert = [] {
                CString columns = "nOrderSeq", marks = "?";
                for (int i = 1; i <= kCustomValueCount; ++i) {
                    columns += ", " + AppendNumber("C", i);
                    marks += ",?";
                }
                return "insert into TCustomValues (" + columns + ") values (" + marks + ")";
            }();
            std::vector<CRecordset::Cell> values{key};
            for (int i = 1; i <= kCustomValueCount; ++i)
                values.push_back(slot[i].str());
            if (!m_pDb->ExecuteBound(insert, values))
                return;
            if (m_bVerbose) {
                line.Format("New Custom order value %s added", slot[0]);
                g_Log.AddLine(line);
            }
            result = orderSeq;
            return;
        }
        // Without leave to overwrite or update, the stored values stay and the call still counts
        // as a success.
        if (!m_bOverwriteExisting && !m_bUpdateOrdersOnly) {
            if (m_bVerbose) {
                line.Format("Order %s ignored as already exists", slot[0]);
                g_Log.AddLine(line);
            }
            result = orderSeq;
            return;
        }
        CString assignments;
        std::vector<CRecordset::Cell> values;
        for (int i = 1; i <= kCustomValueCount; ++i) {
            // An updates-only run keeps the stored value where the slot is empty; an overwrite
            // goes on and clears it.
            if (m_bUpdateOrdersOnly && slot[i].IsEmpty())
                continue;
            if (!assignments.IsEmpty())
                assignments += ", ";
            assignments += AppendNumber("C", i) + " = ?";
            values.push_back(slot[i].str());
        }
        // Nothing to change is no failure.
        if (!assignments.IsEmpty()) {
            // Bound after the values, since the where clause holds the last mark.
            values.push_back(key);
            if (!m_pDb->ExecuteBound("update TCustomValues set " + assignments + " where nOrderSeq = ?",
                                     values))
                return;
        }
        if (m_bVerbose) {
            line.Format("Existing Custom order value %s updated", slot[0]);
            g_Log.AddLine(line);
        }
        result = orderSeq;
    });
    return scope.Finish(result);
}
