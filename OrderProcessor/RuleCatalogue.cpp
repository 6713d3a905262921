#include "OrderProcessor/RuleCatalogue.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/PrivateProfile.h"

#include <filesystem>

namespace {

// Section prefix + n for n = 1, 2, ... up to the first section without an "ID".
std::vector<CatalogueEntry> ReadList(CPrivateProfile& file, const char* prefix, const char* what) {
    std::vector<CatalogueEntry> list;
    for (int n = 1;; ++n) {
        CString section;
        section.Format("%s%ld", prefix, static_cast<long>(n));
        CatalogueEntry entry;
        if (!file.GetInt(section, "ID", entry.ID, 0))
            break;
        if (n > CRuleCatalogue::kMaxEntries) {
            CString line;
            line.Format("%s holds more than %d %s: only the first %d are read", CRuleCatalogue::kFileName,
                        CRuleCatalogue::kMaxEntries, what, CRuleCatalogue::kMaxEntries);
            g_Log.AddLine(line);
            break;
        }
        file.GetString(section, "Name", entry.Name, "");
        file.GetString(section, "SQL", entry.SQL, "");
        file.GetInt(section, "Type", entry.Type, 0);
        list.push_back(entry);
    }
    return list;
}

} // namespace

void CRuleCatalogue::Load(const CString& fileName, bool inProgramFolder) {
    CPrivateProfile file(fileName, inProgramFolder, true);
    m_Rules.clear();
    m_Actions.clear();
    // The cache waits for a file that reads empty, as one being rewritten does; a missing one is
    // not waited for.
    std::error_code error;
    if (!std::filesystem::is_regular_file(ToSystemPath(file.GetPath()).GetString(), error))
        return;
    m_Rules = ReadList(file, "Rule", "rules");
    m_Actions = ReadList(file, "Action", "actions");
}

const CatalogueEntry* CRuleCatalogue::At(const std::vector<CatalogueEntry>& list, int position) {
    if (position < 0 || position >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(position)];
}
