/*
 * Checks that generated UUIDs are distinct and that UuidToStringA and UuidToText print the same
 * lowercase text.
 */
#include "Platform/Win/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(Uuid, RandomVersionFourInWindowsTextForm) {
    std::set<std::string> seen;
    // The fourth group starts with 8, 9, a or b because the variant's top two bits are 10.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 200; ++i) {
        UUID uuid;
        ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
        unsigned char* text = nullptr;
        ASSERT_EQ(UuidToStringA(&uuid, &text), RPC_S_OK);
        // Copied first, since RpcStringFreeA releases the buffer.
        const std::string s(reinterpret_cast<const char*>(text));
        EXPECT_EQ(RpcStringFreeA(&text), RPC_S_OK);
        EXPECT_EQ(text, nullptr);
        EXPECT_TRUE(std::regex_match(s, form)) << s;
        EXPECT_EQ(s, UuidToText(uuid));
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG);
}

TEST(Uuid, TextOfKnownFields) {
    const UUID uuid{0x0123abcd, 0x4567, 0x89ef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    // The array's first two bytes, 01 and 23, form the fourth group, the other six the last.
    EXPECT_EQ(UuidToText(uuid), "0123abcd-4567-89ef-0123-456789abcdef");
}

} // namespace
