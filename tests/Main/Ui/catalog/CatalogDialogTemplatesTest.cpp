// Every template of the catalog's windows: each access key leads to one control of its window,
// and a control drawn over a group box lies inside it, clear of the group's caption and border.
#include "Main/Ui/catalog/CatalogDialogTemplates.h"

#include "support/DialogTemplateChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CatalogDialogTemplatesTest, EveryAccessKeyOfAWindowIsItsOwn) {
    const std::vector<DialogTemplate> templates = ParseCatalogDialogTemplates();
    ASSERT_GE(templates.size(), 10u);
    vqtest::ExpectOwnAccessKeys(templates);
}

TEST(CatalogDialogTemplatesTest, ControlsOverAGroupSitInsideIt) {
    vqtest::ExpectControlsInsideTheirGroups(ParseCatalogDialogTemplates());
}

} // namespace
