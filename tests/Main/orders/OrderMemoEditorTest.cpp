/*
 * Checks the order memo editor in two parts. The stamp tests need no database: they fix the clock
 * and the PC name, or pass a ready stamp, and compare exact text. The fixture tests seed order 5
 * with a known memo, load it through an editor, save, and then read the row back with plain SQL.
 * They rest on one rule: a save goes through only after a successful load, and only while the
 * stored memo is still the one the editor last loaded or saved.
 */
#include "Main/orders/OrderMemoEditor.h"

#include "Common/Database/DBAccess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OrderMemoEditorStamp, NamesThePcAndTheLocalMomentOfTheStamp) {
    // Single-digit month, day, hour, minute and second show the zero padding: 8:05:09 on 7 March
    // must give 03/07-08:05.09.
    vqtest::FakeClock clock(2026, 3, 7, 8, 5, 9);
    COrderMemoEditor editor(1, [] { return CString("PACKING-2"); });
    EXPECT_EQ(editor.MakeStamp().str(), "[PACKING-2] 2026/03/07-08:05.09 :");
    clock.Set(2026, 12, 31, 23, 59, 58);
    EXPECT_EQ(editor.MakeStamp().str(), "[PACKING-2] 2026/12/31-23:59.58 :");
}

TEST(OrderMemoEditorStamp, GoesAfterALineBreakAndBeforeTheCharacterJustTyped) {
    const CString kMmStamp = "[PC] 2026/03/07-08:05.09 :";
    struct Case {
        const char* memo;
        bool typing;
        const char* result;
    } cases[] = {
        // Typed into an empty memo: the stamp, then the character.
        {"x", true, "[PC] 2026/03/07-08:05.09 :x"},
        {"abcx", true, "abc\r\n[PC] 2026/03/07-08:05.09 :x"},
        {"abc\r\nx", true, "abc\r\n[PC] 2026/03/07-08:05.09 :x"},
        {"abc\n", false, "abc\n[PC] 2026/03/07-08:05.09 :"},
        // The check ticked: nothing follows the stamp.
        {"abc", false, "abc\r\n[PC] 2026/03/07-08:05.09 :"},
        {"", false, "[PC] 2026/03/07-08:05.09 :"},
        // A character of several bytes moves whole.
        {"ab\xc3\xa9", true, "ab\r\n[PC] 2026/03/07-08:05.09 :\xc3\xa9"},
    };
    // With typing set, the last character is cut off and put back after the stamp. "abcx" splits
    // into "abc" and "x"; "abc" has no line break at its end, so one is added before the stamp. An
    // empty rest, or one ending in a line break, gets none.
    for (const Case& c : cases)
        EXPECT_EQ(COrderMemoEditor::AppendStamp(c.memo, kMmStamp, c.typing).str(), c.result) << c.memo;
}

class OrderMemoEditorTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        Exec("insert into TOrder (nOrderSeq, mNotes) values (5, 'Paid by card')");
    }
    std::string Stored() { return Value("select mNotes from TOrder where nOrderSeq = 5").str(); }
};

TEST_F(OrderMemoEditorTest, AQuoteIsStoredOnceAfterTwoSaves) {
    COrderMemoEditor editor(5);
    ASSERT_TRUE(editor.Load(Db()));
    EXPECT_EQ(editor.GetLoadedMemo().str(), "Paid by card");
    EXPECT_EQ(editor.Save(Db(), "O'Brien rang"), COrderMemoEditor::SaveResult::Saved);
    // Builds on GetLoadedMemo without a second Load, so a successful save must also make its text
    // the new loaded memo.
    EXPECT_EQ(editor.Save(Db(), editor.GetLoadedMemo() + " twice"), COrderMemoEditor::SaveResult::Saved);
    EXPECT_EQ(Stored(), "O'Brien rang twice");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderMemoEditorTest, ANoteAddedThroughAnotherConnectionIsNeverWrittenOver) {
    COrderMemoEditor editor(5);
    ASSERT_TRUE(editor.Load(Db()));
    {
        // The inner block closes this second connection before the editor saves.
        CDBAccess processor(Site());
        ASSERT_TRUE(processor.ExecuteBound("update TOrder set mNotes = ? where nOrderSeq = 5",
                                           {std::string("Paid by card\r\nDelivered")}));
    }
    EXPECT_EQ(editor.Save(Db(), "Paid by card, rang"), COrderMemoEditor::SaveResult::ChangedMeanwhile);
    EXPECT_EQ(Stored(), "Paid by card\r\nDelivered");

    // Read again, the page's text goes in.
    ASSERT_TRUE(editor.Load(Db()));
    EXPECT_EQ(editor.Save(Db(), editor.GetLoadedMemo() + " rang"), COrderMemoEditor::SaveResult::Saved);
    EXPECT_EQ(Stored(), "Paid by card\r\nDelivered rang");
}

TEST_F(OrderMemoEditorTest, ALongMemoLoadsAndSavesWhole) {
    std::string longMemo;
    // The size is tested before each append, so the memo ends at 30000 bytes or just over, always
    // on a whole line.
    for (int i = 0; longMemo.size() < 30000; ++i)
        longMemo += "note " + std::to_string(i) + "\r\n";
    COrderMemoEditor writer(5);
    ASSERT_TRUE(writer.Load(Db()));
    ASSERT_EQ(writer.Save(Db(), longMemo.c_str()), COrderMemoEditor::SaveResult::Saved);

    // A fresh editor has to get the text from the database, not from what the writer still holds.
    COrderMemoEditor reader(5);
    ASSERT_TRUE(reader.Load(Db()));
    EXPECT_EQ(reader.GetLoadedMemo().str(), longMemo);
    EXPECT_EQ(reader.Save(Db(), reader.GetLoadedMemo() + "end"), COrderMemoEditor::SaveResult::Saved);
    EXPECT_EQ(Stored(), longMemo + "end");
}

TEST_F(OrderMemoEditorTest, AMemoThatWasNotReadWritesNothing) {
    COrderMemoEditor missing(99);
    EXPECT_FALSE(missing.Load(Db()));
    EXPECT_TRUE(missing.GetLoadedMemo().IsEmpty());
    EXPECT_EQ(missing.Save(Db(), "text"), COrderMemoEditor::SaveResult::NotLoaded);

    // Order 5 exists, but without a Load the save is refused and the row stays as seeded.
    COrderMemoEditor unread(5);
    EXPECT_EQ(unread.Save(Db(), "text"), COrderMemoEditor::SaveResult::NotLoaded);
    EXPECT_EQ(Stored(), "Paid by card");
}

} // namespace
