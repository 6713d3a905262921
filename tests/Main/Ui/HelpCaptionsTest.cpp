// The help pages against the windows they describe. A page marks each control caption it quotes
// as <span class="ctl">...</span>, inside a section whose heading names the window's template:
// <h2 data-window="IDD_...">, or "Set:IDD_..." where two template sets use the name. Every marked
// caption must be the caption of a control of that template (the text the program builds the
// window from), or one the window's code puts on a control while it runs.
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
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DialogTemplate.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Declared here, not through their headers: the scheduler's and Rulewright's id headers give some
// names (IDD_EXPORT_OPTIONS) other values than the main program's, and test files share units.
std::vector<DialogTemplate> ParseAutomationDialogTemplates();
std::vector<DialogTemplate> ParseOrderProcessorDialogTemplates();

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

// Captions a window's code gives a control in place of its template's, by state.
const std::multimap<std::string, std::string> kCaptionsSetWhileRunning = {
    {"IDD_AUTOMATION", "Pause Scheduler"},      // CAutomationDlg::UpdateButtonTexts, scheduler on
    {"IDD_AUTOMATION", "Cancel Run"},           // the same, while a run goes on
    {"IDD_ORDER_PROCESSOR", "Pause scheduler"}, // COrderProcessorDlg::UpdateSchedulerButton
    {"IDD_ASSISTANT_MESSAGE", "No"},            // CAssistantMessageDlg, a question
    {"IDD_SETTINGS_FILE", "Export"},            // CSettingsFileDlg, Save Settings
    {"IDD_SETTINGS_FILE", "Import"},            // CSettingsFileDlg, Restore Settings
};

// A caption as the user reads it: no mnemonic marks, no closing colon.
std::string ReadCaption(std::string text) {
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        read += text[i];
    }
    while (!read.empty() && (read.back() == ':' || read.back() == ' '))
        read.pop_back();
    return read;
}

std::string PageText(std::string html) {
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    html = std::regex_replace(html, std::regex("\\s+"), " ");
    const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, text] : entities)
        html = std::regex_replace(html, std::regex(entity), text);
    return html;
}

struct HelpWindow {
    std::string set;
    const DialogTemplate* dialog = nullptr;
};

class HelpCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const HelpTemplateSet& set : kHelpTemplateSets) {
            m_sets[set.name] = set.parse();
            for (const DialogTemplate& dialog : m_sets[set.name])
                if (!dialog.name.IsEmpty())
                    m_byName.insert({dialog.name.str(), {set.name, &dialog}});
        }
    }

    // The template a heading's data-window names, or a failure that says why not.
    const DialogTemplate* Window(const std::string& named) {
        std::string set, name = named;
        if (const size_t colon = named.find(':'); colon != std::string::npos) {
            set = named.substr(0, colon);
            name = named.substr(colon + 1);
        }
        std::vector<const DialogTemplate*> found;
        const auto [first, last] = m_byName.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (set.empty() || it->second.set == set)
                found.push_back(it->second.dialog);
        if (found.size() != 1) {
            ADD_FAILURE() << named << ": " << found.size() << " templates have this name";
            return nullptr;
        }
        return found.front();
    }

    std::map<std::string, std::vector<DialogTemplate>> m_sets;
    std::multimap<std::string, HelpWindow> m_byName;
};

TEST_F(HelpCaptionsTest, EveryQuotedCaptionIsOneOfItsWindowsControls) {
    const std::string folder = VQ_PROGRAMS_FOLDER "/Help";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const std::regex heading("<h[12][^>]*>");
    const std::regex window("data-window=\"([^\"]*)\"");
    const std::regex caption("<span class=\"ctl\">(.*?)</span>");
    std::map<std::string, int> quoted;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string page = entry.path().filename().string();
        const std::string html = vqtest::ReadWholeFile(entry.path().string());
        // Each heading starts a section that runs to the next one.
        std::vector<size_t> starts = {0};
        for (auto it = std::sregex_iterator(html.begin(), html.end(), heading); it != std::sregex_iterator();
             ++it)
            starts.push_back(static_cast<size_t>(it->position()));
        starts.push_back(html.size());
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            const std::string section = html.substr(starts[i], starts[i + 1] - starts[i]);
            const std::string head = section.substr(0, section.find('>') + 1);
            std::smatch named;
            const bool names = std::regex_search(head, named, window);
            const DialogTemplate* dialog = names ? Window(named[1]) : nullptr;
            for (auto it = std::sregex_iterator(section.begin(), section.end(), caption);
                 it != std::sregex_iterator(); ++it) {
                const std::string text = PageText((*it)[1]);
                SCOPED_TRACE(page + ": \"" + text + "\"");
                ++quoted[page];
                if (!names) {
                    ADD_FAILURE() << "a caption outside a section that names its window";
                    continue;
                }
                if (!dialog)
                    continue;
                std::set<std::string> captions;
                for (const DialogTemplate::Control& control : dialog->controls)
                    captions.insert(ReadCaption(control.text.str()));
                const auto [first, last] = kCaptionsSetWhileRunning.equal_range(dialog->name.str());
                for (auto set = first; set != last; ++set)
                    captions.insert(set->second);
                EXPECT_TRUE(captions.count(ReadCaption(text)))
                    << "no control of " << dialog->name.str() << " (\"" << dialog->caption.str()
                    << "\") has this caption";
            }
        }
    }
    // The pages of the windows that were described by other captions than their own.
    for (const char* page : {"Scheduler.html", "AssistantMessages.html", "OrderProcessor.html",
                             "OrderProcessorOptions.html", "EbayOrders.html", "FennickEbaySignup.html",
                             "SetupWizard.html", "Upkeep.html", "EmailSetup.html", "OrderList.html"})
        EXPECT_GT(quoted[page], 0) << page << " marks no caption";
}

} // namespace
