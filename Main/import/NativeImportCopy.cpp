#include "Main/import/NativeImport.h"

#include "Common/Database/AllData.h"
#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/NativeImportColumns.h"
#include "Main/import/OrderImportShared.h"
#include "Platform/Afx/CRuntime.h"

#include <cstdlib>
#include <vector>

namespace {

void CopyCustomer(CStringArray& slot, const CAllData::Customer& customer) {
    for (int i = 0; i < kCustomerSlots; ++i)
        slot[i].Empty();
    slot[kCustName] = customer.m_sName;
    slot[kCustTel] = customer.m_sTel;
    slot[kCustEmail] = customer.m_sEmail;
    slot[kCustAddress1] = customer.m_sAddress1;
    slot[kCustAddress2] = customer.m_sAddress2;
    slot[kCustAddress3] = customer.m_sAddress3;
    slot[kCustAddress4] = customer.m_sAddress4;
    slot[kCustCounty] = customer.m_sCounty;
    slot[kCustPostCode] = customer.m_sPostCode;
    slot[kCustCountry] = customer.m_sCountry;
    slot[kCustVATNumber] = customer.m_sVATNumber;
    slot[kCustBuyerID] = customer.m_sBuyerID;
    slot[kCustCompany] = customer.m_sCompany;
    slot[kCustFax] = customer.m_sFax;
}

void FillOrder(CStringArray& slot, const CAllData& rs, long invoiceSeq, long deliverySeq) {
    for (int i = 0; i < kOrderSlots; ++i)
        slot[i].Empty();
    slot[kOrderSalesSource] = rs.m_sSalesSource;
    slot[kOrderSalesNum] = rs.m_sSalesNum;
    slot[kOrderSubTotalTax] = MoneyText(rs.m_dSubTotalTax);
    slot[kOrderTotalPnP] = MoneyText(rs.m_dTotalPnP);
    slot[kOrderTotalPnPTax] = MoneyText(rs.m_dTotalPnPTax);
    slot[kOrderInsurance] = MoneyText(rs.m_dInsurance);
    slot[kOrderGrandTotal] = MoneyText(rs.m_dGrandTotal);
    slot[kOrderPaymentMethod] = rs.m_sPaymentMethod;
    slot[kOrderOrderDate] = rs.m_sOrderDate;
    slot[kOrderCheckoutDate] = rs.m_sCheckoutDate;
    slot[kOrderPaymentDate] = rs.m_sPaymentDate;
    slot[kOrderDispatchDate] = rs.m_sDispatchDate;
    slot[kOrderInvoiceDate] = rs.m_sInvoiceDate;
    slot[kOrderInvoiceNumber] = rs.m_sInvoiceNumber;
    slot[kOrderFeedbackLeft] = rs.m_sFeedbackLeft;
    slot[kOrderFeedbackReceived] = rs.m_sFeedbackReceived;
    slot[kOrderNotes] = rs.m_mNotes;
    slot[kOrderListedOn] = rs.m_sListedOn;
    slot[kOrderPostalService] = rs.m_sPostalService;
    slot[kOrderTransactionID] = rs.m_sTransactionID;
    slot[kOrderOrderID] = rs.m_sOrderID;
    slot[kOrderCurrency] = rs.m_sCurrency;
    slot[kOrderVATNumber] = rs.m_sVATNumber;
    slot[kOrderPaypalID] = rs.m_sPaypalID;
    slot[kOrderPurchaseOrderNum] = rs.m_sPurchaseOrderNum;
    slot[kOrderWeight] = MoneyText(rs.m_dWeight);
    slot[kOrderPaymentStatus] = FormatLongText(rs.m_nPaymentStatus);
    slot[kOrderShippedStatus] = FormatLongText(rs.m_nShippedStatus);
    slot[kOrderSubTotal] = MoneyText(rs.m_dSubTotal);
    slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
    slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
    slot[kOrderInsuranceTax] = MoneyText(rs.m_dInsuranceTax);
    slot[kOrderTotalItems] = FormatLongText(rs.m_nTotalItems);
    slot[kOrderFees] = MoneyText(rs.m_nFees);
    slot[kOrderTotalTax] = MoneyText(rs.m_dTotalTax);
    slot[kOrderShippingInstructions] = rs.m_sShippingInstructions;
    slot[kOrderColourSeq] = FormatLongText(rs.m_nColourSeq);
    slot[kOrderInvoiceStatus] = FormatLongText(rs.m_nInvoiceStatus);
    slot[kOrderPackingListStatus] = FormatLongText(rs.m_nPackingListStatus);
    slot[kOrderCourier] = rs.m_sCourier;
    slot[kOrderTrackingID] = rs.m_sTrackingID;
    slot[kOrderTrackingInfo] = rs.m_sTrackingInfo;
}

// The outer join gives an order without lines one row with empty line columns.
bool HasLine(const CAllData& rs) {
    return !rs.m_sItemID.IsEmpty() || !rs.m_sSKU.IsEmpty() || !rs.m_sItemTitle.IsEmpty() || rs.m_nQty != 0;
}

void FillLine(CStringArray& slot, const CAllData& rs, long orderSeq) {
    for (int i = 0; i < kLineSlots; ++i)
        slot[i].Empty();
    slot[kLineItemID] = rs.m_sItemID;
    slot[kLineItemTitle] = rs.m_sItemTitle;
    slot[kLineSKU] = rs.m_sSKU;
    slot[kLineQty] = FormatLongText(rs.m_nQty);
    slot[kLinePrice] = MoneyText(rs.m_dPrice);
    slot[kLineVAT] = MoneyText(rs.m_dVAT);
    slot[kLineTax] = MoneyText(rs.m_dTax);
    slot[kLinePnP] = MoneyText(rs.m_dPnP);
    slot[kLinePnPTax] = MoneyText(rs.m_dPnPTax);
    slot[kLineTotal] = MoneyText(rs.m_dTotal);
    slot[kLineOrderSeq] = FormatLongText(orderSeq);
    slot[kLineWeight] = MoneyText(rs.m_dLineWeight);
    slot[kLineShipped] = FormatLongText(rs.m_nShipped);
    slot[kLineTransID] = rs.m_sTransID;
}

// The list after "!" as whole numbers only: it goes into the statement.
bool ReadOrderList(const CString& text, CString& list) {
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(',', start);
        if (end < 0)
            end = text.GetLength();
        long number = 0;
        if (!ReadWholeNumber(text.Mid(start, end - start), number))
            return false;
        AddToCommaList(list, FormatLongText(number));
        start = end + 1;
    }
    return true;
}

} // namespace

bool CNativeImport::CarryStateAndType(long sourceSeq, long state, long orderSeq) {
    std::vector<CStringArray> rows;
    if (!SourceDatabase->QueryRowsBound("select nOrderType from TOrder where nOrderSeq = ?",
                                        {static_cast<long long>(sourceSeq)}, rows))
        return false;
    // A type never set stays unset.
    CRecordset::Cell type;
    if (!rows.empty() && rows[0].GetSize() > 0 && !rows[0][0].IsEmpty())
        type = static_cast<long long>(std::atol(rows[0][0].GetString()));
    return GetDatabase().ExecuteBound(
        "update TOrder set nState = ?, nOrderType = ? where nOrderSeq = ?",
        {static_cast<long long>(state), type, static_cast<long long>(orderSeq)});
}

bool CNativeImport::CarryPaidTotals(long sourceSeq, long orderSeq) {
    std::vector<CStringArray> rows;
    if (!SourceDatabase->QueryRowsBound(
            "select dTotalPaid, dOriginalGrandTotal from TOrder where nOrderSeq = ?",
            {static_cast<long long>(sourceSeq)}, rows) ||
        rows.empty() || rows[0].GetSize() < 2)
        return false;
    // A value never set stays unset, as it was in the source.
    auto amount = [&](int column) {
        return rows[0][column].IsEmpty() ? CRecordset::Cell() : CRecordset::Cell(AfxAtof(rows[0][column]));
    };
    return GetDatabase().ExecuteBound(
        "update TOrder set dTotalPaid = ?, dOriginalGrandTotal = ? where nOrderSeq = ?",
        {amount(0), amount(1), static_cast<long long>(orderSeq)});
}

bool CNativeImport::CopyOrders(long& count) {
    CopiedOrderIds.Empty();
    if (!SourceDatabase)
        return false;
    // The source stores its texts as they are to be stored, scrambled already where asked: a
    // second scramble would give the copy another sales number than its source's.
    m_bEncryptOnImport = false;
    CString filter;
    if (FileName.GetLength() > 1) {
        CString list;
        if (!ReadOrderList(FileName.Mid(1), list)) {
            CString line;
            line.Format("Order numbers to copy must be whole numbers: [%s]", FileName.Mid(1));
            g_Log.AddLine(line);
            return false;
        }
        filter.Format("TOrder.nOrderSeq in (%s)", list);
    }

    long errors = 0;
    bool opened = false;
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-3);
        CAllData rs(&SourceDatabase->GetDatabase());
        rs.m_bOuterJoins = TRUE;
        rs.m_strFilter = filter;
        rs.m_strSort = "TOrder.nOrderSeq, TOrderLine.nOrderLineSeq";
        if (!rs.Open())
            return;
        opened = true;
        while (!rs.IsEOF()) {
            const long sourceSeq = rs.m_nOrderSeq;
            bool kept = false;
            bool ignored = false;
            auto copyOne = [&]() -> bool {
                CopyCustomer(m_arrCustomer, rs.m_Invoice);
                const long invoiceSeq = WriteCustomer(kCustomerInvoice);
                CopyCustomer(m_arrCustomer, rs.m_Delivery);
                const long deliverySeq = invoiceSeq == -1 ? -1 : WriteCustomer(kCustomerDelivery);
                if (deliverySeq == -1)
                    return false;
                FillOrder(m_arrOrder, rs, invoiceSeq, deliverySeq);
                const long orderSeq = WriteOrder(ignored);
                if (orderSeq == -1)
                    return false;
                // Present already and not to be overwritten: its source stays where it is.
                if (ignored)
                    return true;
                // The order row is written live and of no type; a deleted order or a refund must
                // arrive as one, in the same transaction, whatever its sales number.
                if (!CarryStateAndType(sourceSeq, rs.m_nState, orderSeq))
                    return false;
                m_arrCustomValues[0] = FormatLongText(orderSeq);
                for (int i = 0; i < kCustomValueCount; ++i)
                    m_arrCustomValues[i + 1] = rs.m_C[i];
                if (COrderImport::WriteCustomValues() == -1)
                    return false;
                for (; !rs.IsEOF() && rs.m_nOrderSeq == sourceSeq; rs.MoveNext()) {
                    if (!HasLine(rs))
                        continue;
                    FillLine(m_arrOrderLine, rs, orderSeq);
                    if (WriteOrderLine() == -1)
                        return false;
                }
                UpdateOrderWeight(orderSeq);
                LinkLinesToProducts(orderSeq);
                UpdatePaidTotals(orderSeq);
                // The paid totals worked out above know nothing of a part payment or of the grand
                // total the order first had: the order keeps those it came with.
                return CarryPaidTotals(sourceSeq, orderSeq);
            };
            if (BeginOrder()) {
                RunReported(kNativeImportTitle, [&] { kept = copyOne(); });
                kept = EndOrder(kept && !ignored) && kept;
            }
            if (kept && !ignored) {
                CString line;
                line.Format("Order added for: %s", m_arrCustomer[kCustName]);
                g_Log.AddLine(line);
                ++count;
                AddToCommaList(CopiedOrderIds, FormatLongText(sourceSeq));
            } else if (!ignored) {
                ++errors;
            }
            // Whatever became of the order, the copy goes on with the next one.
            while (!rs.IsEOF() && rs.m_nOrderSeq == sourceSeq)
                rs.MoveNext();
        }
        rs.Close();
    });
    CString line;
    line.Format("%ld items successfully processed. %ld errors", count, errors);
    g_Log.AddLine(line);
    LogOrdersAlreadyStored();
    g_Log.Indent(-1);
    return opened && errors == 0;
}
