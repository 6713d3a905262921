#include "support/SiteDatabase.h"

#include "Common/Settings/LogFile.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"

namespace vqtest {

namespace {
constexpr const char* kSitePath = "websites\\My Shop\\VQ_Orders.mdb";
}

void SiteDatabaseTest::SetUp() {
    SandboxTest::SetUp();
    SetStorefrontVersion(30, true);
    g_Log.SetSilent(false);
    WriteWholeFile(SiteFile(), "");
    ASSERT_TRUE(CDBAccess::EnsureSiteDSN("My Shop", "", 30, kSitePath));
    CDBAccess::BuildSiteDSNName("My Shop", "", kSiteDSNPrefix, 30);
    if (m_start == Start::EmptyFile)
        return;
    {
        CDBAccess db;
        ASSERT_TRUE(CreateBaseOrderTables(db));
    }
    {
        FakeSleep noWait;
        UpgradeOrderDatabase();
    }
    m_db.emplace();
    ASSERT_TRUE(m_db->IsOpen());
    ASSERT_EQ(FindMissingOrderColumns(*m_db, 0, kOrderDatabaseLevel).GetSize(), 0);
}

void SiteDatabaseTest::TearDown() {
    m_db.reset();
    SetStorefrontVersion(30, true);
    g_strDSNBaseName = "CorvexCatalog";
    g_strSiteDSNName.Empty();
    SandboxTest::TearDown();
}

void SiteDatabaseTest::Exec(const CString& sql) {
    ASSERT_TRUE(m_db->Execute(sql)) << sql.GetString();
}

CString SiteDatabaseTest::Value(const CString& sql) {
    return QueryValueText(*m_db, sql);
}

std::string SiteDatabaseTest::SiteFile() const {
    return ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb";
}

} // namespace vqtest
