/*
 * Checks how a command line is split into words under the quoting rules of Windows programs, with
 * a table of lines and the words each must give.
 */
#include "Platform/Win/CommandLineWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the words into standard strings, so that a whole list can be compared with a row in one
// step.
std::vector<std::string> Words(const char* line) {
    std::vector<std::string> words;
    for (const CString& word : SplitWindowsCommandLine(line))
        words.emplace_back(word.GetString());
    return words;
}

TEST(CommandLineWords, SplitsAsAWindowsProgramReadsItsCommandLine) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Backslashes count as escapes just before a quote. There each pair gives one backslash, and
    // an odd one left over makes the quote literal: a\\"b c" gives a\b c, while a\\\"b gives a\"b.
    // Elsewhere, as in a\b\\c, they stay as written.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        // The program name knows no escapes.
        {"\"a\\\"b c", {"a\\", "b", "c"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p \"\" x", {"p", "", "x"}},
        {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"unclosed quote", {"p", "unclosed quote"}},
        {"p 2024/03/05 09:00", {"p", "2024/03/05", "09:00"}},
        {"p a;b $(x) `y` |z", {"p", "a;b", "$(x)", "`y`", "|z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.line), c.words) << c.line;
}

} // namespace
