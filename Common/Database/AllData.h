#pragma once
// Everything about an order, one row per order line: the order, its invoice and delivery customers
// and its custom values.
#include "Common/Database/OrderColumns.h"
#include "Common/Database/WOCustom.h"
#include "Platform/Db/Recordset.h"

class CAllData : public CRecordset,
                 public OrderTotals,
                 public OrderDetails,
                 public OrderLineItem,
                 public OrderLineAmounts {
public:
    explicit CAllData(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 143;

    // The columns read of each of the order's two customers.
    struct Customer : CustomerContact {
        CString m_sVATNumber;
        long m_nState = 0;
        CString m_sArchive;
        CString m_sBuyerID;
        CString m_sCompany;
        long m_nType = 0;
    };

    // Set before opening: every join a right join, so that an order without lines or customers
    // still gives a row, with empty line and customer values.
    BOOL m_bOuterJoins = FALSE;

    Customer m_Invoice;
    Customer m_Delivery;
    CString m_C[kCustomValueCount]; // m_C[0] holds C1
    CString m_sSalesSource;
    CString m_sSalesNum;
    CString m_sPaymentMethod;
    CString m_sCurrency;
    CString m_sShippingInstructions;
    CString m_sVATNumber; // the order's
    long m_nColourSeq = 0;
    CString m_sPaypalID;
    CString m_sPurchaseOrderNum;
    double m_dWeight = 0; // the order's
    long m_nState = 0;    // the order's
    CString m_sArchive;   // the order's
    long m_nPaymentStatus = 0;
    long m_nShippedStatus = 0;
    long m_nInvoiceStatus = 0;
    long m_nPackingListStatus = 0;
    long m_nTotalItems = 0;
    double m_nFees = 0;
    double m_dTotalTax = 0;
    double m_dLineWeight = 0; // TOrderLine.dWeight
    long m_nShipped = 0;
    long m_nOrderSeq = 0;
    long m_nProductSeq = 0;
    CString m_sTransID;
    CString m_sCourier;
    CString m_sTrackingID;
    CString m_sTrackingInfo;
    long m_nConnectID = 0;
};
