/*
 * Checks that keys staged in memory give the same bytes as a profile file written key by key, and
 * that the saved file reads back through the profile functions. The same writes go to both sides
 * in one pass, with their results compared, before the texts and then the saved files are
 * compared.
 */
#include "Main/orders/IniText.h"

#include "Common/Settings/PrivateProfile.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

class IniTextTest : public vqtest::SandboxTest {};

// The staging text must be the file the profile functions would have written key by key.
TEST_F(IniTextTest, WritesWhatTheProfileFunctionsWrite) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } writes[] = {
        {"Field1", "Width", "120"},
        {"Field1", "Name0", "Caf\xE9"}, // Windows-1252, stored as UTF-8
        {"Field2", "Order0", "1"},
        {"field1", "width", "130"}, // same key, other case: keeps its place and spelling
        {"Field2", "Value1", "a=b; c"},
        {"Field2", "Bad", "two\r\nlines"}, // refused
        {"Views", "NumViews", "1"},
        {"Field2", "Total", "1"},
        {"Views", "ViewName1", "  spaced  "},
    };
    CIniText staged;
    CPrivateProfile direct(Path("direct.ini").c_str(), false, false);
    for (const auto& write : writes)
        EXPECT_EQ(staged.WriteString(write.section, write.key, write.value),
                  direct.WriteString(write.section, write.key, write.value))
            << write.key;
    EXPECT_EQ(staged.Text(), vqtest::ReadWholeFile(Path("direct.ini")));
    ASSERT_TRUE(staged.Save(Path("staged.ini").c_str()));
    EXPECT_EQ(vqtest::ReadWholeFile(Path("staged.ini")), vqtest::ReadWholeFile(Path("direct.ini")));

    CPrivateProfile cached(Path("staged.ini").c_str(), false, true);
    CString value;
    EXPECT_TRUE(cached.GetString("Field1", "Width", value, ""));
    // The second write of this key, in other case, replaced 120 by 130 instead of adding a key.
    EXPECT_EQ(value, "130");
    EXPECT_TRUE(cached.GetString("Views", "ViewName1", value, ""));
    EXPECT_EQ(value, "  spaced  ");
}

TEST_F(IniTextTest, SaveIntoAMissingFolderFails) {
    CIniText staged;
    staged.WriteInt("Views", "NumViews", 0);
    // Save does not create the folder it is given, so it has to report the failure to its caller.
    EXPECT_FALSE(staged.Save(Path("missing/file.ini").c_str()));
}

} // namespace
