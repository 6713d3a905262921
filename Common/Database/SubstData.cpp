#include "Common/Database/SubstData.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"

namespace {

void ExchangeSubstCustomer(CFieldExchange* pFX, const char* alias, CSubstData::Customer& c) {
    ExchangeCustomerContact(pFX, alias, c);
    RFX_Text(pFX, QualifiedColumn(alias, "sBuyerID"), c.m_sBuyerID);
    RFX_Text(pFX, QualifiedColumn(alias, "sCode"), c.m_sCode);
    RFX_Text(pFX, QualifiedColumn(alias, "sCompany"), c.m_sCompany);
    RFX_Text(pFX, QualifiedColumn(alias, "sVATNumber"), c.m_sVATNumber);
}

} // namespace

CSubstData::CSubstData(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CSubstData::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

// The joins are written flat, each joined to what stands before it: the same rows as Access's
// nested form (an order's lines with both its customers and its custom values, if any), but
// SQLite materialises a bracketed join whole, a scan of every order to read one order's lines.
namespace {
constexpr const char* kOrderJoins =
    "TCustomer AS Invoice INNER JOIN TOrder ON Invoice.nCustSeq = TOrder.nInvoiceSeq "
    "INNER JOIN TCustomer AS Delivery ON TOrder.nDeliverySeq = Delivery.nCustSeq "
    "LEFT JOIN TCustomValues ON TCustomValues.nOrderSeq = TOrder.nOrderSeq "
    "INNER JOIN TOrderLine ON TOrderLine.nOrderSeq = TOrder.nOrderSeq";
} // namespace

CString CSubstData::GetDefaultSQL() {
    if (m_bWithProducts) {
        m_nFields = kFieldCountWithProducts;
        // A product has a platform row for each platform it sells on: joined on its id alone, a
        // line would come once for each of them.
        return CString(kOrderJoins) +
               " LEFT JOIN TProductMain ON TOrderLine.nProductSeq = TProductMain.nID"
               " LEFT JOIN TProductMinor ON TOrderLine.nProductSeq = TProductMinor.nID AND " +
               FirstPlatformRowCondition("TOrderLine.nProductSeq");
    }
    m_nFields = kFieldCount;
    return kOrderJoins;
}

void CSubstData::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    ExchangeSubstCustomer(pFX, "Invoice", m_Invoice);
    ExchangeSubstCustomer(pFX, "Delivery", m_Delivery);
    ExchangeCustomValues(pFX, m_C);
    RFX_Text(pFX, "[sSalesSource]", m_sSalesSource);
    RFX_Text(pFX, "[sSalesName]", m_sSalesName);
    RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
    ExchangeOrderTotals(pFX, *this);
    RFX_Text(pFX, "[sPaymentMethod]", m_sPaymentMethod);
    RFX_Long(pFX, "[nPaymentStatus]", m_nPaymentStatus);
    ExchangeOrderDetails(pFX, *this);
    RFX_Text(pFX, "[TOrder].[sCurrency]", m_sCurrency);
    RFX_Text(pFX, "[sShippingInstructions]", m_sShippingInstructions);
    RFX_Text(pFX, "[TOrder].[sVATNumber]", m_sVATNumber);
    RFX_Text(pFX, "[sPaypalID]", m_sPaypalID);
    RFX_Text(pFX, "[sPurchaseOrderNum]", m_sPurchaseOrderNum);
    RFX_Double(pFX, "[TOrder].[dWeight]", m_dWeight);
    ExchangeOrderLineItem(pFX, "TOrderLine", *this);
    RFX_Double(pFX, "[TOrderLine].[dPrice]", m_dPrice);
    RFX_Double(pFX, "[TOrderLine].[dVAT]", m_dVAT);
    RFX_Double(pFX, "[TOrderLine].[dTax]", m_dTax);
    RFX_Double(pFX, "[TOrderLine].[dTotal]", m_dTotal);
    RFX_Double(pFX, "[TOrderLine].[dWeight]", m_dLineWeight);
    RFX_Long(pFX, "[TOrderLine].[nShipped]", m_nShipped);
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[TOrderLine].[nOrderLineSeq]", m_nOrderLineSeq);
    RFX_Double(pFX, "[TOrderLine].[dPnP]", m_dPnP);
    RFX_Double(pFX, "[TOrderLine].[dPnPTax]", m_dPnPTax);
    RFX_Long(pFX, "[TOrderLine].[nProductSeq]", m_nProductSeq);
    RFX_Text(pFX, "[sCourier]", m_sCourier);
    RFX_Text(pFX, "[sTrackingID]", m_sTrackingID);
    RFX_Text(pFX, "[sTrackingInfo]", m_sTrackingInfo);
    if (m_bWithProducts) {
        RFX_Text(pFX, "[TProductMain].[sSupplier]", m_sSupplier);
        RFX_Text(pFX, "[TProductMain].[sSupplier2]", m_sSupplier2);
        RFX_Text(pFX, "[TProductMain].[sSupplier3]", m_sSupplier3);
    } else {
        // Not read: an earlier open with the products must not leave its suppliers behind.
        m_sSupplier.Empty();
        m_sSupplier2.Empty();
        m_sSupplier3.Empty();
    }
}
