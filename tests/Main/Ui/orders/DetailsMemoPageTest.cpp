// The memo page offscreen over a real site database: read only until the order is taken, the
// stamp on the first keystroke, a save that never writes over a note another program added, and
// a long memo kept whole.
#include "Main/Ui/orders/DetailsMemoPage.h"

#include "Common/Database/DBAccess.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using vqtest::Click;

// Runs the memo page inside a modal order details sheet for order 6, whose memo starts as "Paid by
// card". The hook given to SetModalHook plays the user while DoModal is running: it clicks, types
// and checks the page, and has to end with a click that closes the sheet. The stored memo is read
// back from the database once the sheet has closed. Sheet and page share the order-taken flag
// through the context, so a test creates the sheet first.
class DetailsMemoPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // SetSilent hands back the earlier setting, which TearDown needs to put the log back as it
        // was.
        wasSilent = g_Log.SetSilent(false);
        std::filesystem::create_directories(Path("data"));
        Exec("insert into TOrder (nOrderSeq, sSalesNum, mNotes) values (6, 'S-6', 'Paid by card')");
    }
    void TearDown() override {
        // The hooks capture locals of the test body by reference, so none may stay set once the
        // test has ended.
        CWnd::SetModalHook(nullptr);
        g_Log.SetSilent(wasSilent);
        // Widgets handed to deleteLater go when their event is delivered. No event loop runs here,
        // so the events are sent by hand, before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
    OrderPageContext Context(COrderDetailsSheet& sheet, bool feature = true) {
        OrderPageContext context;
        context.nOrderSeq = 6;
        context.sOrderCondition = " [TOrder].[nOrderSeq] = 6";
        context.sDataFolder = Path("data").c_str();
        context.sSiteName = "My Shop";
        context.bEditFeature = feature;
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }
    static QPlainTextEdit* Memo(CWnd& page) {
        return static_cast<QPlainTextEdit*>(page.GetDlgItem(IDC_MEMO_TEXT)->GetWidget());
    }
    static void TypeAtEnd(CWnd& page, const char* text) {
        QPlainTextEdit* memo = Memo(page);
        memo->setFocus();
        // insertPlainText writes at the cursor, so the cursor has to be at the end for the text to
        // follow the stored note.
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QString::fromUtf8(text));
    }
    std::string Stored() { return Value("select mNotes from TOrder where nOrderSeq = 6").str(); }

    // These numbers come back in the expected stamp as 2026/06/01-14:05.07.
    vqtest::FakeClock clock{2026, 6, 1, 14, 5, 7};
    bool wasSilent = false;
};

TEST_F(DetailsMemoPageTest, ReadOnlyUntilTakenThenTheFirstKeystrokeStampsTheMemo) {
    COrderDetailsSheet sheet("Order");
    CDetailsMemoPage page(Context(sheet), [] { return CString("PACKER"); });
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_EQ(Memo(page)->toPlainText().toStdString(), "Paid by card");
        EXPECT_TRUE(Memo(page)->isReadOnly());
        EXPECT_TRUE(page.GetDlgItem(IDC_ORDER_DETAILS_CHANGE)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(IDC_MEMO_NAME_AND_TIME)->IsWindowEnabled());
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        EXPECT_FALSE(Memo(page)->isReadOnly());
        EXPECT_FALSE(page.GetDlgItem(IDC_ORDER_DETAILS_CHANGE)->IsWindowEnabled());
        TypeAtEnd(page, "x");
        // A second insertion shows that the stamp comes once: the text ends in ":xy", with no new
        // stamp before the y.
        TypeAtEnd(page, "y");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(Stored(), "Paid by card\r\n[PACKER] 2026/06/01-14:05.07 :xy");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DetailsMemoPageTest, WithoutTheFeatureNothingIsEditableOrSaved) {
    COrderDetailsSheet sheet("Order");
    CDetailsMemoPage page(Context(sheet, false));
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_FALSE(page.GetDlgItem(IDC_ORDER_DETAILS_CHANGE)->IsWindowEnabled());
        EXPECT_TRUE(Memo(page)->isReadOnly());
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(Stored(), "Paid by card");
    EXPECT_FALSE(g_bMemoPageChanged);
}

TEST_F(DetailsMemoPageTest, ANoteAddedMeanwhileRefusesTheSaveAndTheSheetStaysOpen) {
    COrderDetailsSheet sheet("Order");
    CDetailsMemoPage page(Context(sheet), [] { return CString("PACKER"); });
    // Without the stamp the kept text is exactly the old note plus what was typed.
    page.m_bIncludeNameAndTime = false;
    sheet.AddPage(&page);
    int okClicks = 0;
    std::string keptText;
    CWnd::SetModalHook([&](CWnd& dialog) {
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        TypeAtEnd(page, " - rang");
        {
            // The inner block ends this accessor before OK is clicked, so the other program's
            // update is complete by then.
            CDBAccess processor(Site());
            ASSERT_TRUE(processor.Execute("update TOrder set mNotes = 'Paid by card; courier late' where "
                                          "nOrderSeq = 6"));
        }
        // This OK is refused, so the hook goes on to read the text still on the page and has to
        // cancel for DoModal to return.
        Click(dialog, IDOK);
        ++okClicks;
        keptText = Memo(page)->toPlainText().toStdString();
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(keptText, "Paid by card - rang");
    EXPECT_EQ(Stored(), "Paid by card; courier late");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kOrderChangedElsewhere);
}

TEST_F(DetailsMemoPageTest, ALongMemoIsShownAndSavedWhole) {
    std::string longMemo;
    for (int i = 0; longMemo.size() < 30000; ++i)
        longMemo += "note " + std::to_string(i) + "\r\n";
    // The text is bound as a parameter, so its length and line ends do not pass through an SQL
    // literal.
    ASSERT_TRUE(Db().ExecuteBound("update TOrder set mNotes = ? where nOrderSeq = 6", {longMemo}));
    COrderDetailsSheet sheet("Order");
    CDetailsMemoPage page(Context(sheet));
    page.m_bIncludeNameAndTime = false;
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        TypeAtEnd(page, "end");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // The edit box gives its text back with bare line feeds, so equality also shows that the saved
    // memo has its CR LF pairs again.
    EXPECT_EQ(Stored(), longMemo + "end");
}

} // namespace
