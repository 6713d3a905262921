// The orders window's options sheet offscreen over a real site database: the display, other, text
// macros and company pages get the object's values and OK hands the changes back.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/orders/OrderListStart.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

class OrderOptionsSheetTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        vqtest::ResetOrderWindowGlobals();
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->SetSiteSettings({"My Shop", "", true});
        // Not the site's first start, which would ask its questions first.
        OrderListStart::RecordFirstStartDone("My Shop");
        // Text macros and company details, besides the pages every user has.
        vqtest::ChangeFeatures(*orders, 0, 0x1 | 0x8);
        window = std::make_unique<CWendleOrdersWnd>(*orders);
        ASSERT_TRUE(window->Create());
    }
    void TearDown() override {
        window.reset();
        orders.reset();
        CWnd::SetModalHook(nullptr);
        vqtest::ResetOrderWindowGlobals();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Opens the sheet; `work` changes its pages, then the sheet ends with `button`.
    void RunSheet(const std::function<void(CPropertySheet&)>& work, int button) {
        CWnd::SetModalHook([&](CWnd& shown) {
            if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
                hint->EndDialog(IDOK);
                return;
            }
            auto& sheet = dynamic_cast<CPropertySheet&>(shown);
            work(sheet);
            if (button == IDOK)
                sheet.PressButton(PSBTN_OK);
            else
                sheet.EndDialog(IDCANCEL);
        });
        window->OnOptions();
    }
    static CPropertyPage& Page(CPropertySheet& sheet, const char* caption) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i)->GetCaption() == caption) {
                sheet.SetActivePage(i);
                return *sheet.GetActivePage();
            }
        }
        ADD_FAILURE() << caption;
        return *sheet.GetActivePage();
    }
    static void Toggle(CPropertyPage& page, int id) {
        CWnd* control = page.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << page.GetCaption().str() << " " << id;
        static_cast<QAbstractButton*>(control->GetWidget())->click();
    }

    std::unique_ptr<CWendleOrdersDlg> orders;
    std::unique_ptr<CWendleOrdersWnd> window;
};

TEST_F(OrderOptionsSheetTest, OkHandsTheDisplayOtherAndCompanyPagesBackAndCancelNothing) {
    g_nAddressBlockWidth = 40;
    const bool refunds = orders->GetListSettings().bDisplayOrderRefunds;
    for (int button : {IDCANCEL, IDOK}) {
        RunSheet(
            [&](CPropertySheet& sheet) {
                ASSERT_EQ(sheet.GetPage(0)->GetCaption().str(), "Display");
                CPropertyPage& display = Page(sheet, "Display");
                Toggle(display, IDC_DISPLAY_REFUNDS);
                Toggle(display, IDC_DISPLAY_CASE_INSENSITIVE);
                Toggle(display, IDC_DISPLAY_CHECK_WHEN_SELECT);
                CPropertyPage& other = Page(sheet, "Other");
                Toggle(other, IDC_OTHER_UNIQUE_CUSTOMER);
                Toggle(other, IDC_OTHER_STOCK_ON_PAID);
                Page(sheet, "Text Macros");
                CPropertyPage& company = Page(sheet, "Company Details");
                company.SetDlgItemText(IDC_COMPANY_NAME, "Fennick Traders");
            },
            button);
        SCOPED_TRACE(button);
        const bool ok = button == IDOK;
        EXPECT_EQ(orders->GetListSettings().bDisplayOrderRefunds, ok ? !refunds : refunds);
        EXPECT_EQ(g_bSortCaseInsensitive, ok);
        EXPECT_EQ(orders->GetListSettings().bSetCheckWhenSelect, ok);
        EXPECT_EQ(orders->GetOtherSettings().bOtherUniqueCustomer, ok);
        EXPECT_EQ(orders->GetOtherSettings().bUpdateStockOnPaid, ok);
        EXPECT_EQ(CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", false), ok);
        EXPECT_EQ(orders->GetCompanyDetails().strCompany.str(), ok ? "Fennick Traders" : "");
        EXPECT_EQ(Value("select sCompany from TCompany").str(), ok ? "Fennick Traders" : "");
        // The macros page keeps the address values it was given.
        EXPECT_EQ(g_nAddressBlockWidth, 40);
    }
}

// A fresh store names no list font: the page offers the face and size the list really shows, and
// OK without a change leaves the list's font as it was.
TEST_F(OrderOptionsSheetTest, TheDisplayPageShowsTheListsOwnFontAndOkWithoutAChangeKeepsIt) {
    QWidget* list = window->m_OrderList.GetWidget();
    ASSERT_NE(list, nullptr);
    const QFontInfo before(list->font());
    RunSheet(
        [&](CPropertySheet& sheet) {
            CPropertyPage& display = Page(sheet, "Display");
            EXPECT_EQ(display.GetDlgItemText(IDC_DISPLAY_FONT_NAME).str(), before.family().toStdString());
            EXPECT_EQ(display.GetDlgItemText(IDC_DISPLAY_FONT_SIZE).str(),
                      std::to_string(before.pixelSize()));
        },
        IDOK);
    const QFontInfo after(list->font());
    EXPECT_EQ(after.family().toStdString(), before.family().toStdString());
    EXPECT_EQ(after.pixelSize(), before.pixelSize());
    EXPECT_EQ(after.weight(), before.weight());
}

// With every feature on the sheet has twelve pages: it opens wide enough to show each tab (as far
// as the screen allows), and opens again at the size and place it was last given.
TEST_F(OrderOptionsSheetTest, TheSheetShowsEveryTabAndOpensAtItsLastSize) {
    vqtest::ChangeFeatures(*orders, 0x7FFFFFFF, 0x7FFFFFFF);
    QRect given;
    RunSheet(
        [&](CPropertySheet& sheet) {
            EXPECT_EQ(sheet.GetPageCount(), 12);
            QWidget* widget = sheet.GetWidget();
            auto* tabs = widget->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            const QScreen* screen = widget->screen();
            ASSERT_NE(screen, nullptr);
            const int allTabs = tabs->tabBar()->sizeHint().width();
            if (allTabs < screen->availableGeometry().width() - 40) {
                EXPECT_GE(tabs->tabBar()->width(), allTabs) << "the tab bar scrolls its tabs";
            } else {
                EXPECT_GE(widget->width(), screen->availableGeometry().width() - 40);
            }
            if (const char* hold = std::getenv("VQ_HOLD_WINDOWS_MS"))
                vqtest::ProcessEventsFor(std::atoi(hold));
            given = widget->geometry().adjusted(20, 10, -30, 10);
            widget->setGeometry(given);
            QCoreApplication::processEvents();
        },
        IDCANCEL);
    RunSheet([&](CPropertySheet& sheet) { EXPECT_EQ(sheet.GetWidget()->geometry(), given); }, IDCANCEL);
}

} // namespace
