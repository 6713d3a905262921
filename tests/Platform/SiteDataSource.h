#pragma once
// The tests of the database classes run against a site's data source, "ZV_MyShop30", over a new
// SQLite file in the sandbox.
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Db/Recordset.h"

#include "support/Sandbox.h"

#include <filesystem>
#include <string>

class SiteDataSourceTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        m_file = Path("site/VQ_Orders.db");
        std::filesystem::create_directories(Path("site"));
        ASSERT_TRUE(
            CreateSQLiteDataSource("ZV_MyShop30", m_file.c_str(), "Database Connection for My Shop ()"));
    }

    // The first value of the first row as text; empty for no row.
    static CString QueryText(CDatabase& db, const char* sql) {
        CRecordset rs(&db);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
        CString value;
        if (!rs.IsEOF())
            rs.GetFieldValue(short(0), value);
        return value;
    }

    std::string m_file;
};
