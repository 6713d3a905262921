/*
 * Derives supplier names from product SKUs and turns them into supplier records. SupplierRule is
 * loaded from and saved to the registry; DeriveSuppliersFromSKUs applies it to the product rows
 * and collects distinct names as well as name and SKU pairs. CreateSuppliers then adds the names
 * under one write lock and, once they are committed, hands the pairs to CProductBulkEdits. It
 * reads only the rule's two product flags, so a changed SKU rule takes effect only by deriving
 * again.
 */
#include "Main/catalog/GenerateSuppliers.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/catalog/ProductBulkEdits.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {
const ErrorTitle kGenerateSuppliersTitle("Generate Suppliers Error");
constexpr char kSuppliersSubkey[] = "\\Suppliers";
constexpr int kBuyerIdWidth = 50;
constexpr int kNameWidth = 255;
} // namespace

SupplierRule SupplierRule::Read() {
    CRegistryKey registry;
    SupplierRule rule;
    // The freshly built rule supplies the fallbacks, so the defaults live in the struct alone.
    rule.nType = registry.ReadLong(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersType", rule.nType);
    rule.nNumChars =
        registry.ReadLong(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersNumChars", rule.nNumChars);
    rule.sSeparator =
        registry.ReadString(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersCharsToCheckFor", rule.sSeparator);
    rule.bUpdateProducts =
        registry.ReadBool(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersUpdateProducts", rule.bUpdateProducts);
    rule.bOverwrite =
        registry.ReadBool(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersOverwrite", rule.bOverwrite);
    return rule;
}

void SupplierRule::Write() const {
    CRegistryKey registry;
    registry.WriteLong(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersType", nType);
    registry.WriteLong(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersNumChars", nNumChars);
    registry.WriteString(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersCharsToCheckFor", sSeparator);
    registry.WriteBool(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersUpdateProducts", bUpdateProducts);
    registry.WriteBool(RegKeyOrderProcessing, kSuppliersSubkey, "GetSuppliersOverwrite", bOverwrite);
}

CString DeriveSupplier(const CString& sku, const SupplierRule& rule) {
    // With 4 characters "ACME-001" gives "ACME"; a count of 0 or less gives no supplier.
    if (rule.nType == 0)
        return rule.nNumChars <= 0 ? CString() : sku.Left(static_cast<int>(rule.nNumChars));
    if (rule.nType == 1 && !rule.sSeparator.IsEmpty()) {
        const int at = sku.Find(rule.sSeparator);
        // Find returns -1 without the separator and 0 when the SKU starts with it; neither leaves
        // a name. With "#", "ACME#001" gives "ACME" and "#001" gives nothing.
        return at <= 0 ? CString() : sku.Left(at);
    }
    return CString();
}

DerivedSuppliers DeriveSuppliersFromSKUs(CDBAccess& database, const SupplierRule& rule) {
    DerivedSuppliers derived;
    RunReported(kGenerateSuppliersTitle, [&] {
        SetErrorStep(-3);
        CDBProductDetails products(&database.GetDatabase());
        products.Open();
        for (; !products.IsEOF(); products.MoveNext()) {
            const CString supplier = DeriveSupplier(products.m_sSKU, rule);
            if (supplier.IsEmpty())
                continue;
            // A pair is stored also when the name is already known, since each SKU needs its
            // supplier later.
            derived.pairs.Add(supplier + kSupplierPairSeparator + products.m_sSKU);
            bool known = false;
            // The comparison is exact, so "Acme" and "ACME" become two names.
            for (int i = 0; i < derived.suppliers.GetSize() && !known; ++i)
                known = derived.suppliers[i] == supplier;
            if (!known)
                derived.suppliers.Add(supplier);
        }
        products.Close();
    });
    return derived;
}

long CreateSuppliers(CDBAccess& database, const DerivedSuppliers& derived, const SupplierRule& rule) {
    long added = 0;
    bool done = false;
    {
        CCatalogProgress progress("Please wait while the Suppliers are created");
        done = RunReported(kGenerateSuppliersTitle, [&] {
            SetErrorStep(-4);
            CWriteLockScope lock(database.GetDatabase());
            for (int i = 0; i < derived.suppliers.GetSize(); ++i) {
                // The cut form is both checked and stored: of two names that are equal once cut,
                // the second finds the record of the first and is skipped.
                const std::string buyerId(CutText(derived.suppliers[i], kBuyerIdWidth));
                // A customer or supplier is one buyer id across all types: one already there stays as it is.
                if (database.QueryLong("SELECT COUNT(*) FROM TCustomer WHERE sBuyerID = ?", {buyerId}) != 0)
                    continue;
                // The highest number is read again for each insert, so it includes the rows added
                // earlier in this loop; the write lock keeps another writer from taking the same
                // number between the read and the insert.
                long next = database.QueryLong("SELECT MAX(nCustSeq) FROM TCustomer");
                next = next < 0 ? 1 : next + 1;
                if (!database.ExecuteBound("INSERT INTO TCustomer (nCustSeq, nType, nState, sBuyerID, sName, "
                                           "sCompany, sAddress1, "
                                           "sAddress2, sAddress3, sAddress4, sCounty, sPostCode, sCountry, "
                                           "sVATNumber, sTel, sFax, "
                                           "sEmail, sCode, sNotes) VALUES (?, 2, 0, ?, ?, '', '', '', '', "
                                           "'', '', '', '', '', '', '', "
                                           "'', '', '')",
                                           {static_cast<long long>(next), buyerId,
                                            std::string(CutText(derived.suppliers[i], kNameWidth))}))
                    throw std::runtime_error("the supplier could not be added");
                ++added;
            }
            // The names are committed together: a throw above leaves the step before this point,
            // so the inserts made until then are not committed on their own.
            if (!lock.Commit())
                throw std::runtime_error("the suppliers could not be kept");
        });
    }
    // Products are not touched unless the supplier records are in place.
    if (!done)
        return -1;
    if (rule.bUpdateProducts) {
        CCatalogProgress progress("Please wait while the Products are updated");
        CProductBulkEdits edits(database);
        const size_t separatorLength = std::strlen(kSupplierPairSeparator);
        for (int i = 0; i < derived.pairs.GetSize(); ++i) {
            const CString& pair = derived.pairs[i];
            // In "ACME?#`ACME-001" the separator is found at 4, so the supplier is the left 4
            // characters and the SKU starts at 4 + 3 = 7.
            const int at = pair.Find(kSupplierPairSeparator);
            if (at < 0)
                continue;
            // A SKU with several product rows comes up more than once; the repeat writes the same
            // supplier again or, without overwrite, finds it filled and does nothing.
            edits.SetSupplier(pair.Mid(at + static_cast<int>(separatorLength)), pair.Left(at),
                              rule.bOverwrite);
        }
    }
    GetCatalogNotices().ShowAssistantMessage(rule.bUpdateProducts
                                                 ? "Suppliers have been added and products updated"
                                                 : "Suppliers have been added");
    return added;
}
