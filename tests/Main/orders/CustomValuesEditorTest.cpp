/*
 * Checks how the custom values of one order are captioned, shown, edited and stored in
 * TCustomValues. An editor is built for an order number, the field list and a view; Load fetches
 * the order's row, Edit changes values in memory and Save writes the edited ones, adding the row
 * when there is none. Captions and default values come from the fields' entries for that view, so
 * the tests set those first and then compare what the editor shows with what the row holds.
 */
#include "Main/orders/CustomValuesEditor.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/ViewField.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Not view 0, so an editor that ignored its view would read the wrong names and defaults.
constexpr int kCvView = 2;

// The list fields up to the last "Custom Value : Entered" one; value k's field is named
// "Custom:Entered val.<k+1>" and keeps that name as its caption in every view.
class CustomValuesEditorTest : public vqtest::SiteDatabaseTest {
protected:
    // Builds fields 1 to 168, of which 119 to 168 are the custom ones: id 119 becomes
    // "Custom:Entered val.1" and id 168 "Custom:Entered val.50".
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        for (long id = 1; id <= 168; ++id) {
            CString name;
            if (id >= 119)
                name.Format("Custom:Entered val.%ld", id - 118);
            else
                name.Format("Field %ld", id);
            owned.push_back(std::make_unique<CViewField>(id, name, 0, 50, "", 0, 1, 0, 0, false, false, 50));
            owned.back()->m_strViewNames.fill(name);
            fields.push_back(owned.back().get());
        }
        Exec("insert into TOrder (nOrderSeq) values (7)");
    }
    // Ids start at 1 and indexes at 0, so value 0 is field 119 at index 118, and value 4 is
    // "Custom:Entered val.5".
    CViewField& FieldOf(int k) { return *fields[static_cast<size_t>(118 + k)]; }
    // Gives the number of rows and the first three values, with "-" for NULL. A cleared value
    // shows as nothing at all, which keeps it apart from one never stored.
    std::string Row() {
        return Value("select count(*) || ':' || ifnull(C1, '-') || '|' || ifnull(C2, '-') || '|' || "
                     "ifnull(C3, '-') from TCustomValues where nOrderSeq = 7")
            .str();
    }

    // Owns the fields; the plain pointers in the list below stay valid only as long as these do.
    std::vector<std::unique_ptr<CViewField>> owned;
    std::vector<CViewField*> fields;
};

TEST_F(CustomValuesEditorTest, CaptionsReadTheViewsColumnNames) {
    CCustomValuesEditor editor(7, fields, kCvView);
    // Set after the editor was built, so the editor has to read the name from the field on each
    // call and not keep a copy.
    FieldOf(3).m_strViewNames[kCvView] = "Gift wrap";
    EXPECT_EQ(editor.ColumnName(3).str(), "Gift wrap");
    EXPECT_FALSE(editor.IsUnused(3));
    EXPECT_TRUE(editor.IsUnused(4));
    EXPECT_EQ(CCustomValuesEditor::CaptionText(editor.ColumnName(4)).str(), "Custom value 5");
    EXPECT_EQ(CCustomValuesEditor::CaptionText("Old Custom:Entered val.9 note").str(),
              "Old Custom value 9 note");

    // A rename changes the field table; the stored column name keeps the text as entered.
    editor.RenameCaption(4, "Custom:Entered val.5 (box)");
    EXPECT_EQ(FieldOf(4).m_strViewNames[kCvView].str(), "Custom:Entered val.5 (box)");
    EXPECT_EQ(FieldOf(4).m_strViewNames[0].str(), "Custom:Entered val.5");
    EXPECT_FALSE(editor.IsUnused(4));
}

TEST_F(CustomValuesEditorTest, WithoutARowDefaultsShowButOnlyEditedValuesAreStored) {
    FieldOf(0).m_strViewValues[kCvView] = "Standard";
    FieldOf(2).m_strViewValues[kCvView] = "[%5%]";
    // The function turns a default into the text shown; the added "shown " proves that the
    // defaults pass through it.
    CCustomValuesEditor editor(7, fields, kCvView, [](const CString& text) { return "shown " + text; });
    ASSERT_TRUE(editor.Load(Db()));
    EXPECT_FALSE(editor.HasRow());
    EXPECT_EQ(editor.Value(0).str(), "shown Standard");
    EXPECT_EQ(editor.Value(2).str(), "shown [%5%]");

    // Nothing edited: no row.
    ASSERT_TRUE(editor.Save(Db()));
    EXPECT_EQ(Value("select count(*) from TCustomValues"), "0");

    editor.Edit(1, "O'Neill");
    ASSERT_TRUE(editor.Save(Db()));
    EXPECT_EQ(Row(), "1:-|O'Neill|-");
    // A second save of a further edit updates the one row.
    editor.Edit(1, editor.Value(1) + " & co");
    ASSERT_TRUE(editor.Save(Db()));
    EXPECT_EQ(Row(), "1:-|O'Neill & co|-");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CustomValuesEditorTest, WithARowOnlyEditedColumnsChangeAndAClearedValueShowsItsDefault) {
    Exec("insert into TCustomValues (nOrderSeq, C1, C2, C3) values (7, 'red', 'large', 'kept')");
    FieldOf(0).m_strViewValues[kCvView] = "Standard";
    CCustomValuesEditor editor(7, fields, kCvView);
    ASSERT_TRUE(editor.Load(Db()));
    EXPECT_TRUE(editor.HasRow());
    EXPECT_EQ(editor.Value(0).str(), "red");

    // Clearing is an edit too: C1 is stored as an empty text, not as NULL.
    editor.Edit(0, "");
    editor.Edit(1, "small");
    // Changed underneath; not edited here, so it stays as the other writer left it.
    Exec("update TCustomValues set C3 = 'other' where nOrderSeq = 7");
    ASSERT_TRUE(editor.Save(Db()));
    EXPECT_EQ(Row(), "1:|small|other");

    // A new editor shows the default for the empty C1 without counting it as edited, so saving
    // again does not write "Standard" into the row.
    CCustomValuesEditor again(7, fields, kCvView);
    ASSERT_TRUE(again.Load(Db()));
    EXPECT_EQ(again.Value(0).str(), "Standard");
    EXPECT_FALSE(again.IsEdited(0));
    ASSERT_TRUE(again.Save(Db()));
    EXPECT_EQ(Row(), "1:|small|other");
}

} // namespace
