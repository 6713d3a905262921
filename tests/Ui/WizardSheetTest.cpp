// The wizard mode of the property sheet, offscreen: Back, Next and Finish move between the pages
// through their handlers, a page can refuse or jump, and the header follows the page in front.
#include "Platform/Ui/PropertyPageEx.h"
#include "Platform/Ui/PropertySheetEx.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// One template serves all the pages: its id 301 is what a jump by id names, and the edit control
// 1000 is where the Enter test sends its keys.
const char* const kPages = R"rc(
301 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_CAPTION
CAPTION "Step"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT 1000,10,10,100,14
END
)rc";

// Records its calls; answers Next, Back and leaving as the test tells it.
class StepPage : public CPropertyPageEx {
public:
    // An empty title also hides the page's header; otherwise the subtitle is derived from the
    // title, so "Middle" gets "Sub Middle". The calls list is held by reference and shared by the
    // pages of a test, so it must outlive them, and it shows the order of calls across pages.
    StepPage(const DialogTemplate* dialogTemplate, const char* name, DWORD buttons,
             std::vector<std::string>& calls, const CString& title = CString())
        : CPropertyPageEx(dialogTemplate, title, title.IsEmpty() ? CString() : CString("Sub ") + title),
          m_name(name), m_buttons(buttons), m_calls(calls) {
        if (title.IsEmpty())
            m_psp.dwFlags |= PSP_HIDEHEADER;
    }

    // The buttons belong to the sheet, not to the page, so a page has to set its own set again
    // whenever it comes to the front.
    BOOL OnSetActive() override {
        m_calls.push_back(m_name + ".SetActive");
        m_pSheet->SetWizardButtons(m_buttons);
        return CPropertyPageEx::OnSetActive();
    }
    // The call is recorded before the answer is chosen, so a refused attempt to leave appears in
    // the list too.
    BOOL OnKillActive() override {
        m_calls.push_back(m_name + ".KillActive");
        return m_bRefuseLeaving ? FALSE : CPropertyPageEx::OnKillActive();
    }
    // An answer of 0 goes to the following page, -1 stays, and another value is taken as the
    // template id of the page to jump to.
    LRESULT OnWizardNext() override {
        m_calls.push_back(m_name + ".Next");
        return m_nextAnswer;
    }
    LRESULT OnWizardBack() override {
        m_calls.push_back(m_name + ".Back");
        return 0;
    }
    BOOL OnWizardFinish() override {
        m_calls.push_back(m_name + ".Finish");
        return !m_bRefuseFinish;
    }

    std::string m_name;
    DWORD m_buttons;
    std::vector<std::string>& m_calls;
    bool m_bRefuseLeaving = false;
    bool m_bRefuseFinish = false;
    LRESULT m_nextAnswer = 0;
};

class WizardSheetTest : public vqtest::UiTest {
protected:
    // Looks at the Qt widget behind the control, so it tells what the user would find. The id must
    // exist in the sheet, as the result of GetDlgItem is used unchecked.
    bool Enabled(CWnd& sheet, int id) { return sheet.GetDlgItem(id)->GetWidget()->isEnabled(); }
    QLabel* Header(CWnd& sheet, const char* name) { return sheet.GetWidget()->findChild<QLabel*>(name); }
};

TEST_F(WizardSheetTest, NextBackAndFinishWalkThePagesThroughTheirHandlers) {
    std::vector<std::string> calls;
    const DialogTemplate* page = Template(kPages);
    StepPage intro(page, "intro", PSWIZB_NEXT, calls);
    StepPage middle(page, "middle", PSWIZB_BACK | PSWIZB_NEXT, calls, "Middle");
    StepPage last(page, "last", PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_FINISH, calls);
    CPropertySheetEx sheet("Wizard", nullptr, 0, CString(), "header.png");
    sheet.AddPage(&intro);
    sheet.AddPage(&middle);
    sheet.AddPage(&last);
    sheet.m_psh.dwFlags |= PSH_WIZARD97;
    // DoModal does not return before the sheet closes, so the clicks and checks are handed over
    // beforehand and run on the open window. The hook has to end by closing the sheet.
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.GetDlgItem(IDOK), nullptr) << "a wizard has no OK button";
        EXPECT_FALSE(Enabled(window, ID_WIZBACK));
        EXPECT_FALSE(Enabled(window, ID_WIZFINISH));
        // The title's parent is the header area as a whole. isVisibleTo asks whether it would show
        // inside the window, whatever the state of the window itself.
        EXPECT_FALSE(Header(window, "wizardHeaderTitle")->parentWidget()->isVisibleTo(window.GetWidget()));
        Click(window, ID_WIZBACK); // disabled: nothing happens
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(Enabled(window, ID_WIZBACK));
        EXPECT_TRUE(Header(window, "wizardHeaderTitle")->parentWidget()->isVisibleTo(window.GetWidget()));
        EXPECT_EQ(Header(window, "wizardHeaderTitle")->text(), "Middle");
        EXPECT_EQ(Header(window, "wizardHeaderSubTitle")->text(), "Sub Middle");
        Click(window, ID_WIZBACK);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        Click(window, ID_WIZNEXT);
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_TRUE(Enabled(window, ID_WIZFINISH));
        // Drops the calls of the walk so far, so the final comparison covers just the last two
        // clicks.
        calls.clear();
        Click(window, ID_WIZNEXT); // no page after the last
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        Click(window, ID_WIZFINISH);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    // No SetActive is in the list, so neither the Next without a following page nor Finish
    // activated a page again.
    EXPECT_EQ(calls, (std::vector<std::string>{"last.Next", "last.KillActive", "last.Finish"}));
}

TEST_F(WizardSheetTest, APageCanRefuseOrJumpAndFinishCanBeRefused) {
    std::vector<std::string> calls;
    const DialogTemplate* page = Template(kPages);
    StepPage first(page, "first", PSWIZB_NEXT, calls);
    StepPage second(page, "second", PSWIZB_BACK | PSWIZB_NEXT, calls);
    StepPage third(page, "third", PSWIZB_BACK | PSWIZB_FINISH, calls);
    CPropertySheet sheet("Wizard");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&third);
    sheet.SetWizardMode();
    CWnd::SetModalHook([&](CWnd& window) {
        // The hook changes the answers of the pages while the sheet is open, trying one way of
        // refusing at a time; each is put back before the next so that it cannot hide the result.
        first.m_nextAnswer = -1;
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 0) << "-1 stays";
        first.m_nextAnswer = 0;
        first.m_bRefuseLeaving = true;
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 0) << "leaving refused";
        first.m_bRefuseLeaving = false;
        // Every page has the same template, so a jump by id lands on the last page with it.
        first.m_nextAnswer = 301;
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        third.m_bRefuseFinish = true;
        Click(window, ID_WIZFINISH);
        EXPECT_EQ(sheet.GetActiveIndex(), 2) << "still open";
        // Back goes by position, not by the path taken: the jump went from page 0 to page 2, and
        // Back still leads to page 1.
        EXPECT_TRUE(sheet.PressButton(PSBTN_BACK));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Finish was pressed once and refused, and Cancel must not ask the page to finish.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "third.Finish"), 1);
}

TEST_F(WizardSheetTest, EnterGoesOnAndFinishesOnlyWhereThereIsNoNext) {
    std::vector<std::string> calls;
    const DialogTemplate* page = Template(kPages);
    StepPage first(page, "first", PSWIZB_NEXT, calls);
    StepPage last(page, "last", PSWIZB_BACK | PSWIZB_FINISH, calls);
    CPropertySheet sheet("Wizard");
    sheet.AddPage(&first);
    sheet.AddPage(&last);
    sheet.SetWizardMode();
    CWnd::SetModalHook([&](CWnd&) {
        // Pressed in the page's text box, as a user would.
        QWidget* box = first.GetDlgItem(1000)->GetWidget();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the first page's Enter goes on";
        // The order matters: the page is first asked where to go, then whether it may be left, and
        // the new page is activated after both.
        EXPECT_EQ(calls, (std::vector<std::string>{"first.SetActive", "first.Next", "first.KillActive",
                                                   "last.SetActive"}));
        last.m_bRefuseFinish = true;
        // The Enter of the number pad is a key code of its own, so it is tried as well. This page
        // offers no Next button, so Enter has to press Finish.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
        QApplication::sendEvent(last.GetDlgItem(1000)->GetWidget(), &again);
        EXPECT_EQ(sheet.GetActiveIndex(), 1) << "finish refused: still open";
        last.m_bRefuseFinish = false;
        QApplication::sendEvent(last.GetDlgItem(1000)->GetWidget(), &again);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    // One call for the refused Enter and one for the accepted Enter that closed the sheet.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "last.Finish"), 2);
}

} // namespace
