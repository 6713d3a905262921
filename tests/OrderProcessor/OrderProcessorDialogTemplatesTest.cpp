// Every template of the order processor's windows: each access key leads to one control of its
// window, a control drawn over a group box lies inside it, and every control inside its window.
#include "OrderProcessor/OrderProcessorDialogTemplates.h"

#include "support/DialogTemplateChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OrderProcessorDialogTemplatesTest, KeysGroupsAndBoundsOfEveryWindow) {
    const std::vector<DialogTemplate> templates = ParseOrderProcessorDialogTemplates();
    ASSERT_EQ(templates.size(), 6u);
    vqtest::ExpectOwnAccessKeys(templates);
    vqtest::ExpectControlsInsideTheirGroups(templates);
    vqtest::ExpectControlsInsideTheWindow(templates);
}

} // namespace
