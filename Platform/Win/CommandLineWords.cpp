/*
 * Cuts the text in one left-to-right pass over a single index: the first word by the plain
 * program-path rule, the others by a loop that tracks whether it is inside quotes. An empty or
 * all-blank line gives an empty vector.
 */
#include "Platform/Win/CommandLineWords.h"

#include <string>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<CString> SplitWindowsCommandLine(const CString& commandLine) {
    const std::string text = commandLine.GetString();
    std::vector<CString> words;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i >= n)
        return words;

    std::string first;
    if (text[i] == '"') {
        ++i;
        while (i < n && text[i] != '"')
            first += text[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !IsBlank(text[i]))
            first += text[i++];
    }
    words.emplace_back(first.c_str());

    while (true) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::string word;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(text[i]))) {
            if (text[i] == '\\') {
                size_t count = 0;
                while (i < n && text[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    // Three backslashes before a quote give 3 / 2 = 1 backslash and, the count
                    // being odd, a literal quote that leaves the quoted state as it was.
                    word.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                    // An even run leaves the quote to the branch below.
                } else {
                    word.append(count, '\\');
                }
                continue;
            }
            if (text[i] == '"') {
                // Tested before the toggle below, and the quoted part stays open after the pair:
                // "a"" b" is the one word a" b.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word += text[i++];
        }
        // Added even when empty, so a lone "" still counts as an argument.
        words.emplace_back(word.c_str());
    }
    return words;
}
