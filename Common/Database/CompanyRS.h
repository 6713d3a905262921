#pragma once
// The seller's own details: the one row of TCompany in the current site's order database. Readers
// take the first row delivered; an empty table means no details are set. sInvoiceID and sProductID
// belong to the invoice and product numbering and are bound only so that the row is read whole.
#include "Platform/Db/Recordset.h"

class CCompanyRS : public CRecordset {
public:
    explicit CCompanyRS(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 19;

    long m_ID = 0;
    CString m_sSellerID;
    CString m_sContactName;
    CString m_sCompany;
    CString m_sPhone;
    CString m_sFax;
    CString m_sEmail;
    CString m_sWebsite;
    CString m_sVat;
    CString m_sReg;
    CString m_sAddress1;
    CString m_sAddress2;
    CString m_sAddress3;
    CString m_sAddress4;
    CString m_sCounty;
    CString m_sPostcode;
    CString m_sCountry;
    CString m_sInvoiceID;
    CString m_sProductID;
};
