#pragma once
// What the customer and supplier list needs of the import, which stands above it: the customer
// writer, and the customer file import with its prompt. The import windows install them
// (InstallCustomerListServices); until then the list can neither write nor import entries, and
// says so.
#include "Main/catalog/CustomerDetails.h"

class CDBAccess;
class CWnd;

struct CustomerImportChoice {
    int type = 0;
    CString file;
    bool overwrite = false;
    bool update = false;
};

class CCustomerListServices {
public:
    virtual ~CCustomerListServices() = default;
    // Writes the entry by its buyer ID (an existing row of any type gets the texts, else a new
    // row of this type); the nCustSeq written, -1 on failure.
    virtual long WriteCustomer(CDBAccess& database, long type, const CustomerDetails& details) = 0;
    // The import prompt; false when the user cancelled. choice holds the last choices and the new.
    virtual bool AskImport(const CString& kind, CustomerImportChoice& choice, CWnd* parent) = 0;
    // The rows the file import read.
    virtual long ImportCustomers(const CString& kind, const CustomerImportChoice& choice,
                                 CDBAccess& database) = 0;
};

// Installs the services for the process (nullptr: none) and returns the previous ones.
CCustomerListServices* SetCustomerListServices(CCustomerListServices* services);
CCustomerListServices* GetCustomerListServices();
