/*
 * Checks in which order a property sheet calls its pages, and where F1 sends its request for help.
 * The recording pages append their name and the method called to one vector, so the order across
 * pages can be compared as a list; the tests clear it before a step they measure. One test
 * switches the pages of a sheet that was merely created, another runs the sheet modally with a
 * hook pressing its buttons, and the last sends key presses to widgets and compares what an
 * application object was asked.
 */
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertyPage.h"
#include "support/UiTestSupport.h"

#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Both templates give their edit control the id 1000, so one data exchange serves either page. The
// template ids 192 and 197 come back in the help topics, and the captions become the titles of the
// tabs.
const char* const kPageTemplate = R"rc(
192 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_CAPTION
CAPTION "Company"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT 1000,10,10,100,14
END
)rc";

const char* const kSecondTemplate = R"rc(
197 DIALOGEX 0, 0, 160, 120
STYLE WS_CHILD | WS_CAPTION
CAPTION "Display"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT 1000,10,10,100,14
END
)rc";

// Records the calls the sheet makes, in order, across all pages.
class RecordingPage : public CPropertyPage {
public:
    // The vector is held by reference and shared between pages, so it has to outlive them.
    RecordingPage(const DialogTemplate* dialogTemplate, const char* name, std::vector<std::string>& calls)
        : CPropertyPage(dialogTemplate), m_name(name), m_calls(calls) {}

    CString m_strValue;
    bool m_bRefuseLeaving = false;

    BOOL OnInitDialog() override {
        m_calls.push_back(m_name + ".OnInitDialog");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        m_calls.push_back(m_name + ".OnSetActive");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        m_calls.push_back(m_name + ".OnKillActive");
        // With the flag set the base class is not called at all, and the false result tells the
        // sheet to keep this page in front.
        return !m_bRefuseLeaving && CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        m_calls.push_back(m_name + ".OnApply");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { m_calls.push_back(m_name + ".OnReset"); }

protected:
    // Runs in both directions: leaving a page copies the control into the member, coming back
    // copies the member into the control.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1000, m_strValue); }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};

class PropertySheetTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    std::vector<std::string> calls;
};

TEST_F(PropertySheetTest, SwitchingPagesAsksTheOldPageToLeaveAndTheNewOneToCome) {
    RecordingPage first(Template(kPageTemplate), "first", calls);
    RecordingPage second(Template(kSecondTemplate), "second", calls);
    first.m_strValue = "start";
    CPropertySheet sheet("Options");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(calls, (std::vector<std::string>{"first.OnInitDialog", "first.OnSetActive"}));
    EXPECT_EQ(second.GetSafeHwnd(), nullptr) << "a page is made when it is first shown";

    calls.clear();
    // This changes the control alone; the member still holds "start" until the page is left.
    first.SetDlgItemText(1000, "typed");
    auto* tabs = sheet.GetWidget()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), "Display");
    tabs->setCurrentIndex(1); // as a click on the tab does
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first.OnKillActive", "second.OnInitDialog", "second.OnSetActive"}));
    EXPECT_EQ(first.m_strValue, "typed") << "leaving a page takes its values";
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    calls.clear();
    second.m_bRefuseLeaving = true;
    tabs->setCurrentIndex(0);
    // The first page gets no OnSetActive, since the refusal stops the switch before a new page is
    // chosen. The tab bar had already been moved to 0 and must be put back to 1.
    EXPECT_EQ(calls, std::vector<std::string>{"second.OnKillActive"});
    EXPECT_EQ(tabs->currentIndex(), 1) << "a page that refuses to be left stays in front";
    EXPECT_EQ(sheet.GetActivePage(), &second);

    calls.clear();
    second.m_bRefuseLeaving = false;
    // Set while the page is behind, so the new text can reach the control only through the page's
    // activation. OnInitDialog is missing from the calls below because the page was already made.
    first.m_strValue = "changed meanwhile";
    EXPECT_TRUE(sheet.SetActivePage(&first));
    EXPECT_EQ(calls, (std::vector<std::string>{"second.OnKillActive", "first.OnSetActive"}));
    EXPECT_EQ(first.GetDlgItemText(1000), "changed meanwhile") << "coming back refreshes the controls";
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(PropertySheetTest, OkAppliesMadePagesApplyFollowsSetModifiedAndCancelResets) {
    RecordingPage first(Template(kPageTemplate), "first", calls);
    RecordingPage second(Template(kSecondTemplate), "second", calls);
    {
        // The inner scope ends this sheet before the same two pages are added to another one.
        CPropertySheet sheet("Options");
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        // Runs inside DoModal and plays the user, so what it expects is checked while the sheet is
        // still up.
        CWnd::SetModalHook([&](CWnd& window) {
            auto* apply = window.GetDlgItem(ID_APPLY_NOW);
            ASSERT_NE(apply, nullptr);
            EXPECT_FALSE(apply->IsWindowEnabled());
            first.SetModified();
            EXPECT_TRUE(apply->IsWindowEnabled());
            // Drops the calls from opening the sheet, so that the list below holds just those of
            // the Apply button.
            calls.clear();
            static_cast<QPushButton*>(apply->GetWidget())->click();
            EXPECT_EQ(calls, (std::vector<std::string>{"first.OnKillActive", "first.OnApply"}))
                << "a page never shown gets no OnApply";
            EXPECT_FALSE(apply->IsWindowEnabled());
            EXPECT_TRUE(window.IsWindowVisible()) << "Apply keeps the sheet open";
            calls.clear();
            // OK leaves and applies the first page once more; the calls are compared after DoModal
            // has returned.
            static_cast<QPushButton*>(window.GetDlgItem(IDOK)->GetWidget())->click();
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(calls, (std::vector<std::string>{"first.OnKillActive", "first.OnApply"}));
    }
    {
        calls.clear();
        // The last argument opens the sheet at the second page. Going to page 0 in the hook makes
        // the first page too, so both exist and both get OnReset, in the order they were added and
        // not in the order they were made.
        CPropertySheet sheet("Options", nullptr, 1);
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        CWnd::SetModalHook([&](CWnd& window) {
            static_cast<CPropertySheet&>(window).SetActivePage(0);
            calls.clear();
            static_cast<CPropertySheet&>(window).PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        EXPECT_EQ(calls, (std::vector<std::string>{"first.OnReset", "second.OnReset"}));
    }
}


// The program's help as far as F1 goes: the ids it was asked for.
class HelpAskingApp : public CWinApp {
public:
    // Notes the request in place of opening help; the pair keeps the topic first and the command
    // second.
    void WinHelp(DWORD data, UINT command) override { asked.emplace_back(data, command); }
    std::vector<std::pair<DWORD, UINT>> asked;
};

// F1, wherever it is pressed, goes once to the application at the innermost window with a topic:
// a page's control and the sheet's own buttons ask the page in front, a widget outside any window
// of ours the help's start page. A held key, Shift+F1 and F1 without an application are left alone.
TEST_F(PropertySheetTest, F1AsksTheApplicationsHelpAtTheInnermostWindowWithATopic) {
    RecordingPage first(Template(kPageTemplate), "first", calls);
    RecordingPage second(Template(kSecondTemplate), "second", calls);
    CPropertySheet sheet("Options");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    QWidget* firstEdit = first.GetDlgItem(1000)->GetWidget();
    QWidget* sheetButton = sheet.GetWidget()->findChild<QPushButton*>();
    ASSERT_NE(sheetButton, nullptr);
    QWidget outside;

    // Seen by whoever has the key when there is no application to ask.
    int keysSeen = 0;
    class KeyCounter : public QWidget {
    public:
        explicit KeyCounter(int& seen) : m_seen(seen) {}

    protected:
        void keyPressEvent(QKeyEvent* event) override {
            ++m_seen;
            event->accept();
        }

    private:
        int& m_seen;
    } counter(keysSeen);
    // This press has to come before the application object below exists: with nobody to ask, the
    // key reaches the widget.
    vqtest::PressKey(&counter, Qt::Key_F1);
    EXPECT_EQ(keysSeen, 1);

    HelpAskingApp app;
    // A topic is the resource base plus the id of the page's template, 192 for the first page and
    // 197 for the second.
    const DWORD firstTopic = HID_BASE_RESOURCE + 192, secondTopic = HID_BASE_RESOURCE + 197;
    struct Press {
        const char* where;
        // A function and not a plain pointer, because a row may have to prepare the sheet just
        // before its key press.
        std::function<QWidget*()> target;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        std::vector<std::pair<DWORD, UINT>> asked;
    };
    const std::vector<Press> presses = {
        {"a page's control", [&] { return firstEdit; }, Qt::NoModifier, false, {{firstTopic, HELP_CONTEXT}}},
        {"the page", [&] { return first.GetWidget(); }, Qt::NoModifier, false, {{firstTopic, HELP_CONTEXT}}},
        {"the sheet's button",
         [&] { return sheetButton; },
         Qt::NoModifier,
         false,
         {{firstTopic, HELP_CONTEXT}}},
        {"the sheet's button, second page in front",
         [&] {
             // The second page stays in front for the rows after this one. They do not depend on
             // it: one asks from outside the sheet, the others expect no request.
             sheet.SetActivePage(1);
             return sheetButton;
         },
         Qt::NoModifier,
         false,
         {{secondTopic, HELP_CONTEXT}}},
        {"a widget of no window of ours",
         [&] { return &outside; },
         Qt::NoModifier,
         false,
         {{0, HELP_CONTEXT}}},
        {"the key held down", [&] { return firstEdit; }, Qt::NoModifier, true, {}},
        {"Shift+F1", [&] { return firstEdit; }, Qt::ShiftModifier, false, {}},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.where);
        // The requests are cleared per row, so an empty expectation really means that this press
        // asked nothing.
        app.asked.clear();
        vqtest::PressKey(press.target(), Qt::Key_F1, press.modifiers, press.autoRepeat);
        EXPECT_EQ(app.asked, press.asked);
    }
    keysSeen = 0;
    vqtest::PressKey(&counter, Qt::Key_F1);
    EXPECT_EQ(keysSeen, 0) << "the application takes F1 before the widget";
}

} // namespace
