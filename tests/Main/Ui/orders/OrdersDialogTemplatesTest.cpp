// Every template of the order windows: each access key leads to one control of its window,
// and a control drawn over a group box lies inside it, clear of the group's caption and border.
#include "Main/Ui/orders/OrdersDialogTemplates.h"

#include "support/DialogTemplateChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OrdersDialogTemplatesTest, EveryAccessKeyOfAWindowIsItsOwn) {
    const std::vector<DialogTemplate> templates = ParseOrdersDialogTemplates();
    ASSERT_GE(templates.size(), 10u);
    vqtest::ExpectOwnAccessKeys(templates);
}

TEST(OrdersDialogTemplatesTest, ControlsOverAGroupSitInsideIt) {
    vqtest::ExpectControlsInsideTheirGroups(ParseOrdersDialogTemplates());
}

} // namespace
