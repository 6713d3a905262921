#pragma once
// A click on an order-list row as the list reports it to the order window.
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Platform/Ui/Notify.h"
#include "support/UiTestSupport.h"

namespace vqtest {

// `code` NM_CLICK or NM_DBLCLK; what the click posts (the count line, the buttons) is run too.
inline void NotifyOrderListRow(CWendleOrdersWnd& window, UINT code, int row) {
    CNotify click;
    click.id = IDC_ORDER_LIST;
    click.code = code;
    click.item = row;
    click.subItem = 0;
    window.Notify(click);
    ProcessPendingEvents();
}

} // namespace vqtest
