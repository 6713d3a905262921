#include "Common/Sites/SiteSettings.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"

#include <cctype>
#include <vector>

namespace {

// The keys below which a key is named after a site.
const char* const kSiteKeyParents[] = {"", "\\TrackOrders"};
// The names that run on into a site's name.
const char* const kSiteValuePrefixes[] = {
    "SMTPName", "SMTPReply", "SSL", "ReportTemplate", "ReportOtherTemplate", "ReportPaperType", "Last Type"};

struct SiteNamingValue {
    const char* subkey;
    const char* name;
    // "TaskSite0", "TaskSite1"...: the name followed by a slot number.
    bool numbered;
};
const SiteNamingValue kSiteNamingValues[] = {{"", "Last Site", false},
                                             {"\\Scheduler Options", "TaskSite", true}};

// The settings store does not tell case apart in names.
bool SameSettingName(const CString& a, const CString& b) {
    return a.CompareNoCase(b) == 0;
}

// The site's own key of a key path: "\<site>" or "\TrackOrders\<site>", when the path is that key
// or below it; else empty.
CString SiteKeyOf(const CString& subkey, const CString& site) {
    for (const char* parent : kSiteKeyParents) {
        const CString own = CString(parent) + "\\" + site;
        if (SameSettingName(subkey, own) ||
            (subkey.GetLength() > own.GetLength() && SameSettingName(subkey.Left(own.GetLength()), own) &&
             subkey[own.GetLength()] == '\\'))
            return subkey.Left(own.GetLength());
    }
    return CString();
}

// The prefix a value's name runs on into the site's name with, or null.
const char* SiteValuePrefix(const CString& name, const CString& site) {
    for (const char* prefix : kSiteValuePrefixes)
        if (SameSettingName(name, CString(prefix) + site))
            return prefix;
    return nullptr;
}

bool NamesASite(const CString& subkey, const RegistryValue& value) {
    if (value.dwType != REG_SZ)
        return false;
    for (const SiteNamingValue& naming : kSiteNamingValues) {
        if (!SameSettingName(subkey, naming.subkey))
            continue;
        const CString name(naming.name);
        if (!naming.numbered) {
            if (SameSettingName(value.strName, name))
                return true;
            continue;
        }
        const CString slot = value.strName.Mid(name.GetLength());
        bool digits = !slot.IsEmpty() && SameSettingName(value.strName.Left(name.GetLength()), name);
        for (int i = 0; digits && i < slot.GetLength(); ++i)
            digits = std::isdigit(static_cast<unsigned char>(slot[i])) != 0;
        if (digits)
            return true;
    }
    return false;
}

struct SiteSettingsChanges {
    std::vector<RegistryTreeKey> writes;
    std::vector<CString> keysAfter;
    std::vector<std::pair<CString, CString>> valuesAfter;
};

void AddSiteKeyOnce(std::vector<CString>& keys, const CString& key) {
    for (const CString& known : keys)
        if (SameSettingName(known, key))
            return;
    keys.push_back(key);
}

// What moves in one product's tree. namesRenamed: value names follow the new name, and with siteKeys
// the site's keys too; the store cannot do that when only the case changes (it finds them under
// either). With siteKeys the values that name the site follow as well.
SiteSettingsChanges PlanSiteChanges(const std::vector<RegistryTreeKey>& tree, const CString& oldName,
                                    const CString& newName, bool namesRenamed, bool siteKeys,
                                    const CString& oldDatabase, const CString& newDatabase) {
    SiteSettingsChanges changes;
    for (const RegistryTreeKey& key : tree) {
        if (namesRenamed && siteKeys) {
            const CString oldKey = SiteKeyOf(key.strSubkey, oldName);
            if (!oldKey.IsEmpty()) {
                const CString parent = oldKey.Left(oldKey.GetLength() - oldName.GetLength() - 1);
                changes.writes.push_back(
                    {parent + "\\" + newName + key.strSubkey.Mid(oldKey.GetLength()), key.values});
                AddSiteKeyOnce(changes.keysAfter, oldKey);
                continue;
            }
        }
        RegistryTreeKey changed{key.strSubkey, {}};
        for (const RegistryValue& value : key.values) {
            if (namesRenamed) {
                if (const char* prefix = SiteValuePrefix(value.strName, oldName)) {
                    RegistryValue moved = value;
                    moved.strName = CString(prefix) + newName;
                    changed.values.push_back(moved);
                    changes.valuesAfter.emplace_back(key.strSubkey, value.strName);
                    continue;
                }
            }
            if (!siteKeys)
                continue;
            if (NamesASite(key.strSubkey, value) && value.data == oldName.str()) {
                RegistryValue renamed = value;
                renamed.data = newName.str();
                changed.values.push_back(renamed);
            } else if (key.strSubkey.IsEmpty() && SameSettingName(value.strName, "LastDatabaseUsed") &&
                       value.data == oldDatabase.str()) {
                RegistryValue renamed = value;
                renamed.data = newDatabase.str();
                changed.values.push_back(renamed);
            }
        }
        if (!changed.values.empty())
            changes.writes.push_back(changed);
    }
    return changes;
}

// The old name's settings go last: a program stopped half-way leaves the site's settings under both
// names, never under neither.
bool ApplySiteChanges(CRegistryKey& registry, int id, const SiteSettingsChanges& changes) {
    if (!registry.WriteKeys(id, changes.writes))
        return false;
    bool ok = true;
    for (const CString& key : changes.keysAfter)
        ok = registry.DeleteKey(id, key) && ok;
    for (const auto& [key, name] : changes.valuesAfter)
        ok = registry.DeleteValue(id, key, name) && ok;
    return ok;
}

} // namespace

bool MoveSiteSettings(const CString& oldName, const CString& newName) {
    if (oldName.IsEmpty() || newName.IsEmpty() || oldName == newName)
        return true;
    const bool namesRenamed = !SameSettingName(oldName, newName);
    const CString oldDatabase = MakeSiteSession(oldName).GetDatabasePath();
    const CString newDatabase = MakeSiteSession(newName).GetDatabasePath();
    CRegistryKey registry;
    bool ok = true;
    // The e-mail sender of the shared e-mail set-up is kept in the utilities' tree.
    for (const int id : {RegKeyOrderProcessing, RegKeyUtilities}) {
        std::vector<RegistryTreeKey> tree;
        if (!registry.ReadTree(id, tree)) {
            ok = false;
            continue;
        }
        const bool siteKeys = id == RegKeyOrderProcessing;
        ok = ApplySiteChanges(
                 registry, id,
                 PlanSiteChanges(tree, oldName, newName, namesRenamed, siteKeys, oldDatabase, newDatabase)) &&
             ok;
    }
    return ok;
}
