// The template sets of the shared windows against the classes that use them: every registered
// template belongs to a class, holds each control the class names, and builds a window whose
// data exchange finds all its controls.
#include "Common/Files/MessageFile.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/BackupDlg.h"
#include "Common/Ui/ColourNameDlg.h"
#include "Common/Ui/CommandLineFiltersDlg.h"
#include "Common/Ui/CommandLineHelpDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/DatabaseVersionDlg.h"
#include "Common/Ui/ListEditDlg.h"
#include "Common/Ui/ListPickDlg.h"
#include "Common/Ui/ManageMessagesDlg.h"
#include "Common/Ui/NameEntryDlg.h"
#include "Common/Ui/ProgressWindow.h"
#include "Common/Ui/PromptForFilenameDlg.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Common/Ui/SendResultsDlg.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Common/Ui/UserMessageDlg.h"
#include "Common/Ui/WaitDlg.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using vqtest::UiTest;

// One template with the class that uses it. A class may have several rows, as CProgressWindow
// does, so the template id is what tells rows apart. The window comes from a function, so no
// window exists until a test asks for one and each call gives a fresh one.
struct TemplateUse {
    const char* className;
    int templateId;
    std::function<std::unique_ptr<CDialog>()> make;
    std::vector<int> controlIds;
};

// Each filter row has three controls whose ids are the first row's ids plus the row number, so row
// 2 uses IDC_FILTER_NAME1 + 2, IDC_FILTER1 + 2 and IDC_FILTER_ASSIGN1 + 2. The ids of each kind
// must therefore run on without gaps for kFilterCount rows.
std::vector<int> CommandLineFilterIds() {
    std::vector<int> ids = {IDC_CURRENT_FILTER, IDOK, IDCANCEL};
    for (int row = 0; row < CCommandLineFiltersDlg::kFilterCount; ++row)
        ids.insert(ids.end(), {IDC_FILTER_NAME1 + row, IDC_FILTER1 + row, IDC_FILTER_ASSIGN1 + row});
    return ids;
}

// The progress rows differ only in template, so they share the remaining constructor arguments.
std::unique_ptr<CDialog> Progress(UINT templateId) {
    return std::make_unique<CProgressWindow>("Text", "Caption", "&Open", CString(), templateId);
}

// The table both tests walk through, built on the first call and kept. A newly registered template
// needs a row here, or the comparison of ids in the first test fails; a row whose template is not
// registered fails it as well.
const std::vector<TemplateUse>& Uses() {
    // Static so that they outlive the windows, some of which are given their address, and so that
    // the lambdas can use them without capturing. Several rows share names.
    static CStringArray prefixes, words, names;
    static const std::vector<TemplateUse> uses = {
        {"CColourNameDlg",
         IDD_COLOUR_NAME,
         [] { return std::make_unique<CColourNameDlg>(RGB(1, 2, 3), "Urgent", CString()); },
         {IDC_COLOUR_NAME, IDC_COLOUR_BUTTON}},
        {"CListEditDlg",
         IDD_LIST_EDIT,
         [] { return std::make_unique<CListEditDlg>(prefixes, words); },
         {IDC_PREFIX_LIST, IDC_PREFIX_ADD, IDC_PREFIX_REMOVE, IDC_PREFIX_CHANGE, IDC_WORD_LIST, IDC_WORD_ADD,
          IDC_WORD_REMOVE, IDC_WORD_CHANGE, IDHELP}},
        {"CNameEntryDlg",
         IDD_NAME_ENTRY,
         [] {
             return std::make_unique<CNameEntryDlg>("&Name:", CString(), &names, 0, "Name",
                                                    "&List:", "&Value:");
         },
         {IDC_NAME_LABEL, IDC_NAME, IDC_RESTORE, IDC_NAME_LIST_LABEL, IDC_NAME_LIST, IDC_VALUE_LABEL,
          IDC_VALUE, IDC_PICK, IDC_EXCLUDE, IDC_SECOND_CHECK}},
        {"CUserMessageDlg",
         IDD_USER_MESSAGE,
         [] {
             // The window is given this object and is used after the lambda has returned, so a
             // plain local would already be destroyed by then.
             static CMessageFile notices("LPMBK", 30, 20);
             return std::make_unique<CUserMessageDlg>(CString(), CString(), notices);
         },
         {IDC_USER_MESSAGE_LABEL, IDC_USER_MESSAGE_TEXT, IDC_USER_MESSAGE_REPLY_LABEL, IDC_USER_MESSAGE_REPLY,
          IDOK, IDCANCEL}},
        {"CListPickDlg",
         IDD_LIST_PICK,
         [] { return std::make_unique<CListPickDlg>(names); },
         {IDC_PICK_LIST}},
        {"CBackupDlg",
         IDD_BACKUP,
         [] { return std::make_unique<CBackupDlg>(); },
         {IDC_BACKUP_ON_CLOSE, IDC_BACKUP_EVERY, IDC_BACKUP_NEVER, IDC_BACKUP_DAYS, IDC_BACKUP_DAYS_LABEL,
          IDC_BACKUP_FOLDER, IDC_BROWSE, IDC_BACKUP_CHANGED_ONLY, IDC_BACKUP_ZIP}},
        {"CPromptForFilenameDlg",
         IDD_PROMPT_FOR_FILENAME,
         [] { return std::make_unique<CPromptForFilenameDlg>("/data/orders.csv", 1); },
         {IDC_IMPORT_FILE, IDC_BROWSE, IDC_IMPORT_NOTE, IDOK, IDCANCEL}},
        {"CDatabaseVersionDlg",
         IDD_DATABASE_VERSION,
         [] { return std::make_unique<CDatabaseVersionDlg>(); },
         {IDC_INFO, IDC_DATABASE_VERSION}},
        {"CCommandLineHelpDlg",
         IDD_COMMAND_LINE_HELP,
         [] { return std::make_unique<CCommandLineHelpDlg>(); },
         {IDC_HELP_BROWSER, IDOK}},
        {"CSendResultsDlg",
         IDD_SEND_RESULTS,
         [] { return std::make_unique<CSendResultsDlg>(&names, "Results"); },
         {IDC_SEND_RESULTS_LIST, IDC_SEND_RESULTS_COPY, IDOK}},
        {"CWaitDlg", IDD_WAIT, [] { return std::make_unique<CWaitDlg>(nullptr); }, {IDC_INFO, IDCANCEL}},
        {"CCommandLineFiltersDlg", IDD_COMMAND_LINE_FILTERS,
         [] { return std::make_unique<CCommandLineFiltersDlg>(); }, CommandLineFilterIds()},
        {"CAssistantMessageDlg",
         IDD_ASSISTANT_MESSAGE,
         [] { return std::make_unique<CAssistantMessageDlg>("Message", true); },
         {IDC_MESSAGE_TEXT, IDC_DONT_SHOW_AGAIN, IDOK, IDCANCEL}},
        {"CManageMessagesDlg",
         IDD_MANAGE_MESSAGES,
         [] { return std::make_unique<CManageMessagesDlg>(); },
         {IDC_MESSAGE_LIST, IDC_SHOW_ALL, IDC_SHOW_NONE, IDC_MESSAGES_NOTE, IDC_KEEP_SHOWING_MESSAGES,
          IDC_SHOW_NO_MESSAGES, IDC_MESSAGES_GROUP, IDOK, IDCANCEL}},
        {"CSelectProgramDlg",
         IDD_SELECT_PROGRAM,
         [] { return std::make_unique<CSelectProgramDlg>("/data/mail.txt", "Test use", "Title", CString()); },
         {IDC_PROGRAM, IDC_PROGRAM_BROWSE, IDC_DEFAULT_PROGRAM, IDC_OTHER_PROGRAM, IDC_PROGRAM_FRAME,
          IDC_DONT_ASK_AGAIN, IDOK, IDCANCEL}},
        {"CProgressWindow",
         IDD_PROGRESS,
         [] { return Progress(IDD_PROGRESS); },
         {IDC_PROGRESS_TEXT, IDC_PROGRESS_BUTTON, IDOK}},
        {"CProgressWindow",
         IDD_PROGRESS_SMALL,
         [] { return Progress(IDD_PROGRESS_SMALL); },
         {IDC_PROGRESS_TEXT, IDC_PROGRESS_BUTTON}},
        {"CProgressWindow",
         IDD_PROGRESS_WIDE,
         [] { return Progress(IDD_PROGRESS_WIDE); },
         {IDC_PROGRESS_TEXT, IDC_PROGRESS_BUTTON}},
        {"CProgressWindow",
         IDD_DOWNLOAD_PROGRESS,
         [] { return Progress(IDD_DOWNLOAD_PROGRESS); },
         {IDC_PROGRESS_TEXT, IDC_PROGRESS_BUTTON, IDC_PROGRESS_BAR}},
    };
    return uses;
}

class DialogTemplateSetsTest : public UiTest {};

TEST_F(DialogTemplateSetsTest, BothSetsRegisterWithoutAClash) {
    // Stands in for real message boxes and must exist before the templates are registered, because
    // the test looks for a complaint about a clash among the boxes shown.
    vqtest::ScriptedMessageBoxes boxes;
    RegisterCommonDialogTemplates();
    UseServiceDialogTemplate(IDD_PROGRESS);
    // The text after << is evaluated only when the check fails, that is when at least one box was
    // shown, so front() is not called on an empty list.
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    // Sets make the comparison independent of the order of registration and of the order of the
    // table.
    std::set<int> used;
    for (const TemplateUse& use : Uses())
        used.insert(use.templateId);
    std::vector<int> registered = RegisteredDialogTemplateIds();
    EXPECT_EQ(std::set<int>(registered.begin(), registered.end()), used)
        << "every registered template has a class in the table, and every class's template is registered";
}

TEST_F(DialogTemplateSetsTest, EachClassFindsItsControlsInItsTemplate) {
    // Lives through the whole loop, so the check at the end covers boxes raised by any of the
    // windows.
    vqtest::ScriptedMessageBoxes boxes;
    for (const TemplateUse& use : Uses()) {
        // The id is part of the trace because the class name alone would not tell the four
        // CProgressWindow rows apart.
        SCOPED_TRACE(std::string(use.className) + " " + std::to_string(use.templateId));
        std::unique_ptr<CDialog> dialog = use.make();
        const DialogTemplate* dialogTemplate = dialog->GetTemplate();
        // The template is dereferenced below, so a missing one ends the whole test here rather
        // than only this row.
        ASSERT_NE(dialogTemplate, nullptr);
        // Compares addresses: the window must use the registered template itself, not one with
        // equal contents.
        EXPECT_EQ(dialogTemplate, FindDialogTemplate(use.templateId));

        std::set<int> seen;
        for (const DialogTemplate::Control& control : dialogTemplate->controls) {
            // IDC_STATIC is the common id of labels that are not looked up, so it may repeat. Any
            // other id must be unique, or GetDlgItem could not tell the controls apart;
            // insert().second is false when the id was already there.
            if (control.id != IDC_STATIC) {
                EXPECT_TRUE(seen.insert(control.id).second) << "control id " << control.id << " given twice";
            }
        }
        // Looks in the template first and in the built window further down, so a failure shows
        // whether the control is absent from the template or was not created from it.
        for (int id : use.controlIds)
            EXPECT_NE(dialogTemplate->FindControl(id), nullptr) << "no control " << id;

        // Cleared for each row, so that one window's failure is not blamed on the next.
        // EXPECT_NO_THROW notices only exceptions that leave the call; this flag is checked as
        // well, after the data exchange.
        g_bExceptionHandled = false;
        // Starts as FALSE because an exception from Create would skip the assignment, and the row
        // must then count as not built.
        BOOL created = FALSE;
        EXPECT_NO_THROW(created = dialog->Create());
        if (!created) {
            ADD_FAILURE() << "the window was not built";
            // Moves on to the next row: the steps below need a window, but one failure should not
            // hide the results of the other classes.
            continue;
        }
        for (int id : use.controlIds)
            EXPECT_NE(dialog->GetDlgItem(id), nullptr) << "no window for control " << id;
        // TRUE copies from the controls into the members, which runs the class's data exchange
        // against the real controls, including ones that controlIds does not list.
        EXPECT_NO_THROW(dialog->UpdateData(TRUE));
        EXPECT_FALSE(g_bExceptionHandled) << "building the window or exchanging its data failed";
        // Takes the window down while the dialog object still exists; the unique_ptr frees the
        // object at the end of this pass, before the next window is made.
        dialog->DestroyWindow();
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

} // namespace
