// The order-list window's commands offscreen over a real site database: the cell's context menu,
// the keys and find, printing the list into the print-to-folder, and exporting the ticked orders.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/Ui/orderlist/ExportOptionsDlg.h"
#include "Main/Ui/orderlist/IssueRefundDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/import/NativeRefunds.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderListStart.h"
#include "Main/orders/OrderListState.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/Menu.h"
#include "support/DialogTemplateChecks.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/RunProgram.h"
#include "support/SchedulerNotices.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "Platform/Ui/FileDialog.h"
#include <filesystem>
#include <fstream>

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kLcFixtures[] = VQ_FIXTURES_FOLDER "/orderlist";

// The list's columns: the field, its heading and the cells of the five rows.
struct LcColumn {
    long id;
    const char* name;
    long filterType;
    long fieldClass;
};
constexpr LcColumn kLcColumns[] = {{1, "Order No", 3, 1},
                                   {15, "Name", 1, 3},
                                   {55, "Total", 15, 6},
                                   {4, "Date", 2, 1},
                                   {90, "Entered", 1, 11}};
struct LcRow {
    long order;
    const char* cells[5];
};
// Order 4's name is a statement; the last row stands for no order.
const LcRow kLcRows[] = {{1, {"1", "Ann", "10.50", "14 Mar 2026", "x"}},
                         {2, {"2", "Bob 50%_off", "2", "15 Mar 2026", ""}},
                         {3, {"3", "Cy's", "", "16 Mar 2026", ""}},
                         {4, {"4", "'; DELETE FROM TOrder; --", "5", "17 Mar 2026", "7"}},
                         {-1, {"", "totals", "", "", ""}}};

std::string LcFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A menu as text: an item per line, "-" for a separator, "(grey)" after a greyed item, a
// sub-menu's items after ">".
std::vector<std::string> LcMenuLines(const CMenu& menu, const std::string& indent = "") {
    std::vector<std::string> lines;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (text.IsEmpty() && menu.GetMenuItemID(i) == 0) {
            lines.push_back(indent + "-");
            continue;
        }
        const bool grey = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED;
        lines.push_back(indent + text.GetString() + (grey ? " (grey)" : ""));
        if (CMenu* sub = menu.GetSubMenu(i))
            for (const std::string& line : LcMenuLines(*sub, indent + ">"))
                lines.push_back(line);
    }
    return lines;
}

class OrderListWndCommandsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        wasSilent = g_Log.SetSilent(false);
        clock.emplace(2026, 3, 14, 9, 30, 15);
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->SetSiteSettings({"My Shop", "", true});
        // Not the site's first start, which would ask its questions first.
        OrderListStart::RecordFirstStartDone("My Shop");
        vqtest::ChangeFeatures(*orders, 7307198 | 0x4000, 11);

        for (long order = 1; order <= 5; ++order) {
            CString sql;
            sql.Format(
                "insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, nColourSeq, "
                "sOrderChangeDate) values (%ld, 6, 0, 10, -1, '')",
                order);
            Exec(sql);
        }
        Exec("delete from TColour");
        Exec("insert into TColour (nColourSeq, nRGB, sName) values (1, -1, 'None')");
        Exec("insert into TColour (nColourSeq, nRGB, sName) values (2, 255, 'Red')");
        Exec("insert into TColour (nColourSeq, nRGB, sName) values (3, 65280, 'Green')");
        orders->LoadColourList();

        CBaseWendleOrders& list = orders->GetOrderList();
        for (size_t c = 0; c < std::size(kLcColumns); ++c) {
            const LcColumn& column = kLcColumns[c];
            // The object owns its fields.
            // A refill shows each order's number in every column.
            fields.push_back(new CViewField(column.id, column.name, 1, 80, "[TOrder].[nOrderSeq]",
                                            column.filterType, 1, column.fieldClass, static_cast<long>(c) + 1,
                                            false, column.filterType == 15, 80));
            fields.back()->m_strViewNames[0] = column.name;
            list.m_arrViewFields.push_back(fields.back());
        }
        list.m_nNumViews = 1;
        list.m_arrViewNames.Add("Orders");
        list.m_ColumnOrder = {0, 1, 2, 3, 4};
        COrderListSettings settings = orders->GetListSettings();
        settings.nDateCriteria = settings.nMasterDateCriteria = 0xFFF;
        orders->SetListSettings(settings);
    }
    void TearDown() override {
        SetOrderRefundService(nullptr);
        CMenu::SetTrackHook(nullptr);
        CWnd::SetModalHook(nullptr);
        window.reset();
        orders.reset();
        g_bBatchCommand = false;
        g_bBatchExport = false;
        clock.reset();
        g_Log.SetSilent(wasSilent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // The window with the five rows under the five columns.
    void Open() {
        window = std::make_unique<CWendleOrdersWnd>(*orders);
        ASSERT_TRUE(window->Create());
        window->BuildListColumns();
        AddRows();
    }
    // The five rows in place of what the list shows (a refill shows the orders' numbers).
    void AddRows() {
        window->DeleteAllRows();
        for (const LcRow& row : kLcRows) {
            auto data = std::make_unique<CListRowData>();
            for (const char* cell : row.cells)
                data->m_arrTexts.Add(cell);
            data->m_nOrderSeq = row.order;
            window->AddRow(std::move(data));
        }
    }
    void Select(std::initializer_list<int> rows) {
        for (int row = 0; row < window->m_OrderList.GetItemCount(); ++row)
            window->m_OrderList.SetItemState(row, 0, LVIS_SELECTED);
        for (int row : rows)
            window->m_OrderList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    void Tick(std::initializer_list<int> rows) {
        for (int row : rows)
            window->SetRowTicked(row, true);
    }
    std::vector<int> Ticked() const {
        std::vector<int> rows;
        for (int row = 0; row < window->m_OrderList.GetItemCount(); ++row)
            if (window->m_OrderList.GetCheck(row))
                rows.push_back(row);
        return rows;
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        for (int row = 0; row < window->m_OrderList.GetItemCount(); ++row)
            if (window->m_OrderList.GetItemState(row, LVIS_SELECTED))
                rows.push_back(row);
        return rows;
    }
    // Right-clicks the cell: the menu as text, and `choose` (when given) chosen from it; the chosen
    // command runs as the window runs posted commands.
    std::vector<std::string> RightClick(int row, int column, UINT choose = 0) {
        std::vector<std::string> lines;
        vqtest::RightClickOrderListCell(*window, row, column, [&](const CMenu& popup) {
            lines = LcMenuLines(popup);
            return choose;
        });
        return lines;
    }
    void SendKey(int id, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = window->GetDlgItem(id)->GetWidget();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        vqtest::ProcessPendingEvents();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    std::string InfoBar() const { return window->GetDlgItemText(IDC_ORDERS_INFO_BAR).GetString(); }
    std::string Colours() {
        return Value("select group_concat(nOrderSeq || ':' || nColourSeq, ' ') from (select * from TOrder "
                     "order by nOrderSeq)")
            .GetString();
    }

    bool wasSilent = false;
    std::optional<vqtest::FakeClock> clock;
    std::vector<CViewField*> fields;
    std::unique_ptr<CWendleOrdersDlg> orders;
    std::unique_ptr<CWendleOrdersWnd> window;
};

TEST_F(OrderListWndCommandsTest, ContextMenuFollowsTheSelectionTheColumnsKindAndTheFeatures) {
    Open();
    Select({0});
    // A money column: its total, copy, the three number filters, details, refund and colours.
    EXPECT_EQ(RightClick(0, 2),
              (std::vector<std::string>{"Total of 'Total' = 17.50", "-", "Copy &item to clipboard",
                                        "Copy &line to clipboard", "-",
                                        "&Filter order list on items equal to this value",
                                        "Filter order list on items le&ss than or equal to this value",
                                        "Filter order list on items &greater than or equal to this value",
                                        "-", "Show Order &Details", "Issue &Refund", "-", "&Highlight Colour",
                                        ">None", ">Red", ">Green"}));

    // Two selected rows: the tick items come first and copying is greyed. A text column has no
    // total and only the equals filter; a date column the three date filters; a custom value of
    // class 11 is totalled but not filtered on.
    Select({0, 3});
    struct Case {
        int column;
        std::vector<std::string> middle;
    } cases[] = {
        {1, {"&Filter order list on items equal to this value", "-"}},
        {3,
         {"&Filter order list on dates equal to this date",
          "Filter order list on dates equal to or &before this date",
          "Filter order list on dates equal to or &after this date", "-"}},
        {4, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected{"&Check all selected orders", "&Uncheck all selected orders", "-"};
        if (c.column == 4) {
            expected.push_back("Total of 'Entered' = 7");
            expected.push_back("-");
        }
        for (const char* line : {"Copy &item to clipboard (grey)", "Copy &line to clipboard (grey)", "-"})
            expected.push_back(line);
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        for (const char* line :
             {"Show Order &Details", "Issue &Refund", "-", "&Highlight Colour", ">None", ">Red", ">Green"})
            expected.push_back(line);
        EXPECT_EQ(RightClick(3, c.column), expected) << c.column;
    }

    // Without the colour feature the sub-menu and its separator are gone.
    vqtest::ChangeFeatures(*orders, 7307198 & ~0x4000, 11);
    std::vector<std::string> lines = RightClick(3, 1);
    EXPECT_EQ(lines.back(), "Issue &Refund");
    // A click beside the cells shows nothing.
    EXPECT_TRUE(RightClick(7, 1).empty());
}

// The menus the window makes as it runs, each as its code makes it: the cell menu of every kind
// of column with one and with two orders selected, the export menu, the export settings menu and
// the window's own menu. In each, a key leads to one item and every command has one; a view's or
// a colour's own name shows its '&' and makes no key.
TEST_F(OrderListWndCommandsTest, MenusMadeWhileRunningGiveEachCommandItsOwnKey) {
    Exec("UPDATE TColour SET sName = 'Red & Amber' WHERE nColourSeq = 2");
    orders->LoadColourList();
    CBaseWendleOrders& list = orders->GetOrderList();
    list.m_arrViewNames[0] = "Sales & Returns";
    list.m_ViewRecords[0].Exportable = true;
    vqtest::ChangeFeatures(*orders, 7307198 | 0x4000 | 0x80000, 11);
    Open();
    Tick({1});
    const auto named = [](UINT id) {
        return OrderListExport::IsQuickExportCommand(id) ||
               (id >= ID_ORDERS_ROW_COLOUR_FIRST && id <= ID_ORDERS_ROW_COLOUR_FIRST + 255);
    };
    std::vector<std::string> made;
    CMenu::SetTrackHook([&](const CMenu& popup) {
        vqtest::ExpectOwnMenuKeys(popup, made.back(), named);
        for (const std::string& line : LcMenuLines(popup))
            if (line.find("&&") != std::string::npos)
                made.back() += " [" + line + "]";
        return 0u;
    });
    for (const std::initializer_list<int>& selection : {std::initializer_list<int>{0}, {0, 3}})
        for (int column = 0; column < window->m_OrderList.GetColumnCount(); ++column) {
            Select(selection);
            made.push_back("cell menu of column " + std::to_string(column) + ", " +
                           std::to_string(selection.size()) + " selected");
            window->OnListRightClick(0, column);
        }
    made.push_back("export menu");
    window->OnExportMenu();
    made.push_back("export settings menu");
    window->OnExportSettings();
    made.push_back("window menu");
    window->ShowSystemMenu(10, 10);
    CMenu::SetTrackHook(nullptr);
    ASSERT_EQ(made.size(), 2 * std::size(kLcColumns) + 3);
    // The names show as they are.
    EXPECT_NE(made[0].find("[>Red && Amber]"), std::string::npos) << made[0];
    EXPECT_NE(made[made.size() - 3].find("[Sales && Returns]"), std::string::npos) << made[made.size() - 3];
}

TEST_F(OrderListWndCommandsTest, TotalsOfAllRowsAndOfTheTickedRows) {
    Open();
    Select({0});
    COrderListSettings settings = orders->GetListSettings();
    settings.bGetSelectedItemsTotal = true;
    orders->SetListSettings(settings);
    struct Case {
        std::vector<int> ticked;
        int column;
        std::vector<std::string> totals;
    } cases[] = {
        // "10.50", "2", "" and "5"; the texts beginning with a letter count as 0.
        {{}, 2, {"Total of 'Total' = 17.50", "-"}},
        {{1, 3}, 2, {"Total of 'Total' = 17.50", "-", "2 checked orders total is 7", "-"}},
        {{3}, 2, {"Total of 'Total' = 17.50", "-", "1 checked order total is 5", "-"}},
        {{0}, 0, {"Total of 'Order No' = 10", "-", "1 checked order total is 1", "-"}},
        // Ticked rows whose cells are all empty add no ticked item.
        {{2, 4}, 2, {"Total of 'Total' = 17.50", "-"}},
    };
    for (const Case& c : cases) {
        orders->UntickAllOrders();
        for (int row : c.ticked)
            window->SetRowTicked(row, true);
        std::vector<std::string> lines = RightClick(0, c.column);
        lines.resize(c.totals.size());
        EXPECT_EQ(lines, c.totals) << c.column << " with " << c.ticked.size() << " ticked";
    }

    // The column total is kept until the list is refreshed: a changed cell shows only after that.
    window->m_OrderList.SetItemText(1, 2, "100");
    window->GetRowData(1)->m_arrTexts[2] = "100";
    orders->UntickAllOrders();
    EXPECT_EQ(RightClick(0, 2).front(), "Total of 'Total' = 17.50");
    // The refill shows the orders' numbers 1 to 5 in every column.
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();
    ASSERT_EQ(window->m_OrderList.GetItemText(4, 2), "5.00");
    EXPECT_EQ(RightClick(0, 2).front(), "Total of 'Total' = 15");

    // Pound signs, with the currency symbol text empty as this system has it: such cells count as
    // 0, no total item is left and nothing carries the symbol.
    AddRows();
    for (int row : {0, 1, 3}) {
        const CString pounds = CString("\xC2\xA3") + window->GetRowData(row)->m_arrTexts[2];
        window->m_OrderList.SetItemText(row, 2, pounds);
        window->GetRowData(row)->m_arrTexts[2] = pounds;
    }
    Select({0});
    EXPECT_EQ(RightClick(0, 2).front(), "Copy &item to clipboard");
}

TEST_F(OrderListWndCommandsTest,
       TickCommandsChangeExactlyTheSelectedRowsAndCopyPutsTheCellOrRowOnTheClipboard) {
    vqtest::FakeDesktop desktop;
    Open();
    Tick({4});
    Select({1, 3});
    RightClick(3, 1, ID_ORDERS_CHECK_SELECTED);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 3);
    Select({3, 4});
    RightClick(3, 1, ID_ORDERS_UNCHECK_SELECTED);
    EXPECT_EQ(Ticked(), std::vector<int>{1});
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 1);

    // Copying is greyed with two rows selected: choosing it does nothing.
    RightClick(3, 1, ID_ORDERS_COPY_CELL);
    EXPECT_EQ(desktop.clipboard, "");
    Select({3});
    RightClick(3, 1, ID_ORDERS_COPY_CELL);
    EXPECT_EQ(desktop.clipboard, "'; DELETE FROM TOrder; --");
    Select({0});
    RightClick(0, 3, ID_ORDERS_COPY_ROW);
    EXPECT_EQ(desktop.clipboard, "1\r\nAnn\r\n10.50\r\n14 Mar 2026\r\nx");
}

TEST_F(OrderListWndCommandsTest, ColourGoesToTheSelectedOrdersOnlyAndRowsWithoutAKeyRunNothing) {
    Open();
    Select({1, 3});
    window->OnSetRowColour(ID_ORDERS_ROW_COLOUR_FIRST + 1);
    // The rows show the colour at once, before the refill that follows.
    EXPECT_EQ(window->GetRowData(1)->m_nColour, 255);
    EXPECT_EQ(window->GetRowData(0)->m_nColour, -1);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(Colours(), "1:-1 2:255 3:-1 4:255 5:-1");
    EXPECT_EQ(Value("select count(*) from TOrder where sOrderChangeDate = '2026/03/14 09:30'"), "2");
    // One change, one count for the other programs.
    EXPECT_EQ(vqtest::PeekSchedulerNotices(CString(ProgramFolder())),
              std::vector<std::string>{"!FNCN!||My Shop\xA7"
                                       "1\xAC"});

    // "None" stores -1 and paints the row white.
    AddRows();
    Select({3});
    window->OnSetRowColour(ID_ORDERS_ROW_COLOUR_FIRST);
    EXPECT_EQ(window->GetRowData(3)->m_nColour, 0xFFFFFF);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(Colours(), "1:-1 2:255 3:-1 4:-1 5:-1");

    // The row without an order, chosen from the menu: not painted, no statement, no stamp and no
    // notice to the other programs.
    const std::string notices = ProgramFolder() + "/LDNBK.LDF";
    ASSERT_TRUE(std::filesystem::exists(notices));
    const std::string noticesBefore = LcFile(notices);
    Exec("update TOrder set sOrderChangeDate = ''");
    AddRows();
    Select({4});
    RightClick(4, 1);
    window->OnSetRowColour(ID_ORDERS_ROW_COLOUR_FIRST + 2);
    EXPECT_EQ(window->GetRowData(4)->m_nColour, -1);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(Colours(), "1:-1 2:255 3:-1 4:-1 5:-1");
    EXPECT_EQ(Value("select count(*) from TOrder where sOrderChangeDate <> ''"), "0");
    EXPECT_EQ(LcFile(notices), noticesBefore);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(OrderListWndCommandsTest, FilterOnACellFillsTheFilterControlsWithoutRefilling) {
    Open();
    QComboBox* fieldsBox = qobject_cast<QComboBox*>(window->GetDlgItem(IDC_ORDERS_FILTER_FIELD)->GetWidget());
    QComboBox* criteria =
        qobject_cast<QComboBox*>(window->GetDlgItem(IDC_ORDERS_FILTER_CRITERIA)->GetWidget());

    Select({1});
    RightClick(1, 1, ID_ORDERS_FILTER_CELL_EQUALS);
    const COrderListControls& controls = orders->GetControls();
    EXPECT_EQ(controls.bUseAdvancedFiltering, 1);
    EXPECT_EQ(fieldsBox->currentText().toStdString(), "Name");
    EXPECT_EQ(criteria->currentText().toStdString(), "Equals");
    EXPECT_EQ(controls.sFilterValue, "Bob 50%_off");
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_FILTER_VALUE), "Bob 50%_off");

    // A money cell: its number and the number list's criterion.
    window->m_OrderList.SetItemText(0, 2, "£12.00");
    RightClick(0, 2, ID_ORDERS_FILTER_CELL_UP_TO);
    EXPECT_EQ(fieldsBox->currentText().toStdString(), "Total");
    EXPECT_EQ(criteria->currentText().toStdString(), "Less than or equal to");
    EXPECT_DOUBLE_EQ(controls.dFilterValueFrom, 12.0);

    // A date cell: the first date; "After" is not in the date list and falls back to its first entry.
    RightClick(2, 3, ID_ORDERS_FILTER_CELL_FROM);
    EXPECT_EQ(fieldsBox->currentText().toStdString(), "Date");
    EXPECT_EQ(criteria->currentText().toStdString(), "Today");
    EXPECT_EQ(controls.dtFilterFrom1.Format("%Y/%m/%d"), "2026/03/16");
    // Nothing was refilled: the rows are as they were.
    EXPECT_EQ(window->m_OrderList.GetItemCount(), 5);
}

TEST_F(OrderListWndCommandsTest, FindStartsAfterTheFocusedRowWrapsRoundAndFindsHostileTextsAsTyped) {
    Open();
    const CString before = Value("select count(*) from TOrder");
    struct Case {
        const char* text;
        int focused; // -1: none
        int found;   // -1: none
        const char* info;
    } cases[] = {
        {"an", -1, 0, ""},                  // "Ann", letter case aside
        {"an", 0, 0, "Only 1 order found"}, // only in the focused row
        {"delete", 3, 3, "Only 1 order found"},
        {"mar 2026", 3, 0, ""}, // the last but one focused: wraps to row 0
        {"mar 2026", 4, 0, ""}, // the last row focused: starts at row 0
        {"'", 0, 2, ""},        // "Cy's"
        {"'; DELETE FROM TOrder; --", -1, 3, ""},
        {"%", 0, 1, ""},
        {"_", 2, 1, ""},
        {"nowhere", 1, -1, "No orders were found"},
    };
    for (const Case& c : cases) {
        orders->UntickAllOrders();
        Select({});
        window->SetDlgItemText(IDC_ORDERS_INFO_BAR, "");
        if (c.focused >= 0)
            window->m_OrderList.SetItemState(c.focused, LVIS_FOCUSED, LVIS_FOCUSED);
        else
            for (int row = 0; row < 5; ++row)
                window->m_OrderList.SetItemState(row, 0, LVIS_FOCUSED);
        window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, c.text);
        vqtest::Click(*window, IDC_ORDERS_FIND);
        vqtest::ProcessPendingEvents();
        EXPECT_EQ(Ticked(), c.found >= 0 ? std::vector<int>{c.found} : std::vector<int>{}) << c.text;
        if (c.found >= 0) {
            EXPECT_EQ(window->m_OrderList.GetNextItem(-1, LVNI_FOCUSED), c.found) << c.text;
        }
        EXPECT_EQ(InfoBar(), c.info) << c.text;
    }
    EXPECT_EQ(Value("select count(*) from TOrder"), before);

    // "!!" and a file: the file's text is looked for.
    const std::string file = Path("find.txt");
    std::ofstream(file) << "cy'S";
    orders->UntickAllOrders();
    window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, ("!!" + file).c_str());
    vqtest::Click(*window, IDC_ORDERS_FIND);
    EXPECT_EQ(Ticked(), std::vector<int>{2});
}

// Shown, the window has no default button: Enter that reaches it (in the list, the find box, a
// filter box, or left over from a box over it) presses none of its buttons and leaves it open.
TEST_F(OrderListWndCommandsTest, EnterInTheShownWindowPressesNoButton) {
    Open();
    window->ShowWindow(SW_SHOW);
    vqtest::ProcessPendingEvents();
    std::vector<int> pressed;
    for (int id : {ID_ORDERS_CLICKED_DETAILS, IDC_ORDERS_HIGHLIGHT_COLOURS, IDC_ORDERS_FIND})
        window->On(BN_CLICKED, id, [&pressed, id] { pressed.push_back(id); });
    struct EnterCase {
        int focus;
        std::vector<int> pressed;
    };
    const std::vector<EnterCase> cases = {{IDC_ORDER_LIST, {ID_ORDERS_CLICKED_DETAILS}},
                                          {IDC_ORDERS_FIND_TEXT, {}},
                                          {IDC_ORDERS_SHOP_FILTER, {}}};
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.focus);
        pressed.clear();
        window->GetDlgItem(c.focus)->SetFocus();
        for (int key : {Qt::Key_Return, Qt::Key_Enter})
            SendKey(c.focus, key);
        std::vector<int> expected;
        for (int twice = 0; twice < 2; ++twice)
            expected.insert(expected.end(), c.pressed.begin(), c.pressed.end());
        EXPECT_EQ(pressed, expected);
        EXPECT_TRUE(window->IsWindowVisible());
    }
}

// F6 takes the keyboard into the order list from any control of the window.
TEST_F(OrderListWndCommandsTest, F6MovesTheFocusIntoTheList) {
    Open();
    window->ShowWindow(SW_SHOW);
    window->GetWidget()->activateWindow();
    vqtest::ProcessPendingEvents();
    QWidget* list = window->GetDlgItem(IDC_ORDER_LIST)->GetWidget();
    int tried = 0;
    for (int from : {IDC_ORDERS_FIND_TEXT, IDC_ORDERS_SHOP_FILTER, IDC_ORDERS_VIEW, IDC_ORDERS_PAID}) {
        SCOPED_TRACE(from);
        QWidget* control = window->GetDlgItem(from)->GetWidget();
        control->setFocus();
        if (window->GetWidget()->focusWidget() != control)
            continue; // not one to start from here
        ++tried;
        SendKey(from, Qt::Key_F6);
        QWidget* focus = window->GetWidget()->focusWidget();
        EXPECT_TRUE(focus == list || list->isAncestorOf(focus))
            << (focus ? focus->metaObject()->className() : "no focus");
    }
    EXPECT_GE(tried, 2);
}

TEST_F(OrderListWndCommandsTest, KeysFindTickAllDeleteAndOpenAsTheirControlHasTheFocus) {
    Open();
    std::vector<int> posted;
    for (int id : {IDC_ORDERS_DELETE, ID_ORDERS_CLICKED_DETAILS})
        window->On(BN_CLICKED, id, [&posted, id] { posted.push_back(id); });

    // F4: the selection goes to row 0, the search starts at row 1 and looks at row 0 last.
    Select({2, 3});
    window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, "mar");
    SendKey(IDC_ORDER_LIST, Qt::Key_F4);
    EXPECT_EQ(Ticked(), std::vector<int>{1});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, "ann");
    SendKey(IDC_ORDER_LIST, Qt::Key_F4);
    EXPECT_EQ(Ticked(), (std::vector<int>{0, 1}));
    EXPECT_EQ(InfoBar(), "Only 1 order found");

    // F3 from the focused row on; with "untick on search" the earlier ticks go first.
    COrderListSettings settings = orders->GetListSettings();
    settings.bUntickOnSearch = true;
    orders->SetListSettings(settings);
    window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, "mar");
    SendKey(IDC_ORDERS_FIND_TEXT, Qt::Key_F3);
    EXPECT_EQ(Ticked(), std::vector<int>{1});

    // Enter in the find box finds; in the list it opens the clicked order.
    SendKey(IDC_ORDERS_FIND_TEXT, Qt::Key_Return);
    EXPECT_EQ(Ticked(), std::vector<int>{2});
    SendKey(IDC_ORDER_LIST, Qt::Key_Return);
    EXPECT_EQ(posted, std::vector<int>{ID_ORDERS_CLICKED_DETAILS});

    // Ctrl+A: every row ticked in the list; the whole text selected in the find box.
    SendKey(IDC_ORDER_LIST, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Ticked(), (std::vector<int>{0, 1, 2, 3, 4}));
    SendKey(IDC_ORDERS_FIND_TEXT, Qt::Key_A, Qt::ControlModifier);
    auto* edit = qobject_cast<QLineEdit*>(window->GetDlgItem(IDC_ORDERS_FIND_TEXT)->GetWidget());
    EXPECT_EQ(edit->selectedText().toStdString(), "mar");

    // Delete with rows ticked deletes them from the list, not while the find box is edited.
    posted.clear();
    SendKey(IDC_ORDERS_FIND_TEXT, Qt::Key_Delete);
    EXPECT_TRUE(posted.empty());
    SendKey(IDC_ORDER_LIST, Qt::Key_Delete);
    EXPECT_EQ(posted, std::vector<int>{IDC_ORDERS_DELETE});
    orders->UntickAllOrders();
    posted.clear();
    SendKey(IDC_ORDER_LIST, Qt::Key_Delete);
    EXPECT_TRUE(posted.empty());
}

TEST_F(OrderListWndCommandsTest, PrintedListHoldsTheHeadingAndTheTickedRowsWhenAsked) {
    const std::string folder = Path("printed");
    std::filesystem::create_directories(folder);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, folder.c_str());
    Open();
    Tick({0, 3});
    // The heading names the record type chosen in the list, whichever entries the start put there.
    auto* recordType = qobject_cast<QComboBox*>(window->GetDlgItem(IDC_ORDERS_RECORD_TYPE)->GetWidget());
    if (recordType->findText("Not Paid") < 0)
        recordType->addItem("Not Paid");
    recordType->setCurrentIndex(recordType->findText("Not Paid"));
    boxes.Answer(IDCANCEL);
    window->PrintOrderList();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    boxes.Answer(IDYES);
    window->PrintOrderList();
    ASSERT_EQ(Texts(),
              (std::vector<std::string>{"Do you want to just print the selected orders?\n(Choose No to "
                                        "print all Orders)",
                                        "Do you want to just print the selected orders?\n(Choose No to "
                                        "print all Orders)"}));
    std::vector<std::string> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        pdfs.push_back(entry.path().string());
    ASSERT_EQ(pdfs.size(), 1u);
    // Kept under what it holds and when it was printed.
    EXPECT_EQ(std::filesystem::path(pdfs[0]).filename(), "Order List 2026-03-14 09-30-15.pdf");
    const vqtest::ProgramResult text = vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", pdfs[0], "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const char* expected : {"Selected Not Paid orders for My Shop", "Ann", "'; DELETE FROM TOrder;",
                                 "Printed at 09:30 on 14 Mar 2026"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                 << text.output;
    for (const char* unticked : {"Bob", "Cy's", "totals"})
        EXPECT_EQ(text.output.find(unticked), std::string::npos) << unticked << " printed though not ticked";
    std::filesystem::copy_file(pdfs[0], Path("selected.pdf"));
}

TEST_F(OrderListWndCommandsTest, RefundMakesARefundOrderWithItsNotesAndARefundIsNotRefundedAgain) {
    Exec("update TOrder set sSalesNum = 'S-2', dGrandTotal = 12, dTotalPaid = 12, dTotalTax = 2, "
         "dSubTotalTax = 2, "
         "mNotes = '' where nOrderSeq = 2");
    Open();
    std::string offered;
    CWnd::SetModalHook([&offered](CWnd& shown) {
        auto* options = dynamic_cast<CIssueRefundDlg*>(&shown);
        ASSERT_NE(options, nullptr);
        offered = options->GetDlgItemText(IDC_ISSUE_REFUND_AMOUNT).GetString();
        options->SetDlgItemText(IDC_ISSUE_REFUND_AMOUNT, "6");
        vqtest::Click(*options, IDOK);
    });
    // Without the order writer installed nothing is written.
    Select({1});
    RightClick(1, 1, ID_ORDERS_ISSUE_REFUND);
    EXPECT_EQ(Value("select count(*) from TOrder"), "5");

    InstallOrderRefunds();
    RightClick(1, 1, ID_ORDERS_ISSUE_REFUND);
    EXPECT_EQ(offered, "12.00");
    EXPECT_EQ(
        Value(
            "select nOrderSeq || ' ' || sSalesNum || ' ' || nOrderType || ' ' || printf('%.2f', dGrandTotal) "
            "from TOrder where nOrderSeq > 5"),
        "6 RS-2 1 -6.00");
    EXPECT_NE(Value("select mNotes from TOrder where nOrderSeq = 2").Find("Refunded 6.00 (with refund RS-2)"),
              -1);
    EXPECT_NE(Value("select mNotes from TOrder where nOrderSeq = 6").Find("This is a refund for order S-2"),
              -1);

    // The refund itself, clicked in the list, is refused.
    auto row = std::make_unique<CListRowData>();
    row->m_arrTexts.Add("6");
    row->m_nOrderSeq = 6;
    const int refundRow = window->AddRow(std::move(row));
    Select({refundRow});
    RightClick(refundRow, 0, ID_ORDERS_ISSUE_REFUND);
    EXPECT_EQ(Texts().back(), "You can not refund a refund. You should amend or delete the refund.");
    EXPECT_EQ(Value("select count(*) from TOrder"), "6");
}

// Order 3 cost 50.50 and only 25.75 of it was paid: the refund offers what was paid, and more than
// that is refunded only once the user said so.
TEST_F(OrderListWndCommandsTest, RefundOffersWhatWasPaidAndAsksBeforeRefundingMore) {
    Exec("update TOrder set sSalesNum = 'S-3', dGrandTotal = 50.5, dTotalPaid = 25.75, nPaymentStatus = 5, "
         "mNotes = '' where nOrderSeq = 3");
    InstallOrderRefunds();
    Open();
    const std::string question = "Only 25.75 was paid for this order.\nDo you want to refund 30.00, which is "
                                 "more than was paid?";
    struct Case {
        const char* what;
        int answer;
        // The amount typed after a No, or nothing when the window is cancelled then.
        const char* second;
        const char* refunded;
    };
    const Case cases[] = {
        {"No, then what was paid", IDNO, "25.75", "-25.75"},
        {"No, then cancelled", IDNO, nullptr, nullptr},
        {"Yes", IDYES, nullptr, "-30.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case refunds the order afresh: its memo names no refund made before.
        Exec("update TOrder set mNotes = '' where nOrderSeq = 3");
        const long before = atol(Value("select max(nOrderSeq) from TOrder"));
        const size_t asked = boxes.Shown().size();
        std::string offered;
        bool openAfterNo = false;
        CWnd::SetModalHook([&](CWnd& shown) {
            auto* options = dynamic_cast<CIssueRefundDlg*>(&shown);
            ASSERT_NE(options, nullptr);
            offered = options->GetDlgItemText(IDC_ISSUE_REFUND_AMOUNT).GetString();
            options->SetDlgItemText(IDC_ISSUE_REFUND_AMOUNT, "30");
            boxes.Answer(c.answer);
            vqtest::Click(*options, IDOK);
            if (c.answer == IDYES)
                return;
            openAfterNo = options->ContinueModal();
            if (c.second) {
                options->SetDlgItemText(IDC_ISSUE_REFUND_AMOUNT, c.second);
                vqtest::Click(*options, IDOK);
            } else {
                vqtest::Click(*options, IDCANCEL);
            }
        });
        // The refund's refill put the orders' numbers in the rows.
        AddRows();
        Select({2});
        RightClick(2, 1, ID_ORDERS_ISSUE_REFUND);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(offered, "25.75");
        ASSERT_EQ(boxes.Shown().size(), asked + 1);
        EXPECT_EQ(boxes.Shown().back().text, question);
        EXPECT_EQ(boxes.Shown().back().type & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
        if (c.answer == IDNO) {
            EXPECT_TRUE(openAfterNo) << "No goes back to the amount";
        }
        CString made;
        made.Format(
            "select printf('%%.2f', dGrandTotal) from TOrder where nOrderType = 1 and nOrderSeq > %ld",
            before);
        made = Value(made);
        EXPECT_EQ(made.str(), c.refunded ? c.refunded : "");
    }
}

// Order 3 was paid 23.50. Each refund is checked against what is left of that once the standing
// refunds are taken off, and offers that; a deleted refund gave nothing back. The refunds have
// numbers of their own.
TEST_F(OrderListWndCommandsTest, EachRefundIsCheckedAgainstWhatIsLeftToRefund) {
    Exec("update TOrder set sSalesNum = 'S-3', dGrandTotal = 23.5, dTotalPaid = 23.5, nPaymentStatus = 10, "
         "mNotes = '' where nOrderSeq = 3");
    InstallOrderRefunds();
    Open();
    struct Case {
        const char* what;
        const char* before; // SQL run first, or null
        const char* offered;
        const char* amount;
        const char* question; // null: none asked
        const char* number;   // the refund's sales number
    };
    const Case cases[] = {
        {"within what was paid", nullptr, "23.50", "10", nullptr, "RS-3"},
        {"more than is left", nullptr, "13.50", "20",
         "Only 23.50 was paid for this order, and 10.00 of it has been refunded already.\nDo you want to "
         "refund "
         "20.00, which is more than the 13.50 left?",
         "RS-3-2"},
        {"the second refund deleted: what it gave back is left again",
         "update TOrder set nState = 1 where "
         "sSalesNum = 'RS-3-2'",
         "13.50", "13.5", nullptr, "RS-3-3"},
        {"nothing left", nullptr, "0.00", "0.01",
         "Only 23.50 was paid for this order, and 23.50 of it has been refunded already.\nDo you want to "
         "refund "
         "0.01, which is more than the 0.00 left?",
         "RS-3-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            Exec(c.before);
        const long before = atol(Value("select max(nOrderSeq) from TOrder"));
        const size_t asked = boxes.Shown().size();
        std::string offered;
        CWnd::SetModalHook([&](CWnd& shown) {
            auto* options = dynamic_cast<CIssueRefundDlg*>(&shown);
            ASSERT_NE(options, nullptr);
            offered = options->GetDlgItemText(IDC_ISSUE_REFUND_AMOUNT).GetString();
            options->SetDlgItemText(IDC_ISSUE_REFUND_AMOUNT, c.amount);
            boxes.Answer(IDYES);
            vqtest::Click(*options, IDOK);
        });
        AddRows();
        Select({2});
        RightClick(2, 1, ID_ORDERS_ISSUE_REFUND);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(offered, c.offered);
        ASSERT_EQ(boxes.Shown().size(), asked + (c.question ? 1 : 0));
        if (c.question) {
            EXPECT_EQ(boxes.Shown().back().text, c.question);
        }
        CString made;
        made.Format(
            "select sSalesNum || ' ' || printf('%%.2f', dGrandTotal) from TOrder where nOrderType = 1 "
            "and nOrderSeq > %ld",
            before);
        EXPECT_EQ(Value(made).str(), std::string(c.number) + " " +
                                         Value(CString("select printf('%.2f', -") + c.amount + ")").str());
    }
    // The refunded order's memo names each refund by its own number.
    const CString memo = Value("select mNotes from TOrder where nOrderSeq = 3");
    for (const char* note :
         {"Refunded 10.00 (with refund RS-3)\r\n", "Refunded 20.00 (with refund RS-3-2)\r\n",
          "Refunded 13.50 (with refund RS-3-3)\r\n"})
        EXPECT_NE(memo.Find(note), -1) << note << "\n" << memo;
}

class OrderListWndExportTest : public OrderListWndCommandsTest {
protected:
    void SetUp() override {
        OrderListWndCommandsTest::SetUp();
        CBaseWendleOrders& list = orders->GetOrderList();
        // A second view, "Quick", shows the same columns; both export with quotes.
        list.m_nNumViews = 2;
        list.m_arrViewNames.Add("Quick");
        for (size_t c = 0; c < fields.size(); ++c)
            fields[c]->m_nViewOrder[1] = static_cast<long>(c) + 1;
        for (long view : {0L, 1L}) {
            ViewRecord& record = list.m_ViewRecords[view];
            record.ExportFile = Path(view == 0 ? "orders.csv" : "quick.csv").c_str();
            record.Separator = ",";
            record.IncQuotes = true;
            record.IncHeaders = true;
            record.IncTots = true;
            record.IncHeader = true;
            record.HeaderTxt = "Orders of My Shop";
        }
        list.m_ViewRecords[1].Exportable = true;
        list.m_ViewRecords[1].Separator = ";";
        list.m_ViewRecords[1].IncTots = false;
    }
};

TEST_F(OrderListWndExportTest, CurrentViewExportMatchesItsGoldenFileAndAFailedExportLeavesTheOldFile) {
    Open();
    Tick({1, 3});
    window->ExportWithCurrentView();
    EXPECT_EQ(window->GetLastExportFile(), Path("orders.csv").c_str());
    EXPECT_EQ(LcFile(Path("orders.csv")), LcFile(std::string(kLcFixtures) + "/current-view.csv"));

    // A name of the longest a folder takes, so that the file written beside it (the name with the
    // writer's process id and more after it) cannot be made whatever the id: the old file stays
    // whole. A shorter name gave way for a process of a small id.
    const std::string old = Path(std::string(NAME_MAX - 4, 'x') + ".csv");
    std::ofstream(old) << "old export";
    orders->GetOrderList().m_ViewRecords[0].ExportFile = old.c_str();
    window->ExportWithCurrentView();
    EXPECT_EQ(window->GetLastExportFile(), "");
    EXPECT_EQ(LcFile(old), "old export");
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Unable to create " + old);
}

// With the options as they come (no export file), the export asks for the file and the view keeps
// it: the next export goes there without asking. Cancelled, nothing is written or said.
TEST_F(OrderListWndExportTest, AViewWithoutAnExportFileAsksForOneAndKeepsIt) {
    Open();
    Tick({1, 3});
    CBaseWendleOrders& list = orders->GetOrderList();
    list.m_ViewRecords[0].ExportFile.Empty();
    list.m_bViewsChanged = false;
    int asked = 0;
    CString answer;
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        ++asked;
        EXPECT_FALSE(request.open);
        chosen = answer;
        return !answer.IsEmpty();
    });
    window->ExportWithCurrentView();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window->GetLastExportFile(), "");
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_EQ(list.m_ViewRecords[0].ExportFile, "");

    answer = Path("chosen.csv").c_str();
    window->ExportWithCurrentView();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window->GetLastExportFile(), answer);
    EXPECT_EQ(LcFile(Path("chosen.csv")), LcFile(std::string(kLcFixtures) + "/current-view.csv"));
    EXPECT_EQ(list.m_ViewRecords[0].ExportFile, answer);
    EXPECT_TRUE(list.m_bViewsChanged) << "the views file keeps it";

    window->ExportWithCurrentView();
    SetFileDialogHandler(nullptr);
    EXPECT_EQ(asked, 2) << "asked once";
    EXPECT_TRUE(Texts().empty());
}

TEST_F(OrderListWndExportTest, ExportOptionsAreEditedForTheCurrentViewAndTheViewsAreMarkedChanged) {
    Open();
    CWnd::SetModalHook([](CWnd& shown) {
        auto* options = dynamic_cast<CExportOptionsDlg*>(&shown);
        ASSERT_NE(options, nullptr);
        options->SetDlgItemText(IDC_EXPORT_OPTIONS_SEPARATOR, ";");
        options->CheckDlgButton(IDC_EXPORT_OPTIONS_QUOTES, BST_UNCHECKED);
        vqtest::Click(*options, IDOK);
    });
    // Without the export settings feature the button opens the options at once.
    vqtest::ChangeFeatures(*orders, 7307198 & ~0x80000, 11);
    window->OnExportSettings();
    const ViewRecord& record = orders->GetOrderList().m_ViewRecords[0];
    EXPECT_EQ(record.Separator, ";");
    EXPECT_FALSE(record.IncQuotes);
    EXPECT_TRUE(orders->GetOrderList().m_bViewsChanged);

    // With it, a menu offers the field set-up and the options.
    std::vector<std::string> lines;
    CMenu::SetTrackHook([&](const CMenu& popup) {
        lines = LcMenuLines(popup);
        return 0u;
    });
    vqtest::ChangeFeatures(*orders, 7307198 | 0x80000, 11);
    window->OnExportSettings();
    CMenu::SetTrackHook(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"&Customize", "Change &Export Options"}));
}

TEST_F(OrderListWndCommandsTest, CustomersAndSuppliersOpenTheListOverTheirOwnRows) {
    Exec("insert into TCustomer (ID, nCustSeq, nType, nState, sBuyerID, sName) values (1, 1, 0, 0, 'ann', "
         "'Ann')");
    Exec("insert into TCustomer (ID, nCustSeq, nType, nState, sBuyerID, sName) values (2, 2, 2, 0, 'acme', "
         "'Acme')");
    Open();
    std::vector<std::string> shown;
    CWnd::SetModalHook([&](CWnd& opened) {
        auto* list = dynamic_cast<CSelectCustomerDlg*>(&opened);
        // The list's own hints come and go.
        if (!list) {
            if (auto* other = dynamic_cast<CDialog*>(&opened))
                other->EndDialog(IDOK);
            return;
        }
        std::string names;
        for (int row = 0; row < list->List().GetItemCount(); ++row)
            names += std::string(list->List().GetItemText(row, 0).GetString()) + " ";
        shown.push_back(names);
        list->EndDialog(IDCANCEL);
    });
    window->PostCommand(ID_ORDERS_CUSTOMERS);
    vqtest::ProcessPendingEvents();
    window->PostCommand(ID_ORDERS_SUPPLIERS);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(shown, (std::vector<std::string>{"ann ", "acme "}));
}

// The commands over the fifty real orders and the list's own fill.
class OrderListWndSiteCommandsTest : public vqtest::OrderListWindowSite {
protected:
    std::vector<long> TickedOrders() const {
        std::vector<long> keys;
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->IsRowTicked(row))
                keys.push_back(window->GetRowData(row)->m_nOrderSeq);
        return keys;
    }
    void TickOrders(std::initializer_list<long> keys) {
        for (int row = 0; row < window->GetRowCount(); ++row)
            for (long key : keys)
                if (window->GetRowData(row)->m_nOrderSeq == key)
                    window->SetRowTicked(row, true);
    }
};

TEST_F(OrderListWndSiteCommandsTest, FindTakesHostileNamesAsTextAndChangesNoOrder) {
    OpenWindowOnOrdersView();
    struct Case {
        const char* text;
        long order;
    } cases[] = {{"'; DELETE FROM TOrder; --", 8},
                 {"o'hara", 3},
                 {"100%", 12},
                 {"%", 12},
                 {"snake_case", 17},
                 {"\"duke\"", 21}};
    for (const Case& c : cases) {
        orders->UntickAllOrders();
        for (int row = 0; row < window->GetRowCount(); ++row)
            window->m_OrderList.SetItemState(row, 0, LVIS_FOCUSED | LVIS_SELECTED);
        window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, c.text);
        window->FindOrders();
        EXPECT_EQ(TickedOrders(), std::vector<long>{c.order}) << c.text;
    }
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders);
}

TEST_F(OrderListWndSiteCommandsTest, QuickExportSwitchesToItsViewExportsItsRowsAndComesBack) {
    CBaseWendleOrders& list = orders->GetOrderList();
    ViewRecord& lines = list.m_ViewRecords[1];
    lines.Exportable = true;
    lines.ExportFile = Path("lines.csv").c_str();
    lines.Separator = ",";
    lines.IncHeaders = true;
    OpenWindowOnOrdersView();
    std::vector<std::string> hints;
    CWnd::SetModalHook([&hints](CWnd& shown) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
            hints.push_back(hint->m_strMessage.GetString());
            hint->EndDialog(IDOK);
        }
    });

    // The export menu: nothing ticked greys the quick export and says how it works. The window
    // opened quiet, as a batch start does; from here the user works it.
    g_bBatchCommand = false;
    g_bSuppressAssistantMessages = false;
    std::vector<std::string> menu;
    CMenu::SetTrackHook([&](const CMenu& popup) {
        menu = LcMenuLines(popup);
        return 0u;
    });
    window->OnExportMenu();
    CMenu::SetTrackHook(nullptr);
    EXPECT_EQ(menu, (std::vector<std::string>{
                        "&Export orders with Current view", "Add current view to Quick e&xport list", "-",
                        "Export selected orders with following Quick Export views (grey)", "Lines (grey)"}));
    EXPECT_EQ(hints, std::vector<std::string>{"You can export any selected orders to any view"});
    window->OnQuickExport(OrderListExport::kQuickExportFirst + 1);
    EXPECT_EQ(hints.back(), "You should select (tick) orders before exporting");
    EXPECT_FALSE(std::filesystem::exists(Path("lines.csv")));

    // Orders 5 (three lines) and 8 (two) go out on the line view's rows.
    TickOrders({5, 8});
    vqtest::ScriptedMessageBoxes told;
    CMenu::SetTrackHook([&](const CMenu& popup) {
        menu = LcMenuLines(popup);
        return OrderListExport::kQuickExportFirst + 1;
    });
    window->OnExportMenu();
    CMenu::SetTrackHook(nullptr);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(menu.back(), "Lines");
    EXPECT_EQ(LcFile(Path("lines.csv")), LcFile(std::string(kLcFixtures) + "/quick-lines.csv"));
    ASSERT_FALSE(told.Shown().empty());
    EXPECT_EQ(told.Shown().back().text, "The 2 selected orders were exported to " + Path("lines.csv"));

    // Back on the order view with its rows and ticks, the filter flags and the batch flags as they were.
    EXPECT_EQ(list.m_nCurrentView, 0);
    EXPECT_EQ(window->m_cbView.GetCurSel(), 0);
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    EXPECT_EQ(TickedOrders(), (std::vector<long>{5, 8}));
    EXPECT_TRUE(list.m_ViewRecords[0].ViewStoreFilter);
    EXPECT_TRUE(list.m_ViewRecords[1].ViewStoreFilter);
    EXPECT_FALSE(g_bBatchCommand);
    EXPECT_FALSE(g_bBatchExport);
    EXPECT_FALSE(window->IsQuickExportBusy());
    EXPECT_EQ(orders->GetOrderIdsToProcess(), "");

    // A view beyond the fiftieth has its command too.
    list.m_nNumViews = 60;
    for (int view = 2; view < 60; ++view)
        list.m_arrViewNames.Add(("Late " + std::to_string(view)).c_str());
    list.m_ViewRecords[59] = list.m_ViewRecords[1];
    list.m_ViewRecords[59].ExportFile = Path("late.csv").c_str();
    list.m_arrViewFields[0]->m_nViewOrder[59] = 1;
    window->PostCommand(static_cast<int>(OrderListExport::kQuickExportFirst + 59));
    vqtest::ProcessPendingEvents();
    EXPECT_TRUE(std::filesystem::exists(Path("late.csv")));
}

TEST_F(OrderListWndSiteCommandsTest, DeleteAsksThenMarksTheTickedOrdersAndTheirRowsUndeleteAndPurge) {
    OpenWindowOnOrdersView();
    auto rowOf = [this](long order) {
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->GetRowData(row)->m_nOrderSeq == order)
                return row;
        return -1;
    };
    auto press = [this](int clickedRow) {
        orders->GetControls().nClickedItem = clickedRow;
        window->PostCommand(IDC_ORDERS_DELETE);
        vqtest::ProcessPendingEvents();
    };
    auto deletedOrders = [this] {
        return std::string(
            Value("SELECT group_concat(nOrderSeq, ' ') FROM (SELECT nOrderSeq FROM TOrder WHERE nState = 1 "
                  "ORDER BY nOrderSeq)")
                .GetString());
    };
    const std::string lines = Value("SELECT COUNT(*) FROM TOrderLine").GetString();

    // "No" changes nothing; "Yes" marks the two ticked orders and the refill shows them as deleted.
    TickOrders({3, 5});
    boxes.Answer(IDNO);
    press(rowOf(3));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure you want to delete the selected orders?");
    EXPECT_EQ(deletedOrders(), "");
    boxes.Answer(IDYES);
    press(rowOf(3));
    EXPECT_EQ(deletedOrders(), "3 5");
    ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders) << "deleted orders stay listed";
    for (int row = 0; row < window->GetRowCount(); ++row) {
        const long order = window->GetRowData(row)->m_nOrderSeq;
        EXPECT_EQ(window->GetRowData(row)->m_nImage, order == 3 || order == 5 ? 2
                                                     : order % 2 == 0         ? 1
                                                                              : 0)
            << order;
    }

    // The list shows what the display options ask for: the newest one of the deleted orders.
    COrderListSettings display = orders->GetListSettings();
    display.nDisplayDeletedOptions = 2;
    display.bShowTopOrdersOn = true;
    display.nShowTopOrders = 1;
    orders->SetListSettings(display);
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();
    ASSERT_EQ(window->GetRowCount(), 1);
    EXPECT_EQ(window->GetRowData(0)->m_nOrderSeq, 5);
    display.bShowTopOrdersOn = false;
    orders->SetListSettings(display);
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetRowCount(), 2);

    // Clicked on a deleted order's row, the command undeletes the ticked ones.
    orders->UntickAllOrders();
    TickOrders({3});
    boxes.Answer(IDYES);
    press(rowOf(3));
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure you want to undelete the selected orders?");
    EXPECT_EQ(deletedOrders(), "5");
    EXPECT_EQ(window->GetRowCount(), 1);
    display.nDisplayDeletedOptions = 1;
    orders->SetListSettings(display);
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();

    // With the purge on, deleting removes every deleted order with its lines.
    COrderOtherSettings other = orders->GetOtherSettings();
    other.bOtherAutoPurgeOrders = true;
    orders->SetOtherSettings(other);
    orders->UntickAllOrders();
    TickOrders({7});
    boxes.Answer(IDYES);
    press(rowOf(7));
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders - 2);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrderLine WHERE nOrderSeq IN (5, 7)"), "0");
    EXPECT_LT(atol(Value("SELECT COUNT(*) FROM TOrderLine")), atol(lines.c_str()));
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders - 2);
    EXPECT_EQ(boxes.Shown().size(), 4u);

    // Nothing ticked: no question.
    orders->UntickAllOrders();
    press(0);
    EXPECT_EQ(boxes.Shown().size(), 4u);
}

} // namespace
