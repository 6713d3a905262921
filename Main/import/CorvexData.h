#pragma once
// The storefront's orders as the storefront import reads them: one row per order line, joined
// with its order, the order's invoice and delivery persons and, when the storefront has the custom
// field table, the order's fifty custom values. Older storefront versions lack some columns, so
// the version chooses what is bound; a column not bound keeps a fixed value. Read only.
#include "Platform/Db/Recordset.h"

class CCorvexData : public CRecordset {
public:
    explicit CCorvexData(CDatabase* database);
    ~CCorvexData() override;

    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
    // The values of the columns the version does not bind are set again on every row.
    BOOL Open(UINT openType = AFX_DB_USE_DEFAULT_TYPE, LPCTSTR sql = nullptr, DWORD options = none) override;
    void Move(long rows) override;

    // The number of columns bound for a storefront version, with or without the custom table.
    static UINT FieldCount(long version, bool customTable);
    // "7 MU" (75) reads what 7 and 8 read, not what its number would say.
    static bool BindsMobileAndBarcode(long version) { return version >= 9 && version != kMultiUserVersion; }
    static bool BindsStatusAndTracking(long version) { return version >= 11 && version != kMultiUserVersion; }
    static constexpr long kMultiUserVersion = 75;
    static constexpr int kCustomColumns = 50;

    bool m_bCustomTable = false;
    long m_nVersion = 9;
    // Not a column: the tax part of the discount, set by the import's tax-inclusive conversion.
    double m_dDiscountTax = 0.0;

    long m_OrderSequenceNumber = 0;
    CString m_OrderNumber;
    CString m_Currency;
    CString m_HowFindSite;
    CString m_ReasonForPurchase;
    CString m_sUserDefinedGeneral;
    double m_TotalCost = 0.0;
    double m_ShippingTotalCost = 0.0;
    double m_ShippingTaxCost1 = 0.0;
    CString m_sUserDefinedShipping;
    double m_TaxTotalCost1 = 0.0;
    double m_OrderTotalCost = 0.0;
    CString m_DateOrdered;
    CString m_DateReceived;
    CString m_PONumber;
    CString m_DateOrderFinished;
    CString m_sShippingDescription;
    long m_nPaymentStatus = 0;
    long m_PaymentOption = 0;
    double m_dHandlingCost = 0.0;
    double m_dHandlingTax1 = 0.0;
    CString m_sTax1ExemptionData;
    BYTE m_nLineType = 0;
    BOOL m_bNoOrderLineForMainProduct = FALSE;
    long m_nColor = 0;
    CString m_sJournal;
    CString m_ProductReference;
    long m_QuantityOrdered = 0;
    double m_Price = 0.0;
    double m_LineTotalCost = 0.0;
    CString m_InformationInput;
    CString m_DateInput;
    long m_QuantityShipped = 0;
    double m_Tax1 = 0.0;
    CString m_sProductDescription;
    CString m_sReportDescription;
    double m_dTax1Rate = 0.0;

    // The person columns, invoice and delivery alike.
    struct Person {
        CString Name, Salutation, Title, Company, Address1, Address2, Address3, Address4, PostalCode, Phone,
            Fax, Country, Email, Mobile, UserDefined;
    };
    Person m_Invoice;
    Person m_Delivery;

    BOOL m_bTaxInclusiveMode = FALSE;
    CString m_sBarcode;
    CString m_Custom[kCustomColumns];
    CString m_sTax1OpaqueData;
    BOOL m_bComponentsAsSepOrderLines = FALSE;
    BOOL m_bIsComponent = FALSE;
    long m_QuantityCancelled = 0;
    double m_DiscountCost = 0.0;
    long m_nCustomMessageStatusID = 0;
    CString m_sTrackingCode;

private:
    void SetUnboundValues();
};
