// The document and report option values as the unattended run and the option pages use them:
// registry names and defaults, per-site values, template sets, the grouping fields offered from
// the order field catalogue.
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/ReportOptionValues.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "support/AfxText.h"
#include "support/FakeDesktop.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using vqtest::Text;

// The page is built with this name without the leading backslash, yet what it saves is found under
// this spelling.
const char kInvoiceSubkey[] = "\\Invoice Options";

// Gives each test two local printers and puts the browser version global back, so defaults that
// depend on the machine have known values. The helpers go to the registry and the program folder
// directly, which lets a test check what was stored separately from what a page reads back.
class DocumentOptionSettingsTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // A test below overwrites this process-wide value. Without putting it back in TearDown,
        // the message height default would change for whatever test runs next.
        m_savedIeVersion = g_nInternetExplorerVersion;
        // The order counts: an empty or absent printer value turns into the first name, so
        // "Labels" can be told from the fallback.
        desktop.printers = {"Office Laser", "Labels"};
    }
    void TearDown() override {
        g_nInternetExplorerVersion = m_savedIeVersion;
        SandboxTest::TearDown();
    }
    // The page as an orders object working on `site` has it.
    static CReportPageSettings Invoice(const char* site = "") {
        CReportPageSettings page("Invoice", "Invoice Options", "Templates\\InvoiceStandard.html", 1);
        page.m_strSiteName = site;
        return page;
    }
    static CString ReadText(const char* subkey, const char* name) {
        return CRegistryKey().ReadString(RegKeyOrderProcessing, subkey, name, "<none>");
    }
    // Puts a catalogue beside the programs, where ReadTemplateSets and ReadGroupingFields look for
    // theirs. The folder has to exist before the file can be written.
    void WriteIni(const char* name, const std::string& text) {
        std::filesystem::create_directories(ProgramFolder());
        vqtest::WriteWholeFile(ProgramFolder() + "/" + name, text);
    }

    vqtest::FakeDesktop desktop;

private:
    long m_savedIeVersion = 0;
};

TEST_F(DocumentOptionSettingsTest, NothingOrEmptyTextsStoredReadAsTheDefaults) {
    CRegistryKey registry;
    // Storing empty texts checks that they count as absent. The flags and numbers further down are
    // not written at all, so for them the test covers the truly missing value.
    for (const char* name : {"ReportTemplate", "ReportHilightCode", "ReportsSupplierToUse", "ReportPrinter"})
        registry.WriteString(RegKeyOrderProcessing, kInvoiceSubkey, name, "");
    CReportPageSettings page = Invoice();
    page.LoadSettings();
    EXPECT_EQ(Text(page.m_strTemplate), "Templates\\InvoiceStandard.html");
    EXPECT_EQ(Text(page.m_strHilightCode), "<font color=\"#FF0000\" size=\"+2\"><b>[%%]</b></font>");
    EXPECT_EQ(Text(page.m_strSupplierToUse), "1");
    EXPECT_EQ(Text(page.m_strPrinter), "Office Laser") << "an empty printer is the first local one";
    EXPECT_TRUE(page.m_bDismissPrintDialog);
    EXPECT_FALSE(page.m_bPrintIfNotPrinted);
    EXPECT_EQ(page.m_nPageWidth, 1000);
    EXPECT_EQ(page.m_nHeaderHeight, 10);
    EXPECT_EQ(page.m_nPaperType, 0);
    EXPECT_EQ(page.GetPrintBatchSize(), 0);
    EXPECT_EQ(page.m_nPrintMode, 0);
}

TEST_F(DocumentOptionSettingsTest, MessageHeightDefaultFollowsTheBrowserVersion) {
    // Versions 6 and 7 stand on either side of the step from 20 to 300, while 0 and 11 check that
    // the heights hold further out.
    const struct {
        long version;
        long height;
    } cases[] = {{0, 20}, {6, 20}, {7, 300}, {11, 300}};
    for (const auto& c : cases) {
        g_nInternetExplorerVersion = c.version;
        CReportPageSettings page = Invoice();
        page.LoadSettings();
        EXPECT_EQ(page.m_nMessageHeight, c.height) << "version " << c.version;
    }
}

TEST_F(DocumentOptionSettingsTest, PerSiteValuesCarryTheSiteNameAndTheRestAreShared) {
    CReportPageSettings page = Invoice("Shop1");
    // This flag decides the names: with it set, the template, the other template and the paper
    // type are saved with the site name appended, so ReportTemplate becomes ReportTemplateShop1.
    // The printer keeps its plain name either way.
    page.m_bUseDifferentReport = true;
    page.m_strTemplate = "Templates\\Shop1.html";
    page.m_strOtherTemplate = "Wallet set";
    page.m_nPaperType = 3;
    page.m_strPrinter = "Labels";
    page.m_nOutputToPrinter = 40;
    page.m_bOutputToPrinterEnabled = true;
    page.SaveSettings();

    EXPECT_EQ(Text(ReadText(kInvoiceSubkey, "ReportTemplateShop1")), "Templates\\Shop1.html");
    EXPECT_EQ(Text(ReadText(kInvoiceSubkey, "ReportOtherTemplateShop1")), "Wallet set");
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kInvoiceSubkey, "ReportPaperTypeShop1", -1), 3);
    // The plain name has to stay unwritten, or one site's template would become the shared one.
    EXPECT_EQ(Text(ReadText(kInvoiceSubkey, "ReportTemplate")), "<none>");
    EXPECT_EQ(Text(ReadText(kInvoiceSubkey, "ReportPrinter")), "Labels");

    CReportPageSettings again = Invoice("Shop1");
    again.LoadSettings();
    EXPECT_EQ(Text(again.m_strTemplate), "Templates\\Shop1.html");
    EXPECT_EQ(again.m_nPaperType, 3);
    EXPECT_EQ(again.GetPrintBatchSize(), 40);

    // Another site has nothing of its own yet; an empty site name uses the plain names.
    for (const char* site : {"Shop2", ""}) {
        CReportPageSettings other = Invoice(site);
        other.LoadSettings();
        EXPECT_EQ(Text(other.m_strTemplate), "Templates\\InvoiceStandard.html") << site;
        EXPECT_EQ(Text(other.m_strPrinter), "Labels") << site;
        // The flag stored by Shop1 applies to these pages too, so the name for Shop2 gets its
        // suffix even though no value exists under it.
        EXPECT_EQ(Text(other.SiteValueName("ReportTemplate")), std::string("ReportTemplate") + site);
    }
}

TEST_F(DocumentOptionSettingsTest, SwitchingPerSiteOnKeepsTheSharedValuesAndStartsTheSiteAfresh) {
    CReportPageSettings page = Invoice("Shop1");
    page.LoadSettings();
    // These edits exist only in memory. The switch itself has to save them, as the test makes no
    // SaveSettings call.
    page.m_strTemplate = "Templates\\Shared.html";
    page.m_strOtherTemplate = "Shared set";
    page.m_nPaperType = 1;
    page.m_nPageWidth = 800;

    // The switch saves under the old names, turns the flag over, stores it and loads under the new
    // names. With nothing stored for Shop1, the three per-site values fall to their defaults,
    // while the width of 800 comes back from the shared value just saved.
    page.SwitchUseDifferentReport(true);
    EXPECT_TRUE(page.m_bUseDifferentReport);
    EXPECT_EQ(Text(page.m_strTemplate), "Templates\\InvoiceStandard.html");
    EXPECT_EQ(Text(page.m_strOtherTemplate), "");
    EXPECT_EQ(page.m_nPaperType, 0);
    EXPECT_EQ(page.m_nPageWidth, 800) << "shared values were saved before the switch";
    // The edits made before the switch went under the names of the old state.
    EXPECT_EQ(Text(ReadText(kInvoiceSubkey, "ReportTemplate")), "Templates\\Shared.html");
    EXPECT_TRUE(CRegistryKey().ReadBool(RegKeyOrderProcessing, kInvoiceSubkey, "UseDifferentReport", false));

    page.SwitchUseDifferentReport(false);
    EXPECT_EQ(Text(page.m_strTemplate), "Templates\\Shared.html");
    EXPECT_EQ(page.m_nPaperType, 1);
}

TEST_F(DocumentOptionSettingsTest, EachSetGivesTheFileOfThePagesDocument) {
    const struct {
        const char* name;
        long paperType;
        const char* file;
    } cases[] = {
        {"Invoice", 0, "Templates\\InvoiceStandard.html"},
        {"Invoice", 1, "Templates\\InvoiceDocWallets.html"},
        {"Invoice", 2, "Templates\\InvoiceTessal.html"},
        {"Packing List", 0, "Templates\\PackingListStandard.html"},
        {"Packing List", 1, "Templates\\PackingListDocWallets.html"},
        {"Packing List", 2, "Templates\\PackingListTessal.html"},
        {"Purchase Order", 0, "Templates\\PurchaseOrderStandard.html"},
        {"Purchase Order", 2, "Templates\\PurchaseOrderTessal.html"},
        // Any other name takes the purchase order column.
        {"Something", 1, "Templates\\PurchaseOrderDocWallets.html"},
    };
    for (const auto& c : cases) {
        CReportPageSettings page(c.name, CString(c.name) + " Options", "x", 0);
        // For types 0 to 2 the file follows from the document name and the type alone, so an empty
        // set list and no selection are enough: Packing List with 1 gives
        // PackingListDocWallets.html.
        page.ChooseTemplateSet(c.paperType, {}, -1);
        EXPECT_EQ(Text(page.m_strTemplate), c.file) << c.name << " " << c.paperType;
    }
}

TEST_F(DocumentOptionSettingsTest, TemplateSetFileOffersOnlyThePagesSetsAndTheLaterOfEqualNamesIsChosen) {
    // [B] is for another document and [C] spells the type in lower case, so both are dropped. [E]
    // has no name or file, but its type matches, so it stays with empty texts. That leaves [A],
    // [D] and [E] at 0, 1 and 2.
    WriteIni("VQ_FennickTemplates.ini", "[A]\r\nName=Wallet\r\nType=Invoice\r\nFile=WalletA.html\r\n"
                                        "[B]\r\nName=Packing\r\nType=Packing List\r\nFile=Pack.html\r\n"
                                        "[C]\r\nName=Lower\r\nType=invoice\r\nFile=Lower.html\r\n"
                                        "[D]\r\nName=Wallet\r\nType=Invoice\r\nFile=WalletD.html\r\n"
                                        "[E]\r\nType=Invoice\r\n");
    CReportPageSettings page = Invoice();
    page.m_strOtherTemplate = "Wallet";
    int chosen = -1;
    const auto sets = page.ReadTemplateSets(chosen);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(Text(sets[0].file), "WalletA.html");
    EXPECT_EQ(Text(sets[1].file), "WalletD.html");
    EXPECT_EQ(Text(sets[2].name), "");
    EXPECT_EQ(Text(sets[2].file), "");
    // Both [A] and [D] are named Wallet. The index counts the kept sets, so the later one is 1 and
    // not its section's place 3.
    EXPECT_EQ(chosen, 1);

    // Type 3 takes the file from the chosen set and puts the Templates folder before it, as the
    // catalogue gives the bare file name.
    page.ChooseTemplateSet(3, sets, chosen);
    EXPECT_EQ(Text(page.m_strTemplate), "Templates\\WalletD.html");
    page.ChooseTemplateSet(3, sets, -1);
    EXPECT_EQ(Text(page.m_strTemplate), "Templates\\WalletD.html") << "no set selected changes nothing";

    // A stored name that no set carries selects the first set instead of leaving -1.
    page.m_strOtherTemplate = "Gone";
    page.ReadTemplateSets(chosen);
    EXPECT_EQ(chosen, 0);

    // The purchase order page has no set in this file: a stored other set falls back to labels.
    CReportPageSettings purchase("Purchase Order", "Purchase Order Options", "x", 2);
    purchase.m_nPaperType = 3;
    purchase.m_strTemplate = "Templates\\Kept.html";
    EXPECT_TRUE(purchase.ReadTemplateSets(chosen).empty());
    purchase.NoTemplateSets();
    EXPECT_EQ(purchase.m_nPaperType, 2);
    EXPECT_EQ(Text(purchase.m_strTemplate), "Templates\\Kept.html");
}

TEST_F(DocumentOptionSettingsTest, SmallChoicesOfThePage) {
    // Only the last part of the chosen path is kept, whether slashes or backslashes separate it,
    // and the Templates folder is put before it.
    const struct {
        const char* chosen;
        const char* stored;
    } browsed[] = {{"/home/me/letters/My.html", "Templates\\My.html"},
                   {"C:\\Shop\\Templates\\Old.html", "Templates\\Old.html"},
                   {"Plain.html", "Templates\\Plain.html"}};
    for (const auto& c : browsed) {
        CReportPageSettings page = Invoice();
        page.TemplateBrowsed(c.chosen);
        EXPECT_EQ(Text(page.m_strTemplate), c.stored) << c.chosen;
    }
    // The position is the supplier number less one, so "3" gives 2. "0" would give -1 and "abc" is
    // no number; both end at the first position.
    const struct {
        const char* supplier;
        int position;
    } suppliers[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"0", 0}, {"abc", 0}};
    for (const auto& c : suppliers) {
        CReportPageSettings page = Invoice();
        page.m_strSupplierToUse = c.supplier;
        EXPECT_EQ(page.GetSupplierPosition(), c.position) << c.supplier;
    }
    const struct {
        long count;
        bool valid;
    } parts[] = {{0, false}, {1, true}, {10000, true}, {10001, false}, {-5, false}};
    for (const auto& c : parts)
        EXPECT_EQ(CReportPageSettings::IsValidOutputToPrinter(c.count), c.valid) << c.count;
}

TEST_F(DocumentOptionSettingsTest, HighlightEditorWorksOnAFreshFileBesideThePrograms) {
    std::filesystem::create_directories(ProgramFolder());
    CReportPageSettings page = Invoice();
    page.m_strHilightCode = "<b>[%%]</b>";
    std::string seen;
    std::string file;
    // The callback plays the editor: the code must be in the file before it runs, and what it
    // leaves there is read back afterwards. The path is kept outside the callback so the file's
    // place and removal can be checked once the call has returned.
    ASSERT_TRUE(page.EditHilightCode([&](const CString& path) {
        file = Text(ToSystemPath(path));
        seen = vqtest::ReadWholeFile(file);
        vqtest::WriteWholeFile(file, "<i>[%%]</i>");
    }));
    EXPECT_EQ(seen, "<b>[%%]</b>");
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(ProgramFolder()));
    EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("_html", 0), 0u);
    EXPECT_EQ(Text(page.m_strHilightCode), "<i>[%%]</i>");
    EXPECT_FALSE(std::filesystem::exists(file));
}

class ReportOptionValuesTest : public DocumentOptionSettingsTest {};

TEST_F(ReportOptionValuesTest, PrintersAndSortsComeFromEachReportsKey) {
    CRegistryKey registry;
    // Stored before the object is made, because its constructor does the loading; no separate load
    // call follows.
    registry.WriteString(RegKeyOrderProcessing, "\\Sales", "ReportPrinter", "Gone Printer");
    registry.WriteBool(RegKeyOrderProcessing, "\\Profit", "DisMissPrintDialog", false);
    registry.WriteLong(RegKeyOrderProcessing, "\\Product", "ReportsSortBy", 1);
    CReportOptionValues values;
    EXPECT_EQ(Text(values.m_strPrinter[CReportOptionValues::kPickingList]), "Office Laser");
    EXPECT_EQ(Text(values.m_strPrinter[CReportOptionValues::kSales]), "Gone Printer");
    EXPECT_TRUE(values.m_bDismissPrintDialog[CReportOptionValues::kSales]);
    EXPECT_FALSE(values.m_bDismissPrintDialog[CReportOptionValues::kProfit]);
    EXPECT_EQ(values.m_nPickingSortBy, 0);
    EXPECT_EQ(values.m_nProductSortBy, 1);

    values.m_strPrinter[CReportOptionValues::kProduct] = "Labels";
    values.m_nPickingSortBy = 3;
    values.SaveSettings();
    CReportOptionValues again;
    EXPECT_EQ(Text(again.m_strPrinter[CReportOptionValues::kProduct]), "Labels");
    EXPECT_EQ(again.m_nPickingSortBy, 3);
    EXPECT_EQ(Text(ReadText("", "SalesGroupingName")), "<none>") << "the grouping is the window's to store";
}

TEST_F(ReportOptionValuesTest, GroupingOffersFilterableFieldsUntilTheFirstSectionWithoutAnId) {
    // Field1 has no class and counts as Order. Field2 drops out through class 11 and Field3
    // through filter type 2. Field4 has a class without a name, so its number is shown, and Field5
    // keeps its class name although its own name is missing. Field7 has no ID and ends the
    // reading, so Field8 is not reached.
    WriteIni("VQ_FennickOrderFields.ini",
             "[Field1]\r\nID=1\r\nName=Customer\r\nFieldSQL=sCustomer\r\n"
             "[Field2]\r\nID=2\r\nName=Fixed\r\nClass=11\r\nFieldSQL=sFixed\r\n"
             "[Field3]\r\nID=3\r\nName=Hidden\r\nFilterType=2\r\nFieldSQL=sHidden\r\n"
             "[Field4]\r\nID=4\r\nName=Odd\r\nClass=20\r\nFieldSQL=sOdd\r\n"
             "[Field5]\r\nID=5\r\nClass=3\r\nFieldSQL=sDelivery\r\n"
             "[Field6]\r\nID=6\r\nName=Customer\r\nFieldSQL=sCustomer2\r\n"
             "[Field7]\r\nName=No id\r\n"
             "[Field8]\r\nID=8\r\nName=Never\r\n");
    CReportOptionValues values;
    values.m_Contents.sSalesGroupingName = "Order :: Customer";
    const int chosen = values.ReadGroupingFields();
    const char* expected[][2] = {{"Order :: Customer", "sCustomer"},
                                 {"20 Unknown :: Odd", "sOdd"},
                                 {"Delivery :: ", "sDelivery"},
                                 {"Order :: Customer", "sCustomer2"}};
    ASSERT_EQ(values.m_arrGroupingNames.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(values.m_arrGroupingNames[i]), expected[i][0]) << i;
        EXPECT_EQ(Text(values.m_arrGroupingSQL[i]), expected[i][1]) << i;
    }
    // Fields that are not offered are counted as well: six sections come before the one without an
    // ID, and four of them are in the lists.
    EXPECT_EQ(values.m_nFieldCount, 6);
    // Positions are one higher than the array index, as 0 means no grouping. Entries 1 and 4 carry
    // the same name, the later wins, and choosing 4 therefore takes index 3, sCustomer2.
    EXPECT_EQ(chosen, 4) << "the later of equal entries";

    values.ChooseGrouping(chosen);
    EXPECT_EQ(Text(values.m_Contents.sSalesGroupingSQL), "sCustomer2");
    values.m_Contents.sSalesGroupingName = "Order :: Nothing like it";
    EXPECT_EQ(values.ReadGroupingFields(), 0);
    values.ChooseGrouping(0);
    EXPECT_EQ(Text(values.m_Contents.sSalesGroupingName), " Don't group orders");
    EXPECT_EQ(Text(values.m_Contents.sSalesGroupingSQL), "");
}

TEST_F(ReportOptionValuesTest, WithoutACatalogueOnlyNoGroupingIsOffered) {
    // No catalogue is written here, so the missing file must read as an empty list.
    CReportOptionValues values;
    EXPECT_EQ(values.ReadGroupingFields(), 0);
    EXPECT_EQ(values.m_arrGroupingNames.GetSize(), 0);
    EXPECT_EQ(values.m_nFieldCount, 0);
}

TEST_F(ReportOptionValuesTest, ClassNames) {
    const struct {
        long fieldClass;
        const char* name;
    } cases[] = {{1, "Order"},
                 {8, "Order Line/Items Status"},
                 {11, "Custom Value : Fixed"},
                 {15, "Product"},
                 {0, "0 Unknown"},
                 {16, "16 Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(CReportOptionValues::FieldClassName(c.fieldClass)), c.name);
}

} // namespace
