#pragma once
// The framework's strings as standard ones, for comparisons and gtest's messages.
#include "Platform/Afx/String.h"

#include <string>
#include <vector>

namespace vqtest {

// The currency signs as UTF-8, the way the program's texts hold them.
inline constexpr const char* kPound = "\xC2\xA3";
inline constexpr const char* kEuro = "\xE2\x82\xAC";

inline std::string Text(const CString& text) {
    return text.GetString();
}

inline std::vector<std::string> Items(const CStringArray& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetSize(); ++i)
        items.emplace_back(list[i].GetString());
    return items;
}

} // namespace vqtest
