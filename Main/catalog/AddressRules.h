#pragma once
// The address formatting rules: how the invoice and delivery customers of processed orders are
// re-cased (capitalised words or upper case, with name prefixes and whole words kept). The rules are
// read once by their owner and kept unchanged while it lives; the options page edits and saves them.
#include "Platform/Afx/String.h"

class CDBAccess;
class CFNKDAddress;

class CAddressRules {
public:
    // The rule fields, in the order each customer record is formatted: the country is re-cased
    // before the postcode, whose spacing depends on it.
    enum Field {
        Add1,
        Add2,
        City,
        County,
        Name,
        Salutation,
        JobTitle,
        Company,
        Country,
        Postcode,
        kFieldCount
    };
    enum Role { Delivery, Invoice, kRoleCount };

    // All flags off and both lists empty until LoadRules.
    CAddressRules();

    // Reads the rules of "\Format Address"; missing values (and -99) give the defaults.
    void LoadRules();
    // Writes the rules in the form LoadRules reads. "Add2 inv upper" holds the invoice upper-case
    // flag of both Add1 and Add2 and is written twice, Add2's last, so Add2's flag is what stays.
    void SaveRules() const;

    // Re-cases the invoice and delivery customers of the orders (comma-separated nOrderSeq values),
    // delivery rules first, so a customer in both roles ends with the invoice rules. Works on the
    // given connection when it is open, else on the site's default one. Failures are reported under
    // "Format Address Error"; the result is always true.
    bool FormatOrderAddresses(CDBAccess* database, const CString& orderIds) const;

    // Re-cases one text in place; true when any character or letter case changed.
    bool FormatText(CString& text, bool capitalise, bool upperCase, bool nameMode,
                    bool postcodeSpacing) const;

    // Nonzero means on; where both of a pair are on, upper case wins.
    long m_nCapitalise[kFieldCount][kRoleCount];
    long m_nUpperCase[kFieldCount][kRoleCount];
    // Name prefixes cased on their own ("Mc" + "Donald"); the first match wins.
    CStringArray m_arrPartExceptions;
    // Words kept exactly as they are when they match letter for letter.
    CStringArray m_arrWholeExceptions;
    // Not used here: the customer windows read it to decide what an address copied as text carries.
    bool m_bIncludeAllDetails = false;

    // Re-cases the record's fields in memory (the caller updates the row); true when any changed,
    // so a customer already formatted gives false.
    bool FormatCustomer(CFNKDAddress& customer, Role role) const;
};
