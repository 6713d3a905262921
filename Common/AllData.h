#pragma once
// Everything about an order, one row per order line: the order, its invoice and delivery customers
// and its custom values.
#include "Common/WOCustom.h"
#include "Platform/Db/Recordset.h"

class CAllData : public CRecordset {
public:
    explicit CAllData(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 143;
    static constexpr int kItemTitleLength = 1024;
    static constexpr int kNotesLength = 20000;

    // The columns read of each of the order's two customers.
    struct Customer {
        CString m_sName;
        CString m_sTel;
        CString m_sFax;
        CString m_sEmail;
        CString m_sAddress1;
        CString m_sAddress2;
        CString m_sAddress3;
        CString m_sAddress4;
        CString m_sCounty;
        CString m_sPostCode;
        CString m_sCountry;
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
    double m_dSubTotal = 0;
    double m_dSubTotalTax = 0;
    double m_dTotalPnP = 0;
    double m_dTotalPnPTax = 0;
    double m_dInsurance = 0;
    double m_dInsuranceTax = 0;
    double m_dGrandTotal = 0;
    double m_dTotalPaid = 0;
    CString m_sPaymentMethod;
    CString m_sOrderDate;
    CString m_sCheckoutDate;
    CString m_sPaymentDate;
    CString m_sDispatchDate;
    CString m_sInvoiceDate;
    CString m_sInvoiceNumber;
    CString m_sFeedbackLeft;
    CString m_sFeedbackReceived;
    CString m_mNotes;
    CString m_sListedOn;
    CString m_sPostalService;
    CString m_sTransactionID;
    CString m_sOrderID;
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
    CString m_sItemID;
    CString m_sItemTitle;
    CString m_sSKU;
    long m_nQty = 0;
    double m_dPrice = 0;
    double m_dVAT = 0;
    double m_dTax = 0;
    double m_dPnP = 0;
    double m_dPnPTax = 0;
    double m_dTotal = 0;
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
