#pragma once
// The text of a whole INI file built in memory and written in one piece, for a writer that would
// otherwise rewrite the file once per key. It writes what the profile functions would write: a
// section at its first key, later keys after the section's last one, a key written twice keeping
// its place with the last value; a name or value holding a line break is refused as they refuse
// it, and text that is not UTF-8 is taken as Windows-1252.
#include "Platform/Afx/String.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CIniText {
public:
    bool WriteString(const CString& section, const CString& key, const CString& text);
    bool WriteInt(const CString& section, const CString& key, int value);
    bool WriteBool(const CString& section, const CString& key, bool value);

    // Sections and lines end in CR LF.
    std::string Text() const;
    // Replaces the file through a part file beside it, so a reader finds the old file or the new.
    bool Save(const CString& path) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::map<std::string, size_t> index; // upper-cased key -> position in keys
    };
    std::vector<Section> m_sections;
    std::map<std::string, size_t> m_sectionIndex; // upper-cased name -> position
};
