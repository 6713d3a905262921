// The order-list window's list as the user works it: the click steps, the rows' state changes, the
// grid and row images, the advanced filtering box and the messages from users at other PCs.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/UserMessageDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/WinUser.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr char kListTitle[] = "Fennick Order Processing Error";
constexpr int kRowImageSize = 16;

QPixmap RowImage(QStyle* style, QStyle::StandardPixmap icon) {
    if (!style)
        return QPixmap(kRowImageSize, kRowImageSize);
    return style->standardIcon(icon).pixmap(kRowImageSize, kRowImageSize);
}

QPixmap BlankRowImage() {
    QPixmap blank(kRowImageSize, kRowImageSize);
    blank.fill(Qt::transparent);
    return blank;
}

} // namespace

// A press in the list starts a new click; a release off the rows is a click on no row, which the
// list itself does not report.
class CWendleOrdersWnd::ListEvents : public QObject {
public:
    explicit ListEvents(CWendleOrdersWnd& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QTreeWidget* list = m_window.m_OrderList.GetTreeWidget();
        if (!list || watched != list->viewport())
            return false;
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            m_window.m_nTickToggled = -1;
        else if (!list->indexAt(mouse->position().toPoint()).isValid())
            // After the list has taken the release: it drops its selection then.
            QMetaObject::invokeMethod(
                this, [this] { m_window.OnListClick(-1, -1, false); }, Qt::QueuedConnection);
        return false;
    }

private:
    CWendleOrdersWnd& m_window;
};

void CWendleOrdersWnd::BindList() {
    // A click on a tick first changes the tick, then reports the click.
    On(NM_CLICK, IDC_ORDER_LIST, [this](const CNotify& notify) {
        const bool onTick = notify.item >= 0 && notify.item == m_nTickToggled;
        m_nTickToggled = -1;
        OnListClick(notify.item, notify.subItem, onTick);
    });
    On(LVN_ITEMCHANGED, IDC_ORDER_LIST, [this](const CNotify& notify) { OnListItemChanged(notify); });
    On(BN_CLICKED, IDC_ORDERS_ADVANCED_FILTERING, [this] { OnAdvancedFilteringClick(); });
}

void CWendleOrdersWnd::SetUpListDisplay() {
    m_OrderList.SetExtendedStyle(m_OrderList.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES |
                                 LVS_EX_FULLROWSELECT);
    QWidget* list = m_OrderList.GetWidget();
    QStyle* style = list ? list->style() : nullptr;
    m_RowImages.DeleteImageList();
    m_RowImages.Create(kRowImageSize, kRowImageSize);
    m_RowImages.Add(BlankRowImage());
    // Not a tick: the row's tick box stands beside it.
    m_RowImages.Add(RowImage(style, QStyle::SP_ArrowForward));
    m_RowImages.Add(RowImage(style, QStyle::SP_TrashIcon));
    m_OrderList.SetImageList(&m_RowImages, LVSIL_SMALL);
    if (QTreeWidget* tree = m_OrderList.GetTreeWidget()) {
        m_pListEvents = std::make_unique<ListEvents>(*this);
        tree->viewport()->installEventFilter(m_pListEvents.get());
    }
}

void CWendleOrdersWnd::OnListItemChanged(const CNotify& notify) {
    if ((notify.oldState ^ notify.newState) & LVIS_STATEIMAGEMASK) {
        const bool ticked = (notify.newState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        // The object counts the ticked rows; the program's own ticks reach it directly.
        m_orders.GetOrderList().SetCheck(notify.item, ticked);
        if (!m_bListClickBusy && !m_orders.IsIgnoringListNotify())
            m_nTickToggled = notify.item;
    }
    m_orders.OnListItemChanged(notify.item, (notify.newState & (LVIS_SELECTED | LVIS_FOCUSED)) ==
                                                (LVIS_SELECTED | LVIS_FOCUSED));
}

void CWendleOrdersWnd::OnListClick(int item, int subItem, bool onTick) {
    if (m_bListClickBusy)
        return;
    m_bListClickBusy = true;
    RunReported(kListTitle, [&] {
        const bool onRow = item >= 0 && item < m_OrderList.GetItemCount();
        COrderListControls& controls = m_orders.GetControls();
        controls.nClickedItem = onRow ? item : -1;
        controls.nClickedSubItem = onRow ? subItem : -1;
        if (onRow) {
            m_OrderList.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            if (onTick) {
                // The rows left are no click: the clicked row stays the clicked one.
                const bool wasIgnoring = m_orders.IsIgnoringListNotify();
                m_orders.SetIgnoreListNotify(true);
                for (int row = m_OrderList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
                     row = m_OrderList.GetNextItem(row, LVNI_SELECTED))
                    if (row != item)
                        m_OrderList.SetItemState(row, 0, LVIS_SELECTED);
                m_orders.SetIgnoreListNotify(wasIgnoring);
            } else if (m_orders.GetListSettings().bSetCheckWhenSelect) {
                const bool tick = !IsRowTicked(item);
                SetRowTicked(item, tick);
                PostCommand(tick ? ID_ORDERS_CHECK_SELECTED : ID_ORDERS_UNCHECK_SELECTED);
            }
        }
        PostCommand(ID_ORDERS_UPDATE_COUNT);
    });
    m_bListClickBusy = false;
}

void CWendleOrdersWnd::OnAdvancedFilteringClick() {
    RunReported(kListTitle, [&] {
        TakeDialogData();
        m_orders.UpdateActionButtons();
    });
}

void CWendleOrdersWnd::ShowUserMessage(const CString& notice) {
    RunReported(kListTitle, [&] {
        CUserMessageDlg message(GetDataFolder(&m_orders, true), notice, m_orders.GetPrivateNotices(), this);
        message.DoModal();
    });
}
