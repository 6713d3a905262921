// The field selection dialog offscreen over a small field list of three views: what it lists,
// how its commands change the views, what OK hands back, and view files written and read back.
#include "Main/Ui/orders/FieldSelectionDlg.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/NameEntryDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/Ui/orders/ViewImportExportDlg.h"
#include "Main/orders/ViewCaptionText.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One row of the table from which MakeList builds a CViewField. An order value of 0 keeps the
// field out of that view; other values count from 1 and give its column position.
struct FsFieldSpec {
    long id;
    const char* name;
    long fieldClass;
    int enabled;
    // Order value in views 0, 1, 2.
    long order[3];
};
// Fields 131, 175 and 140 are there for the numbering of old view files.
const FsFieldSpec kFsFields[] = {
    {1, "Order No", 1, 1, {1, 2, 0}},
    {2, "Date", 1, 1, {3, 0, 1}},
    {3, "Name", 2, 1, {2, 0, 0}},
    {4, "Town", 2, 1, {0, 1, 0}},
    {9, "Hidden", 1, 0, {0, 0, 0}},
    {131, "Notes", 1, 1, {0, 0, 0}},
    {175, "Custom Fixed", 11, 1, {0, 0, 0}},
    {140, "Custom Entered", 12, 1, {0, 0, 0}},
};
// Added to the field name to form the column name in views 0, 1 and 2. Town is therefore "Town",
// "Town P" or "Town A", and an expected text shows which view's names were used.
const char* const kFsViewSuffix[] = {"", " P", " A"};

// CFieldSelectionDlg runs modally, so all work on it happens inside the modal hook. Run stores the
// test's body in main, and OnModal calls it when the dialog opens. Windows which that dialog opens
// in turn are answered from the nested queue, and message boxes from boxes, so a test must queue
// each answer before pressing the button that needs it. After Run returns, the test compares the
// field list itself with what the dialog was meant to hand back.
class FieldSelectionDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        boxes.emplace();
        MakeList(list);
        CWnd::SetModalHook([this](CWnd& window) { OnModal(window); });
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        boxes.reset();
        // MakeList allocates the fields with new and the lists hold plain pointers, so they are
        // freed here. For a test that never filled otherList the inner loop has nothing to do.
        for (auto* fieldList : {&list, &otherList})
            for (CViewField* field : fieldList->m_arrViewFields)
                delete field;
        UiTest::TearDown();
    }

    // Three views: "Default" (Order No, Name, Date), "Packing" (Town, Order No), "Accounts" (Date).
    static void MakeList(CBaseWendleOrders& fieldList) {
        // Tests reach fields by their index in kFsFields, for example 2 for Name, 3 for Town and 6
        // for Custom Fixed. A new row belongs at the end of the table, or those indexes shift.
        for (const FsFieldSpec& spec : kFsFields) {
            auto* field = new CViewField(spec.id, spec.name, 1, 100, "", 1, spec.enabled, spec.fieldClass, 0,
                                         false, false, 100);
            for (size_t view = 0; view < 3; ++view) {
                field->m_nViewOrder[view] = spec.order[view];
                field->m_strViewNames[view] = CString(spec.name) + kFsViewSuffix[view];
            }
            fieldList.m_arrViewFields.push_back(field);
        }
        // Stored values refer to other fields by ID. The dialog shows this one as "[%Order No%]
        // and [%Date%]" and turns names back into IDs when the field is amended.
        fieldList.m_arrViewFields[2]->m_strViewValues[0] = "[%1%] and [%2%]";
        fieldList.m_arrViewNames.Add("Default");
        fieldList.m_arrViewNames.Add("Packing");
        fieldList.m_arrViewNames.Add("Accounts");
        fieldList.m_nNumViews = 3;
        // Records exist for the highest number of views from the start, so a view added at index 3
        // already has one to fill.
        fieldList.m_ViewRecords.resize(CBaseWendleOrders::kMaxViews);
        for (size_t view = 0; view < 3; ++view) {
            // Each view gets its own file name, export0.csv to export2.csv, so a test can tell
            // whose record was moved or copied.
            fieldList.m_ViewRecords[view].ExportFile =
                CString("export") + std::to_string(view).c_str() + ".csv";
            // On for views 0 and 2 and off for view 1, which lets tests see the check box follow
            // the view and a copied record change on its own.
            fieldList.m_ViewRecords[view].ViewStoreFilter = view != 1;
        }
    }

    // Runs the dialog over `fieldList`; `body` works it and ends it.
    bool Run(CBaseWendleOrders& fieldList, const std::function<void(CFieldSelectionDlg&)>& body) {
        // The result is that of EditViews: the tests expect true after OK and false after Cancel.
        // The body is copied into main, since OnModal calls it later through that member.
        main = [body](CWnd& window) {
            auto& dialog = dynamic_cast<CFieldSelectionDlg&>(window);
            body(dialog);
            // A body that leaves the dialog open, as the export test does, would otherwise keep
            // EditViews from returning. Cancel ends it without taking the lists over.
            if (dialog.ContinueModal())
                dialog.EndDialog(IDCANCEL);
        };
        return CFieldSelectionDlg::EditViews(fieldList, nullptr);
    }
    // Sorts modal windows by type. Assistant hints are noted and closed with OK, the field
    // selection dialog gets the test's body, and anything else takes the next queued handler.
    void OnModal(CWnd& window) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
            hints.push_back(hint->m_strMessage.str());
            hint->EndDialog(IDOK);
        } else if (dynamic_cast<CFieldSelectionDlg*>(&window)) {
            main(window);
        } else {
            // A window nobody queued a handler for fails the test, with its caption in the
            // message.
            ASSERT_FALSE(nested.empty()) << window.GetWindowText().str();
            // The handler is copied and removed before it runs, because pop_front destroys the
            // element that front refers to, and a window opened from within the handler must get
            // the one after it.
            auto next = nested.front();
            nested.pop_front();
            next(window);
        }
    }
    // The next name entry takes this name (and value) and OK; its caption and labels are noted.
    void NameEntryAnswers(const char* name, const char* value = nullptr) {
        // Only the pointers are captured, so name and value must outlive the queued handler; the
        // tests pass string literals. A null value leaves the text the dialog offered.
        nested.push_back([this, name, value](CWnd& window) {
            auto& entry = dynamic_cast<CNameEntryDlg&>(window);
            // Read before anything is typed, so entryValue holds what the dialog offered and not
            // the answer.
            entryCaption = entry.GetWindowText().str();
            entryValueLabel = entry.GetDlgItemText(IDC_VALUE_LABEL).str();
            entryValue = entry.GetDlgItemText(IDC_VALUE).str();
            entry.SetDlgItemText(IDC_NAME, name);
            if (value)
                entry.SetDlgItemText(IDC_VALUE, value);
            vqtest::Click(entry, IDOK);
            // Still being open after OK means the entry was refused. It is cancelled so that the
            // dialog beneath can go on. entryRefused is only ever set here, so a test that checks
            // it a second time must clear it first.
            if (entry.ContinueModal()) {
                entryRefused = true;
                entry.EndDialog(IDCANCEL);
            }
        });
    }
    // Serves export and import alike, as both ask for the path through the same chooser.
    void ViewFileAnswers(const std::string& path) {
        nested.push_back([path](CWnd& window) {
            auto& chooser = dynamic_cast<CViewImportExportDlg&>(window);
            chooser.SetDlgItemText(IDC_VIEW_FILE_PATH, path.c_str());
            vqtest::Click(chooser, IDOK);
        });
    }

    static std::vector<std::string> Entries(const CListBox& box) {
        std::vector<std::string> entries;
        for (int i = 0; i < box.GetCount(); ++i)
            entries.push_back(box.GetText(i).str());
        return entries;
    }
    // The check comes first so that a press on a disabled button is reported and not taken for a
    // command without effect. The assertion leaves only this helper; the calling body carries on.
    static void Press(CFieldSelectionDlg& dialog, int id) {
        ASSERT_TRUE(dialog.GetDlgItem(id)->IsWindowEnabled()) << id;
        vqtest::Click(dialog, id);
        vqtest::ProcessPendingEvents();
    }
    static bool Enabled(CFieldSelectionDlg& dialog, int id) {
        return dialog.GetDlgItem(id)->IsWindowEnabled();
    }
    static void Choose(CFieldSelectionDlg& dialog, CListBox& box, int entry) {
        // As in Win32, setting the selection from code sends no change notification, so the one a
        // user's click would cause is built and sent by hand.
        box.SetCurSel(entry);
        CNotify change;
        change.id = box.GetDlgCtrlID();
        change.code = LBN_SELCHANGE;
        dialog.Notify(change);
    }
    static void ChooseView(CFieldSelectionDlg& dialog, int view) {
        // The combo box already shows the new view when the dialog hears of the change, so a
        // refused switch has to set it back.
        dialog.m_cbViews.SetCurSel(view);
        CNotify change;
        change.id = IDC_FIELDS_VIEWS;
        change.code = CBN_SELCHANGE;
        dialog.Notify(change);
    }
    // The fields a view shows, by their order values: "id:column name" in column order.
    static std::string ViewColumns(const CBaseWendleOrders& fieldList, size_t view) {
        // Works on the field list and not on the dialog's boxes. View 0 as built gives "1=1:Order
        // No 2=3:Name 3=2:Date". The order values are printed as stored, so gaps in the numbering
        // stay visible.
        std::vector<std::pair<long, std::string>> shown;
        for (const CViewField* field : fieldList.m_arrViewFields)
            if (field->m_nViewOrder[view] != 0)
                shown.emplace_back(field->m_nViewOrder[view],
                                   std::to_string(field->m_nID) + ":" + field->m_strViewNames[view].str());
        std::sort(shown.begin(), shown.end());
        std::string text;
        for (const auto& [order, column] : shown)
            text += (text.empty() ? "" : " ") + std::to_string(order) + "=" + column;
        return text;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes->Shown())
            texts.push_back(box.text);
        return texts;
    }

    CBaseWendleOrders list;
    CBaseWendleOrders otherList;
    std::optional<vqtest::ScriptedMessageBoxes> boxes;
    std::function<void(CWnd&)> main;
    std::deque<std::function<void(CWnd&)>> nested;
    std::vector<std::string> hints;
    std::string entryCaption, entryValueLabel, entryValue;
    bool entryRefused = false;
};

TEST_F(FieldSelectionDlgTest, OpensOnTheCurrentViewWithItsColumnsInOrderAndTheFirstClassMetAvailable) {
    list.m_nCurrentView = 0;
    Run(list, [&](CFieldSelectionDlg& dialog) {
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 0);
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Order No", "Name", "Date"}));
        // The fields outside the view come first; the first of them is of class 2. The disabled
        // field is listed nowhere, but its class is.
        EXPECT_EQ(
            Entries(dialog.m_lbClasses),
            (std::vector<std::string>{"Invoice", "Order", "Custom Value : Fixed", "Custom Value : Entered"}));
        // Of the two fields in class 2, Name is already in the view, which leaves Town.
        EXPECT_EQ(Entries(dialog.m_lbAvailable), std::vector<std::string>{"Town"});
        // The column name in this view comes first and the field's own name follows in brackets;
        // they differ once a field is amended, as in "Customer (Name)".
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_NAME).str(), "Order No (Order No)");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_ID).str(), "1");
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_FIELDS_STORE_FILTER), BST_CHECKED);

        // Another class offers its fields not in the view; the details follow the list.
        Choose(dialog, dialog.m_lbClasses, 1);
        // Class 1 holds four fields, but Order No and Date are in the view and Hidden is disabled.
        EXPECT_EQ(Entries(dialog.m_lbAvailable), std::vector<std::string>{"Notes"});
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_NAME).str(), "Notes (Notes)");
        Choose(dialog, dialog.m_lbShown, 1);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_CLASS).str(), "Invoice");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_VALUE).str(), "[%Order No%] and [%Date%]");
    });
    // Comparing the whole vector also checks that no second hint appeared.
    EXPECT_EQ(hints, std::vector<std::string>{"To import any new views click on the Import button"});
}

TEST_F(FieldSelectionDlgTest, AddRemoveAndMoveChangeTheViewAndOkHandsTheOrderBack) {
    list.m_nCurrentView = 0;
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        Press(dialog, IDC_FIELDS_ADD); // Town
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Order No", "Name", "Date", "Town"}));
        EXPECT_TRUE(dialog.m_lbAvailable.GetCount() == 0);
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_ADD));
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_ADD_ALL));
        // The added field becomes the selected one. At index 3 it is last, so it cannot go down,
        // and two presses of Up bring it to index 1.
        EXPECT_EQ(dialog.m_lbShown.GetCurSel(), 3);
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_DOWN));
        Press(dialog, IDC_FIELDS_UP);
        Press(dialog, IDC_FIELDS_UP);
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Order No", "Town", "Name", "Date"}));
        EXPECT_EQ(dialog.m_lbShown.GetCurSel(), 1);
        // Removing the last one selects the one that is last now; a field of another class does
        // not go back to the available list.
        Choose(dialog, dialog.m_lbShown, 3);
        Press(dialog, IDC_FIELDS_REMOVE);
        EXPECT_EQ(dialog.m_lbShown.GetCurSel(), 2);
        // Date is of class 1 while the available list still shows class 2, whose only free field
        // went into the view above.
        EXPECT_TRUE(dialog.m_lbAvailable.GetCount() == 0);
        Choose(dialog, dialog.m_lbShown, 0);
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_UP));
        Press(dialog, IDOK);
    }));
    // OK numbers the columns from their place in the list: Town goes from 0 to 2, Name from 2 to
    // 3, and Date falls back to 0 and so drops out.
    EXPECT_EQ(ViewColumns(list, 0), "1=1:Order No 2=4:Town 3=3:Name");
    EXPECT_TRUE(list.m_bViewsChanged);
}

TEST_F(FieldSelectionDlgTest, TheLastFieldCannotBeRemovedAndAnEmptyViewIsRefusedAtOk) {
    list.m_nCurrentView = 2;
    EXPECT_FALSE(Run(list, [&](CFieldSelectionDlg& dialog) {
        EXPECT_EQ(Entries(dialog.m_lbShown), std::vector<std::string>{"Date A"});
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_REMOVE));
        // Remove stops at the last field but Remove All does not, which is the way to an empty
        // view that OK then has to refuse.
        Press(dialog, IDC_FIELDS_REMOVE_ALL);
        EXPECT_TRUE(dialog.m_lbShown.GetCount() == 0);
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_AMEND));
        Press(dialog, IDOK);
        EXPECT_TRUE(dialog.ContinueModal());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must select at least one field"});
        // Add all brings every enabled field of the current class in, those outside the view first.
        Press(dialog, IDC_FIELDS_ADD_ALL);
        // Class 1 is current because Order No, the first field outside view 2, belongs to it. Date
        // was in the view at the start and comes last; the disabled Hidden stays out.
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Order No A", "Notes A", "Date A"}));
        Press(dialog, IDCANCEL);
    }));
    // Cancelled: the views keep what they had and are not marked changed.
    EXPECT_EQ(ViewColumns(list, 2), "1=2:Date A");
    EXPECT_FALSE(list.m_bViewsChanged);
}

TEST_F(FieldSelectionDlgTest, SwitchingViewsWithChangedListsAsksFirst) {
    list.m_nCurrentView = 0;
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        Press(dialog, IDC_FIELDS_ADD);
        // Cancel at the question must undo the switch: the combo box returns to view 0 and the
        // four entries, Town included, are kept.
        boxes->Answer(IDCANCEL);
        ChooseView(dialog, 1);
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 0);
        EXPECT_EQ(Entries(dialog.m_lbShown).size(), 4u);
        boxes->Answer(IDYES);
        ChooseView(dialog, 1);
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Town P", "Order No P"}));
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_FIELDS_STORE_FILTER), BST_UNCHECKED);
        // Unchanged lists switch without a question.
        ChooseView(dialog, 2);
        Press(dialog, IDOK);
    }));
    // Two questions for three switches, since the move from view 1 to view 2 came with nothing
    // changed.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Do you want to save the current view's fields?",
                                                    "Do you want to save the current view's fields?"}));
    // Yes saved view 0 with Town as its fourth column. The view open at OK becomes the list's
    // current one.
    EXPECT_EQ(ViewColumns(list, 0), "1=1:Order No 2=3:Name 3=2:Date 4=4:Town");
    EXPECT_EQ(list.m_nCurrentView, 2);
}

TEST_F(FieldSelectionDlgTest, DeletingAViewMovesTheLaterViewsDownWithTheirColumnsNamesAndValues) {
    list.m_nCurrentView = 0;
    // Put in view 1's slot so that it can be found in slot 0 once the view before it is gone.
    list.m_arrViewFields[0]->m_strViewValues[1] = "packing value";
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        boxes->Answer(IDNO);
        Press(dialog, IDC_FIELDS_DELETE_VIEW);
        EXPECT_EQ(dialog.m_cbViews.GetCount(), 3);
        boxes->Answer(IDYES);
        Press(dialog, IDC_FIELDS_DELETE_VIEW);
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 0);
        // With Default deleted, Packing moves from index 1 to 0 and is shown at once, while
        // Accounts moves to index 1.
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Town P", "Order No P"}));
        // The last view deleted: the one before it becomes current; one view left cannot go.
        ChooseView(dialog, 1);
        boxes->Answer(IDYES);
        Press(dialog, IDC_FIELDS_DELETE_VIEW);
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 0);
        EXPECT_FALSE(Enabled(dialog, IDC_FIELDS_DELETE_VIEW));
        Press(dialog, IDOK);
    }));
    EXPECT_EQ(list.m_nNumViews, 1);
    EXPECT_EQ(list.m_arrViewNames.GetSize(), 1);
    EXPECT_EQ(list.m_arrViewNames[0].str(), "Packing");
    EXPECT_EQ(list.m_nCurrentView, 0);
    EXPECT_EQ(ViewColumns(list, 0), "1=4:Town P 2=1:Order No P");
    EXPECT_EQ(list.m_arrViewFields[0]->m_strViewValues[0].str(), "packing value");
    // The settings record moved along with the view: export1.csv was built for index 1.
    EXPECT_EQ(list.m_ViewRecords[0].ExportFile.str(), "export1.csv");
    // The slot given up by the last deleted view must hold no order values, or its columns would
    // turn up in the next view placed there.
    EXPECT_EQ(ViewColumns(list, 1), "");
}

TEST_F(FieldSelectionDlgTest, ACopyTakesTheColumnsNamesAndValuesAndASettingsRecordOfItsOwn) {
    list.m_nCurrentView = 1;
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        // Default is already the name of view 0, so OK leaves the entry open, the handler cancels
        // it and no view is added.
        NameEntryAnswers("Default");
        Press(dialog, IDC_FIELDS_COPY_VIEW);
        EXPECT_TRUE(entryRefused);
        EXPECT_EQ(dialog.m_cbViews.GetCount(), 3);
        NameEntryAnswers("Packing 2");
        Press(dialog, IDC_FIELDS_COPY_VIEW);
        EXPECT_EQ(entryCaption, "New View");
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 3);
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Town P", "Order No P"}));
        // The copy starts with view 1's setting, which is off. Switching it on here and finding
        // view 1 still off below proves that the two records are separate.
        Press(dialog, IDC_FIELDS_STORE_FILTER);
        Press(dialog, IDOK);
    }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The name has already been used"});
    EXPECT_EQ(list.m_nNumViews, 4);
    EXPECT_EQ(list.m_arrViewNames[3].str(), "Packing 2");
    // Both read "1=4:Town P 2=1:Order No P"; the copy keeps even the suffix of the view it came
    // from.
    EXPECT_EQ(ViewColumns(list, 3), ViewColumns(list, 1));
    EXPECT_EQ(list.m_ViewRecords[3].ExportFile.str(), "export1.csv");
    EXPECT_TRUE(list.m_ViewRecords[3].ViewStoreFilter);
    EXPECT_FALSE(list.m_ViewRecords[1].ViewStoreFilter);
}

TEST_F(FieldSelectionDlgTest, RenamingRefusesAnotherViewsNameAndKeepsItsOwn) {
    list.m_nCurrentView = 1;
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        NameEntryAnswers("Accounts");
        Press(dialog, IDC_FIELDS_RENAME_VIEW);
        EXPECT_TRUE(entryRefused);
        EXPECT_EQ(entryCaption, "Rename view");
        // Cleared because the handler never does it; the next check would otherwise see the
        // earlier refusal.
        entryRefused = false;
        // A view's own name does not count as used, so OK on an unchanged name passes without a
        // message.
        NameEntryAnswers("Packing");
        Press(dialog, IDC_FIELDS_RENAME_VIEW);
        EXPECT_FALSE(entryRefused);
        NameEntryAnswers("Dispatch");
        Press(dialog, IDC_FIELDS_RENAME_VIEW);
        EXPECT_EQ(dialog.m_cbViews.GetLBText(1).str(), "Dispatch");
        Press(dialog, IDOK);
    }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The name has already been used"});
    EXPECT_EQ(list.m_arrViewNames[1].str(), "Dispatch");
    EXPECT_FALSE(list.m_ViewRecords[1].ViewStoreFilter);
}

TEST_F(FieldSelectionDlgTest, AmendingAFieldStoresItsColumnNameValueReferencesAndFlags) {
    // Custom Fixed shown in the view, to be amended under its own value label.
    list.m_arrViewFields[6]->m_nViewOrder[0] = 4;
    list.m_nCurrentView = 0;
    EXPECT_TRUE(Run(list, [&](CFieldSelectionDlg& dialog) {
        Choose(dialog, dialog.m_lbShown, 1);
        // Two references name known fields and the third names none, to show what becomes of each
        // when the names are turned into IDs.
        NameEntryAnswers("Customer", "[%Order No%]-[%Date%]-[%Nowhere%]");
        Press(dialog, IDC_FIELDS_AMEND);
        EXPECT_EQ(entryCaption, "Amend field details Name (ID=3) field");
        // The label depends on the field: Name, of class 2, gets a default value, whereas Custom
        // Fixed, of class 11, is asked for its field value below.
        EXPECT_EQ(entryValueLabel, "Default &field value:");
        EXPECT_EQ(entryValue, "[%Order No%] and [%Date%]");
        EXPECT_EQ(Entries(dialog.m_lbShown)[1], "Customer");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FIELDS_DETAIL_NAME).str(), "Customer (Name)");

        Choose(dialog, dialog.m_lbShown, 3);
        NameEntryAnswers("Fixed");
        Press(dialog, IDC_FIELDS_AMEND);
        EXPECT_EQ(entryValueLabel, "&Field value:");
        Press(dialog, IDOK);
    }));
    const CViewField& amended = *list.m_arrViewFields[2];
    EXPECT_EQ(amended.m_strViewNames[0].str(), "Customer");
    // Order No and Date become 1 and 2. A name that matches no field is stored as "Invalid ID 0",
    // so the reference stays visible in the value.
    EXPECT_EQ(amended.m_strViewValues[0].str(), "[%1%]-[%2%]-[%Invalid ID 0%]");
    EXPECT_FALSE(amended.m_bNoExport);
    EXPECT_EQ(ViewColumns(list, 0), "1=1:Order No 2=3:Customer 3=2:Date 4=175:Fixed");
}

TEST_F(FieldSelectionDlgTest, AnExportedViewImportsIntoAnotherListAsANewViewAndAgainAfterAQuestion) {
    const std::string file = Path("packing.zvv");
    list.m_nCurrentView = 1;
    // These settings differ from what MakeList gives a list, so finding them in otherList later
    // shows that they travelled through the file.
    list.m_arrViewFields[0]->m_strViewValues[1] = "[%4%] first";
    list.m_arrViewFields[0]->m_bTotal = true;
    list.m_arrViewFields[3]->m_bNoExport = true;
    list.m_ViewRecords[1].Separator = ";";
    list.m_ViewRecords[1].OutputFormat = 3;
    list.m_ViewRecords[1].IncHeader = true;
    Run(list, [&](CFieldSelectionDlg& dialog) {
        ViewFileAnswers(file);
        Press(dialog, IDC_FIELDS_EXPORT);
    });
    EXPECT_EQ(hints.back(), "View successfully exported");
    // The chosen path is also remembered in the registry.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "ImportExportViewFile", "").str(), file);

    // Another installation: its own fields, without the view.
    MakeList(otherList);
    // MakeList calls this view Packing, the name stored in the file. Renaming it leaves that name
    // free, so the import adds a view and asks nothing.
    otherList.m_arrViewNames[1] = "Old packing";
    EXPECT_TRUE(Run(otherList, [&](CFieldSelectionDlg& dialog) {
        ViewFileAnswers(file);
        Press(dialog, IDC_FIELDS_IMPORT);
        EXPECT_EQ(dialog.m_cbViews.GetCurSel(), 3);
        EXPECT_EQ(Entries(dialog.m_lbShown), (std::vector<std::string>{"Town P", "Order No P"}));
        Press(dialog, IDOK);
    }));
    EXPECT_EQ(hints.back(), "View successfully imported");
    ASSERT_EQ(otherList.m_nNumViews, 4);
    EXPECT_EQ(otherList.m_arrViewNames[3].str(), "Packing");
    EXPECT_EQ(ViewColumns(otherList, 3), "1=4:Town P 2=1:Order No P");
    // The value still refers to field 4 by ID.
    EXPECT_EQ(otherList.m_arrViewFields[0]->m_strViewValues[3].str(), "[%4%] first");
    // The total and no-export flags belong to the field and not to one view, so the import sets
    // them on the target's fields themselves.
    EXPECT_TRUE(otherList.m_arrViewFields[0]->m_bTotal);
    EXPECT_TRUE(otherList.m_arrViewFields[3]->m_bNoExport);
    const ViewRecord& imported = otherList.m_ViewRecords[3];
    EXPECT_EQ(imported.Separator.str(), ";");
    EXPECT_EQ(imported.OutputFormat, 3);
    EXPECT_TRUE(imported.IncHeader);
    EXPECT_EQ(imported.ExportFile.str(), "export1.csv");
    // The exported view had this switched off, so the new view's setting does not follow the
    // source.
    EXPECT_TRUE(imported.ViewStoreFilter);

    // The same file again: No imports nothing, Yes puts the file's columns back.
    otherList.m_arrViewFields[0]->m_nViewOrder[3] = 0;
    EXPECT_TRUE(Run(otherList, [&](CFieldSelectionDlg& dialog) {
        // Order No was taken out of view 3 above, so the final columns show whether Yes restored
        // it. Both rounds meet the question, as No leaves the existing view under its name, and
        // overwriting keeps the count at four.
        for (int answer : {IDNO, IDYES}) {
            ViewFileAnswers(file);
            boxes->Answer(answer);
            Press(dialog, IDC_FIELDS_IMPORT);
        }
        Press(dialog, IDOK);
    }));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "A view called Packing already exists. Do you want to overwrite this view?",
                              "A view called Packing already exists. Do you want to overwrite this view?"}));
    EXPECT_EQ(otherList.m_nNumViews, 4);
    EXPECT_EQ(ViewColumns(otherList, 3), "1=4:Town P 2=1:Order No P");
}

TEST_F(FieldSelectionDlgTest, ViewFilesOfEachVersionAndDamage) {
    struct Case {
        const char* name;
        const char* text;
        // What the new view shows, or the hint when nothing is imported.
        const char* columns;
        const char* hint;
        const char* separator;
    };
    // Under version 1 ID 140 means today's field 175, while 131 is the same in both numberings;
    // from version 2 on 140 is taken as it stands. An empty columns text marks a file that must be
    // refused, for which only the hint and the view count are checked.
    const Case cases[] = {
        {"old numbering",
         "[ViewDetails]\r\nVersion=1\r\nName=Old\r\nSeparator=|\r\n"
         "[Field1]\r\nID=140\r\nName=Fixed\r\n[Field2]\r\nID=131\r\nName=Kept\r\n",
         "1=175:Fixed 2=131:Kept", "View successfully imported", "|"},
        {"current numbering",
         "[ViewDetails]\r\nVersion=2\r\nName=New\r\n[Field1]\r\nID=140\r\nName=Entered\r\n", "1=140:Entered",
         "View successfully imported", ""},
        {"unknown field keeps its place",
         "[ViewDetails]\r\nVersion=5\r\nName=Gap\r\n[Field1]\r\nID=77\r\n"
         "Name=Lost\r\n[Field2]\r\nID=2\r\nName=Second\r\n",
         "2=2:Second", "View successfully imported", ""},
        {"no version", "[ViewDetails]\r\nName=None\r\n[Field1]\r\nID=1\r\n", "",
         "Can't open the file to import information from", ""},
        {"version 0", "[ViewDetails]\r\nVersion=0\r\nName=Zero\r\n[Field1]\r\nID=1\r\n", "",
         "Invalid Fennick Order Processing view file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path("case.zvv");
        vqtest::WriteWholeFile(file, c.text);
        CBaseWendleOrders fresh;
        MakeList(fresh);
        // As imported, before OK takes the lists and closes their gaps.
        std::string imported;
        Run(fresh, [&](CFieldSelectionDlg& dialog) {
            ViewFileAnswers(file);
            Press(dialog, IDC_FIELDS_IMPORT);
            // Read from the list while the dialog is still open, so the import writes there
            // directly. In the gap case field 77 is unknown and its place 1 stays empty, giving
            // "2=2:Second".
            imported = ViewColumns(fresh, 3);
            Press(dialog, IDOK);
        });
        // Hints pile up over all cases, so only the latest belongs to this import.
        EXPECT_EQ(hints.back(), c.hint);
        if (*c.columns) {
            ASSERT_EQ(fresh.m_nNumViews, 4);
            EXPECT_EQ(imported, c.columns);
            // A file without a separator entry leaves it empty instead of taking over one from
            // another view.
            EXPECT_EQ(fresh.m_ViewRecords[3].Separator.str(), c.separator);
            // Columns without a name of their own take the previous view's.
            EXPECT_EQ(fresh.m_arrViewFields[3]->m_strViewNames[3].str(), "Town A");
        } else {
            EXPECT_EQ(fresh.m_nNumViews, 3);
        }
        // This list is local to the loop and TearDown does not know it, so its fields are freed
        // here.
        for (CViewField* field : fresh.m_arrViewFields)
            delete field;
    }
}

} // namespace
