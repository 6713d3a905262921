// A template window's buttons pressed other than by the mouse: through the accessibility interface
// (the actions a screen reader calls) and by Enter, offscreen. The window hears of each press as
// of a click, with the focus where a click leaves it.
#include "Platform/Ui/ButtonAccessibility.h"
#include "Platform/Ui/Dialog.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kBaPressTemplate = R"rc(
1 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Presses"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        100,5,5,80,12,ES_AUTOHSCROLL
    AUTORADIOBUTTON "&First",201,5,22,60,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "&Second",202,5,34,60,10
    AUTOCHECKBOX    "&Tick",203,5,46,60,10,WS_GROUP
    PUSHBUTTON      "Cl&ose",IDOK,90,80,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,145,80,50,14
END
)rc";

// Notes every click with the control that had the focus then; OK acts on the edit when Enter was
// pressed in it (the window stays), as windows with a find box do, and closes otherwise.
class BaPressDlg : public CDialog {
public:
    using CDialog::CDialog;
    std::vector<std::string> m_clicks;
    int m_nEnterInEdit = 0;

protected:
    BOOL OnInitDialog() override {
        for (int id : {201, 202, 203})
            On(BN_CLICKED, id, [this, id] { m_clicks.push_back(std::to_string(id) + Focus()); });
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        m_clicks.push_back("OK" + Focus());
        if (Focus() == " in 100") {
            ++m_nEnterInEdit;
            return;
        }
        CDialog::OnOK();
    }

private:
    std::string Focus() {
        CWnd* focus = CWnd::GetFocus();
        return focus ? " in " + std::to_string(focus->GetDlgCtrlID()) : " in none";
    }
};

class ButtonAccessibilityTest : public vqtest::UiTest {
protected:
    static QAccessibleActionInterface* Actions(CWnd& window, int id) {
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(window.GetDlgItem(id)->GetWidget());
        return control ? control->actionInterface() : nullptr;
    }
    static bool Checked(CWnd& window, int id) { return window.IsDlgButtonChecked(id) == BST_CHECKED; }
};

TEST_F(ButtonAccessibilityTest, AnAssistiveToolsPressIsAClickAndEnterLeavesTheFocus) {
    RequestOffscreenDisplay(true);
    BaPressDlg dialog(Template(kBaPressTemplate));
    CWnd::SetModalHook([&](CWnd& window) {
        QAccessibleInterface* second =
            QAccessible::queryAccessibleInterface(window.GetDlgItem(202)->GetWidget());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->text(QAccessible::Name).toStdString(), "Second");
        EXPECT_EQ(second->role(), QAccessible::RadioButton);

        struct Press {
            int id;
            QString action;
            const char* click; // what the window hears
            bool checked;
        } presses[] = {
            // A radio button offers only its toggle, which checks it.
            {202, QAccessibleActionInterface::toggleAction(), "202 in 202", true},
            {201, QAccessibleActionInterface::pressAction(), "201 in 201", true},
            {203, QAccessibleActionInterface::toggleAction(), "203 in 203", true},
            {203, QAccessibleActionInterface::pressAction(), "203 in 203", false},
        };
        for (const Press& press : presses) {
            SCOPED_TRACE(std::to_string(press.id) + " " + press.action.toStdString());
            window.GetDlgItem(100)->SetFocus();
            QAccessibleActionInterface* actions = Actions(window, press.id);
            ASSERT_NE(actions, nullptr);
            EXPECT_TRUE(actions->actionNames().contains(press.action));
            const size_t before = dialog.m_clicks.size();
            actions->doAction(press.action);
            vqtest::ProcessEventsUntil([&] { return dialog.m_clicks.size() > before; }, 2000);
            ASSERT_EQ(dialog.m_clicks.size(), before + 1) << "no click heard";
            EXPECT_EQ(dialog.m_clicks.back(), press.click);
            EXPECT_EQ(Checked(window, press.id), press.checked);
        }
        EXPECT_FALSE(Checked(window, 202)) << "the group's other button";

        // Enter in the edit presses the default button with the focus left in the edit.
        auto* ok = static_cast<QPushButton*>(window.GetDlgItem(IDOK)->GetWidget());
        ok->setDefault(true);
        window.GetDlgItem(100)->SetFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window.GetWidget(), &enter);
        EXPECT_EQ(dialog.m_nEnterInEdit, 1);
        ASSERT_TRUE(window.ContinueModal());

        // "Close" pressed by an assistive tool while the edit has the focus closes the window, as
        // a click does: the press takes the focus to the button first.
        QAccessibleActionInterface* close = Actions(window, IDOK);
        ASSERT_NE(close, nullptr);
        window.GetDlgItem(100)->SetFocus();
        close->doAction(QAccessibleActionInterface::pressAction());
        vqtest::ProcessEventsUntil([&] { return !window.ContinueModal(); }, 2000);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_FALSE(dialog.m_clicks.empty());
    EXPECT_EQ(dialog.m_clicks.back(), "OK in " + std::to_string(IDOK));
}

} // namespace
