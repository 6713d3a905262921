#pragma once
// A click on an order-list row as the list reports it to the order window.
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/Notify.h"
#include "support/UiTestSupport.h"

namespace vqtest {

inline void NotifyOrderListCell(CWendleOrdersWnd& window, UINT code, int row, int column) {
    CNotify click;
    click.id = IDC_ORDER_LIST;
    click.code = code;
    click.item = row;
    click.subItem = column;
    window.Notify(click);
}

// `code` NM_CLICK or NM_DBLCLK; what the click posts (the count line, the buttons) is run too.
inline void NotifyOrderListRow(CWendleOrdersWnd& window, UINT code, int row) {
    NotifyOrderListCell(window, code, row, 0);
    ProcessPendingEvents();
}

// A right-click on the cell, its menu answered by `choose` (a command, 0 for none); what the
// choice posts is run once the menu is gone.
inline void RightClickOrderListCell(CWendleOrdersWnd& window, int row, int column,
                                    const CMenu::TrackHook& choose) {
    CMenu::SetTrackHook(choose);
    NotifyOrderListCell(window, NM_RCLICK, row, column);
    CMenu::SetTrackHook(nullptr);
    ProcessPendingEvents();
}

} // namespace vqtest
