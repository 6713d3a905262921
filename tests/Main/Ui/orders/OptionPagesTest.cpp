// The orders window's company, display and other options pages and the settings file window,
// offscreen: each shows the values it is given, refuses what it must, and hands its values back on
// OK (the company page into the site's TCompany row).
#include "Main/Ui/orders/CompanyDetails.h"
#include "Main/Ui/orders/DisplayOptions.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/Ui/orders/OtherOptions.h"
#include "Main/Ui/orders/SettingsFileDlg.h"

#include "Common/Ui/AssistantMessageDlg.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/AfxText.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Click;

using vqtest::Text;

// Asks the Qt widget behind the control. A control that is not a button counts as not checked, so
// a false answer alone does not prove that the id names a check box.
bool IsChecked(CWnd& page, int id) {
    auto* button = qobject_cast<QAbstractButton*>(page.GetDlgItem(id)->GetWidget());
    return button && button->isChecked();
}

// The pages are run in a real property sheet. DoModal() blocks, so the part of the user is played
// by the modal hook, which is set beforehand and has to end the sheet itself. Each page works on
// the values object that it was given, and the tests read their results from that same object, so
// it has to outlive the page.
class OptionPagesTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
};

// The company page reads and writes the database, so its tests stand on the database fixture and
// do the window set-up and the clearing of the hook themselves.
class CompanyDetailsPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The hook of a test refers to variables of that test, which are gone by now.
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        SiteDatabaseTest::TearDown();
    }
};

TEST_F(CompanyDetailsPageTest, ShowsTheRowAndOkWritesTheEditsButNotTheNumbering) {
    // Leaves exactly one row, whatever the database was set up with, so that the select without a
    // condition further down is clear.
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sCompany, sPostcode, sVat, sInvoiceID, sProductID) "
         "VALUES ('Wendle Ltd', 'AB1 2CD', 'GB1', '00000042', 'SKU000077')");
    CCompanyDetailsValues values;
    values.nSheetPosition = 3;
    // A marker that must not be seen: the page has to show the name from the table, and after OK
    // this text has to be replaced by the edited one.
    values.strCompany = "from before the page opened";
    CCompanyDetails page(values);
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    // Set to something other than 3, so that the 3 checked after the sheet has closed must come
    // from the page's own sheet position.
    g_nOptionsSheetStartPage = 0;
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_COMPANY_NAME)), "Wendle Ltd");
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_COMPANY_POSTCODE)), "AB1 2CD");
        // The inserted row gives no fax, which shows as an empty field.
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_COMPANY_FAX)), "");
        // The apostrophe would end a quoted SQL text if it were written unescaped, and an
        // ampersand marks a shortcut letter in window texts. Both have to come through unchanged.
        page.SetDlgItemText(IDC_COMPANY_NAME, "O'Brien & Co");
        page.SetDlgItemText(IDC_COMPANY_FAX, "0113 000");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(g_nOptionsSheetStartPage, 3);
    EXPECT_EQ(Text(values.strCompany), "O'Brien & Co");
    // In SQL one null part makes the whole joined text null, so this also shows that the fax now
    // has a value. The two numbering values keep their leading zeros, as OK does not touch them.
    EXPECT_EQ(Text(Value("SELECT sCompany || '|' || sFax || '|' || sVat || '|' || sInvoiceID || '|' || "
                         "sProductID FROM TCompany")),
              "O'Brien & Co|0113 000|GB1|00000042|SKU000077");
    // The row was updated, not joined by a second one.
    EXPECT_EQ(Text(Value("SELECT count(*) FROM TCompany")), "1");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OptionPagesTest, TheDisplayPageTakesOrderCountsFromOneTo999999) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Both ends of the range and the number just outside each of them.
    const Case cases[] = {{"0", false}, {"1", true}, {"999999", true}, {"1000000", false}};
    for (const Case& c : cases) {
        // New for each case, so that the counts below belong to this case alone.
        vqtest::ScriptedMessageBoxes boxes;
        CDisplayOptionValues values;
        values.nDisplayDeletedOptions = 1;
        // The count can be typed only while this choice is on.
        values.bShowTopOrdersOn = true;
        values.nShowTopOrders = 1000;
        CDisplayOptions page(values);
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& dialog) {
            page.SetDlgItemText(IDC_DISPLAY_TOP_ORDERS, c.typed);
            Click(dialog, IDOK);
            // A refused OK shows one message and leaves the sheet open. Without the Cancel the
            // sheet would not end and DoModal() would not return.
            if (!c.accepted) {
                EXPECT_EQ(boxes.Shown().size(), 1u) << c.typed;
                Click(dialog, IDCANCEL);
            }
        });
        EXPECT_EQ(sheet.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(values.nShowTopOrders, std::atol(c.typed));
            EXPECT_TRUE(boxes.Shown().empty()) << c.typed;
        }
    }
}

TEST_F(OptionPagesTest, TheDisplayPageShowsItsValuesAndTheFirstOrdersBoxRulesTheCount) {
    vqtest::ScriptedMessageBoxes boxes;
    CDisplayOptionValues values;
    // 2 stands for showing the deleted orders only, as the checks in the hook show; picking the
    // plain "deleted" choice later gives 0.
    values.nDisplayDeletedOptions = 2;
    values.bDisplayOrderRefunds = true;
    values.bUntickOnSearch = true;
    values.nShowTopOrders = 250;
    // Nothing in this test touches the colour on the page, so it has to come back as it was given.
    values.nItemSelectionColour = RGB(10, 20, 30);
    values.nSheetPosition = 0;
    // A start page that is not this page's position, 0, so that the check in the hook shows that
    // opening the page has set it.
    g_nOptionsSheetStartPage = 5;
    CDisplayOptions page(values);
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    std::vector<std::string> hints;
    CWnd::SetModalHook([&](CWnd& dialog) {
        // The hook is called again, from inside the click on the box, when the hint opens. It has
        // to close the hint and return there, otherwise the page checks below would run a second
        // time.
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
            hints.push_back(Text(hint->m_strMessage));
            hint->EndDialog(IDOK);
            return;
        }
        EXPECT_EQ(g_nOptionsSheetStartPage, 0);
        EXPECT_TRUE(IsChecked(page, IDC_DISPLAY_DELETED_ONLY));
        EXPECT_FALSE(IsChecked(page, IDC_DISPLAY_DELETED));
        EXPECT_TRUE(IsChecked(page, IDC_DISPLAY_REFUNDS));
        EXPECT_TRUE(IsChecked(page, IDC_DISPLAY_UNTICK_ON_SEARCH));
        EXPECT_FALSE(IsChecked(page, IDC_DISPLAY_ZERO_SHIPPED));
        EXPECT_EQ(Text(page.GetDlgItemText(IDC_DISPLAY_TOP_ORDERS)), "250");
        // The count is editable only while only the first orders are shown.
        EXPECT_FALSE(page.GetDlgItem(IDC_DISPLAY_TOP_ORDERS)->IsWindowEnabled());
        Click(page, IDC_DISPLAY_TOP_ORDERS_ON);
        EXPECT_TRUE(page.GetDlgItem(IDC_DISPLAY_TOP_ORDERS)->IsWindowEnabled());
        // The box is clicked three times: on, off and on. Only switching it on brings the hint, so
        // there is one now, still one after the second click and two at the end.
        ASSERT_EQ(hints.size(), 1u);
        Click(page, IDC_DISPLAY_TOP_ORDERS_ON);
        EXPECT_FALSE(page.GetDlgItem(IDC_DISPLAY_TOP_ORDERS)->IsWindowEnabled());
        EXPECT_EQ(hints.size(), 1u) << "no hint when the box is cleared";
        Click(page, IDC_DISPLAY_TOP_ORDERS_ON);
        Click(page, IDC_DISPLAY_DELETED);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0],
              "When you are only showing the first few orders you should sort the orders by clicking "
              "on the column headings. Click twice on the heading to reverse the order");
    EXPECT_TRUE(values.bShowTopOrdersOn);
    // Changed from 2 to 0 by the click on the other choice in the hook.
    EXPECT_EQ(values.nDisplayDeletedOptions, 0);
    EXPECT_EQ(values.nItemSelectionColour, static_cast<long>(RGB(10, 20, 30)));
    EXPECT_TRUE(values.bDisplayOrderRefunds);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OptionPagesTest, TheOtherPageShowsAndTakesBackEveryValue) {
    COtherOptionValues values;
    // As constructed: nothing chosen.
    EXPECT_EQ(values.nProductHoldsStock, -1);
    // Two values start as true and one as 1, the rest as constructed, so a control tied to the
    // wrong value shows up in the checks or after OK.
    values.bCustomersSameAddress = true;
    values.bStockInBatchesOnReport = true;
    values.nProductHoldsStock = 1;
    COtherOptions page(values);
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_EQ(g_nOptionsSheetStartPage, 1);
        EXPECT_TRUE(IsChecked(page, IDC_OTHER_SAME_ADDRESS));
        EXPECT_FALSE(IsChecked(page, IDC_OTHER_UNIQUE_CUSTOMER));
        EXPECT_TRUE(IsChecked(page, IDC_OTHER_HOLDS_STOCK1));
        EXPECT_TRUE(IsChecked(page, IDC_OTHER_STOCK_IN_BATCHES));
        // The page's pale yellow band heads a group of choices: it carries words, not a bare stripe.
        const QImage picture = page.GetWidget()->grab().toImage();
        QRect band;
        // The mask drops the alpha byte. Uniting the matching pixels gives the smallest rectangle
        // that holds all of the pale yellow.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFFFF97)
                    band |= QRect(x, y, 1, 1);
        ASSERT_FALSE(band.isEmpty());
        // Counts dark pixels within the band. The yellow itself has a grey value of 238 and is not
        // counted, while black lettering has 0, so any count above zero means that something is
        // written there.
        int inked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                inked += qGray(picture.pixel(x, y)) < 128;
        EXPECT_GT(inked, 0) << "an empty band at " << band.x() << "," << band.y();
        // The clicks turn one box off and two on and move the stock choice from 1 to 0. The boxes
        // left alone must come back as they were, set or not.
        Click(page, IDC_OTHER_SAME_ADDRESS);
        Click(page, IDC_OTHER_PURGE_PRODUCTS);
        Click(page, IDC_OTHER_HOLDS_STOCK0);
        Click(page, IDC_OTHER_STOCK_ON_PAID);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(values.bCustomersSameAddress);
    EXPECT_FALSE(values.bUniqueCustomer);
    EXPECT_FALSE(values.bAutoPurgeOrders);
    EXPECT_TRUE(values.bAutoPurgeProducts);
    EXPECT_FALSE(values.bDeleteOrdersStockUpdate);
    EXPECT_EQ(values.nProductHoldsStock, 0);
    EXPECT_TRUE(values.bUpdateStockOnPaid);
    EXPECT_TRUE(values.bStockInBatchesOnReport);
}

TEST_F(OptionPagesTest, TheSettingsFileWindowNamesItsModeAndBrowsesForAZvsFile) {
    struct Case {
        bool saveMode;
        const char* caption;
        const char* okText;
    };
    const Case cases[] = {{true, "Save Settings", "Export"}, {false, "Restore Settings", "Import"}};
    for (const Case& c : cases) {
        CSettingsFileDlg dialog(c.saveMode);
        dialog.m_strSettingsFile = "/home/shop/old.zvs";
        std::vector<FileDialogRequest> requests;
        // The handler stands in for the file window. The former one is kept and put back after
        // DoModal(), since this one refers to variables of the loop.
        const FileDialogHandler previous =
            SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
                requests.push_back(request);
                // Filling the path and returning true is what the dialog takes as a file chosen by
                // the user. The name holds a blank, which has to survive.
                chosen = "/home/shop/new settings.zvs";
                return true;
            });
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetWindowText()), c.caption);
            EXPECT_EQ(Text(window.GetDlgItemText(IDOK)), c.okText);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_SETTINGS_FILE)), "/home/shop/old.zvs");
            Click(window, IDC_SETTINGS_FILE_BROWSE);
            // The chosen path goes into the field at once, but the member is checked only after
            // OK.
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_SETTINGS_FILE)), "/home/shop/new settings.zvs");
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.caption;
        SetFileDialogHandler(previous);
        EXPECT_EQ(Text(dialog.m_strSettingsFile), "/home/shop/new settings.zvs");
        ASSERT_EQ(requests.size(), 1u);
        // Saving asks for a file to write and restoring for one to open, with the path already in
        // the field as the starting point.
        EXPECT_EQ(requests[0].open, !c.saveMode);
        EXPECT_EQ(Text(requests[0].initialPath), "/home/shop/old.zvs");
        // Pairs of a description and a pattern, divided by bars and closed by one more.
        EXPECT_EQ(Text(requests[0].filter), "ZVS Files (*.zvs)|*.zvs|All Files (*.*)|*.*|");
        // Only a file to restore from must exist already.
        EXPECT_EQ((requests[0].flags & OFN_FILEMUSTEXIST) != 0, !c.saveMode);
        EXPECT_TRUE(requests[0].flags & OFN_HIDEREADONLY);
    }
}

} // namespace
