/*
 * Runs the small dialogs offscreen and checks what they show, what they refuse and what they hand
 * back to the caller. A test typically fills a dialog's members, installs a modal hook and calls
 * DoModal; the hook then works the controls from inside the modal loop, and the members are
 * checked after it returns. Hooks and dialog handlers capture locals of the test by reference, so
 * they are valid only while that test runs. The hook must end by closing the window, or DoModal
 * does not return. Many tests run once with OK and once with Cancel to show that Cancel leaves the
 * caller's values alone.
 */
#include "Common/Ui/BackupDlg.h"
#include "Common/Ui/ColourNameDlg.h"
#include "Common/Ui/CommandLineFiltersDlg.h"
#include "Common/Ui/CommandLineHelpDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/DatabaseVersionDlg.h"
#include "Common/Ui/ListEditDlg.h"
#include "Common/Ui/ListPickDlg.h"
#include "Common/Ui/NameEntryDlg.h"
#include "Common/Ui/PromptForFilenameDlg.h"
#include "Common/Ui/WaitDlg.h"
#include "Platform/Ui/ColorDialog.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/FolderDialog.h"
#include "Platform/Ui/QtText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

using vqtest::Click;

// The cast is unchecked, so the id must belong to a control whose widget is a QListWidget.
QListWidget* List(CWnd& window, int id) {
    return static_cast<QListWidget*>(window.GetDlgItem(id)->GetWidget());
}

// Copies the texts in row order, so a comparison checks the order of the entries as well as their
// presence.
std::vector<CString> Items(CWnd& window, int id) {
    std::vector<CString> items;
    QListWidget* list = List(window, id);
    for (int i = 0; i < list->count(); ++i)
        items.push_back(FromQt(list->item(i)->text()));
    return items;
}

// The same form for the caller's arrays, so that a list on screen and the array written back can
// be compared with the same kind of expected value.
std::vector<CString> Items(const CStringArray& array) {
    std::vector<CString> items;
    for (int i = 0; i < array.GetSize(); ++i)
        items.push_back(array[i]);
    return items;
}

CStringArray Array(std::initializer_list<const char*> texts) {
    CStringArray array;
    for (const char* text : texts)
        array.Add(text);
    return array;
}

bool ControlEnabled(CWnd& window, int id) {
    return window.GetDlgItem(id)->IsWindowEnabled();
}

// isHidden reports whether the control itself was hidden, whereas isVisible would also be false
// when just a parent is not shown.
bool ControlShown(CWnd& window, int id) {
    return !window.GetDlgItem(id)->GetWidget()->isHidden();
}

using vqtest::Grab;

// Fixture that clears the dialog handlers after each test and can answer name-entry windows that
// another dialog opens. A test fills m_entryAnswers first and lets its hook call AnswerNameEntry
// before anything else.
class SmallDialogsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The handlers are set globally and may refer to locals of the finished test, so none may
        // stay installed for the next one.
        SetColorDialogHandler(nullptr);
        SetFolderDialogHandler(nullptr);
        SetFileDialogHandler(nullptr);
        UiTest::TearDown();
    }

    // Name entries opened from another window are answered with these texts (OK) or, for an
    // empty optional, cancelled.
    std::deque<std::optional<CString>> m_entryAnswers;
    // What each answered window showed when it opened, its label here and its initial name below,
    // in the order of opening. The count also tells how often such a window appeared.
    std::vector<CString> m_entryPrompts;
    std::vector<CString> m_entryNames;

    // Returns true when the window was a name entry and has been dealt with, so the calling hook
    // must return at once. False means it is the dialog under test.
    bool AnswerNameEntry(CWnd& window) {
        auto* entry = dynamic_cast<CNameEntryDlg*>(&window);
        if (!entry)
            return false;
        m_entryPrompts.push_back(window.GetDlgItemText(IDC_NAME_LABEL));
        m_entryNames.push_back(window.GetDlgItemText(IDC_NAME));
        // A used-up queue counts as a cancel, just like an empty optional, so an unexpected extra
        // window closes instead of waiting for input.
        std::optional<CString> answer = m_entryAnswers.empty() ? std::nullopt : m_entryAnswers.front();
        if (!m_entryAnswers.empty())
            m_entryAnswers.pop_front();
        if (!answer) {
            Click(window, IDCANCEL);
            return true;
        }
        window.SetDlgItemText(IDC_NAME, *answer);
        Click(window, IDOK);
        return true;
    }
};

// Four answers go to the prefixes and the last to the words. "  Dr  " is trimmed and added, " Mr "
// matches an entry once trimmed, the blanks trim to nothing and the empty optional cancels, so Dr
// is the only new prefix.
TEST_F(SmallDialogsTest, WordListEditorAddsTrimmedWordsOnceAndWritesBackOnOk) {
    CStringArray prefixes = Array({"Mr", "Mrs"});
    CStringArray words = Array({"Ltd"});
    CListEditDlg dialog(prefixes, words);
    m_entryAnswers = {CString("  Dr  "), CString(" Mr "), CString("   "), std::nullopt, CString(" plc")};
    // The hook runs again, nested, for each name entry that a click below opens. Without the early
    // return the list checks would run against the entry window.
    CWnd::SetModalHook([&](CWnd& window) {
        if (AnswerNameEntry(window))
            return;
        EXPECT_EQ(Items(window, IDC_PREFIX_LIST), (std::vector<CString>{"Mr", "Mrs"}));
        EXPECT_EQ(List(window, IDC_PREFIX_LIST)->currentRow(), 0);
        EXPECT_EQ(List(window, IDC_WORD_LIST)->currentRow(), 0);
        // Four clicks for the four prefix answers; the selection checked afterwards must still be
        // on Dr, so the three that add nothing do not move it.
        for (int i = 0; i < 4; ++i)
            Click(window, IDC_PREFIX_ADD);
        EXPECT_EQ(Items(window, IDC_PREFIX_LIST), (std::vector<CString>{"Mr", "Mrs", "Dr"}));
        EXPECT_EQ(List(window, IDC_PREFIX_LIST)->currentRow(), 2) << "the added word is selected";
        Click(window, IDC_WORD_ADD);
        EXPECT_EQ(Items(window, IDC_WORD_LIST), (std::vector<CString>{"Ltd", "plc"}));
        Grab(window, "list-edit-141");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Five prompts for five clicks: the entry window opened each time, also where nothing was
    // added.
    EXPECT_EQ(m_entryPrompts,
              (std::vector<CString>{"&Prefix text to add:", "&Prefix text to add:", "&Prefix text to add:",
                                    "&Prefix text to add:", "&Word to add:"}));
    // The dialog edits its own lists, and OK is what brings the caller's arrays up to date.
    EXPECT_EQ(Items(prefixes), (std::vector<CString>{"Mr", "Mrs", "Dr"}));
    EXPECT_EQ(Items(words), (std::vector<CString>{"Ltd", "plc"}));
}

// Row 1 starts as Mrs. The answer " Dr " replaces it trimmed, "Ms" is refused because row 2
// already has it, and the empty text is refused as well. The entry keeps its place in the list.
TEST_F(SmallDialogsTest, WordListEditorChangesInPlaceAndRefusesDuplicates) {
    CStringArray prefixes = Array({"Mr", "Mrs", "Ms"});
    CStringArray words = Array({"Ltd"});
    CListEditDlg dialog(prefixes, words);
    m_entryAnswers = {CString(" Dr "), CString("Ms"), CString("")};
    CWnd::SetModalHook([&](CWnd& window) {
        if (AnswerNameEntry(window))
            return;
        List(window, IDC_PREFIX_LIST)->setCurrentRow(1);
        Click(window, IDC_PREFIX_CHANGE);
        EXPECT_EQ(Items(window, IDC_PREFIX_LIST), (std::vector<CString>{"Mr", "Dr", "Ms"}));
        EXPECT_EQ(List(window, IDC_PREFIX_LIST)->currentRow(), 1);
        Click(window, IDC_PREFIX_CHANGE); // to another entry's text: refused
        Click(window, IDC_PREFIX_CHANGE); // empty: refused
        EXPECT_EQ(Items(window, IDC_PREFIX_LIST), (std::vector<CString>{"Mr", "Dr", "Ms"}));
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Each change opens with the text the row has at that moment, so the second and third see Dr,
    // the result of the first, and the refused Ms never shows up.
    EXPECT_EQ(m_entryNames, (std::vector<CString>{"Mrs", "Dr", "Dr"}));
    EXPECT_EQ(m_entryPrompts.front(), "&Prefix text to change:");
    EXPECT_EQ(Items(prefixes), (std::vector<CString>{"Mr", "Mrs", "Ms"})) << "Cancel writes nothing back";
}

// Covers where the selection goes after a removal from the middle, from the end and of the only
// entry. Removing opens no name entry, so this hook has no need of AnswerNameEntry.
TEST_F(SmallDialogsTest, WordListEditorRemovesAndMovesTheSelection) {
    CStringArray prefixes = Array({"Mr", "Mrs", "Ms"});
    CStringArray words = Array({"Ltd"});
    CListEditDlg dialog(prefixes, words);
    CWnd::SetModalHook([&](CWnd& window) {
        // Of Mr, Mrs, Ms the middle one goes first, which moves Ms up to row 1. Removing that
        // leaves Mr alone, and the selection has to step back to row 0.
        List(window, IDC_PREFIX_LIST)->setCurrentRow(1);
        Click(window, IDC_PREFIX_REMOVE);
        EXPECT_EQ(Items(window, IDC_PREFIX_LIST), (std::vector<CString>{"Mr", "Ms"}));
        EXPECT_EQ(List(window, IDC_PREFIX_LIST)->currentRow(), 1) << "the entry now at the position";
        Click(window, IDC_PREFIX_REMOVE);
        EXPECT_EQ(List(window, IDC_PREFIX_LIST)->currentRow(), 0) << "removing the last selects the new last";

        Click(window, IDC_WORD_REMOVE);
        EXPECT_EQ(Items(window, IDC_WORD_LIST), std::vector<CString>{});
        // Row -1 is Qt's value for no current row. Change and Remove need a selected entry, so
        // both are disabled.
        EXPECT_EQ(List(window, IDC_WORD_LIST)->currentRow(), -1);
        EXPECT_FALSE(ControlEnabled(window, IDC_WORD_CHANGE));
        EXPECT_FALSE(ControlEnabled(window, IDC_WORD_REMOVE));
        EXPECT_TRUE(ControlEnabled(window, IDC_PREFIX_REMOVE)) << "the other list keeps its buttons";
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Items(prefixes), std::vector<CString>{"Mr"});
    // An emptied list is written back too, rather than being taken as no change.
    EXPECT_EQ(words.GetSize(), 0);
}

// An empty initial name means a new entry, for which the window also shows the list to choose the
// insert position. With an initial name the entry is an existing one, and the index is its own
// place in the names.
TEST_F(SmallDialogsTest, NameEntryRefusesEmptyAndUsedNames) {
    const CStringArray names = Array({"A", "B"});
    struct Row {
        const char* name;
        CString initial;
        // For a new entry the list row selected at the start, for an existing one its position,
        // which lets it keep its own name: A at index 0 may stay A but may not become B.
        int index;
        CString typed;
        // The row the test selects before OK. It is not used for existing entries, which show no
        // list, hence the -1 there.
        int listRow;
        const char* message; // null: accepted
        // Compared for accepted rows only. The fresh name C starts at index 0, the test selects
        // row 1, and m_nIndex comes back as 1.
        int expectedIndex;
    };
    const std::vector<Row> rows = {
        {"new entry equal to a listed name", "", 1, "A", 1, "The name has already been used", 0},
        {"new entry with a fresh name", "", 0, "C", 1, nullptr, 1},
        {"new entry without a name", "", 0, "", 0, "You must enter a name", 0},
        {"existing entry keeps its own name", "A", 0, "A", -1, nullptr, 0},
        {"existing entry takes another's name", "A", 0, "B", -1, "The name has already been used", 0},
        {"existing entry renamed", "B", 1, "D", -1, nullptr, 1},
    };
    for (const Row& row : rows) {
        // New for each row, so the count of boxes starts from zero and the single refusal message
        // can be checked exactly.
        vqtest::ScriptedMessageBoxes boxes;
        CNameEntryDlg dialog("&Field name:", row.initial, &names, row.index, "Field", "&Insert before:");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(window.GetWindowText(), "Field");
            EXPECT_EQ(window.GetDlgItemText(IDC_NAME_LABEL), "&Field name:");
            EXPECT_EQ(ControlShown(window, IDC_NAME_LIST), row.initial.IsEmpty()) << row.name;
            EXPECT_FALSE(ControlShown(window, IDC_VALUE)) << row.name;
            if (row.initial.IsEmpty()) {
                EXPECT_EQ(Items(window, IDC_NAME_LIST), (std::vector<CString>{"A", "B"}));
                EXPECT_EQ(List(window, IDC_NAME_LIST)->currentRow(), row.index) << row.name;
                EXPECT_EQ(window.GetDlgItemText(IDC_NAME_LIST_LABEL), "&Insert before:");
                List(window, IDC_NAME_LIST)->setCurrentRow(row.listRow);
                Grab(window, "name-entry-147");
            }
            window.SetDlgItemText(IDC_NAME, row.typed);
            Click(window, IDOK);
            // A refusal keeps the window open; close it so that a wrong refusal fails, not hangs.
            if (window.IsWindowVisible())
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), row.message ? IDCANCEL : IDOK) << row.name;
        // An assertion and not an expectation, because the text of box 0 is read next.
        ASSERT_EQ(boxes.Shown().size(), row.message ? 1u : 0u) << row.name;
        if (row.message) {
            EXPECT_EQ(boxes.Shown()[0].text, row.message) << row.name;
            continue;
        }
        EXPECT_EQ(dialog.m_strName, row.typed) << row.name;
        EXPECT_EQ(dialog.m_nIndex, row.expectedIndex) << row.name;
    }
}

// Works the window in pick mode, where an entry from the list is put into the value instead of
// giving an insert position. Both flags start set: Exclude is clicked twice and ends at 1, the
// second check once and ends at 0.
TEST_F(SmallDialogsTest, NameEntryPicksIntoTheSecondTextAndRestoresTheName) {
    const CStringArray names = Array({"Order Number", "Customer"});
    // The name Total and the restore text Totals differ on purpose, so that the restore button
    // starts enabled and its effect can be seen.
    CNameEntryDlg dialog("&Name:", "Total", &names, 0, "", "", "&Value:", "Sum ", TRUE, TRUE, TRUE, nullptr,
                         "Totals");
    CWnd::SetModalHook([&](CWnd& window) {
        // Clicking IDC_PICK further down opens this list from inside the same hook, so it must be
        // told apart first; the checks below belong to the name-entry window.
        if (auto* pick = dynamic_cast<CListPickDlg*>(&window)) {
            EXPECT_EQ(Items(window, IDC_PICK_LIST), (std::vector<CString>{"Order Number", "Customer"}));
            EXPECT_EQ(List(window, IDC_PICK_LIST)->currentRow(), 0);
            List(window, IDC_PICK_LIST)->setCurrentRow(1);
            Grab(window, "list-pick-179");
            // A double click is OK.
            emit List(window, IDC_PICK_LIST)->itemDoubleClicked(List(window, IDC_PICK_LIST)->item(1));
            (void)pick;
            return;
        }
        EXPECT_FALSE(ControlShown(window, IDC_NAME_LIST)) << "pick mode shows no name list";
        for (int id : {IDC_VALUE, IDC_VALUE_LABEL, IDC_EXCLUDE, IDC_SECOND_CHECK, IDC_PICK, IDC_RESTORE})
            EXPECT_TRUE(ControlShown(window, id)) << id;
        EXPECT_TRUE(ControlEnabled(window, IDC_PICK));
        EXPECT_TRUE(ControlEnabled(window, IDC_RESTORE)) << "the name differs from the one to restore";
        EXPECT_TRUE(ControlEnabled(window, IDC_SECOND_CHECK));
        Click(window, IDC_EXCLUDE);
        EXPECT_FALSE(ControlEnabled(window, IDC_SECOND_CHECK)) << "the second flag needs the first";
        Click(window, IDC_EXCLUDE);
        Click(window, IDC_PICK);
        // The chosen text is wrapped as [%Customer%] and follows the "Sum " that was already
        // there.
        EXPECT_EQ(window.GetDlgItemText(IDC_VALUE), "Sum [%Customer%]");
        Click(window, IDC_RESTORE);
        EXPECT_EQ(window.GetDlgItemText(IDC_NAME), "Totals");
        // Once the name equals the text to restore there is nothing left to do, so the button
        // turns itself off.
        EXPECT_FALSE(ControlEnabled(window, IDC_RESTORE));
        window.SetDlgItemText(IDC_NAME, "Customer"); // pick mode does not check the name against the list
        Click(window, IDC_SECOND_CHECK);
        Grab(window, "name-entry-147-pick");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, "Customer");
    EXPECT_EQ(dialog.m_strValue, "Sum [%Customer%]");
    EXPECT_EQ(dialog.m_bExclude, 1);
    EXPECT_EQ(dialog.m_bSecondCheck, 0);
    EXPECT_EQ(dialog.m_nIndex, 0);
}

// Both passes select row 1, so the empty result after Cancel shows that a selection alone is not
// handed back.
TEST_F(SmallDialogsTest, ListPickReturnsTheChosenTextOrNothingOnCancel) {
    const CStringArray list = Array({"one", "two"});
    for (bool ok : {true, false}) {
        CListPickDlg dialog(list);
        CWnd::SetModalHook([&](CWnd& window) {
            List(window, IDC_PICK_LIST)->setCurrentRow(1);
            Click(window, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_strChosen, ok ? "two" : "");
    }
}

TEST_F(SmallDialogsTest, ColourNameReturnsTheNameAndThePickedColour) {
    // Checks that the picker starts from the dialog's own red, then answers with blue.
    SetColorDialogHandler([](COLORREF initial, COLORREF& chosen) {
        EXPECT_EQ(initial, RGB(255, 0, 0));
        chosen = RGB(0, 0, 255);
        return true;
    });
    for (bool ok : {true, false}) {
        CColourNameDlg dialog(RGB(255, 0, 0), "Urgent", "Highlight Colour");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(window.GetWindowText(), "Highlight Colour");
            EXPECT_EQ(window.GetDlgItemText(IDC_COLOUR_NAME), "Urgent");
            window.SetDlgItemText(IDC_COLOUR_NAME, "Very urgent");
            Click(window, IDC_COLOUR_BUTTON);
            Grab(window, "colour-name-130");
            Click(window, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        // The name was typed and the colour picked in both passes; after Cancel the members still
        // hold the values given to the constructor.
        EXPECT_EQ(dialog.m_strName, ok ? "Very urgent" : "Urgent");
        EXPECT_EQ(dialog.m_colour, ok ? RGB(0, 0, 255) : RGB(255, 0, 0));
    }
}

// Mode 0 backs up on closing, 1 every so many days and 2 never. The folder is checked in modes 0
// and 1; in mode 2 an empty or missing one passes and is handed back unchanged.
TEST_F(SmallDialogsTest, BackupOptionsCheckTheFolderExceptWhenNeverBackingUp) {
    std::string existing = Path("backups");
    std::filesystem::create_directories(existing);
    struct Row {
        const char* name;
        int mode;
        CString folder;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"empty folder", 0, "", "Please enter a directory to backup to"},
        {"missing folder", 1, CString(Path("missing").c_str()), "The Backup Directory does not exist"},
        {"existing folder", 1, CString(existing.c_str()), nullptr},
        {"never, empty folder", 2, "", nullptr},
        {"never, missing folder", 2, "/no/such/folder", nullptr},
    };
    for (const Row& row : rows) {
        vqtest::ScriptedMessageBoxes boxes;
        CBackupDlg dialog;
        dialog.m_nMode = row.mode;
        dialog.m_strFolder = row.folder;
        dialog.m_nDays = 14;
        dialog.m_bChangedOnly = 0;
        dialog.m_bZip = 1;
        CWnd::SetModalHook([&](CWnd& window) {
            // The days belong to mode 1 alone, while the folder and the two options are usable in
            // every mode but 2.
            EXPECT_EQ(ControlEnabled(window, IDC_BACKUP_DAYS), row.mode == 1) << row.name;
            EXPECT_EQ(ControlEnabled(window, IDC_BACKUP_DAYS_LABEL), row.mode == 1) << row.name;
            for (int id : {IDC_BACKUP_FOLDER, IDC_BROWSE, IDC_BACKUP_CHANGED_ONLY, IDC_BACKUP_ZIP})
                EXPECT_EQ(ControlEnabled(window, id), row.mode != 2) << row.name << " " << id;
            if (row.mode == 1)
                Grab(window, "backup-200");
            Click(window, IDOK);
            // A refusal keeps the window open; close it so that a wrong refusal fails, not hangs.
            if (window.IsWindowVisible())
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), row.message ? IDCANCEL : IDOK) << row.name;
        ASSERT_EQ(boxes.Shown().size(), row.message ? 1u : 0u) << row.name;
        if (row.message) {
            EXPECT_EQ(boxes.Shown()[0].text, row.message) << row.name;
            continue;
        }
        // The remaining members must come back as they were set, which shows that the controls
        // were filled from them on opening and read again on OK.
        EXPECT_EQ(dialog.m_nMode, row.mode);
        EXPECT_EQ(dialog.m_strFolder, row.folder);
        EXPECT_EQ(dialog.m_nDays, 14);
        EXPECT_EQ(dialog.m_bChangedOnly, 0);
        EXPECT_EQ(dialog.m_bZip, 1);
    }
}

// Clicks through the modes in one window to show that the controls follow at once, not just when
// the window opens.
TEST_F(SmallDialogsTest, BackupOptionsFollowTheModeAndBrowseForTheFolder) {
    std::string chosen = Path("chosen");
    std::filesystem::create_directories(chosen);
    CString offered;
    // Records the folder the dialog offers as the starting point, which must be the one in the
    // folder field, and answers with another that exists so that OK accepts it.
    SetFolderDialogHandler([&](const CString&, const CString& initial, CString& folder) {
        offered = initial;
        folder = chosen.c_str();
        return true;
    });
    CBackupDlg dialog;
    dialog.m_strFolder = "/start/here";
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_FALSE(ControlEnabled(window, IDC_BACKUP_DAYS));
        Click(window, IDC_BACKUP_EVERY);
        EXPECT_TRUE(ControlEnabled(window, IDC_BACKUP_DAYS));
        EXPECT_TRUE(ControlEnabled(window, IDC_BACKUP_DAYS_LABEL));
        Click(window, IDC_BACKUP_NEVER);
        EXPECT_FALSE(ControlEnabled(window, IDC_BACKUP_DAYS));
        EXPECT_FALSE(ControlEnabled(window, IDC_BACKUP_FOLDER));
        EXPECT_FALSE(ControlEnabled(window, IDC_BACKUP_ZIP));
        // Going back from never enables the folder again, so that browsing can be tried; the final
        // mode is therefore 0.
        Click(window, IDC_BACKUP_ON_CLOSE);
        EXPECT_TRUE(ControlEnabled(window, IDC_BACKUP_FOLDER));
        Click(window, IDC_BROWSE);
        EXPECT_EQ(window.GetDlgItemText(IDC_BACKUP_FOLDER), CString(chosen.c_str()));
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(offered, "/start/here");
    EXPECT_EQ(dialog.m_nMode, 0);
    EXPECT_EQ(dialog.m_strFolder, CString(chosen.c_str()));
}

// Text passes both ways between the filter rows and the current filter: the assign button copies
// the current filter into its row, and clicking into a row makes that row's text the current
// filter.
TEST_F(SmallDialogsTest, CommandLineFiltersAssignAndTakeTheCurrentFilter) {
    CCommandLineFiltersDlg dialog;
    // Names count from 1 and filters from 0, so row 9 shows Filter 10 and row 0 holds nState = 0.
    for (int row = 0; row < CCommandLineFiltersDlg::kFilterCount; ++row) {
        dialog.m_strNames[row].Format("Filter %d", row + 1);
        dialog.m_strFilters[row].Format("nState = %d", row);
    }
    dialog.m_strCurrentFilter = "sCountry = 'UK'";
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.GetWindowText(), "Order Filters to use from Command Line");
        EXPECT_EQ(window.GetDlgItemText(IDC_FILTER_NAME10), "Filter 10");
        // The ids of the rows are consecutive, so adding 3 reaches the row with index 3, the
        // fourth one.
        Click(window, IDC_FILTER_ASSIGN1 + 3);
        EXPECT_EQ(window.GetDlgItemText(IDC_FILTER1 + 3), "sCountry = 'UK'");
        window.SetDlgItemText(IDC_FILTER1 + 6, "nTotal > 100"); // typed, then clicked into
        window.GetDlgItem(IDC_FILTER1 + 6)->SetFocus();
        // The focus event is sent straight to the widget with the mouse as its reason, so the
        // check does not depend on whether an offscreen window gets the focus.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(window.GetDlgItem(IDC_FILTER1 + 6)->GetWidget(), &focus);
        EXPECT_EQ(window.GetDlgItemText(IDC_CURRENT_FILTER), "nTotal > 100");
        Grab(window, "command-line-filters-5002");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Row 3 was assigned before the click into row 6 replaced the current filter, so it keeps the
    // older text. Row 0 was not touched and must come back as it was.
    EXPECT_EQ(dialog.m_strFilters[3], "sCountry = 'UK'");
    EXPECT_EQ(dialog.m_strFilters[6], "nTotal > 100");
    EXPECT_EQ(dialog.m_strFilters[0], "nState = 0");
    EXPECT_EQ(dialog.m_strCurrentFilter, "nTotal > 100");
    EXPECT_EQ(dialog.m_strNames[9], "Filter 10");
}

// Writes a page of its own into the program folder, so the result does not depend on an installed
// help file.
TEST_F(SmallDialogsTest, CommandLineHelpShowsThePageOfTheProgramFolder) {
    std::filesystem::create_directories(ProgramFolder() + "/Help");
    vqtest::WriteWholeFile(ProgramFolder() + "/Help/FennickOrdersCL.html",
                           "<html><body><h1>Command line</h1><p>/import runs the import.</p></body></html>");
    EXPECT_EQ(CCommandLineHelpDlg::GetHelpPagePath(),
              CString((ProgramFolder() + "/Help/FennickOrdersCL.html").c_str()));
    CCommandLineHelpDlg dialog;
    CWnd::SetModalHook([&](CWnd& window) {
        auto* browser = window.GetWidget()->findChild<QTextBrowser*>();
        // Returns from the hook when there is no browser, as the lines below use the pointer.
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains("/import runs the import."));
        QWidget* frame = window.GetDlgItem(IDC_HELP_BROWSER)->GetWidget();
        QSize before = frame->size();
        window.GetWidget()->resize(window.GetWidget()->size() + QSize(80, 40));
        // The layout follows a resize through events, so these must run before the frame is
        // measured. The frame has to grow by the same 80 by 40 pixels as the window.
        vqtest::ProcessEventsFor(50);
        EXPECT_EQ(frame->size(), before + QSize(80, 40)) << "the page grows with the window";
        Grab(window, "command-line-help-271");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // Without the page the window says where it should be rather than staying blank.
    std::filesystem::remove(ProgramFolder() + "/Help/FennickOrdersCL.html");
    // A second window is needed because the page has been removed since the first one was shown.
    CCommandLineHelpDlg without;
    CWnd::SetModalHook([&](CWnd& window) {
        auto* browser = window.GetWidget()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->toPlainText().toStdString(), "The command-line help page " + ProgramFolder() +
                                                            "/Help/FennickOrdersCL.html is not installed.");
        Click(window, IDOK);
    });
    EXPECT_EQ(without.DoModal(), IDOK);
}

// Typing 24 over 23 changes the member only with OK; after Cancel it is still 23.
TEST_F(SmallDialogsTest, DatabaseVersionReturnsTheNumber) {
    for (bool ok : {true, false}) {
        CDatabaseVersionDlg dialog;
        dialog.m_nVersion = 23;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(window.GetDlgItemText(IDC_DATABASE_VERSION), "23");
            QWidget* panel = window.GetDlgItem(IDC_INFO)->GetWidget();
            QImage shot = panel->grab().toImage();
            // Samples a point three pixels in from the bottom right corner, to read the panel's
            // background colour rather than its text.
            EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(255, 255, 151));
            window.SetDlgItemText(IDC_DATABASE_VERSION, "24");
            Grab(window, "database-version-260");
            Click(window, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_nVersion, ok ? 24 : 23);
    }
}

// Calls the static function directly, so no window is opened. The filter is a row of label and
// pattern pairs separated by bars. Order type 2 alone also offers DAT files, and type 0 gets the
// same CSV types as 6.
TEST_F(SmallDialogsTest, ImportFilePromptOffersTheFileTypesOfTheOrderType) {
    struct Row {
        int orderType;
        const char* extension;
        const char* filter;
    };
    const std::vector<Row> rows = {
        {2, "*.txt, *.*", "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|"},
        {3, "*.txt, *.*", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
        {4, "*.txt, *.*", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
        {5, "*.zip, *.*", "ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|"},
        {6, "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
        {7, "*.tsv, *.*", "TSV Files (*.tsv)|*.tsv|All Files (*.*)|*.*|"},
        {0, "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
    };
    for (const Row& row : rows) {
        CString extension, filter;
        CPromptForFilenameDlg::GetFileTypes(row.orderType, extension, filter);
        EXPECT_EQ(extension, row.extension) << row.orderType;
        EXPECT_EQ(filter, row.filter) << row.orderType;
    }
}

// The field goes through three names: old.txt on opening, typed.txt entered by the test and
// today.txt from the file dialog. Browsing must start from the second and leave the third.
TEST_F(SmallDialogsTest, ImportFilePromptBrowsesFromTheTypedName) {
    std::vector<FileDialogRequest> requests;
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        requests.push_back(request);
        chosen = "/data/orders/today.txt";
        return true;
    });
    for (bool ok : {true, false}) {
        // Cleared in each pass, so that exactly one request per click on Browse can be checked.
        requests.clear();
        CPromptForFilenameDlg dialog("/data/orders/old.txt", 2);
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(window.GetDlgItemText(IDC_IMPORT_FILE), "/data/orders/old.txt");
            window.SetDlgItemText(IDC_IMPORT_FILE, "/data/orders/typed.txt");
            Click(window, IDC_BROWSE);
            EXPECT_EQ(window.GetDlgItemText(IDC_IMPORT_FILE), "/data/orders/today.txt");
            Grab(window, "prompt-for-filename-230");
            Click(window, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].open);
        EXPECT_EQ(requests[0].initialPath, "/data/orders/typed.txt") << "the controls are read first";
        EXPECT_EQ(requests[0].filter, "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|");
        // The mask looks at these two flags alone, so the dialog may set others without failing
        // the test.
        EXPECT_EQ(requests[0].flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY),
                  OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
        if (ok) {
            EXPECT_EQ(dialog.m_strFileName, "/data/orders/today.txt");
        }
    }
    requests.clear();
    // With no name the request must carry an empty path, not one made up from a folder, while the
    // filter still follows order type 6.
    CPromptForFilenameDlg empty("", 6);
    CWnd::SetModalHook([&](CWnd& window) {
        Click(window, IDC_BROWSE);
        Click(window, IDCANCEL);
    });
    empty.DoModal();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].initialPath, "") << "no starting file for an empty name";
    EXPECT_EQ(requests[0].filter, "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|");
}

// Opening the window must not call the function, and Cancel must call it exactly once. The count
// is read after DoModal has returned, so a second call made while closing would be noticed.
TEST_F(SmallDialogsTest, WaitWindowCancelSignalsTheWaitOnce) {
    int cancels = 0;
    CWaitDlg dialog([&] { ++cancels; });
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(cancels, 0);
        QImage shot = window.GetDlgItem(IDC_INFO)->GetWidget()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(255, 255, 151));
        Grab(window, "wait-278");
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(cancels, 1);
}

} // namespace
