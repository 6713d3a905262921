// The user text macros page, offscreen: it lists the rows it holds, each column as wide as its
// longest entry. And the blank image the build
// writes for the image macros, read as a browser's image library reads it.
#include "Main/Ui/documents/MacroOptionsPage.h"

#include "Main/Ui/documents/DocumentsDialogIds.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class MacroOptionsPageTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
};

TEST_F(MacroOptionsPageTest, ListsTheMacrosWithTheirKindsAndConditions) {
    CMacroOptionsPage page;
    page.m_macros.m_Macros = {{"[%MSG_TEXT%]", "Thanks", "General message text", 0, 1, "", ""},
                              {"[%LABEL_PPI%]", "/x/ppi.jpg", "PPI", 1, 2, "Shipping Method", "Second"},
                              {"[%BANNER%]", "www.example.com", "Banner", 2, 3, "", ""}};
    CPropertySheet sheet("Order Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& window) {
        CListCtrl list;
        list.SubclassDlgItem(IDC_MACRO_LIST, &page);
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 0), "[%MSG_TEXT%]");
        EXPECT_EQ(list.GetItemText(0, 2), "Text");
        EXPECT_EQ(list.GetItemText(1, 2), "Local Filename");
        EXPECT_EQ(list.GetItemText(1, 3), "Shipping Method Second");
        EXPECT_EQ(list.GetItemText(2, 2), "Internet Filename (weblink)");
        EXPECT_EQ(list.GetItemText(2, 3), "");
        // Each column shows its longest entry whole ("Internet Filename (weblink)", say).
        QFontMetrics metrics(list.GetWidget()->font());
        for (int column = 0; column < 4; ++column)
            for (int item = 0; item < 3; ++item)
                EXPECT_GE(list.GetColumnWidth(column), metrics.horizontalAdvance(QString::fromStdString(
                                                           list.GetItemText(item, column).str())))
                    << list.GetItemText(item, column).str();
        static_cast<QAbstractButton*>(window.GetDlgItem(IDCANCEL)->GetWidget())->click();
    });
    sheet.DoModal();
    EXPECT_EQ(page.m_macros.m_Macros.size(), 3u) << "the page never changes the rows";
}

TEST_F(MacroOptionsPageTest, TheBlankImageIsOneTransparentPixel) {
    QImage image(VQ_PROGRAMS_FOLDER "/blank.gif");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1);
    EXPECT_EQ(image.height(), 1);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
