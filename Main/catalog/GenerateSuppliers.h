#pragma once
// Supplier names derived from the product SKUs (their first characters, or their text before a
// separator), the rule kept under "\Suppliers", and the step that makes the derived names supplier
// records and fills in the products' supplier.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

class CDBAccess;

struct SupplierRule {
    long nType = 0; // 0: the first nNumChars characters; 1: the text before sSeparator
    long nNumChars = 4;
    CString sSeparator = "#";
    bool bUpdateProducts = true;
    bool bOverwrite = false;

    static SupplierRule Read();
    void Write() const;
};

// Joins a supplier and a SKU in a pair text; chosen as characters no SKU is expected to hold.
inline constexpr char kSupplierPairSeparator[] = "?#`";

// The supplier a SKU gives under the rule; empty for none.
CString DeriveSupplier(const CString& sku, const SupplierRule& rule);

struct DerivedSuppliers {
    CStringArray suppliers; // distinct, in the order found, letter case kept apart
    CStringArray pairs;     // supplier, kSupplierPairSeparator, SKU: one per product row
};

// Every product row of the catalogue (one per selling platform) by the rule. A failure is
// reported and leaves the lists as far as they were filled.
DerivedSuppliers DeriveSuppliersFromSKUs(CDBAccess& database, const SupplierRule& rule);

// The orders window's follow-up: one supplier record (TCustomer, nType 2, its buyer id and name the
// supplier) for each name that no customer or supplier holds as its buyer id yet, and, when the
// rule says so, each pair's SKU given its supplier. The number of records added, -1 on failure.
long CreateSuppliers(CDBAccess& database, const DerivedSuppliers& derived, const SupplierRule& rule);
