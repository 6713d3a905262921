/*
 * Tests how a site gets its data source and how CDBAccess opens it, runs Access SQL on SQLite and
 * reports errors. The usual path is EnsureShop, which makes the file and registers the data
 * source, then OpenSite, which makes that session current, then a CDBAccess that connects through
 * it. The sandbox, the scripted message boxes and the fake clock keep data sources, boxes and log
 * stamps under the tests' control. The log g_Log, the exception flag and the error step are
 * global, so the fixture resets the log's settings and the flag. The last test runs two child
 * processes against one file.
 */
#include "Common/Database/DBAccess.h"

#include "Common/Database/SiteSession.h"
#include "Common/Database/SiteSqlLogin.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/AccessSql.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Relative and written with backslashes, as the sessions accept it. SiteFile gives the same file
// as a whole path with forward slashes, which is the form GetDatabasePath returns.
constexpr const char* kSitePath = "websites\\My Shop\\VQ_Orders.mdb";

// The site's (empty) SQLite file under the program folder, and its data source made sure of as the
// import run does.
bool EnsureShop(const std::string& programFolder, CSiteSession& site) {
    // The file is written only when it is missing, because the child programs call this on a
    // database that already has its table. An empty file is enough to start with, since SQLite
    // treats it as a new database.
    std::string file = programFolder + "/websites/My Shop/VQ_Orders.mdb";
    if (!fs::exists(file))
        vqtest::WriteWholeFile(file, "");
    // The caller's session is replaced before the data source is made sure of, so it names the
    // shop even when the result is false.
    site = CSiteSession("My Shop", "", kSitePath);
    return site.EnsureSiteDSN();
}

// Gives each test a fresh sandbox, storefront version 30, a log that is neither silent nor tied to
// a list, and no current site. A test that needs a site calls OpenSite first; others build
// sessions of their own.
class DBAccessTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // This version is the "30" at the end of the data source names expected below.
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(false);
        g_Log.SetListBox(nullptr);
        g_bExceptionHandled = false;
    }
    void TearDown() override {
        // The current site is given up here, while the session and the sandbox still exist. Left
        // to the member's destructor, it would stay current until after the base TearDown.
        current.reset();
        g_Log.SetSilent(false);
        // Some tests hand the log a list that lives on their own stack, so the pointer must not
        // stay set for the next test.
        g_Log.SetListBox(nullptr);
        SandboxTest::TearDown();
    }

    // "My Shop" made sure of and made the test's current site, as the import run does.
    bool OpenSite() {
        // The session becomes current only after its data source exists; on failure no site is
        // made current, and a default CDBAccess would not reach the shop.
        if (!EnsureShop(ProgramFolder(), site))
            return false;
        current.emplace(site);
        return true;
    }
    std::string SiteFile() const { return ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb"; }
    std::string LogText() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }
    std::string LogHeader() const { return std::string(GetCommandLineA()) + ", Version: 2.0.0.26\r\n"; }

    // A fixed time makes the stamp at the start of a log line comparable as literal text.
    vqtest::FakeClock clock{2026, 5, 1, 14, 30, 0};
    vqtest::ScriptedMessageBoxes boxes;
    CSiteSession site;
    // Empty until OpenSite succeeds. It is declared after site, so it is also destroyed before it.
    std::optional<CSiteSession::ScopedCurrent> current;
};

// ---- names of the sites' data sources --------------------------------------------------------

TEST_F(DBAccessTest, SiteNamesBecomeDataSourceNames) {
    struct Case {
        const char* site;
        const char* dataFolder;
        const char* fullName;
    };
    // Without a data folder the prefix is "ZV_". With one it is "ZVR" and the machine name or
    // drive letter, so every folder on \\Office gives "ZVROffice_". Deeper folders do not enter
    // the name, which means the same site name in two folders of one machine gets the same data
    // source.
    const std::vector<Case> cases{
        {"My Shop", "", "ZV_MyShop30"},
        {"My Shop", "\\\\Office\\Data\\Sites", "ZVROffice_MyShop30"},
        {"My Shop", "\\\\Office", "ZVROffice_MyShop30"},
        {"My Shop", "//Office/Data", "ZVROffice_MyShop30"},
        {"My Shop", "F:\\Orders", "ZVRF_MyShop30"},
        {" My  Shop ", "", "ZV_MyShop30"},
        // 30 characters without blanks are cut to 25; blanks are removed before the cut.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "", "ZV_ABCDEFGHIJKLMNOPQRSTUVWXY30"},
        {"ABCDE FGHIJ KLMNO PQRST UVWXY Z1234", "", "ZV_ABCDEFGHIJKLMNOPQRSTUVWXY30"},
        // A cut never splits a character: "é" is two bytes and would straddle byte 25.
        {"ABCDEFGHIJKLMNOPQRSTUVWXé", "", "ZV_ABCDEFGHIJKLMNOPQRSTUVWX30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site + std::string(" in ") + c.dataFolder);
        EXPECT_STREQ(CDBAccess::BuildSiteDSNFullName(c.site, c.dataFolder, 30, false, kSiteDSNPrefix),
                     c.fullName);
        const CSiteSession named(c.site, c.dataFolder, kSitePath);
        std::string base = c.fullName;
        // Dropping the two version digits turns "ZV_MyShop30" into "ZV_MyShop".
        base.resize(base.size() - 2);
        EXPECT_EQ(std::string(named.GetDSNBaseName()), base) << "the base name has no version";
        EXPECT_EQ(std::string(named.BuildDefaultConnect()), "ODBC;DSN=" + base + "30");
        // Lasts for one pass of the loop, so the static BuildDefaultConnect answers for this
        // case's site and must agree with the session's own string.
        CSiteSession::ScopedCurrent madeCurrent(named);
        EXPECT_EQ(std::string(CDBAccess::BuildDefaultConnect()), "ODBC;DSN=" + base + "30");
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DBAccessTest, DefaultConnectCarriesTheLoginOnlyWithAUserName) {
    EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=CorvexCatalog30") << "no site current";
    CSiteSession shop("My Shop", "", kSitePath);
    struct Case {
        const char* user;
        const char* password;
        const char* connect;
    };
    // The user name decides: a password without one is left out, while a user without a password
    // still gets an empty "PWD=;".
    const std::vector<Case> cases{
        {"", "", "ODBC;DSN=ZV_MyShop30"},
        {"", "secret", "ODBC;DSN=ZV_MyShop30"},
        {"sa", "secret", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=secret;"},
        {"sa", "", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=;"},
    };
    for (const Case& c : cases) {
        shop.SetSqlLogin(c.user, c.password);
        EXPECT_STREQ(shop.BuildDefaultConnect(), c.connect);
    }
    // Building a connect string leaves step -3 behind. Error texts carry this number, so a changed
    // step changes the reports too.
    EXPECT_EQ(GetErrorStep(), -3);
}

// Without a login of its own a session takes the one the login window saved, read for each connect
// string: a changed login counts at once and the password lives no longer than the login.
TEST_F(DBAccessTest, DefaultConnectReadsTheSavedLoginEachTime) {
    CSiteSession shop("My Shop", "", kSitePath);
    // Sets up the two things the session looks up: a Sites.ini, found through the registry, that
    // does or does not name a database server, and the saved login.
    auto saveLogin = [&](bool onSqlServer, int loginType, const char* user, const char* password) {
        const std::string sites = Path("corvex/");
        vqtest::WriteWholeFile(sites + "Sites.ini", onSqlServer ? "[Site1]\r\nDbServer=OFFICE\\SQL\r\n" : "");
        CRegistryKey().WriteString(RegKeyStorefront, "\\Sites", "SitesFolder", sites.c_str());
        CSiteSqlLogin login;
        login.m_nLoginType = loginType;
        login.m_strUsername = user;
        login.m_strShownPassword = password;
        // Takes the place of the window's notice that the password was typed, which belongs
        // between setting the text and saving it.
        login.OnPasswordEdited();
        login.Save();
    };
    struct Case {
        bool onSqlServer;
        int loginType;
        const char* user;
        const char* password;
        const char* connect;
    };
    // The second and third case differ only in the password and use the same session, so a
    // remembered connect string would fail. The last two save a full login that must not be used:
    // one with Windows security, one for a site without a server.
    const std::vector<Case> cases{
        {true, CSiteSqlLogin::kSqlServerLogin, "", "secret", "ODBC;DSN=ZV_MyShop30"},
        {true, CSiteSqlLogin::kSqlServerLogin, "sa", "secret", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=secret;"},
        {true, CSiteSqlLogin::kSqlServerLogin, "sa", "changed", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=changed;"},
        {true, CSiteSqlLogin::kWindowsSecurity, "sa", "secret", "ODBC;DSN=ZV_MyShop30"},
        {false, CSiteSqlLogin::kSqlServerLogin, "sa", "secret", "ODBC;DSN=ZV_MyShop30"},
    };
    for (const Case& c : cases) {
        saveLogin(c.onSqlServer, c.loginType, c.user, c.password);
        EXPECT_STREQ(shop.BuildDefaultConnect(), c.connect) << c.user << " " << c.password;
    }
    // A login given to the session itself comes first.
    shop.SetSqlLogin("own", "pw");
    EXPECT_STREQ(shop.BuildDefaultConnect(), "ODBC;DSN=ZV_MyShop30;UID=own;PWD=pw;");
}

// What the driver manager is given, read back by ODBC's rules: each value whole, no attribute added,
// and nothing of the password in the logged form.
TEST_F(DBAccessTest, LoginValuesWithConnectStringCharactersReachTheDriverWholeAndAreNeverLogged) {
    CSiteSession shop("My Shop", "", kSitePath);
    struct Case {
        const char* user;
        const char* password;
        const char* connect;
    };
    // A value with a semicolon, a brace or a leading blank is put in braces, and each closing
    // brace inside is doubled: "clo}se}" becomes "{clo}}se}}}", two for each of its own and one to
    // close. Opening braces are not doubled, and an equals sign needs no braces.
    const std::vector<Case> cases{
        {"sa", "pa;ss2", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={pa;ss2};"},
        {"sa", "x;DATABASE=master", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={x;DATABASE=master};"},
        {"sa", "{open", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={{open};"},
        {"sa", "clo}se}", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={clo}}se}}};"},
        {"sa", "}};DSN=ZV_Other30;{", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={}}}};DSN=ZV_Other30;{};"},
        {"sa", " blank", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD={ blank};"},
        {"sa", "p@ss/w=rd", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=p@ss/w=rd;"},
        {"s;a", "plain", "ODBC;DSN=ZV_MyShop30;UID={s;a};PWD=plain;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        shop.SetSqlLogin(c.user, c.password);
        CString connect = shop.BuildDefaultConnect();
        EXPECT_STREQ(connect, c.connect);

        // A list of pairs instead of a map keeps order and repeats, so a second DSN slipped in
        // through a password would make the comparison fail.
        std::vector<std::pair<std::string, std::string>> read;
        for (const ConnectAttribute& attribute : ParseConnectString(connect))
            read.emplace_back(attribute.key.str(), attribute.value.str());
        EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{
                            {"DSN", "ZV_MyShop30"}, {"UID", c.user}, {"PWD", c.password}}));

        CString masked = MaskConnectPassword(connect);
        EXPECT_EQ(masked.Find(c.password), -1) << masked;
        // The mask has eight asterisks whatever the password, so its length is not shown either.
        EXPECT_STREQ(ConnectStringAttribute(masked, "PWD"), "********") << masked;
        EXPECT_STREQ(ConnectStringAttribute(masked, "UID"), c.user) << masked;
    }

    // A failed open is logged in the masked form.
    CSiteSession nowhere;
    // The base name is given without a version; the logged string shows that "30" was added.
    nowhere.SetDSNBaseName("ZV_Nowhere");
    nowhere.SetSqlLogin("sa", "pa;ss2}}x");
    CDBAccess quiet(nowhere, true);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_NE(LogText().find("<ODBC;DSN=ZV_Nowhere30;UID=sa;PWD=********;>"), std::string::npos) << LogText();
    // The parts are searched for one by one because quoting doubles the closing braces. The raw
    // password as a whole would then not be found even if the quoted one had been logged.
    for (const char* piece : {"pa;", "ss2", "}}x"})
        EXPECT_EQ(LogText().find(piece), std::string::npos) << piece;
}

TEST_F(DBAccessTest, LongSiteNameWarnsOnlyWhenTheSiteIsMadeSureOfAndNeverWaitsInASilentRun) {
    const char* longSite = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    const std::string warning =
        "Warning ... your site name is quite long, please make sure that you do not have "
        "sites where the first 25 characters (excluding spaces) are unique";
    // The file has to exist first, since EnsureSiteDSN fails for a missing one.
    vqtest::WriteWholeFile(ProgramFolder() + "/websites/long/VQ_Orders.mdb", "");

    CSiteSession shop(longSite, "", "websites\\long\\VQ_Orders.mdb");
    EXPECT_TRUE(boxes.Shown().empty()) << "naming the data source does not warn";
    EXPECT_TRUE(shop.EnsureSiteDSN());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, warning);
    EXPECT_EQ(boxes.Shown()[0].type, UINT(MB_OK));
    // Between "ZV_" and "30" stand the first 25 letters, A to Y, of the 30 characters given.
    EXPECT_STREQ(shop.GetSiteDSNName(), "ZV_ABCDEFGHIJKLMNOPQRSTUVWXY30");

    CMemoryListBox list;
    g_Log.SetListBox(&list);
    g_Log.SetSilent(true);
    // The warning comes again although the data source already exists by now; in a silent run it
    // goes to the list, and the count of boxes stays at one.
    EXPECT_TRUE(shop.EnsureSiteDSN());
    EXPECT_EQ(boxes.Shown().size(), 1u) << "no box in a silent run";
    ASSERT_EQ(list.Lines().size(), 1u);
    // Searched for instead of compared, because the list line may hold more than the warning
    // itself.
    EXPECT_NE(std::string(list.Lines()[0]).find(warning), std::string::npos);
}

TEST_F(DBAccessTest, EnsureSiteDSNCreatesTheSitesDataSourceOverItsOwnFile) {
    CSiteSession missing("My Shop", "", kSitePath);
    EXPECT_FALSE(missing.EnsureSiteDSN()) << "the file is missing";
    // A failed attempt leaves nothing registered and no name in the session.
    EXPECT_FALSE(DataSourceExists("ZV_MyShop30"));
    EXPECT_STREQ(missing.GetSiteDSNName(), "");

    ASSERT_TRUE(OpenSite());
    EXPECT_STREQ(site.GetSiteDSNName(), "ZV_MyShop30");
    EXPECT_EQ(std::string(site.GetDatabasePath()), SiteFile());
    EXPECT_EQ(std::string(CSiteSession("My Shop", "", SiteFile().c_str()).GetDatabasePath()), SiteFile())
        << "a whole path is taken as it is";
    EXPECT_STREQ(GetDataSourceAttribute("ZV_MyShop30", "Driver"), "SQLite3");
    EXPECT_EQ(std::string(GetDataSourceAttribute("ZV_MyShop30", "Database")), SiteFile());
    EXPECT_STREQ(GetDataSourceAttribute("ZV_MyShop30", "Description"), "Database Connection for My Shop ()");

    // A site kept in a data folder elsewhere; its description says so.
    std::string data = Path("data");
    vqtest::WriteWholeFile(data + "/websites/My Shop/VQ_Orders.mdb", "");
    CSiteSession remoteSite("My Shop", data.c_str(), kSitePath);
    ASSERT_TRUE(remoteSite.EnsureSiteDSN());
    CString remote = remoteSite.GetSiteDSNName();
    // A path that starts with a single slash has no machine or drive, so its first character takes
    // that place, as the F does for "F:\Orders".
    EXPECT_EQ(std::string(remote), "ZVR/_MyShop30");
    EXPECT_EQ(std::string(GetDataSourceAttribute(remote, "Database")),
              data + "/websites/My Shop/VQ_Orders.mdb");
    EXPECT_STREQ(GetDataSourceAttribute(remote, "Description"), "Database Connection for My Shop (Remote)");
    // The shop is still the current site here. The file name read back shows that a session passed
    // to the constructor is used instead of the current one.
    CDBAccess remoteDb(remoteSite, true);
    EXPECT_TRUE(remoteDb.IsOpen());
    EXPECT_EQ(std::string(remoteDb.GetDatabaseFileName()), data + "/websites/My Shop/VQ_Orders.mdb");

    // An existing data source is left as it is.
    ASSERT_TRUE(CreateSQLiteDataSource("ZV_MyShop30", SiteFile().c_str(), "kept"));
    // The description "kept" serves as a marker: registering the data source again would put
    // "Database Connection for My Shop ()" in its place.
    EXPECT_TRUE(CSiteSession("My Shop", "", kSitePath).EnsureSiteDSN());
    EXPECT_STREQ(GetDataSourceAttribute("ZV_MyShop30", "Description"), "kept");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DBAccessTest, DataSourcesAreRegisteredForTheCurrentUser) {
    EXPECT_FALSE(CreateAccessDSN("ZV_NoFile30", "", "no file")) << "nobody to ask for the file here";
    EXPECT_FALSE(DataSourceExists("ZV_NoFile30"));

    ASSERT_TRUE(CreateAccessDSN("ZV_Other30", "websites\\Other\\VQ_Orders.mdb", "Other"));
    // Registering does not need the file to exist. The path stays relative, with its backslashes
    // turned into slashes.
    EXPECT_STREQ(GetDataSourceAttribute("ZV_Other30", "Database"), "websites/Other/VQ_Orders.mdb");

    struct Case {
        bool windowsSecurity;
        const char* trusted;
    };
    // Both passes use the same name, so the second also shows that registering again replaces the
    // earlier Trusted_Connection.
    for (const Case& c : std::vector<Case>{{true, "Yes"}, {false, "No"}}) {
        ASSERT_TRUE(CreateSqlServerDSN("SQLDBL", "OFFICE\\SQL", "master", c.windowsSecurity));
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Driver"), SqlServerOdbcDriver());
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Server"), "OFFICE\\SQL");
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Database"), "master");
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Trusted_Connection"), c.trusted);
    }
    EXPECT_TRUE(fs::exists(Path("odbc/odbc.ini"))) << "the sandbox's own data sources, not the user's";
}

TEST_F(DBAccessTest, DSNExistsOnlyForADataSourceThatOpens) {
    ASSERT_TRUE(OpenSite());
    // A name counts as existing only if a connection can be opened, which costs a connect on each
    // call. Failure is an expected answer: it shows no box and leaves step -12.
    EXPECT_TRUE(CDBAccess::DSNExists("ZV_MyShop30"));
    EXPECT_FALSE(CDBAccess::DSNExists("ZV_Nowhere30"));
    EXPECT_EQ(GetErrorStep(), -12);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DBAccessTest, AccessStatementsRunOnTheSitesOwnFile) {
    ASSERT_TRUE(OpenSite());
    // Without arguments the object connects to the current site, the one OpenSite has just set.
    CDBAccess db;
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(std::string(db.GetDatabaseFileName()), SiteFile());
    // The %s takes the table name given as the first argument, so a statement text has to contain
    // it. The column types are those of Access and are rewritten for SQLite.
    EXPECT_TRUE(db.CreateTable("TOrder",
                               "CREATE TABLE %s (nOrderSeq LONG, sSalesNum TEXT(50), dGrandTotal CURRENCY, "
                               "bPaid YESNO, sOrderDate TEXT(50), mNotes MEMO)",
                               false));
    // The Access date between # marks goes into a text column and must come back without the
    // marks, digit for digit.
    EXPECT_TRUE(db.Execute("INSERT INTO TOrder (nOrderSeq, sSalesNum, dGrandTotal, bPaid, sOrderDate) VALUES "
                           "(1, 'A-1', 10.5, True, #2026/03/31 14:05#)"));
    // This order has no grand total, so it is the row that the DELETE with IsNull removes further
    // down, leaving a count of 1.
    EXPECT_TRUE(db.Execute("INSERT INTO TOrder (nOrderSeq, sSalesNum, bPaid) VALUES (2, 'b-2', False)"));
    // Two columns added in one Access statement become two statements on SQLite.
    EXPECT_TRUE(db.Execute("ALTER TABLE TOrder ADD sNote1 TEXT(20), sNote2 TEXT(20)"));
    // In Access the & joins texts, so 'x' and "A-1" give "xA-1".
    EXPECT_TRUE(db.Execute("UPDATE TOrder SET sNote2 = 'x' & sSalesNum WHERE nOrderSeq = 1"));

    EXPECT_STREQ(QueryValueText(db, "SELECT TOP 1 sNote2 FROM TOrder ORDER BY nOrderSeq"), "xA-1");
    EXPECT_STREQ(QueryValueText(db, "SELECT sOrderDate FROM TOrder WHERE nOrderSeq = 1"), "2026/03/31 14:05");
    EXPECT_EQ(db.QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'B-2'"), 2) << "text ignores case";
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TOrder WHERE bPaid = True"), 1);
    EXPECT_TRUE(db.Execute("DELETE * FROM TOrder WHERE IsNull(dGrandTotal)"));
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TOrder"), 1);
    EXPECT_FALSE(db.m_bErrorReported);
    EXPECT_TRUE(boxes.Shown().empty());
}

// ---- statements and queries ------------------------------------------------------------------

class DBAccessSiteTest : public DBAccessTest {
protected:
    // Opens the shop and fills TValues with four rows chosen for their odd texts and numbers, and
    // leaves TEmpty without rows. A failed ASSERT here keeps the test body from running. The
    // connection ends with this method, so each test opens its own.
    void SetUp() override {
        DBAccessTest::SetUp();
        ASSERT_TRUE(OpenSite());
        CDBAccess db;
        ASSERT_TRUE(db.Execute("CREATE TABLE TValues (nKey LONG, sText TEXT(50), nNumber LONG)"));
        ASSERT_TRUE(db.Execute("INSERT INTO TValues VALUES (1, '12abc', 7)"));
        ASSERT_TRUE(db.Execute("INSERT INTO TValues VALUES (2, '   42', NULL)"));
        ASSERT_TRUE(db.Execute("INSERT INTO TValues VALUES (3, 'abc', -5)"));
        ASSERT_TRUE(db.Execute("INSERT INTO TValues VALUES (4, '', 0)"));
        ASSERT_TRUE(db.Execute("CREATE TABLE TEmpty (nNumber LONG)"));
    }
};

TEST_F(DBAccessSiteTest, QueryLongReadsTheFirstFieldAsACNumber) {
    CDBAccess db;
    struct Case {
        const char* sql;
        long expected;
    };
    // Text is read as C reads a number: blanks in front are skipped and reading stops at the first
    // other character, so "12abc" gives 12 and "abc" gives 0. No row, a null and an empty text all
    // give -1, so a caller cannot tell them from a stored -1.
    const std::vector<Case> cases{
        {"SELECT MAX(nNumber) FROM TEmpty", -1}, // a null field
        {"SELECT nNumber FROM TEmpty", -1},      // no row
        {"SELECT sText FROM TValues WHERE nKey = 1", 12},
        {"SELECT sText FROM TValues WHERE nKey = 2", 42},
        {"SELECT sText FROM TValues WHERE nKey = 3", 0},
        {"SELECT sText FROM TValues WHERE nKey = 4", -1}, // an empty field
        {"SELECT nNumber FROM TValues WHERE nKey = 2", -1},
        {"SELECT nNumber FROM TValues WHERE nKey = 3", -5},
        {"SELECT nNumber FROM TValues ORDER BY nKey", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.QueryLong(c.sql), c.expected) << c.sql;
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(db.m_bErrorReported);

    // An error gives the same -1 as an empty result; what sets it apart is the box and
    // m_bErrorReported.
    EXPECT_EQ(db.QueryLong("SELECT nNumber FROM TMissing"), -1);
    ASSERT_EQ(boxes.Shown().size(), 1u) << "errors of QueryLong are always reported";
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Unable to run the SQL <SELECT nNumber FROM TMissing>(-10)", 0),
              0u);
    EXPECT_TRUE(db.m_bErrorReported);
}

TEST_F(DBAccessSiteTest, QueryValueLeavesTheValueAloneWithoutARowAndReportsUnlessAskedNotTo) {
    CDBAccess db;
    CString value = "before";
    // True means that the query ran, not that it found a row. A caller can put a default into the
    // value beforehand and keep it when there is none.
    EXPECT_TRUE(db.QueryValue("SELECT sText FROM TValues WHERE nKey = 99", value));
    EXPECT_STREQ(value, "before");
    EXPECT_TRUE(db.QueryValue("SELECT sText FROM TValues WHERE nKey = 1", value));
    EXPECT_STREQ(value, "12abc");
    EXPECT_TRUE(db.QueryValue("SELECT nNumber FROM TValues WHERE nKey = 2", value));
    EXPECT_STREQ(value, "") << "null reads as empty";

    value = "kept";
    // The third argument turns the report off altogether: no box, and m_bErrorReported stays
    // false. Only the result tells of the failure.
    EXPECT_FALSE(db.QueryValue("SELECT x FROM TMissing", value, true));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(db.m_bErrorReported);
    EXPECT_FALSE(db.QueryValue("SELECT x FROM TMissing", value));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Unable to run the SQL <SELECT x FROM TMissing>(-5)", 0), 0u);
    EXPECT_STREQ(value, "kept");
    // The text form has no way to signal failure, so it gives an empty text and still reports,
    // which makes the second box.
    EXPECT_STREQ(QueryValueText(db, "SELECT y FROM TMissing"), "");
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(DBAccessSiteTest, ExecuteReportsFailuresUnlessAskedToIgnoreThem) {
    CDBAccess db;
    EXPECT_TRUE(db.Execute("UPDATE TValues SET nNumber = 8 WHERE nKey = 1"));
    EXPECT_EQ(db.QueryLong("SELECT nNumber FROM TValues WHERE nKey = 1"), 8);
    // With true as the second argument a failure shows only in the result, as with QueryValue.
    EXPECT_FALSE(db.Execute("INSERT INTO TMissing VALUES (1)", true));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(db.m_bErrorReported);
    EXPECT_FALSE(db.Execute("INSERT INTO TMissing VALUES (1)"));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(db.m_bErrorReported);

    // Two columns in one statement: the one already there does not keep the other from coming,
    // and the statement still counts as failed.
    EXPECT_FALSE(db.Execute("ALTER TABLE TValues ADD sText TEXT(10), sMore TEXT(10)", true));
    // This update can only succeed if sMore was added although sText failed before it.
    EXPECT_TRUE(db.Execute("UPDATE TValues SET sMore = 'm'"));
}

TEST_F(DBAccessSiteTest, DroppingAMissingTableOrCreatingAnExistingOneFailsWithoutAWord) {
    CDBAccess db;
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool expected;
    };
    // The cases build on one another and must stay in this order: TNew is created before it is
    // dropped, and TValues must refuse a second creation before it is replaced. Wrapping the calls
    // in functions delays each until the loop reaches it.
    const std::vector<Case> cases{
        {"drop missing", [&] { return db.DropTable("TMissing"); }, false},
        {"create existing", [&] { return db.CreateTable("TValues", "CREATE TABLE %s (a LONG)", false); },
         false},
        {"create new", [&] { return db.CreateTable("TNew", "CREATE TABLE %s (a LONG)", false); }, true},
        {"drop first", [&] { return db.CreateTable("TValues", "CREATE TABLE %s (b LONG)", true); }, true},
        {"drop existing", [&] { return db.DropTable("TNew"); }, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
        // Success and failure both leave step -4.
        EXPECT_EQ(GetErrorStep(), -4) << c.what;
    }
    // The four rows from SetUp are gone, so the table really was dropped and not merely left in
    // place.
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TValues"), 0) << "dropped and made anew";
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(db.m_bErrorReported);
}

TEST_F(DBAccessSiteTest, ColumnExistsAddsOnlyAMissingColumn) {
    CDBAccess db;
    std::vector<std::string> seen;
    // Notes each statement in its Access form and then rewrites it as usual, so the statements
    // still run on SQLite. The same text arriving twice in a row is noted once, which keeps the
    // lists below to distinct steps.
    db.GetDatabase().SetStatementRewriter([&](const CString& sql) {
        if (seen.empty() || seen.back() != sql.GetString())
            seen.push_back(sql.GetString());
        return RewriteAccessSql(sql);
    });
    struct Case {
        const char* column;
        const char* type;
        const char* defaultValue;
        std::vector<std::string> statements;
    };
    // The condition TRUE = FALSE never holds, so the first statement reads no rows and fails only
    // if the column is missing. That failure is what leads to the ALTER TABLE; for sText, which
    // exists, the list ends after the first statement.
    const std::vector<Case> cases{
        {"sText", "TEXT(50)", "", {"SELECT sText from TValues where TRUE = FALSE"}},
        {"sNew",
         "TEXT(50)",
         "",
         {"SELECT sNew from TValues where TRUE = FALSE", "ALTER TABLE TValues Add Column  sNew TEXT(50) "}},
        {"nFlag",
         "LONG",
         "0",
         {"SELECT nFlag from TValues where TRUE = FALSE",
          "ALTER TABLE TValues Add Column  nFlag LONG DEFAULT 0"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        db.ColumnExists("TValues", c.column, c.type, c.defaultValue);
        EXPECT_EQ(seen, c.statements) << c.column;
    }
    // All four rows from SetUp were there before the column, so a count of 4 means the default
    // reached existing rows as well.
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TValues WHERE nFlag = 0"), 4)
        << "the default filled the rows";
    EXPECT_TRUE(boxes.Shown().empty());

    // A failed addition is not an expected outcome: the common report says so.
    db.ColumnExists("TMissing", "sNew", "TEXT(50)", "");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Database Error");
    // The comparison stops after "DBAccess.cpp:" because a source line number follows, which would
    // change with every edit of that file.
    EXPECT_EQ(boxes.Shown()[0].text.rfind(
                  "Database Error, no such table: TMissing (1)\n (Error code: -9 at DBAccess.cpp:", 0),
              0u)
        << boxes.Shown()[0].text;
    EXPECT_TRUE(g_bExceptionHandled);
}

// ---- the database error report -----------------------------------------------------------------

TEST_F(DBAccessSiteTest, DatabaseErrorTextIsExactAndReachesTheLogFileInEveryMode) {
    const std::string message = "Unable to run the SQL <INSERT INTO TMissing (nValue) VALUES (1)>(-9)\n\n"
                                "The error returned by the database is:\n\n"
                                "ODBC Error: -1: no such table: TMissing (1)\n"
                                "Native Error: State:HY000,Native:1,Origin:[SQLite]\n\n";
    // The box shows the text as it is; the log file and a list take it as one line.
    const std::string mark = CLogFile::kLineBreakMark;
    // Each run of line breaks becomes one mark, whether it has one or two of them, and the breaks
    // at the end of the message give way to the line end of the log.
    const std::string logLine =
        "2026/05/01-14:30.00 Unable to run the SQL <INSERT INTO TMissing (nValue) VALUES "
        "(1)>(-9)" +
        mark + "The error returned by the database is:" + mark +
        "ODBC Error: -1: no such table: TMissing (1)" + mark +
        "Native Error: State:HY000,Native:1,Origin:[SQLite]\r\n";
    struct Case {
        const char* mode;
        bool quiet;
        bool silent;
        size_t boxes;
        size_t listLines;
    };
    const std::vector<Case> cases{
        {"shown", false, false, 1, 0},
        {"quiet: the log file only", true, false, 0, 0},
        {"silent run: a list line instead of a box", false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Removing the file and restarting the log makes every mode begin with a new header, so
        // the whole file can be compared in the modes that are not silent.
        fs::remove(ProgramFolder() + "/QuarlLog.txt");
        g_Log.Restart();
        // Catches the boxes of this pass alone, so the counts start from zero for each mode.
        vqtest::ScriptedMessageBoxes shown;
        CMemoryListBox list;
        g_Log.SetListBox(&list);
        g_Log.SetSilent(c.silent);

        // The quiet choice belongs to the one object, while silence is set on the log for the
        // whole program. Quiet drops both box and list line; silent moves the text from the box to
        // the list.
        CDBAccess db(c.quiet);
        EXPECT_FALSE(db.Execute("INSERT INTO TMissing (nValue) VALUES (1)"));
        EXPECT_TRUE(db.m_bErrorReported);
        ASSERT_EQ(shown.Shown().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(shown.Shown()[0].text, message);
            EXPECT_EQ(shown.Shown()[0].caption, "Database error");
            EXPECT_EQ(shown.Shown()[0].type, UINT(MB_OK));
        }
        EXPECT_EQ(list.Lines().size(), c.listLines);
        // In a silent run only the start of the error is searched for, because the file is not
        // expected to consist of the header and this one line.
        if (!c.silent)
            EXPECT_EQ(LogText(), LogHeader() + logLine);
        else
            EXPECT_NE(LogText().find("Unable to run the SQL <INSERT INTO TMissing (nValue) VALUES (1)>(-9)"),
                      std::string::npos);
        // Logging to a file is switched off here, yet the error was written: the report turns it
        // on for its own text and must restore it.
        EXPECT_FALSE(g_Log.IsLoggingToFile()) << "the forced setting is put back";
    }
}

TEST_F(DBAccessTest, AFailedOpenIsReportedWithThePasswordHiddenAndLeavesAClosedObject) {
    // A connect string given directly takes the place of the one a session would build. Its data
    // source is not registered, so the open is certain to fail.
    CString connect = "ODBC;DSN=ZV_Nowhere30;UID=sa;PWD=s3cr;et!;";
    const std::string shownConnect = "ODBC;DSN=ZV_Nowhere30;UID=sa;PWD=********;et!;";
    CDBAccess db(false, connect);
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(
        boxes.Shown()[0].text,
        "Unable to access the database using the connection string <" + shownConnect +
            ">(0)\n\nThe error returned by the database is:\n\nODBC Error: -1: Data source name not found "
            "and no default driver specified\nNative Error: State:IM002,Native:0,Origin:[unixODBC][Driver "
            "Manager]\n\n");

    // The default connection carries the site's SQL Server login: its password is hidden too.
    CSiteSession catalogue;
    // A session without a site name connects to the catalogue, which has no data source in the
    // sandbox, so this open fails as well.
    catalogue.SetSqlLogin("sa", "TopSecret");
    CSiteSession::ScopedCurrent madeCurrent(catalogue);
    CDBAccess quiet(true);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_NE(LogText().find("DSN=CorvexCatalog30;UID=sa;PWD=********;"), std::string::npos);
    for (const auto& box : boxes.Shown())
        EXPECT_EQ(box.text.find("s3cr"), std::string::npos);
    EXPECT_EQ(LogText().find("s3cr"), std::string::npos);
    EXPECT_EQ(LogText().find("TopSecret"), std::string::npos);

    // On a closed object QueryValue gives false without a word; the others report in their turn.
    size_t before = boxes.Shown().size();
    CString value = "kept";
    EXPECT_FALSE(db.QueryValue("SELECT 1", value));
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(boxes.Shown().size(), before);
    EXPECT_FALSE(db.Execute("SELECT 1"));
    EXPECT_EQ(db.QueryLong("SELECT 1"), -1);
    // One box comes from Execute and one from QueryLong.
    EXPECT_EQ(boxes.Shown().size(), before + 2);
    EXPECT_STREQ(db.GetDatabaseFileName(), "");
}

TEST(DBAccessMask, PasswordsAreHiddenInEveryFormOfConnectString) {
    struct Case {
        const char* connect;
        const char* shown;
    };
    // The key may be in any case, be "Password" or have blanks around it, but "PWDX" is a
    // different key. A braced value ends at a single closing brace: in "{a}}};UID=u" the first two
    // are one literal brace and the third closes, so UID stays readable. Without a closing brace
    // everything to the end is masked. A "PWD=" inside a braced UID is part of that value and left
    // alone.
    const std::vector<Case> cases{
        {"ODBC;DSN=ZV_MyShop30", "ODBC;DSN=ZV_MyShop30"},
        {"ODBC;DSN=ZV_MyShop30;UID=sa;PWD=secret;", "ODBC;DSN=ZV_MyShop30;UID=sa;PWD=********;"},
        {"ODBC;DSN=x;pwd=secret", "ODBC;DSN=x;pwd=********"},
        {"DSN=x; Pwd = secret ;UID=u", "DSN=x; Pwd =********;UID=u"},
        {"DSN=x;PWD={se;cr}}et};UID=u", "DSN=x;PWD=********;UID=u"},
        {"DSN=x;Password=secret;", "DSN=x;Password=********;"},
        {"DSN=x;PWD=;", "DSN=x;PWD=********;"},
        {"DSN=x;PWD=a=b;UID=u", "DSN=x;PWD=********;UID=u"},
        {"DSN=x;PWDX=visible", "DSN=x;PWDX=visible"},
        {"DSN=x;PWD={a}}b;c}", "DSN=x;PWD=********"},
        {"DSN=x;PWD={a}}};UID=u", "DSN=x;PWD=********;UID=u"},
        {"DSN=x;PWD={unclosed;UID=u", "DSN=x;PWD=********"},
        {"DSN=x;PWD= {a;b} ;UID=u", "DSN=x;PWD=********;UID=u"},
        {"DSN=x;PWD={a}junk;UID=u", "DSN=x;PWD=********;UID=u"},
        {"DSN=x;UID={P;PWD=u};PWD=s", "DSN=x;UID={P;PWD=u};PWD=********"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MaskConnectPassword(c.connect), c.shown) << c.connect;
}

TEST_F(DBAccessTest, ASiteOnSqlServerGetsTheLongQueryTimeOut) {
    ASSERT_TRUE(OpenSite());
    {
        // The inner scope ends this connection before the settings change. The time-out is checked
        // on a new object afterwards, with 15 as the value for a site without a server.
        CDBAccess db;
        EXPECT_EQ(db.GetDatabase().GetQueryTimeout(), 15u);
    }
    std::string sites = Path("corvex/");
    // A DbServer entry in Sites.ini, found through the registry value, is what marks the site as
    // being on SQL Server. The data source is not touched, so the time-out follows the settings
    // and not the driver in use.
    vqtest::WriteWholeFile(sites + "Sites.ini", "[Site1]\r\nDbServer=OFFICE\\SQL\r\n");
    CRegistryKey().WriteString(RegKeyStorefront, "\\Sites", "SitesFolder", sites.c_str());
    CDBAccess db;
    EXPECT_EQ(db.GetDatabase().GetQueryTimeout(), CDBAccess::kSqlServerQueryTimeout);
    EXPECT_TRUE(db.Execute("CREATE TABLE TCheck (a LONG)")) << "the site's file is still SQLite";
}

// ---- two programs on one site ------------------------------------------------------------------

constexpr int kRowsPerProgram = 150;

// Runs as a process of its own, without the fixture, so it sets the storefront version and ensures
// the site itself. Each kind of failure has its own exit code: 2 for the data source, 3 for the
// open and 4 for an insert.
VQ_CHILD(InsertOrdersThroughDBAccess) {
    SetStorefrontVersion(30, true);
    CSiteSession site;
    if (!EnsureShop(GetProgramFolder().GetString(), site))
        return 2;
    CDBAccess db(site, true);
    if (!db.IsOpen())
        return 3;
    for (int i = 0; i < kRowsPerProgram; ++i) {
        CString sql;
        // Program 1 writes the keys 1000 to 1149 and program 2 the keys 2000 to 2149. The ranges
        // stay apart only while kRowsPerProgram is at most 1000; beyond that the primary key would
        // refuse rows.
        sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (%d, '%s-%d')",
                   std::stoi(args.at(0)) * 1000 + i, args.at(0).c_str(), i);
        // A statement that still fails while the other program holds the file ends the child at
        // once, so a lost row also shows in the exit code.
        if (!db.Execute(sql))
            return 4;
    }
    return 0;
}

TEST_F(DBAccessTest, TwoProgramsWritingToOneSiteLoseNothing) {
    ASSERT_TRUE(OpenSite());
    {
        // The table is created, and this connection closed, before the children start, so they
        // compete only over their inserts.
        CDBAccess db;
        ASSERT_TRUE(db.Execute("CREATE TABLE TOrder (nOrderSeq LONG PRIMARY KEY, sSalesNum TEXT(50))"));
    }
    ASSERT_EQ(
        vqtest::RunChildren({{"InsertOrdersThroughDBAccess", {"1"}}, {"InsertOrdersThroughDBAccess", {"2"}}}),
        0);
    CDBAccess db;
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TOrder"), 2 * kRowsPerProgram);
    // Together with the total this shows that each program has all of its 150 rows, not just that
    // the sum is right.
    EXPECT_EQ(db.QueryLong("SELECT COUNT(*) FROM TOrder WHERE nOrderSeq >= 2000"), kRowsPerProgram);
    // Key 1149 is the last row of the first program, 1 * 1000 + 149.
    EXPECT_STREQ(QueryValueText(db, "SELECT sSalesNum FROM TOrder WHERE nOrderSeq = 1149"), "1-149");
    // The children open the site quietly, so their errors would show no box; "Unable" begins the
    // database error texts that the log would hold.
    EXPECT_EQ(LogText().find("Unable"), std::string::npos);
}

} // namespace
