#include "Common/Ui/ColourButton.h"
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/FolderBrowser.h"
#include "Common/Ui/FontPreviewCombo.h"
#include "Common/Ui/HoverButton.h"
#include "Common/Ui/HyperLink.h"
#include "Common/Ui/ImageCombo.h"
#include "Common/Ui/SysColors.h"
#include "Platform/Ui/ColorDialog.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/DialogUnits.h"
#include "Platform/Ui/FolderDialog.h"
#include "Platform/Ui/QtText.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The ids here are the ones the tests attach to. WS_GROUP on 1302 starts the radio group that 1303
// joins, and the next WS_GROUP, on OK, ends it. Item 1304 is a check box that looks like a flat
// push button, so kind and look can be tested apart.
const char* const kSharedControlsTemplate = R"rc(
720 DIALOGEX 0, 0, 300, 200
CAPTION "Shared controls"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "",1006,"Button",BS_OWNERDRAW | WS_TABSTOP,7,7,50,16
    COMBOBOX        1194,7,30,100,80,CBS_DROPDOWNLIST | WS_TABSTOP
    COMBOBOX        1200,120,30,150,80,CBS_DROPDOWNLIST | WS_TABSTOP
    LTEXT           "Visit our web site",1760,7,55,150,20,SS_NOTIFY
    LTEXT           "A notice",1347,7,80,150,20
    PUSHBUTTON      "Edit",1300,7,110,50,16
    AUTOCHECKBOX    "Show all",1301,60,110,60,16
    AUTORADIOBUTTON "Open",1302,130,110,50,16,WS_GROUP
    AUTORADIOBUTTON "Closed",1303,185,110,50,16
    CONTROL         "Flat",1304,"Button",BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_FLAT | BS_LEFT,7,135,50,16
    DEFPUSHBUTTON   "OK",IDOK,240,180,50,14,WS_GROUP
END
)rc";

// Notes the colour button's colour at the moment the click notification arrives, which a check
// made after the click could not reveal.
class ControlsDlg : public CDialog {
public:
    using CDialog::CDialog;
    std::vector<COLORREF> m_coloursSeen;
    // Borrowed from the test, which owns the button. The click handler dereferences it unchecked,
    // so it must be set before item 1006 is clicked.
    CColourButton* m_pColourButton = nullptr;

protected:
    BOOL OnInitDialog() override {
        On(BN_CLICKED, 1006, [this] { m_coloursSeen.push_back(m_pColourButton->GetColour()); });
        return CDialog::OnInitDialog();
    }
};

// A COLORREF keeps red in its lowest byte, so the channels are taken out one by one instead of
// passing the number to QColor, which would read it with red and blue swapped.
QColor ToColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts here, so paints still pending from earlier changes must be processed first
    // or they are counted too.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event travel on to the widget, so counting does not stop it from
        // painting.
        return false;
    }
    int count = 0;
};

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // The second button argument is the state after the event: nothing is held after a release,
    // while a press or a move reports the left button as down. A move sent through here is
    // therefore a drag.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QApplication::sendEvent(widget, &event);
}

void SendKey(QWidget* widget, QEvent::Type type, int key) {
    // Space carries its character as text, as a real key press would; other keys are sent with
    // none.
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(widget, &event);
}

QPixmap Solid(int width, int height, QColor colour) {
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// Matches the colour exactly, which suits solid fills; the blended edges of smoothed text would
// not match.
bool Contains(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

class SharedControlsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_dialog = std::make_unique<ControlsDlg>(Template(kSharedControlsTemplate));
        ASSERT_TRUE(m_dialog->Create());
        m_dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // Tests install handlers that refer to their own locals. Those are gone by now, so the
        // handlers are removed before the dialog is destroyed.
        SetColorDialogHandler(nullptr);
        SetFolderDialogHandler(nullptr);
        m_dialog.reset();
        UiTest::TearDown();
    }

    std::unique_ptr<ControlsDlg> m_dialog;
};

TEST_F(SharedControlsTest, ColourButtonPicksBeforeTheParentHearsOfTheClick) {
    struct Row {
        const char* name;
        bool picking;
        bool answer;
        COLORREF chosen;
        COLORREF expected;
        int dialogs;
    };
    // The handler fills in a colour in every row where it runs, so the cancelled row shows that
    // the answer decides and not the value: the button stays at (200, 0, 0). With picking off the
    // handler must not run at all, hence 0 dialogs.
    const std::vector<Row> rows = {
        {"user picks another colour", true, true, RGB(10, 20, 30), RGB(10, 20, 30), 1},
        {"user cancels", true, false, RGB(10, 20, 30), RGB(200, 0, 0), 1},
        {"picking switched off", false, true, RGB(10, 20, 30), RGB(200, 0, 0), 0},
    };
    for (const Row& row : rows) {
        CColourButton button;
        ASSERT_TRUE(button.SubclassDlgItem(1006, m_dialog.get()));
        // Has to come before the click, because the dialog's handler reads the colour through this
        // pointer.
        m_dialog->m_pColourButton = &button;
        m_dialog->m_coloursSeen.clear();
        button.SetColour(RGB(200, 0, 0));
        button.EnablePicking(row.picking);
        int dialogs = 0;
        COLORREF offered = 0;
        SetColorDialogHandler([&](COLORREF initial, COLORREF& chosen) {
            ++dialogs;
            offered = initial;
            chosen = row.chosen;
            return row.answer;
        });
        button.Click();
        EXPECT_EQ(dialogs, row.dialogs) << row.name;
        if (row.dialogs) {
            EXPECT_EQ(offered, RGB(200, 0, 0)) << row.name << ": the dialog starts at the present colour";
        }
        EXPECT_EQ(button.GetColour(), row.expected) << row.name;
        // Comparing with a list of one checks two things: exactly one notification arrived, and
        // the colour was already final. In the first row a notification sent before the pick would
        // have recorded (200, 0, 0) instead of (10, 20, 30).
        EXPECT_EQ(m_dialog->m_coloursSeen, std::vector<COLORREF>{row.expected}) << row.name;
        // The next row attaches a new object to the same item 1006, so this one lets go of it
        // first.
        button.Detach();
    }
}

TEST_F(SharedControlsTest, ColourButtonRepaintsOnlyForAChangedColour) {
    CColourButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1006, m_dialog.get()));
    button.SetColour(RGB(0, 128, 0));
    // Works off the paints caused by showing the dialog and setting the colour, so that the count
    // below starts from a quiet widget.
    vqtest::ProcessPendingEvents();
    PaintCounter paints(button.GetWidget());

    SetColorDialogHandler([](COLORREF, COLORREF& chosen) {
        chosen = RGB(0, 128, 0);
        return true;
    });
    // The handler accepts, but with the colour the button already has. The false result therefore
    // means that nothing changed, not only that the user cancelled.
    EXPECT_FALSE(button.PickColour());
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(paints.count, 0);

    SetColorDialogHandler([](COLORREF, COLORREF& chosen) {
        chosen = RGB(0, 0, 128);
        return true;
    });
    EXPECT_TRUE(button.PickColour());
    // A repaint is delivered through the event loop and not inside PickColour, so the test waits
    // for the first one instead of checking at once.
    vqtest::ProcessEventsUntil([&] { return paints.count > 0; });
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(button.GetColour(), RGB(0, 0, 128));
}

TEST_F(SharedControlsTest, ColourButtonDrawsTheSwatchAndVeilsItWhenDisabled) {
    CColourButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1006, m_dialog.get()));
    button.SetColour(RGB(255, 0, 0));
    QWidget* widget = button.GetWidget();
    // The image starts out black, so a pixel that DrawItem leaves alone cannot pass for the red
    // swatch or the button face.
    auto render = [&] {
        QImage image(widget->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        button.DrawItem(painter);
        return image;
    };
    QColor red(255, 0, 0), face = ToColor(GetSysColor(COLOR_BTNFACE));
    QPoint centre(widget->width() / 2, widget->height() / 2);
    QImage enabled = render();
    EXPECT_EQ(enabled.pixelColor(centre), red);
    EXPECT_EQ(enabled.pixelColor(centre + QPoint(1, 0)), red);
    EXPECT_EQ(enabled.pixelColor(0, 0), face) << "the outer frame is the button face";

    button.EnableWindow(FALSE);
    QImage disabled = render();
    // The veil is a checkerboard fixed to the pixel coordinates: an even sum of x and y shows the
    // face, an odd sum the swatch. At (10, 8) the sum 18 gives the face, and at (11, 8) the sum 19
    // gives red. The four neighbouring points cover both cases in both directions.
    for (QPoint at : {centre, centre + QPoint(1, 0), centre + QPoint(0, 1), centre + QPoint(1, 1)})
        EXPECT_EQ(disabled.pixelColor(at), (at.x() + at.y()) % 2 == 0 ? face : red)
            << at.x() << "," << at.y();
}

TEST_F(SharedControlsTest, ImageComboTakesItemsOnlyWithTheirPictures) {
    CImageCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1194, m_dialog.get()));
    // The plain text calls are refused with -1 and must leave the list empty, since the indexes
    // expected below start at 0.
    EXPECT_EQ(combo.AddString("plain"), -1);
    EXPECT_EQ(combo.InsertString(0, "plain"), -1);
    EXPECT_EQ(combo.GetCount(), 0);

    EXPECT_EQ(combo.AddItem("None", Solid(12, 12, Qt::white)), 0);
    EXPECT_EQ(combo.AddItem("Red", Solid(12, 12, QColor(255, 0, 0))), 1);
    EXPECT_EQ(combo.AddItem("", Solid(20, 16, QColor(0, 0, 255))), 2);
    // Inserting at 1 moves "Red" from 1 to 2 and the entry without text from 2 to 3, which is why
    // index 2 reads "Red" below.
    EXPECT_EQ(combo.InsertItem(1, Solid(8, 8, QColor(0, 255, 0)), "Green"), 1);
    // With four items, position 9 lies beyond the end. The call is refused and not turned into an
    // append, so the count stays 4.
    EXPECT_EQ(combo.InsertItem(9, Solid(8, 8, QColor(0, 255, 0)), "Beyond"), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_EQ(combo.GetLBText(2), "Red");
    EXPECT_EQ(combo.GetItemBitmap(1).width(), 8);
    // The widths 12, 8, 12 and 20 give 20, and the heights 12, 8, 12 and 16 give 16. The measured
    // size adds 2 each way: 22 by 18.
    EXPECT_EQ(combo.GetWidestBitmap(), 20);
    EXPECT_EQ(combo.GetTallestBitmap(), 16);
    EXPECT_EQ(combo.GetItemHeight(), 22);
    EXPECT_EQ(combo.MeasureItem(), CSize(22, 18));
    EXPECT_GE(combo.GetComboWidget()->height(), 22) << "the selection field takes the item height";
}

TEST_F(SharedControlsTest, ImageComboDrawsPictureAndTextByTheItemsKind) {
    CImageCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1194, m_dialog.get()));
    const QColor red(255, 0, 0), blue(0, 0, 255);
    combo.AddItem("None", Solid(12, 12, red));
    combo.AddItem("Red", Solid(12, 12, red));
    combo.AddItem("", Solid(12, 12, blue));
    // A null pixmap is accepted here, unlike a plain AddString, and makes the item at index 3 that
    // has text but no picture.
    combo.AddItem("Nothing", QPixmap());
    auto render = [&](int index) {
        QImage image(120, 22, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        combo.DrawItem(painter, image.rect(), index, false, false);
        return image;
    };
    QImage first = render(0);
    EXPECT_FALSE(Contains(first, red)) << "the first item shows its text without the picture";
    QImage second = render(1);
    // Row 11 is the middle of the 22 pixel high item. A 12 pixel picture placed at 2 covers
    // columns 2 to 13, so column 1 must still be background.
    EXPECT_EQ(second.pixelColor(2, 11), red) << "the picture sits 2 pixels from the left";
    EXPECT_NE(second.pixelColor(1, 11), red);
    QImage pictureOnly = render(2);
    // Centring 12 pixels in a width of 120 puts the picture on columns 54 to 65: column 60 is
    // inside it, and column 2, where a picture with text would start, is not.
    EXPECT_EQ(pictureOnly.pixelColor(60, 11), blue) << "without text the picture is centred";
    EXPECT_NE(pictureOnly.pixelColor(2, 11), blue);
    QImage none = render(3);
    QColor window = ToColor(GetSysColor(COLOR_WINDOW));
    for (int x = 0; x < none.width(); x += 5)
        ASSERT_EQ(none.pixelColor(x, 11), window) << "an item without a picture draws no content";
}

TEST_F(SharedControlsTest, FolderBrowserKeepsTheInitialFolderUnlessOneIsChosen) {
    struct Row {
        const char* name;
        bool answer;
        const char* chosen;
        INT_PTR result;
        const char* folder;
    };
    // An accepted dialog without a path counts as cancelled: the result is IDCANCEL and the
    // initial folder stays. The cancelled row still supplies a path, to show that it is ignored.
    const std::vector<Row> rows = {
        {"chosen", true, "/srv/backups", IDOK, "/srv/backups"},
        {"cancelled", false, "/srv/other", IDCANCEL, "/home/user/orders"},
        {"no path", true, "", IDCANCEL, "/home/user/orders"},
    };
    for (const Row& row : rows) {
        CString offered;
        SetFolderDialogHandler([&](const CString&, const CString& initial, CString& chosen) {
            offered = initial;
            chosen = row.chosen;
            return row.answer;
        });
        CFolderBrowser browser("/home/user/orders", BIF_RETURNONLYFSDIRS, m_dialog.get());
        EXPECT_EQ(browser.DoModal(), row.result) << row.name;
        EXPECT_EQ(offered, "/home/user/orders") << row.name;
        EXPECT_EQ(browser.GetFolder(), row.folder) << row.name;
        // The caller passed only BIF_RETURNONLYFSDIRS; the browser adds BIF_STATUSTEXT itself.
        EXPECT_EQ(browser.GetFlags(), BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
    }

    // Exactly at the limit: 35 characters pass unchanged, while a 36th makes the text its first 35
    // characters plus three dots, 38 in all. The length is asserted first because the other checks
    // rest on it.
    const CString exact35 = "/home/user/orders/websites/MyShop01";
    ASSERT_EQ(exact35.GetLength(), 35);
    EXPECT_EQ(CFolderBrowser::CutStatusText(exact35), exact35);
    EXPECT_EQ(CFolderBrowser::CutStatusText(exact35 + "2"), exact35 + "...");
    EXPECT_EQ(CFolderBrowser::CutStatusText(""), "");
}

TEST_F(SharedControlsTest, FontPreviewComboListsTheDisplaysFontsAndCachesByStyle) {
    CFontPreviewCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1200, m_dialog.get()));
    EXPECT_EQ(combo.GetPreviewStyle(), CFontPreviewCombo::NAME_THEN_SAMPLE);
    combo.FillList();
    QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    ASSERT_EQ(combo.GetCount(), families.size());
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetCachedFontCount(), combo.GetCount()) << "one font per listed face";
    EXPECT_TRUE(combo.HasTrueTypeMark());
    EXPECT_EQ(combo.GetItemHeight(), 20);
    // Item i is compared with families[i], so this also relies on the combo listing the faces in
    // the order in which QFontDatabase returns them.
    for (int i = 0; i < combo.GetCount(); ++i)
        ASSERT_EQ(combo.GetItemData(i) & TRUETYPE_FONTTYPE,
                  QFontDatabase::isSmoothlyScalable(families[i]) ? TRUETYPE_FONTTYPE : 0u)
            << families[i].toStdString();

    // The same style again refills nothing: a stray entry stays.
    combo.CComboBox::AddString("zz stray");
    // Even with the reload flag set, an unchanged style does nothing. The count stays one above
    // the number of families because the stray entry was not cleared.
    combo.SetPreviewStyle(CFontPreviewCombo::NAME_THEN_SAMPLE, TRUE);
    EXPECT_EQ(combo.GetCount(), families.size() + 1);

    // A different style with reload rebuilds the list, which drops the stray entry, and empties
    // the font cache.
    combo.SetPreviewStyle(CFontPreviewCombo::NAME_GUI_FONT, TRUE);
    EXPECT_EQ(combo.GetCount(), families.size());
    EXPECT_EQ(combo.GetCachedFontCount(), 0) << "the dialog-font style needs no fonts";

    // Without reload the new style is set but the list and cache are left alone, so the count is
    // still the 0 of the style before.
    combo.SetPreviewStyle(CFontPreviewCombo::SAMPLE_ONLY, FALSE);
    EXPECT_EQ(combo.GetCachedFontCount(), 0) << "without reload nothing is refilled yet";
}

TEST_F(SharedControlsTest, FontPreviewDataExchangeSelectsAndReadsTheFace) {
    CFontPreviewCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1200, m_dialog.get()));
    combo.FillList();
    // Two faces are needed so that selecting index 1 can be told apart from the fallback to index
    // 0.
    ASSERT_GE(combo.GetCount(), 2);
    CString second = combo.GetLBText(1);
    struct Row {
        CString face;
        int selected;
    };
    // A face that is not listed selects the first entry. The save that follows then replaces the
    // unknown name with that entry's text, so such a name does not survive the round trip.
    const std::vector<Row> rows = {{second, 1}, {"No Such Face At All", 0}};
    for (const Row& row : rows) {
        CString face = row.face;
        // FALSE moves the value from the variable into the control, TRUE reads it back from the
        // control.
        CDataExchange load(m_dialog.get(), FALSE);
        DDX_FontPreviewCombo(&load, 1200, face);
        EXPECT_EQ(combo.GetCurSel(), row.selected) << row.face.GetString();
        CDataExchange save(m_dialog.get(), TRUE);
        DDX_FontPreviewCombo(&save, 1200, face);
        EXPECT_EQ(face, combo.GetLBText(row.selected));
    }
    combo.SetCurSel(-1);
    // Starts with some text so that clearing it can be seen.
    CString face = "kept?";
    CDataExchange save(m_dialog.get(), TRUE);
    DDX_FontPreviewCombo(&save, 1200, face);
    EXPECT_EQ(face, "") << "nothing selected reads as no face";
}

class HyperLinkTest : public SharedControlsTest {
protected:
    void SetUp() override {
        SharedControlsTest::SetUp();
        // A stand-in opener on PATH writes each argument on a line of its own.
        std::string bin = Path("bin");
        std::filesystem::create_directories(bin);
        m_record = Path("opened.txt");
        // The script appends, so several openings add up in the record, and an address split into
        // pieces would show as several lines. The temporary stream is closed at the end of the
        // statement, so the script is complete before its permissions are set.
        std::ofstream(bin + "/xdg-open")
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << m_record << "'\n";
        // Without the execute permission the search along PATH would pass over the script.
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_env.Set("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    }

    // What the opener received, once its last line is the one expected (or the limit passed).
    std::string Opened(const std::string& lastLine) {
        // The opener is a separate process, so its record appears some time after the click. This
        // looks up to 500 times, 20 ms apart, and keeps events running in between. When time runs
        // out the caller gets whatever was recorded, so its comparison shows the difference.
        for (int waited = 0; waited < 10000; waited += 20) {
            std::string text =
                std::filesystem::exists(m_record) ? vqtest::ReadWholeFile(m_record) : std::string();
            // The length is checked first because the subtraction is unsigned: a text shorter than
            // the expected line would give a huge start position.
            if (text.size() >= lastLine.size() &&
                text.compare(text.size() - lastLine.size(), lastLine.size(), lastLine) == 0)
                return text;
            vqtest::ProcessEventsFor(20);
        }
        return std::filesystem::exists(m_record) ? vqtest::ReadWholeFile(m_record) : std::string();
    }

    std::string m_record;
    vqtest::ScopedEnv m_env;
};

TEST_F(HyperLinkTest, ClickOnTheTextOpensTheAddressAsOneArgument) {
    CHyperLink link;
    ASSERT_TRUE(link.SubclassDlgItem(1760, m_dialog.get()));
    // The space, the semicolon and the $(...) would be split or run if the address went through a
    // shell. A single unchanged line in the record shows that it was passed as one argument.
    const CString url = "https://example.com/orders?a=1&b=two words;$(touch x)";
    link.SetURL(url);
    CSize extent = link.GetTextExtent();
    ASSERT_GT(extent.cx, 0);
    ASSERT_LT(extent.cx, link.GetWidget()->width()) << "the label must leave room beside its text";
    // The press alone is expected to open the address; no release is sent.
    SendMouse(link.GetWidget(), QEvent::MouseButtonPress, QPoint(extent.cx / 2, extent.cy / 2));
    EXPECT_EQ(Opened(std::string(url.GetString()) + "\n"), std::string(url.GetString()) + "\n");
}

TEST_F(HyperLinkTest, ClicksBesideTheTextOrWithoutAnAddressOpenNothing) {
    CHyperLink link;
    ASSERT_TRUE(link.SubclassDlgItem(1760, m_dialog.get()));
    link.SetURL("https://example.com/");
    CSize extent = link.GetTextExtent();
    // The first press lands 3 pixels to the right of the text and the second 2 pixels below it, so
    // both directions of the hit area are checked.
    SendMouse(link.GetWidget(), QEvent::MouseButtonPress, QPoint(extent.cx + 3, extent.cy / 2));
    SendMouse(link.GetWidget(), QEvent::MouseButtonPress, QPoint(extent.cx / 2, extent.cy + 2));
    link.SetURL("");
    SendMouse(link.GetWidget(), QEvent::MouseButtonPress, QPoint(extent.cx / 2, extent.cy / 2));
    // A last click that does open: once its address arrives, it must be the only one.
    link.SetURL("https://example.com/last");
    SendMouse(link.GetWidget(), QEvent::MouseButtonPress, QPoint(extent.cx / 2, extent.cy / 2));
    EXPECT_EQ(Opened("https://example.com/last\n"), "https://example.com/last\n");
}

TEST_F(HyperLinkTest, HandCursorShowsOnlyOverTheText) {
    CHyperLink link;
    ASSERT_TRUE(link.SubclassDlgItem(1760, m_dialog.get()));
    QWidget* label = link.GetWidget();
    CSize extent = link.GetTextExtent();
    EXPECT_EQ(link.GetWindowText(), "Visit our web site");
    SendMouse(label, QEvent::MouseMove, QPoint(1, 1));
    EXPECT_TRUE(link.IsMouseOver());
    SendMouse(label, QEvent::MouseMove, QPoint(2, 2));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // This point is 5 pixels past the end of the text, where the cursor must go back to the arrow
    // without the mouse having left the label.
    SendMouse(label, QEvent::MouseMove, QPoint(extent.cx + 5, 2));
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_FALSE(link.IsMouseOver());
}

TEST_F(SharedControlsTest, ColourLabelFontChangesStartFromTheDialogsFont) {
    CColourLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(1347, m_dialog.get()));
    // Taken before any change, as this is the baseline that every later check compares with.
    QFont dialogFont = label.GetWidget()->font();
    int dialogHeight = QFontInfo(dialogFont).pixelSize();
    QString otherFace;
    // Compares the families the system actually resolves, not the names asked for, since two names
    // can lead to the same font. The first one that truly differs from the dialog's is used.
    for (const QString& family : QFontDatabase::families())
        if (QFontInfo(QFont(family)).family() != QFontInfo(dialogFont).family()) {
            otherFace = family;
            break;
        }
    ASSERT_FALSE(otherFace.isEmpty());

    label.SetFontFace(otherFace.toUtf8().constData(), 12);
    EXPECT_EQ(label.GetLabelFont().family(), otherFace);
    // Points become pixels through the screen's resolution: 12 points at 96 dots per inch are 12 *
    // 96 / 72 = 16 pixels.
    EXPECT_EQ(label.GetLabelFont().pixelSize(), MulDiv(12, label.GetWidget()->logicalDpiY(), 72));
    EXPECT_EQ(label.GetLabelFont().weight(), QFont::Normal);

    label.SetBold(TRUE);
    EXPECT_EQ(label.GetLabelFont().family(), dialogFont.family()) << "bold goes back to the dialog's face";
    EXPECT_EQ(label.GetLabelFont().weight(), QFont::Bold);

    // Each call starts from the dialog's font height, so growing by 3 twice gives 3 more pixels
    // and not 6.
    label.GrowFont(3);
    label.GrowFont(3);
    EXPECT_EQ(QFontInfo(label.GetLabelFont()).pixelSize(), dialogHeight + 3) << "growing does not add up";
    EXPECT_EQ(label.GetLabelFont().weight(), QFont::Bold) << "the bold flag stays with every new font";

    // Italic starts from the dialog's font again, so the growth from before is lost.
    label.SetItalic(TRUE);
    EXPECT_TRUE(label.GetLabelFont().italic());
    EXPECT_EQ(QFontInfo(label.GetLabelFont()).pixelSize(), dialogHeight);
    // Bold is remembered between changes, but italic and size are not: switching bold off also
    // leaves the label upright.
    label.SetBold(FALSE);
    EXPECT_FALSE(label.GetLabelFont().italic()) << "each change starts again from the dialog's font";
    EXPECT_EQ(label.GetLabelFont().weight(), QFont::Normal);
}

TEST_F(SharedControlsTest, ColourLabelPaintsItsColours) {
    CColourLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(1347, m_dialog.get()));
    EXPECT_EQ(label.GetBkColour(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(label.GetTextColour(), GetSysColor(COLOR_BTNTEXT));
    label.SetBkColour(RGB(255, 255, 151));
    label.SetTextColour(RGB(200, 0, 0));
    QWidget* widget = label.GetWidget();
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read or filled again.
        QPainter painter(&image);
        label.DrawItem(painter);
    }
    // The bottom right corner lies away from the text, so it shows the plain background.
    EXPECT_EQ(image.pixelColor(widget->width() - 1, widget->height() - 1), QColor(255, 255, 151));
    // Smoothed text has few pixels of the exact colour, so any clearly reddish one counts. Full
    // text colour (200, 0, 0) passes, while the background (255, 255, 151) fails on both blue and
    // green.
    bool textDrawn = false;
    for (int y = 0; y < image.height() && !textDrawn; ++y)
        for (int x = 0; x < 60 && !textDrawn; ++x)
            textDrawn = image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).blue() < 100 &&
                        image.pixelColor(x, y).green() < 200;
    EXPECT_TRUE(textDrawn);

    label.SetIcon(Solid(32, 32, QColor(0, 0, 255)));
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        label.DrawItem(painter);
    }
    EXPECT_EQ(image.pixelColor(widget->width() / 2, widget->height() / 2), QColor(0, 0, 255))
        << "an icon replaces the text, centred";
}

TEST_F(SharedControlsTest, HoverButtonTakesItsKindFromTheTemplateStyle) {
    struct Row {
        int id;
        int kind;
        bool pushLike;
        int border;
        bool flat;
    };
    // Kind and look are independent: 1304 is a check box and yet push-like. In these rows the
    // border is 1 exactly where the button is push-like, and only BS_FLAT on 1304 makes a button
    // flat.
    const std::vector<Row> rows = {
        {1300, CHoverButton::PUSH_BUTTON, true, 1, false},   {1301, CHoverButton::CHECK_BOX, false, 0, false},
        {1302, CHoverButton::RADIO_BUTTON, false, 0, false}, {1304, CHoverButton::CHECK_BOX, true, 1, true},
        {IDOK, CHoverButton::PUSH_BUTTON, true, 1, false},
    };
    for (const Row& row : rows) {
        CHoverButton button;
        ASSERT_TRUE(button.SubclassDlgItem(row.id, m_dialog.get())) << row.id;
        EXPECT_EQ(button.GetKind(), row.kind) << row.id;
        EXPECT_EQ(button.IsPushLike(), row.pushLike) << row.id;
        EXPECT_EQ(button.GetBorder(), row.border) << row.id;
        EXPECT_EQ(button.IsFlat(), row.flat) << row.id;
        EXPECT_EQ(button.GetWidget()->cursor().shape(), Qt::PointingHandCursor) << row.id;
        button.Detach();
    }
}

TEST_F(SharedControlsTest, HoverButtonsToggleCheckAndNeverCheckAPushButton) {
    // All four stay attached together, because checking one radio button has to clear the other
    // one's state as well.
    CHoverButton push, check, open, closed;
    ASSERT_TRUE(push.SubclassDlgItem(1300, m_dialog.get()));
    ASSERT_TRUE(check.SubclassDlgItem(1301, m_dialog.get()));
    ASSERT_TRUE(open.SubclassDlgItem(1302, m_dialog.get()));
    ASSERT_TRUE(closed.SubclassDlgItem(1303, m_dialog.get()));
    std::vector<int> clicks;
    // The id is captured by value, since the loop variable changes with each pass; the list is
    // shared so that the order across all buttons is kept.
    for (int id : {1300, 1301, 1302, 1303})
        m_dialog->On(BN_CLICKED, id, [&clicks, id] { clicks.push_back(id); });
    auto press = [](CHoverButton& button) {
        QWidget* widget = button.GetWidget();
        QPoint centre = widget->rect().center();
        SendMouse(widget, QEvent::MouseButtonPress, centre);
        SendMouse(widget, QEvent::MouseButtonRelease, centre);
    };

    press(push);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
    press(check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    SendKey(check.GetWidget(), QEvent::KeyPress, Qt::Key_Space);
    SendKey(check.GetWidget(), QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED) << "Space toggles like a click";

    // A release away from the button after the press changes nothing.
    QWidget* widget = check.GetWidget();
    // The button is pressed and the mouse dragged out before the release. This must neither toggle
    // the box nor add an entry to the click list checked at the end.
    SendMouse(widget, QEvent::MouseButtonPress, widget->rect().center());
    SendMouse(widget, QEvent::MouseMove, QPoint(-20, -20));
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(-20, -20));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);

    // The first text is for the unchecked state and the second for the checked one. The widget's
    // own tooltip has to follow, even when the change comes from another radio button being
    // checked.
    open.SetToolTipText("Show open orders", "Showing open orders");
    press(open);
    EXPECT_EQ(open.GetCheck(), BST_CHECKED);
    EXPECT_EQ(open.GetToolTipShown(), "Showing open orders");
    EXPECT_EQ(FromQt(open.GetWidget()->toolTip()), "Showing open orders");
    press(closed);
    EXPECT_EQ(closed.GetCheck(), BST_CHECKED);
    EXPECT_EQ(open.GetCheck(), BST_UNCHECKED) << "checking a radio button clears the others of its group";
    EXPECT_EQ(FromQt(open.GetWidget()->toolTip()), "Show open orders");
    // One entry per completed click: 1301 appears twice, for the mouse and for Space. The
    // abandoned press adds none, and neither does 1302 when checking 1303 clears it.
    EXPECT_EQ(clicks, (std::vector<int>{1300, 1301, 1301, 1302, 1303}));
}

TEST_F(SharedControlsTest, HoverButtonShadesAndLightsUnderTheMouse) {
    CHoverButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1300, m_dialog.get()));
    EXPECT_FALSE(button.HasShading());
    const COLORREF green = RGB(0, 255, 0);
    // Three of these numbers return in the checks below: 8 as the bits per pixel, 20 as the
    // percentage blended in for hovering and 5 as the share of green.
    button.SetBackgroundShading(CHoverButton::SOFT_BUMP, 8, 20, 5, green);
    ASSERT_TRUE(button.HasShading());
    QWidget* widget = button.GetWidget();
    const CPaletteDib& background = button.GetBackgroundImage();
    EXPECT_EQ(background.GetWidth(), widget->width());
    EXPECT_EQ(background.GetHeight(), widget->height());
    EXPECT_EQ(background.GetBitsPerPixel(), 8);
    // The first, middle and last entries of the 256 colour palette stand for the whole ramp.
    for (int index : {0, 128, 255}) {
        COLORREF base = background.GetPaletteColour(index);
        // Hover colours are the background's own, blended 20 percent towards the system highlight.
        // The pressed image uses the same colours as hover, and the disabled one keeps the
        // background's unchanged.
        EXPECT_EQ(button.GetHoverImage().GetPaletteColour(index),
                  CPaletteDib::Blend(base, GetSysColor(COLOR_BTNHIGHLIGHT), 20));
        EXPECT_EQ(button.GetPressedImage().GetPaletteColour(index),
                  button.GetHoverImage().GetPaletteColour(index));
        EXPECT_EQ(button.GetDisabledImage().GetPaletteColour(index), base);
    }
    EXPECT_EQ(background.GetPaletteColour(0), CPaletteDib::Blend(GetSysColor(COLOR_BTNSHADOW), green, 5))
        << "the ramp starts at the button shadow, coloured by 5 percent";

    // The image is not filled beforehand, so the whole-image comparison further down depends on
    // DrawItem painting every pixel.
    auto render = [&] {
        QImage image(widget->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        button.DrawItem(painter);
        return image;
    };
    QImage plain = render();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(button.IsHovering());
    QImage lit = render();
    QPoint inside(widget->width() / 3, widget->height() / 2);
    EXPECT_NE(plain.pixelColor(inside), lit.pixelColor(inside));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_FALSE(button.IsHovering());
    // Compares the entire image, so nothing of the hover look may remain after the mouse has left.
    EXPECT_EQ(render(), plain);

    // The setter returns the colour it replaces: the first call gives the system default, and the
    // second proves that the first colour was stored.
    EXPECT_EQ(button.SetTextColour(RGB(1, 2, 3)), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(button.SetTextColour(RGB(4, 5, 6)), RGB(1, 2, 3));
}

} // namespace
