#pragma once
// The current site "My Shop" with a real order database at the current schema level: a SQLite
// file in the sandbox's program folder, reached through the site's own ODBC data source, as an
// unattended run finds it after UpgradeOrderDatabase. Tests of the upgrade itself start from the
// data source over an empty file instead.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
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
    // Runs a statement that must work.
    void Exec(const CString& sql);
    // The first value of the first row as text; empty for no row.
    CString Value(const CString& sql);
    std::string SiteFile() const;

    // Every box shown (database errors and failure reports land here).
    ScriptedMessageBoxes boxes;

private:
    Start m_start;
    std::optional<CDBAccess> m_db;
};

} // namespace vqtest
