/*
 * Reads one row per order line and carries the order's own totals, dates and tracking values
 * beside the line's figures, so those order values repeat on every line of the same order. Without
 * the caller's filter each order pairs with each line: 3 orders and 10 lines would give 30 rows.
 */
#pragma once
// Order lines with their order's totals. The FROM clause lists both tables without a join: the
// caller's filter joins them and begins with TOrderLine.nOrderSeq = TOrder.nOrderSeq.
#include "Platform/Db/Recordset.h"

class COrderLineDetail : public CRecordset {
public:
    explicit COrderLineDetail(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // Must equal both the bound members below, 37 of them, and the columns exchanged, so a new
    // column changes all three together.
    static constexpr UINT kFieldCount = 37;
    // MFC's RFX_Text keeps 255 characters unless given a length, so longer texts need a limit of
    // their own.
    static constexpr int kItemTitleLength = 1024;
    static constexpr int kShippingInstructionsLength = 256;

    long m_nOrderSeq = 0;
    long m_nOrderLineSeq = 0;
    CString m_sItemTitle;
    CString m_sItemID;
    CString m_sSKU;
    long m_nQty = 0;
    double m_dPrice = 0;
    double m_dTotal = 0;
    double m_dTax = 0;
    long m_nShipped = 0;
    CString m_sPostalService;
    double m_dTotalPnP = 0;
    double m_dInsurance = 0;
    double m_dTotalPnPTax = 0;
    double m_dInsuranceTax = 0;
    double m_dTotalTax = 0;
    double m_dGrandTotal = 0;
    double m_dTotalPaid = 0;
    long m_nPaymentStatus = 0;
    CString m_sPurchaseOrderNum;
    double m_dSubTotal = 0;
    CString m_sOrderDate;
    CString m_sDispatchDate;
    CString m_sSalesNum;
    CString m_sShippingInstructions;
    CString m_sCurrency;
    double m_dSubTotalTax = 0;
    double m_dPnP = 0;
    double m_dPnPTax = 0;
    CString m_sInvoiceNumber;
    CString m_sPaymentMethod;
    long m_nTotalItems = 0;
    double m_dWeight = 0; // the order's
    long m_nColourSeq = 0;
    CString m_sCourier;
    CString m_sTrackingID;
    CString m_sTrackingInfo;
};
