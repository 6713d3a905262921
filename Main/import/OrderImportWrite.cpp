#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/OrderImportShared.h"
#include "Platform/Afx/Time.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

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

bool ReadWholeNumber(const CString& text, long& value) {
    CString trimmed = text;
    trimmed.Trim();
    const char* start = trimmed.GetString();
    if (*start == '\0')
        return false;
    const char* digits = (*start == '-' || *start == '+') ? start + 1 : start;
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    errno = 0;
    long long number = std::strtoll(start, nullptr, 10);
    if (errno != 0 || number < LONG_MIN || number > LONG_MAX)
        return false;
    value = static_cast<long>(number);
    return true;
}

namespace {

// The order slots that go into a statement as numbers, checked before anything is written.
struct OrderNumbers {
    long paymentStatus = 0;
    long shippedStatus = 0;
    long invoiceSeq = 0;
    long deliverySeq = 0;
};

} // namespace

long COrderImport::ConnectionIdForOrder() {
    CString name = m_arrOrder[kOrderConnectionName];
    if (name.IsEmpty())
        name = GetCurrentImportConnection();
    if (name.IsEmpty())
        return -1;
    // Whatever it stores goes with this order's transaction.
    m_bConnectionStored = true;
    return GetConnectionId(m_pDb, name);
}

long COrderImport::WriteOrder(bool& ignored, long orderSeq) {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-3);
        m_bOrderAdded = false;
        ignored = false;
        const CString salesNum = ScrambledIfAsked(CutText(m_arrOrder[kOrderSalesNum], kShortText));
        const bool given = orderSeq != -1;
        bool isNew = false;
        if (!given) {
            orderSeq = FindOrAllocateId("TOrder", "sSalesNum", salesNum, "nOrderSeq", isNew, CString());
            if (orderSeq == -1)
                return;
        }
        CString line;
        if (!given && isNew && m_bUpdateOrdersOnly) {
            line.Format("Order '%s' does not exist", salesNum);
            g_Log.AddLine(line);
            return;
        }
        if (!given && !isNew && !m_bOverwriteExisting && !m_bUpdateOrdersOnly) {
            if (m_bVerbose) {
                line.Format("Order %s ignored as already exists", salesNum);
                g_Log.AddLine(line);
            }
            ignored = true;
            result = orderSeq;
            return;
        }
        const bool fieldUpdate = m_bUpdateOrdersOnly;
        result = WriteOrderRow(orderSeq, !given && isNew, fieldUpdate, salesNum);
        if (result == -1 || given || isNew || fieldUpdate)
            return;
        // Overwritten: the importer writes the order's lines afresh.
        line.Format("delete from %s where nOrderSeq = %ld", "TOrderLine", orderSeq);
        if (!m_pDb->Execute(line)) {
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

// The insert, the whole-row update or the field update of the order record.
long COrderImport::WriteOrderRow(long orderSeq, bool isNew, bool fieldUpdate, const CString& salesNum) {
    const CStringArray& slot = m_arrOrder;
    auto text = [&](int index, int maxBytes) {
        const bool scrambled = index == kOrderSalesNum || index == kOrderFeedbackLeft ||
                               index == kOrderFeedbackReceived || index == kOrderOrderID;
        CString value = CutText(slot[index], maxBytes);
        return SqlText(scrambled ? ScrambledIfAsked(value) : value);
    };
    auto amount = [&](int index) { return SlotAmount(slot[index]); };
    auto count = [&](int index) { return SlotCount(slot[index]); };

    struct NumberSlot {
        int index;
        const char* column;
        long* value;
    };
    OrderNumbers numbers;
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
            return -1;
        }
    }

    CString line;
    if (fieldUpdate) {
        CString pieces;
        auto addText = [&](const char* column, int index, int maxBytes) {
            if (!slot[index].IsEmpty())
                pieces += CString(",") + column + " = '" + text(index, maxBytes) + "'";
        };
        auto addAmount = [&](const char* column, int index) {
            if (!slot[index].IsEmpty()) {
                CString piece;
                piece.Format(",%s = %.2f", column, amount(index));
                pieces += piece;
            }
        };
        auto addLong = [&](const char* column, int index, long value) {
            if (!slot[index].IsEmpty()) {
                CString piece;
                piece.Format(",%s = %ld", column, value);
                pieces += piece;
            }
        };
        addText("sSalesSource", kOrderSalesSource, kShortText);
        addText("sSalesNum", kOrderSalesNum, kShortText);
        addLong("nInvoiceSeq", kOrderInvoiceSeq, numbers.invoiceSeq);
        addLong("nDeliverySeq", kOrderDeliverySeq, numbers.deliverySeq);
        addAmount("dSubTotalTax", kOrderSubTotalTax);
        addAmount("dTotalPnP", kOrderTotalPnP);
        addAmount("dTotalPnPTax", kOrderTotalPnPTax);
        addAmount("dInsurance", kOrderInsurance);
        addAmount("dGrandTotal", kOrderGrandTotal);
        addText("sPaymentMethod", kOrderPaymentMethod, kShortText);
        addText("sOrderDate", kOrderOrderDate, kShortText);
        addText("sCheckoutDate", kOrderCheckoutDate, kShortText);
        addText("sPaymentDate", kOrderPaymentDate, kShortText);
        addText("sDispatchDate", kOrderDispatchDate, kShortText);
        addText("sInvoiceDate", kOrderInvoiceDate, kShortText);
        addText("sFeedbackLeft", kOrderFeedbackLeft, kLongText);
        addText("sFeedbackReceived", kOrderFeedbackReceived, kLongText);
        addText("mNotes", kOrderNotes, INT_MAX);
        addText("sListedOn", kOrderListedOn, kShortText);
        addText("sPostalService", kOrderPostalService, kShortText);
        addText("sTransactionID", kOrderTransactionID, kShortText);
        addText("sOrderID", kOrderOrderID, kShortText);
        addText("sCurrency", kOrderCurrency, kShortText);
        addText("sVATNumber", kOrderVATNumber, kShortText);
        addText("sPaypalID", kOrderPaypalID, kShortText);
        addText("sPurchaseOrderNum", kOrderPurchaseOrderNum, kShortText);
        addAmount("dWeight", kOrderWeight);
        addLong("nPaymentStatus", kOrderPaymentStatus, numbers.paymentStatus);
        addAmount("dSubTotal", kOrderSubTotal);
        addLong("nShippedStatus", kOrderShippedStatus, numbers.shippedStatus);
        addAmount("dInsuranceTax", kOrderInsuranceTax);
        addLong("nTotalItems", kOrderTotalItems, count(kOrderTotalItems));
        addAmount("nFees", kOrderFees);
        addAmount("dTotalTax", kOrderTotalTax);
        addText("sShippingInstructions", kOrderShippingInstructions, kLongText);
        addLong("nColourSeq", kOrderColourSeq, count(kOrderColourSeq));
        addText("sCourier", kOrderCourier, kShortText);
        addText("sTrackingID", kOrderTrackingID, kTrackingText);
        addText("sTrackingInfo", kOrderTrackingInfo, kTrackingText);
        if (!slot[kOrderConnectionName].IsEmpty() || !GetCurrentImportConnection().IsEmpty()) {
            CString piece;
            piece.Format(",nConnectID = %ld", ConnectionIdForOrder());
            pieces += piece;
        }
        // Nothing to change is no failure: the order stays as it is.
        if (!pieces.IsEmpty()) {
            line.Format("update %s set %s where nOrderSeq = %ld", "TOrder", pieces.Mid(1), orderSeq);
            if (!m_pDb->Execute(line))
                return -1;
        }
        if (m_bVerbose) {
            line.Format("Existing order %s updated", salesNum);
            g_Log.AddLine(line);
        }
        return orderSeq;
    }

    const long colourSeq = count(kOrderColourSeq) < 1 ? -1 : count(kOrderColourSeq);
    const long connectId = ConnectionIdForOrder();
    const CString importDate = CTime::GetCurrentTime().Format("%Y/%m/%d %H:%M");
    if (isNew) {
        CString courier = slot[kOrderCourier];
        if (courier.IsEmpty())
            courier = GetImportDefaultCourier();
        line.Format(
            "insert into %s "
            "(sSalesSource,sSalesNum,nInvoiceSeq,nDeliverySeq,dSubTotalTax,dTotalPnP,dTotalPnPTax,"
            "dInsurance,dGrandTotal,sPaymentMethod,sOrderDate,sCheckoutDate,sPaymentDate,sDispatchDate,"
            "sInvoiceDate,sInvoiceNumber,sFeedbackLeft,sFeedbackReceived,mNotes,sListedOn,sPostalService,"
            "sTransactionID,sOrderID,sCurrency,sVATNumber,nOrderSeq,nColourSeq,sPaypalID,sPurchaseOrderNum,"
            "dWeight,nState,sArchive,nPaymentStatus,nShippedStatus,dSubTotal,dInsuranceTax,nTotalItems,nFees,"
            "dTotalTax,sShippingInstructions,nInvoiceStatus,nPackingListStatus,sImportDate,sSalesName,"
            "sCourier,"
            "sTrackingID,sTrackingInfo,nConnectID) values "
            "('%s','%s',%ld,%ld,%.2f,%.2f,%.2f,%.2f,%.2f,'%s','%s',"
            "'%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s','%s',%ld, "
            "%ld,'%s','%s',%.2f,0,'',"
            "%ld,%ld,%.2f,%.2f,%ld, %.2f, %.2f,'%s',%ld,%ld,'%s','%s','%s','%s','%s',%ld)",
            "TOrder", text(kOrderSalesSource, kShortText), text(kOrderSalesNum, kShortText),
            numbers.invoiceSeq, numbers.deliverySeq, amount(kOrderSubTotalTax), amount(kOrderTotalPnP),
            amount(kOrderTotalPnPTax), amount(kOrderInsurance), amount(kOrderGrandTotal),
            text(kOrderPaymentMethod, kShortText), text(kOrderOrderDate, kShortText),
            text(kOrderCheckoutDate, kShortText), text(kOrderPaymentDate, kShortText),
            text(kOrderDispatchDate, kShortText), text(kOrderInvoiceDate, kShortText),
            text(kOrderInvoiceNumber, kShortText), text(kOrderFeedbackLeft, kLongText),
            text(kOrderFeedbackReceived, kLongText), text(kOrderNotes, INT_MAX),
            text(kOrderListedOn, kShortText), text(kOrderPostalService, kShortText),
            text(kOrderTransactionID, kShortText), text(kOrderOrderID, kShortText),
            text(kOrderCurrency, kShortText), text(kOrderVATNumber, kShortText), orderSeq, colourSeq,
            text(kOrderPaypalID, kShortText), text(kOrderPurchaseOrderNum, kShortText), amount(kOrderWeight),
            numbers.paymentStatus, numbers.shippedStatus, amount(kOrderSubTotal), amount(kOrderInsuranceTax),
            count(kOrderTotalItems), amount(kOrderFees), amount(kOrderTotalTax),
            text(kOrderShippingInstructions, kLongText), count(kOrderInvoiceStatus),
            count(kOrderPackingListStatus), SqlText(importDate, kShortText),
            SqlText(m_strSalesName, kShortText), SqlText(courier, kShortText),
            text(kOrderTrackingID, kTrackingText), text(kOrderTrackingInfo, kTrackingText), connectId);
        if (!m_pDb->Execute(line))
            return -1;
        if (m_bVerbose) {
            line.Format("New Order line %s added", salesNum);
            g_Log.AddLine(line);
        }
        if (m_pLastInvoiceNumber && !m_pLastInvoiceNumber->IsEmpty())
            *m_pLastInvoiceNumber = NextInvoiceNumber(*m_pLastInvoiceNumber, true);
        m_bOrderAdded = true;
        return orderSeq;
    }

    line.Format(
        "update %s set sSalesSource = '%s', sSalesNum = '%s' , nInvoiceSeq = %ld , nDeliverySeq = %ld ,"
        "dSubTotalTax = %.2f,dTotalPnP = %.2f,dTotalPnPTax = %.2f,dInsurance = %.2f,dGrandTotal = %.2f,"
        "sPaymentMethod = '%s',sOrderDate = '%s',sCheckoutDate = '%s',sPaymentDate = '%s',sDispatchDate = "
        "'%s',"
        "sInvoiceDate = '%s',sFeedbackLeft = '%s',sFeedbackReceived = '%s',mNotes = '%s',sListedOn = '%s',"
        "sPostalService = '%s',sTransactionID = '%s',sOrderID = '%s',sCurrency = '%s',sVATNumber = '%s',"
        "sPaypalID = '%s',sPurchaseOrderNum = '%s',dWeight = %.2f,nPaymentStatus = %ld,nShippedStatus = %ld,"
        "dSubTotal = %.2f, dInsuranceTax = %.2f, nTotalItems = %ld, nFees = %.2f, dTotalTax = %.2f, "
        "sShippingInstructions = '%s', sImportDate = '%s', sSalesName = '%s', nColourSeq = %ld, nState = 0, "
        "sCourier = '%s', sTrackingID = '%s', sTrackingInfo = '%s', nConnectID = %ld where nOrderSeq = %ld",
        "TOrder", text(kOrderSalesSource, kShortText), text(kOrderSalesNum, kShortText), numbers.invoiceSeq,
        numbers.deliverySeq, amount(kOrderSubTotalTax), amount(kOrderTotalPnP), amount(kOrderTotalPnPTax),
        amount(kOrderInsurance), amount(kOrderGrandTotal), text(kOrderPaymentMethod, kShortText),
        text(kOrderOrderDate, kShortText), text(kOrderCheckoutDate, kShortText),
        text(kOrderPaymentDate, kShortText), text(kOrderDispatchDate, kShortText),
        text(kOrderInvoiceDate, kShortText), text(kOrderFeedbackLeft, kLongText),
        text(kOrderFeedbackReceived, kLongText), text(kOrderNotes, INT_MAX), text(kOrderListedOn, kShortText),
        text(kOrderPostalService, kShortText), text(kOrderTransactionID, kShortText),
        text(kOrderOrderID, kShortText), text(kOrderCurrency, kShortText), text(kOrderVATNumber, kShortText),
        text(kOrderPaypalID, kShortText), text(kOrderPurchaseOrderNum, kShortText), amount(kOrderWeight),
        numbers.paymentStatus, numbers.shippedStatus, amount(kOrderSubTotal), amount(kOrderInsuranceTax),
        count(kOrderTotalItems), amount(kOrderFees), amount(kOrderTotalTax),
        text(kOrderShippingInstructions, kLongText), SqlText(importDate, kShortText),
        SqlText(m_strSalesName, kShortText), colourSeq, text(kOrderCourier, kShortText),
        text(kOrderTrackingID, kTrackingText), text(kOrderTrackingInfo, kTrackingText), connectId, orderSeq);
    if (!m_pDb->Execute(line))
        return -1;
    if (m_bVerbose) {
        line.Format("Existing order %s updated", salesNum);
        g_Log.AddLine(line);
    }
    return orderSeq;
}

long COrderImport::WriteOrderLine() {
    CWriteScope scope(*this);
    long result = -1;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-4);
        const CStringArray& slot = m_arrOrderLine;
        auto text = [&](int index, int maxBytes) {
            return SqlText(ScrambledIfAsked(CutText(slot[index], maxBytes)));
        };
        long orderSeq = 0;
        if (!ReadWholeNumber(slot[kLineOrderSeq], orderSeq)) {
            ReportNotWholeNumber("Order line", slot[kLineSKU], "nOrderSeq", slot[kLineOrderSeq]);
            return;
        }
        const long lineSeq = AllocateId("TOrderLine", "nOrderLineSeq");
        CString sql;
        sql.Format(
            "insert into %s (sItemID,sItemTitle,sSKU,nQty,dPrice,dVAT,dTax,dPnP,dPnPTax,dTotal,nOrderSeq,"
            "nOrderLineSeq,nProductSeq,dWeight,nShipped,sTransID) values('%s','%s','%s',%ld,%.2f,%.2f,%.2f,"
            "%.2f,%.2f,%.2f,%ld,%ld,%ld,%0.2f,%ld,'%s')",
            "TOrderLine", text(kLineItemID, kShortText), text(kLineItemTitle, kLineTitleText),
            text(kLineSKU, kShortText), SlotCount(slot[kLineQty]), SlotAmount(slot[kLinePrice]),
            SlotAmount(slot[kLineVAT]), SlotAmount(slot[kLineTax]), SlotAmount(slot[kLinePnP]),
            SlotAmount(slot[kLinePnPTax]), SlotAmount(slot[kLineTotal]), orderSeq, lineSeq,
            SlotCount(slot[kLineProductSeq]), SlotAmount(slot[kLineWeight]), SlotCount(slot[kLineShipped]),
            SqlText(slot[kLineTransID], kShortText));
        if (!m_pDb->Execute(sql))
            return;
        if (m_bVerbose) {
            sql.Format("New orderline for %s added", ScrambledIfAsked(slot[kLineSKU]));
            g_Log.AddLine(sql);
        }
        result = lineSeq;
    });
    return scope.Finish(result);
}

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
        CString sql;
        sql.Format("select nOrderSeq from %s where nOrderSeq = %ld", "TCustomValues", orderSeq);
        // Any row counts, 0 included: ids start at 1, but a row must never be added twice.
        const bool exists = m_pDb->QueryLong(sql) != -1;
        CString line;
        if (!exists) {
            CString columns = "nOrderSeq";
            CString values;
            values.Format("%ld", orderSeq);
            for (int i = 1; i <= kCustomValueCount; ++i) {
                columns += ", " + AppendNumber("C", i);
                values += ", '" + SqlText(slot[i]) + "'";
            }
            sql.Format("insert into %s (%s) values (%s)", "TCustomValues", columns, values);
            if (!m_pDb->Execute(sql))
                return;
            if (m_bVerbose) {
                line.Format("New Custom order value %s added", slot[0]);
                g_Log.AddLine(line);
            }
            result = orderSeq;
            return;
        }
        if (!m_bOverwriteExisting && !m_bUpdateOrdersOnly) {
            if (m_bVerbose) {
                line.Format("Order %s ignored as already exists", slot[0]);
                g_Log.AddLine(line);
            }
            result = orderSeq;
            return;
        }
        CString assignments;
        for (int i = 1; i <= kCustomValueCount; ++i) {
            if (m_bUpdateOrdersOnly && slot[i].IsEmpty())
                continue;
            if (!assignments.IsEmpty())
                assignments += m_bUpdateOrdersOnly ? "," : ", ";
            assignments += AppendNumber("C", i) + " = '" + SqlText(slot[i]) + "'";
        }
        // Nothing to change is no failure.
        if (!assignments.IsEmpty()) {
            sql.Format("update %s set %s where nOrderSeq = %ld", "TCustomValues", assignments, orderSeq);
            if (!m_pDb->Execute(sql))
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
