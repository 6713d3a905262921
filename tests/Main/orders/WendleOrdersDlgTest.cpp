#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderServices.h"
#include "WendleOrdersTestSupport.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Text(const CString& text) {
    return text.GetString();
}

std::vector<std::string> Lines(const CStringArray& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.GetSize(); ++i)
        out.emplace_back(lines[i].GetString());
    return out;
}

class WendleOrdersDlgTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
    }
    void TearDown() override {
        vqtest::ResetOrderWindowGlobals();
        SandboxTest::TearDown();
    }
    vqtest::ScriptedMessageBoxes boxes;
};

TEST_F(WendleOrdersDlgTest, BuildingAndDestroyingWritesNoValueAndNoFile) {
    // Something stored already, so the store file exists as it does on a used machine.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
    const auto values = vqtest::AllRegistryValues();
    const auto files = vqtest::ListTree(Temp());
    {
        auto window = std::make_unique<CWendleOrdersDlg>();
        window->SetOrderIdsToProcess("1,2");
    }
    EXPECT_EQ(vqtest::AllRegistryValues(), values);
    EXPECT_EQ(vqtest::ListTree(Temp()), files);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersDlgTest, ConstructionGivesTheInitialValues) {
    vqtest::FakeClock clock(2024, 5, 6, 7, 8, 9);
    auto window = std::make_unique<CWendleOrdersDlg>();
    const CWendleOrdersDlg& w = *window;
    struct Row {
        const char* member;
        long actual;
        long expected;
    };
    const std::vector<Row> rows = {
        {"m_bDocInvoice", w.m_bDocInvoice, 0},
        {"m_bDocPackingList", w.m_bDocPackingList, 0},
        {"m_bDocPurchaseOrder", w.m_bDocPurchaseOrder, 0},
        {"m_bDocReport", w.m_bDocReport, 0},
        {"m_bListTickedOnly", w.m_bListTickedOnly, 1},
        {"m_nEmailTemplate", w.m_nEmailTemplate, -1},
        {"m_bTickAll", w.m_bTickAll, 0},
        {"m_nShopToFilterOn", w.m_nShopToFilterOn, -1},
        {"m_nColourCount", w.m_nColourCount, 0},
        {"m_bClosing", w.m_bClosing, 0},
        {"m_nViewSortColumn", w.m_nViewSortColumn, -99},
        {"m_nViewCountAtLoad", w.m_nViewCountAtLoad, 0},
        {"m_nHighlightFilter", w.m_nHighlightFilter, 0},
        {"m_nFeaturesAvailable", w.m_nFeaturesAvailable, 0},
        {"m_nFeaturesAvailable2", w.m_nFeaturesAvailable2, 0},
        {"m_bFeaturesSelect", w.m_bFeaturesSelect, 1},
        {"m_nClickedItem", w.m_nClickedItem, 0},
        {"m_nDisplayDeletedOptions", w.m_nDisplayDeletedOptions, 1},
        {"m_bDisplayOrderRefunds", w.m_bDisplayOrderRefunds, 1},
        {"m_bDisplayZeroShippedItems", w.m_bDisplayZeroShippedItems, 0},
        {"m_bAutoArchiveOn", w.m_bAutoArchiveOn, 1},
        {"m_bAutoArchiveNoAsk", w.m_bAutoArchiveNoAsk, 0},
        {"m_nAutoArchiveDaysCheck", w.m_nAutoArchiveDaysCheck, 7},
        {"m_bAutoArchiveOverWrite", w.m_bAutoArchiveOverWrite, 1},
        {"m_nAutoArchiveDate", w.m_nAutoArchiveDate, 0},
        {"m_nPrintBatchSize", w.m_nPrintBatchSize, 0},
        {"m_nStoredFilter", w.m_nStoredFilter, -1},
        {"m_bSilent", w.m_bSilent, 0},
        {"m_bShipChoice", w.m_bShipChoice, 1},
        {"m_bPaidChoice", w.m_bPaidChoice, 1},
        {"m_nOrdersToProcess", w.m_nOrdersToProcess, 0},
        {"m_OrderList.m_nDecimals", w.m_OrderList.m_nDecimals, 2},
        {"m_OrderList.m_nProductId", w.m_OrderList.m_nProductId, 36},
        {"m_OrderList.m_nCurrentView", w.m_OrderList.m_nCurrentView, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.member;
    for (int type = 0; type < CWendleOrdersDlg::kShopTypeCount; ++type)
        EXPECT_EQ(w.m_bShopTypeListed[type], type != 12) << type;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    for (const COleDateTime* date : {&w.m_dtFilterFrom1, &w.m_dtFilterTo1, &w.m_dtFilterFrom2,
                                     &w.m_dtFilterTo2, &w.m_dtFilterFrom3, &w.m_dtFilterTo3})
        EXPECT_EQ(Text(date->Format("%Y-%m-%d %H:%M:%S")), Text(now.Format("%Y-%m-%d %H:%M:%S")));
    EXPECT_TRUE(w.m_sOrderIdsToProcess.IsEmpty());
    EXPECT_TRUE(w.m_sCurrencySymbol.IsEmpty());
    EXPECT_EQ(Text(g_sProgramFolder), Text(GetProgramPath()));
    EXPECT_EQ(Text(w.m_InvoiceOptions.m_strSubkey), "\\Invoice Options");
    EXPECT_EQ(Text(w.m_PurchaseOrderOptions.m_strTemplate), "Templates\\PurchaseOrderStandard.html");
    EXPECT_EQ(w.m_PackingListOptions.GetPrintBatchSize(), 0);
    EXPECT_EQ(w.m_OtherOptions.nProductHoldsStock, -1);
    EXPECT_EQ(w.m_DisplayOptions.nDisplayDeletedOptions, -1);
}

TEST_F(WendleOrdersDlgTest, OrderIdsAreStoredExactlyAsPassedAndOnlyTheLastListStays) {
    CWendleOrdersDlg window;
    for (const char* ids : {"", "12,13", " 4 ,5,", "9"}) {
        window.SetOrderIdsToProcess(ids);
        EXPECT_EQ(Text(window.m_sOrderIdsToProcess), ids);
    }
}

TEST_F(WendleOrdersDlgTest, DestroyingThePublishedWindowClearsTheProcessPointer) {
    auto first = std::make_unique<CWendleOrdersDlg>();
    first->LoadSettings(first.get(), 0);
    auto second = std::make_unique<CWendleOrdersDlg>();
    second.reset();
    EXPECT_EQ(g_pOrdersWindow, first.get());
    first.reset();
    EXPECT_EQ(g_pOrdersWindow, nullptr);
    EXPECT_TRUE(GetDataFolder(true).IsEmpty());
}

TEST_F(WendleOrdersDlgTest, DataFolderFollowsTheSitesSettingAndThePublishedWindow) {
    struct Row {
        bool published;
        bool useLocal;
        const char* remotePath;
        bool allowLocal;
        std::string expected;
    };
    const std::string program = Text(GetProgramPath());
    const std::vector<Row> rows = {
        {false, true, "", true, ""},
        {false, false, "/srv/data/", true, ""},
        {true, true, "/srv/data/", true, program},
        {true, true, "/srv/data/", false, ""},
        {true, false, "/srv/data/", true, "/srv/data/"},
        {true, false, "/srv/data", false, "/srv/data"},
        {true, false, "", true, ""},
    };
    for (const Row& row : rows) {
        vqtest::ResetOrderWindowGlobals();
        CRegistryKey registry;
        registry.WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", row.useLocal ? 1 : 0);
        registry.WriteString(RegKeyOrderProcessing, "", "Remote Path", row.remotePath);
        CWendleOrdersDlg window;
        window.LoadSettings(row.published ? &window : nullptr, 0);
        EXPECT_EQ(Text(GetDataFolder(row.allowLocal)), row.expected)
            << row.published << row.useLocal << row.remotePath << row.allowLocal;
    }
}

TEST_F(WendleOrdersDlgTest, HeadlessEntriesLeaveSilentModeOffAndStoreTheirChoice) {
    CWendleOrdersDlg window;
    window.AutoMarkShipped(false);
    EXPECT_FALSE(window.m_bShipChoice);
    EXPECT_FALSE(window.m_bSilent);
    window.AutoMarkPaid(false);
    EXPECT_FALSE(window.m_bPaidChoice);
    window.m_bSilent = true;
    window.AutoFormatAddresses();
    EXPECT_FALSE(window.m_bSilent);
    window.AutoSetColour(255);
    window.AutoPrintPackingLists();
    window.AutoPrintInvoices();
    EXPECT_FALSE(window.m_bSilent);
}

TEST_F(WendleOrdersDlgTest, PickingListPrintsWithoutPreviewAsTheOnlyDocumentKind) {
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true);
    CWendleOrdersDlg window;
    window.m_bDocInvoice = window.m_bDocPackingList = window.m_bDocPurchaseOrder = 1;
    window.m_nPrintBatchSize = 5;
    window.AutoPrintPickingList();
    EXPECT_EQ(window.m_bDocReport, 1);
    EXPECT_EQ(window.m_bDocInvoice + window.m_bDocPackingList + window.m_bDocPurchaseOrder, 0);
    EXPECT_EQ(window.m_nPrintBatchSize, 0);
    EXPECT_FALSE(registry.ReadBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true));
    EXPECT_FALSE(window.m_bSilent);
}

TEST_F(WendleOrdersDlgTest, ShippingCommentsRotateOverTheNonEmptyOnes) {
    struct Row {
        const char* what;
        std::vector<int> filled;
        long position;
        bool enabled;
        std::vector<std::pair<std::string, long>> calls; // result, position after
    };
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
        for (int i = 0; i < CWendleOrdersDlg::kShippingCommentCount; ++i)
            window.m_sShippingComments[i].Empty();
        for (int index : row.filled)
            window.m_sShippingComments[index] = ("c" + std::to_string(index)).c_str();
        window.m_nShippingNextRemoteComment = row.position;
        window.m_bShippingRemoteCommentEnabled = row.enabled;
        for (const auto& [result, after] : row.calls) {
            EXPECT_EQ(Text(window.GetNextShippingComment()), result) << row.what;
            EXPECT_EQ(window.m_nShippingNextRemoteComment, after) << row.what;
        }
    }
}

TEST(StripHtmlClosingTagsTest, RemovesOnlyTheThreeClosingTagsAsWritten) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"<p>x</p></body></html>", "<p>x</p>"},
        {"<table><tr></tr></TABLE></tbody></table>", "<table><tr></tr></TABLE></tbody>"},
        {"no tags here", "no tags here"},
        {"</body>a</body>b</html>", "ab"},
    };
    for (const auto& [input, expected] : rows) {
        CString html = input.c_str();
        StripHtmlClosingTags(html);
        EXPECT_EQ(Text(html), expected) << input;
    }
}

// Records what the orders object asks of the document engine.
class RecordingDocuments : public COrderDocumentService {
public:
    void ProcessDocuments(CWendleOrdersDlg&, int mode, const CString&, const CString&, long) override {
        modes.push_back(mode);
    }
    void LoadMacros(CWendleOrdersDlg&) override { ++macroLoads; }
    std::vector<int> modes;
    int macroLoads = 0;
};

class WendleOrdersSiteTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
        listBox.emplace(g_Log, &list);
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        SiteDatabaseTest::TearDown();
    }
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
};

TEST_F(WendleOrdersSiteTest, ReloadingWithoutTheDocumentServiceSaysSoAndStillLoadsTheCompany) {
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sSellerID, sCompany, sAddress1, sPostcode, sInvoiceID) "
         "VALUES ('S1', 'Wendle Ltd', '1 High St', 'AB1 2CD', 'INV9')");
    CWendleOrdersDlg window;
    window.LoadSettings(&window, 1);
    CStringArray lines;
    {
        CLogFile::ScopedToMemory toMemory(g_Log, lines);
        window.ReloadOptionPages();
    }
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"User text macros is not available. Run Failed."}));
    EXPECT_EQ(Text(window.m_CompanyDetails.strSellerID), "S1");
    EXPECT_EQ(Text(window.m_CompanyDetails.strCompany), "Wendle Ltd");
    EXPECT_EQ(Text(window.m_CompanyDetails.strAddress1), "1 High St");
    EXPECT_EQ(Text(window.m_CompanyDetails.strPostcode), "AB1 2CD");
    EXPECT_TRUE(window.m_CompanyDetails.strVat.IsEmpty());

    RecordingDocuments documents;
    SetOrderDocumentService(&documents);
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
    CWendleOrdersDlg window;
    window.m_CompanyDetails.strCompany = "Kept";
    window.m_CompanyDetails.LoadFromDatabase();
    EXPECT_EQ(Text(window.m_CompanyDetails.strCompany), "Kept");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersDlgTest, DocumentTemplatesFollowTheSiteLoadedAfterConstruction) {
    CRegistryKey registry;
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
    EXPECT_EQ(Text(window.m_InvoiceOptions.m_strTemplate), "Templates\\InvoiceStandard.html");
    window.LoadSettings(&window, 0);
    window.m_InvoiceOptions.LoadSettings();
    window.m_PackingListOptions.LoadSettings();
    EXPECT_EQ(Text(window.m_InvoiceOptions.m_strTemplate), "Templates\\A.html");
    EXPECT_EQ(Text(window.m_InvoiceOptions.GetTemplatePath()), Text(GetProgramPath()) + "Templates/A.html");
    // Without a published window there is no data folder to put in front.
    g_pOrdersWindow = nullptr;
    EXPECT_EQ(Text(window.m_InvoiceOptions.GetTemplatePath()), "Templates/A.html");
    EXPECT_EQ(Text(window.m_PackingListOptions.m_strTemplate), "Templates\\P.html");
    EXPECT_EQ(window.m_PackingListOptions.GetPrintBatchSize(), 25);
    EXPECT_EQ(window.m_InvoiceOptions.GetPrintBatchSize(), 0);
}

} // namespace
