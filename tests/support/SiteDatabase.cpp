/*
 * Builds a site's order database and keeps it current and open for one test. MakeSiteDatabase goes
 * from empty file to data source, base tables and upgrade; SetUp then makes the site current and
 * opens the test's own connection, and TearDown lets go of these in reverse before the sandbox
 * removes the file.
 */
#include "support/SiteDatabase.h"

#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "support/FakeClock.h"

namespace vqtest {

namespace {

// The site's file and data source; with tables at the current level unless only the file is asked.
CSiteSession MakeSiteDatabase(const CString& name, bool tables) {
    CSiteSession site = MakeSiteSession(name);
    // An empty file is a valid SQLite database without tables.
    WriteWholeFile(site.GetDatabasePath().GetString(), "");
    EXPECT_TRUE(site.EnsureSiteDSN()) << name.GetString();
    if (!tables)
        return site;
    // UpgradeOrderDatabase is given no site, so this one is made current until the function
    // returns.
    CSiteSession::ScopedCurrent current(site);
    {
        // The inner block closes this connection before the upgrade starts.
        CDBAccess db(site);
        EXPECT_TRUE(CreateBaseOrderTables(db)) << name.GetString();
    }
    FakeSleep noWait;
    UpgradeOrderDatabase();
    return site;
}

} // namespace

void SiteDatabaseTest::SetUp() {
    SandboxTest::SetUp();
    SetStorefrontVersion(30, true);
    g_Log.SetSilent(false);
    m_site = MakeSiteDatabase("My Shop", m_start == Start::Upgraded);
    // The EXPECT checks in MakeSiteDatabase let it run on; this stops SetUp when one of them
    // failed.
    ASSERT_FALSE(HasFailure());
    m_current.emplace(m_site);
    if (m_start == Start::EmptyFile)
        return;
    m_db.emplace();
    ASSERT_TRUE(m_db->IsOpen());
    ASSERT_EQ(FindMissingOrderColumns(*m_db, 0, kOrderDatabaseLevel).GetSize(), 0);
}

void SiteDatabaseTest::TearDown() {
    m_db.reset();
    m_current.reset();
    // Undoes a version the test may have set, which would otherwise last into the next test of the
    // process.
    SetStorefrontVersion(30, true);
    SandboxTest::TearDown();
}

CSiteSession SiteDatabaseTest::AddSite(const CString& name) {
    return MakeSiteDatabase(name, true);
}

void SiteDatabaseTest::Exec(const CString& sql) {
    // A failed ASSERT leaves only Exec; the calling test goes on unless it checks for the failure
    // itself.
    ASSERT_TRUE(m_db->Execute(sql)) << sql.GetString();
}

CString SiteDatabaseTest::Value(const CString& sql) {
    return QueryValueText(*m_db, sql);
}

std::string SiteDatabaseTest::SiteFile() const {
    return ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb";
}

ChildSite::ChildSite() : m_site(MakeSiteSession("My Shop")), m_current(m_site) {
    SetStorefrontVersion(30, true);
    g_Log.SetSilent(true);
}

std::string OrdersInDatabaseFile(const std::string& path) {
    CDatabase copy;
    // Names the driver and the file directly, so a copy needs no data source.
    copy.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + path).c_str());
    copy.SetStatementRewriter(nullptr);
    CRecordset rows(&copy);
    rows.Open(CRecordset::forwardOnly, "SELECT COUNT(*) FROM TOrder");
    CString value;
    if (!rows.IsEOF())
        rows.GetFieldValue(static_cast<short>(0), value);
    return value.GetString();
}

} // namespace vqtest
