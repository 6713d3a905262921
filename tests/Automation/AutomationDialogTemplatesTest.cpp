// Every template of the scheduler's windows: each access key leads to one control of its window,
// and a control drawn over a group box lies inside it, clear of the group's caption and border.
#include "Automation/AutomationDialogTemplates.h"

#include "support/DialogTemplateChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AutomationDialogTemplatesTest, EveryAccessKeyOfAWindowIsItsOwn) {
    const std::vector<DialogTemplate> templates = ParseAutomationDialogTemplates();
    ASSERT_GE(templates.size(), 6u);
    vqtest::ExpectOwnAccessKeys(templates);
}

TEST(AutomationDialogTemplatesTest, ControlsOverAGroupSitInsideIt) {
    vqtest::ExpectControlsInsideTheirGroups(ParseAutomationDialogTemplates());
}

} // namespace
