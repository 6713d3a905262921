// The order-list window's filter panel over fifty real orders: the value boxes by the filter
// field's type and criterion, the stored-filter and highlight controls, the count line after
// ticking all, the view's help link, the caption, and the controls and toolbar places without a
// command, which are not shown and leave no gap.
#include "OrderListWindowSite.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/orders/OrderListCriteria.h"
#include "support/WindowLayoutChecks.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The value boxes of the one-field filter.
constexpr int kFpValueBoxes[] = {IDC_ORDERS_FILTER_VALUE, IDC_ORDERS_VALUE_FROM, IDC_ORDERS_VALUE_TO,
                                 IDC_ORDERS_DATE_FROM1,   IDC_ORDERS_DATE_TO1,   IDC_ORDERS_DATE_FROM2,
                                 IDC_ORDERS_DATE_TO2};

// The controls whose commands the window does not have: the stored filters, the two date-range
// set-up buttons and "Remove Payment".
constexpr int kFpWithoutCommand[] = {IDC_ORDERS_USE_STORED_FILTERS, IDC_ORDERS_STORED_FILTER,
                                     IDC_ORDERS_SAVE_FILTER,        IDC_ORDERS_AMEND_FILTER,
                                     IDC_ORDERS_REMOVE_FILTER,      IDC_ORDERS_DATE_RANGES,
                                     IDC_ORDERS_DATE_RANGES2,       IDC_ORDERS_REMOVE_PAYMENT};

class OrderListWndFilterPanelTest : public vqtest::OrderListWindowSite {
protected:
    void OpenOnOrders() {
        orders->GetOrderList().m_nCurrentView = 0;
        OpenWindow();
    }
    bool Shown(int id) const { return !window->GetDlgItem(id)->GetWidget()->isHidden(); }
    bool Enabled(int id) const { return window->GetDlgItem(id)->GetWidget()->isEnabled(); }
    std::set<int> ShownValueBoxes() const {
        std::set<int> shown;
        for (int id : kFpValueBoxes)
            if (Shown(id))
                shown.insert(id);
        return shown;
    }
    static void SelectText(CComboBox& combo, const char* text) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetLBText(i) == text) {
                combo.SetCurSel(i);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    static void SelectCode(CComboBox& combo, long code) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (static_cast<long>(combo.GetItemData(i)) == code) {
                combo.SetCurSel(i);
                return;
            }
        ADD_FAILURE() << "no entry with " << code;
    }
    // The user's choices, each through the window's own notice.
    void Choose(int id, CComboBox& combo, const char* text) {
        SelectText(combo, text);
        CNotify change;
        change.id = id;
        change.code = CBN_SELCHANGE;
        window->Notify(change);
    }
    void SetAdvancedFiltering(bool on) {
        if ((orders->GetControls().bUseAdvancedFiltering != 0) != on)
            vqtest::Click(*window, IDC_ORDERS_ADVANCED_FILTERING);
        ASSERT_EQ(orders->GetControls().bUseAdvancedFiltering != 0, on);
    }
    std::string CountLine() const { return window->GetDlgItemText(IDC_ORDERS_COUNT).GetString(); }
};

TEST_F(OrderListWndFilterPanelTest, TheValueBoxesFollowTheFieldsTypeAndCriterion) {
    OpenOnOrders();
    const std::set<int> text = {IDC_ORDERS_FILTER_VALUE};
    const std::set<int> number = {IDC_ORDERS_VALUE_FROM};
    const std::set<int> between = {IDC_ORDERS_VALUE_FROM, IDC_ORDERS_VALUE_TO};
    const std::set<int> from = {IDC_ORDERS_DATE_FROM1};
    const std::set<int> range = {IDC_ORDERS_DATE_FROM1, IDC_ORDERS_DATE_TO1};
    const std::set<int> none;
    struct Case {
        const char* field;
        const char* criterion; // nullptr: the field's own
        const char* dateChoice;
        std::set<int> shown;
    };
    const Case cases[] = {
        {"  ", nullptr, "Ignore", text},
        {"Sales No", "Containing", "Ignore", text},
        {"Invoice Name", "Is one of", "Ignore", text},
        {"Payment Status", "Equals", "Ignore", text},
        // "Order No" is filter type 3, "Grand Total" 15.
        {"Order No", "Equals", "Ignore", number},
        {"Order No", "Less than", "Ignore", number},
        {"Order No", "Greater than", "Ignore", number},
        {"Order No", "Greater than or equal to", "Ignore", number},
        // The fifth entry of the list, which is not "Between".
        {"Order No", "Less than or equal to", "Ignore", number},
        {"Order No", "Between", "Ignore", between},
        {"Grand Total", "Between", "Ignore", between},
        {"Grand Total", "Greater than", "Ignore", number},
        {"Checkout Date", "Today", "Ignore", none},
        {"Checkout Date", "Yesterday", "Ignore", none},
        {"Checkout Date", "On or before", "Ignore", from},
        {"Checkout Date", "On or after", "Ignore", from},
        {"Checkout Date", "On or between", "Ignore", range},
        {"Checkout Date", "Equals", "Ignore", from},
        {"Checkout Date", "This Week", "Ignore", none},
        {"Checkout Date", "Last Year", "Ignore", none},
        // The date choice bounds its own choices with the same pair of boxes.
        {"Sales No",
         "Containing",
         "On or between",
         {IDC_ORDERS_FILTER_VALUE, IDC_ORDERS_DATE_FROM1, IDC_ORDERS_DATE_TO1}},
        {"Order No", "Equals", "On or after", {IDC_ORDERS_VALUE_FROM, IDC_ORDERS_DATE_FROM1}},
        {"Checkout Date", "Today", "Equals", from},
        {"Checkout Date", "On or before", "On or between", range},
        {"Checkout Date", "This Month", "Last Month", none},
    };
    SetAdvancedFiltering(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.criterion ? c.criterion : "") + " / " + c.dateChoice);
        Choose(IDC_ORDERS_DATE_CHOICE, window->m_cbDateChoice, c.dateChoice);
        Choose(IDC_ORDERS_FILTER_FIELD, window->m_cbFilterField, c.field);
        if (c.criterion)
            Choose(IDC_ORDERS_FILTER_CRITERIA, window->m_cbFilterCriteria, c.criterion);
        EXPECT_EQ(ShownValueBoxes(), c.shown);
    }

    // Without advanced filtering every box stays where it is, whatever the field; ticked again, the
    // boxes follow the field chosen meanwhile.
    SetAdvancedFiltering(false);
    EXPECT_EQ(ShownValueBoxes(), std::set<int>(std::begin(kFpValueBoxes), std::end(kFpValueBoxes)));
    Choose(IDC_ORDERS_DATE_CHOICE, window->m_cbDateChoice, "Ignore");
    Choose(IDC_ORDERS_FILTER_FIELD, window->m_cbFilterField, "Grand Total");
    Choose(IDC_ORDERS_FILTER_CRITERIA, window->m_cbFilterCriteria, "Between");
    EXPECT_EQ(ShownValueBoxes().size(), std::size(kFpValueBoxes));
    SetAdvancedFiltering(true);
    EXPECT_EQ(ShownValueBoxes(), between);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_F(OrderListWndFilterPanelTest, TheStoredFilterAndListFilterControlsFollowTheirStates) {
    OpenOnOrders();
    const int listFilters[] = {IDC_ORDERS_HIGHLIGHT_FILTER, IDC_ORDERS_DATE_CHOICE, IDC_ORDERS_SHOP_FILTER,
                               IDC_ORDERS_DATE_RANGES2, IDC_ORDERS_RECORD_TYPE};
    struct Case {
        const char* what;
        bool useStored;
        bool advanced;
        long stored;
        // 1391, 1081, 1808 and 1810 enabled; the list filters enabled.
        bool useBox, list, save, removeEnabled, listFilters;
    };
    const Case cases[] = {
        {"none stored, not in use", false, false, 0, false, false, true, false, true},
        {"three stored, not in use", false, false, 3, true, false, true, true, true},
        {"three stored, in use", true, false, 3, true, true, false, true, false},
        {"24 stored, not in use", false, false, 24, true, false, true, true, true},
        {"25 stored: no more can be saved", false, false, 25, true, false, false, true, true},
        {"in use but advanced filtering on", true, true, 3, true, false, true, true, true},
        // Ticked with none stored: nothing to filter with, so the list filters stay usable.
        {"ticked with none stored", true, false, 0, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orders->SetStoredFilterCount(c.stored);
        orders->GetControls().bUseStoredFilters = c.useStored;
        orders->GetControls().bUseAdvancedFiltering = c.advanced;
        window->UpdateData(FALSE);
        orders->UpdateActionButtons();
        EXPECT_EQ(Enabled(IDC_ORDERS_USE_STORED_FILTERS), c.useBox);
        EXPECT_EQ(Enabled(IDC_ORDERS_STORED_FILTER), c.list);
        EXPECT_EQ(Enabled(IDC_ORDERS_SAVE_FILTER), c.save);
        EXPECT_EQ(Enabled(IDC_ORDERS_REMOVE_FILTER), c.removeEnabled);
        // Nothing here stores or loads filters: whatever their state, their controls stay hidden.
        for (int id : kFpWithoutCommand)
            EXPECT_FALSE(Shown(id)) << id;
        for (int id : listFilters)
            EXPECT_EQ(Enabled(id), c.listFilters) << id;
        for (int id : {IDC_ORDERS_HIGHLIGHT_FILTER, IDC_ORDERS_EXPORT_SETTINGS})
            EXPECT_TRUE(Shown(id)) << id;
    }
}

TEST_F(OrderListWndFilterPanelTest, TheHighlightColoursButtonNeedsItsFeature) {
    for (const bool feature : {true, false}) {
        SCOPED_TRACE(feature);
        vqtest::ChangeFeatures(*orders, feature ? 7307198 | 0x4000 : 7307198 & ~0x4000, 11);
        OpenOnOrders();
        EXPECT_EQ(Shown(IDC_ORDERS_HIGHLIGHT_COLOURS), feature);
        EXPECT_TRUE(Shown(IDC_ORDERS_HIGHLIGHT_FILTER));
        EXPECT_TRUE(Shown(IDC_ORDERS_EXPORT_SETTINGS));
        window->DestroyWindow();
        window.reset();
    }
}

TEST_F(OrderListWndFilterPanelTest, TickingAllOrNoneRewritesTheCountLine) {
    OpenOnOrders();
    CComboBox& types = window->m_cbRecordType;
    SelectCode(types, kRecordsAll);
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();
    ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    ASSERT_EQ(CountLine(), " 50 Orders  : 0 selected");

    vqtest::Click(*window, IDC_ORDERS_TICK_ALL);
    EXPECT_EQ(CountLine(), " 50 Orders  : 50 selected");
    vqtest::Click(*window, IDC_ORDERS_TICK_ALL);
    EXPECT_EQ(CountLine(), " 50 Orders  : 0 selected");

    // Ctrl+A in the list ticks every row too.
    QWidget* list = window->GetDlgItem(IDC_ORDER_LIST)->GetWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(list, &press);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), vqtest::kOrderListSiteOrders);
    EXPECT_EQ(CountLine(), " 50 Orders  : 50 selected");
}

TEST_F(OrderListWndFilterPanelTest, TheRefreshShowsTheViewsHelpLinkOnlyWhenTheViewHasOne) {
    std::vector<ViewRecord>& records = orders->GetOrderList().m_ViewRecords;
    ASSERT_GE(records.size(), 2u);
    records[0].HelpLink = "https://help.example.com/views/orders.html";
    records[1].HelpLink = "";
    OpenOnOrders();
    ASSERT_NE(window->GetDlgItem(IDC_ORDERS_HELP_LINK), nullptr);
    // The fixture starts the window as a batch start, which fills the list without the refresh.
    EXPECT_FALSE(Shown(IDC_ORDERS_HELP_LINK));
    orders->RefreshOrderList(false, false, nullptr);
    EXPECT_TRUE(Shown(IDC_ORDERS_HELP_LINK));
    EXPECT_EQ(window->m_lnkWeb.GetLinkText(), "https://help.example.com/views/orders.html");
    EXPECT_EQ(window->m_lnkWeb.GetURL(), "https://help.example.com/views/orders.html");

    Choose(IDC_ORDERS_VIEW, window->m_cbView, kLinesView);
    vqtest::ProcessPendingEvents();
    EXPECT_FALSE(Shown(IDC_ORDERS_HELP_LINK));

    records[1].HelpLink = "Help/lines.html";
    orders->RefreshOrderList(false, false, nullptr);
    EXPECT_TRUE(Shown(IDC_ORDERS_HELP_LINK));
    EXPECT_EQ(window->m_lnkWeb.GetLinkText(), "Help/lines.html");
}

TEST_F(OrderListWndFilterPanelTest, TheCaptionNamesTheSite) {
    OpenOnOrders();
    EXPECT_EQ(window->GetWindowText(), "Fennick Order Processing - My Shop");
}

// The started window, shown as a user meets it, with every feature on: no control and no toolbar
// button without a command is visible, and the action row's working buttons still are.
TEST_F(OrderListWndFilterPanelTest, TheStartedWindowShowsNoControlWithoutACommand) {
    vqtest::ChangeFeatures(*orders, 0x7FFFFFFF, 0x7FFFFFFF);
    OpenOnOrders();
    window->GetWidget()->show();
    vqtest::ProcessPendingEvents();
    auto visible = [&](int id) { return window->GetDlgItem(id)->GetWidget()->isVisible(); };
    for (int id : kFpWithoutCommand)
        EXPECT_FALSE(visible(id)) << id;
    for (int id : {IDC_ORDERS_DELETE, IDC_ORDERS_MOVE, IDC_ORDERS_FORMAT_ADDRESSES,
                   IDC_ORDERS_ADVANCED_FILTERING, IDC_ORDERS_DATE_CHOICE, IDC_ORDERS_EXPORT_SETTINGS})
        EXPECT_TRUE(visible(id)) << id;

    // Stored filters counted and in use, as a settings file could leave them: still none is shown.
    orders->SetStoredFilterCount(3);
    orders->GetControls().bUseStoredFilters = 1;
    window->UpdateData(FALSE);
    orders->UpdateActionButtons();
    for (int id : kFpWithoutCommand)
        EXPECT_FALSE(visible(id)) << id;

    // Every toolbar button names its command in a picture and a tip.
    std::vector<int> commands;
    for (QAction* action : window->GetToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        commands.push_back(action->data().toInt());
        EXPECT_TRUE(action->isVisible());
        EXPECT_FALSE(action->toolTip().isEmpty()) << commands.back();
        EXPECT_FALSE(action->icon().isNull()) << commands.back();
    }
    EXPECT_EQ(commands, (std::vector<int>{ID_ORDERS_ADD_ORDER, ID_ORDERS_IMPORT_ORDERS, ID_ORDERS_EXPORT_MENU,
                                          ID_ORDERS_OPTIONS, ID_ORDERS_SETUP_FIELDS, ID_ORDERS_CUSTOMERS,
                                          ID_ORDERS_PRODUCT_MANAGER}));
}

// Every box and the view's help link shown: no two shown controls lie over each other, and where
// a control without a command stands, a shown control takes its place or its neighbours close up,
// leaving no gap it would fill, across (buttons of a row) or down (a row of its own).
TEST_F(OrderListWndFilterPanelTest, TheShownControlsLieApartAndCloseUpOverTheHiddenOnes) {
    vqtest::ChangeFeatures(*orders, 0x7FFFFFFF, 0x7FFFFFFF);
    orders->GetOrderList().m_ViewRecords[0].HelpLink = "Help/orders.html";
    OpenOnOrders();
    SetAdvancedFiltering(false);
    orders->RefreshOrderList(false, false, nullptr);
    window->GetWidget()->show();
    vqtest::ProcessPendingEvents();
    ASSERT_TRUE(window->GetDlgItem(IDC_ORDERS_HELP_LINK)->GetWidget()->isVisible());
    ASSERT_EQ(ShownValueBoxes().size(), std::size(kFpValueBoxes));

    std::vector<QWidget*> shown;
    for (QWidget* control : window->GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            shown.push_back(control);
    vqtest::ScreenshotFolder() = Path("screenshots");
    std::filesystem::create_directories(vqtest::ScreenshotFolder());
    vqtest::ExpectLayoutFits(window->GetWidget(), "order-list");

    for (int id : kFpWithoutCommand) {
        const QRect place = window->GetDlgItem(id)->GetWidget()->geometry();
        const QPoint centre = place.center();
        SCOPED_TRACE(std::to_string(id));
        if (std::any_of(shown.begin(), shown.end(),
                        [&](QWidget* control) { return control->geometry().contains(centre); }))
            continue;
        // The nearest shown controls on each side of its centre, in its row and in its column.
        int left = -1, right = -1, above = -1, below = -1;
        for (QWidget* control : shown) {
            const QRect at = control->geometry();
            if (at.top() <= centre.y() && at.bottom() >= centre.y()) {
                if (at.right() < centre.x())
                    left = std::max(left, at.right());
                else if (at.left() > centre.x() && (right < 0 || at.left() < right))
                    right = at.left();
            }
            if (at.left() <= centre.x() && at.right() >= centre.x()) {
                if (at.bottom() < centre.y())
                    above = std::max(above, at.bottom());
                else if (at.top() > centre.y() && (below < 0 || at.top() < below))
                    below = at.top();
            }
        }
        if (left >= 0 && right >= 0) {
            EXPECT_LT(right - left, place.width()) << "a gap across where it stands";
        }
        if (above >= 0 && below >= 0) {
            EXPECT_LT(below - above, place.height()) << "a gap down where it stands";
        }
    }
}

} // namespace
