/*
 * Fills CListRowTexts by Add, by Assign and by copying, then reads the rows back through View,
 * operator[] and Text to check that each way keeps the same texts.
 */
#include "Common/Orders/ListRowTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts as the list shows them: empty cells, long ones, one with a '\0' inside.
TEST(ListRowTextsTest, KeepsEachTextWholeThroughAddAssignAndCopies) {
    // The explicit length 3 is needed for the last text; without it the string would end at the
    // '\0' and hold only "a".
    const std::vector<std::string> texts = {"", "4", std::string(300, 'x') + "end", "", "Ann O'Hara",
                                            std::string("a\0b", 3)};
    CListRowTexts added;
    EXPECT_EQ(added.GetSize(), 0);
    for (const std::string& text : texts)
        added.Add(CString(text));
    CListRowTexts assigned;
    assigned.Assign(std::vector<std::string_view>(texts.begin(), texts.end()));
    CListRowTexts copied = assigned;
    CListRowTexts copiedOver;
    // Gives the target old content, so the assignment must replace it: six texts, not seven.
    copiedOver.Add("old");
    copiedOver = added;
    for (const CListRowTexts* row : {&added, &assigned, &copied, &copiedOver}) {
        ASSERT_EQ(row->GetSize(), static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(row->View(static_cast<int>(i)), texts[i]) << i;
            EXPECT_EQ(row->operator[](static_cast<int>(i)).str(), texts[i]) << i;
        }
        EXPECT_STREQ(row->Text(2), (std::string(300, 'x') + "end").c_str());
        EXPECT_STREQ(row->Text(5), "a") << "the plain text stops at its first '\\0'";
    }
    CListRowTexts empty;
    // copied held six texts, so View(0) throwing shows that none of them remain.
    copied = empty;
    EXPECT_EQ(copied.GetSize(), 0);
    EXPECT_THROW(copied.View(0), std::out_of_range);
    EXPECT_THROW(added.View(static_cast<int>(texts.size())), std::out_of_range);
    EXPECT_THROW(added.View(-1), std::out_of_range);
}

} // namespace
