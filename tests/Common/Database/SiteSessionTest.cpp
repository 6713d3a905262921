// Sites made current one after the other and on two threads at once: every default connection and
// every recordset given no database opens the site current on its own thread, and nothing written
// for one site reaches another's database.
#include "Common/Database/SiteSession.h"

#include "Common/Database/ConnectionTable.h"
#include "Common/Database/DBAccess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

class SiteSessionTest : public vqtest::SiteDatabaseTest {
protected:
    // Rows tagged with the text into the thread's current site: `rows` through a connection opened
    // with no connect string, one more through a recordset given no database.
    static bool WriteTagged(const std::string& tag, int rows) {
        CDBAccess db(true);
        for (int i = 0; i < rows; ++i)
            if (!db.ExecuteBound("INSERT INTO TConnect (nConnectID, sConnect) VALUES (?, ?)",
                                 {static_cast<long long>(i + 1), tag}))
                return false;
        try {
            CConnectionTable table;
            table.Open();
            table.AddNew();
            table.m_nConnectID = rows + 1;
            table.m_sConnect = tag.c_str();
            table.Update();
            table.Close();
        } catch (const CDBException&) {
            return false;
        }
        return true;
    }
    // "tag:count" for each tag in the database, in order.
    static std::vector<std::string> Tags(CDBAccess& db) {
        std::vector<CStringArray> rows;
        EXPECT_TRUE(db.QueryRowsBound(
            "SELECT sConnect, COUNT(*) FROM TConnect GROUP BY sConnect ORDER BY sConnect", {}, rows));
        std::vector<std::string> tags;
        for (const CStringArray& row : rows)
            tags.push_back(row[0].str() + ":" + row[1].str());
        return tags;
    }
    using Tagged = std::vector<std::string>;
};

TEST_F(SiteSessionTest, SitesMadeCurrentOneAfterTheOtherEachGetOnlyTheirOwnRows) {
    const CSiteSession other = AddSite("Other Shop");
    {
        CSiteSession::ScopedCurrent otherCurrent(other);
        EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=ZV_OtherShop30");
        ASSERT_TRUE(WriteTagged("other", 3));
        {
            CSiteSession::ScopedCurrent mineAgain(Site());
            ASSERT_TRUE(WriteTagged("mine", 2));
        }
        ASSERT_TRUE(WriteTagged("other", 1)) << "the site made current outside is current again";
    }
    EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=ZV_MyShop30");
    ASSERT_TRUE(WriteTagged("mine", 1));

    EXPECT_EQ(Tags(Db()), (Tagged{"mine:5"}));
    CDBAccess otherDb(other);
    EXPECT_EQ(Tags(otherDb), (Tagged{"other:6"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The order processor works on several sites at once, one a thread.
TEST_F(SiteSessionTest, TwoSitesOnTwoThreadsAtOnceEachWriteOnlyTheirOwnDatabase) {
    const CSiteSession other = AddSite("Other Shop");
    constexpr int kRows = 40;
    struct Worker {
        const CSiteSession* site;
        std::string tag;
        std::string connectAtStart{};
        bool written = false;
    };
    std::vector<Worker> workers{{&Site(), "mine"}, {&other, "other"}};
    std::barrier bothCurrent(static_cast<std::ptrdiff_t>(workers.size()));
    std::vector<std::thread> threads;
    for (Worker& worker : workers)
        threads.emplace_back([&worker, &bothCurrent] {
            worker.connectAtStart = CDBAccess::BuildDefaultConnect().str();
            CSiteSession::ScopedCurrent current(*worker.site);
            // Neither writes before both have made their sites current: a site kept for the whole
            // process would by then be the other thread's for one of them.
            bothCurrent.arrive_and_wait();
            worker.written = WriteTagged(worker.tag, kRows);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (const Worker& worker : workers) {
        EXPECT_EQ(worker.connectAtStart, "ODBC;DSN=CorvexCatalog30") << "a new thread starts with no site";
        EXPECT_TRUE(worker.written) << worker.tag;
    }
    EXPECT_EQ(Tags(Db()), (Tagged{"mine:41"}));
    CDBAccess otherDb(other);
    EXPECT_EQ(Tags(otherDb), (Tagged{"other:41"}));
    EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=ZV_MyShop30") << "the test thread's own site";
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
