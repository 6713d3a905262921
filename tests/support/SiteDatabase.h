#pragma once
// The current site "My Shop" with a real order database at the current schema level: a SQLite
// file in the sandbox's program folder, reached through the site's own ODBC data source, as an
// unattended run finds it after UpgradeOrderDatabase. Tests of the upgrade itself start from the
// data source over an empty file instead. The site is the test thread's current one from SetUp to
// TearDown.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Database/SiteSession.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <optional>
#include <string>

namespace vqtest {

class SiteDatabaseTest : public SandboxTest {
protected:
    enum class Start {
        Upgraded,  // the tables made and upgraded, Db() open
        EmptyFile, // the data source over an empty file: no tables, no connection, Db() unusable
    };
    explicit SiteDatabaseTest(Start start = Start::Upgraded) : m_start(start) {}

    void SetUp() override;
    void TearDown() override;

    // A connection of the test's own to the site's database, open from SetUp on.
    CDBAccess& Db() { return *m_db; }
    // Closes and opens it again: work that refuses a database anyone has open (a compaction) runs
    // between the two.
    void CloseDb() { m_db.reset(); }
    void ReopenDb() { m_db.emplace(); }
    // No connection of the test's and no current site, as a program starts.
    void LeaveSite() {
        m_db.reset();
        m_current.reset();
    }
    // The session of "My Shop".
    const CSiteSession& Site() const { return m_site; }
    // Another site of the program folder, its database made and upgraded as "My Shop"'s is; the
    // current site stays current.
    CSiteSession AddSite(const CString& name);
    // Runs a statement that must work.
    void Exec(const CString& sql);
    // The first value of the first row as text; empty for no row.
    CString Value(const CString& sql);
    std::string SiteFile() const;

    // Every box shown (database errors and failure reports land here).
    ScriptedMessageBoxes boxes;

private:
    Start m_start;
    CSiteSession m_site;
    std::optional<CSiteSession::ScopedCurrent> m_current;
    std::optional<CDBAccess> m_db;
};

// What a child program of such a test works on: the parent's "My Shop", current on the child's
// thread while the object lives, at storefront version 30, with a silent run log.
class ChildSite {
public:
    ChildSite();
    ChildSite(const ChildSite&) = delete;
    ChildSite& operator=(const ChildSite&) = delete;

private:
    CSiteSession m_site;
    CSiteSession::ScopedCurrent m_current;
};

// The number of orders in a database file (a backup or a copy) read straight from the file, as
// text; empty when the file holds no order table.
std::string OrdersInDatabaseFile(const std::string& path);

} // namespace vqtest
