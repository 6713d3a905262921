// The order lines page offscreen in an order details sheet over a real site database: its controls
// by feature and editing state, taking the order from another PC, and saves that are refused or
// fail and keep the sheet open. This test process is the PC "PCA".
#include "Main/Ui/orders/DetailsOrders.h"

#include "Common/Files/MessageFile.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/BulkAdd.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrderInUseDlg.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/QtText.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives the order lines page in a modal sheet and compares its controls, the message boxes, the
// notices and the database rows with what each step should give. RunSheet is the common path: the
// sheet goes to a first callback, and windows opened from there go to a second one while the first
// is still waiting. Outside the wizard, a test takes the order through OnChangeOrder before it
// edits. The sheet's OK does the saving, so database checks follow RunSheet. Lock slots and
// notices are files in one folder, which lets a test act as another PC.
constexpr long kDoOrder = 1234;

class DetailsOrdersPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // Locks and notices made from here on carry this name, so it is set before a page or lock
        // exists.
        env.Set("VQ_COMPUTER_NAME", "PCA");
        folder = Path("data");
        std::filesystem::create_directories(folder);
        // This switch is global, so TearDown has to turn it off again.
        g_bSuppressAssistantMessages = true;
        // Tests count lines and number them from 1, so the table has to start empty.
        Exec("delete from TOrderLine");
        // Total 24 less 0 paid is the $24.00 outstanding that a test expects, and PO-1 is the
        // value that must survive a refused save.
        Exec("insert into TOrder (nOrderSeq, sSalesNum, nPaymentStatus, dGrandTotal, dTotalPaid, sCurrency, "
             "sOrderDate, nColourSeq, sPurchaseOrderNum, dWeight) values (1234, 'S-1234', 6, 24, 0, '$', "
             "'2026/03/14 09:30', -1, 'PO-1', 0)");
    }
    void TearDown() override {
        // Their releases would otherwise look for files in a folder that is gone.
        other.reset();
        notices.SetFolder("");
        CWnd::SetModalHook(nullptr);
        g_bSuppressAssistantMessages = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Writes lines with keys 1 to count, each 2 x 10.00 = 20.00 with 4.00 tax. The order row keeps
    // its total of 24 whatever the count, so the two agree only for one line. One transaction
    // spares a commit per insert when 200 lines are written.
    void Lines(int count) {
        Db().GetDatabase().BeginTrans();
        for (int key = 1; key <= count; ++key) {
            CString sql;
            sql.Format(
                "insert into TOrderLine (nOrderLineSeq, nOrderSeq, sItemID, sItemTitle, sSKU, nQty, "
                "nShipped, "
                "dPrice, dVAT, dTax, dPnP, dPnPTax, dTotal, dWeight, nProductSeq) values (%d, 1234, 'I%d', "
                "'Line %d', 'SKU%d', 2, 0, 10, 20, 4, 0, 0, 20, 1, 0)",
                key, key, key, key);
            Exec(sql);
        }
        Db().GetDatabase().CommitTrans();
    }

    OrderPageContext Context(COrderDetailsSheet& sheet, bool editFeature, bool takeOver) {
        OrderPageContext context;
        context.nOrderSeq = kDoOrder;
        context.sOrderCondition = " [TOrder].[nOrderSeq] = 1234";
        context.sDataFolder = folder.c_str();
        context.sSiteName = "Shop";
        context.bAllowTakeOver = takeOver;
        context.bEditFeature = editFeature;
        // The context holds a plain pointer to the fixture's message file, which therefore has to
        // outlive the page.
        context.pMessageFile = &notices;
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }

    // Opens the sheet; inside runs while it is open, nested for each window it opens in turn. The
    // sheet is then closed with OK, and with Cancel when OK left it open. True when OK closed it.
    bool RunSheet(COrderDetailsSheet& sheet, const std::function<void(CWnd&)>& inside,
                  const std::function<void(CWnd&)>& nested = {}) {
        bool first = true;
        bool closedByOk = false;
        // The hook captures this function's locals by reference, so it is cleared again before
        // they go out of scope.
        CWnd::SetModalHook([&](CWnd& window) {
            if (!first) {
                if (nested)
                    nested(window);
                return;
            }
            // Cleared before inside runs: a window opened from inside calls this same hook again,
            // and has to reach nested instead of starting the steps over.
            first = false;
            inside(window);
            // A wizard has no OK: it is only cancelled here.
            if (window.GetDlgItem(IDOK)) {
                ClickDo(window, IDOK);
                // A refused OK leaves the modal loop running, so ContinueModal tells a closed
                // sheet from one that stayed open.
                closedByOk = !window.ContinueModal();
            }
            // Without this Cancel a sheet that refused OK would keep DoModal waiting for ever.
            if (window.ContinueModal())
                ClickDo(window, IDCANCEL);
        });
        sheet.DoModal();
        CWnd::SetModalHook(nullptr);
        return closedByOk;
    }

    // Qt ignores click() on a disabled button, so a button in the wrong state shows up as a
    // missing effect in the caller. The assertion leaves this helper but not the calling test.
    static void ClickDo(CWnd& window, int id) {
        CWnd* control = window.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        static_cast<QAbstractButton*>(control->GetWidget())->click();
    }
    static bool DoEnabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    // isHidden reports the control's own state, where isVisible would also be false because a
    // parent window is not shown.
    static bool DoVisible(CWnd& window, int id) { return !window.GetDlgItem(id)->GetWidget()->isHidden(); }
    // The cast is unchecked, so the id has to name a line edit.
    static bool DoReadOnly(CWnd& window, int id) {
        return static_cast<QLineEdit*>(window.GetDlgItem(id)->GetWidget())->isReadOnly();
    }

    // Another PC's slot for the order.
    void OtherPcHolds(const char* computer) {
        other = std::make_unique<CLockFile>("LDODR", 30, 20);
        // Set before SyncSlot, so that the slot is written under the other PC's name and not under
        // PCA.
        other->SetSlotComputer(computer);
        // The key is the context's site name followed by the order number, "Shop" and 1234, so the
        // page finds its own order held.
        ASSERT_EQ(other->SyncSlot(folder.c_str(), "Shop1234", false, false, false), CLockFile::kSyncDone);
    }
    // Uses ReplaceNotices as a reader: the callback copies the texts, leaves the flags alone and
    // returns an empty optional. A separate CMessageFile is opened on the folder, so the result
    // does not depend on what the fixture's own object holds.
    std::vector<std::string> Notices() {
        std::vector<std::string> texts;
        CMessageFile reader("LPMBK", 30, 20);
        reader.ReplaceNotices(folder.c_str(), [&](const std::vector<CString>& all, std::vector<bool>&) {
            for (const CString& text : all)
                texts.push_back(text.str());
            return std::optional<CString>();
        });
        return texts;
    }

    vqtest::ScopedEnv env;
    std::string folder;
    CMessageFile notices{"LPMBK", 30, 20};
    // Stands for the other PC's hold on the order, so it has to stay alive while the page tries to
    // take it.
    std::unique_ptr<CLockFile> other;
};

TEST_F(DetailsOrdersPageTest, ControlsFollowTheFeatureAndTheEditingState) {
    // The cases fill these fields by position, so their order must stay in step with the tables
    // below. pickers stands for two checks: the date picker is shown and the plain date text
    // hidden, or the other way round.
    struct State {
        bool change, markPaid, add, bulk, edit, remove, readOnly, pickers;
    };
    struct Case {
        const char* name;
        int lines;
        bool feature;
        State before;
        State taken;
    };
    // The taken states differ by line count. With 1 line the remove button stays off, so the order
    // is not emptied; with 200 lines both add buttons are off while edit and remove work.
    const Case cases[] = {
        {"one line",
         1,
         true,
         {true, true, false, false, false, false, true, false},
         {false, false, true, true, true, false, false, true}},
        {"two hundred lines",
         200,
         true,
         {true, true, false, false, false, false, true, false},
         {false, false, false, false, true, true, false, true}},
        // Taken on another page of the sheet: the line buttons follow the sheet, the texts the feature.
        {"without the feature",
         2,
         false,
         {false, false, false, false, false, false, true, false},
         {false, false, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the lines are written afresh with keys from 1.
        Exec("delete from TOrderLine");
        Lines(c.lines);
        COrderDetailsSheet sheet("Order");
        CDetailsOrdersPage page(nullptr, Context(sheet, c.feature, false), "$", false, false);
        sheet.AddPage(&page);
        auto check = [&](const State& s) {
            EXPECT_EQ(DoEnabled(page, IDC_ORDER_DETAILS_CHANGE), s.change);
            EXPECT_EQ(DoEnabled(page, IDC_DO_MARK_PAID), s.markPaid);
            EXPECT_EQ(DoEnabled(page, IDC_DO_ADD_LINE), s.add);
            EXPECT_EQ(DoEnabled(page, IDC_DO_BULK_ADD), s.bulk);
            EXPECT_EQ(DoEnabled(page, IDC_DO_EDIT_LINE), s.edit);
            EXPECT_EQ(DoEnabled(page, IDC_DO_REMOVE_LINE), s.remove);
            EXPECT_EQ(DoReadOnly(page, IDC_DO_PURCHASE_ORDER), s.readOnly);
            EXPECT_EQ(DoVisible(page, IDC_DO_ORDER_DATE), s.pickers);
            EXPECT_EQ(DoVisible(page, IDC_DO_ORDER_DATE_TEXT), !s.pickers);
        };
        RunSheet(sheet, [&](CWnd& window) {
            EXPECT_EQ(FromQt(window.GetWidget()->windowTitle()).str(), "Order : S-1234");
            EXPECT_EQ(page.m_Order.GetLineCount(), c.lines);
            // The amount comes from the order row, 24 - 0, and is the same for 1 line and for 200.
            EXPECT_EQ(page.GetDlgItemText(IDC_DO_OUTSTANDING).str(), "$24.00");
            check(c.before);
            // Called directly because the Change button is disabled in the case without the
            // feature, where a click would do nothing.
            page.OnChangeOrder();
            // Setting the field tells no control about it, so UpdateControls has to follow before
            // the edit and remove buttons are checked.
            page.m_nSelectedLine = 0;
            page.UpdateControls();
            check(c.taken);
        });
        EXPECT_EQ(sheet.GetStartPage(), CDetailsOrdersPage::kPageIndex);
    }
}

TEST_F(DetailsOrdersPageTest, AnotherPcHoldingTheOrderIsAskedAndMayBeTakenOver) {
    Lines(1);
    // send and lockNow are the ticks set in the in-use window before OK; the fields after them are
    // what must come of it.
    struct Case {
        const char* name;
        bool takeOver;
        bool send;
        bool lockNow;
        const char* okText;
        bool checksShown;
        bool taken;
        std::vector<std::string> notices;
    };
    // Without take-over the two ticks are hidden and do not count: send is off and lockNow is on,
    // yet a notice goes out and the order is not taken. With take-over each tick acts by itself,
    // so sending leaves the order with its holder and taking sends nothing. A notice reads as the
    // holder, "||", this PC, "~~" and the text.
    const Case cases[] = {
        {"message only: Yes always sends",
         false,
         false,
         true,
         "&Yes",
         false,
         false,
         {"<b>PCB</b>||PCA~~I would like to change the order that you are editing"}},
        {"take-over, message only",
         true,
         true,
         false,
         "OK",
         true,
         false,
         {"<b>PCB</b>||PCA~~I am now editing this order"}},
        {"take-over, take only", true, false, true, "OK", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Notices outlast a sheet, so the file is removed to let each case compare just its own.
        std::filesystem::remove(folder + "/LPMBK.LDF");
        OtherPcHolds("<b>PCB</b>");
        COrderDetailsSheet sheet("Order");
        CDetailsOrdersPage page(nullptr, Context(sheet, true, c.takeOver), "$", false, false);
        sheet.AddPage(&page);
        RunSheet(
            sheet,
            [&](CWnd&) {
                page.OnChangeOrder();
                EXPECT_EQ(page.IsOrderTaken(), c.taken);
                EXPECT_EQ(DoEnabled(page, IDC_DO_ADD_LINE), c.taken);
            },
            [&](CWnd& window) {
                // The cast proves which window opened; a different one would make the control
                // checks below meaningless.
                auto* inUse = dynamic_cast<COrderInUseDlg*>(&window);
                ASSERT_NE(inUse, nullptr);
                // The holder's name is shown as it is written, never as markup.
                auto* prompt = static_cast<QLabel*>(window.GetDlgItem(IDC_INUSE_PROMPT)->GetWidget());
                EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
                EXPECT_NE(FromQt(prompt->text()).str().find("<b>PCB</b>"), std::string::npos);
                EXPECT_EQ(window.GetDlgItemText(IDOK).str(), c.okText);
                EXPECT_EQ(DoVisible(window, IDC_INUSE_SEND), c.checksShown);
                // Set in the first case too, although the ticks are hidden there, to show that
                // their state has no effect.
                window.CheckDlgButton(IDC_INUSE_SEND, c.send ? BST_CHECKED : BST_UNCHECKED);
                window.CheckDlgButton(IDC_INUSE_LOCK_NOW, c.lockNow ? BST_CHECKED : BST_UNCHECKED);
                ClickDo(window, IDOK);
            });
        EXPECT_EQ(Notices(), c.notices);
        other.reset();
    }
}

TEST_F(DetailsOrdersPageTest, AStaleSheetCannotSaveAndStaysOpen) {
    Lines(2);
    // Both locks live outside the callback because OK is clicked after it returns, and the save
    // has to meet them still held.
    std::optional<COrderEditLock> taker;
    std::optional<COrderEditLock> another;
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(nullptr, Context(sheet, true, true), "$", false, false);
    sheet.AddPage(&page);
    const bool closed = RunSheet(sheet, [&](CWnd&) {
        page.OnChangeOrder();
        ASSERT_TRUE(page.IsOrderTaken());
        // PC "PCB" takes the order over while this sheet is open.
        env.Set("VQ_COMPUTER_NAME", "PCB");
        taker.emplace(folder.c_str(), "Shop", kDoOrder);
        // Take reports that the key is held and leaves it so. TakeOver then names the holder that
        // it replaces.
        ASSERT_EQ(taker->Take(), CLockFile::kSyncKeyHeld);
        ASSERT_EQ(taker->TakeOver(taker->GetHolderName()), CLockFile::kSyncDone);
        // Put back before the next lock is made, so that the slot for order 5678 belongs to this
        // PC.
        env.Set("VQ_COMPUTER_NAME", "PCA");
        // This PC then opens another order: holding some slot is not holding this one.
        another.emplace(folder.c_str(), "Shop", 5678);
        ASSERT_EQ(another->Take(), CLockFile::kSyncDone);
        // Gives the save something to write; PO-1 still being in the database afterwards shows
        // that it was refused.
        page.SetDlgItemText(IDC_DO_PURCHASE_ORDER, "changed on A");
    });
    EXPECT_FALSE(closed);
    EXPECT_FALSE(page.m_bSaved);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().front().text, kOrderChangedElsewhere);
    EXPECT_EQ(Value("select sPurchaseOrderNum from TOrder where nOrderSeq = 1234"), "PO-1");
}

TEST_F(DetailsOrdersPageTest, AFailedSaveKeepsTheSheetOpenAndWritesNothing) {
    Lines(1);
    // The trigger lets FIRST and SECOND in and aborts on THIRD, so the save fails with two inserts
    // already done. A count of 1 afterwards, not 3, shows that those two were rolled back.
    Db().GetDatabase().ExecuteSQLAsIs("CREATE TRIGGER refuse_third BEFORE INSERT ON TOrderLine "
                                      "WHEN NEW.sSKU = 'THIRD' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(nullptr, Context(sheet, true, false), "$", false, false);
    sheet.AddPage(&page);
    const bool closed = RunSheet(sheet, [&](CWnd&) {
        page.OnChangeOrder();
        for (const char* sku : {"FIRST", "SECOND", "THIRD"}) {
            OrderLineSlot line;
            line.sSKU = line.sItemID = sku;
            line.nQty = 1;
            line.dPrice = 5;
            line.dTotal = 5;
            page.m_Order.AddLine(line, "$");
        }
        // AddLine is called on the order and not through the page's buttons, so the changed flag
        // is set by hand for OK to save.
        g_bOrderLinesPageChanged = true;
    });
    EXPECT_FALSE(closed);
    EXPECT_FALSE(page.m_bSaved);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, kOrderNotSaved);
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "1");
    // The order row must be as untouched as the lines: three more lines at 5.00 have not moved its
    // total.
    EXPECT_EQ(Value("select dGrandTotal from TOrder where nOrderSeq = 1234"), "24.0");
}

TEST_F(DetailsOrdersPageTest, ALineAddedThroughTheLineWindowIsSavedOnOk) {
    Lines(1);
    // A highlight colour that the orders window's list does not know.
    Exec("update TOrder set nColourSeq = 1193046 where nOrderSeq = 1234");
    Exec("insert into TColour (nColourSeq, nRGB, sName) values (1, 255, 'Red')");
    Exec("insert into TColour (nColourSeq, nRGB, sName) values (2, 65280, 'Green')");
    CWendleOrdersDlg orders;
    orders.LoadColourList();
    // With an empty list the check that an unlisted colour is kept would prove little.
    ASSERT_FALSE(orders.GetColours().empty());
    bool closed = false;
    {
        // The inner scope destroys page and sheet before the last checks, because the order is
        // released when the page goes.
        COrderDetailsSheet sheet("Order");
        CDetailsOrdersPage page(&orders, Context(sheet, true, false), "$", false, false);
        sheet.AddPage(&page);
        closed = RunSheet(
            sheet,
            [&](CWnd&) {
                page.OnChangeOrder();
                ClickDo(page, IDC_DO_ADD_LINE);
                // The subtotal leaves tax out: 2 x 10.00 from the first line plus 3 x 10.00 from
                // the new one is 50.00.
                EXPECT_EQ(page.GetDlgItemText(IDC_DO_SUBTOTAL).str(), "$50.00");
            },
            [&](CWnd& window) {
                ASSERT_NE(dynamic_cast<COrderItemDlg*>(&window), nullptr);
                // The apostrophes have to reach the database unchanged, which they would not if
                // the code were pasted raw into an SQL literal.
                window.SetDlgItemText(IDC_ITEM_PRODUCT_CODE, "O'Neil's");
                window.SetDlgItemText(IDC_ITEM_CODE, "ITEM-2");
                window.SetDlgItemText(IDC_ITEM_PRICE, "$10.00");
                window.SetDlgItemText(IDC_ITEM_QTY, "3");
                window.SetDlgItemText(IDC_ITEM_VAT_RATE, "20");
                window.SetDlgItemText(IDC_ITEM_TAX, "$6.00");
                window.SetDlgItemText(IDC_ITEM_PNP, "$0.00");
                window.SetDlgItemText(IDC_ITEM_PNP_TAX, "$0.00");
                ClickDo(window, IDOK);
            });
        // The sheet has closed but the page still exists, so its lock file must still be there.
        EXPECT_TRUE(std::filesystem::exists(folder + "/LDODR.LDF"));
    }
    // The page took the order and released it when it went.
    EXPECT_TRUE(closed);
    // The new line takes the next key, 2, and its total is 3 x 10.00 without the 6.00 tax.
    EXPECT_EQ(Value("select sSKU || ' ' || sItemID || ' ' || nQty || ' ' || dTotal from TOrderLine where "
                    "nOrderLineSeq = 2"),
              "O'Neil's ITEM-2 3 30.0");
    // The item count adds quantities, 2 + 3, and not lines.
    EXPECT_EQ(Value("select nTotalItems from TOrder where nOrderSeq = 1234"), "5");
    EXPECT_EQ(Value("select nColourSeq from TOrder where nOrderSeq = 1234"), "1193046");
    EXPECT_FALSE(std::filesystem::exists(folder + "/LDODR.LDF"));
}

// A value that is not what its box takes is refused by name and the line window stays open: no
// line is added and nothing is remembered for the next line until every box holds a value.
TEST_F(DetailsOrdersPageTest, TheLineWindowRefusesBadValuesNamingTheBox) {
    Lines(1);
    struct Bad {
        int box;
        const char* typed;
        const char* named;
    };
    const Bad bads[] = {
        {IDC_ITEM_PRICE, "abc", "The Unit price box holds \"abc\""},
        {IDC_ITEM_QTY, "-2", "The Quantity box holds \"-2\""},
        {IDC_ITEM_PNP, "free", "The P&P box holds \"free\""},
        {IDC_ITEM_WEIGHT, "heavy", "The Weight box holds \"heavy\""},
    };
    // Read before the window opens, since the setting may already hold a value; the refusals are
    // compared with whatever was there.
    const CString remembered =
        CRegistryKey().ReadString(RegKeyOrderProcessing, "\\LastOrderLine", "LastItemQty", "none");
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(nullptr, Context(sheet, true, false), "$", false, false);
    sheet.AddPage(&page);
    std::vector<std::string> said;
    RunSheet(
        sheet,
        [&](CWnd&) {
            page.OnChangeOrder();
            ClickDo(page, IDC_DO_ADD_LINE);
            EXPECT_EQ(page.m_Order.GetLineCount(), 2);
            EXPECT_EQ(page.GetDlgItemText(IDC_DO_SUBTOTAL).str(), "$50.00");
        },
        [&](CWnd& window) {
            ASSERT_NE(dynamic_cast<COrderItemDlg*>(&window), nullptr);
            // Refills the four boxes before each bad value, so that the box under test is the one
            // thing wrong.
            auto fill = [&] {
                window.SetDlgItemText(IDC_ITEM_PRICE, "$10.00");
                window.SetDlgItemText(IDC_ITEM_QTY, "3");
                window.SetDlgItemText(IDC_ITEM_PNP, "$0.00");
                window.SetDlgItemText(IDC_ITEM_WEIGHT, "1.00KG");
            };
            for (const Bad& bad : bads) {
                SCOPED_TRACE(bad.typed);
                fill();
                window.SetDlgItemText(bad.box, bad.typed);
                // Counted just before the click, so that one refused OK is seen to raise exactly
                // one message.
                const size_t before = boxes.Shown().size();
                ClickDo(window, IDOK);
                EXPECT_TRUE(window.ContinueModal());
                ASSERT_EQ(boxes.Shown().size(), before + 1);
                said.push_back(boxes.Shown().back().text);
                // rfind from position 0 matches only at the start, so the message has to open with
                // the box and the value; the rest of its wording is left free.
                EXPECT_EQ(boxes.Shown().back().text.rfind(bad.named, 0), 0u) << boxes.Shown().back().text;
                EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\LastOrderLine", "LastItemQty",
                                                    "none"),
                          remembered);
            }
            // After four refusals the same window must still accept good values and close.
            fill();
            ClickDo(window, IDOK);
            EXPECT_FALSE(window.ContinueModal());
        });
    // A failed assertion inside the callback leaves only the callback, so the count confirms that
    // the loop reached its end.
    EXPECT_EQ(said.size(), std::size(bads));
    // One line of 2 from the start and one of 3 from the accepted OK: the refused attempts added
    // none.
    EXPECT_EQ(Value("select group_concat(nQty, ' ') from TOrderLine where nOrderSeq = 1234"), "2 3");
}

// Bulk Add checks the number boxes of the rows it hands back as the line window checks its own: a
// value the box does not take is refused by box and row and the window stays open, also after the
// prices were turned gross; its Cancel then adds nothing. Values the line window takes are taken,
// and the sheet's OK saves them.
TEST_F(DetailsOrdersPageTest, BulkAddRefusesBadValuesNamingTheBoxAndRow) {
    Lines(1);
    // A product needs a row in both tables, joined by nID. The second row's own key is the id
    // times 10, so products 1 and 2 get 10 and 20 there.
    auto product = [&](long id, const char* sku, double price) {
        Db().ExecuteBound(
            "insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, "
            "sComponentID, sComponentQty, sSupplier, nState, dWeight) values (?, ?, '', 0, 0, '', "
            "'', '', 0, 0.5)",
            {static_cast<long long>(id), std::string(sku)});
        Db().ExecuteBound(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, dPrice, "
            "dVATRate, dShipCost, sCurrency) values (?, ?, 0, 0, ?, ?, 20.0, 1.0, '')",
            {static_cast<long long>(id * 10), static_cast<long long>(id), std::string("Title ") + sku,
             price});
    };
    product(1, "MUG-RED", 10.0);
    product(2, "CUP", 4.0);
    struct Bad {
        // A row's boxes have consecutive ids, so firstBox + row is the box to fill: row 1 with
        // IDC_BULK_PRICE0 gives the second price box. Messages count rows from 1.
        int row;
        int firstBox;
        const char* typed;
        const char* named;
    };
    const Bad bads[] = {
        {0, IDC_BULK_QTY0, "-2", "The Quantity box of row 1 (MUG-RED) holds \"-2\""},
        {0, IDC_BULK_QTY0, "2.5", "The Quantity box of row 1 (MUG-RED) holds \"2.5\""},
        {0, IDC_BULK_QTY0, "", "The Quantity box of row 1 (MUG-RED) holds \"\""},
        {0, IDC_BULK_PRICE0, "abc", "The Price box of row 1 (MUG-RED) holds \"abc\""},
        {0, IDC_BULK_PRICE0, "3.50p", "The Price box of row 1 (MUG-RED) holds \"3.50p\""},
        {1, IDC_BULK_PRICE0, "$$1", "The Price box of row 2 (CUP) holds \"$$1\""},
        {1, IDC_BULK_PNP0, "free", "The P&P box of row 2 (CUP) holds \"free\""},
    };
    struct Good {
        const char *quantity, *price, *pnp;
    };
    // Values at the edge of what is accepted: an empty price or P&P counts as 0.00, a quantity may
    // be 0 or have spaces round it, and a price may be negative.
    const Good goods[] = {{"3", "$12.50", ""}, {"0", "", "$1.00"}, {" 2 ", "-$1.50", "2"}};
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(nullptr, Context(sheet, true, false), "$", false, false);
    sheet.AddPage(&page);
    size_t opened = 0;
    std::vector<std::string> said;
    const bool saved = RunSheet(
        sheet,
        [&](CWnd&) {
            page.OnChangeOrder();
            // Runs one time more than there are good rows: the first opening is for the refusals
            // and ends in Cancel, the next three add a line each.
            for (size_t add = 0; add <= std::size(goods); ++add)
                ClickDo(page, IDC_DO_BULK_ADD);
        },
        [&](CWnd& window) {
            ASSERT_NE(dynamic_cast<CBulkAddDlg*>(&window), nullptr);
            // Opening 0 tries the bad values; openings 1 to 3 use goods[0] to goods[2].
            const size_t opening = opened++;
            // The find button ties a row to its product, so it is clicked before fill types the
            // values that the test wants to stand.
            auto find = [&](int row, const char* code) {
                window.SetDlgItemText(IDC_BULK_CODE0 + row, code);
                ClickDo(window, IDC_BULK_FIND0 + row);
            };
            auto fill = [&](int row, const char* quantity, const char* price, const char* pnp) {
                window.SetDlgItemText(IDC_BULK_QTY0 + row, quantity);
                window.SetDlgItemText(IDC_BULK_PRICE0 + row, price);
                window.SetDlgItemText(IDC_BULK_PNP0 + row, pnp);
            };
            find(0, "MUG-RED");
            if (opening > 0) {
                const Good& good = goods[opening - 1];
                fill(0, good.quantity, good.price, good.pnp);
                ClickDo(window, IDOK);
                EXPECT_FALSE(window.ContinueModal()) << good.quantity << " " << good.price << " " << good.pnp;
                return;
            }
            find(1, "CUP");
            // Clicks OK and expects the window to stay open with one new message that starts with
            // the given words.
            auto refused = [&](const char* named) {
                const size_t before = boxes.Shown().size();
                ClickDo(window, IDOK);
                EXPECT_TRUE(window.ContinueModal());
                ASSERT_EQ(boxes.Shown().size(), before + 1);
                const std::string text = boxes.Shown().back().text;
                said.push_back(text);
                EXPECT_EQ(text.rfind(named, 0), 0u) << text;
            };
            for (const Bad& bad : bads) {
                SCOPED_TRACE(bad.typed);
                // Both rows are made good again, so a message can be caused only by the one box
                // changed next.
                fill(0, "1", "$10.00", "$1.00");
                fill(1, "1", "$4.00", "$1.00");
                window.SetDlgItemText(bad.firstBox + bad.row, bad.typed);
                refused(bad.named);
            }
            // Prices turned gross and back keep a typed text that is no amount, for OK to name.
            fill(0, "1", "abc", "$1.00");
            fill(1, "1", "$4.00", "$1.00");
            ClickDo(window, IDC_BULK_INCLUSIVE);
            // 4.00 with 20% VAT is 4.80, which shows that the switch worked on row 2 while row 1
            // kept its text.
            EXPECT_EQ(window.GetDlgItemText(IDC_BULK_PRICE1), "$4.80");
            EXPECT_EQ(window.GetDlgItemText(IDC_BULK_PRICE0), "abc");
            refused("The Price box of row 1 (MUG-RED) holds \"abc\"");
            ClickDo(window, IDC_BULK_INCLUSIVE);
            EXPECT_EQ(window.GetDlgItemText(IDC_BULK_PRICE0), "abc");
            ClickDo(window, IDCANCEL);
            EXPECT_EQ(page.m_Order.GetLineCount(), 1);
        });
    EXPECT_TRUE(saved);
    EXPECT_EQ(opened, std::size(goods) + 1);
    // Seven bad values and the one refused after prices were turned gross make eight messages.
    ASSERT_EQ(said.size(), std::size(bads) + 1);
    EXPECT_EQ(said[0], "The Quantity box of row 1 (MUG-RED) holds \"-2\", which the line cannot take: type a "
                       "whole number of 0 or more.\n\nNo line is added until then.");
    // The first entry is the line that was there before; the other three are the good rows in the
    // order they were added, with nothing from the cancelled window.
    EXPECT_EQ(
        Value(
            "select group_concat(line, '|') from (select printf('%d %.2f %.2f %s', nQty, dPrice, dPnP, sSKU) "
            "as line from TOrderLine where nOrderSeq = 1234 order by nOrderLineSeq)"),
        "2 10.00 0.00 SKU1|3 12.50 0.00 MUG-RED|0 0.00 1.00 MUG-RED|2 -1.50 2.00 MUG-RED");
}

// Removing the line that carries the order's P&P asks with words that say where the P&P goes,
// and the order keeps it.
TEST_F(DetailsOrdersPageTest, RemovingTheLineWithTheOrdersPnPSaysWhereItGoes) {
    Lines(2);
    Exec("update TOrderLine set dPnP = 3.95 where nOrderLineSeq = 1");
    Exec("update TOrder set dTotalPnP = 3.95 where nOrderSeq = 1234");
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(nullptr, Context(sheet, true, false), "$", false, false);
    sheet.AddPage(&page);
    EXPECT_TRUE(RunSheet(sheet, [&](CWnd&) {
        page.OnChangeOrder();
        page.m_nSelectedLine = 0;
        page.UpdateControls();
        // Queued before the click, because the question is asked while the click is still being
        // handled.
        boxes.Answer(IDYES);
        ClickDo(page, IDC_DO_REMOVE_LINE);
        EXPECT_EQ(page.GetDlgItemText(IDC_DO_PNP).str(), "$3.95");
    }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Are you sure that you want to remove this item from the order?\n\nIts P&P "
              "of $3.95 stays with the order: it moves to the line SKU2.");
    EXPECT_EQ(Value("select dTotalPnP from TOrder where nOrderSeq = 1234"), "3.95");
    EXPECT_EQ(Value("select nOrderLineSeq || ' ' || dPnP from TOrderLine where nOrderSeq = 1234"), "2 3.95");
}

// A site's colours start with its "no highlight" row: the list names it once, as "None".
TEST_F(DetailsOrdersPageTest, TheHighlightListNamesNoneOnce) {
    Lines(1);
    Exec("update TOrder set nColourSeq = 65535 where nOrderSeq = 1234");
    Exec("insert into TColour (nColourSeq, nRGB, sName) values (1, -1, 'None')");
    Exec("insert into TColour (nColourSeq, nRGB, sName) values (2, 65535, 'Yellow')");
    Exec("insert into TColour (nColourSeq, nRGB, sName) values (3, 255, 'Red')");
    CWendleOrdersDlg orders;
    // Loaded after the inserts, so that the three colours are in the list that the page is given.
    orders.LoadColourList();
    COrderDetailsSheet sheet("Order");
    CDetailsOrdersPage page(&orders, Context(sheet, true, false), "$", false, false);
    sheet.AddPage(&page);
    RunSheet(sheet, [&](CWnd&) {
        auto* combo = static_cast<QComboBox*>(page.GetDlgItem(IDC_DO_COLOUR)->GetWidget());
        std::vector<std::string> names;
        for (int i = 0; i < combo->count(); ++i)
            names.push_back(FromQt(combo->itemText(i)).str());
        EXPECT_EQ(names, (std::vector<std::string>{"None", "Yellow", "Red"}));
        // The order's 65535 is matched with the nRGB of Yellow, which is second in the list.
        EXPECT_EQ(combo->currentIndex(), 1);
        page.OnChangeOrder();
        // As the user picks it.
        combo->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit combo->activated(2);
    });
    // The order stores the colour value of Red, 255, and not its TColour key, 3.
    EXPECT_EQ(Value("select nColourSeq from TOrder where nOrderSeq = 1234"), "255");
}

TEST_F(DetailsOrdersPageTest, TheWizardWantsAnItemAndAnInvoiceNumberNoOrderUses) {
    Exec("update TOrder set sInvoiceNumber = 'INV0007' where nOrderSeq = 1234");
    // INV0008 is in use as a sales number while this order's invoice number is empty. Counting on
    // from INV0007 must therefore pass over it and offer INV0009.
    Exec("insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber) values (1235, 'INV0008', '')");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\LastOrderLineDetails", "LastInvoiceNumberUsed",
                               "INV0007");
    COrderDetailsSheet sheet("New order");
    sheet.SetWizardMode();
    OrderPageContext context = Context(sheet, true, true);
    // A new order has no row yet, so it gets -1 for a key and its own condition in place of the
    // one for order 1234.
    context.nOrderSeq = -1;
    context.sOrderCondition = COrderLinesEditor::kNewOrderCondition;
    context.bWizard = true;
    CDetailsOrdersPage page(nullptr, context, "$", false, false);
    sheet.AddPage(&page);
    bool lineWindowOpened = false;
    RunSheet(
        sheet,
        [&](CWnd&) {
            // The wizard's first number is already the next free one.
            EXPECT_EQ(g_sWizardInvoiceNumber, "INV0009");
            EXPECT_TRUE(DoEnabled(page, IDC_DO_ADD_LINE));
            EXPECT_FALSE(DoVisible(page, IDC_ORDER_DETAILS_CHANGE));
            // -1 keeps the wizard on this page. The call also opens the line window, which the
            // second callback cancels, so there is still no item.
            EXPECT_EQ(page.OnWizardNext(), -1);
            EXPECT_TRUE(lineWindowOpened);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "You must add at least 1 item to the order");

            OrderLineSlot line;
            line.sSKU = "MUG";
            line.nQty = 1;
            page.m_Order.AddLine(line, "$");
            // Replaces the offered number with one in use, so the next call has to object.
            page.SetDlgItemText(IDC_DO_INVOICE_NUMBER, "INV0008");
            boxes.Answer(IDYES);
            // Yes to the question puts INV0009 in the box but still keeps the page, so the new
            // number is seen before a second Next moves on.
            EXPECT_EQ(page.OnWizardNext(), -1);
            EXPECT_EQ(g_sWizardInvoiceNumber, "INV0009");
            EXPECT_EQ(page.GetDlgItemText(IDC_DO_INVOICE_NUMBER).str(), "INV0009");
            EXPECT_EQ(page.OnWizardNext(), 0);
        },
        [&](CWnd& window) {
            lineWindowOpened = dynamic_cast<COrderItemDlg*>(&window) != nullptr;
            ClickDo(window, IDCANCEL);
        });
    // RunSheet cancels the wizard after the steps, and the number is remembered all the same.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\LastOrderLineDetails",
                                        "LastInvoiceNumberUsed", ""),
              "INV0009");
}

} // namespace
