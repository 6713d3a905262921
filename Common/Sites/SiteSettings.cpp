#include "Common/Sites/SiteSettings.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"

#include "Common/Helpers/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// The names that run on into a site's name.
const char* const kSiteValuePrefixes[] = {
    "SMTPName", "SMTPReply", "SSL", "ReportTemplate", "ReportOtherTemplate", "ReportPaperType", "Last Type"};

// Which sites a value names, and so when it follows a rename of one of this installation's.
enum class SiteNaming {
    // Always a site of this installation.
    Local,
    // A site of the order window's installation: this one unless the window works on another
    // installation's data folder ("Use Local Sites" off) that is not this one.
    WindowSites,
    // A site of another installation's data folder ("Remote Path"), which may be this one.
    RemoteSites,
};

// The key of any site of this installation: "\<site>", or the older form run on into the product
// key's name.
constexpr char kAnySiteKey[] = "*";

struct SiteNamingValue {
    const char* subkey;
    const char* name;
    // "TaskSite0", "TaskSite1"...: the name followed by a slot number.
    bool numbered;
    SiteNaming naming;
};
const SiteNamingValue kSiteNamingValues[] = {
    {"", "Last Site", false, SiteNaming::Local},
    {"", "Last Remote Site", false, SiteNaming::RemoteSites},
    {"", "MoveAllOrdersTo", false, SiteNaming::WindowSites},
    {"\\Scheduler Options", "TaskSite", true, SiteNaming::Local},
    {kAnySiteKey, "AutoArchiveTo", false, SiteNaming::Local},
};

// What a rename needs to know of the settings and the installation.
struct SiteRename {
    CString oldName;
    CString newName;
    CString oldDatabase;
    CString newDatabase;
    bool remoteSitesAreLocal = true;
    bool windowSitesAreLocal = true;
    // This installation's sites, the new name among them.
    CStringArray sites;
    // No new name: the site's own keys and values go, and nothing else changes.
    bool IsRemoval() const { return newName.IsEmpty(); }
};

// The settings store does not tell case apart in names.
bool SameSettingName(const CString& a, const CString& b) {
    return a.CompareNoCase(b) == 0;
}

// Where the site's own key starts in a key path at or below it: "\<site>", "\TrackOrders\<site>" or
// the run-on "<site>" (the part before the name is given); false for any other path.
bool FindSiteKey(const CString& subkey, const CString& site, CString& before) {
    for (const char* parent : {"", "\\", "\\TrackOrders\\"}) {
        const CString own = CString(parent) + site;
        if (SameSettingName(subkey, own) ||
            (subkey.GetLength() > own.GetLength() && SameSettingName(subkey.Left(own.GetLength()), own) &&
             subkey[own.GetLength()] == '\\')) {
            before = parent;
            return true;
        }
    }
    return false;
}

// The prefix a value's name runs on into the site's name with, or null.
const char* SiteValuePrefix(const CString& name, const CString& site) {
    for (const char* prefix : kSiteValuePrefixes)
        if (SameSettingName(name, CString(prefix) + site))
            return prefix;
    return nullptr;
}

bool IsKeyOfASite(const CString& subkey, const CStringArray& sites) {
    for (int i = 0; i < sites.GetSize(); ++i)
        if (SameSettingName(subkey, "\\" + sites[i]) || SameSettingName(subkey, sites[i]))
            return true;
    return false;
}

bool NamesASite(const CString& subkey, const RegistryValue& value, const SiteRename& rename) {
    if (value.dwType != REG_SZ)
        return false;
    for (const SiteNamingValue& naming : kSiteNamingValues) {
        if ((naming.naming == SiteNaming::RemoteSites && !rename.remoteSitesAreLocal) ||
            (naming.naming == SiteNaming::WindowSites && !rename.windowSitesAreLocal))
            continue;
        if (CString(naming.subkey) == kAnySiteKey ? !IsKeyOfASite(subkey, rename.sites)
                                                  : !SameSettingName(subkey, naming.subkey))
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
SiteSettingsChanges PlanSiteChanges(const std::vector<RegistryTreeKey>& tree, const SiteRename& rename,
                                    bool namesRenamed, bool siteKeys) {
    SiteSettingsChanges changes;
    for (const RegistryTreeKey& key : tree) {
        CString before;
        if (namesRenamed && siteKeys && FindSiteKey(key.strSubkey, rename.oldName, before)) {
            const int ownLength = before.GetLength() + rename.oldName.GetLength();
            if (!rename.IsRemoval())
                changes.writes.push_back(
                    {before + rename.newName + key.strSubkey.Mid(ownLength), key.values});
            AddSiteKeyOnce(changes.keysAfter, key.strSubkey.Left(ownLength));
            continue;
        }
        RegistryTreeKey changed{key.strSubkey, {}};
        for (const RegistryValue& value : key.values) {
            if (namesRenamed) {
                if (const char* prefix = SiteValuePrefix(value.strName, rename.oldName)) {
                    RegistryValue moved = value;
                    moved.strName = CString(prefix) + rename.newName;
                    if (!rename.IsRemoval())
                        changed.values.push_back(moved);
                    changes.valuesAfter.emplace_back(key.strSubkey, value.strName);
                    continue;
                }
            }
            if (!siteKeys || rename.IsRemoval())
                continue;
            // A site's name is its folder's, which tells case apart: only the whole name counts.
            if (NamesASite(key.strSubkey, value, rename) && value.data == rename.oldName.str()) {
                RegistryValue renamed = value;
                renamed.data = rename.newName.str();
                changed.values.push_back(renamed);
            } else if (key.strSubkey.IsEmpty() && SameSettingName(value.strName, "LastDatabaseUsed") &&
                       value.data == rename.oldDatabase.str()) {
                RegistryValue renamed = value;
                renamed.data = rename.newDatabase.str();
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

// The order program's tree and the older per-site keys run on into its name, of the renamed site
// and of every site of this installation.
bool ReadOrderProgramTree(CRegistryKey& registry, const SiteRename& rename,
                          std::vector<RegistryTreeKey>& tree) {
    if (!registry.ReadTree(RegKeyOrderProcessing, tree))
        return false;
    std::vector<CString> runOn = {rename.oldName};
    for (int i = 0; i < rename.sites.GetSize(); ++i)
        AddSiteKeyOnce(runOn, rename.sites[i]);
    for (const CString& site : runOn) {
        std::vector<RegistryTreeKey> keys;
        if (!registry.ReadTree(RegKeyOrderProcessing, keys, site))
            return false;
        tree.insert(tree.end(), keys.begin(), keys.end());
    }
    return true;
}

} // namespace

namespace {

// Moves the site's settings to the new name, or with an empty new name removes them.
bool ChangeSiteSettings(const CString& oldName, const CString& newName) {
    const bool namesRenamed = !SameSettingName(oldName, newName);
    CRegistryKey registry;
    SiteRename rename;
    rename.oldName = oldName;
    rename.newName = newName;
    rename.oldDatabase = MakeSiteSession(oldName).GetDatabasePath();
    if (!newName.IsEmpty())
        rename.newDatabase = MakeSiteSession(newName).GetDatabasePath();
    rename.remoteSitesAreLocal =
        IsThisInstallation(registry.ReadString(RegKeyOrderProcessing, CString(), "Remote Path", CString()));
    rename.windowSitesAreLocal =
        registry.ReadBool(RegKeyOrderProcessing, CString(), "Use Local Sites", true) ||
        rename.remoteSitesAreLocal;
    bool ok = ListSites(rename.sites);
    // The e-mail sender of the shared e-mail set-up is kept in the utilities' tree.
    for (const int id : {RegKeyOrderProcessing, RegKeyUtilities}) {
        std::vector<RegistryTreeKey> tree;
        const bool siteKeys = id == RegKeyOrderProcessing;
        if (!(siteKeys ? ReadOrderProgramTree(registry, rename, tree) : registry.ReadTree(id, tree))) {
            ok = false;
            continue;
        }
        ok = ApplySiteChanges(registry, id, PlanSiteChanges(tree, rename, namesRenamed, siteKeys)) && ok;
    }
    return ok;
}

// How a value that names a site is told to the user.
CString DescribeNamingValue(CRegistryKey& registry, const CString& subkey, const RegistryValue& value) {
    CString text;
    if (SameSettingName(subkey, "\\Scheduler Options")) {
        const CString slot = value.strName.Mid(CString("TaskSite").GetLength());
        const CString name = registry.ReadString(RegKeyOrderProcessing, subkey, "TaskName" + slot,
                                                 "Task " + FormatLongText(atol(slot) + 1));
        text.Format("the scheduler task \"%s\" imports into it", name);
    } else if (SameSettingName(value.strName, "AutoArchiveTo")) {
        CString site = subkey;
        site.TrimLeft('\\');
        text.Format("the automatic move of \"%s\" moves orders to it", site);
    } else if (SameSettingName(value.strName, "MoveAllOrdersTo")) {
        text = "the Move Orders window moves orders to it";
    }
    return text;
}

} // namespace

bool MoveSiteSettings(const CString& oldName, const CString& newName) {
    if (oldName.IsEmpty() || newName.IsEmpty() || oldName == newName)
        return true;
    return ChangeSiteSettings(oldName, newName);
}

bool RemoveSiteSettings(const CString& site) {
    if (site.IsEmpty())
        return true;
    return ChangeSiteSettings(site, CString());
}

std::vector<CString> FindSettingsUsingSite(const CString& site) {
    std::vector<CString> uses;
    CRegistryKey registry;
    SiteRename rename;
    rename.oldName = site;
    rename.remoteSitesAreLocal =
        IsThisInstallation(registry.ReadString(RegKeyOrderProcessing, CString(), "Remote Path", CString()));
    rename.windowSitesAreLocal =
        registry.ReadBool(RegKeyOrderProcessing, CString(), "Use Local Sites", true) ||
        rename.remoteSitesAreLocal;
    ListSites(rename.sites);
    std::vector<RegistryTreeKey> tree;
    if (!ReadOrderProgramTree(registry, rename, tree))
        return uses;
    for (const RegistryTreeKey& key : tree) {
        CString before;
        // The site's own settings go with it.
        if (FindSiteKey(key.strSubkey, site, before))
            continue;
        for (const RegistryValue& value : key.values) {
            if (!NamesASite(key.strSubkey, value, rename) || value.data != site.str())
                continue;
            const CString use = DescribeNamingValue(registry, key.strSubkey, value);
            if (!use.IsEmpty() && std::find(uses.begin(), uses.end(), use) == uses.end())
                uses.push_back(use);
        }
    }
    return uses;
}
