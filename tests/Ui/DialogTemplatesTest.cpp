/*
 * Feeds short resource-script texts to the dialog template parser and compares the parsed
 * structures, or the error text, with values written out by hand. The parser tests are table
 * driven: a row holds the input and the expected result, and a trace names the row that failed.
 * The registry tests work on one list shared by the whole process, so they note the ids present
 * beforehand, compare against that list and remove what they added. Message boxes are caught by a
 * recorder object that must exist before the call that may show one.
 */
#include "Platform/Ui/DialogTemplates.h"
#include "Platform/Afx/Exceptions.h"
#include "Platform/Ui/WinUser.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Styles a control statement gets without asking. A row that uses NOT WS_VISIBLE can't build on
// this constant and spells out WS_CHILD instead.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Two templates in one text show that parsing goes on after the first END, that BEGIN/END and
// braces are equal, and that both comment forms are skipped.
TEST(DialogTemplates, ReadsDialogHeader) {
    std::vector<DialogTemplate> dialogs = ParseDialogTemplates(R"rc(
        // the login window
        107 DIALOGEX 0, 0, 222, 116
        STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
        CAPTION "Enterprise Login Details:"
        FONT 8, "MS Sans Serif", 0, 0, 0x1
        BEGIN
        END
        /* a second one, without STYLE: CAPTION brings WS_CAPTION */
        502 DIALOG 10, 20, 292, 156
        CAPTION "Automation"
        {
        }
    )rc");
    // Stops the test here on a wrong count, because the lines below index both elements.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].id, 107);
    EXPECT_EQ(dialogs[0].caption, "Enterprise Login Details:");
    EXPECT_EQ(dialogs[0].fontName, "MS Sans Serif");
    EXPECT_EQ(dialogs[0].fontSize, 8);
    EXPECT_EQ(dialogs[0].cx, 222);
    EXPECT_EQ(dialogs[0].cy, 116);
    // DS_SETFONT is not in the STYLE line; the FONT statement adds it.
    EXPECT_EQ(dialogs[0].style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    EXPECT_EQ(dialogs[1].id, 502);
    EXPECT_EQ(dialogs[1].x, 10);
    EXPECT_EQ(dialogs[1].y, 20);
    // Without STYLE the template starts from WS_POPUP, WS_BORDER and WS_SYSMENU, and CAPTION then
    // adds WS_CAPTION. DS_SETFONT is absent because this template has no FONT.
    EXPECT_EQ(dialogs[1].style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION);
}

// Each row is parsed as the only control of a tiny dialog. The expected style is the defaults of
// the statement joined with the flags written in it, so a wrong default shows up even where the
// statement gives no flags.
TEST(DialogTemplates, ControlStatementsGetTheResourceCompilerDefaults) {
    struct Row {
        const char* statement;
        int id;
        const char* className;
        const char* text;
        int x, y, cx, cy;
        DWORD style;
    };
    // The rows also cover the expression syntax: IDC_STATIC is known without a define and gives
    // -1, 0x3E8 gives 1000, and a height of (4+6) gives 10. NOT takes a default away, so Cancel
    // with NOT WS_TABSTOP keeps just the child and push button styles. In quoted text a doubled
    // quote stands for one quote and \t becomes a tab. CONTROL keeps the class name as written,
    // hence "Static" beside "STATIC", and ICON may leave out its size, which then reads as 0.
    const std::vector<Row> rows = {
        {R"(LTEXT "&Username:",IDC_STATIC,6,8,51,8)", -1, "STATIC", "&Username:", 6, 8, 51, 8,
         kChild | SS_LEFT | WS_GROUP},
        {R"(RTEXT "seconds",1433,194,44,28,8)", 1433, "STATIC", "seconds", 194, 44, 28, 8,
         kChild | SS_RIGHT | WS_GROUP},
        {R"(EDITTEXT 1103,277,23,141,14,ES_PASSWORD | ES_AUTOHSCROLL)", 1103, "EDIT", "", 277, 23, 141, 14,
         kChild | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
        {R"(DEFPUSHBUTTON "OK",IDOK,312,75,50,14)", IDOK, "BUTTON", "OK", 312, 75, 50, 14,
         kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {R"(PUSHBUTTON "Cancel",IDCANCEL,368,75,50,14,NOT WS_TABSTOP)", IDCANCEL, "BUTTON", "Cancel", 368, 75,
         50, 14, kChild | BS_PUSHBUTTON},
        {R"(AUTOCHECKBOX "&Remove file",1188,5,58,102,10,NOT WS_VISIBLE)", 1188, "BUTTON", "&Remove file", 5,
         58, 102, 10, WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
        {R"(AUTORADIOBUTTON "Use &Windows/NT security",1023,7,7,150,10,WS_GROUP)", 1023, "BUTTON",
         "Use &Windows/NT security", 7, 7, 150, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP},
        {R"(GROUPBOX "Status",1076,4,2,284,26)", 1076, "BUTTON", "Status", 4, 2, 284, 26,
         kChild | BS_GROUPBOX},
        {R"(LISTBOX 1021,4,48,284,80,LBS_NOINTEGRALHEIGHT | WS_VSCROLL)", 1021, "LISTBOX", "", 4, 48, 284, 80,
         kChild | LBS_NOTIFY | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_VSCROLL},
        {R"(COMBOBOX 1086,10,10,80,60,CBS_DROPDOWNLIST | WS_VSCROLL)", 1086, "COMBOBOX", "", 10, 10, 80, 60,
         kChild | CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL},
        {R"(COMBOBOX 1087,10,10,80,60,CBS_DROPDOWN | CBS_SORT)", 1087, "COMBOBOX", "", 10, 10, 80, 60,
         kChild | CBS_DROPDOWN | CBS_SORT | WS_TABSTOP},
        {R"(CONTROL "",1010,"SysListView32",LVS_REPORT | WS_BORDER | WS_TABSTOP,7,7,100,50)", 1010,
         "SysListView32", "", 7, 7, 100, 50, kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP},
        {R"(CONTROL "",1302,"msctls_progress32",WS_BORDER,7,30,200,(4+6))", 1302, "msctls_progress32", "", 7,
         30, 200, 10, kChild | WS_BORDER},
        {R"(CONTROL "",0x3E8,"Static",SS_ETCHEDHORZ,0,70,423,1)", 1000, "Static", "", 0, 70, 423, 1,
         kChild | SS_ETCHEDHORZ},
        {R"(LTEXT "Say ""hello""\tnow",IDC_HELLO,1,2,3,4)", 1234, "STATIC", "Say \"hello\"\tnow", 1, 2, 3, 4,
         kChild | SS_LEFT | WS_GROUP},
        {R"(ICON "128",1500,5,5)", 1500, "STATIC", "128", 5, 5, 0, 0, kChild | SS_ICON},
    };
    for (const Row& row : rows) {
        // The define is put before every row, though one row alone uses IDC_HELLO; it also shows
        // that #define works inside the template text itself.
        CString text = "#define IDC_HELLO 1234\n1 DIALOGEX 0,0,10,10\nBEGIN\n";
        text += row.statement;
        text += "\nEND\n";
        SCOPED_TRACE(row.statement);
        std::vector<DialogTemplate> dialogs = ParseDialogTemplates(text);
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_EQ(dialogs[0].controls.size(), 1u);
        const DialogTemplate::Control& control = dialogs[0].controls[0];
        EXPECT_EQ(control.id, row.id);
        EXPECT_EQ(control.className, row.className);
        EXPECT_EQ(control.text, row.text);
        EXPECT_EQ(control.x, row.x);
        EXPECT_EQ(control.y, row.y);
        EXPECT_EQ(control.cx, row.cx);
        EXPECT_EQ(control.cy, row.cy);
        // Styles are bit sets, so a mismatch is printed in hex to make the differing flag
        // readable.
        EXPECT_EQ(control.style, row.style) << std::hex << control.style << " expected " << row.style;
    }
}

// A mistake must surface as CInvalidArgException whose text gives the line and the reason.
TEST(DialogTemplates, RejectsBrokenTextWithItsLine) {
    struct Row {
        const char* text;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"1 DIALOGEX 0,0,10,10\nBEGIN\nLTEXT \"a\",1,1,1,1,1\n", "line 1: END is missing"},
        {"1 DIALOGEX 0,0,10,10\nBEGIN\n  EDITTEXT IDC_NOWHERE,1,1,1,1\nEND",
         "line 3: unknown name IDC_NOWHERE"},
        {"1 DIALOGEX 0,0,10,10\nBEGIN\nSLIDER 5,1,1,1,1\nEND", "line 3: unknown control statement SLIDER"},
        {"1 DIALOGEX 0,0,10,10\nCAPTION \"open\nBEGIN\nEND", "line 2: unterminated text"},
        {"1 DIALOGEX 0,0,10,10\nBEGIN\nPUSHBUTTON \"OK\" 1,1,1,1,1\nEND", "line 3: a comma is missing"},
        {"1 MENU\nBEGIN\nEND", "line 1: only DIALOG and DIALOGEX"},
        {"1 DIALOGEX 0,0,10,10\nBEGIN\nEND\n/* open", "line 4: unterminated comment"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            ParseDialogTemplates(row.text);
            // Reached when the parser accepted the broken text, which would otherwise let the row
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (CInvalidArgException& error) {
            // Looks for the reason as a part of the message, so wording before or after it may
            // change without breaking the row.
            EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos) << error.what();
        }
    }
}

// The ids registered now besides those other tests of the process registered before.
std::vector<int> IdsBeside(const std::vector<int>& before, std::vector<int> added) {
    // Registered ids are expected in ascending order, so the joined list is sorted before it is
    // compared: {107} beside {9002, 9001} gives {107, 9001, 9002}. Duplicates stay in, so an id
    // that was registered before the test makes the comparison fail.
    added.insert(added.end(), before.begin(), before.end());
    std::sort(added.begin(), added.end());
    return added;
}

// Walks one id through its life: registered, found, removed, registered again. The pointer taken
// from the first lookup is kept across the removal, because a removed template has to stay
// readable for those who still hold it.
TEST(DialogTemplates, RegistryFindsAndRemoves) {
    vqtest::ScriptedMessageBoxes boxes;
    // Taken before anything is registered; both comparisons of the id list depend on it.
    const std::vector<int> before = RegisteredDialogTemplateIds();
    EXPECT_TRUE(RegisterDialogTemplates("9001 DIALOGEX 0,0,10,10\nCAPTION \"First\"\nBEGIN\nEND\n"
                                        "9002 DIALOGEX 0,0,20,20\nBEGIN\nEND\n"));
    const DialogTemplate* first = FindDialogTemplate(9001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption, "First");
    EXPECT_EQ(RegisteredDialogTemplateIds(), IdsBeside(before, {9001, 9002}));
    RemoveDialogTemplate(9001);
    EXPECT_EQ(FindDialogTemplate(9001), nullptr);
    EXPECT_EQ(first->caption, "First"); // a window built from the removed one still reads it
    EXPECT_TRUE(RegisterDialogTemplates("9001 DIALOGEX 0,0,10,10\nCAPTION \"Again\"\nBEGIN\nEND\n"))
        << "a removed id may be registered anew";
    EXPECT_EQ(FindDialogTemplate(9001)->caption, "Again");
    // Leaves the registry as it was found, so that tests running later in the same process can use
    // these ids.
    RemoveDialogTemplate(9001);
    RemoveDialogTemplate(9002);
    // Relies on no test registering a template 158; the modal test for a missing template uses the
    // same id.
    EXPECT_EQ(FindDialogTemplate(158), nullptr);
    EXPECT_FALSE(LoadDialogTemplateFile("/nonexistent/templates.rc"));
    // Covers the whole test: neither removing, nor a failed lookup, nor a file that can't be
    // opened shows a message.
    EXPECT_TRUE(boxes.Shown().empty());
}

// A template id given a second time is refused as a whole text, with a message naming the ids,
// and the registered templates stay as they were.
TEST(DialogTemplates, RegistryRefusesAnIdGivenTwice) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // In the second row 9012 is new and comes before the clash, so adding templates one by one
    // would leave it behind; the id list checked in the loop would then hold 9012 as well. The
    // third row clashes only within its own text and gets another message.
    const std::vector<Row> rows = {
        {"already registered", "9011 DIALOGEX 0,0,10,10\nCAPTION \"Second\"\nBEGIN\nEND\n",
         "registered already with the id 9011."},
        {"among others", "9012 DIALOGEX 0,0,10,10\nBEGIN\nEND\n9011 DIALOGEX 0,0,10,10\nBEGIN\nEND\n",
         "registered already with the id 9011."},
        {"twice in one text", "9013 DIALOGEX 0,0,10,10\nBEGIN\nEND\n9013 DIALOGEX 0,0,10,10\nBEGIN\nEND\n",
         "gives a template twice with the id 9013."},
    };
    const std::vector<int> before = RegisteredDialogTemplateIds();
    ASSERT_TRUE(RegisterDialogTemplates("9011 DIALOGEX 0,0,10,10\nCAPTION \"First\"\nBEGIN\nEND\n"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so that the count of one box means this row alone.
        vqtest::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(RegisterDialogTemplates(row.text));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(row.message), std::string::npos) << boxes.Shown()[0].text;
        EXPECT_EQ(boxes.Shown()[0].type & MB_ICONERROR, UINT(MB_ICONERROR));
        EXPECT_EQ(FindDialogTemplate(9011)->caption, "First");
        EXPECT_EQ(RegisteredDialogTemplateIds(), IdsBeside(before, {9011})) << "nothing of the text was added";
    }
    vqtest::ScriptedMessageBoxes boxes;
    DialogTemplate single;
    // Setting the id is enough, as the clash is decided by the id and not by the content.
    single.id = 9011;
    EXPECT_FALSE(RegisterDialogTemplate(single));
    // Counted before the file below is loaded, since this recorder is still in place then.
    EXPECT_EQ(boxes.Shown().size(), 1u);

    vqtest::TempFolder folder;
    // The stream is a temporary, destroyed at the end of the statement, so the file is written and
    // closed before it is loaded.
    std::ofstream(folder / "again.rc") << "9011 DIALOGEX 0,0,10,10\nBEGIN\nEND\n";
    EXPECT_FALSE(LoadDialogTemplateFile((folder / "again.rc").c_str()));
    EXPECT_EQ(FindDialogTemplate(9011)->caption, "First");
    RemoveDialogTemplate(9011);
}

// The ids come from a header of #define lines read before the templates; the template's own line
// numbers stay as they are, and a mistake in the header names the header.
TEST(DialogTemplates, ReadsIdsFromAHeader) {
    const char* ids = "#pragma once\n// the login window\n#define IDD_LOGIN 107\n#define IDC_USER 1025\n"
                      "#define IDC_PASSWORD (IDC_USER + 1)\n";
    std::vector<DialogTemplate> dialogs =
        ParseDialogTemplates("IDD_LOGIN DIALOGEX 0,0,10,10\nBEGIN\n  EDITTEXT IDC_USER,1,1,1,1\n"
                             "  EDITTEXT IDC_PASSWORD,1,1,1,1\nEND\n",
                             ids);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].id, 107);
    ASSERT_EQ(dialogs[0].controls.size(), 2u);
    EXPECT_EQ(dialogs[0].controls[0].id, 1025);
    EXPECT_EQ(dialogs[0].controls[1].id, 1026);

    struct Row {
        const char* ids;
        const char* text;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"#define IDD_A 1\n", "IDD_A DIALOGEX 0,0,10,10\nBEGIN\n  EDITTEXT IDC_B,1,1,1,1\nEND",
         "Dialog template line 3: unknown name IDC_B"},
        {"#define IDD_A 1\nIDD_A DIALOGEX 0,0,1,1\n", "", "Dialog ids line 2: only #define lines"},
        {"#define IDC_A 1\n\n#define IDC_A 2\n", "",
         "Dialog ids line 3: IDC_A is defined again with another value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ids);
        try {
            ParseDialogTemplates(row.text, row.ids);
            ADD_FAILURE() << "no error";
        } catch (CInvalidArgException& error) {
            EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos) << error.what();
        }
    }
    // Defining a name again is an error only if the value differs. An empty template text is
    // accepted too.
    EXPECT_NO_THROW(ParseDialogTemplates("", "#define IDC_A 1\n#define IDC_A 1 // the same again\n"));
}

} // namespace
