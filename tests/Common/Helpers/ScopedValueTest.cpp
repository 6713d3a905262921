/*
 * Checks a guard that sets a variable for the length of a scope and puts the earlier value back
 * when the scope ends, normally or by a throw.
 */
#include "Common/Helpers/ScopedValue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(ScopedValueTest, TheEarlierValueComesBackOnEveryWayOut) {
    bool flag = false;
    std::string text = "before";
    {
        CScopedValue<bool> set(flag, true);
        CScopedValue<std::string> changed(text, "during");
        EXPECT_TRUE(flag);
        EXPECT_EQ(text, "during");
    }
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, "before");

    EXPECT_THROW(
        {
            CScopedValue<bool> set(flag, true);
            throw std::runtime_error("killed");
        },
        std::runtime_error);
    EXPECT_FALSE(flag) << "put back by a throw too";

    // Nested: each level gets back what it found.
    {
        CScopedValue<bool> outer(flag, true);
        {
            // The inner guard saves the true set by the outer one, so its end must leave true and
            // not the original false.
            CScopedValue<bool> inner(flag, false);
            EXPECT_FALSE(flag);
        }
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

} // namespace
