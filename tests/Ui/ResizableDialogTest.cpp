/*
 * Checks that a resizable dialog moves its controls along with its edges and remembers its
 * placement in the registry. The test dialog hands a table of anchors to the layout once its
 * controls exist, and the fixture registers its template before a test and removes it afterwards.
 * The placement is kept under a key built from the anchored controls, so dialogs with the same
 * anchors share one while another set starts afresh. After a resize the tests let events run
 * before they read controls or saved values.
 */
#include "Common/Ui/ResizableDialog.h"
#include "Common/Settings/RegistryKey.h"
#include "support/UiTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char kSizesTemplate[] = R"rc(
9101 DIALOGEX 0, 0, 200, 100
STYLE WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Sizes"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1001,10,10,100,14
    LISTBOX         1003,10,30,100,40
    DEFPUSHBUTTON   "OK",IDOK,140,80,50,14
END
)rc";

// By the sizes the tests expect, 0x0080 widens a control with the window, 0x0180 stretches it both
// ways, and 0x000A moves it with the right and bottom edges at an unchanged size.
const std::vector<ResizeAnchor> kAnchors = {{1001, 0x0080}, {1003, 0x0180}, {IDOK, 0x000A}};

class CSizesDlg : public CResizableDialog {
public:
    explicit CSizesDlg(std::vector<ResizeAnchor> anchors = kAnchors, bool minimum = false,
                       bool keepShowState = false, bool noGrip = false)
        : CResizableDialog(9101, nullptr, minimum, keepShowState, noGrip), m_anchors(std::move(anchors)) {}

    BOOL OnInitDialog() override {
        CResizableDialog::OnInitDialog();
        // Comes after the base class call, which leaves the controls in place for the layout to
        // record. The table is a member, so it lives as long as the dialog.
        InitLayout(m_anchors.data(), static_cast<UINT>(m_anchors.size()));
        return TRUE;
    }

    QRect Control(int id) const { return GetDlgItem(id)->GetWidget()->geometry(); }

private:
    std::vector<ResizeAnchor> m_anchors;
};

class ResizableDialogTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterDialogTemplates(kSizesTemplate);
    }
    void TearDown() override {
        RemoveDialogTemplate(9101);
        UiTest::TearDown();
    }

    static void Open(CSizesDlg& dialog) {
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        vqtest::ProcessEventsFor(30);
    }

    // The signature of kAnchors: 1001, 1003 and IDOK, then the storefront version.
    static CString Subkey() {
        CString subkey;
        // The ids are written in hexadecimal one after the other: 1001 is 3E9, 1003 is 3EB and
        // IDOK is 01, with the version as two more digits.
        subkey.Format("\\AutoSizes\\3E93EB01%02X", GetStorefrontVersion());
        return subkey;
    }
    static long Saved(const char* name) {
        // -99 is returned for a value that was not saved, and no test expects it as a real one.
        return CRegistryKey().ReadLong(RegKeyMakerRoot, Subkey(), name, -99);
    }
    static void Save(const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyMakerRoot, Subkey(), name, value);
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }
};

TEST_F(ResizableDialogTest, FirstOpeningIsCentredAtTemplateSizeAndSaved) {
    CSizesDlg dialog;
    Open(dialog);
    QWidget* widget = dialog.GetWidget();
    ASSERT_TRUE(dialog.IsLayoutRecorded());
    EXPECT_STREQ(Subkey(), dialog.GetLayout().GetSubkey());
    QRect window = widget->geometry();
    const DialogTemplate* dialogTemplate = dialog.GetTemplate();
    CRect expected(0, 0, dialogTemplate->cx, dialogTemplate->cy);
    // The template's size is in dialog units; this turns it into the pixels that the window is
    // measured in.
    dialog.MapDialogRect(&expected);
    EXPECT_EQ(expected.Width(), window.width());
    EXPECT_EQ(expected.Height(), window.height());
    EXPECT_EQ((Screen().width() - window.width()) / 2, window.x());
    EXPECT_EQ((Screen().height() - window.height()) / 2, window.y());
    // Showing moved and sized the window: its placement is saved.
    EXPECT_EQ(window.x(), Saved("x"));
    EXPECT_EQ(window.y(), Saved("y"));
    EXPECT_EQ(window.width(), Saved("w"));
    EXPECT_EQ(window.height(), Saved("h"));
    EXPECT_EQ(1, Saved("p"));
}

TEST_F(ResizableDialogTest, ControlsFollowTheEdgesAndTheSizeComesBack) {
    QRect edit, list, ok;
    QSize size;
    {
        CSizesDlg dialog;
        Open(dialog);
        edit = dialog.Control(1001);
        list = dialog.Control(1003);
        ok = dialog.Control(IDOK);
        size = dialog.GetWidget()->size();
        // Moves the window and makes it 61 wider and 40 higher. The two amounts differ so that a
        // mix-up of the directions would show.
        dialog.GetWidget()->setGeometry(QRect(QPoint(33, 44), size + QSize(61, 40)));
        vqtest::ProcessEventsFor(30);
        // The edit control keeps its place and height and gains 61 in width; the list gains 40 in
        // height as well, and the button is shifted by both.
        EXPECT_EQ(edit.adjusted(0, 0, 61, 0), dialog.Control(1001));
        EXPECT_EQ(list.adjusted(0, 0, 61, 40), dialog.Control(1003));
        EXPECT_EQ(ok.translated(61, 40), dialog.Control(IDOK));
        EXPECT_EQ(33, Saved("x"));
        EXPECT_EQ(44, Saved("y"));
        EXPECT_EQ(size.width() + 61, Saved("w"));

        // Smaller than recorded: the same arithmetic backwards, from the recorded places.
        dialog.GetWidget()->resize(size - QSize(20, 10));
        vqtest::ProcessEventsFor(30);
        EXPECT_EQ(ok.translated(-20, -10), dialog.Control(IDOK));
        // Enlarged again before the dialog closes, because the last size is the one that the next
        // dialog brings back.
        dialog.GetWidget()->resize(size + QSize(61, 40));
        vqtest::ProcessEventsFor(30);
    }
    CSizesDlg again;
    Open(again);
    EXPECT_EQ(size + QSize(61, 40), again.GetWidget()->size());
    EXPECT_EQ(QPoint(33, 44), again.GetWidget()->geometry().topLeft());
    EXPECT_EQ(ok.translated(61, 40), again.Control(IDOK));
    EXPECT_EQ(list.adjusted(0, 0, 61, 40), again.Control(1003));

    // Another set of anchored controls keeps its own values.
    CSizesDlg other({{1001, 0x0080}, {IDOK, 0x000A}});
    Open(other);
    EXPECT_EQ(size, other.GetWidget()->size());
}

TEST_F(ResizableDialogTest, UnsoundSavedValuesAreNotMovedTo) {
    struct Row {
        long x, y, w, h;
    };
    // Each row has one bad value: a width of 5, a height of 5, an x of -10, a y of 5000. That one
    // must rule out the whole row, so the sound values beside it may not be used either.
    const std::vector<Row> rows = {
        {50, 60, 5, 300}, {50, 60, 400, 5}, {-10, 60, 400, 300}, {50, 5000, 400, 300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y << " " << row.w << "x" << row.h);
        Save("x", row.x);
        Save("y", row.y);
        Save("w", row.w);
        Save("h", row.h);
        Save("p", 1);
        // Only the size and position, which are unsound: the window stays where it was made.
        CSizesDlg dialog(kAnchors, false, true);
        Open(dialog);
        QRect window = dialog.GetWidget()->geometry();
        EXPECT_NE(QPoint(row.x, row.y), window.topLeft());
        EXPECT_NE(row.w, window.width());
        EXPECT_NE(row.h, window.height());
    }
}

TEST_F(ResizableDialogTest, MinimumSizeWithTheOptionOnly) {
    CSizesDlg limited(kAnchors, true);
    Open(limited);
    QSize initial = limited.GetWidget()->size();
    EXPECT_EQ(initial, limited.GetWidget()->minimumSize());
    CSize track = limited.GetMinTrackSize();
    EXPECT_EQ(initial.width(), track.cx);
    // Asks for 50 less each way than the minimum allows; the size has to stay as it was.
    limited.GetWidget()->resize(initial - QSize(50, 50));
    vqtest::ProcessEventsFor(30);
    EXPECT_EQ(initial, limited.GetWidget()->size());
    // Closed before the next dialog opens, since both have the same anchors and so share one saved
    // placement.
    limited.DestroyWindow();

    CSizesDlg free;
    Open(free);
    EXPECT_EQ(QSize(0, 0), free.GetWidget()->minimumSize());
    free.GetWidget()->resize(initial - QSize(50, 50));
    vqtest::ProcessEventsFor(30);
    EXPECT_EQ(initial - QSize(50, 50), free.GetWidget()->size());
}

TEST_F(ResizableDialogTest, TheGripIsPaintedInTheCornerUnlessAskedNot) {
    const QColor grey(184, 180, 163);
    // Counts the pixels of exactly this grey in the 14 by 14 square at the bottom right; a
    // comparison that holds adds 1.
    auto greyDots = [&](CSizesDlg& dialog) {
        QImage image = dialog.GetWidget()->grab().toImage();
        int count = 0;
        for (int y = image.height() - 14; y < image.height(); ++y)
            for (int x = image.width() - 14; x < image.width(); ++x)
                count += image.pixelColor(x, y) == grey;
        return count;
    };
    CSizesDlg withGrip;
    Open(withGrip);
    EXPECT_GT(greyDots(withGrip), 6);
    withGrip.GetWidget()->resize(withGrip.GetWidget()->size() + QSize(30, 30));
    vqtest::ProcessEventsFor(30);
    EXPECT_GT(greyDots(withGrip), 6); // the grip stays in the corner
    vqtest::SaveScreenshot(withGrip.GetWidget(), "resizable");

    CSizesDlg noGrip(kAnchors, false, false, true);
    Open(noGrip);
    EXPECT_EQ(0, greyDots(noGrip));
}

TEST_F(ResizableDialogTest, AMissingControlIsSkipped) {
    // The template has no control 4242. Its entry stays in the table, marked as not used, but adds
    // nothing to the key, which equals that of the usual three anchors.
    CSizesDlg dialog({{1001, 0x0080}, {4242, 0x000A}, {1003, 0x0180}, {IDOK, 0x000A}});
    Open(dialog);
    EXPECT_STREQ(Subkey(), dialog.GetLayout().GetSubkey());
    ASSERT_EQ(4u, dialog.GetLayout().GetEntries().size());
    EXPECT_FALSE(dialog.GetLayout().GetEntries()[1].used);
    QRect ok = dialog.Control(IDOK);
    dialog.GetWidget()->resize(dialog.GetWidget()->size() + QSize(10, 10));
    vqtest::ProcessEventsFor(30);
    // The button comes after the missing control in the table, so its move shows that the layout
    // went on past the gap.
    EXPECT_EQ(ok.translated(10, 10), dialog.Control(IDOK));
}

} // namespace
