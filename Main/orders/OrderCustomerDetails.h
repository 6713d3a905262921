#pragma once
// The invoice and delivery customer of one order as the customer page edits them: fourteen
// TCustomer columns each, read and written with bound values through the order's links (which
// never change), the customer search of the add-order wizard, and the address text for the
// clipboard.
#include "Platform/Afx/String.h"
#include "Platform/Db/Recordset.h"

#include <array>
#include <vector>

class CDBAccess;

class COrderCustomerDetails {
public:
    static constexpr int kColumnCount = 14;
    // The TCustomer columns in the page's order.
    enum Column {
        kBuyerID,
        kName,
        kCompany,
        kAddress1,
        kAddress2,
        kAddress3,
        kAddress4,
        kCounty,
        kPostCode,
        kCountry,
        kTel,
        kFax,
        kEmail,
        kVATNumber,
    };
    static const char* const kColumns[kColumnCount];

    using Customer = std::array<CString, kColumnCount>;

    // Both customers and the order's sales number; false when the order cannot be read, which
    // leaves every text empty.
    static bool Load(CDBAccess& database, long orderSeq, Customer& invoice, Customer& delivery,
                     CString& salesNum);
    // Writes both customers in one transaction: both rows or neither. False when a write failed.
    static bool Save(CDBAccess& database, long orderSeq, const Customer& invoice, const Customer& delivery);

    // Customers of the type (0 invoice, 1 delivery) whose buyer id, company or name holds the text
    // anywhere, the case of every letter aside, with their nCustSeq, in nCustSeq order. An empty
    // text matches every customer of that type with any of the three set; "%" and "_" are LIKE's
    // wildcards here.
    struct Found {
        long nCustSeq = 0;
        Customer texts;
    };
    static bool Find(CDBAccess& database, int type, const CString& text, std::vector<Found>& found);
    // The recordset filter and its values for the same search, for the customer list window.
    static CString FindFilter();
    static std::vector<CRecordset::Cell> FindParameters(int type, const CString& text);

    // Buyer id, name, company, address 1 to 4, county, post code and country, and with allDetails
    // telephone, fax, e-mail and VAT number: each non-empty one followed by CR LF.
    static CString AddressText(const Customer& customer, bool allDetails);
};
