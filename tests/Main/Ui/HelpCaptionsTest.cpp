// The help pages against the windows they describe. A page marks each caption it quotes (a
// control's, a menu item's, a tab's) as <span class="ctl">...</span>, inside a section whose
// heading names the window's template: <h2 data-window="IDD_...">, several names apart by blanks,
// or "Set:IDD_..." where two template sets use the name. A caption of another window (the menu
// item a window opens from) names its own: <span class="ctl" data-window="IDD_...">. Every marked
// caption must be one its window shows: a control's of the template (the text the program builds
// the window from), the window's own caption, an item of its menu, or one the window's code puts
// on a control while it runs.
#include "ProgramWindowSets.h"

#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Menu.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Captions a window's code gives a control in place of its template's. Where the control shows
// either by the state (replaced is the template's caption), a page that names one names the other.
struct CaptionSetWhileRunning {
    const char* window;
    const char* replaced;
    const char* caption;
};
const CaptionSetWhileRunning kCaptionsSetWhileRunning[] = {
    {"IDD_AUTOMATION", "Start Scheduler", "Pause Scheduler"},      // CAutomationDlg::UpdateButtonTexts
    {"IDD_AUTOMATION", "Run Now", "Cancel Run"},                   // the same, while a run goes on
    {"IDD_ORDER_PROCESSOR", "Start scheduler", "Pause scheduler"}, // UpdateSchedulerButton
    // CMappingDlg, with the delivery check ticked
    {"IDD_MAPPING", "If an order has been found", "If an order has been found and delivered"},
    {"IDD_ASSISTANT_MESSAGE", nullptr, "No"},                // CAssistantMessageDlg, a question
    {"IDD_SETTINGS_FILE", nullptr, "Export"},                // CSettingsFileDlg, Save Settings
    {"IDD_SETTINGS_FILE", nullptr, "Import"},                // CSettingsFileDlg, Restore Settings
    {"IDD_REPORT_OPTIONS_PAGE", nullptr, "Invoice Options"}, // the document pages' tabs
    {"IDD_REPORT_OPTIONS_PAGE", nullptr, "Packing List Options"},
    {"IDD_REPORT_OPTIONS_PAGE", nullptr, "Purchase Order Options"},
};

// Controls a window's code hides until something is set up: a page names them only in a section
// that says what brings them (holds this text).
struct CaptionShownOnlyWhen {
    const char* window;
    const char* caption;
    const char* condition;
};
const CaptionShownOnlyWhen kCaptionsShownOnlyWhen[] = {
    // CReportOptionsPage: the other set only with a template-set file naming sets of the document.
    {"IDD_REPORT_OPTIONS_PAGE", "Other set", "VQ_FennickTemplates.ini"},
};

// Delivered pages that name no window's caption.
const std::set<std::string> kPagesWithoutWindows = {
    "Contents.html",
    "FennickOrdersCL.html", // the command line's switches, in a window of its own
};

// A caption as the user reads it: no mnemonic marks, no closing colon.
std::string ReadCaption(std::string text) {
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&&" is an ampersand; a closing "&" marks nothing and shows nothing.
        if (text[i] == '&' && ++i == text.size())
            break;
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

// A marked caption as the page reads: the text has no mnemonics, only the closing colon goes.
std::string QuotedCaption(const std::string& html) {
    std::string text = PageText(html);
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}

void AddMenuCaptions(const CMenu& menu, std::set<std::string>& captions) {
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        if (!text.IsEmpty())
            captions.insert(ReadCaption(text.str()));
        if (const CMenu* popup = menu.GetSubMenu(position))
            AddMenuCaptions(*popup, captions);
    }
}

std::vector<std::string> Split(const std::string& names) {
    std::vector<std::string> parts;
    std::istringstream in(names);
    for (std::string part; in >> part;)
        parts.push_back(part);
    return parts;
}

// What a page marks: for each section that names its windows, the captions it quotes.
struct PageCheck {
    int quoted = 0;
    std::vector<std::string> problems;
};

class HelpCaptions {
public:
    HelpCaptions() {
        for (const HelpTemplateSet& set : kHelpTemplateSets) {
            m_sets[set.name] = set.parse();
            for (const DialogTemplate& dialog : m_sets[set.name])
                if (!dialog.name.IsEmpty())
                    m_byName.insert({dialog.name.str(), {set.name, &dialog}});
        }
    }

    PageCheck Check(const std::string& html) {
        PageCheck check;
        const std::regex heading("<h[12][^>]*>");
        const std::regex window("data-window=\"([^\"]*)\"");
        const std::regex caption("<span class=\"ctl\"(?: data-window=\"([^\"]*)\")?>(.*?)</span>");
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
            const std::vector<std::string> windows = names ? Split(named[1]) : std::vector<std::string>{};
            std::set<std::string> quoted;
            int marks = 0;
            for (auto it = std::sregex_iterator(section.begin(), section.end(), caption);
                 it != std::sregex_iterator(); ++it) {
                const std::string text = QuotedCaption((*it)[2]);
                ++marks;
                ++check.quoted;
                std::vector<std::string> own = windows;
                if ((*it)[1].matched)
                    own = Split((*it)[1]);
                else
                    quoted.insert(text);
                if (own.empty()) {
                    check.problems.push_back("\"" + text +
                                             "\": a caption outside a section that names its window");
                    continue;
                }
                if (const std::string problem = Problem(own, text, PageText(section)); !problem.empty())
                    check.problems.push_back("\"" + text + "\": " + problem);
            }
            if (names && marks == 0)
                check.problems.push_back(named[1].str() + ": a section that marks no caption");
            // A control that shows either of two captions by the state: the reader meets both.
            for (const CaptionSetWhileRunning& set : kCaptionsSetWhileRunning)
                if (set.replaced && std::count(windows.begin(), windows.end(), set.window) &&
                    quoted.count(set.replaced) != quoted.count(set.caption))
                    check.problems.push_back(std::string("\"") +
                                             (quoted.count(set.caption) ? set.caption : set.replaced) +
                                             "\": the same control also reads \"" +
                                             (quoted.count(set.caption) ? set.replaced : set.caption) + "\"");
        }
        // A mark the pattern above cannot read (a caption over two lines) would go unchecked.
        const std::regex mark("class=\"ctl\"");
        const auto marked =
            std::distance(std::sregex_iterator(html.begin(), html.end(), mark), std::sregex_iterator());
        if (marked != check.quoted)
            check.problems.push_back(std::to_string(marked - check.quoted) +
                                     " marked captions that cannot be read");
        return check;
    }

private:
    // Why no window of the names shows the caption; empty when one does.
    std::string Problem(const std::vector<std::string>& names, const std::string& text,
                        const std::string& section) {
        std::string shown;
        for (const std::string& name : names) {
            const DialogTemplate* dialog = Window(name, shown);
            if (!dialog)
                continue;
            const std::set<std::string> captions = Captions(*dialog);
            if (!captions.count(text)) {
                shown += (shown.empty() ? "" : ", ") + std::string("no control of ") + dialog->name.str() +
                         " (\"" + dialog->caption.str() + "\") has this caption";
                continue;
            }
            const auto hidden =
                std::find_if(std::begin(kCaptionsShownOnlyWhen), std::end(kCaptionsShownOnlyWhen),
                             [&](const CaptionShownOnlyWhen& when) {
                                 return dialog->name == when.window && text == when.caption;
                             });
            if (hidden != std::end(kCaptionsShownOnlyWhen) &&
                section.find(hidden->condition) == std::string::npos) {
                shown += (shown.empty() ? "" : ", ") + dialog->name.str() +
                         " shows it only when set up, and the section does not say how (" +
                         hidden->condition + ")";
                continue;
            }
            return "";
        }
        return shown;
    }

    // The template a name gives, or none with the reason added to the problem.
    const DialogTemplate* Window(const std::string& named, std::string& problem) {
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
            problem += (problem.empty() ? "" : ", ") + named + ": " + std::to_string(found.size()) +
                       " templates have this name";
            return nullptr;
        }
        return found.front();
    }

    std::set<std::string> Captions(const DialogTemplate& dialog) {
        std::set<std::string> captions = {ReadCaption(dialog.caption.str())};
        for (const DialogTemplate::Control& control : dialog.controls)
            captions.insert(ReadCaption(control.text.str()));
        for (const CaptionSetWhileRunning& set : kCaptionsSetWhileRunning)
            if (dialog.name == set.window)
                captions.insert(set.caption);
        for (const auto& [window, menuId] : kWindowMenus) {
            CMenu menu;
            if (dialog.name == window && menu.LoadMenu(menuId()))
                AddMenuCaptions(menu, captions);
        }
        return captions;
    }

    struct HelpWindow {
        std::string set;
        const DialogTemplate* dialog = nullptr;
    };
    std::map<std::string, std::vector<DialogTemplate>> m_sets;
    std::multimap<std::string, HelpWindow> m_byName;
};

// The pages the build delivers beside the programs, as it lists them.
std::vector<std::string> DeliveredPages() {
    std::vector<std::string> pages;
    std::ifstream list(VQ_PROGRAMS_FOLDER "/DeliveredFiles.txt");
    for (std::string line; std::getline(list, line);)
        if (line.rfind("Help/", 0) == 0 && line.size() > 10 && line.substr(line.size() - 5) == ".html")
            pages.push_back(line.substr(5));
    return pages;
}

TEST(HelpCaptionsTest, EveryDeliveredPageMarksOnlyCaptionsItsWindowsShow) {
    const std::vector<std::string> pages = DeliveredPages();
    ASSERT_GT(pages.size(), 30u);
    HelpCaptions captions;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const PageCheck check = captions.Check(vqtest::ReadWholeFile(VQ_PROGRAMS_FOLDER "/Help/" + page));
        for (const std::string& problem : check.problems)
            ADD_FAILURE() << problem;
        if (kPagesWithoutWindows.count(page))
            EXPECT_EQ(check.quoted, 0) << "a page about no window marks captions";
        else
            EXPECT_GT(check.quoted, 0) << "marks no caption";
    }
}

// Faults the pages had: a caption no window of the section has, an option a default installation
// hides, a label that the window rewrites by the state.
TEST(HelpCaptionsTest, FindsACaptionItsWindowDoesNotShow) {
    const struct {
        const char* html;
        const char* problem;
    } cases[] = {
        {"<h2 data-window=\"IDD_SITE_NAME IDD_SITE_NAME2\">New Site</h2><dt><span "
         "class=\"ctl\">Name</span></dt>",
         "\"Name\": no control of IDD_SITE_NAME (\"New Site\") has this caption, no control of "
         "IDD_SITE_NAME2 "
         "(\"Rename Site\") has this caption"},
        {"<h2 data-window=\"IDD_REPORT_OPTIONS_PAGE\">Invoices</h2><span class=\"ctl\">Other set</span>",
         "\"Other set\": IDD_REPORT_OPTIONS_PAGE shows it only when set up, and the section does not say how "
         "(VQ_FennickTemplates.ini)"},
        {"<h2 data-window=\"IDD_MAPPING\">Rule</h2><span class=\"ctl\">If an order has been found</span>",
         "\"If an order has been found\": the same control also reads \"If an order has been found and "
         "delivered\""},
        {"<h2 data-window=\"IDD_SITES\">Sites</h2><p>From <span class=\"ctl\" "
         "data-window=\"IDD_ORDERS\">File</span>, "
         "<span class=\"ctl\" data-window=\"IDD_ORDERS\">Site...</span></p><span class=\"ctl\">OK</span>",
         "\"Site...\": no control of IDD_ORDERS (\"Fennick Order Processing\") has this caption"},
        {"<h2>Sites</h2><span class=\"ctl\">OK</span>",
         "\"OK\": a caption outside a section that names its window"},
        {"<h2 data-window=\"IDD_EXPORT_OPTIONS\">Export</h2><span class=\"ctl\">OK</span>",
         "\"OK\": IDD_EXPORT_OPTIONS: 2 templates have this name"},
        {"<h2 data-window=\"IDD_SITES\">Sites</h2><p>The sites.</p>",
         "IDD_SITES: a section that marks no caption"},
    };
    HelpCaptions captions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(captions.Check(c.html).problems, std::vector<std::string>{c.problem});
    }
    // The same quoted as the windows show them.
    EXPECT_EQ(
        captions
            .Check(
                "<h2 data-window=\"IDD_MAPPING\">Rule</h2><span class=\"ctl\">If an order has been "
                "found</span> / <span class=\"ctl\">If an order has been found and delivered:</span>"
                "<h2 data-window=\"IDD_SITES\">Sites</h2><span class=\"ctl\" data-window=\"IDD_ORDERS\">File"
                "</span>, <span class=\"ctl\" data-window=\"IDD_ORDERS\">Sites...</span>"
                "<h2 data-window=\"IDD_AUTOMATION\">Automation</h2><span class=\"ctl\">Close</span>")
            .problems,
        std::vector<std::string>{});
}

} // namespace
