#pragma once
// The order-list window offscreen over a real "My Shop" holding fifty orders in mixed states, with
// the delivered field catalogue and two views ("Orders": one row an order; "Lines": one row an
// order line). Header only, for the window's test files.
//
// Order n (1..50), as SeededOrder(n) gives it:
//   paid (payment status 10) when n % 3 == 0, else not paid (6); shipped when n % 2 == 0;
//   order type 1 (eBay) for n % 3 == 0, 2 (Amazon Marketplace) for n % 3 == 1, 8 (osCommerce) for
//   n % 3 == 2; highlight Yellow for n % 7 == 0, Red for n % 11 == 0, else none (-1); an order
//   keeps the colour's value itself (kOrderListSiteYellow, kOrderListSiteRed);
//   checked out on 2026/02/(n % 28 + 1) at 10:(n); grand total n * 1.25, order 13 a refund of -5;
//   three lines for n % 5 == 0, two for n % 4 == 0 (and not % 5), else one; the invoice name
//   kOrderListSiteNames[n] when set, "Buyer n" otherwise (quotes, "%", "_" and SQL among them).
// The clock stands at 2026/03/14 09:30:15.
#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/LogFile.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderListStart.h"
#include "Main/orders/OrderListState.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "OrderListRowClicks.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vqtest {

inline constexpr long kOrderListSiteOrders = 50;
inline constexpr long kOrderListSitePaid = 10;
inline constexpr long kOrderListSiteNotPaid = 6;
// The site's named colours, in TColour's order: None (white), Yellow, Red, Green.
inline constexpr long kOrderListSiteYellow = 65535;
inline constexpr long kOrderListSiteRed = 255;

// The names that are not "Buyer n".
inline const std::map<long, std::string>& OrderListSiteNames() {
    static const std::map<long, std::string> names = {
        {3, "Ann O'Hara"},  {8, "'; DELETE FROM TOrder; --"}, {12, "100% Wool"},
        {17, "snake_case"}, {21, "Dan \"Duke\" O'Neil"},      {26, "Zoe Adams"},
        {33, "adam smith"},
    };
    return names;
}

struct OrderListSiteOrder {
    long nOrderSeq;
    std::string sSalesNum;
    std::string sName;
    long nPaymentStatus;
    long nShippedStatus;
    long nOrderType;
    long nColourSeq;
    std::string sCheckoutDate;
    double dGrandTotal;
    int nLines;
};

// The start of a child process that shows an order window: its application over the test's
// "My Shop", with the run log's reports shown.
class ChildOrderApplication {
public:
    explicit ChildOrderApplication(const char* name) : m_name(name), m_argv{m_name.data(), nullptr} {
        g_Log.SetSilent(false);
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2];
    QApplication m_application{m_argc, m_argv};
    ChildSite m_site;
};

// The orders object of a child process that shows the window over the test's "My Shop": its views
// read, its colours loaded and no backup asked on close; false when no view could be read.
inline bool PrepareChildOrders(CWendleOrdersDlg& orders) {
    orders.SetSiteSettings({"My Shop", "", true});
    ChangeFeatures(orders, 7307198, 11);
    if (orders.LoadViewsSilently() <= 0)
        return false;
    orders.LoadColourList();
    COrderBackupSettings backup = orders.GetBackupSettings();
    backup.nDBMainMode = 2;
    orders.SetBackupSettings(backup);
    return true;
}

inline OrderListSiteOrder SeededOrder(long n) {
    OrderListSiteOrder o;
    o.nOrderSeq = n;
    char text[64];
    snprintf(text, sizeof(text), "S-%03ld", n);
    o.sSalesNum = text;
    const auto named = OrderListSiteNames().find(n);
    o.sName = named != OrderListSiteNames().end() ? named->second : "Buyer " + std::to_string(n);
    o.nPaymentStatus = n % 3 == 0 ? kOrderListSitePaid : kOrderListSiteNotPaid;
    o.nShippedStatus = n % 2 == 0 ? 1 : 0;
    o.nOrderType = n % 3 == 0 ? 1 : n % 3 == 1 ? 2 : 8;
    o.nColourSeq = n % 7 == 0 ? kOrderListSiteYellow : n % 11 == 0 ? kOrderListSiteRed : -1;
    snprintf(text, sizeof(text), "2026/02/%02ld 10:%02ld", n % 28 + 1, n);
    o.sCheckoutDate = text;
    o.dGrandTotal = n == 13 ? -5.0 : n * 1.25;
    o.nLines = n % 5 == 0 ? 3 : n % 4 == 0 ? 2 : 1;
    return o;
}

// The seeded order numbers that pass `keep`, in order.
template <class Keep> std::vector<long> SeededOrdersWhere(Keep keep) {
    std::vector<long> keys;
    for (long n = 1; n <= kOrderListSiteOrders; ++n)
        if (keep(SeededOrder(n)))
            keys.push_back(n);
    return keys;
}

class OrderListWindowSite : public SiteDatabaseTest {
protected:
    // The views file's view names, by view number.
    static constexpr const char* kOrdersView = "Orders";
    static constexpr const char* kLinesView = "Lines";

    void SetUp() override {
        SiteDatabaseTest::SetUp();
        UiApplication();
        m_bWasSilent = g_Log.SetSilent(false);
        clock.emplace(2026, 3, 14, 9, 30, 15);
        SeedOrders();
        WriteViewFiles();
        // Hints would otherwise interrupt each action.
        g_bBatchCommand = true;
        // A user's start asks its first-start questions only over a new site.
        OrderListStart::RecordFirstStartDone("My Shop");
        LoadOrdersObject();
    }
    void TearDown() override {
        if (window)
            window->DestroyWindow();
        window.reset();
        orders.reset();
        CWnd::SetModalHook(nullptr);
        g_bBatchCommand = false;
        g_nAutoRefreshTimer = 0;
        g_bOrderUpdateIdle = true;
        clock.reset();
        g_Log.SetSilent(m_bWasSilent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // A new orders object with its views read from the program folder as it now stands.
    void LoadOrdersObject() {
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->SetSiteSettings({"My Shop", "", true});
        ChangeFeatures(*orders, 7307198, 11);
        // The date lists offer the default choices, as the settings load gives them.
        COrderListSettings settings = orders->GetListSettings();
        settings.nDateCriteria = settings.nMasterDateCriteria = 0xFFF;
        orders->SetListSettings(settings);
        ASSERT_GT(orders->LoadViewsSilently(), 0);
        orders->LoadColourList();
    }

    // Orders 1 to 5 only, each of three lines.
    void KeepFiveOrdersOfThreeLines() {
        Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 5");
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 5");
        for (long n = 1; n <= 5; ++n)
            for (long line = SeededOrder(n).nLines + 1; line <= 3; ++line)
                InsertOrderLine(n, line);
    }

    // The program folder as a new installation has it: the files the build delivers beside the
    // programs, no views or product columns of the user's.
    void UseFreshProgramFolder() {
        for (const char* user : {"VQ_FennickOrderUsrFields.ini", "VQ_FennickOrderUsrFields.bak",
                                 "VQ_FennickOrderProductUsrFields.ini"})
            std::filesystem::remove(ProgramFolder() + "/" + user);
        for (const char* delivered :
             {"VQ_FennickOrderFields.ini", "VQ_FennickOrderDefaultViews.ini",
              "VQ_FennickOrderProductFields.ini", "VQ_FennickOrderProductUsrFields.ini"})
            std::filesystem::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/" + delivered,
                                       ProgramFolder() + "/" + delivered,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Creates the window (offscreen) over the loaded object, none of its rows ticked.
    void OpenWindow() {
        window = std::make_unique<CWendleOrdersWnd>(*orders);
        ASSERT_TRUE(window->Create());
        ProcessPendingEvents();
        // The quiet start is a batch start, which ticked every row for its steps; a refill keeps
        // ticks.
        orders->UntickAllOrders();
    }

    // The window on its "Orders" view with every filter open, every order a row, none ticked.
    void OpenWindowOnOrdersView() {
        orders->GetOrderList().m_nCurrentView = 0;
        OpenWindow();
        CWendleOrdersWnd& w = *window;
        if (w.m_cbView.GetCount() == 0)
            for (int i = 0; i < orders->GetOrderList().m_arrViewNames.GetSize(); ++i)
                w.m_cbView.AddString(orders->GetOrderList().m_arrViewNames[i]);
        w.m_cbView.SetCurSel(0);
        if (w.m_cbRecordType.GetCount() == 0)
            for (const RecordTypeEntry& entry : RecordTypeEntries())
                w.m_cbRecordType.SetItemData(w.m_cbRecordType.AddString(entry.text),
                                             static_cast<DWORD_PTR>(entry.code));
        for (int i = 0; i < w.m_cbRecordType.GetCount(); ++i)
            if (static_cast<long>(w.m_cbRecordType.GetItemData(i)) == kRecordsAll)
                w.m_cbRecordType.SetCurSel(i);
        if (w.m_cbShopFilter.GetCount() == 0)
            w.m_cbShopFilter.SetItemData(w.m_cbShopFilter.AddString("All"), 0);
        w.m_cbShopFilter.SetCurSel(0);
        if (w.m_cbDateChoice.GetCount() == 0)
            for (const CriterionItem& item : OrderListCriteria::DateChoices(0xFFF, true))
                w.m_cbDateChoice.SetItemData(w.m_cbDateChoice.AddString(item.strText),
                                             static_cast<DWORD_PTR>(item.nCode));
        w.m_cbDateChoice.SetCurSel(0);
        w.ApplyCurrentView(false);
        vqtest::ProcessPendingEvents();
        ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    }

    // A double click on the row, as the list reports it to the window.
    void DoubleClick(int row) { vqtest::NotifyOrderListRow(*window, NM_DBLCLK, row); }

    long OrderRowCount() { return atol(Value("SELECT COUNT(*) FROM TOrder")); }

    std::optional<FakeClock> clock;
    std::unique_ptr<CWendleOrdersDlg> orders;
    std::unique_ptr<CWendleOrdersWnd> window;

private:
    static CRecordset::Cell SiteCell(long value) { return CRecordset::Cell(static_cast<long long>(value)); }
    static CRecordset::Cell SiteCell(double value) { return CRecordset::Cell(value); }
    static CRecordset::Cell SiteCell(const std::string& value) { return CRecordset::Cell(value); }

    // Line `line` of order n: "Item <line>", "SKU-<line>", quantity <line>.
    void InsertOrderLine(long n, long line) {
        ASSERT_TRUE(
            Db().ExecuteBound("INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle, sSKU, nQty, "
                              "nProductSeq, nShipped) VALUES (?, ?, ?, ?, ?, 0, 0)",
                              {SiteCell(n * 10 + line), SiteCell(n), SiteCell("Item " + std::to_string(line)),
                               SiteCell("SKU-" + std::to_string(line)), SiteCell(line)}));
    }

    void SeedOrders() {
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 16777215, 'None')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 65535, 'Yellow')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 255, 'Red')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (4, 4227072, 'Green')");
        Db().GetDatabase().BeginTrans();
        for (long n = 1; n <= kOrderListSiteOrders; ++n) {
            const OrderListSiteOrder o = SeededOrder(n);
            ASSERT_TRUE(Db().ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (?, ?, 0)",
                                          {SiteCell(n), SiteCell(o.sName)}));
            ASSERT_TRUE(Db().ExecuteBound(
                "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sCheckoutDate, "
                "sPaymentDate, sDispatchDate, sImportDate, nPaymentStatus, nShippedStatus, nOrderType, "
                "dGrandTotal, dTotalPaid, nColourSeq, sOrderChangeDate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
                {SiteCell(n), SiteCell(n), SiteCell(n), SiteCell(o.sSalesNum), SiteCell(o.sCheckoutDate),
                 SiteCell(o.nPaymentStatus == kOrderListSitePaid ? o.sCheckoutDate : std::string()),
                 SiteCell(o.nShippedStatus ? o.sCheckoutDate : std::string()), SiteCell(o.sCheckoutDate),
                 SiteCell(o.nPaymentStatus), SiteCell(o.nShippedStatus), SiteCell(o.nOrderType),
                 SiteCell(o.dGrandTotal),
                 SiteCell(o.nPaymentStatus == kOrderListSitePaid ? o.dGrandTotal : 0.0),
                 SiteCell(o.nColourSeq)}));
            for (long line = 1; line <= o.nLines; ++line)
                InsertOrderLine(n, line);
        }
        Db().GetDatabase().CommitTrans();
    }

    // The delivered catalogue beside the program, and a user file with the two views: "Orders"
    // shows Order No, Sales No, Invoice Name, Checkout Date, Payment Status and Grand Total;
    // "Lines" Order No, Item Title and Item Quantity.
    void WriteViewFiles() {
        WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderFields.ini",
                       ReadWholeFile(std::string(VQ_PROGRAMS_FOLDER) + "/VQ_FennickOrderFields.ini"));
        const std::vector<std::pair<int, std::pair<int, int>>> placed = {
            // catalogue section (= field id here): its place in view 0 and in view 1
            {1, {1, 1}},  {2, {2, 0}},  {15, {3, 0}},  {6, {4, 0}},
            {40, {5, 0}}, {55, {6, 0}}, {169, {0, 2}}, {172, {0, 3}}};
        std::string text;
        for (const auto& [section, places] : placed)
            text += "[Field" + std::to_string(section) + "]\r\nOrder0=" + std::to_string(places.first) +
                    "\r\nOrder1=" + std::to_string(places.second) + "\r\n";
        text += std::string("[Views]\r\nNumViews=2\r\nViewName1=") + kOrdersView +
                "\r\nViewName2=" + kLinesView + "\r\n";
        WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", text);
    }

    bool m_bWasSilent = false;
};

} // namespace vqtest
