// The picking list, sales and profit reports run through the document engine over a real site
// database, and the four product stock reports; the printed batch file is taken from the print
// hook and compared with golden files. VQ_UPDATE_GOLDEN=1 rewrites them (check the difference).
#include "Main/documents/OrderReports.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/documents/StockReports.h"
#include "Main/documents/ValueFormats.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Database/DBAccess.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Print/RendererSession.h"
#include "support/FakeClock.h"
#include "support/PdfLook.h"
#include "support/RunProgram.h"
#include "support/SiteDatabase.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kReportsFolder = std::string(VQ_FIXTURES_FOLDER) + "/reports/";

// Titles with typographic marks a plain-text fold would lose: a dash, guillemets, low and curly
// quotes, letters outside ASCII.
const char* const kTypedTitles[] = {"Hand fork \xE2\x80\x93 stainless \xC2\xABPro\xC2\xBB",
                                    "Kaffeetasse \xE2\x80\x9E\xC3\x96lwei\xC3\x9F\xE2\x80\x9C"};

// The text with each run of blanks and line ends as one blank: a cell may wrap a title.
std::string OneLine(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The files the print-to-folder setting kept, by path, sorted.
std::vector<std::string> KeptPdfs(const std::string& folder) {
    std::vector<std::string> kept;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            kept.push_back(entry.path().string());
    std::sort(kept.begin(), kept.end());
    return kept;
}

class ReportTestBase : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        fs::create_directories(ProgramFolder() + "/Templates");
        for (const auto& entry : fs::directory_iterator(kReportsFolder + "Templates"))
            fs::copy_file(entry.path(), ProgramFolder() + "/Templates/" + entry.path().filename().string());
        previousHook = SetHtmlPrintHook([this](const HtmlPrintJob& job) {
            jobs.push_back(job);
            return HtmlPrintResult();
        });
        dlg = std::make_unique<CWendleOrdersDlg>();
        dlg->SetSilent(true);
        vqtest::ChangeDocumentOptions(
            *dlg, [](COrderDocumentOptions& documents) { documents.bDisplayZeroShippedItems = true; });
    }
    void TearDown() override {
        dlg.reset();
        SetHtmlPrintHook(previousHook);
        SiteDatabaseTest::TearDown();
    }

    void ExpectGolden(const std::string& name, const std::string& output) {
        const std::string golden = kReportsFolder + name + ".golden.htm";
        if (const char* update = std::getenv("VQ_UPDATE_GOLDEN"); update && std::string(update) == "1")
            std::ofstream(golden, std::ios::binary) << output;
        EXPECT_EQ(output, vqtest::ReadWholeFile(golden)) << name;
    }

    static void Setting(const char* subkey, const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, subkey, name, value);
    }

    std::vector<HtmlPrintJob> jobs;
    HtmlPrintHook previousHook;
    std::unique_ptr<CWendleOrdersDlg> dlg;
    vqtest::FakeClock clock{2024, 3, 6, 9, 30};
};

class OrderReportsTest : public ReportTestBase {
protected:
    void SetUp() override {
        ReportTestBase::SetUp();
        // Delivery customers; the names carry text that must print as text.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sCompany, sPostCode) VALUES "
             "(10, 0, 0, 'Ivy Payer', '', 'LS1'), (11, 1, 0, 'Zoe', 'Zeta Ltd', 'Z1'), "
             "(12, 1, 0, 'Al & Bo', 'Alpha Co', 'A1'), (13, 1, 0, 'Mo <b>', 'Mid Co', 'M1')");
        Exec("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesNum, sOrderDate, "
             "sInvoiceNumber, sCurrency) VALUES "
             "(1, 10, 11, 0, '100000001', '2024/03/01 10:00', 'INV1', 'GBP '), "
             "(2, 10, 12, 0, 'S2 [%ITEM_SKU%]', '2024/03/02 11:00', 'INV2', 'GBP '), "
             "(3, 10, 13, 0, '3', '2024/03/03 12:00', 'INV3', '$')");
        Exec(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sSKU, sItemTitle, sItemID, nProductSeq, nQty, "
            "nShipped, dTotal, dTax, dPnP, dPnPTax) VALUES "
            "(1, 101, 'ABC', 'Alpha box', 'I-ABC', 1, 2, 1, 20, 4, 2, 0.4), "
            "(1, 102, 'XYZ', 'Xylo', 'I-XYZ', 2, 1, 0, 5, 1, 0, 0), "
            "(2, 201, 'ABC', 'Alpha box', 'I-ABC', 1, 2, 2, 20, 4, 1, 0.2), "
            "(3, 301, 'Q''1', 'Quote item', 'I-Q', 3, 3, 3, 30, 6, 3, 0), "
            "(3, 302, '', 'Loose Widget', 'I-LW', 4, 1, 1, 8, 0, 0, 0), "
            "(3, 303, '', '', 'ITEM-9', 0, 1, 0, 2, 0, 0, 0)");
        // Loose Widget is found by its title, which only the platform row holds.
        Exec("INSERT INTO TProductMain (nID, sSKU, sBinLocation, nCurrentStock, dCostPrice, dShipCostPrice) "
             "VALUES "
             "(1, 'ABC', '12', 5, 3, 0.5), (2, 'XYZ', '9', -3, 1, 0), (3, 'Q''1', '100', -1, 4, 1), "
             "(4, 'LW', 'L9', 2, 2, 0)");
        Exec("INSERT INTO TProductMinor (nID, sTitle) VALUES (1, 'Alpha box'), (2, 'Xylo'), (3, 'Quote "
             "item'), "
             "(4, 'Loose Widget')");
    }

    // Runs the report over the orders and gives the one printed document.
    std::string Run(int mode, const char* ids = "1,2,3") {
        vqtest::ChangeDocumentChoice(*dlg, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
        CString condition;
        condition.Format("[TOrder].[nOrderSeq] IN (%s)", ids);
        const size_t before = jobs.size();
        COrderDocumentEngine().ProcessDocuments(*dlg, mode, condition, ids, -1);
        EXPECT_EQ(jobs.size(), before + 1) << "one print job per report";
        EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
        return jobs.size() > before ? jobs.back().html.str() : std::string();
    }

    // One field of each picking entry in document order: "key" (SKU, else title, else item id),
    // "company" or "order" (the order number).
    static std::vector<std::string> EntryFields(const std::string& html, const std::string& field) {
        std::vector<std::string> values;
        const std::regex entry(
            "<tr><td>([^|]*)\\|([^|]*)\\|([^<]*)</td>.*<td>([^|]*)\\|[^|]*\\|([^<]*)</td></tr>");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), entry); it != std::sregex_iterator();
             ++it) {
            const std::smatch& m = *it;
            std::string value = field == "company"    ? m[4].str()
                                : field == "order"    ? m[5].str()
                                : !m[1].str().empty() ? m[1].str()
                                : !m[3].str().empty() ? m[3].str()
                                                      : m[2].str();
            values.push_back(std::regex_replace(value, std::regex("&#39;"), "'"));
        }
        return values;
    }
};

TEST_F(OrderReportsTest, ReportsOverThreeOrdersMatchTheirGoldenFiles) {
    struct Case {
        const char* golden;
        int mode;
        bool includeOrders;
        const char* ids;
    };
    // ABC twice in two orders sums to 4; XYZ's stock of -3 shows 3 needed, ABC's 5 nothing;
    // the SKU with a quote finds its bin and cost; the title-keyed line finds its product by
    // the platform title; the item-id line has no bin or stock.
    for (const Case& c : std::vector<Case>{{"picking", COrderReport::kPickingList, false, "1,2,3"},
                                           {"picking-orders", COrderReport::kPickingList, true, "1,2"},
                                           {"sales-orders", COrderReport::kSalesReport, true, "1,2,3"},
                                           {"profit", COrderReport::kProfitReport, true, "1,2,3"}}) {
        SCOPED_TRACE(c.golden);
        vqtest::ChangeReportContents(*dlg, [&](CReportContentOptions& contents) {
            contents.bPickingIncludeOrders = contents.bSalesIncludeOrders = contents.bProfitIncludeOrders =
                c.includeOrders;
        });
        ExpectGolden(c.golden, Run(c.mode, c.ids));
    }
}

TEST_F(OrderReportsTest, SalesInTwoCurrenciesEndWithAFooterEach) {
    const std::string html = Run(COrderReport::kSalesReport);
    ExpectGolden("sales-currencies", html);
    // The first footer lost its closing tags; only the last copy closes the document.
    EXPECT_NE(html.find("grand $49.00</p>\n<p>5 items, sales GBP 45.00"), std::string::npos) << html;
    EXPECT_EQ(html.find("</body>"), html.rfind("</body>"));
    EXPECT_NE(html.find("grand GBP 57.60</p></table></body></html>"), std::string::npos) << html;
}

TEST_F(OrderReportsTest, GroupedSalesWriteOneEntryPerDeliveryCompany) {
    vqtest::ChangeReportContents(*dlg, [](CReportContentOptions& contents) {
        contents.sSalesGroupingName = "Delivery Company";
        contents.sSalesGroupingSQL = "Delivery.sCompany";
    });
    ExpectGolden("sales-grouped", Run(COrderReport::kSalesReport));
}

TEST_F(OrderReportsTest, PickingSortsOtherThanProductWriteOneEntryPerLine) {
    struct Case {
        long sortBy;
        const char* field;
        std::vector<std::string> values;
    };
    // 1: bins as text (the item-id line has none); 2: bins as numbers (none and "L9" count as 0);
    // 3: delivery company and name; 4: the order. Lines of one order keep no set order in 3 and 4.
    for (const Case& c : std::vector<Case>{
             {1, "key", {"ITEM-9", "Q'1", "ABC", "ABC", "XYZ", "Loose Widget"}},
             {2, "key", {"ITEM-9", "Loose Widget", "XYZ", "ABC", "ABC", "Q'1"}},
             {3, "company", {"Alpha Co", "Mid Co", "Mid Co", "Mid Co", "Zeta Ltd", "Zeta Ltd"}},
             {4, "order", {"100000001", "100000001", "S2 &#91;%ITEM_SKU%&#93;", "3", "3", "3"}}}) {
        SCOPED_TRACE(c.sortBy);
        Setting("\\PickingList", "ReportsSortBy", c.sortBy);
        const std::string html = Run(COrderReport::kPickingList);
        EXPECT_EQ(EntryFields(html, c.field), c.values) << html;
        if (c.sortBy == 3) {
            // Each line its own entry with its own quantity.
            EXPECT_EQ(EntryFields(html, "key").size(), 6u);
            EXPECT_NE(html.find("<tr><td>ABC|I-ABC|Alpha box</td><td>bin 12</td><td>qty 2/1</td>"),
                      std::string::npos);
            ExpectGolden("picking-sort3", html);
        }
    }
}

// A product sold on several platforms has a platform row for each; the picking list lists each of
// its lines once and counts its quantity once, in every sort (1 to 4 join the products).
TEST_F(OrderReportsTest, PickingListsListALineOnceWhateverTheNumberOfItsProductsPlatformRows) {
    std::vector<std::string> before;
    for (long sortBy = 0; sortBy <= 4; ++sortBy) {
        Setting("\\PickingList", "ReportsSortBy", sortBy);
        before.push_back(Run(COrderReport::kPickingList));
    }
    // ABC (two lines), the title-keyed Loose Widget and Q'1 each sell on a second platform.
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle) VALUES (8, 1, 2, 'Alpha box'), "
         "(9, 4, 3, 'Loose Widget'), (10, 3, 1, 'Quote item on eBay')");
    for (long sortBy = 0; sortBy <= 4; ++sortBy) {
        SCOPED_TRACE(sortBy);
        Setting("\\PickingList", "ReportsSortBy", sortBy);
        const std::string html = Run(COrderReport::kPickingList);
        EXPECT_EQ(html, before[static_cast<size_t>(sortBy)]);
        EXPECT_EQ(EntryFields(html, "key").size(), sortBy == 0 ? 5u : 6u) << html;
    }
}

TEST_F(OrderReportsTest, PreviewOpensTheBatchFileInsteadOfPrinting) {
    fs::create_directories(Path("bin"));
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::ScopedEnv env;
    env.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\Sales", "PrintPreview", true);
    vqtest::ChangeDocumentChoice(*dlg, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
    COrderDocumentEngine().ProcessDocuments(*dlg, COrderReport::kSalesReport, "[TOrder].[nOrderSeq] IN (1)",
                                            "1", -1);
    EXPECT_TRUE(jobs.empty());
    const auto runs = vqtest::StandInRuns(Path("bin"), "xdg-open");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 1u);
    EXPECT_NE(vqtest::ReadWholeFile(runs[0][0]).find("Alpha box"), std::string::npos);
}

TEST_F(OrderReportsTest, PickingListOfTheWindowPrintsEvenWhenPreviewWasLeftOn) {
    COrderDocumentEngine engine;
    SetOrderDocumentService(&engine);
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true);
    dlg->SetOrderIdsToProcess("1,2");
    dlg->SetOrdersToProcess(2);
    dlg->PrintPickingList();
    SetOrderDocumentService(nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].html.str().find("<tr><td>ABC|I-ABC|Alpha box</td><td>bin 12</td><td>qty 4/3</td>"),
              std::string::npos)
        << jobs[0].html.str();
}

TEST_F(OrderReportsTest, RealRendererKeepsThePickingListAsAPdfThatShowsTheOrders) {
    SetHtmlPrintHook(nullptr);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    vqtest::ChangeReportContents(
        *dlg, [](CReportContentOptions& contents) { contents.bPickingIncludeOrders = true; });
    vqtest::ChangeDocumentChoice(*dlg, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
    const long startsBefore = GetRendererStartCount();
    COrderDocumentEngine().ProcessDocuments(*dlg, COrderReport::kPickingList, "[TOrder].[nOrderSeq] IN (1,2)",
                                            "1,2", -1);
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
    EXPECT_EQ(GetRendererStartCount(), startsBefore + 1);
    // Kept under what it holds and the run's time.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(Path("printed")))
        kept.push_back(entry.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_match(kept[0], std::regex("Picking List [0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                     "[0-9]{2}-[0-9]{2}-[0-9]{2}\\.pdf")))
        << kept[0];
    vqtest::ProgramResult text =
        vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", Path("printed") + "/" + kept[0], "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const char* expected :
         {"ABC Alpha box bin 12 qty 4", "XYZ Xylo bin 9 qty 1 need 3", "1-0000-0001", "Al & Bo, A1"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                 << text.output;
}

// The picking list through the real renderer prints each line's title as the order stores it.
TEST_F(OrderReportsTest, ThePickingListPrintsTitlesAsStored) {
    SetHtmlPrintHook(nullptr);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    Exec(
        "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesNum, sOrderDate, sCurrency) "
        "VALUES (4, 10, 11, 0, '4', '2024/03/04 09:00', 'GBP ')");
    CString sql;
    sql.Format(
        "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sSKU, sItemTitle, sItemID, nQty, nShipped, "
        "dTotal) VALUES (4, 401, 'GD-106', '%s', 'I-1', 1, 0, 5), (4, 402, 'KT-1', '%s', 'I-2', 2, 0, 8)",
        kTypedTitles[0], kTypedTitles[1]);
    Exec(sql);
    vqtest::ChangeDocumentChoice(*dlg, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
    COrderDocumentEngine().ProcessDocuments(*dlg, COrderReport::kPickingList, "[TOrder].[nOrderSeq] IN (4)",
                                            "4", -1);
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
    const std::vector<std::string> kept = KeptPdfs(Path("printed"));
    ASSERT_EQ(kept.size(), 1u);
    std::string problem;
    const std::string text = OneLine(vqtest::TextOfPages(kept[0], problem));
    ASSERT_EQ(problem, "");
    for (const char* title : kTypedTitles)
        EXPECT_NE(text.find(title), std::string::npos) << title << " missing from:\n" << text;
}

// One order line of a totals case; orders 1, 2 and 3 are dated a day apart, in that order.
struct RtLine {
    long order;
    const char* currency;
    const char* sku;
    const char* title;
    const char* itemId;
    long qty;
    double total;
    double tax;
    double pnp;
    double pnpTax;
};

struct RtCase {
    const char* name;
    std::vector<RtLine> lines;
    // The sales report's entries (product heading, product total) and footers, then the profit
    // report's footers, in document order.
    std::vector<std::string> salesEntries;
    std::vector<std::string> salesFooters;
    std::vector<std::string> profitFooters;
};

class ReportTotalsTest : public ReportTestBase {
protected:
    void SetUp() override {
        ReportTestBase::SetUp();
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName) VALUES (10, 0, 0, 'Ann')");
        // ABC costs 3.00 and 0.50 to ship, XYZ 1.00 and nothing.
        Exec("INSERT INTO TProductMain (nID, sSKU, dCostPrice, dShipCostPrice) VALUES (1, 'ABC', 3, 0.5), "
             "(2, 'XYZ', 1, 0)");
        Exec("INSERT INTO TProductMinor (nID, sTitle) VALUES (1, 'Alpha'), (2, 'Xylo')");
        SetOrderDocumentService(&m_Engine);
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        ReportTestBase::TearDown();
    }

    void Seed(const std::vector<RtLine>& lines) {
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        long lineSeq = 0;
        long lastOrder = 0;
        for (const RtLine& line : lines) {
            CString sql;
            if (line.order != lastOrder) {
                sql.Format(
                    "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesNum, "
                    "sOrderDate, sCurrency) VALUES (%ld, 10, 10, 0, 'S%ld', '2024/03/0%ld 10:00', '%s')",
                    line.order, line.order, line.order, line.currency);
                Exec(sql);
                lastOrder = line.order;
            }
            sql.Format("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sSKU, sItemTitle, sItemID, "
                       "nProductSeq, nQty, nShipped, dTotal, dTax, dPnP, dPnPTax) VALUES (%ld, %ld, '%s', "
                       "'%s', '%s', 0, %ld, 0, %g, %g, %g, %g)",
                       line.order, ++lineSeq, line.sku, line.title, line.itemId, line.qty, line.total,
                       line.tax, line.pnp, line.pnpTax);
            Exec(sql);
        }
    }

    // The report command over orders 1 to 3 and the one document it printed.
    std::string Report(void (CWendleOrdersDlg::*command)(bool)) {
        dlg->SetOrderIdsToProcess("1,2,3");
        dlg->SetOrdersToProcess(3);
        const size_t before = jobs.size();
        (dlg.get()->*command)(false);
        EXPECT_EQ(jobs.size(), before + 1);
        EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
        return jobs.size() > before ? jobs.back().html.str() : std::string();
    }

    static std::vector<std::string> Matches(const std::string& html, const char* pattern) {
        std::vector<std::string> found;
        const std::regex expression(pattern);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), expression);
             it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1].str());
        return found;
    }

    COrderDocumentEngine m_Engine;
};

TEST_F(ReportTotalsTest, SalesAndProfitTotalsAddUpTheOrdersCurrencyByCurrency) {
    const std::vector<RtCase> cases = {
        {"two products in one order",
         {{1, "GBP ", "ABC", "Alpha", "I-A", 2, 20, 4, 2, 0.4},
          {1, "GBP ", "XYZ", "Xylo", "I-X", 1, 5, 1, 1, 0.2}},
         {"ABC Alpha qty 2", "ABC Alpha: 2 sold, GBP 20.00", "XYZ Xylo qty 1", "XYZ Xylo: 1 sold, GBP 5.00"},
         {"3 items, sales GBP 25.00, total GBP 28.00, grand GBP 33.60"},
         {"costs GBP 7.00, shipping GBP 3.00 less GBP 1.00 = GBP 2.00, profit GBP 18.00, overall GBP 20.00"}},
        // Sorted by date the product's lines come pounds, dollars, pounds: each currency keeps its
        // own entry and its own footer, and no dollar reaches the pounds' totals.
        {"one product sold in two currencies",
         {{1, "GBP ", "ABC", "Alpha", "I-A", 1, 10, 2, 1, 0},
          {2, "$", "ABC", "Alpha", "I-A", 2, 30, 6, 2, 0},
          {3, "GBP ", "ABC", "Alpha", "I-A", 1, 10, 2, 1, 0}},
         {"ABC Alpha qty 2", "ABC Alpha: 2 sold, $30.00", "ABC Alpha qty 2", "ABC Alpha: 2 sold, GBP 20.00"},
         {"2 items, sales $30.00, total $32.00, grand $38.00",
          "2 items, sales GBP 20.00, total GBP 22.00, grand GBP 26.00"},
         {"costs $6.00, shipping $2.00 less $1.00 = $1.00, profit $24.00, overall $25.00",
          "costs GBP 6.00, shipping GBP 2.00 less GBP 1.00 = GBP 1.00, profit GBP 14.00, overall GBP 15.00"}},
        // Orders that name no currency total together, under no currency text.
        {"orders without a currency",
         {{1, "", "ABC", "Alpha", "I-A", 1, 10, 0, 1, 0}, {2, "", "ABC", "Alpha", "I-A", 2, 20, 0, 1, 0}},
         {"ABC Alpha qty 3", "ABC Alpha: 3 sold, 30.00"},
         {"3 items, sales 30.00, total 32.00, grand 32.00"},
         {"costs 9.00, shipping 2.00 less 1.50 = 0.50, profit 21.00, overall 21.50"}},
        // Lines with neither SKU nor title go by their item id; one item's lines make one entry
        // though another item's line falls between them by date.
        {"items known by their item id alone",
         {{1, "GBP ", "", "", "I-1", 1, 4, 0, 0, 0},
          {2, "GBP ", "", "", "I-2", 1, 6, 0, 0, 0},
          {3, "GBP ", "", "", "I-1", 2, 8, 0, 0, 0}},
         {"  qty 3", "I-1 : 3 sold, GBP 12.00", "  qty 1", "I-2 : 1 sold, GBP 6.00"},
         {"4 items, sales GBP 18.00, total GBP 18.00, grand GBP 18.00"},
         {"costs GBP 0.00, shipping GBP 0.00 less GBP 0.00 = GBP 0.00, profit GBP 18.00, overall GBP 18.00"}},
    };
    for (const RtCase& c : cases) {
        SCOPED_TRACE(c.name);
        Seed(c.lines);
        const std::string sales = Report(&CWendleOrdersDlg::PrintSalesReport);
        EXPECT_EQ(Matches(sales, "<tr><(?:th|td)>([^<]*?(?: qty \\d+| sold, [^ ]+(?: [0-9.]+)?))"),
                  c.salesEntries)
            << sales;
        EXPECT_EQ(Matches(sales, "<p>(\\d+ items, [^<]*)</p>"), c.salesFooters) << sales;
        const std::string profit = Report(&CWendleOrdersDlg::PrintProfitReport);
        EXPECT_EQ(Matches(profit, "<p>(costs [^<]*)</p>"), c.profitFooters) << profit;
    }
    // The commands print: neither left the preview on.
    EXPECT_FALSE(CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\Sales", "PrintPreview", true));
    EXPECT_FALSE(CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\Profit", "PrintPreview", true));
}

// Orders as an import leaves them: insurance on the order, a discount line of money, the order's
// totals what its lines and insurance come to. The sales and profit footers agree with the
// orders' own totals, and the items they count are the orders' items.
TEST_F(ReportTotalsTest, MoneyFootersAgreeWithTheOrdersInsuranceAndDiscountIncluded) {
    Seed({{1, "GBP ", "ABC", "Alpha", "I-A", 2, 20, 4, 2, 0.4},
          {1, "GBP ", "DSCNT", "Discount", "DSCNT", 1, -4.17, -0.83, 0, 0},
          {2, "GBP ", "XYZ", "Xylo", "I-X", 1, 5, 1, 1, 0.2},
          {3, "GBP ", "ABC", "Alpha", "I-A", 1, 10, 2, 0, 0}});
    Exec("UPDATE TOrder SET dInsurance = 0, dInsuranceTax = 0");
    Exec("UPDATE TOrder SET dInsurance = 1.25, dInsuranceTax = 0.18 WHERE nOrderSeq IN (1, 3)");
    Exec(
        "UPDATE TOrder SET "
        "dSubTotal = (SELECT sum(dTotal) FROM TOrderLine WHERE TOrderLine.nOrderSeq = TOrder.nOrderSeq), "
        "dSubTotalTax = (SELECT sum(dTax) FROM TOrderLine WHERE TOrderLine.nOrderSeq = TOrder.nOrderSeq), "
        "dTotalPnP = (SELECT sum(dPnP) FROM TOrderLine WHERE TOrderLine.nOrderSeq = TOrder.nOrderSeq), "
        "dTotalPnPTax = (SELECT sum(dPnPTax) FROM TOrderLine WHERE TOrderLine.nOrderSeq = TOrder.nOrderSeq)");
    Exec("UPDATE TOrder SET dGrandTotal = dSubTotal + dSubTotalTax + dTotalPnP + dTotalPnPTax + dInsurance + "
         "dInsuranceTax");
    CDBAccess database;
    for (long order = 1; order <= 3; ++order)
        UpdateOrderItemCount(database, order);

    auto sum = [&](const char* column) {
        return FormatMoney(AfxAtof(Value(CString("SELECT sum(") + column + ") FROM TOrder")), "GBP ");
    };
    const std::string items = Value("SELECT sum(nTotalItems) FROM TOrder").GetString();
    EXPECT_EQ(items, "4") << "the discount is no item";
    const std::string sales = Report(&CWendleOrdersDlg::PrintSalesReport);
    EXPECT_EQ(Matches(sales, "<p>(\\d+ items, [^<]*)</p>"),
              std::vector<std::string>{items + " items, sales " + sum("dSubTotal").GetString() + ", total " +
                                       sum("dSubTotal + dTotalPnP + dInsurance").GetString() + ", grand " +
                                       sum("dGrandTotal").GetString()})
        << sales;
    EXPECT_EQ(Matches(sales, "<th>(DSCNT Discount qty[^<]*)</th>"),
              std::vector<std::string>{"DSCNT Discount qty "})
        << "the discount's entry counts nothing\n"
        << sales;
    const std::string profit = Report(&CWendleOrdersDlg::PrintProfitReport);
    EXPECT_EQ(Matches(profit, "<p>costs [^,]*, (shipping [^ ]+ [0-9.]+) less"),
              std::vector<std::string>{std::string("shipping ") + sum("dTotalPnP + dInsurance").GetString()})
        << profit;
}

class StockReportsTest : public ReportTestBase {
protected:
    void SetUp() override {
        ReportTestBase::SetUp();
        // A supplier, a buyer whose id is a supplier text, and a supplier named with a quote.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sBuyerID, sTel, sAddress1, sPostCode) "
             "VALUES (20, 2, 0, 'Acme Supplies', 'Acme', '0161', '1 Mill Lane', 'M1 1AA'), "
             "(21, 0, 0, 'A Buyer', 'Best', '999', '', ''), "
             "(22, 2, 0, 'Nell & Sons', 'O''Neill', '0200', '', ''), "
             "(23, 0, 0, 'Blank Buyer', '', '555', '', '')");
        Product(1, "P-B", "Beta", 4, 5, 2, 5, 1.5, "GBP ", "Acme", 1);
        Product(2, "P-A", "Alpha <x>", 3, 7, 1, 5, 2.5, "$", "O'Neill", 1);
        Product(3, "P-C", "Gamma", 10, 10, 10, 0, 1, "GBP ", "Best", 1);
        Product(4, "P-D", "Hidden", 0, 7, 5, 0, 9, "GBP ", "Acme", 0);
        Exec("UPDATE TProductMain SET sSupplier2 = 'Best' WHERE nID = 1");
    }

    void Product(long id, const char* sku, const char* title, long stock, long reorder, long out, long pack,
                 double cost, const char* currency, const char* supplier, int stockControl) {
        CString sql;
        sql.Format("INSERT INTO TProductMain (nID, sSKU, nCurrentStock, nReorderStockLvl, nOutOfStockLvl, "
                   "nStockPackSize, dCostPrice, sSupplier, bUseStockControl) VALUES (%ld, '%s', %ld, "
                   "%ld, %ld, %ld, %g, '%s', %d)",
                   id, sku, stock, reorder, out, pack, cost,
                   std::regex_replace(supplier, std::regex("'"), "''").c_str(), stockControl);
        Exec(sql);
        sql.Format(
            "INSERT INTO TProductMinor (nID, sTitle, sCurrency, dVATRate) VALUES (%ld, '%s', '%s', 17.5)", id,
            title, currency);
        Exec(sql);
    }

    // The out-of-stock and valuation reports printed from the stock report's templates.
    void CopyStockTemplatesToEveryKind() {
        for (const char* kind : {"OutOfStockReport", "StockValuationReport"})
            for (const char* part : {"Header", "Product", "Footer"})
                fs::copy_file(ProgramFolder() + "/Templates/StockReport" + part + ".html",
                              ProgramFolder() + "/Templates/" + kind + part + ".html",
                              fs::copy_options::overwrite_existing);
    }

    std::string RunCommand(unsigned command) {
        const size_t before = jobs.size();
        RunStockReportCommand(*dlg, command);
        EXPECT_EQ(jobs.size(), before + 1);
        EXPECT_TRUE(boxes.Shown().empty());
        return jobs.size() > before ? jobs.back().html.str() : std::string();
    }
};

TEST_F(StockReportsTest, StockReportMatchesItsGoldenFile) {
    // Valuation 3 x 2.5 = $7.50, VAT 17.50, reorder 7 in packs of 5 shows 10, 10 in packs of 5
    // shows 10; the product outside stock control is left out; an empty EAN takes the blank text.
    ExpectGolden("stock", RunCommand(ID_STOCK_REPORT_PRINT));
}

TEST_F(StockReportsTest, KindsSelectTheirProductsAndSortBySupplierOnRequest) {
    CopyStockTemplatesToEveryKind();
    struct Case {
        unsigned command;
        long sortBy;
        std::vector<std::string> skus;
    };
    // Out of stock: stock <= out level (10 <= 10 is in); reorder: stock <= reorder level.
    for (const Case& c : std::vector<Case>{{ID_STOCK_REPORT_PRINT, 0, {"P-A", "P-B", "P-C"}},
                                           {ID_STOCK_REPORT_PRINT, 1, {"P-B", "P-C", "P-A"}},
                                           {ID_STOCK_REPORT_PRINT, 2, {"P-A", "P-B", "P-C"}},
                                           {ID_OUT_OF_STOCK_REPORT_PRINT, 0, {"P-C"}},
                                           {ID_REORDER_REPORT_PRINT, 0, {"P-A", "P-B", "P-C"}},
                                           {ID_STOCK_VALUATION_REPORT_PRINT, 0, {"P-A", "P-B", "P-C"}}}) {
        SCOPED_TRACE(std::to_string(c.command) + " sort " + std::to_string(c.sortBy));
        Setting("\\Product", "ReportsSortBy", c.sortBy);
        const std::string html = RunCommand(c.command);
        std::vector<std::string> skus;
        const std::regex row("<tr><td>(P-[A-Z])</td>");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
             ++it)
            skus.push_back((*it)[1].str());
        EXPECT_EQ(skus, c.skus) << html;
    }
}

// Each kind's PDF is kept under the kind's own name and the time it ran.
TEST_F(StockReportsTest, EachKindIsKeptUnderItsOwnName) {
    CopyStockTemplatesToEveryKind();
    const struct {
        unsigned command;
        const char* kept;
    } cases[] = {{ID_STOCK_REPORT_PRINT, "Stock Report 2024-03-06 09-30-00"},
                 {ID_OUT_OF_STOCK_REPORT_PRINT, "Out-of-Stock Report 2024-03-06 09-30-00"},
                 {ID_REORDER_REPORT_PRINT, "Reorder Report 2024-03-06 09-30-00"},
                 {ID_STOCK_VALUATION_REPORT_PRINT, "Stock Valuation Report 2024-03-06 09-30-00"}};
    for (const auto& c : cases) {
        RunCommand(c.command);
        ASSERT_FALSE(jobs.empty());
        EXPECT_EQ(jobs.back().keepName, c.kept) << c.command;
    }
}

// A product sold on several platforms has a platform row for each: it is one product in stock,
// listed once and counted once in its currency's totals (its first platform row's currency),
// whatever the kind and the order.
TEST_F(StockReportsTest, AProductOnTwoPlatformsIsListedAndCountedOnce) {
    CopyStockTemplatesToEveryKind();
    const unsigned kinds[] = {ID_STOCK_REPORT_PRINT, ID_OUT_OF_STOCK_REPORT_PRINT, ID_REORDER_REPORT_PRINT,
                              ID_STOCK_VALUATION_REPORT_PRINT};
    std::vector<std::string> before;
    for (const long sortBy : {0L, 1L})
        for (const unsigned kind : kinds) {
            Setting("\\Product", "ReportsSortBy", sortBy);
            before.push_back(RunCommand(kind));
        }
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle, sCurrency, dVATRate) VALUES "
         "(5, 1, 2, 'Beta on eBay', 'GBP ', 20), (6, 3, 2, 'Gamma in dollars', '$', 0), "
         "(7, 3, 4, 'Gamma again', 'GBP ', 0)");
    size_t n = 0;
    for (const long sortBy : {0L, 1L})
        for (const unsigned kind : kinds) {
            SCOPED_TRACE(std::to_string(kind) + " sort " + std::to_string(sortBy));
            Setting("\\Product", "ReportsSortBy", sortBy);
            EXPECT_EQ(RunCommand(kind), before[n++]);
        }
    Setting("\\Product", "ReportsSortBy", 0);
    const std::string stock = RunCommand(ID_STOCK_REPORT_PRINT);
    EXPECT_NE(stock.find("<p>3 items worth $7.50</p>\n<p>14 items worth GBP 16.00</p>"), std::string::npos)
        << stock;
}

// A product deleted in the product manager is kept only to be reinstated: no kind lists it or
// counts it in its totals. Reinstated, it is back in each kind that selects it, and its stock of -5
// at no cost is worth 0.00, with no sign.
TEST_F(StockReportsTest, ADeletedProductIsInNoKindNorItsTotals) {
    CopyStockTemplatesToEveryKind();
    const unsigned kinds[] = {ID_STOCK_REPORT_PRINT, ID_OUT_OF_STOCK_REPORT_PRINT, ID_REORDER_REPORT_PRINT,
                              ID_STOCK_VALUATION_REPORT_PRINT};
    std::vector<std::string> before;
    for (const unsigned kind : kinds)
        before.push_back(RunCommand(kind));
    Product(5, "GD-106", "Hand fork", -5, 1, 0, 0, 0, "GBP ", "Acme", 1);
    Exec("UPDATE TProductMain SET nState = 1 WHERE nID = 5");
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(RunCommand(kinds[i]), before[i]);
    }

    Exec("UPDATE TProductMain SET nState = 0 WHERE nID = 5");
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i]);
        const std::string html = RunCommand(kinds[i]);
        // The reorder kind has templates of its own, of suppliers.
        EXPECT_NE(
            html.find(kinds[i] == ID_REORDER_REPORT_PRINT
                          ? "<tr><td>GD-106</td>"
                          : "<tr><td>GD-106</td><td>&nbsp;</td><td>Hand fork</td><td>-5 reorder 1 out 0</td>"
                            "<td>GBP 0.00 17.50 GBP 0.00</td>"),
            std::string::npos)
            << html;
        EXPECT_EQ(html.find("-0.00"), std::string::npos) << html;
    }
    // The live products' 14 items worth GBP 16.00 (P-B, P-C) less the reinstated one's 5.
    EXPECT_NE(RunCommand(ID_STOCK_VALUATION_REPORT_PRINT).find("<p>9 items worth GBP 16.00</p>"),
              std::string::npos);
}

// The delivered valuation templates through the real renderer: the kept PDF lists the live products
// only, and a live product of no value shows "£0.00".
TEST_F(StockReportsTest, TheDeliveredValuationReportPrintsLiveProductsOnly) {
    SetHtmlPrintHook(nullptr);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    for (const char* part : {"Header", "Product", "Footer"})
        fs::copy_file(std::string(VQ_PROGRAMS_FOLDER "/Templates/StockValuationReport") + part + ".html",
                      ProgramFolder() + "/Templates/StockValuationReport" + part + ".html",
                      fs::copy_options::overwrite_existing);
    Exec("UPDATE TProductMinor SET sCurrency = '\xC2\xA3'");
    Product(5, "GD-106", "Hand fork", -5, 1, 0, 0, 0, "\xC2\xA3", "Acme", 1);
    Product(6, "GD-107", "Trowel", -5, 1, 0, 0, 0, "\xC2\xA3", "Acme", 1);
    Exec("UPDATE TProductMain SET nState = 1 WHERE nID = 5");
    RunStockReportCommand(*dlg, ID_STOCK_VALUATION_REPORT_PRINT);
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(Path("printed")))
        kept.push_back(entry.path().string());
    ASSERT_EQ(kept.size(), 1u);
    vqtest::ProgramResult text = vqtest::RunProgram({"pdftotext", "-layout", "-enc", "UTF-8", kept[0], "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_EQ(text.output.find("GD-106"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("-0.00"), std::string::npos) << text.output;
    for (const char* expected : {"P-A", "P-B", "P-C", "GD-107"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                 << text.output;
    // 4 x 1.50 + 3 x 2.50 + 10 x 1.00; the items of the live products, the trowel's -5 among them.
    EXPECT_NE(text.output.find("Items in stock: 12 \xC2\xB7 Valuation: \xC2\xA3"
                               "23.50"),
              std::string::npos)
        << text.output;
}

// The delivered stock, reorder and valuation reports through the real renderer print each title
// as the product stores it.
TEST_F(StockReportsTest, TheDeliveredStockReportsPrintTitlesAsStored) {
    SetHtmlPrintHook(nullptr);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    for (const char* kind : {"StockReport", "ReorderStockReport", "StockValuationReport"})
        for (const char* part : {"Header", "Product", "Footer"})
            fs::copy_file(std::string(VQ_PROGRAMS_FOLDER "/Templates/") + kind + part + ".html",
                          ProgramFolder() + "/Templates/" + kind + part + ".html",
                          fs::copy_options::overwrite_existing);
    // Both below their reorder level, so that the reorder report lists them too.
    Product(5, "GD-106", kTypedTitles[0], 2, 5, 0, 0, 1.5, "\xC2\xA3", "Acme", 1);
    Product(6, "KT-1", kTypedTitles[1], 1, 5, 0, 0, 2, "\xC2\xA3", "Acme", 1);
    for (unsigned command :
         {ID_STOCK_REPORT_PRINT, ID_REORDER_REPORT_PRINT, ID_STOCK_VALUATION_REPORT_PRINT}) {
        SCOPED_TRACE(command);
        fs::remove_all(Path("printed"));
        RunStockReportCommand(*dlg, command);
        EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
        const std::vector<std::string> kept = KeptPdfs(Path("printed"));
        ASSERT_EQ(kept.size(), 1u);
        std::string problem;
        const std::string text = OneLine(vqtest::TextOfPages(kept[0], problem));
        ASSERT_EQ(problem, "");
        for (const char* title : kTypedTitles)
            EXPECT_NE(text.find(title), std::string::npos) << title << " missing from:\n" << text;
    }
}

TEST_F(StockReportsTest, SuppliersAreCustomersOfTheSupplierTypeOnly) {
    // P-B: Acme is a supplier, its second supplier "Best" only a buyer, its third empty (and an
    // empty buyer id exists). P-A's supplier has a quote in its id.
    Exec("UPDATE TCustomer SET sAddress2 = '" + CString(std::string(60, 'x').c_str()) + " " +
         CString(std::string(60, 'y').c_str()) + " " + CString(std::string(120, 'z').c_str()) +
         "' WHERE nCustSeq = 20");
    ExpectGolden("reorder-suppliers", RunCommand(ID_REORDER_REPORT_PRINT));
}

// With no product to give one, the total is in the shop's currency, as every other total.
TEST_F(StockReportsTest, AnEmptySelectionGivesOneFooterWithZeroTotals) {
    Exec("UPDATE TProductMain SET bUseStockControl = 0");
    const std::string html = RunCommand(ID_STOCK_REPORT_PRINT);
    EXPECT_NE(html.find("<p>0 items worth &#163;0.00</p>"), std::string::npos) << html;
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "DefaultImportCurrency", "$");
    EXPECT_NE(RunCommand(ID_STOCK_REPORT_PRINT).find("<p>0 items worth $0.00</p>"), std::string::npos);
}

TEST_F(StockReportsTest, PreviewLeavesTheFileAndTakesTheNextNameNextTime) {
    fs::create_directories(Path("bin"));
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::ScopedEnv env;
    env.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    RunStockReportCommand(*dlg, ID_STOCK_REPORT_PREVIEW);
    RunStockReportCommand(*dlg, ID_STOCK_REPORT_PREVIEW);
    EXPECT_TRUE(jobs.empty());
    const auto runs = vqtest::StandInRuns(Path("bin"), "xdg-open");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::vector<std::string>{ProgramFolder() + "/_dwdBatchPrint0.html"});
    EXPECT_EQ(runs[1], std::vector<std::string>{ProgramFolder() + "/_dwdBatchPrint1.html"});
    EXPECT_NE(vqtest::ReadWholeFile(runs[1][0]).find("P-A"), std::string::npos);
}

} // namespace
