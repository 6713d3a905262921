#pragma once
// Customers and suppliers from a comma-separated file in the system's own layout, written into
// TCustomer of the site's order database and found again by their ID.
#include "Main/catalog/CustomerFile.h"
#include "Main/import/CustomerImport.h"

// The layout's header is kCustomerFileHeading; a file may hold its columns in any order, and others.

class CNativeCustomerImport : public CCustomerImport {
public:
    CNativeCustomerImport(const CString& fileName, bool overwriteExisting, bool updateExisting);

    // A customer that was there already and is left as it was counts as read but adds no number.
    long Import(CString& customerIds, const CString& kind, CDBAccess* database = nullptr) override;
};
