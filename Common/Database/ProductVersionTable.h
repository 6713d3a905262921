#pragma once
// The table ZV_PROD_VER of an order database: one version number per product code. The schema
// upgrade keeps the order database's level there under the code "FNKD".
#include "Common/Database/DBAccess.h"
#include "Platform/Afx/String.h"

class CProductVersionTable {
public:
    // Opens the current site's database and creates the table when it is missing.
    CProductVersionTable();
    virtual ~CProductVersionTable();
    CProductVersionTable(const CProductVersionTable&) = delete;
    CProductVersionTable& operator=(const CProductVersionTable&) = delete;

    // The highest version stored for the product; defaultValue when it has none (no row, only
    // null rows, or a reported error).
    int GetVersion(const CString& product, int defaultValue);
    // Leaves exactly one row for the product, holding version. Failures are not reported; the rows
    // that were there stay as they were.
    void SetVersion(const CString& product, int version);

    static constexpr const char* kTableName = "ZV_PROD_VER";
    // The product code under which the order database's schema level is kept; the main program
    // reads the same row.
    static constexpr const char* kOrderSchemaProduct = "FNKD";

private:
    CDBAccess m_database;
};
