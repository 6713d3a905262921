#pragma once
// Every program's dialog templates, set by set, and the menus its windows show, as the programs
// register them: for the checks that go over all of them.
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/EmailDialogTemplates.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Common/Ui/SitesDialogTemplates.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/Ui/documents/DocumentsDialogTemplates.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Menu.h"

#include <functional>
#include <utility>
#include <vector>

// Declared here, not through their headers: the scheduler's and Rulewright's id headers give some
// names (IDD_EXPORT_OPTIONS) other values than the main program's, and test files share units.
std::vector<DialogTemplate> ParseAutomationDialogTemplates();
std::vector<DialogTemplate> ParseOrderProcessorDialogTemplates();
UINT AutomationTrayMenu();

namespace {

struct HelpTemplateSet {
    const char* name;
    std::function<std::vector<DialogTemplate>()> parse;
};

const HelpTemplateSet kHelpTemplateSets[] = {
    {"Automation", ParseAutomationDialogTemplates},
    {"OrderProcessor", ParseOrderProcessorDialogTemplates},
    {"Common", ParseCommonDialogTemplates},
    {"Email", ParseEmailDialogTemplates},
    {"Service", ParseServiceDialogTemplates},
    {"Sites", ParseSitesDialogTemplates},
    {"Catalog", ParseCatalogDialogTemplates},
    {"Channels", ParseChannelsDialogTemplates},
    {"Documents", ParseDocumentsDialogTemplates},
    {"Import", ParseImportDialogTemplates},
    {"Mail", ParseMailDialogTemplates},
    {"Wizard", ParseWizardDialogTemplates},
    {"OrderList", ParseOrderListDialogTemplates},
    {"Orders", ParseOrdersDialogTemplates},
};

// The menus a window shows, as the programs register them.
const std::pair<const char*, std::function<UINT()>> kWindowMenus[] = {
    {"IDD_ORDERS",
     [] {
         CWendleOrdersWnd::RegisterMainMenu();
         return static_cast<UINT>(IDR_ORDERS_MAIN_MENU);
     }},
    {"IDD_AUTOMATION", AutomationTrayMenu},
};

} // namespace
