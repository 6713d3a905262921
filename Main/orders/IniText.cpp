/*
 * Builds an ini text in memory and writes it to disk through a part file. Sections and keys stay
 * in the order of their first write, while indexes by upper-case name find them again whatever
 * their case. WriteInt and WriteBool go through WriteString, so its refusals apply to them as
 * well.
 */
#include "Main/orders/IniText.h"

#include "Common/Files/PartFile.h"
#include "Platform/Afx/CodePage.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    // The unsigned char parameter matters: toupper is undefined for the negative values that UTF-8
    // bytes can have as plain char.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Returns a view into its argument, so callers copy it into a string within the same expression.
std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

bool CIniText::WriteString(const CString& section, const CString& key, const CString& text) {
    // A line break would split the entry and let its rest be read as a line of its own.
    if (HasLineBreak(section.view()) || HasLineBreak(key.view()) || HasLineBreak(text.view()))
        return false;
    const std::string name(Trimmed(MixedToUtf8(section.view())));
    const std::string keyName(Trimmed(MixedToUtf8(key.view())));
    if (name.empty() || keyName.empty())
        return false;
    std::string value = MixedToUtf8(text.view());
    // The index stored is the place push_back fills next; emplace changes nothing when the section
    // exists.
    auto [at, added] = m_sectionIndex.emplace(Upper(name), m_sections.size());
    if (added)
        m_sections.push_back(Section{name, {}, {}});
    Section& target = m_sections[at->second];
    auto [slot, newKey] = target.index.emplace(Upper(keyName), target.keys.size());
    // A repeated key keeps its place and first spelling but takes the new value: "Width" 1
    // followed by "WIDTH" 2 leaves "Width=2".
    if (newKey)
        target.keys.emplace_back(keyName, std::move(value));
    else
        target.keys[slot->second].second = std::move(value);
    return true;
}

bool CIniText::WriteInt(const CString& section, const CString& key, int value) {
    CString text;
    text.Format("%d", value);
    return WriteString(section, key, text);
}

bool CIniText::WriteBool(const CString& section, const CString& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

std::string CIniText::Text() const {
    std::string text;
    for (const Section& section : m_sections) {
        text += "[" + section.name + "]\r\n";
        for (const auto& [key, value] : section.keys)
            text += key + "=" + value + "\r\n";
    }
    return text;
}

bool CIniText::Save(const CString& path) const {
    const std::string text = Text();
    CString part;
    const int fd = OpenPartFile(path, part);
    if (fd < 0)
        return false;
    // A failed write removes the part file and returns before the commit, so the target path is
    // not touched.
    if (!WriteToPart(fd, text.data(), text.size())) {
        close(fd);
        unlink(part);
        return false;
    }
    return CommitPartFile(fd, part, path);
}
