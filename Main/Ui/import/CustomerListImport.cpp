/*
 * Gives the customer list its import functions by connecting the services interface to the import
 * prompt and the native importers. AskImport collects the choices that ImportCustomers then works
 * from. InstallCustomerListServices has to run before the list can use them.
 */
#include "Main/Ui/import/CustomerListImport.h"

#include "Main/Ui/catalog/CustomerListServices.h"
#include "Main/Ui/import/ImportCustomersDlg.h"
#include "Main/import/NativeCustomerImport.h"
#include "Main/import/NativeImport.h"

namespace {

class CImportCustomerListServices : public CCustomerListServices {
public:
    long WriteCustomer(CDBAccess& database, long type, const CustomerDetails& d) override {
        // Only the customer writer of the importer is used; an entry found by its ID is updated.
        CString lastInvoice;
        long newProducts = 0;
        // Works on the caller's database and lasts for this one call. The constructor wants
        // addresses for the last invoice and the product count, so both get a local variable that
        // is then dropped.
        CNativeImport writer(false, CString(), 0, 0, CString(), false, false, CString(), CString(), false,
                             true, 0.0, false, &lastInvoice, &newProducts, false, CString(), false, false,
                             &database);
        return writer.WriteCustomerFromFields(type, d.address1, d.address2, d.address3, d.address4, d.buyerID,
                                              d.company, d.country, d.county, d.email, d.fax, d.name, d.tel,
                                              d.postCode, d.vatNumber, d.code, d.notes);
    }

    bool AskImport(const CString& kind, CustomerImportChoice& choice, CWnd* parent) override {
        // The prompt starts from the values in choice, which are overwritten only after OK, so a
        // cancelled prompt leaves them unchanged.
        CImportCustomersDlg prompt(kind, choice.type, choice.file, choice.overwrite, choice.update, parent);
        if (prompt.DoModal() != IDOK)
            return false;
        choice.type = prompt.m_nType;
        choice.file = prompt.m_sFile;
        choice.overwrite = prompt.m_bOverwriteExisting;
        choice.update = prompt.m_bUpdateExisting;
        return true;
    }

    long ImportCustomers(const CString& kind, const CustomerImportChoice& choice,
                         CDBAccess& database) override {
        CNativeCustomerImport import(choice.file, choice.overwrite, choice.update);
        CString written;
        return import.Import(written, kind, &database);
    }
};

} // namespace

void InstallCustomerListServices() {
    // Static because only the address is handed over, so the object must outlive this function.
    // Calling it again passes the same object.
    static CImportCustomerListServices services;
    SetCustomerListServices(&services);
}
