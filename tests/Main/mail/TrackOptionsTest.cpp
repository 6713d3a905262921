/*
 * Checks the sending and removal of order tracking pages against a loopback FTP server, and the
 * saving of the settings behind it. The fixture starts the server on a folder of the test, so
 * whatever arrives can be read back as plain files. A test inserts orders, calls
 * SendTrackingDetails for the site My Shop, and compares the uploaded files, the order memos, the
 * message boxes shown and the captured results lines. Orders and settings must be in place before
 * that call. The last two tests need neither server nor database and check text building alone.
 */
#include "Main/mail/TrackOptions.h"

#include "TrackingServer.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/mail/TrackingSnippet.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<CViewField*> kNoFields;

// Moves on by one character after a match, so "aa" is found twice in "aaa". The tests use it to
// show that a note or an address occurs an exact number of times.
int CountOverlapping(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct ShownTrackResults {
    std::string title;
    std::vector<std::string> lines; // without their time
};

class TrackOptionsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        SetResultsWindow([this](const CString& title, const CStringArray& lines) {
            ShownTrackResults shown{title.str(), {}};
            for (int i = 0; i < lines.GetSize(); ++i)
                shown.lines.push_back(lines[i].str().substr(12));
            results.push_back(shown);
        });
        // A skip in SetUp leaves out the test body but still runs TearDown, so TearDown must cope
        // with server being null; resetting an empty pointer does nothing.
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        server = vqtest::StartTrackingServer(Path("site"), Path("ftp.log"), ProgramFolder(), false);

        Exec("insert into TCustomer (nCustSeq, sName, sCompany) values (1, 'Ann Lee', 'Acme')");
    }
    void TearDown() override {
        // The hook captures this fixture, so it goes first. The server stops before the base class
        // clears up, since it works in folders the base class provides.
        SetResultsWindow(nullptr);
        server.reset();
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }

    // Line ids are the order number times ten plus the position: order 1 with 3 lines gets 10, 11
    // and 12. More than ten lines would run into the ids of the next order. The memo starts as an
    // empty text, not null, which lets the tests compare it with "".
    void Order(long order, const char* number, int lines) {
        CString sql;
        sql.Format(
            "insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, mNotes) values (%ld, 1, 1, "
            "'%s', '')",
            order, number);
        Exec(sql);
        for (int i = 0; i < lines; ++i) {
            sql.Format("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty) values (%ld, %ld, 1)",
                       order * 10 + i, order);
            Exec(sql);
        }
    }
    void Set(const char* name, DWORD value) {
        CRegistryKey().WriteDword(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", name, value);
    }
    std::string Memo(long order) {
        CString sql;
        sql.Format("select mNotes from TOrder where nOrderSeq = %ld", order);
        return Value(sql).str();
    }
    // Folders are passed over, and the paths are relative to the served folder. Sorting is needed
    // because directory iteration has no fixed order.
    std::vector<std::string> Uploaded() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("site")))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), Path("site")).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<vqtest::LoopbackServer> server;
    std::vector<ShownTrackResults> results;
};

TEST_F(TrackOptionsTest, OneConnectionUploadsAPagePerOrderWithItsMemoNote) {
    Order(1, "A100", 3);
    Order(2, "A200", 0); // no lines: not handled
    Order(3, "../x", 1); // would leave the folder
    Order(4, "B300", 1);
    CTrackOptions service;
    // Orders 1 and 4 are sent, order 2 has no lines and is neither sent nor counted, and order 3
    // is refused for its number. That gives the closing total of 2 sent and 1 failure.
    service.SendTrackingDetails("My Shop", "1,2,3,4", "", 4, kNoFields, false, 0, nullptr);

    EXPECT_EQ(Uploaded(),
              (std::vector<std::string>{"orders/track/OrderTrackingFailed.html", "orders/track/_ZV_A100.html",
                                        "orders/track/_ZV_B300.html"}));
    EXPECT_EQ(vqtest::ReadWholeFile(Path("site/orders/track/_ZV_A100.html")),
              "<p>Order A100 for Ann Lee</p>");
    EXPECT_EQ(CountOverlapping(Memo(1), "Tracking details sent to website.\r\n"), 1);
    EXPECT_EQ(CountOverlapping(Memo(4), "Tracking details sent to website."), 1);
    EXPECT_EQ(Memo(3), "");

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].title, "Order tracking results");
    const std::vector<std::string>& lines = results[0].lines;
    EXPECT_TRUE(Has(lines, "Tracking failure page loaded to website"));
    EXPECT_TRUE(Has(lines, "Sending tracking details for order A100 (1 of 4)"));
    EXPECT_TRUE(Has(lines, "Can't send tracking details to server for ../x"));
    // STOR is the FTP command that stores a file: one for the failure page and one for each of the
    // two sent orders. The refused order never reaches the server.
    EXPECT_EQ(CountOverlapping(vqtest::ReadWholeFile(Path("ftp.log")), "STOR"), 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "A total of 2 order tracking details were sent, with 1 failures");
    // Captured for the window only; no work file stays behind.
    EXPECT_TRUE(list.Lines().empty());
    // Searching backwards from position 0 matches just at the start, so this asks whether a file
    // name begins with _dwd.
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("_dwd", 0), std::string::npos) << entry.path();
    // The password never shows.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// The order page and the failure page the build delivers are the ones the settings name until the
// user chooses others: the order's page goes up with every macro filled in, the failure page as it is.
TEST_F(TrackOptionsTest, TheDeliveredPagesGoUpAsTheDefaultPages) {
    for (const char* page : {"OrderTracking.html", "OrderTrackingFailed.html"})
        std::filesystem::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/" + page, ProgramFolder() + "/" + page,
                                   std::filesystem::copy_options::overwrite_existing);
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sCompany, sEmail) VALUES ('Wendle Crafts', 'shop@example.com')");
    Order(1, "A100", 2);
    Exec("UPDATE TOrder SET sCourier = 'CityLink', sTrackingID = 'T-77' WHERE nOrderSeq = 1");
    CTrackOptions service;
    service.SendTrackingDetails("My Shop", "1", "", 1, kNoFields, false, 0, nullptr);

    ASSERT_EQ(Uploaded(), (std::vector<std::string>{"orders/track/OrderTrackingFailed.html",
                                                    "orders/track/_ZV_A100.html"}));
    const std::string page = vqtest::ReadWholeFile(Path("site/orders/track/_ZV_A100.html"));
    EXPECT_EQ(page.find("[%"), std::string::npos) << page;
    for (const char* part : {"A100", "Ann Lee", "T-77", "CityLink", "Wendle Crafts"})
        EXPECT_NE(page.find(part), std::string::npos) << part << " in " << page;
    EXPECT_EQ(vqtest::ReadWholeFile(Path("site/orders/track/OrderTrackingFailed.html")),
              vqtest::ReadWholeFile(std::string(VQ_PROGRAMS_FOLDER) + "/OrderTrackingFailed.html"));
}

TEST_F(TrackOptionsTest, ConfirmingEachOrderSkipsTheOrdersNotAnsweredYes) {
    Set("ConfirmEachOrder", 1);
    Set("SetMemo", 0);
    Order(1, "C1", 1);
    Order(2, "C2", 1);
    Order(3, "C3", 1);
    // The answers are used up one per question in this order: the first order asked about is sent,
    // the other two are not. Which order comes first is read from the question itself.
    boxes.Answer(IDYES);
    boxes.Answer(IDNO);
    boxes.Answer(IDCANCEL);
    // The rows' order is the database's: see which order each question was about.
    CTrackOptions service;
    service.SendTrackingDetails("My Shop", "1,2,3", "", 3, kNoFields, false, 0, nullptr);

    ASSERT_EQ(boxes.Shown().size(), 3u);
    const std::string& first = boxes.Shown()[0].text;
    EXPECT_NE(first.find("Do you want to create the tracking information for Ann Lee (Acme), order number C"),
              std::string::npos)
        << first;
    // The question ends with the two-character order number and one closing character, so the two
    // characters before the last are taken, for example C2.
    const std::string number = first.substr(first.size() - 3, 2);
    EXPECT_EQ(Uploaded(), (std::vector<std::string>{"orders/track/OrderTrackingFailed.html",
                                                    "orders/track/_ZV_" + number + ".html"}));
    ASSERT_EQ(results.size(), 1u);
    // Orders that were declined are left out of both numbers: one was sent, and none counts as a
    // failure.
    EXPECT_EQ(results[0].lines.back(), "A total of 1 order tracking details were sent, with 0 failures");
    // SetMemo off: no note even for the page that went.
    EXPECT_EQ(Value("select group_concat(mNotes, '') from TOrder"), "");
}

// A run that cannot reach the orders sends none of them: it says why, counts every order with lines
// as not sent, and says that the run failed. Nothing is uploaded and no memo is noted.
TEST_F(TrackOptionsTest, ARunThatStopsBeforeTheOrdersCountsThemAllAsNotSent) {
    Order(1, "D1", 1);
    Order(2, "D2", 2);
    Order(3, "D3", 0); // no lines: not handled, not counted
    const std::string noServer =
        "No FTP server is set up for the order tracking pages: set one on the Order Tracking page of Tools > "
        "Options";
    struct Case {
        const char* what;
        std::function<void()> make;
        int confirmEachOrder;
        std::string why;
    };
    const Case cases[] = {
        {"no server",
         [] {
             CRegistryKey().WriteString(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Ftp Server", "");
         },
         0, noServer},
        {"a server of blanks, asking for each order",
         [] {
             CRegistryKey().WriteString(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Ftp Server", "  ");
         },
         1, noServer},
        {"no failure page",
         [this] { std::filesystem::remove(ProgramFolder() + "/OrderTrackingFailed.html"); }, 0,
         "Failed to upload tracking failure page to website"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server starts before make runs, because make undoes part of that setup. The third
        // case expects the message about the failure page, so the server setting blanked by the
        // earlier cases has to be back by then. The old server is released after the new one has
        // started, as the assignment evaluates its right side first.
        server =
            vqtest::StartTrackingServer(Path("site"), Path("ftp.log"), ProgramFolder(), c.confirmEachOrder);
        c.make();
        results.clear();
        CTrackOptions service;
        service.SendTrackingDetails("My Shop", "1,2,3", "", 3, kNoFields, false, 0, nullptr);
        ASSERT_EQ(results.size(), 1u);
        const std::vector<std::string>& lines = results[0].lines;
        EXPECT_TRUE(Has(lines, c.why)) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), "No tracking details were sent. Run Failed.");
        // D1 and D2 count as one failure each, although D2 has two lines; D3 has none and is left
        // out, although the call was given three orders.
        EXPECT_TRUE(Has(lines, "A total of 0 order tracking details were sent, with 2 failures"))
            << ::testing::PrintToString(lines);
        // Asked about no order, nothing sent, no memo noted.
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_TRUE(Uploaded().empty());
        EXPECT_EQ(Memo(1) + Memo(2), "");
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("URL"), std::string::npos) << line;
    }
}

TEST_F(TrackOptionsTest, RemovalDeletesOnlyTrackingPagesAfterAYes) {
    // Written straight into the served folder, so removal is tested without an upload before it.
    // The page keep.html lacks the _ZV_ prefix and marks the limit of what may be deleted.
    for (const char* name : {"_ZV_1.html", "_ZV_2.html", "keep.html"})
        vqtest::WriteWholeFile(Path("site/orders/track/") + name, "x");
    CTrackOptions options("My Shop");
    boxes.Answer(IDNO);
    options.RemoveTrackingFiles();
    EXPECT_EQ(Uploaded().size(), 3u);
    EXPECT_TRUE(results.empty());

    boxes.Answer(IDYES);
    options.RemoveTrackingFiles();
    EXPECT_EQ(Uploaded(), std::vector<std::string>{"orders/track/keep.html"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].title, "Order Details removal");
    EXPECT_TRUE(list.Lines().empty());
}

TEST_F(TrackOptionsTest, SavingRefusesAnAddressWithoutPlainHttpAndKeepsTheStoredPassword) {
    struct Row {
        const char* website;
        bool saved;
    };
    for (const Row& row : {Row{"http://shop.example/track", true}, Row{"HTTP://shop.example", false},
                           Row{"https://shop.example", false}, Row{"shop.example", false}}) {
        SCOPED_TRACE(row.website);
        CTrackOptions options("My Shop");
        options.m_sWebsite = row.website;
        const size_t before = boxes.Shown().size();
        EXPECT_EQ(options.SaveSettings(), row.saved);
        EXPECT_EQ(boxes.Shown().size(), before + (row.saved ? 0 : 1));
        // A second object reads the settings back from storage, which shows whether SaveSettings
        // wrote them. After a refusal it must not hold the refused address.
        CTrackOptions stored("My Shop");
        EXPECT_EQ(stored.m_sWebsite == row.website, row.saved);
        // The box was never touched: the stored password stays and is never shown.
        EXPECT_EQ(stored.m_sPassword.str(), "secret");
        // The box holds a fixed row of twelve X characters in place of the password. Saving with
        // the box untouched must not write that row over the stored password.
        EXPECT_EQ(stored.m_sPasswordBox.str(), "XXXXXXXXXXXX");
    }
    CString scrambled =
        CRegistryKey().ReadString(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Password", "");
    EXPECT_NE(scrambled.str(), "secret");

    // Another site has its own values, with the defaults.
    CTrackOptions other("Other Shop");
    EXPECT_EQ(other.m_sFtpServer.str(), "");
    EXPECT_EQ(other.m_sPasswordBox.str(), "") << "no password: an empty box";
    EXPECT_EQ(other.m_sFtpDirectory.str(), ".");
    EXPECT_EQ(other.m_sWebsite.str(), "http://");
    EXPECT_TRUE(other.m_bConfirmEachOrder);
    EXPECT_TRUE(other.m_bSetMemo);
    EXPECT_EQ(other.m_sMemoValue.str(), "Tracking details sent to website.");
    EXPECT_EQ(other.m_sTemplate2.str(), ProgramFolder() + "/OrderTrackingFailed.html");
}

TEST(TrackingNames, RemotePrefixAndUnsafeOrderNumbers) {
    struct Prefix {
        const char* folder;
        const char* prefix;
    };
    // The separator added follows the folder: a backslash if the folder contains one, even next to
    // slashes as in a/b\c, otherwise a slash. A separator at the end is not doubled, and an empty
    // folder gives an empty prefix.
    for (const Prefix& row :
         {Prefix{"orders/track", "orders/track/"}, Prefix{"web\\track", "web\\track\\"}, Prefix{"", ""},
          Prefix{".", "./"}, Prefix{"a/b\\c", "a/b\\c\\"}, Prefix{"track/", "track/"}}) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(CTrackOptions::RemotePrefix(row.folder).str(), row.prefix);
    }
    struct Number {
        const char* number;
        bool unsafe;
    };
    // The number becomes part of a file name, so a separator, two dots, a line break or an empty
    // text is refused. A single dot, as in A.1, is allowed.
    for (const Number& row :
         {Number{"12-345", false}, Number{"A.1", false}, Number{"../x", true}, Number{"a/b", true},
          Number{"a\\b", true}, Number{"..", true}, Number{"a\r\nb", true}, Number{"", true}}) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(CTrackOptions::IsUnsafeOrderNumber(row.number), row.unsafe);
    }
}

TEST(TrackingSnippet, FindsThePageUnderTheWebAddressOrFallsBackToTheFailurePage) {
    const std::string snippet = BuildTrackingSnippet("http://shop.example/track", "/srv/x/Failed.html").str();
    // The _ZV_ prefix and the .html ending must match the names given to the uploaded pages, or
    // the script would look for pages that do not exist.
    EXPECT_NE(
        snippet.find("\"http://shop.example/track/_ZV_\" + document.getElementById(\"ZV_OrdNum\").value + "
                     "\".html\""),
        std::string::npos);
    EXPECT_NE(snippet.find("url = \"http://shop.example/track/Failed.html\""), std::string::npos);
    EXPECT_EQ(CountOverlapping(snippet, "http://shop.example/track"), 2);
    // The script asks for the order's page with a HEAD request, which fetches no body, and a
    // status other than 200 leads to the failure page.
    for (const char* part : {"<script type=\"text/javascript\">", "function ZV_Track()", "\"Msxml2.XMLHTTP\"",
                             "\"Microsoft.XMLHTTP\"", "Please update your browser to a newer version",
                             "req.open(\"HEAD\", url, true)", "req.status != 200",
                             "\"width=600,height=400,toolbar=yes,menubar=no,scrollbars=yes\"",
                             "A popup blocker was detected. Please\\ndisable popup blocker to open window.",
                             "Enter your order number:<br>", "id=\"ZV_OrdNum\" name=\"text\" size=\"20\"",
                             "value=\" Track\" onclick=\"ZV_Track()\""}) {
        SCOPED_TRACE(part);
        EXPECT_NE(snippet.find(part), std::string::npos);
    }
    // A separator at the end gets no second; quotes and backslashes cannot end the script's text.
    EXPECT_NE(BuildTrackingSnippet("http://shop/t/", "F.html").str().find("\"http://shop/t/_ZV_\""),
              std::string::npos);
    const std::string odd = BuildTrackingSnippet("http://shop\\t\"</script>", "F.html").str();
    // The backslash is doubled, the quote gets a backslash and the less-than sign becomes \x3C.
    // The address contains a backslash, so the added separator is one too, doubled in turn before
    // _ZV_.
    EXPECT_NE(odd.find("\"http://shop\\\\t\\\"\\x3C/script>\\\\_ZV_\""), std::string::npos) << odd;
    EXPECT_EQ(CountOverlapping(odd, "</script>"), 1);
}

} // namespace
