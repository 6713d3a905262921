// The order-list window's purchase-order, picking-list, sales-report and profit-report commands
// offscreen over the fifty-order site and the delivered templates: with nothing ticked each says so
// and makes nothing; over the ticked orders each menu item prints its document into the
// print-to-folder folder, or opens it for a preview, leaving the report's "PrintPreview" as it ran.
// VQ_KEEP_DOCUMENTS=<folder> keeps a copy of every PDF to look at.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/orders/OrderServices.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kRpPound[] = "\xC2\xA3";

// A command of the window and what it makes: the kept PDF's name up to its time, or none for a
// preview, and texts the document shows (a preview's are its HTML). A report's run leaves its
// "PrintPreview" under its own subkey; purchase orders have none.
struct RpCommand {
    int command;
    const char* kept;
    std::vector<std::string> shows;
    const char* reportSubkey = nullptr;
};

class OrderListWndReportsTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        SetOrderDocumentService(&m_Engine);
        std::filesystem::copy(std::string(VQ_PROGRAMS_FOLDER) + "/Templates", ProgramFolder() + "/Templates");
        // The seeded lines are SKU-n with quantity n: SKU-1 and SKU-3 come from Acme, SKU-2 from
        // Brook & Sons. A line sells for 10.00 a unit plus 2.00 tax, with 1.00 + 0.20 postage.
        Exec("INSERT INTO TProductMain (nID, sSKU, sSupplier, dCostPrice) VALUES (1, 'SKU-1', 'Acme', 1), "
             "(2, 'SKU-2', 'Brook & Sons', 2), (3, 'SKU-3', 'Acme', 0.5)");
        Exec("INSERT INTO TProductMinor (nID, sTitle) VALUES (1, 'Item 1'), (2, 'Item 2'), (3, 'Item 3')");
        for (int product = 1; product <= 3; ++product) {
            CString link;
            link.Format("UPDATE TOrderLine SET nProductSeq = %d WHERE sSKU = 'SKU-%d'", product, product);
            Exec(link);
        }
        Exec("UPDATE TOrderLine SET dTotal = nQty * 10, dTax = nQty * 2, dPnP = 1, dPnPTax = 0.2");
        Exec(CString("UPDATE TOrder SET sCurrency = '") + kRpPound + "'");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sBuyerID, sAddress1) VALUES "
             "(901, 2, 0, 'Acme Supplies', 'Acme', '1 Mill Lane'), "
             "(902, 2, 0, 'Brook and Sons Ltd', 'Brook & Sons', '2 Quay Street')");
        vqtest::ChangeDocumentOptions(*orders, [](COrderDocumentOptions& documents) {
            documents.bDisplayZeroShippedItems = true;
            documents.PurchaseOrderOptions.m_strTemplate = "Templates\\PurchaseOrderStandard.html";
            documents.PurchaseOrderOptions.m_bUseSuppliers = true;
        });
        CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                   Path("printed").c_str());
        std::filesystem::create_directories(Path("printed"));
        std::filesystem::create_directories(Path("bin"));
        vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
        m_Path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
        OpenWindow();
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        OrderListWindowSite::TearDown();
    }

    void TickOrders(const std::set<long>& keys) {
        for (int row = 0; row < window->GetRowCount(); ++row)
            window->SetRowTicked(row, keys.count(window->GetRowData(row)->m_nOrderSeq) > 0);
    }

    // Ticks the orders and chooses the command as its menu item does. A printed run refills the
    // list, which takes the ticks away.
    void Choose(int command, const std::set<long>& ticked) {
        TickOrders(ticked);
        window->PostCommand(command);
        vqtest::ProcessPendingEvents();
    }

    std::vector<std::string> KeptPdfs() {
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(Path("printed")))
            kept.push_back(entry.path().filename().string());
        return kept;
    }

    // The PDF's text; a copy goes where VQ_KEEP_DOCUMENTS says.
    std::string PdfText(const std::string& name) {
        const std::string pdf = Path("printed") + "/" + name;
        if (const char* keep = std::getenv("VQ_KEEP_DOCUMENTS"))
            std::filesystem::copy_file(pdf, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        const vqtest::ProgramResult text = vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", pdf, "-"});
        EXPECT_EQ(text.exitCode, 0) << text.output;
        return text.output;
    }

    std::vector<std::vector<std::string>> Opened() { return vqtest::StandInRuns(Path("bin"), "xdg-open"); }

    COrderDocumentEngine m_Engine;
    vqtest::ScriptedMessageBoxes m_Boxes;
    vqtest::ScopedEnv m_Path;
};

const std::vector<int> kRpCommands = {ID_ORDERS_PRINT_PURCHASE_ORDERS, ID_ORDERS_PREVIEW_PURCHASE_ORDERS,
                                      ID_ORDERS_PICKING_LIST_PRINT,    ID_ORDERS_PICKING_LIST_PREVIEW,
                                      ID_ORDERS_SALES_REPORT_PRINT,    ID_ORDERS_SALES_REPORT_PREVIEW,
                                      ID_ORDERS_PROFIT_REPORT_PRINT,   ID_ORDERS_PROFIT_REPORT_PREVIEW};

TEST_F(OrderListWndReportsTest, NothingTickedAsksForAnOrderAndMakesNothing) {
    for (int command : kRpCommands) {
        SCOPED_TRACE(command);
        const size_t shown = m_Boxes.Shown().size();
        Choose(command, {});
        ASSERT_EQ(m_Boxes.Shown().size(), shown + 1);
        EXPECT_EQ(m_Boxes.Shown().back().text, "Please select an order first");
    }
    EXPECT_TRUE(KeptPdfs().empty());
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE nPurchaseOrderStatus = 1").str(), "0");
}

TEST_F(OrderListWndReportsTest, EachCommandPrintsOrOpensItsDocumentOverTheTickedOrders) {
    // Orders 1 (SKU-1), 4 (SKU-1, 2 x SKU-2) and 5 (SKU-1, 2 x SKU-2, 3 x SKU-3): 10 units, sales
    // 100.00, tax 20.00, postage 6.00 + 1.20; costs 3 x 1 + 4 x 2 + 3 x 0.5 = 12.50.
    const std::string pound = kRpPound;
    const std::vector<RpCommand> commands = {
        {ID_ORDERS_PRINT_PURCHASE_ORDERS,
         "Purchase Orders ",
         {"Purchase order", "Acme Supplies", "Brook and Sons"}},
        {ID_ORDERS_PREVIEW_PURCHASE_ORDERS, nullptr, {"Purchase order", "Acme Supplies"}},
        // 3 x SKU-1, 4 x SKU-2 and 3 x SKU-3 to pick.
        {ID_ORDERS_PICKING_LIST_PRINT,
         "Picking List ",
         {"Picking list", "SKU-1", "SKU-2", "SKU-3", "Item 1\n\n3\n", "Item 2\n\n4\n", "Item 3\n\n3\n",
          "End of picking list"},
         "\\PickingList"},
        {ID_ORDERS_PICKING_LIST_PREVIEW,
         nullptr,
         {"Picking list", "<span>SKU-2</span><span>Item 2</span><span></span><span class=\"num\">4</span>"},
         "\\PickingList"},
        {ID_ORDERS_SALES_REPORT_PRINT,
         "Sales Report ",
         {"Sales report", "SKU-2 Item 2", pound + "40.00", pound + "100.00", pound + "20.00", pound + "6.00",
          pound + "1.20", pound + "127.20"},
         "\\Sales"},
        {ID_ORDERS_SALES_REPORT_PREVIEW, nullptr, {"Sales report", "&#163;127.20"}, "\\Sales"},
        {ID_ORDERS_PROFIT_REPORT_PRINT,
         "Profit Report ",
         {"Profit report", "SKU-3", pound + "1.50", pound + "28.50", pound + "12.50", pound + "93.50"},
         "\\Profit"},
        {ID_ORDERS_PROFIT_REPORT_PREVIEW, nullptr, {"Profit report", "&#163;93.50"}, "\\Profit"},
    };
    for (const RpCommand& c : commands) {
        SCOPED_TRACE(c.command);
        const std::vector<std::string> keptBefore = KeptPdfs();
        const size_t openedBefore = Opened().size();
        // Left the other way by an earlier run: the command sets it, the engine follows it.
        const bool preview = c.kept == nullptr;
        if (c.reportSubkey)
            CRegistryKey().WriteBool(RegKeyOrderProcessing, c.reportSubkey, "PrintPreview", !preview);
        Choose(c.command, {1, 4, 5});
        if (c.reportSubkey) {
            EXPECT_EQ(
                CRegistryKey().ReadBool(RegKeyOrderProcessing, c.reportSubkey, "PrintPreview", !preview),
                preview);
        }
        EXPECT_TRUE(m_Boxes.Shown().empty()) << (m_Boxes.Shown().empty() ? "" : m_Boxes.Shown().front().text);
        std::string text;
        if (c.kept) {
            const std::vector<std::string> kept = KeptPdfs();
            ASSERT_EQ(kept.size(), keptBefore.size() + 1);
            EXPECT_EQ(Opened().size(), openedBefore);
            for (const std::string& name : kept)
                if (std::find(keptBefore.begin(), keptBefore.end(), name) == keptBefore.end()) {
                    EXPECT_EQ(name.rfind(c.kept, 0), 0u) << name;
                    text = PdfText(name);
                }
        } else {
            EXPECT_EQ(KeptPdfs().size(), keptBefore.size());
            ASSERT_EQ(Opened().size(), openedBefore + 1);
            text = vqtest::ReadWholeFile(Opened().back().at(0));
        }
        for (const std::string& shown : c.shows)
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing from:\n" << text;
    }
    // Printing stamped the purchase orders; the previews and reports stamp nothing.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE nPurchaseOrderStatus = 1").str(), "3");
}

TEST_F(OrderListWndReportsTest, PurchaseOrdersComeOnePerSupplierOfEachOrderWhenThePageAsks) {
    struct Case {
        bool bySupplier;
        // Each purchase order's lines, in print order.
        std::vector<std::string> lines;
    };
    // Order 1 has Acme's SKU-1; orders 4 and 5 have Acme's and Brook & Sons' products.
    const Case cases[] = {
        {true, {"SKU-1", "SKU-1", "SKU-2", "SKU-1 SKU-3", "SKU-2"}},
        {false, {"SKU-1", "SKU-1 SKU-2", "SKU-1 SKU-2 SKU-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bySupplier);
        vqtest::ChangeDocumentOptions(*orders, [&](COrderDocumentOptions& documents) {
            documents.PurchaseOrderOptions.m_bUseSuppliers = c.bySupplier;
        });
        const std::vector<std::string> keptBefore = KeptPdfs();
        Choose(ID_ORDERS_PRINT_PURCHASE_ORDERS, {1, 4, 5});
        std::string text;
        for (const std::string& name : KeptPdfs())
            if (std::find(keptBefore.begin(), keptBefore.end(), name) == keptBefore.end())
                text = PdfText(name);
        ASSERT_FALSE(text.empty());
        // One purchase order a page; the SKUs each one lists.
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = text.find('\f'); end != std::string::npos;
             start = end + 1, end = text.find('\f', start)) {
            const std::string page = text.substr(start, end - start);
            std::string skus;
            for (const char* sku : {"SKU-1", "SKU-2", "SKU-3"})
                if (page.find(sku) != std::string::npos)
                    skus += (skus.empty() ? "" : " ") + std::string(sku);
            lines.push_back(skus);
            if (c.bySupplier) {
                EXPECT_NE(page.find(skus == "SKU-2" ? "Brook and Sons" : "Acme Supplies"), std::string::npos)
                    << page;
            }
        }
        EXPECT_EQ(lines, c.lines) << text;
    }
}

} // namespace
