// The custom values page offscreen over a real site database: captions from the view, defaults
// shown but stored only when edited, unused values hidden, and a caption click that renames the
// caption once the order is taken and closes the sheet before.
#include "Main/Ui/orders/DetailsCustomPage.h"

#include "Common/Orders/ViewField.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// The view the tests work in: it indexes each field's m_strViewNames and m_strViewValues and is
// handed to the page, so captions and defaults set up here have to use the same index.
constexpr int kCpView = 1;

// Gives each test 168 fields and an order 8 without custom values. The tests put the page in a
// real sheet, act on it from the modal hook and then look at the fields, the change flags and
// TCustomValues.
class DetailsCustomPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // SetSilent returns the former state, which TearDown puts back because g_Log is shared by
        // the whole process.
        wasSilent = g_Log.SetSilent(false);
        std::filesystem::create_directories(Path("data"));
        // A field with a given id lies at index id - 1. Ids 119 to 168 are the fifty custom
        // values, numbered from 1: id 119 is "Custom:Entered val.1" and id 168 is "Custom:Entered
        // val.50".
        for (long id = 1; id <= 168; ++id) {
            CString name;
            name.Format(id >= 119 ? "Custom:Entered val.%ld" : "Field %ld", id >= 119 ? id - 118 : id);
            owned.push_back(std::make_unique<CViewField>(id, name, 0, 50, "", 0, 1, 0, 0, false, false, 50));
            owned.back()->m_strViewNames.fill(name);
            fields.push_back(owned.back().get());
        }
        // Index 118 is id 119, custom value 1, which gets a default but keeps its stock name.
        // Index 120 is id 121, custom value 3, which gets a caption of its own but no default. The
        // tests rest on this difference.
        fields[118]->m_strViewValues[kCpView] = "Standard";
        fields[120]->m_strViewNames[kCpView] = "Gift note";
        Exec("insert into TOrder (nOrderSeq, sSalesNum) values (8, 'S-8')");
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        g_Log.SetSilent(wasSilent);
        // Widgets given to deleteLater are destroyed when this event is delivered. No event loop
        // runs between tests, so it is sent by hand before the database is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
    OrderPageContext Context(COrderDetailsSheet& sheet) {
        OrderPageContext context;
        context.nOrderSeq = 8;
        context.sOrderCondition = " [TOrder].[nOrderSeq] = 8";
        context.sDataFolder = Path("data").c_str();
        context.sSiteName = "My Shop";
        context.bEditFeature = true;
        // Page and sheet share one flag for whether the order is taken, so the sheet has to
        // outlive the page. The tests declare the sheet first for that reason.
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }
    // Replaces the whole text through selection and insert, as typing does. The QLineEdit then
    // counts as modified, whereas setText would reset that mark.
    static void Type(CWnd& page, int id, const char* text) {
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }

    // Owns the fields. The plain pointers in the next member follow the same order and are valid
    // as long as this vector keeps its elements.
    std::vector<std::unique_ptr<CViewField>> owned;
    std::vector<CViewField*> fields;
    bool wasSilent = false;
};

// The query gives the row count, then C1 and C3 with "-" for null. "1:-|For O'Neill" therefore
// means one row, in which the default "Standard" that was on show for value 1 was not written.
TEST_F(DetailsCustomPageTest, DefaultsShowButOnlyTheEditedValueIsStored) {
    COrderDetailsSheet sheet("Order");
    CDetailsCustomPage page(Context(sheet), fields, kCpView);
    page.m_bHideUnused = false;
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        // The stored name "Custom:Entered val.1" is shown as "Custom value 1", while a name
        // without that prefix, such as "Gift note", is shown as it stands.
        EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_CAPTION1).str(), "Custom value 1");
        EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_CAPTION3).str(), "Gift note");
        EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_VALUE1).str(), "Standard");
        EXPECT_TRUE(static_cast<QLineEdit*>(page.GetDlgItem(IDC_CUSTOM_VALUE1)->GetWidget())->isReadOnly());
        // The boxes are read-only until this click takes the order, so the typing has to come
        // after it.
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        Type(page, IDC_CUSTOM_VALUE3, "For O'Neill");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(Value("select count(*) || ':' || ifnull(C1, '-') || '|' || ifnull(C3, '-') from TCustomValues "
                    "where nOrderSeq = 8"),
              "1:-|For O'Neill");
    EXPECT_TRUE(g_bCustomValuesChanged);
    EXPECT_FALSE(g_bCustomCaptionsChanged);
}

// Value 1 counts as unused although it has the default "Standard". Value 3, which has its own
// caption, stays visible.
TEST_F(DetailsCustomPageTest, UnusedValuesHideAndACaptionClickRenamesOnlyOnceTaken) {
    COrderDetailsSheet sheet("Order");
    CDetailsCustomPage page(Context(sheet), fields, kCpView);
    page.m_bHideUnused = true;
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& window) {
        // The caption click further down opens a second modal window, and the same hook runs again
        // for it while the first call is still waiting. Comparing with the sheet tells the two
        // apart.
        if (&window != &sheet) {
            window.SetDlgItemText(IDC_CUSTOM_ENTRY_TEXT, "Custom:Entered val.1 (box)");
            Click(window, IDOK);
            return;
        }
        EXPECT_FALSE(page.GetDlgItem(IDC_CUSTOM_VALUE1)->IsWindowVisible());
        EXPECT_TRUE(page.GetDlgItem(IDC_CUSTOM_VALUE3)->IsWindowVisible());
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        Click(page, IDC_CUSTOM_HIDE_UNUSED);
        EXPECT_TRUE(page.GetDlgItem(IDC_CUSTOM_VALUE1)->IsWindowVisible());
        Click(page, IDC_CUSTOM_CAPTION1);
        // The page shows the friendly form of the new caption at once, while the field keeps the
        // full text as typed, "Custom:Entered val.1 (box)", as checked after the sheet closes.
        EXPECT_EQ(page.GetDlgItemText(IDC_CUSTOM_CAPTION1).str(), "Custom value 1 (box)");
        Click(window, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(fields[118]->m_strViewNames[kCpView].str(), "Custom:Entered val.1 (box)");
    EXPECT_TRUE(g_bCustomCaptionsChanged);
    // A renamed caption belongs to the view's field and not to the order, so no row of values
    // appears for order 8.
    EXPECT_EQ(Value("select count(*) from TCustomValues"), "0");
}

TEST_F(DetailsCustomPageTest, ACaptionClickBeforeTheOrderIsTakenClosesTheSheet) {
    COrderDetailsSheet sheet("Order");
    CDetailsCustomPage page(Context(sheet), fields, kCpView);
    page.m_bHideUnused = false;
    sheet.AddPage(&page);
    // Neither Change nor OK is clicked here: the caption click alone ends the sheet with IDOK, and
    // no caption is marked as changed.
    CWnd::SetModalHook([&](CWnd&) { Click(page, IDC_CUSTOM_CAPTION2); });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(g_bCustomCaptionsChanged);
}

} // namespace
