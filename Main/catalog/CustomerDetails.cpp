/*
 * Copies an address record into a plain set of texts and lays such a set out as lines for the
 * clipboard.
 */
#include "Main/catalog/CustomerDetails.h"

#include "Common/Database/FNKDAddress.h"

CustomerDetails CustomerDetails::FromRecord(const CFNKDAddress& record) {
    CustomerDetails d;
    d.address1 = record.m_sAddress1;
    d.address2 = record.m_sAddress2;
    d.address3 = record.m_sAddress3;
    d.address4 = record.m_sAddress4;
    d.buyerID = record.m_sBuyerID;
    d.company = record.m_sCompany;
    d.country = record.m_sCountry;
    d.county = record.m_sCounty;
    d.email = record.m_sEmail;
    d.fax = record.m_sFax;
    d.name = record.m_sName;
    d.tel = record.m_sTel;
    d.postCode = record.m_sPostCode;
    d.vatNumber = record.m_sVATNumber;
    d.code = record.m_sCode;
    d.notes = record.m_sNotes;
    return d;
}

CString CustomerClipboardText(const CustomerDetails& d, bool includeAll) {
    CString text;
    // Skips empty values, so a missing company leaves no blank line: name "A" and address1 "B"
    // give "A", CR LF, "B", CR LF.
    auto add = [&](const CString& value) {
        if (!value.IsEmpty())
            text += value + "\r\n";
    };
    if (includeAll)
        add(d.buyerID);
    // Pointers keep the loop from copying the strings; their order here is the order of the lines.
    for (const CString* value : {&d.name, &d.company, &d.address1, &d.address2, &d.address3, &d.address4,
                                 &d.county, &d.postCode, &d.country})
        add(*value);
    if (includeAll)
        for (const CString* value : {&d.tel, &d.fax, &d.email, &d.vatNumber, &d.code})
            add(*value);
    return text;
}
