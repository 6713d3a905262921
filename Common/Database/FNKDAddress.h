#pragma once
// Customers and suppliers: the invoice, delivery and supplier addresses of TCustomer.
#include "Common/Database/OrderColumns.h"

class CFNKDAddress : public CRecordset, public CustomerAddress {
public:
    explicit CFNKDAddress(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // One value of the current row as text, in the column order of the customer export
    // ("Name,ID,Company,Address1,...,Type,Code,Notes"); empty for an index outside 0 to 16.
    CString GetFieldText(int index) const;

    static constexpr UINT kFieldCount = 20;
    static constexpr int kNotesLength = 10000;

    CString m_sName;
    CString m_sCompany;
    CString m_sCountry;
    long m_nCustSeq = 0;
    CString m_sTel;
    CString m_sFax;
    CString m_sEmail;
    CString m_sBuyerID;
    CString m_sVATNumber;
    CString m_sCode;
    CString m_sNotes;
    long m_nType = 0;
    long m_ID = 0;
    long m_nState = 0;
};
