/*
 * Checks how the texts of assistant messages are kept in the registry, and when one of them counts
 * as switched off. A message is filed under a short key made from its own text, and the value
 * holds that text, with "<|>" in front once it is switched off. The first tests take the functions
 * for key, prefix and decision by themselves; the last one writes through a store and compares the
 * result with what CRegistryKey reads directly.
 */
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <map>

namespace {

const char kApp[] = "Automation for Fennick Order Processing";

TEST(AssistantMessageKey, EveryThirdCharacterWithoutBlanksAndLineBreaks) {
    struct Row {
        const char* message;
        const char* key;
    };
    // The characters at index 0, 3, 6 and so on are taken, and a blank among them is then dropped.
    // In "You should make sure" these are Y, a blank, o, d, a, a blank and r, which leaves
    // "Yodar".
    const std::vector<Row> rows = {
        {"", ""},
        {"ab", "a"},
        {"abcdefg", "adg"},
        // Left-out characters still count for the stride.
        {"a b c d", "ad"},
        {"x\r\ny\tz w", "xy"},
        {"   ", ""},
        {"You should make sure", "Yodar"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(row.key, MakeAssistantMessageKey(row.message)) << row.message;
    // Texts that agree in every kept character share a key, and so one switch.
    EXPECT_EQ(MakeAssistantMessageKey("Save the site now?"), MakeAssistantMessageKey("Sa\neXyhQ sWte\tZow?"));
}

TEST(AssistantMessageKey, OnlyAPrefixWithTextAfterItSwitchesOff) {
    EXPECT_TRUE(IsSwitchedOffText("<|>Hello"));
    EXPECT_TRUE(IsSwitchedOffText("<|>x"));
    EXPECT_FALSE(IsSwitchedOffText("<|>"));
    EXPECT_FALSE(IsSwitchedOffText("Hello<|>"));
    EXPECT_FALSE(IsSwitchedOffText(""));
}

TEST(AssistantMessageSwitch, TickFutureMessagesAndOnlyAfterYes) {
    struct Row {
        bool ticked, futureOff, onlyAfterYes;
        int result;
        bool switchedOff;
    };
    // The columns are ticked, futureOff, onlyAfterYes, result and the expected answer. futureOff
    // switches the message off by itself, even with result 0. Otherwise a tick is needed, and with
    // onlyAfterYes the tick counts at result 2 but not at 1.
    const std::vector<Row> rows = {
        {false, false, false, 1, false}, {false, false, false, 2, false}, {true, false, false, 1, true},
        {true, false, false, 2, true},   {true, false, true, 1, false},   {true, false, true, 2, true},
        {false, true, false, 0, true},   {false, true, true, 0, true},    {false, false, true, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ticked << row.futureOff << row.onlyAfterYes << row.result);
        EXPECT_EQ(row.switchedOff, CAssistantMessageStore::SwitchOffAfter(row.ticked, row.futureOff,
                                                                          row.onlyAfterYes, row.result));
    }
}

class AssistantMessageStoreTest : public vqtest::SandboxTest {};

TEST_F(AssistantMessageStoreTest, MessagesAreStoredUnderTheApplicationByTheirKey) {
    CAssistantMessageStore store(kApp);
    EXPECT_STREQ("\\Automation for Fennick Order Processing", store.GetSubkey());
    EXPECT_TRUE(store.ReadStored("First hint").IsEmpty());
    EXPECT_FALSE(store.IsSwitchedOff("First hint"));

    store.Write("First hint", false);
    store.Write("Second hint", true);
    EXPECT_STREQ("First hint", CRegistryKey().ReadString(RegKeyUtilities, store.GetSubkey(),
                                                         MakeAssistantMessageKey("First hint"), ""));
    EXPECT_STREQ("<|>Second hint", store.ReadStored("Second hint"));
    EXPECT_FALSE(store.IsSwitchedOff("First hint"));
    EXPECT_TRUE(store.IsSwitchedOff("Second hint"));
    // Another program keeps its own messages.
    EXPECT_TRUE(CAssistantMessageStore("Other").ReadStored("Second hint").IsEmpty());

    EXPECT_FALSE(store.ReadFutureMessagesOff());
    store.WriteFutureMessagesOff(true);
    EXPECT_TRUE(store.ReadFutureMessagesOff());
    EXPECT_EQ(1, CRegistryKey().ReadLong(RegKeyUtilities, store.GetSubkey(), "FutureMessages", 0));

    // The manage window's rows: texts only (not "FutureMessages"), without the prefix.
    std::vector<CAssistantMessageStore::Row> rows = store.ReadAll();
    // Checked before the map is filled, because a map would fold two rows of the same text into
    // one and hide a duplicate.
    ASSERT_EQ(2u, rows.size());
    // Keyed by text, so the order in which ReadAll lists the values does not matter.
    std::map<std::string, bool> shown;
    for (const auto& row : rows)
        shown[static_cast<const char*>(row.text)] = row.shown;
    EXPECT_EQ((std::map<std::string, bool>{{"First hint", true}, {"Second hint", false}}), shown);

    // Switching back on overwrites the same value.
    store.Write("Second hint", false);
    EXPECT_FALSE(store.IsSwitchedOff("Second hint"));
    EXPECT_EQ(2u, store.ReadAll().size());
}

} // namespace
