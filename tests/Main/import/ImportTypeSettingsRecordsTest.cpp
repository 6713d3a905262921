// The records that FTP and Amazon import types keep in their file field, and the fixed tables of
// the import-type windows: stored texts read as the import run reads them, and the choices of a
// new type.
#include "Main/import/AmazonSCSettingsRecord.h"
#include "Main/import/EbaySettingsRecord.h"
#include "Main/import/ImportTypeChoices.h"
#include "Main/import/ImportTypeRecord.h"
#include "Main/import/RemoteFileRecord.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "support/AfxText.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using vqtest::Text;

// Gives a password the form it has inside a stored record. ScrambleTextReversed writes to its
// second argument, so the result is picked up in a local and returned. Tests build their expected
// texts with it instead of spelling out scrambled characters, so they hold the record layout fixed
// but not the scrambling itself.
CString ScrambledSetting(const char* plain) {
    CString scrambled;
    ScrambleTextReversed(plain, scrambled);
    return scrambled;
}

TEST(RemoteFileRecordTest, StoredTextsReadFieldByField) {
    const struct {
        // A CString here, where the later tables use const char*, because rows are put together at
        // run time around the result of ScrambledSetting.
        CString stored;
        bool remove;
        const char* host;
        bool passive;
        const char* user;
        const char* password;
        long timeout;
        long port;
        const char* remoteName;
    } cases[] = {
        {"#[1][ftp.example.com][1][shop][" + ScrambledSetting("secret") + "][45][2][orders*.csv]", true,
         "ftp.example.com", true, "shop", "secret", 45, 2, "orders*.csv"},
        // A "]" inside a value cuts that value only: each field starts at the next "[".
        {"#[0][ho]st][0][us]er][" + ScrambledSetting("pw") + "][30][21][in/orders.csv]", false, "ho", false,
         "us", "pw", 30, 21, "in/orders.csv"},
        // Missing fields read empty or 0.
        {"#[1][host][1]", true, "host", true, "", "", 0, 0, ""},
        // Numbers as atol reads them.
        {"#[2x][h][y][u][][12abc][2121][f]", true, "h", false, "u", "", 12, 2121, "f"},
        // A plain path that begins with "#" is taken for a record too.
        {"#orders.csv", false, "", false, "", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.stored));
        // ASSERT leaves the whole test at the first text that is not taken for a record, so the
        // rows after it are not tried. The EXPECT lines below let the loop go on.
        ASSERT_TRUE(IsRemoteFileRecord(c.stored));
        const RemoteFileRecord record = ParseRemoteFileRecord(c.stored);
        // The flags are stored as numbers and read as such: "2x" reads as 2 and counts as set,
        // while "y" in the passive field reads as 0 and counts as off.
        EXPECT_EQ(record.bDeleteAfterFetch, c.remove);
        EXPECT_EQ(Text(record.sHost), c.host);
        EXPECT_EQ(record.bPassive, c.passive);
        EXPECT_EQ(Text(record.sUser), c.user);
        EXPECT_EQ(Text(record.sPassword), c.password);
        EXPECT_EQ(record.nTimeoutSeconds, c.timeout);
        EXPECT_EQ(record.nPort, c.port);
        EXPECT_EQ(Text(record.sRemoteName), c.remoteName);
    }
    // The leading "#" decides: an empty text and a path without it are no records.
    EXPECT_FALSE(IsRemoteFileRecord(""));
    EXPECT_FALSE(IsRemoteFileRecord("/data/orders.csv"));
}

TEST(RemoteFileRecordTest, FormatKeepsThePasswordOutOfTheTextAndReadsBack) {
    RemoteFileRecord record;
    record.bDeleteAfterFetch = true;
    record.sHost = "127.0.0.1";
    record.bPassive = false;
    record.sUser = "orders";
    // The brackets are here on purpose. Stored plainly, the "]" would end the field early, as
    // "ho]st" is cut to "ho" in the test above. The password has to come back whole, so its stored
    // form must not be cut by the parser.
    record.sPassword = "it's [secret]";
    record.nTimeoutSeconds = 9999;
    // The highest TCP port, which must survive writing and reading without being cut to a signed
    // 16-bit number, where it would become -1.
    record.nPort = 65535;
    record.sRemoteName = "/out/*.csv";
    const CString stored = FormatRemoteFileRecord(record);
    EXPECT_EQ(Text(stored), "#[1][127.0.0.1][0][orders][" + Text(ScrambledSetting("it's [secret]")) +
                                "][9999][65535][/out/*.csv]");
    // CString::Find gives -1 when the text does not occur, so the readable password is nowhere in
    // the record.
    EXPECT_EQ(stored.Find("secret"), -1);
    const RemoteFileRecord back = ParseRemoteFileRecord(stored);
    EXPECT_EQ(Text(back.sPassword), "it's [secret]");
    EXPECT_EQ(back.nPort, 65535);
    EXPECT_EQ(Text(back.sRemoteName), "/out/*.csv");
}

// The split is made at the last separator, "/" or "\", and that separator belongs to neither part:
// "shop/in/today.csv" gives "shop/in" and "today.csv". The root is the exception: "/orders.csv"
// keeps "/" as its folder, since an empty folder would mean a name without any folder.
TEST(RemoteFileRecordTest, RemoteNameSplitsIntoFolderAndMaskAndJoinsBack) {
    const struct {
        const char* remoteName;
        const char* folder;
        const char* mask;
    } cases[] = {
        {"orders*.csv", "", "orders*.csv"},     {"/in/*.csv", "/in", "*.csv"},
        {"/orders.csv", "/", "orders.csv"},     {"shop/in/today.csv", "shop/in", "today.csv"},
        {"in\\orders.csv", "in", "orders.csv"}, {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remoteName);
        CString folder, mask;
        SplitRemoteName(c.remoteName, folder, mask);
        EXPECT_EQ(Text(folder), c.folder);
        EXPECT_EQ(Text(mask), c.mask);
    }
    // Typed folders: a trailing separator or blanks add nothing; a backslash folder keeps its own.
    const struct {
        const char* folder;
        const char* mask;
        const char* remoteName;
    } joins[] = {
        {"", "orders*.csv", "orders*.csv"}, {"  ", "a.csv", "a.csv"},      {"/in/", "*.csv", "/in/*.csv"},
        {"/", "orders.csv", "/orders.csv"}, {" in ", "a.csv", "in/a.csv"}, {"in\\", "a.csv", "in\\a.csv"},
    };
    for (const auto& c : joins) {
        SCOPED_TRACE(c.folder);
        // The join adds "/" only where a folder is left after trimming and does not already end in
        // a separator. "  " trims to nothing and gives "a.csv" rather than "/a.csv", "/" gives
        // "/orders.csv" and not "//orders.csv", and " in " gives "in/a.csv".
        EXPECT_EQ(Text(JoinRemoteName(c.folder, c.mask)), c.remoteName);
    }
}

// The same bracket reading as for the FTP record, but with the secret key taken from the text as
// it stands, so the rows hold it without ScrambledSetting. Missing texts read as empty, and
// missing days as 0, unlike the eBay record, which puts 5 there.
TEST(AmazonSCSettingsRecordTest, StoredTextsReadFieldByField) {
    const struct {
        const char* stored;
        const char* seller;
        const char* site;
        const char* key;
        const char* secret;
        long days;
        bool atOnce;
    } cases[] = {
        {"#[A1B2][www.amazon.de][AKID][s3cr/t+][30][1]", "A1B2", "www.amazon.de", "AKID", "s3cr/t+", 30,
         true},
        {"#[A1B2][www.amazon.de][AKID]", "A1B2", "www.amazon.de", "AKID", "", 0, false},
        {"#[Sel]ler][www.amazon.fr][K][S][120][0]", "Sel", "www.amazon.fr", "K", "S", 120, false},
        {"#[][][][][7days][2]", "", "", "", "", 7, true},
        {"#report.txt", "", "", "", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const AmazonSCSettingsRecord record = ParseAmazonSCSettingsRecord(c.stored);
        EXPECT_EQ(Text(record.sSellerId), c.seller);
        EXPECT_EQ(Text(record.sMarketplaceSite), c.site);
        EXPECT_EQ(Text(record.sAccessKeyId), c.key);
        EXPECT_EQ(Text(record.sSecretKey), c.secret);
        EXPECT_EQ(record.nDaysBack, c.days);
        // The flag is a number too: 2 counts as set, and a missing field reads as off.
        EXPECT_EQ(record.bImportAtOnce, c.atOnce);
    }
    EXPECT_FALSE(IsAmazonSCSettingsRecord("C:\\reports\\orders.txt"));
}

// Unlike the two records above, this parser corrects what it reads. An empty expiry becomes the
// "not set up" text, and days outside the range are replaced. A change to these rules alters what
// already stored types do on their next import.
TEST(EbaySettingsRecordTest, StoredTextsReadAsTheRetrievalAndTheWindowUseThem) {
    const struct {
        const char* stored;
        long siteId;
        long position;
        const char* expiry;
        const char* token;
        long days;
        bool log;
        bool sandbox;
    } cases[] = {
        {"#[77][4][2027-06-01T10:00:00.000Z][AgAA**tok][30][1][1]", 77, 4, "2027-06-01T10:00:00.000Z",
         "AgAA**tok", 30, true, true},
        // Days 0 were never a window: 5, as a new type has; past 90 the service's limit.
        {"#[3][0][][][0][0][0]", 3, 0, kEbayTokenNotSetUp, "", 5, false, false},
        {"#[3][0][x][t][-4][0][0]", 3, 0, "x", "t", 5, false, false},
        {"#[3][0][x][t][120][0][0]", 3, 0, "x", "t", 90, false, false},
        {"#[3][0][x][t][90][0][0]", 3, 0, "x", "t", 90, false, false},
        {"#[3][0][x][t][1][0][0]", 3, 0, "x", "t", 1, false, false},
        // Only above 0 is set: a negative flag is off.
        {"#[0][1][x][t][5][-1][-1]", 0, 1, "x", "t", 5, false, false},
        {"#[0][1][x][t][5][2][2]", 0, 1, "x", "t", 5, true, true},
        // A cut record: what is missing reads as a new record's value.
        {"#[15][6][x]", 15, 6, "x", "", 5, false, false},
        {"#", 0, 0, kEbayTokenNotSetUp, "", 5, false, false},
        // No record: the defaults of a new fetching type.
        {"C:\\orders\\ebay.csv", 3, 0, kEbayTokenNotSetUp, "", 5, false, false},
        {"", 3, 0, kEbayTokenNotSetUp, "", 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The parser is called without asking first whether the text is a record, so it must
        // accept anything. A bare "#" counts as a record with its numbers missing and gives site
        // 0, while a text without "#" gives the default site 3.
        const EbaySettingsRecord record = ParseEbaySettingsRecord(c.stored);
        EXPECT_EQ(record.nSiteId, c.siteId);
        EXPECT_EQ(record.nSitePosition, c.position);
        EXPECT_EQ(Text(record.sExpiry), c.expiry);
        EXPECT_EQ(Text(record.sToken), c.token);
        // The days that come out lie between 1 and 90: 0 and -4 turn into 5, 120 is cut to 90, and
        // both 1 and 90 stay as they are.
        EXPECT_EQ(record.nDays, c.days);
        EXPECT_EQ(record.bLogTraffic, c.log);
        EXPECT_EQ(record.bSandbox, c.sandbox);
    }
}

TEST(EbaySettingsRecordTest, ANewRecordIsWrittenAsTheWindowWritesItAndSurvivesTheTable) {
    // The placeholder is written out here, while the table above uses kEbayTokenNotSetUp and would
    // follow any change to it. This line is the one that notices when the constant's wording
    // changes.
    EXPECT_EQ(Text(FormatEbaySettingsRecord(EbaySettingsRecord())),
              "#[3][0][Not setup - Click on Setup button][][5][0][0]");
    EbaySettingsRecord linked;
    linked.nSiteId = 77;
    linked.nSitePosition = 4;
    linked.sExpiry = "2027-06-01T10:00:00.000Z";
    // The token ends in the plain word "token" so that the search in the stored type below has
    // something to look for.
    linked.sToken = "AgAAAA**AQAAAA**token";
    linked.nDays = 14;
    linked.bLogTraffic = true;
    linked.bSandbox = true;
    const CString text = FormatEbaySettingsRecord(linked);
    EXPECT_EQ(Text(text), "#[77][4][2027-06-01T10:00:00.000Z][AgAAAA**AQAAAA**token][14][1][1]");

    // The table keeps the token out of the stored text and gives the same record back.
    CImportTypeRecord type;
    type.m_nOrderType = 1;
    type.m_sName = "eBay UK";
    type.m_sFile = text;
    const CString stored = FormatImportTypeRecord(type);
    EXPECT_EQ(Text(stored).find("token"), std::string::npos);
    // The whole file field is compared, brackets included, so the nested eBay record must pass
    // through the outer record unchanged.
    EXPECT_EQ(Text(ParseImportTypeRecord(stored).m_sFile), Text(text));
}

TEST(AmazonSCSettingsRecordTest, MarketplaceRowsKeepTheirOrderAndAreFoundExactly) {
    // The later checks rely on this size: 6 is the last index. ASSERT stops the test here if a row
    // was added or removed.
    ASSERT_EQ(AmazonMarketplaceSites.size(), 7u);
    // Each site must be found at its own index. This also rules out duplicates, because two equal
    // rows would both be found at one index and the other would fail.
    for (size_t i = 0; i < AmazonMarketplaceSites.size(); ++i)
        EXPECT_EQ(FindAmazonMarketplaceSite(AmazonMarketplaceSites[i]), static_cast<int>(i));
    EXPECT_EQ(FindAmazonMarketplaceSite("www.amazon.co.uk"), 0);
    EXPECT_EQ(FindAmazonMarketplaceSite("www.amazon.com"), 6);
    // The search is case-sensitive, and -1 means not found, also for an empty text.
    EXPECT_EQ(FindAmazonMarketplaceSite("WWW.AMAZON.DE"), -1);
    EXPECT_EQ(FindAmazonMarketplaceSite(""), -1);
}

// Order types outside 0 to 13 have no help page but still get the CSV filter, so a file dialog has
// something to offer for them. Types 0 and 6 share one page. The filter text is made of pairs, a
// label and its pattern, each closed by "|".
TEST(ImportTypeChoicesTest, HelpPagesAndFileFiltersByOrderType) {
    const struct {
        int orderType;
        const char* page;
        const char* extension;
        const char* filter;
    } cases[] = {
        {0, "FennickOrdersAutoFNKD.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {1, "EbayOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {2, "AmazonMarketPlaceOrders.html", "*.txt, *.*",
         "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|"},
        {3, "AmazonSellerCentralOrders.html", "*.txt, *.*", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
        {4, "PlayTradeOrders.html", "*.txt, *.*", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
        {5, "RomanCartOrders.html", "*.zip, *.*", "ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|"},
        {6, "FennickOrdersAutoFNKD.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {7, "EBidOrders.html", "*.tsv, *.*", "TSV Files (*.tsv)|*.tsv|All Files (*.*)|*.*|"},
        {8, "OsCommerceOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {9, "CorvexOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {10, "CubeCartOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {11, "InterspireOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {12, "EdirectoryOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {13, "XCartOrders.html", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {14, "", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {-1, "", "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderType);
        EXPECT_EQ(Text(ImportTypeHelpPage(c.orderType)), c.page);
        CString extension, filter;
        ImportFileFilter(c.orderType, extension, filter);
        EXPECT_EQ(Text(extension), c.extension);
        EXPECT_EQ(Text(filter), c.filter);
    }
}

// Every order type's page is delivered beside the programs, and leads only to delivered pages: none
// of its links goes to an address outside the help or to a page that is not there.
TEST(ImportTypeChoicesTest, EveryOrderTypesPageIsDeliveredAndLinksOnlyToDeliveredPages) {
    const std::string help = std::string(VQ_PROGRAMS_FOLDER) + "/Help/";
    // Group 1 is the address between the quotes. Only double-quoted attributes are matched, so a
    // link in single quotes would go unchecked.
    const std::regex link("(?:href|src)=\"([^\"]*)\"");
    int pages = 0;
    // Runs two past the last type with a page, so that 14 and 15 show that the empty page name is
    // given there.
    for (int orderType = 0; orderType <= 15; ++orderType) {
        SCOPED_TRACE(orderType);
        const std::string page = Text(ImportTypeHelpPage(orderType));
        if (orderType >= 14) {
            EXPECT_EQ(page, "");
            continue;
        }
        ++pages;
        const std::string text = vqtest::ReadWholeFile(help + page);
        ASSERT_FALSE(text.empty()) << page << " is not delivered";
        EXPECT_NE(text.find("<h1>"), std::string::npos);
        EXPECT_NE(text.find("href=\"Help.css\""), std::string::npos);
        // The iterator refers to both text and link, so the two must outlive the loop. A temporary
        // in place of either would leave it dangling.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            // Drops the part from "#" on: "Page.html#top" leaves "Page.html", and "#top" leaves
            // nothing, a jump within the page that is skipped below. Without a "#", find gives
            // npos and substr keeps the whole address.
            const std::string target = (*it)[1].str().substr(0, (*it)[1].str().find('#'));
            if (target.empty())
                continue;
            // A colon marks an address with a scheme, such as "http:" or "mailto:".
            EXPECT_EQ(target.find(':'), std::string::npos) << target;
            // Needs the check for an empty target above, as front() on an empty string is
            // undefined.
            EXPECT_NE(target.front(), '/') << target;
            EXPECT_TRUE(std::filesystem::is_regular_file(help + target)) << target;
        }
    }
    EXPECT_EQ(pages, 14);
}

// Gives each test a sandbox whose program folder holds a known list of order type names, so that
// the expected display names can be worked out from the number alone.
class ImportTypeChoiceTest : public vqtest::SandboxTest {
protected:
    // The base class goes first, because the ini file is written into the folder that
    // ProgramFolder() names.
    void SetUp() override {
        SandboxTest::SetUp();
        std::string ini = "[Import]\r\n";
        // The keys count from 1 and the order types from 0: order type 9 is stored as "Type10=Type
        // 9". A lookup that is off by one would therefore show in the name.
        for (int i = 0; i <= 15; ++i)
            ini += "Type" + std::to_string(i + 1) + "=Type " + std::to_string(i) + "\r\n";
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", ini);
        // The list is global and outlasts a single test, so names held from before are dropped
        // here. TearDown empties it again, so that these made-up names do not reach later tests.
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        SandboxTest::TearDown();
    }
};

// The choice is a position in the window's list and differs from the order type: choice 4 is order
// type 9. Several choices share order type 6 and are told apart by the shop format, as with choice
// 7, which has format 2 and the name "Magento". Choices 16 and 17, and values outside the list
// such as -1 and 20, give order type 6 with format 0.
TEST_F(ImportTypeChoiceTest, EachChoiceGivesItsOrderTypeNameAndShopFormat) {
    const struct {
        int choice;
        int orderType;
        int shopFormat;
        const char* typeName; // nullptr: the order type's display name
    } cases[] = {
        {0, 1, 0, nullptr},  {1, 3, 0, nullptr},          {2, 4, 0, nullptr},         {3, 2, 0, nullptr},
        {4, 9, 0, nullptr},  {5, 6, 5, "Corvex Online"},  {6, 6, 6, "Paypal"},        {7, 6, 2, "Magento"},
        {8, 11, 0, nullptr}, {9, 5, 0, nullptr},          {10, 6, 3, "ekmPowershop"}, {11, 8, 0, nullptr},
        {12, 7, 0, nullptr}, {13, 6, 4, "Pinnacle Cart"}, {14, 10, 0, nullptr},       {15, 13, 0, nullptr},
        {16, 6, 0, nullptr}, {17, 6, 0, nullptr},         {-1, 6, 0, nullptr},        {20, 6, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const ImportTypeChoice choice = ImportTypeChoiceOf(c.choice);
        const std::string display = "Type " + std::to_string(c.orderType);
        EXPECT_EQ(choice.nOrderType, c.orderType);
        EXPECT_EQ(choice.nShopFormat, c.shopFormat);
        // The order type name is the display name even where the type has a name of its own.
        EXPECT_EQ(Text(choice.sOrderTypeName), display);
        EXPECT_EQ(Text(choice.sTypeName), c.typeName ? c.typeName : display);
    }
}

TEST_F(ImportTypeChoiceTest, TheLastChoiceIsRememberedNegativeIncluded) {
    // Nothing has been written in this fresh sandbox, so this is the default.
    EXPECT_EQ(ReadDefaultImportType(), 0);
    // 0 comes last, after 20: reading it back then shows that it replaced a stored value, which a
    // 0 at the start could not tell from the default. -1 must come back as itself and not be taken
    // for a missing value.
    for (int choice : {7, -1, 20, 0}) {
        WriteDefaultImportType(choice);
        EXPECT_EQ(ReadDefaultImportType(), choice);
    }
}

} // namespace
