/*
 * Drives CWendleOrdersDlg through its public calls and checks what it holds after construction,
 * after the headless Auto calls, and after LoadSettings and ReloadOptionPages. Tests that need the
 * registry and files run in the sandbox fixture, while those that read TCompany or change sites
 * run on a site database and log into a memory list. Both fixtures reset the order window globals
 * before and after a test, because the object also works through process-wide state such as
 * g_sProgramFolder. The usual order is to write registry values first, then build the window, then
 * load, since a later write is not seen until the next load or reload.
 */
#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderServices.h"
#include "WendleOrdersTestSupport.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqtest::Text;

using vqtest::Items;

// Gives a test a sandboxed registry and Temp folder plus scripted message boxes. Tests build their
// own window, because several of them must store registry values before it exists.
class WendleOrdersDlgTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        // The base sets up the sandbox before the globals are reset, and TearDown runs in the
        // opposite order, so both resets happen while the sandbox is in place.
        SandboxTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
    }
    void TearDown() override {
        vqtest::ResetOrderWindowGlobals();
        SandboxTest::TearDown();
    }
    // A member of the fixture exists before SetUp runs and until after TearDown, so a message box
    // raised during either of them meets the script too.
    vqtest::ScriptedMessageBoxes boxes;
};

TEST_F(WendleOrdersDlgTest, BuildingAndDestroyingWritesNoValueAndNoFile) {
    // Something stored already, so the store file exists as it does on a used machine.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
    // Both snapshots are taken after the write above, so a difference can come only from the
    // window's own life. The registry snapshot holds values as well as names, and a changed value
    // would show up too.
    const auto values = vqtest::AllRegistryValues();
    const auto files = vqtest::ListTree(Temp());
    {
        // The inner block ends the window's life before the snapshots are compared, which puts the
        // destructor under test along with the constructor.
        auto window = std::make_unique<CWendleOrdersDlg>();
        window->SetOrderIdsToProcess("1,2");
    }
    EXPECT_EQ(vqtest::AllRegistryValues(), values);
    EXPECT_EQ(vqtest::ListTree(Temp()), files);
    EXPECT_TRUE(boxes.Shown().empty());
}

// LoadSettings is not called here, so these are the constructor's values and several differ from
// the loaded defaults: nShopToFilterOn is -1 here but 0 after a load from an empty registry, and
// bDisplayZeroShippedItems is 0 here but 1 after one.
TEST_F(WendleOrdersDlgTest, ConstructionGivesTheInitialValues) {
    // The clock is faked before the window is built, because the six filter dates are compared
    // with the current time to the second further down.
    vqtest::FakeClock clock(2024, 5, 6, 7, 8, 9);
    auto window = std::make_unique<CWendleOrdersDlg>();
    const CWendleOrdersDlg& w = *window;
    // Flags, counts and numbers are all widened to long so that one table and one loop can compare
    // them. The member text is there to name the failing row.
    struct Row {
        const char* member;
        long actual;
        long expected;
    };
    const COrderDocumentChoice& choice = w.GetDocumentChoice();
    const COrderListControls& controls = w.GetControls();
    const std::vector<Row> rows = {
        {"bDocInvoice", choice.bDocInvoice, 0},
        {"bDocPackingList", choice.bDocPackingList, 0},
        {"bDocPurchaseOrder", choice.bDocPurchaseOrder, 0},
        {"bDocReport", choice.bDocReport, 0},
        {"bListTickedOnly", controls.bListTickedOnly, 1},
        {"nEmailTemplate", choice.nEmailTemplate, -1},
        {"bTickAll", controls.bTickAll, 0},
        {"nShopToFilterOn", controls.nShopToFilterOn, -1},
        {"colours", static_cast<long>(w.GetColours().size()), 0},
        {"closing", w.IsClosing(), 0},
        {"m_nViewSortColumn", w.GetOrderList().m_nViewSortColumn, -99},
        {"view count at load", w.GetViewCountAtLoad(), 0},
        {"nHighlightFilter", controls.nHighlightFilter, 0},
        {"nFeaturesAvailable", w.GetFeatures().nFeaturesAvailable, 0},
        {"nFeaturesAvailable2", w.GetFeatures().nFeaturesAvailable2, 0},
        {"bFeaturesSelect", w.GetFeatures().bFeaturesSelect, 1},
        {"nClickedItem", controls.nClickedItem, 0},
        {"nDisplayDeletedOptions", w.GetListSettings().nDisplayDeletedOptions, 1},
        {"bDisplayOrderRefunds", w.GetListSettings().bDisplayOrderRefunds, 1},
        {"bDisplayZeroShippedItems", w.GetDocumentOptions().bDisplayZeroShippedItems, 0},
        {"bAutoArchiveOn", w.GetBackupSettings().bAutoArchiveOn, 1},
        {"bAutoArchiveNoAsk", w.GetBackupSettings().bAutoArchiveNoAsk, 0},
        {"nAutoArchiveDaysCheck", w.GetBackupSettings().nAutoArchiveDaysCheck, 7},
        {"bAutoArchiveOverWrite", w.GetBackupSettings().bAutoArchiveOverWrite, 1},
        {"nAutoArchiveDate", w.GetBackupSettings().nAutoArchiveDate, 0},
        {"nPrintBatchSize", choice.nPrintBatchSize, 0},
        {"nStoredFilter", controls.nStoredFilter, -1},
        {"silent", w.IsSilent(), 0},
        {"ship choice", w.GetShipChoice(), 1},
        {"paid choice", w.GetPaidChoice(), 1},
        {"orders to process", w.GetOrdersToProcess(), 0},
        {"m_OrderList.m_nDecimals", w.GetOrderList().m_nDecimals, 2},
        {"m_OrderList.m_nProductId", w.GetOrderList().m_nProductId, 36},
        {"m_OrderList.m_nCurrentView", w.GetOrderList().m_nCurrentView, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.member;
    // Type 12 is the one shop type expected to start unlisted; every other index below
    // kShopTypeCount starts listed.
    for (int type = 0; type < CWendleOrdersDlg::kShopTypeCount; ++type)
        EXPECT_EQ(controls.bShopTypeListed[type], type != 12) << type;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The dates are compared as formatted text, which ignores anything finer than a second and
    // prints readable values on a failure.
    for (const COleDateTime* date : {&controls.dtFilterFrom1, &controls.dtFilterTo1, &controls.dtFilterFrom2,
                                     &controls.dtFilterTo2, &controls.dtFilterFrom3, &controls.dtFilterTo3})
        EXPECT_EQ(Text(date->Format("%Y-%m-%d %H:%M:%S")), Text(now.Format("%Y-%m-%d %H:%M:%S")));
    EXPECT_TRUE(w.GetOrderIdsToProcess().IsEmpty());
    EXPECT_TRUE(w.GetCurrencySymbol().IsEmpty());
    EXPECT_EQ(Text(g_sProgramFolder), Text(GetProgramPath()));
    const COrderDocumentOptions& documents = w.GetDocumentOptions();
    // The subkey carries its leading backslash, the same form the later tests pass to the registry
    // calls for the option pages.
    EXPECT_EQ(Text(documents.InvoiceOptions.m_strSubkey), "\\Invoice Options");
    EXPECT_EQ(Text(documents.PurchaseOrderOptions.m_strTemplate), "Templates\\PurchaseOrderStandard.html");
    EXPECT_EQ(documents.PackingListOptions.GetPrintBatchSize(), 0);
}

// The setter neither trims nor parses: " 4 ,5," comes back with its spaces and its trailing comma.
// The same window is used for all four lists, so a setter that appended would fail at the third
// one.
TEST_F(WendleOrdersDlgTest, OrderIdsAreStoredExactlyAsPassedAndOnlyTheLastListStays) {
    CWendleOrdersDlg window;
    for (const char* ids : {"", "12,13", " 4 ,5,", "9"}) {
        window.SetOrderIdsToProcess(ids);
        EXPECT_EQ(Text(window.GetOrderIdsToProcess()), ids);
    }
}

TEST_F(WendleOrdersDlgTest, DataFolderFollowsTheSitesSettingOfTheOrdersObject) {
    // Without an orders object there is no sites setting to ask, and the result is empty even
    // though local use is allowed.
    EXPECT_TRUE(GetDataFolder(nullptr, true).IsEmpty());
    struct Row {
        bool useLocal;
        const char* remotePath;
        bool allowLocal;
        std::string expected;
    };
    const std::string program = Text(GetProgramPath());
    // With local sites the answer is the program folder, or empty when the caller does not allow
    // local, even if a remote path is stored. With remote sites the stored path comes back
    // unchanged, with no slash added, and an empty path does not fall back to the program folder.
    const std::vector<Row> rows = {
        {true, "/srv/data/", true, program},
        {true, "/srv/data/", false, ""},
        {false, "/srv/data/", true, "/srv/data/"},
        {false, "/srv/data", false, "/srv/data"},
        {false, "", true, ""},
    };
    for (const Row& row : rows) {
        vqtest::ResetOrderWindowGlobals();
        CRegistryKey registry;
        // Every row writes both values, so nothing stored by the row before it can decide the
        // result. They must be in place before LoadSettings reads them.
        registry.WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", row.useLocal ? 1 : 0);
        registry.WriteString(RegKeyOrderProcessing, "", "Remote Path", row.remotePath);
        CWendleOrdersDlg window;
        window.LoadSettings(0);
        EXPECT_EQ(Text(GetDataFolder(&window, row.allowLocal)), row.expected)
            << row.useLocal << row.remotePath << row.allowLocal;
    }
}

TEST_F(WendleOrdersDlgTest, HeadlessEntriesLeaveSilentModeOffAndStoreTheirChoice) {
    CWendleOrdersDlg window;
    // The ship and paid choices start as 1 after construction, so a false read back here can only
    // have come from the argument.
    window.AutoMarkShipped(false);
    EXPECT_FALSE(window.GetShipChoice());
    EXPECT_FALSE(window.IsSilent());
    window.AutoMarkPaid(false);
    EXPECT_FALSE(window.GetPaidChoice());
    // Silent mode is switched on beforehand to show that the entry leaves it off when it returns,
    // instead of restoring what the caller had set.
    window.SetSilent(true);
    window.AutoFormatAddresses();
    EXPECT_FALSE(window.IsSilent());
    window.AutoSetColour(255);
    window.AutoPrintPackingLists();
    window.AutoPrintInvoices();
    EXPECT_FALSE(window.IsSilent());
}

TEST_F(WendleOrdersDlgTest, PickingListPrintsWithoutPreviewAsTheOnlyDocumentKind) {
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true);
    CWendleOrdersDlg window;
    COrderDocumentChoice before;
    // The other three document kinds and a batch size of 5 are set first, so the zeros checked
    // below must have been written by AutoPrintPickingList and are not just initial values.
    before.bDocInvoice = before.bDocPackingList = before.bDocPurchaseOrder = true;
    before.nPrintBatchSize = 5;
    window.SetDocumentChoice(before);
    window.AutoPrintPickingList();
    const COrderDocumentChoice& choice = window.GetDocumentChoice();
    EXPECT_EQ(choice.bDocReport, 1);
    EXPECT_EQ(choice.bDocInvoice + choice.bDocPackingList + choice.bDocPurchaseOrder, 0);
    EXPECT_EQ(choice.nPrintBatchSize, 0);
    // The fallback passed to the read is true, so a missing value would fail here. The false must
    // really have been stored over the true written at the start.
    EXPECT_FALSE(registry.ReadBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true));
    EXPECT_FALSE(window.IsSilent());
}

// A call returns the comment at the current position, or the next filled one after it, and then
// moves the position to the following filled one, wrapping from 9 to 0. With 0 and 9 filled and
// the position at 9, the first call gives c9 and moves to 0, the second gives c0 and moves to 9.
TEST_F(WendleOrdersDlgTest, ShippingCommentsRotateOverTheNonEmptyOnes) {
    struct Row {
        const char* what;
        std::vector<int> filled;
        long position;
        bool enabled;
        std::vector<std::pair<std::string, long>> calls; // result, position after
    };
    // From position 3 with 5 and 7 filled, slots 3 and 4 are passed over, c5 is returned and 7 is
    // next. A single comment leads back to itself. A position outside 0 to 9, a switched-off
    // option or ten empty comments gives an empty text and leaves the position alone.
    const std::vector<Row> rows = {
        {"wraps after nine", {0, 9}, 9, true, {{"c9", 0}, {"c0", 9}}},
        {"skips empty ones", {5, 7}, 3, true, {{"c5", 7}}},
        {"one comment", {4}, 4, true, {{"c4", 4}, {"c4", 4}}},
        {"position ten", {1}, 10, true, {{"", 10}}},
        {"position minus one", {1}, -1, true, {{"", -1}}},
        {"switched off", {1}, 1, false, {{"", 1}}},
        {"all empty", {}, 2, true, {{"", 2}}},
    };
    for (const Row& row : rows) {
        CWendleOrdersDlg window;
        // The getter's value is copied, changed and handed back as a whole group, so the settings
        // not touched here keep what the constructor gave them.
        CShippingOptionValues shipping = window.GetShippingOptions();
        for (int i = 0; i < CWendleOrdersDlg::kShippingCommentCount; ++i)
            shipping.sShippingComments[i].Empty();
        // Slot i gets the text "c" followed by i, which lets the expected result name the slot it
        // came from.
        for (int index : row.filled)
            shipping.sShippingComments[index] = ("c" + std::to_string(index)).c_str();
        shipping.nShippingNextRemoteComment = row.position;
        shipping.bShippingRemoteCommentEnabled = row.enabled;
        window.SetShippingOptions(shipping);
        // The calls of a row run on the same window, so each one starts from the position the
        // previous one left.
        for (const auto& [result, after] : row.calls) {
            EXPECT_EQ(Text(window.GetNextShippingComment()), result) << row.what;
            EXPECT_EQ(window.GetShippingOptions().nShippingNextRemoteComment, after) << row.what;
        }
    }
}

TEST(StripHtmlClosingTagsTest, RemovesOnlyTheThreeClosingTagsAsWritten) {
    // Every occurrence of the three tags goes, wherever it stands and whether or not an opening
    // tag matches it. Case counts, so </TABLE> stays, and longer or other names such as </tbody>
    // and </tr> stay as well.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"<p>x</p></body></html>", "<p>x</p>"},
        {"<table><tr></tr></TABLE></tbody></table>", "<table><tr></tr></TABLE></tbody>"},
        {"no tags here", "no tags here"},
        {"</body>a</body>b</html>", "ab"},
    };
    for (const auto& [input, expected] : rows) {
        // The function edits its argument in place, so each row needs a CString of its own.
        CString html = input.c_str();
        StripHtmlClosingTags(html);
        EXPECT_EQ(Text(html), expected) << input;
    }
}

// Records what the orders object asks of the document engine.
class RecordingDocumentModes : public COrderDocumentService {
public:
    // Keeps the mode alone and produces no document, so a test can run the orders object without a
    // real document engine.
    void ProcessDocuments(CWendleOrdersDlg&, int mode, const CString&, const CString&, long) override {
        modes.push_back(mode);
    }
    // Counting is enough here: a registered service that returns is what keeps ReloadOptionPages
    // from logging that the macros are not available.
    void LoadMacros(CWendleOrdersDlg&) override { ++macroLoads; }
    std::vector<int> modes;
    int macroLoads = 0;
};

// Adds a site database and a captured log to the same reset of globals, for tests whose loading
// reads TCompany or depends on the current site.
class WendleOrdersSiteTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
        // The log is attached here and not at construction, so that the attachment begins after
        // the base set-up and can be ended at a chosen point in TearDown.
        listBox.emplace(g_Log, &list);
    }
    void TearDown() override {
        // A test registers a service that is a local variable of its body and is already destroyed
        // by now, so the global pointer is cleared before anything else can use it.
        SetOrderDocumentService(nullptr);
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        SiteDatabaseTest::TearDown();
    }
    CMemoryListBox list;
    // Declared after the list it refers to, so even without the reset in TearDown it would be
    // destroyed first.
    std::optional<CLogFile::ScopedListBox> listBox;
};

TEST_F(WendleOrdersSiteTest, ReloadingWithoutTheDocumentServiceSaysSoAndStillLoadsTheCompany) {
    // Existing rows are removed so that the one inserted next is the only company that can be
    // loaded.
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sSellerID, sCompany, sAddress1, sPostcode, sInvoiceID) "
         "VALUES ('S1', 'Wendle Ltd', '1 High St', 'AB1 2CD', 'INV9')");
    CWendleOrdersDlg window;
    window.LoadSettings(1);
    CStringArray lines;
    {
        // Log lines go to the array until the inner block closes, so the checks that follow see
        // exactly what this one reload wrote.
        CLogFile::ScopedToMemory toMemory(g_Log, lines);
        window.ReloadOptionPages();
    }
    // Comparing the whole list proves there was one line and no more. The missing service stops
    // the macros but not the company details checked next.
    EXPECT_EQ(Items(lines), (std::vector<std::string>{"User text macros is not available. Run Failed."}));
    const CCompanyDetailsValues& company = window.GetCompanyDetails();
    EXPECT_EQ(Text(company.strSellerID), "S1");
    EXPECT_EQ(Text(company.strCompany), "Wendle Ltd");
    EXPECT_EQ(Text(company.strAddress1), "1 High St");
    EXPECT_EQ(Text(company.strPostcode), "AB1 2CD");
    // The INSERT gives no VAT value, and the missing column content arrives as an empty text.
    EXPECT_TRUE(company.strVat.IsEmpty());

    RecordingDocumentModes documents;
    SetOrderDocumentService(&documents);
    // The array still holds the line from the first reload and must be emptied for the size check
    // below to mean anything.
    lines.RemoveAll();
    {
        CLogFile::ScopedToMemory toMemory(g_Log, lines);
        window.ReloadOptionPages();
    }
    EXPECT_EQ(lines.GetSize(), 0);
    EXPECT_EQ(documents.macroLoads, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersSiteTest, AnEmptyCompanyTableLeavesTheFieldsAsTheyWere) {
    Exec("DELETE FROM TCompany");
    // The values object is loaded directly, without a window. With no row to read,
    // LoadFromDatabase must neither blank the fields nor show a message.
    CCompanyDetailsValues company;
    company.strCompany = "Kept";
    company.LoadFromDatabase();
    EXPECT_EQ(Text(company.strCompany), "Kept");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersSiteTest, DocumentTemplatesFollowTheSiteLoadedAfterConstruction) {
    CRegistryKey registry;
    // With UseDifferentReport on, the invoice template is read from "ReportTemplate" followed by
    // the site name, here "ReportTemplateShop A". The packing list has no such flag stored and
    // uses the plain "ReportTemplate".
    registry.WriteBool(RegKeyOrderProcessing, "\\Invoice Options", "UseDifferentReport", true);
    registry.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportTemplateShop A",
                         "Templates\\A.html");
    registry.WriteString(RegKeyOrderProcessing, "\\Packing List Options", "ReportTemplate",
                         "Templates\\P.html");
    registry.WriteBool(RegKeyOrderProcessing, "\\Packing List Options", "ReportsOutputToPrinterEnabled",
                       true);
    registry.WriteLong(RegKeyOrderProcessing, "\\Packing List Options", "ReportsOutputToPrinter", 25);
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
    CWendleOrdersDlg window;
    // Built before the site is known: the invoice page has no template for an empty site name.
    EXPECT_EQ(Text(window.GetDocumentOptions().InvoiceOptions.m_strTemplate),
              "Templates\\InvoiceStandard.html");
    // LoadSettings has to come first: it makes Shop A the object's site, and ReloadOptionPages
    // then reads the templates by that name.
    window.LoadSettings(0);
    window.ReloadOptionPages();
    const COrderDocumentOptions& documents = window.GetDocumentOptions();
    EXPECT_EQ(Text(documents.InvoiceOptions.m_strTemplate), "Templates\\A.html");
    // The path is the data folder followed by the template, with the stored backslash turned into
    // a forward slash.
    EXPECT_EQ(Text(documents.InvoiceOptions.GetTemplatePath(GetDataFolder(&window, true))),
              Text(GetProgramPath()) + "Templates/A.html");
    // Without a data folder the template stays relative.
    EXPECT_EQ(Text(documents.InvoiceOptions.GetTemplatePath("")), "Templates/A.html");
    EXPECT_EQ(Text(documents.PackingListOptions.m_strTemplate), "Templates\\P.html");
    // The packing list has both the enabling flag and the number 25 stored. The invoice page has
    // neither and reports 0.
    EXPECT_EQ(documents.PackingListOptions.GetPrintBatchSize(), 25);
    EXPECT_EQ(documents.InvoiceOptions.GetPrintBatchSize(), 0);
}

// As the order processor runs them: two orders objects on different sites at once, each on its own
// thread, read and write only their own site's values.
TEST_F(WendleOrdersSiteTest, TwoObjectsOnTwoThreadsKeepToTheirOwnSitesValues) {
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, "\\Invoice Options", "UseDifferentReport", true);
    // The second works on a remote site: its name is "Last Remote Site", not "Last Site".
    const CurrentSiteSettings sites[] = {{"Shop A", "Far", true}, {"Shop A", "Shop B", false}};
    registry.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportTemplateShop A",
                         "Templates\\A.html");
    registry.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportTemplateShop B",
                         "Templates\\B.html");
    constexpr int kRounds = 15;
    std::vector<std::string> seen[2];
    const CSiteSession& session = Site();
    auto work = [&](int side) {
        // Each thread makes the fixture's session current for itself before it builds its orders
        // object, and gives that up when the worker returns.
        CSiteSession::ScopedCurrent current(session);
        CWendleOrdersDlg orders;
        // The site is handed in and not loaded, because both objects read the same registry and
        // would otherwise get the same stored site.
        orders.SetSiteSettings(sites[side]);
        for (int round = 0; round < kRounds; ++round) {
            // Each round reads what the round before it saved. For Shop B, round 0 reads
            // Templates\B.html and saves "Templates\Shop B 0.html", which round 1 then reads. A
            // value leaking over from the other thread would break this chain.
            orders.ReloadOptionPages();
            COrderDocumentOptions documents = orders.GetDocumentOptions();
            // Each thread appends to its own vector, so no lock is needed; the main thread reads
            // them after both joins.
            seen[side].push_back(Text(documents.InvoiceOptions.m_strTemplate));
            // Edited as the options sheet does, then saved by the page.
            documents.InvoiceOptions.m_strTemplate.Format("Templates\\%s %d.html",
                                                          orders.SiteName().GetString(), round);
            documents.InvoiceOptions.SaveSettings();
            orders.SetDocumentOptions(documents);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();

    for (int side = 0; side < 2; ++side) {
        const std::string site = side == 0 ? "Shop A" : "Shop B";
        // This must stop the test on a mismatch, because the loop below indexes up to kRounds - 1.
        ASSERT_EQ(seen[side].size(), static_cast<size_t>(kRounds)) << site;
        EXPECT_EQ(seen[side][0], side == 0 ? "Templates\\A.html" : "Templates\\B.html");
        for (int round = 1; round < kRounds; ++round)
            EXPECT_EQ(seen[side][round], "Templates\\" + site + " " + std::to_string(round - 1) + ".html");
        // The last save is that of round 14, so that is the number left in the registry.
        EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "\\Invoice Options",
                                           ("ReportTemplate" + site).c_str(), "")),
                  "Templates\\" + site + " " + std::to_string(kRounds - 1) + ".html");
    }
    // Neither wrote the shared name nor the other site's.
    EXPECT_EQ(
        Text(registry.ReadString(RegKeyOrderProcessing, "\\Invoice Options", "ReportTemplate", "<none>")),
        "<none>");
    EXPECT_EQ(
        Text(registry.ReadString(RegKeyOrderProcessing, "\\Invoice Options", "ReportTemplateFar", "<none>")),
        "<none>");
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
