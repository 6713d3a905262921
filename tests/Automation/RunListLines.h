#pragma once
// The run list's lines as the tests compare them: without the time prefix and the indent.
#include "Common/Settings/MemoryListBox.h"

#include <string>
#include <vector>

inline std::vector<std::string> RunListLines(const CMemoryListBox& box) {
    std::vector<std::string> lines;
    for (int i = 0; i < box.GetCount(); ++i) {
        std::string line = box.GetText(i).GetString();
        line.erase(0, line.find_first_not_of(' '));
        if (line.size() > 9 && line[2] == ':' && line[5] == ':')
            line.erase(0, 9);
        line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    return lines;
}
