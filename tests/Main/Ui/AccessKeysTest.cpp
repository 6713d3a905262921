// Every window and menu of the programs, as the programs register them: each access key (the
// underlined letter, Alt+letter) leads to one control of its window, a page's together with the
// buttons of the sheet or wizard it shows in and the order window with its menu bar, and to one
// item of its menu.
#include "ProgramWindowSets.h"

#include "Platform/Ui/PropertySheet.h"
#include "support/DialogTemplateChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Captions a window's code puts on a control in place of its template's, access keys and all: the
// window shows the one or the other.
struct AccessKeyWhileRunning {
    const char* window;
    const char* replaced;
    const char* caption;
};
const AccessKeyWhileRunning kAccessKeysWhileRunning[] = {
    {"IDD_PRODUCT_MANAGER", "OK", "Cl&ose"},         // CProductManagerDlg, as the manager
    {"IDD_PRODUCT_MANAGER", "&Delete", "&Undelete"}, // a deleted product picked
    {"IDD_SELECT_CUSTOMER", "OK", "Cl&ose"},         // CSelectCustomerDlg, as the manager
    {"IDD_SELECT_CUSTOMER", "Dele&te", "&Undelete"},
    {"IDD_AUTOMATION", "&Start Scheduler", "&Pause Scheduler"}, // CAutomationDlg::UpdateButtonTexts
    {"IDD_AUTOMATION", "&Run Now", "Cancel &Run"},
    {"IDD_ORDER_PROCESSOR", "&Start scheduler", "P&ause scheduler"}, // UpdateSchedulerButton
    {"IDD_IMPORT_TYPE_NATIVE", "F&ile:", "File &mask:"},             // a file fetched by FTP
    {"IDD_ORDER_IN_USE", "OK", "&Yes"},                              // COrderInUseDlg, a question
    {"IDD_ORDER_IN_USE", "Cancel", "&No"},
    {"IDD_VIEW_FILE", "OK", "&Import View"}, // CViewImportExportDlg
    {"IDD_VIEW_FILE", "OK", "&Export View"},
};

// The set's templates, and beside each a copy for every caption its code may put on a control.
std::vector<DialogTemplate> WithCaptionsWhileRunning(std::vector<DialogTemplate> templates) {
    const size_t count = templates.size();
    for (size_t at = 0; at < count; ++at)
        for (const AccessKeyWhileRunning& running : kAccessKeysWhileRunning) {
            if (templates[at].name != running.window)
                continue;
            DialogTemplate shown = templates[at];
            bool found = false;
            for (DialogTemplate::Control& control : shown.controls)
                if (control.text == running.replaced) {
                    control.text = running.caption;
                    found = true;
                }
            EXPECT_TRUE(found) << running.window << " has no \"" << running.replaced << "\"";
            templates.push_back(shown);
        }
    return templates;
}

TEST(AccessKeysTest, EachKeyOfAWindowOrMenuLeadsToOneControl) {
    // Every sheet of the programs leaves out Apply.
    const std::vector<std::string> sheetButtons = {SheetButtonCaptions::kOk, SheetButtonCaptions::kCancel};
    const std::vector<std::string> wizardButtons = {SheetButtonCaptions::kBack, SheetButtonCaptions::kNext,
                                                    SheetButtonCaptions::kFinish,
                                                    SheetButtonCaptions::kCancel};
    // The order pages show in the order's sheet and in the new order's wizard: both sets apply.
    const std::set<std::string> alsoInAWizard = {"IDD_DETAILS_CUSTOMER", "IDD_DETAILS_ORDERS",
                                                 "IDD_DETAILS_SHIPPING"};
    for (const HelpTemplateSet& set : kHelpTemplateSets) {
        SCOPED_TRACE(set.name);
        const bool wizard = std::string(set.name) == "Wizard";
        vqtest::ExpectOwnAccessKeys(WithCaptionsWhileRunning(set.parse()), [&](const DialogTemplate& dialog) {
            std::vector<std::string> buttons;
            // The order window's menu bar answers Alt+letter in the same window.
            if (dialog.name == "IDD_ORDERS") {
                CWendleOrdersWnd::RegisterMainMenu();
                CMenu bar;
                EXPECT_TRUE(bar.LoadMenu(IDR_ORDERS_MAIN_MENU));
                for (int position = 0; position < bar.GetMenuItemCount(); ++position) {
                    CString text;
                    bar.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
                    buttons.emplace_back(text.GetString());
                }
            }
            if (!(dialog.style & WS_CHILD))
                return buttons;
            const std::vector<std::string>& own = wizard ? wizardButtons : sheetButtons;
            buttons.insert(buttons.end(), own.begin(), own.end());
            if (alsoInAWizard.count(dialog.name.GetString()))
                buttons.insert(buttons.end(), wizardButtons.begin(), wizardButtons.end());
            return buttons;
        });
    }
    for (const auto& [window, menuId] : kWindowMenus) {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(menuId())) << window;
        vqtest::ExpectOwnMenuKeys(menu, window);
    }
}

} // namespace
