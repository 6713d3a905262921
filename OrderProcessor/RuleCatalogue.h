#pragma once
// The rule catalogue VQ_OrderStatus.ini of the program folder: sections "Rule1", "Rule2", ... and
// "Action1", "Action2", ..., each with "ID", "Name", "SQL" and "Type". Each list runs up to its
// first section without an "ID" and holds at most kMaxEntries; the program never writes the file.
#include "OrderProcessor/CatalogueEntry.h"

#include <vector>

class CRuleCatalogue {
public:
    static constexpr int kMaxEntries = 500;
    static constexpr const char* kFileName = "VQ_OrderStatus.ini";

    // The program folder's catalogue.
    void Load() { Load(kFileName, true); }
    // A missing file gives empty lists. Entries past kMaxEntries are left out with a log line.
    void Load(const CString& fileName, bool inProgramFolder);

    // The entry at a mapping's position; nullptr when the position names none (negative, past the
    // list, or a changed file or options file pointing anywhere), so that no caller runs an empty
    // rule or action in its place.
    const CatalogueEntry* Rule(int position) const { return At(m_Rules, position); }
    const CatalogueEntry* Action(int position) const { return At(m_Actions, position); }

    const std::vector<CatalogueEntry>& Rules() const { return m_Rules; }
    const std::vector<CatalogueEntry>& Actions() const { return m_Actions; }
    int GetRuleCount() const { return static_cast<int>(m_Rules.size()); }
    int GetActionCount() const { return static_cast<int>(m_Actions.size()); }

private:
    static const CatalogueEntry* At(const std::vector<CatalogueEntry>& list, int position);

    std::vector<CatalogueEntry> m_Rules;
    std::vector<CatalogueEntry> m_Actions;
};
