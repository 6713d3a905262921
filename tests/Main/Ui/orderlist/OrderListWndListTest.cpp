// The order-list window's list as a user works it, over fifty real orders: the shipped rows' image
// and the unship it offers, the click steps, the keyboard and Enter, the grid, the options sheet's
// OK, and a message from another PC answered in its window.
#include "OrderListWindowSite.h"

#include "Common/Files/LockFile.h"
#include "Common/Files/MessageFile.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/UserMessageDlg.h"
#include "Main/Ui/mail/CustomerEmailDlg.h"
#include "Main/Ui/mail/EmailTemplatesPage.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderNoticeReader.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/ChildProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Messages from a user at another PC ("FRONTDESK"), posted by a second program: arguments the
// folder, then the addressee and the text of each.
VQ_CHILD(OrderListWndListPostsMessages) {
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        CMessageFile notices("LPMBK", 30, 20);
        const CString text = FormatUserMessage(args[i].c_str(), "FRONTDESK", args[i + 1].c_str());
        if (notices.ReplaceNotices(args.at(0).c_str(), [&](const std::vector<CString>&, std::vector<bool>&) {
                return std::optional<CString>(text);
            }) != CLockFile::kSyncDone)
            return 1;
    }
    return 0;
}

// The sender's PC reading its messages: exits 0 when the only one is the expected reply from the
// addressee. Arguments the folder, the addressee and the reply.
VQ_CHILD(OrderListWndListReadsReply) {
    const std::vector<OrderNotices::UserMessage> messages =
        OrderNotices::TakeUserMessages(args.at(0).c_str(), "FRONTDESK");
    return messages.size() == 1 && messages[0].strSender == args.at(1).c_str() &&
                   messages[0].strText == args.at(2).c_str()
               ? 0
               : 1;
}

class OrderListWndListTest : public vqtest::OrderListWindowSite {
protected:
    void TearDown() override {
        g_bOrderUpdateIdle = true;
        g_nMsgDelayWait = 10;
        OrderListWindowSite::TearDown();
    }

    // The window listing every order, one row each in order number order (row r: order r + 1).
    void OpenOnAllOrders() {
        orders->GetOrderList().m_nCurrentView = 0;
        OpenWindow();
        CComboBox& types = window->m_cbRecordType;
        for (int i = 0; i < types.GetCount(); ++i)
            if (static_cast<long>(types.GetItemData(i)) == kRecordsAll)
                types.SetCurSel(i);
        window->m_cbShopFilter.SetCurSel(0);
        window->m_cbDateChoice.SetCurSel(0);
        orders->RefreshOrderList(false, false, nullptr);
        vqtest::ProcessPendingEvents();
        ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    }
    QTreeWidget& Tree() const { return *window->m_OrderList.GetTreeWidget(); }
    QWidget& Viewport() const { return *Tree().viewport(); }

    void Mouse(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint global = Viewport().mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&Viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(&Viewport(), &release);
        vqtest::ProcessPendingEvents();
    }
    // The middle of a row's second column: on the row, off its tick.
    QPoint OnRow(int row) const {
        QTreeWidgetItem* item = Tree().topLevelItem(row);
        Tree().scrollToItem(item);
        const QRect cell = Tree().visualRect(Tree().model()->index(row, 1));
        return cell.center();
    }
    // The middle of a row's tick box, where the list's own drawing puts it.
    QPoint OnTick(int row) const {
        QTreeWidgetItem* item = Tree().topLevelItem(row);
        Tree().scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(&Tree());
        option.rect = Tree().visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text(0);
        if (!item->icon(0).isNull()) {
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.icon = item->icon(0);
            option.decorationSize = Tree().iconSize().isValid() ? Tree().iconSize() : QSize(16, 16);
        }
        return Tree()
            .style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &Tree())
            .center();
    }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&Tree(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&Tree(), &release);
        vqtest::ProcessPendingEvents();
    }
    std::set<int> SelectedRows() const {
        std::set<int> rows;
        for (int row = window->m_OrderList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = window->m_OrderList.GetNextItem(row, LVNI_SELECTED))
            rows.insert(row);
        return rows;
    }
    std::set<int> TickedRows() const {
        std::set<int> rows;
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->IsRowTicked(row))
                rows.insert(row);
        return rows;
    }
    bool Hidden(int id) const { return window->GetDlgItem(id)->GetWidget()->isHidden(); }
    void SetCheckWhenSelect(bool on) {
        COrderListSettings settings = orders->GetListSettings();
        settings.bSetCheckWhenSelect = on;
        orders->SetListSettings(settings);
    }
    std::string Shipped(long order) {
        CString sql;
        sql.Format(
            "select nShippedStatus || '|' || sDispatchDate || '|' || (select group_concat(nShipped) from "
            "TOrderLine where nOrderSeq = %ld) from TOrder where nOrderSeq = %ld",
            order, order);
        return Value(sql).str();
    }
};

TEST_F(OrderListWndListTest, AShippedRowShowsImageOneAndTheShipButtonUnshipsIt) {
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq = 5");
    Exec("UPDATE TOrderLine SET nShipped = nQty WHERE nOrderSeq IN (2, 4)");
    OpenOnAllOrders();
    for (int row = 0; row < window->GetRowCount(); ++row) {
        const long order = window->GetRowData(row)->m_nOrderSeq;
        EXPECT_EQ(window->GetRowData(row)->m_nImage, order == 5 ? 2 : order % 2 == 0 ? 1 : 0) << order;
        // The row shows its picture; the blank one for a row that has none.
        EXPECT_EQ(Tree().topLevelItem(row)->icon(0).isNull(), false) << order;
    }

    // Order 4 (row 3) is shipped: ticked and clicked, the button offers to unship it, without a date.
    Mouse(OnTick(3));
    ASSERT_EQ(TickedRows(), std::set<int>{3});
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_SHIP), "Unshi&p Orders");
    EXPECT_TRUE(window->GetDlgItem(IDC_ORDERS_SHIP)->IsWindowEnabled());
    EXPECT_TRUE(Hidden(IDC_ORDERS_SHIP_DATE));
    ASSERT_EQ(Shipped(4), "1|" + vqtest::SeededOrder(4).sCheckoutDate + "|1,2");
    vqtest::Click(*window, IDC_ORDERS_SHIP);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(Shipped(4), "0||0,0");
    EXPECT_EQ(Shipped(2), "1|" + vqtest::SeededOrder(2).sCheckoutDate + "|1") << "only the ticked order";

    // Refilled, its row is no longer a shipped order's and is still ticked: the button ships again,
    // on a date.
    EXPECT_EQ(window->GetRowData(3)->m_nImage, 0);
    EXPECT_EQ(TickedRows(), std::set<int>{3});
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_SHIP), "&Ship Orders");
    EXPECT_FALSE(Hidden(IDC_ORDERS_SHIP_DATE));
    // A deleted row offers the undelete.
    Mouse(OnRow(4));
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_DELETE), "Un&Delete Orders");

    // The advanced filtering box reaches the object as it is clicked.
    for (const long expected : {1L, 0L}) {
        vqtest::Click(*window, IDC_ORDERS_ADVANCED_FILTERING);
        EXPECT_EQ(orders->GetControls().bUseAdvancedFiltering, expected);
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Each click: the clicked row becomes the clicked, selected and focused one; on its tick the other
// selected rows lose their selection; on the row with "SetCheckWhenSelect" its tick turns and the
// selected rows follow it; off the rows nothing is clicked. The count line follows every click.
TEST_F(OrderListWndListTest, TheClickStepsForTheTickTheRowAndOffTheRows) {
    OpenOnAllOrders();
    // Off the rows needs room under them: five rows of the fifty.
    std::vector<CListRowData> firstFive;
    for (int row = 0; row < 5; ++row)
        firstFive.push_back(*window->GetRowData(row));
    window->DeleteAllRows();
    for (const CListRowData& row : firstFive)
        window->AddRow(std::make_unique<CListRowData>(row));
    const QPoint offRows(OnRow(4).x(), Tree().visualItemRect(Tree().topLevelItem(4)).bottom() + 40);
    ASSERT_FALSE(Tree().indexAt(offRows).isValid());

    enum Where { kTick, kRow, kCtrlRow, kOff };
    struct Case {
        const char* what;
        bool checkWhenSelect;
        std::set<int> tickedBefore;
        Where where;
        int row;
        long clicked;
        std::set<int> selected;
        std::set<int> ticked;
    };
    // Before each click row 1 is clicked alone; a Ctrl click adds the row to the selection.
    const Case cases[] = {
        {"tick, option off", false, {}, kTick, 3, 3, {3}, {3}},
        {"tick again unticks", false, {3}, kTick, 3, 3, {3}, {}},
        {"tick, option on: the tick alone turns", true, {}, kTick, 2, 2, {2}, {2}},
        {"row, option off", false, {}, kRow, 2, 2, {2}, {}},
        {"row, option on ticks it", true, {}, kRow, 2, 2, {2}, {2}},
        {"row, option on unticks it", true, {2, 4}, kRow, 2, 2, {2}, {4}},
        {"ctrl row, option on: the selected rows follow", true, {}, kCtrlRow, 3, 3, {1, 3}, {1, 3}},
        {"ctrl row, option on: and unticked", true, {1, 3}, kCtrlRow, 3, 3, {1, 3}, {}},
        {"off the rows", true, {0}, kOff, -1, -1, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCheckWhenSelect(false);
        orders->UntickAllOrders();
        Mouse(OnRow(1));
        for (int row : c.tickedBefore)
            window->SetRowTicked(row, true);
        SetCheckWhenSelect(c.checkWhenSelect);
        window->SetDlgItemText(IDC_ORDERS_COUNT, "");
        switch (c.where) {
        case kTick:
            Mouse(OnTick(c.row));
            break;
        case kRow:
            Mouse(OnRow(c.row));
            break;
        case kCtrlRow:
            Mouse(OnRow(c.row), Qt::ControlModifier);
            break;
        case kOff:
            Mouse(offRows);
            break;
        }
        EXPECT_EQ(orders->GetControls().nClickedItem, c.clicked);
        EXPECT_EQ(SelectedRows(), c.selected);
        if (c.clicked >= 0) {
            EXPECT_EQ(window->m_OrderList.GetNextItem(-1, LVNI_FOCUSED), c.row);
        }
        EXPECT_EQ(TickedRows(), c.ticked);
        EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), static_cast<long>(c.ticked.size()));
        CString count;
        count.Format(" 5 Orders  : %ld selected", static_cast<long>(c.ticked.size()));
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COUNT), count);
    }
}

// Rows reached with the arrow keys become the clicked row and the buttons follow them; Enter opens
// the row reached, not the one clicked last.
TEST_F(OrderListWndListTest, KeyboardMovesMakeTheRowReachedTheOneEnterOpens) {
    OpenOnAllOrders();
    Mouse(OnRow(0));
    Tree().setFocus();
    struct Step {
        int key;
        long row;
        const char* ship;
        const char* paid;
    };
    // Order n is shipped when even, paid when a multiple of 3.
    const Step steps[] = {
        {Qt::Key_Down, 1, "Unshi&p Orders", "&Mark as Paid"},
        {Qt::Key_Down, 2, "&Ship Orders", "&Mark as UnPaid"},
        {Qt::Key_Down, 3, "Unshi&p Orders", "&Mark as Paid"},
        {Qt::Key_Up, 2, "&Ship Orders", "&Mark as UnPaid"},
        {Qt::Key_Up, 1, "Unshi&p Orders", "&Mark as Paid"},
        {Qt::Key_End, 49, "Unshi&p Orders", "&Mark as Paid"},
        {Qt::Key_Up, 48, "&Ship Orders", "&Mark as Paid"},
    };
    for (const Step& step : steps) {
        Key(step.key);
        SCOPED_TRACE(step.row);
        EXPECT_EQ(orders->GetControls().nClickedItem, step.row);
        EXPECT_EQ(SelectedRows(), std::set<int>{static_cast<int>(step.row)});
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_SHIP), step.ship);
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_PAID), step.paid);
    }

    std::vector<long> opened;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (dynamic_cast<COrderDetailsSheet*>(&dialog)) {
            const CListRowData* row =
                window->GetRowData(static_cast<int>(orders->GetControls().nClickedItem));
            opened.push_back(row ? row->m_nOrderSeq : -1);
        }
        dialog.EndModalLoop(IDCANCEL);
    });
    Key(Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<long>{49});
    Key(Qt::Key_Up);
    Key(Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<long>{49, 48}));
    CWnd::SetModalHook(nullptr);

    // While the program changes the list itself, its row changes are nobody's click.
    orders->SetIgnoreListNotify(true);
    Key(Qt::Key_Up);
    orders->SetIgnoreListNotify(false);
    EXPECT_EQ(orders->GetControls().nClickedItem, 47);
    orders->RefreshOrderList(false, false, nullptr);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(orders->GetControls().nClickedItem, 47) << "a refill moves no click";
}

TEST_F(OrderListWndListTest, TheListDrawsGridLinesBetweenItsCells) {
    OpenOnAllOrders();
    EXPECT_TRUE(window->m_OrderList.GetExtendedStyle() & LVS_EX_GRIDLINES);
    Tree().resize(900, 400);
    vqtest::ProcessPendingEvents();
    const QRgb grid = Tree().palette().color(QPalette::Mid).rgb();
    // Row 5's second cell: its bottom edge and its right edge, in the grid colour or not.
    auto gridShare = [&] {
        Tree().scrollToTop();
        const QRect cell = Tree().visualRect(Tree().model()->index(5, 1));
        const QImage picture = Viewport().grab().toImage();
        int along = 0, down = 0, width = 0, height = 0;
        for (int x = cell.left() + 2; x < cell.right() - 2; ++x, ++width)
            along += picture.pixel(x, cell.bottom()) == grid;
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y, ++height)
            down += picture.pixel(cell.right(), y) == grid;
        return std::make_pair(along * 100 / std::max(1, width), down * 100 / std::max(1, height));
    };
    const auto withGrid = gridShare();
    EXPECT_EQ(withGrid.first, 100);
    EXPECT_EQ(withGrid.second, 100);
    window->m_OrderList.SetExtendedStyle(window->m_OrderList.GetExtendedStyle() & ~LVS_EX_GRIDLINES);
    const auto without = gridShare();
    EXPECT_EQ(without.first, 0);
    EXPECT_EQ(without.second, 0);
}

// OK on the options sheet lists the e-mail templates as the templates page left them and puts a
// changed list font on the list at once; Cancel changes neither.
TEST_F(OrderListWndListTest, OptionsOkRefillsTheTemplateListAndPutsTheNewFontOnTheList) {
    OpenOnAllOrders();
    const int templates = window->m_cbEmailTemplate.GetCount();
    ASSERT_GT(templates, 0);
    const int fontBefore = Tree().font().pixelSize();
    ASSERT_NE(fontBefore, 23);
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        CWnd::SetModalHook([&](CWnd& shown) {
            if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
                hint->EndDialog(IDOK);
                return;
            }
            if (auto* added = dynamic_cast<CCustomerEmailDlg*>(&shown)) {
                added->m_sName = "Back in stock";
                added->m_sSubject = "Good news";
                added->EndDialog(IDOK);
                return;
            }
            auto& sheet = dynamic_cast<CPropertySheet&>(shown);
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                sheet.SetActivePage(i);
                CPropertyPage* page = sheet.GetActivePage();
                if (page->GetCaption() == "Display")
                    page->SetDlgItemText(IDC_DISPLAY_FONT_SIZE, "23");
                if (dynamic_cast<CEmailTemplatesPage*>(page)) {
                    vqtest::Click(*page, IDC_EMAIL_TEMPLATES_ADD);
                    vqtest::ProcessPendingEvents();
                }
            }
            if (button == IDOK)
                sheet.PressButton(PSBTN_OK);
            else
                sheet.EndDialog(IDCANCEL);
        });
        window->OnOptions();
        CWnd::SetModalHook(nullptr);
        vqtest::ProcessPendingEvents();
        const bool ok = button == IDOK;
        EXPECT_EQ(window->m_cbEmailTemplate.GetCount(), ok ? templates + 1 : templates);
        EXPECT_EQ(window->m_cbEmailTemplate.GetLBText(window->m_cbEmailTemplate.GetCount() - 1) ==
                      "Back in stock",
                  ok);
        EXPECT_EQ(Tree().font().pixelSize(), ok ? 23 : fontBefore);
        EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\OrderViews", "LSize", "") == "23", ok);
    }
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders) << "the list refilled in the new font";
}

// A message written by another program for this PC opens its window on the timer; the reply given
// there reaches the sender's PC, which reads it in a third program, and is offered next time.
TEST_F(OrderListWndListTest, AMessageForThisPcOpensItsWindowAndTheReplyReachesTheSender) {
    OpenOnAllOrders();
    // The window keeps hints quiet in the fixture's batch start; this one is the user's to see.
    g_bSuppressAssistantMessages = false;
    g_nMsgDelayWait = 1;
    const CString folder = g_sProgramFolder;
    const CString me = GetThisComputerName();
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndListPostsMessages",
                                    {folder.GetString(), "OTHERPC", "Not for you", me.GetString(),
                                     "Parcel <b>collected</b>?"}}}),
              0);
    struct Seen {
        std::string caption, text, offered;
        bool plain = false;
    };
    std::vector<Seen> seen;
    std::vector<std::string> hints;
    CString reply = "Yes, at 10";
    CWnd::SetModalHook([&](CWnd& shown) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
            hints.push_back(hint->m_strMessage.str());
            hint->EndDialog(IDOK);
            return;
        }
        auto& message = dynamic_cast<CUserMessageDlg&>(shown);
        Seen s;
        s.caption = message.GetWindowText().str();
        s.text = message.GetDlgItemText(IDC_USER_MESSAGE_TEXT).str();
        s.offered = message.GetDlgItemText(IDC_USER_MESSAGE_REPLY).str();
        // The text is shown as it came: no markup is read from it.
        s.plain = qobject_cast<QPlainTextEdit*>(message.GetDlgItem(IDC_USER_MESSAGE_TEXT)->GetWidget()) ||
                  qobject_cast<QLineEdit*>(message.GetDlgItem(IDC_USER_MESSAGE_TEXT)->GetWidget());
        seen.push_back(s);
        message.SetDlgItemText(IDC_USER_MESSAGE_REPLY, reply);
        vqtest::Click(message, IDOK);
    });
    // Nothing while an action runs.
    g_bOrderUpdateIdle = false;
    window->OnTimer(1);
    EXPECT_TRUE(seen.empty());
    g_bOrderUpdateIdle = true;
    window->OnTimer(1);
    vqtest::ProcessPendingEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "You have received a message from FRONTDESK");
    EXPECT_EQ(seen[0].text, "Parcel <b>collected</b>?");
    EXPECT_TRUE(seen[0].plain);
    EXPECT_EQ(seen[0].offered, "");
    EXPECT_EQ(hints, std::vector<std::string>{"Message sent"});
    // Shown once.
    window->OnTimer(1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(vqtest::RunChildren(
                  {{"OrderListWndListReadsReply", {folder.GetString(), me.GetString(), "Yes, at 10"}}}),
              0);
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "NWReplyMessage", "").str(), "Yes, at 10");

    // The next message offers the last reply.
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndListPostsMessages",
                                    {folder.GetString(), me.GetString(), "And the other one?"}}}),
              0);
    reply = "Tomorrow";
    window->OnTimer(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].offered, "Yes, at 10");
    EXPECT_EQ(vqtest::RunChildren(
                  {{"OrderListWndListReadsReply", {folder.GetString(), me.GetString(), "Tomorrow"}}}),
              0);
    // The other PC's message is still there for it.
    EXPECT_EQ(OrderNotices::TakeUserMessages(folder, "OTHERPC").size(), 1u);
    CWnd::SetModalHook(nullptr);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

} // namespace
