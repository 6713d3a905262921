#pragma once
// One row per order line with everything the document and e-mail macros need, and, when asked for,
// the suppliers of each line's product.
#include "Common/Database/OrderColumns.h"
#include "Common/Database/WOCustom.h"
#include "Platform/Db/Recordset.h"

class CSubstData : public CRecordset, public OrderTotals, public OrderDetails, public OrderLineItem {
public:
    explicit CSubstData(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    // Also sets the field count: the flag decides both the tables and the columns.
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 130;
    static constexpr UINT kFieldCountWithProducts = 133;

    struct Customer : CustomerContact {
        CString m_sBuyerID;
        CString m_sCode;
        CString m_sCompany;
        CString m_sVATNumber;
    };

    // Set before opening and left alone until the recordset is closed: it joins the product tables
    // and binds the three supplier columns.
    BOOL m_bWithProducts = FALSE;

    Customer m_Invoice;
    Customer m_Delivery;
    CString m_C[kCustomValueCount]; // m_C[0] holds C1
    CString m_sSalesSource;
    CString m_sSalesName;
    CString m_sSalesNum;
    CString m_sPaymentMethod;
    long m_nPaymentStatus = 0;
    CString m_sCurrency;
    CString m_sShippingInstructions;
    CString m_sVATNumber; // the order's
    CString m_sPaypalID;
    CString m_sPurchaseOrderNum;
    double m_dWeight = 0; // the order's
    double m_dPrice = 0;
    double m_dVAT = 0;
    double m_dTax = 0;
    double m_dTotal = 0;
    double m_dLineWeight = 0; // TOrderLine.dWeight
    long m_nShipped = 0;
    long m_nOrderSeq = 0;
    long m_nOrderLineSeq = 0;
    double m_dPnP = 0;
    double m_dPnPTax = 0;
    long m_nProductSeq = 0;
    CString m_sCourier;
    CString m_sTrackingID;
    CString m_sTrackingInfo;
    CString m_sSupplier;
    CString m_sSupplier2;
    CString m_sSupplier3;
};
