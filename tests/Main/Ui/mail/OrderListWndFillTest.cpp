// The order-list window's own list over fifty real orders: the fill for each view and filter, the
// columns and their sort, the criteria controls, the count line and the info bar's notices.
#include "OrderListWindowSite.h"

#include "Common/Orders/ViewField.h"

#include <gtest/gtest.h>

namespace {

class OrderListWndFillTest : public vqtest::OrderListWindowSite {};

TEST_F(OrderListWndFillTest, TheSiteHoldsFiftyOrdersAndTwoViews) {
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders);
    EXPECT_EQ(atol(Value("SELECT COUNT(*) FROM TOrderLine")), 80);
    const CBaseWendleOrders& list = orders->GetOrderList();
    ASSERT_EQ(list.m_nNumViews, 2);
    EXPECT_EQ(list.m_arrViewNames[0], "Orders");
    EXPECT_EQ(list.m_arrViewNames[1], "Lines");
    EXPECT_EQ(orders->GetColours().size(), 4u);
    OpenWindow();
    EXPECT_TRUE(window->GetSafeHwnd());
}

} // namespace
