/*
 * Creates, renames, deletes and lists sites inside a sandboxed program folder, and compares the
 * folders, databases, data sources, settings and message boxes with what is expected. SitesTest
 * puts a master order database in place before each test and records the boxes shown; Boxes()
 * hands over the recorded texts and starts a new record, so a test calls it after each step it
 * wants to judge alone. SiteDeleteTest adds a site with three orders, settings and shared counts,
 * plus a second site that has to survive. Many tests run a table of rows and rebuild the sites
 * folder for each row, so that no row depends on the one before. One test starts a child process
 * and keeps in step with it through marker files.
 */
#include "Common/Sites/Sites.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/SiteRenameNotices.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/System.h"
#include "support/AfxText.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::Items;

bool WaitForRenamedPath(const std::string& path) {
    // Polls up to 600 times at 50 ms, about 30 seconds, so a child whose parent has failed ends by
    // itself. The last look at the path decides the result.
    for (int i = 0; i < 600 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(path);
}

class SitesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The version shows up at the end of the data source names the tests expect, such as
        // "ZV_OldShop30".
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(false);
        fs::create_directories(Sites());
        fs::create_directories(ProgramFolder() + "/Master");
        // Made once: the upgrade takes a while, and every test starts from the same bytes.
        static std::string master;
        // The first test in the process builds the master and keeps its bytes; later tests write
        // those bytes into their own new sandbox. If the build fails the string stays empty, so
        // the next test tries to build it again.
        if (master.empty()) {
            ASSERT_TRUE(MakeMasterOrderDatabase(Master().c_str()));
            master = vqtest::ReadWholeFile(Master());
        } else {
            vqtest::WriteWholeFile(Master(), master);
        }
        // The copy lets a test put the master back after a row has removed it.
        m_master = master;
        m_boxes.emplace();
    }
    void TearDown() override {
        // The current site's scope ends while the sandbox it was set up in still exists, so this
        // comes before the base class's TearDown.
        m_current.reset();
        m_boxes.reset();
        SandboxTest::TearDown();
    }

    // Makes the site current the way an unattended run does, through its own data source.
    void UseSite(const CString& site) {
        // The session is kept in a member because the scope made from it lasts beyond this call.
        // Calling UseSite again replaces both, and emplace ends the earlier scope before the new
        // one starts.
        m_site = MakeSiteSession(site);
        ASSERT_TRUE(m_site.EnsureSiteDSN()) << site;
        m_current.emplace(m_site);
    }

    std::string Sites() const { return ProgramFolder() + "/websites"; }
    std::string Master() const { return ProgramFolder() + "/Master/VQ_Orders.mdb"; }
    std::string Database(const std::string& site) const { return Sites() + "/" + site + "/VQ_Orders.mdb"; }

    std::vector<std::string> Listed() const {
        CStringArray sites;
        ListSites(sites);
        return Items(sites);
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : m_boxes->Shown()) {
            // Boxes() is meant for plain notices with an OK button. A box that asks a question
            // fails here, which is why the delete tests read m_boxes themselves.
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK)) << box.text;
            texts.push_back(box.text);
        }
        // A new recorder is the only reset, so calling Boxes() and ignoring its result clears what
        // the set-up steps may have shown.
        m_boxes.emplace();
        return texts;
    }

    std::optional<vqtest::ScriptedMessageBoxes> m_boxes;
    std::string m_master;
    CSiteSession m_site;
    std::optional<CSiteSession::ScopedCurrent> m_current;
};

using Shown = std::vector<std::string>;

TEST_F(SitesTest, NamesOfTwentyCharactersThatNameOneFolderInsideTheSitesFolderAreTaken) {
    struct Row {
        std::string name;
        bool lengthAllowed;
        bool safe;
    };
    // The two checks differ: an empty name passes the length check but is no usable folder name,
    // while a name that is too long fails both. Ten two-byte characters make 20 bytes and pass;
    // with one "x" more they make 21 and fail.
    const std::vector<Row> rows = {
        {"My Shop", true, true},
        {std::string(20, 'x'), true, true},
        {std::string(21, 'x'), false, false},
        // Bytes are counted, as in every text limit of the windows.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true, true},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", false, false},
        {"Shop.v2", true, true},
        {".hidden", true, true},
        {"", true, false},
        {".", true, false},
        {"..", true, false},
        {"../Master", true, false},
        {"a..b", true, false},
        {"a/b", true, false},
        {"a\\b", true, false},
        {"tab\there", true, false},
        {"line\nbreak", true, false},
        {std::string("del\x7F"), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsSiteNameLengthAllowed(row.name.c_str()), row.lengthAllowed);
        EXPECT_EQ(IsSafeSiteName(row.name.c_str()), row.safe);
    }
}

// "Shop30;x" once named the data source "ZV_Shop30;x30", which the driver read as "ZV_Shop30" and
// a stray "x30": the orders went into the site "Shop".
TEST_F(SitesTest, NamesThatODBCWouldReadAsMoreThanANameAreRefusedAndOpenNoOtherSite) {
    ASSERT_EQ(CreateSite("Shop"), SiteChange::Done);
    UseSite("Shop");
    // Starts the record of boxes anew, so that the first comparison in the loop sees only what
    // CreateSite shows.
    Boxes();
    const std::vector<std::string> hostile = {"Shop30;x", "My[Shop]", "a{b}",    "a(b)", "a,b",       "a?b",
                                              "a*b",      "a=b",      "Shop!30", "a@b",  "Shop;DSN=x"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeSiteName(name.c_str()));
        // Taken after "Shop" has its folder and data source, so any difference later on comes from
        // the refused name.
        const auto before = vqtest::ListTree(Sites());
        const std::string dataSources = vqtest::ReadWholeFile(Path("odbc/odbc.ini"));

        // Creating and renaming must refuse with the same message. Boxes() is read after each
        // call, so each has to show its box exactly once.
        EXPECT_EQ(CreateSite(name.c_str()), SiteChange::BadName);
        EXPECT_EQ(Boxes(), Shown{kSiteNameNotADataSourceMessage});
        EXPECT_EQ(RenameSite("Shop", name.c_str()), SiteChange::BadName);
        EXPECT_EQ(Boxes(), Shown{kSiteNameNotADataSourceMessage});
        EXPECT_EQ(vqtest::ListTree(Sites()), before) << "nothing written";
        EXPECT_EQ(vqtest::ReadWholeFile(Path("odbc/odbc.ini")), dataSources);

        // A folder of that name made by other means gets no data source, and does not pass for the
        // site whose name it starts with.
        vqtest::WriteWholeFile(Database(name), "");
        // Going through a session bypasses the name check in CreateSite, so EnsureSiteDSN has to
        // refuse by itself, with one box, and leave the session without a data source name.
        CSiteSession refused = MakeSiteSession(name.c_str());
        EXPECT_FALSE(refused.EnsureSiteDSN());
        const Shown boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("may not contain any of [ ] { } ( ) , ; ? * = ! @"), std::string::npos)
            << boxes[0];
        EXPECT_STREQ(refused.GetSiteDSNName(), "") << "the refused name is not taken";
        {
            CDBAccess db(refused, true);
            // Either outcome is accepted as long as the file opened is not the database of "Shop";
            // the test does not insist that the access stays closed.
            EXPECT_FALSE(db.IsOpen() && std::string(db.GetDatabaseFileName()) == Database("Shop"))
                << "opened the site Shop";
        }
        EXPECT_EQ(vqtest::ReadWholeFile(Path("odbc/odbc.ini")), dataSources) << "no data source written";
        // Removes the handmade folder, so the next name's snapshot again holds just the site
        // "Shop".
        fs::remove_all(Sites() + "/" + name);
    }
    // Shows that the rule is not too strict: digits, blanks, dots, hyphens and underscores remain
    // allowed.
    EXPECT_TRUE(IsSafeSiteName("Shop 30.v2-x_y"));
}

TEST_F(SitesTest, ANewSiteIsACopyOfTheMasterThatOpensThroughItsDataSourceAndIsListed) {
    ASSERT_EQ(CreateSite("My Shop"), SiteChange::Done);
    ASSERT_EQ(CreateSite("Another"), SiteChange::Done);
    EXPECT_EQ(Boxes(), Shown{});
    // Compared before the database is opened and written to below, because from then on the two
    // files may differ.
    EXPECT_EQ(vqtest::ReadWholeFile(Database("My Shop")), vqtest::ReadWholeFile(Master()));
    EXPECT_EQ(vqtest::ListTree(Sites() + "/My Shop"), std::vector<std::string>{"VQ_Orders.mdb"})
        << "nothing left beside the database";
    // "My Shop" was made first but is expected second: the list comes back in name order, not in
    // order of creation.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Another", "My Shop"}));

    UseSite("My Shop");
    CDBAccess db;
    ASSERT_TRUE(db.IsOpen());
    // Asks for the columns missing between level 0 and the current level. An answer of none means
    // the copied master already has the full schema.
    EXPECT_EQ(FindMissingOrderColumns(db, 0, kOrderDatabaseLevel).GetSize(), 0);
    EXPECT_TRUE(db.Execute("INSERT INTO TText (sValue) VALUES ('first order note')"));
    // Searches the raw bytes of the master for the inserted text, which would turn up there if the
    // new data source led to the master instead of the copy.
    EXPECT_EQ(vqtest::ReadWholeFile(Master()).find("first order note"), std::string::npos)
        << "the master stays empty";
}

TEST_F(SitesTest, CreatingStopsWithItsMessageAndKeepsWhatWasThere) {
    struct Row {
        const char* what;
        std::string name;
        std::function<void()> before;
        SiteChange result;
        Shown boxes;
        bool databaseAfter;
    };
    // `before` arranges the folder and `boxes` lists the exact texts expected. `databaseAfter`
    // asks about the path spelled with the row's own name, so "my shop" has false there: the
    // database that blocks it lies in the folder "MyShop".
    const std::vector<Row> rows = {
        {"a folder without a database gets one",
         "Empty Folder",
         [this] { fs::create_directories(Sites() + "/Empty Folder"); },
         SiteChange::Done,
         {},
         true},
        {"a folder with a database keeps it",
         "Taken",
         [this] { vqtest::WriteWholeFile(Database("Taken"), "the shop's own orders"); },
         SiteChange::DatabaseExists,
         {"This website already exists (#2)"},
         true},
        {"no master: the folder stays without a database",
         "No Master",
         [this] { fs::remove(Master()); },
         SiteChange::CopyFailed,
         {"There was a problem creating a site with that name (#3)"},
         false},
        // An installation where no site was made yet.
        {"no sites folder yet: it is made with the site",
         "First Shop",
         [this] { fs::remove_all(Sites()); },
         SiteChange::Done,
         {},
         true},
        {"the folder cannot be made",
         "Nowhere",
         [this] {
             // A plain file at the path of the sites folder makes it impossible to create any
             // folder below it.
             fs::remove_all(Sites());
             vqtest::WriteWholeFile(Sites(), "a file where the sites folder belongs");
         },
         SiteChange::FolderNotCreated,
         {"There was a problem creating a site with that name (#1)"},
         false},
        // Both would reach one database through one data source.
        {"differs from a site only in blanks and case",
         "my shop",
         [this] { ASSERT_EQ(CreateSite("MyShop"), SiteChange::Done); },
         SiteChange::DatabaseExists,
         {"This website already exists (#2)"},
         false},
        {"21 characters", std::string(21, 'n'), [] {}, SiteChange::BadName, {kSiteNameTooLongMessage}, false},
        {"outside the sites folder",
         "../Master",
         [] {},
         SiteChange::BadName,
         {kSiteNameNotAFolderMessage},
         false},
        {"the sites folder itself", "", [] {}, SiteChange::BadName, {kSiteNameNotAFolderMessage}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Some rows remove the sites folder or the master, so both are restored before each row
        // arranges its own case.
        fs::remove_all(Sites());
        fs::create_directories(Sites());
        vqtest::WriteWholeFile(Master(), m_master);
        row.before();
        Boxes();
        // Taken after `before` has run, so the comparison at the end shows what CreateSite did and
        // not what the row arranged.
        const auto program = vqtest::ListTree(ProgramFolder());
        const std::string taken =
            fs::exists(Database(row.name)) ? vqtest::ReadWholeFile(Database(row.name)) : "";

        EXPECT_EQ(CreateSite(row.name.c_str()), row.result);
        EXPECT_EQ(Boxes(), row.boxes);
        // Without this condition the row "../Master" would find the master database through
        // websites/../Master and count it as a database of the new site.
        const bool named = !row.name.empty() && row.result != SiteChange::BadName;
        EXPECT_EQ(named && fs::exists(Database(row.name)), row.databaseAfter);
        // For "my shop" nothing was read beforehand, since no file has that spelling, and there is
        // nothing to compare. For "Taken" the old content must still be there byte for byte.
        if (row.result == SiteChange::DatabaseExists && !taken.empty()) {
            EXPECT_EQ(vqtest::ReadWholeFile(Database(row.name)), taken);
        }
        if (row.result != SiteChange::Done) {
            auto after = vqtest::ListTree(ProgramFolder());
            // A failed copy leaves the new, empty folder behind. It is taken out of the list so
            // that the rest can be compared with the state before; the other failures must leave
            // no trace at all.
            if (row.result == SiteChange::CopyFailed)
                std::erase(after, "websites/" + row.name);
            EXPECT_EQ(after, program) << "nothing else made or left behind";
        }
    }
}

TEST_F(SitesTest, RenamingMovesTheSiteOrStopsWithItsMessage) {
    struct Row {
        const char* what;
        std::string from, to;
        SiteChange result;
        Shown boxes;
        std::vector<std::string> listed;
    };
    const std::vector<Row> rows = {
        {"to a new name", "Old Shop", "New Shop", SiteChange::Done, {}, {"Corner", "New Shop"}},
        {"to its own name", "Old Shop", "Old Shop", SiteChange::Unchanged, {}, {"Corner", "Old Shop"}},
        {"to another site's name",
         "Old Shop",
         "Corner",
         SiteChange::NameTaken,
         {"A site with that name already exists"},
         {"Corner", "Old Shop"}},
        {"to a name that shares another site's data source",
         "Old Shop",
         "corner",
         SiteChange::NameTaken,
         {"A site with that name already exists"},
         {"Corner", "Old Shop"}},
        {"only the case of its own name",
         "Old Shop",
         "OLD SHOP",
         SiteChange::Done,
         {},
         {"Corner", "OLD SHOP"}},
        {"a site that is not there",
         "Gone",
         "Back",
         SiteChange::RenameFailed,
         {"There was a problem renaming a site with that name (#1)"},
         {"Corner", "Old Shop"}},
        {"to 21 characters",
         "Old Shop",
         std::string(21, 'n'),
         SiteChange::BadName,
         {kSiteNameTooLongMessage},
         {"Corner", "Old Shop"}},
        {"out of the sites folder",
         "Old Shop",
         "../Old Shop",
         SiteChange::BadName,
         {kSiteNameNotAFolderMessage},
         {"Corner", "Old Shop"}},
        {"a name from outside the sites folder",
         "../Master",
         "Master",
         SiteChange::BadName,
         {kSiteNameNotAFolderMessage},
         {"Corner", "Old Shop"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A row that succeeds changes the folder names, so each row starts again with just "Old
        // Shop" and "Corner".
        fs::remove_all(Sites());
        fs::create_directories(Sites());
        ASSERT_EQ(CreateSite("Old Shop"), SiteChange::Done);
        ASSERT_EQ(CreateSite("Corner"), SiteChange::Done);
        // A file that is not the database shows that the whole folder moves, not just the part the
        // program knows.
        vqtest::WriteWholeFile(Sites() + "/Old Shop/notes.txt", "kept with the site");
        // The site's settings go with its name; a refused rename leaves them where they are.
        CRegistryKey registry;
        // Clears the key a previous row may have left under its new name, which would otherwise
        // appear in the key list below.
        registry.DeleteKey(RegKeyOrderProcessing, "\\TrackOrders");
        registry.WriteString(RegKeyOrderProcessing, "\\TrackOrders\\Old Shop", "Website",
                             "http://old.example");
        Boxes();

        EXPECT_EQ(RenameSite(row.from.c_str(), row.to.c_str()), row.result);
        const bool moved = row.result == SiteChange::Done;
        // Read under the target name. After a move it gives the old site's value, and for "Old
        // Shop" to "Old Shop" it is simply still there. After a refusal, as with "Corner", nothing
        // may have been written and the default "" comes back.
        EXPECT_EQ(
            registry.ReadString(RegKeyOrderProcessing, ("\\TrackOrders\\" + row.to).c_str(), "Website", ""),
            moved || row.to == row.from ? "http://old.example" : "");
        CStringArray keys;
        registry.EnumKeys(RegKeyOrderProcessing, keys, "\\TrackOrders");
        // The store finds a key under any case of its name: a change of case only keeps the key.
        const bool caseOnly = CString(row.to.c_str()).CompareNoCase("Old Shop") == 0;
        // From "Old Shop" to "New Shop" the single key must be "New Shop", so the old one is gone.
        // From "Old Shop" to "OLD SHOP" the key keeps its first spelling.
        EXPECT_EQ(Items(keys), std::vector<std::string>{moved && !caseOnly ? row.to : "Old Shop"});
        EXPECT_EQ(Boxes(), row.boxes);
        EXPECT_EQ(Listed(), row.listed);
        // Guards the row that renames "../Master": the master folder must stay where it is.
        EXPECT_TRUE(fs::exists(ProgramFolder() + "/Master/VQ_Orders.mdb"));
        if (row.result == SiteChange::Done) {
            EXPECT_EQ(vqtest::ReadWholeFile(Sites() + "/" + row.to + "/notes.txt"), "kept with the site");
            // No orders were written, so the moved database must still equal the master byte for
            // byte.
            EXPECT_EQ(vqtest::ReadWholeFile(Database(row.to)), vqtest::ReadWholeFile(Master()));
        }
    }
}

// A rename reaches the moves to the site that were cut short, in every site, and the programs already
// running; a journal naming another site (one whose name the old one starts) stays byte for byte.
TEST_F(SitesTest, ARenameReachesTheJournalsOfMovesToTheSiteAndTheRunningPrograms) {
    // "Outlet Two B" starts with the name being renamed. Replacing by the start of the line
    // instead of the whole line would spoil the journal in "Corner".
    for (const char* site : {"Main Shop", "Outlet Two", "Outlet Two B", "Corner"})
        ASSERT_EQ(CreateSite(site), SiteChange::Done);
    const auto journal = [&](const std::string& site) {
        return Sites() + "/" + site + "/MoveOrders.journal";
    };
    // The part after the target line is the same in three journals and names "Main Shop" itself,
    // so the comparisons also show that nothing beyond the target line is rewritten.
    const std::string rest = "0\n1,2,3\n\nMain Shop 20261218 1 0000abcd\n";
    vqtest::WriteWholeFile(journal("Main Shop"), "Orders being moved\nOutlet Two\n" + rest);
    vqtest::WriteWholeFile(journal("Corner"), "Orders being moved\nOutlet Two B\n" + rest);
    // This journal lies in the renamed site's own folder and names another target. It has to
    // travel with the folder, unchanged, and is read further down under "Outlet Three".
    vqtest::WriteWholeFile(journal("Outlet Two"), "Orders being moved\nMain Shop\n" + rest);
    // The second line is the old name, but the first is not the journal heading, so the file must
    // not be touched.
    vqtest::WriteWholeFile(journal("Outlet Two B"), "Not a journal\nOutlet Two\n");
    // Made before the rename, in the place of a program already running. TakeNew must then report
    // this one rename, with its old and new name.
    CSiteRenameFollower running(ProgramFolder().c_str());

    ASSERT_EQ(RenameSite("Outlet Two", "Outlet Three"), SiteChange::Done);
    EXPECT_EQ(Boxes(), Shown{});
    EXPECT_EQ(vqtest::ReadWholeFile(journal("Main Shop")), "Orders being moved\nOutlet Three\n" + rest);
    EXPECT_EQ(vqtest::ReadWholeFile(journal("Corner")), "Orders being moved\nOutlet Two B\n" + rest);
    EXPECT_EQ(vqtest::ReadWholeFile(journal("Outlet Three")), "Orders being moved\nMain Shop\n" + rest);
    EXPECT_EQ(vqtest::ReadWholeFile(journal("Outlet Two B")), "Not a journal\nOutlet Two\n");
    const std::vector<SiteRenameNotice> told = running.TakeNew();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].from.str(), "Outlet Two");
    EXPECT_EQ(told[0].to.str(), "Outlet Three");
}

// A program that has the site's database open while the site is renamed: it goes on writing, and the
// orders it writes are in the database under the new name.
VQ_CHILD(sites_hold_open) {
    // The first argument is the file this process writes once it has the database open; the second
    // is the file it waits for, written by the parent after the rename. Each failing step returns
    // its own number, 2 to 5, so the parent's message tells where it stopped.
    const std::string ready = args.at(0), renamed = args.at(1);
    SetStorefrontVersion(30, true);
    CSiteSession site = MakeSiteSession("Old Shop");
    if (!site.EnsureSiteDSN())
        return 2;
    CDBAccess db(site, true);
    if (!db.Execute("INSERT INTO TText (sValue) VALUES ('before the rename')"))
        return 3;
    // Written after the first insert has succeeded, so the parent cannot start the rename before
    // the database is really in use.
    vqtest::WriteWholeFile(ready, "");
    if (!WaitForRenamedPath(renamed))
        return 4;
    // Uses the connection opened before the rename. Opening it again here would defeat the purpose
    // of the test.
    if (!db.Execute("INSERT INTO TText (sValue) VALUES ('after the rename')"))
        return 5;
    return 0;
}

TEST_F(SitesTest, ADatabaseOpenElsewhereMovesWholeAndItsDataSourceFollows) {
    ASSERT_EQ(CreateSite("Old Shop"), SiteChange::Done);
    // Left from an earlier site of the new name, pointing at a file that is no more.
    ASSERT_TRUE(CreateAccessDSN("ZV_NewShop30", Path("elsewhere/VQ_Orders.mdb").c_str(), "stale"));
    UseSite("Old Shop");
    // The data source name is "ZV_", the site name without its blanks, and the version: "Old Shop"
    // at version 30 gives "ZV_OldShop30". Its presence now gives meaning to the check that it is
    // gone afterwards.
    ASSERT_TRUE(DataSourceExists("ZV_OldShop30"));

    const std::string ready = Path("ready"), renamed = Path("renamed");
    int childResult = -1;
    std::atomic<bool> childEnded = false;
    // The child is run from a second thread because this one has to do the rename while the child
    // is still working.
    std::thread child([&] {
        childResult = vqtest::RunChildren({{"sites_hold_open", {ready, renamed}}});
        childEnded = true;
    });
    // `childEnded` stops the wait when the child fails before writing its file; otherwise the loop
    // would never finish.
    while (!fs::exists(ready) && !childEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool opened = fs::exists(ready);
    SiteChange result = opened ? RenameSite("Old Shop", "New Shop") : SiteChange::RenameFailed;
    // Written even when the rename failed, so the child does not wait out its full time. The join
    // comes before the assertions because a failed ASSERT returns from the test, and destroying a
    // thread that was not joined ends the whole process. It also makes `childResult` complete
    // before it is read.
    vqtest::WriteWholeFile(renamed, "");
    child.join();
    ASSERT_TRUE(opened) << "the child never opened the database: " << childResult;
    ASSERT_EQ(result, SiteChange::Done);
    ASSERT_EQ(childResult, 0) << "the child could not write after the rename";
    EXPECT_EQ(Boxes(), Shown{});

    EXPECT_FALSE(DataSourceExists("ZV_OldShop30")) << "it would open an empty database in the old place";
    // The stale data source of the new name must have been pointed at the moved database instead
    // of being kept as found.
    EXPECT_EQ(std::string(GetDataSourceAttribute("ZV_NewShop30", "Database")), Database("New Shop"));
    // With the folder gone, asking for the old name must fail and not set up a new data source for
    // it.
    EXPECT_FALSE(MakeSiteSession("Old Shop").EnsureSiteDSN());
    EXPECT_FALSE(fs::exists(Sites() + "/Old Shop"));

    UseSite("New Shop");
    CDBAccess db;
    ASSERT_TRUE(db.IsOpen());
    // A count of 2 means both texts are in the moved file: the one written before the rename and
    // the one written through the still open connection after it.
    EXPECT_EQ(
        db.QueryLong("SELECT COUNT(*) FROM TText WHERE sValue IN ('before the rename', 'after the rename')"),
        2);
    CString check;
    EXPECT_TRUE(db.QueryValue("PRAGMA integrity_check", check));
    EXPECT_EQ(std::string(check), "ok");
}

// Deleting a site: a site with orders and its settings, shared counts and data source, and a second
// site that stays.
class SiteDeleteTest : public SitesTest {
protected:
    void SetUp() override {
        SitesTest::SetUp();
        for (const char* site : {"Old Shop", "Main Shop"})
            ASSERT_EQ(CreateSite(site), SiteChange::Done);
        {
            // The block closes the database before any test runs. Left open, it would be a reason
            // to refuse the deletion, as one of the rows further down shows.
            CSiteSession site = MakeSiteSession("Old Shop");
            ASSERT_TRUE(site.EnsureSiteDSN());
            CDBAccess db(site, true);
            for (int i = 1; i <= 3; ++i) {
                CString sql;
                sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (%d, 'S%d')", i, i);
                ASSERT_TRUE(db.Execute(sql));
            }
        }
        CRegistryKey registry;
        registry.WriteString(RegKeyOrderProcessing, "\\Old Shop", "DBBPath", "kept with the site");
        registry.WriteString(RegKeyOrderProcessing, "\\TrackOrders\\Old Shop", "URL", "http://old");
        registry.WriteString(RegKeyOrderProcessing, "", "SMTPNameOld Shop", "old@example.com");
        // Names a target other than "Old Shop", so this setting does not block the deletion, and
        // it must still be there afterwards.
        registry.WriteString(RegKeyOrderProcessing, "\\Main Shop", "AutoArchiveTo", "Elsewhere");
        registry.WriteString(RegKeyOrderProcessing, "", "SMTPNameMain Shop", "main@example.com");
        CMessageFile notices(kNoticeFileName, 30, 20);
        // One notice carries the counts of both sites, 4 for "Old Shop" and 2 for "Main Shop", so
        // a deletion has to cut one entry out of it and not drop the whole notice.
        ASSERT_EQ(notices.ReplaceNotices(GetProgramFolder(),
                                         [](const std::vector<CString>&, std::vector<bool>&) {
                                             return std::optional<CString>(
                                                 CString("!ORDS!||Old Shop") + kSiteCountOpen + "4" +
                                                 kSiteCountClose + "Main Shop" + kSiteCountOpen + "2" +
                                                 kSiteCountClose);
                                         }),
                  CLockFile::kSyncDone);
        fs::create_directories(Path("backups"));
        // The open site is the one that stays, because the deletion of an open site is refused.
        deletion.openSite = "Main Shop";
        deletion.backupFolder = Path("backups").c_str();
    }
    SiteChange Delete(int answer) {
        m_boxes.emplace();
        // The answer has to be scripted before DeleteSite runs, since the question comes up inside
        // that call.
        m_boxes->Answer(answer);
        CString backup;
        const SiteChange result = DeleteSite("Old Shop", deletion, backup);
        made = backup.str();
        for (const auto& box : m_boxes->Shown())
            shown.push_back(box.text);
        m_boxes.emplace();
        return result;
    }
    std::string Setting(const char* subkey, const char* name) {
        // The default "(none)" tells a missing value from one that is stored empty.
        return CRegistryKey().ReadString(RegKeyOrderProcessing, subkey, name, "(none)").str();
    }
    bool SiteIsWhole() {
        // The file is looked for first, so the orders are not counted in a database that is not
        // there. True means the database, its three orders, the data source and a sample setting
        // are all still in place.
        return fs::exists(Database("Old Shop")) &&
               vqtest::OrdersInDatabaseFile(Database("Old Shop")) == "3" &&
               DataSourceExists("ZV_OldShop30") && Setting("\\Old Shop", "DBBPath") == "kept with the site";
    }

    SiteDeletion deletion;
    std::string made;
    std::vector<std::string> shown;
};

TEST_F(SiteDeleteTest, TheSiteIsBackedUpIntoAZipThenItsFolderDataSourceSettingsAndCountsGo) {
    ASSERT_TRUE(DataSourceExists("ZV_OldShop30"));
    ASSERT_EQ(Delete(IDYES), SiteChange::Done);
    // Exactly two boxes: the question, which gives the number of orders and the backup folder, and
    // the report, which gives the file that was made.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("The site \"Old Shop\" holds 3 orders. Delete it?"), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find(Path("backups")), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "The site \"Old Shop\" was deleted. Its orders were backed up to " + made + ".");

    // The backup is a zip in the backup folder holding the site's database with its orders.
    EXPECT_EQ(fs::path(made).parent_path().string(), Path("backups"));
    EXPECT_EQ(fs::path(made).extension().string(), ".zip");
    // Finding the text at position 0 means the name starts with it; what follows the site name is
    // left open.
    EXPECT_EQ(fs::path(made).filename().string().rfind("VQ_Orders Old Shop ", 0), 0u) << made;
    CStringArray files;
    // The backup is unpacked and counted after the site is gone, which shows that the three orders
    // survive in the zip alone.
    ASSERT_EQ(ExtractZip(made.c_str(), Path("unzipped").c_str(), files, false, true), ZipDone);
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(Path("unzipped/VQ_Orders.mdb")), "3");

    EXPECT_EQ(Listed(), std::vector<std::string>{"Main Shop"});
    EXPECT_FALSE(DataSourceExists("ZV_OldShop30"));
    EXPECT_EQ(Setting("\\Old Shop", "DBBPath"), "(none)");
    EXPECT_EQ(Setting("\\TrackOrders\\Old Shop", "URL"), "(none)");
    EXPECT_EQ(Setting("", "SMTPNameOld Shop"), "(none)");
    // The other site's settings stay.
    EXPECT_EQ(Setting("", "SMTPNameMain Shop"), "main@example.com");
    EXPECT_EQ(Setting("\\Main Shop", "AutoArchiveTo"), "Elsewhere");
    CMessageFile notices(kNoticeFileName, 30, 20);
    std::vector<std::string> texts;
    // The callback collects the texts and returns an empty optional, so it offers no replacement
    // text and the notices are just read.
    notices.ReplaceNotices(GetProgramFolder(), [&](const std::vector<CString>& all, std::vector<bool>&) {
        for (const CString& text : all)
            texts.push_back(text.str());
        return std::optional<CString>();
    });
    // The entry with the count 4 has gone together with its site, while the heading and the entry
    // of "Main Shop" with its 2 are unchanged.
    EXPECT_EQ(texts, std::vector<std::string>{std::string("!ORDS!||Main Shop") + kSiteCountOpen + "2" +
                                              kSiteCountClose});
}

// A site whose database was never made (its creation failed half-way) goes without a backup.
TEST_F(SiteDeleteTest, AFolderWithoutADatabaseGoesWithoutABackup) {
    fs::create_directories(Sites() + "/Empty");
    m_boxes.emplace();
    m_boxes->Answer(IDYES);
    CString backup;
    // DeleteSite is called directly because Delete() is tied to "Old Shop".
    EXPECT_EQ(DeleteSite("Empty", deletion, backup), SiteChange::Done);
    std::vector<std::string> texts;
    for (const auto& box : m_boxes->Shown())
        texts.push_back(box.text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("The site \"Empty\" has no order database. Delete it?", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "The site \"Empty\" was deleted.");
    EXPECT_TRUE(backup.IsEmpty());
    // With no database there is nothing to copy, so `backup` stays empty and no file may appear in
    // the folder, while the question is still asked.
    EXPECT_TRUE(fs::is_empty(Path("backups")));
    EXPECT_FALSE(fs::exists(Sites() + "/Empty"));
    // "Old Shop" was not the one named and must be untouched.
    EXPECT_TRUE(SiteIsWhole());
}

// Each thing that still needs the site refuses the delete before anything is asked or copied, and
// says what it is; No to the question leaves everything as well.
TEST_F(SiteDeleteTest, ASiteInUseOrNamedElsewhereIsKeptAndTheReasonTold) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        SiteChange result;
        const char* told;
    };
    // These three are declared before the rows because the lambdas hold references to them and use
    // them while the loop runs. Filling `open` or `lock` creates the obstacle, and resetting it
    // takes the obstacle away.
    CRegistryKey registry;
    std::optional<CDBAccess> open;
    std::unique_ptr<CLockFile> lock;
    const std::vector<Row> rows = {
        {"the open site", [&] { deletion.openSite = "Old Shop"; }, [&] { deletion.openSite = "Main Shop"; },
         SiteChange::InUse, "- it is the site open in this window"},
        {"a scheduled task",
         [&] {
             // Site and name of a task are paired by number: TaskSite1 names the site and
             // TaskName1 supplies the "Web orders" quoted in the reason.
             registry.WriteString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskSite1", "Old Shop");
             registry.WriteString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskName1", "Web orders");
         },
         [&] { registry.DeleteKey(RegKeyOrderProcessing, "\\Scheduler Options"); }, SiteChange::InUse,
         "- the scheduler task \"Web orders\" imports into it"},
        {"another site's automatic move",
         [&] { registry.WriteString(RegKeyOrderProcessing, "\\Main Shop", "AutoArchiveTo", "Old Shop"); },
         [&] { registry.WriteString(RegKeyOrderProcessing, "\\Main Shop", "AutoArchiveTo", "Elsewhere"); },
         SiteChange::InUse, "- the automatic move of \"Main Shop\" moves orders to it"},
        {"the Move Orders window's target",
         [&] { registry.WriteString(RegKeyOrderProcessing, "", "MoveAllOrdersTo", "Old Shop"); },
         [&] { registry.DeleteValue(RegKeyOrderProcessing, "", "MoveAllOrdersTo"); }, SiteChange::InUse,
         "- the Move Orders window moves orders to it"},
        {"a move journal",
         [&] {
             // The caller can supply further reasons through this function. Each text it returns
             // is shown as it is, behind "- ", like the built-in reasons.
             deletion.otherUses = [](const CString&) {
                 return std::vector<CString>{"a move of orders from \"Main Shop\" to it was cut short"};
             };
         },
         [&] { deletion.otherUses = nullptr; }, SiteChange::InUse,
         "- a move of orders from \"Main Shop\" to it was cut short"},
        {"an order edited at another PC",
         [&] {
             // A second lock file object plays the other PC. It holds the key of order 2 of "Old
             // Shop" under the text "PC-B", which is the name the reason has to give.
             lock = std::make_unique<CLockFile>(kOrderLockFileName, 30, 20);
             lock->SetSlotText("PC-B");
             lock->SyncSlot(GetProgramFolder(), FormatOrderLockKey("Old Shop", 2), false, false, false);
         },
         [&] { lock.reset(); }, SiteChange::InUse, "- one of its orders is open at PC-B"},
        {"its database open", [&] { open.emplace(MakeSiteSession("Old Shop"), true); }, [&] { open.reset(); },
         SiteChange::InUse, "- its order database is open in a program"},
        {"No to the question", [] {}, [] {}, SiteChange::NotDeleted, "The site \"Old Shop\" holds 3 orders."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        shown.clear();
        row.arrange();
        // The answer is No throughout. In the refused rows it is not needed, because the single
        // box is the refusal; in the last row the single box is the question, and the No leads to
        // NotDeleted.
        EXPECT_EQ(Delete(IDNO), row.result);
        // Undone before the assertions, so a failing one cannot leave the test with the obstacle
        // in place, and SiteIsWhole reads the database after the test's own connection is closed.
        row.undo();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(row.told), std::string::npos) << shown[0];
        if (row.result == SiteChange::InUse) {
            EXPECT_EQ(shown[0].rfind("The site \"Old Shop\" was not deleted:", 0), 0u) << shown[0];
        }
        EXPECT_TRUE(SiteIsWhole());
        EXPECT_TRUE(fs::is_empty(Path("backups")));
    }
}

TEST_F(SitesTest, AnotherInstallationsDataFolderIsFoundBelowThePickedFolder) {
    struct Row {
        const char* what;
        std::vector<std::string> websites; // below the picked folder
        std::string picked;                // relative to the sandbox; empty: nothing picked
        std::string location;              // relative to the sandbox; empty: none found
    };
    // The rows fix the order of the search: FNKD/Main wins over a websites folder right below the
    // picked one. FNKD alone does not count, so with FNKD and Main both there Main is found, and
    // with just FNKD nothing is.
    const std::vector<Row> rows = {
        {"FNKD/Main before a websites folder right below", {"FNKD/Main", ""}, "inst", "inst/FNKD/Main/"},
        {"Main", {"Main", "FNKD"}, "inst", "inst/Main/"},
        {"the picked folder itself", {""}, "inst", "inst/"},
        {"a picked folder ending in a separator", {"Main"}, "inst/", "inst/Main/"},
        {"none", {"FNKD"}, "inst", ""},
        {"nothing picked", {""}, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(Path("inst"));
        for (const std::string& below : row.websites)
            fs::create_directories(Path("inst/" + below + "/websites"));
        // An empty entry has to reach the function as an empty string, since Path would turn it
        // into the sandbox folder.
        CString picked = row.picked.empty() ? CString() : CString(Path(row.picked));
        // A folder that was found comes back with one separator at its end, whether or not the
        // picked folder had one: "inst" and "inst/" both lead to "inst/Main/".
        EXPECT_EQ(std::string(FindInstallationDataFolder(picked)),
                  row.location.empty() ? "" : Path(row.location));
    }
}

TEST_F(SitesTest, ASiteOfAnotherInstallationHasItsDatabaseInThatDataFolder) {
    // An empty location means this installation, so the database lies below the program's own
    // websites folder.
    EXPECT_EQ(std::string(MakeSiteSession("Archive", "").GetDatabasePath()),
              Sites() + "/Archive/VQ_Orders.mdb");
    const CSiteSession other = MakeSiteSession("Archive", Path("inst/").c_str());
    EXPECT_EQ(std::string(other.GetDatabasePath()), Path("inst/websites/Archive/VQ_Orders.mdb"));
    // Both sites are called "Archive". With one data source name between them, opening one could
    // lead to the database of the other.
    EXPECT_NE(other.GetDSNBaseName(), MakeSiteSession("Archive").GetDSNBaseName())
        << "the data source names the other installation";
}

TEST_F(SitesTest, AnotherInstallationsSitesAreListedWithTheChosenOneSelected) {
    fs::create_directories(Path("inst/Main/websites/Alpha"));
    fs::create_directories(Path("inst/Main/websites/Beta"));
    // A plain file among the site folders must not be listed as a site.
    vqtest::WriteWholeFile(Path("inst/Main/websites/readme.txt"), "not a site");
    fs::create_directories(Path("bare/websites"));
    struct Row {
        const char* what;
        std::string location, remoteSite;
        bool listed;
        std::vector<std::string> sites;
        int selected;
        Shown boxes;
    };
    const std::vector<Row> rows = {
        {"the chosen site", Path("inst/Main/"), "Beta", true, {"Alpha", "Beta"}, 1, {}},
        {"without the ending separator", Path("inst/Main"), "Beta", true, {"Alpha", "Beta"}, 1, {}},
        {"a chosen site that is gone: the first",
         Path("inst/Main/"),
         "Gamma",
         true,
         {"Alpha", "Beta"},
         0,
         {}},
        {"no sites", Path("bare/"), "Alpha", true, {}, -1, {}},
        {"no location", "", "Alpha", true, {}, -1, {}},
        {"no websites folder", Path("inst/"), "Alpha", false, {}, -1, {"The Location is not valid"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CStringArray sites;
        // The list and the selection start with values that no row expects, so a call that leaves
        // either of them alone is noticed, even when the result should be an empty list and -1.
        sites.Add("left from before");
        int selected = 7;
        // An empty location is no error: it gives true, an empty list and no box. "inst/" fails
        // although inst/Main has a websites folder, because this function does not look further
        // down as FindInstallationDataFolder does.
        EXPECT_EQ(ListRemoteSites(row.location.c_str(), row.remoteSite.c_str(), sites, selected), row.listed);
        EXPECT_EQ(Items(sites), row.sites);
        EXPECT_EQ(selected, row.selected);
        EXPECT_EQ(Boxes(), row.boxes);
    }
}

} // namespace
