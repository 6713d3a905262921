#include "Common/Sites/Sites.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/MoveJournal.h"
#include "Common/Files/SiteRenameNotices.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/OrderDatabaseBackup.h"
#include "Common/Sites/SiteSettings.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char kSiteNameTooLongMessage[] = "The name of the new site can be a maximum of 20 characters";
static_assert(kMaxSiteNameLength == 20, "the message states the length");
const char kSiteNameNotAFolderMessage[] =
    "A site name cannot be empty or contain \"/\", \"\\\", \"..\" or control characters";
const char kSiteNameNotADataSourceMessage[] =
    "A site name cannot contain any of [ ] { } ( ) , ; ? * = ! @ : its data source is named after it";

namespace {

constexpr char kOrderDatabaseName[] = "VQ_Orders.mdb";

bool Exists(const CString& path) {
    struct stat status {};
    return stat(path, &status) == 0;
}

bool IsFolder(const CString& path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

void Tell(const char* text) {
    g_Log.Report(text, CString(), MB_OK);
}

// Why IsSafeSiteName refused the name.
const char* SiteNameRefusal(const CString& name) {
    // A backslash is told as a folder's character, which it is too.
    for (const char* special = kDataSourceNameSpecials; *special; ++special)
        if (*special != '\\' && name.Find(*special) >= 0)
            return kSiteNameNotADataSourceMessage;
    return kSiteNameNotAFolderMessage;
}

// Both checks of a name typed for a site, each with its own message.
bool CheckSiteName(const CString& name) {
    if (!IsSiteNameLengthAllowed(name)) {
        Tell(kSiteNameTooLongMessage);
        return false;
    }
    if (!IsSafeSiteName(name)) {
        Tell(SiteNameRefusal(name));
        return false;
    }
    return true;
}

// A site's data source is named after the site without blanks, and the names of data sources do
// not tell case apart: two such sites would write their orders into one database.
bool SharesDataSourceWithAnotherSite(const CString& name, const CString& self) {
    CStringArray sites;
    ListSites(sites);
    for (int i = 0; i < sites.GetSize(); ++i) {
        if (sites[i] != self && sites[i] != name &&
            RemoveSpaces(sites[i]).CompareNoCase(RemoveSpaces(name)) == 0)
            return true;
    }
    return false;
}

// Never over what is already there: of two people making or naming the same site at once, one wins
// and the other is told.
bool MoveIntoPlace(const CString& from, const CString& to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

enum class CopyOutcome { Copied, TargetExists, Failed };

// A copy cut short must not stand as the site's database: the next attempt would take it for one.
CopyOutcome CopyWhole(const CString& source, const CString& folder, const CString& target) {
    std::string temporary = (folder + "/." + kOrderDatabaseName + ".XXXXXX").str();
    int handle = mkstemp(temporary.data());
    if (handle < 0)
        return CopyOutcome::Failed;
    close(handle);
    std::error_code error;
    bool copied = std::filesystem::copy_file(source.str(), temporary,
                                             std::filesystem::copy_options::overwrite_existing, error);
    if (copied && !error && MoveIntoPlace(CString(temporary), target))
        return CopyOutcome::Copied;
    const bool targetExists = errno == EEXIST;
    std::filesystem::remove(temporary, error);
    return copied && targetExists ? CopyOutcome::TargetExists : CopyOutcome::Failed;
}

CString SiteDataSource(const CString& site) {
    return CDBAccess::BuildSiteDSNFullName(site, CString(), GetStorefrontVersion(), false, kSiteDSNPrefix);
}

// Only the site's own: a data source of the name may lead to another site's database.
void RemoveSiteDataSource(const CString& site) {
    const CString source = SiteDataSource(site);
    if (ToSystemPath(GetDataSourceAttribute(source, "Database")) == GetSiteOrderDatabasePath(site))
        RemoveUserDataSource(source);
}

// The old data source would open (and so make) an empty database where the site used to be; the
// new one may still point at a site of that name from before.
void FollowDataSource(const CString& oldName, const CString& newName) {
    CString oldSource = SiteDataSource(oldName);
    CString newSource = SiteDataSource(newName);
    if (oldSource != newSource)
        RemoveSiteDataSource(oldName);
    CString path = GetSiteOrderDatabasePath(newName);
    if (!Exists(path))
        return;
    CString description;
    description.Format("Database Connection for %s (%s)", newName, CString());
    CreateAccessDSN(newSource, path, description);
}

} // namespace

bool IsSiteNameLengthAllowed(const CString& name) {
    return name.GetLength() <= kMaxSiteNameLength;
}

bool IsSafeSiteName(const CString& name) {
    if (name.IsEmpty() || !IsSiteNameLengthAllowed(name) || name == "." || name.Find("..") >= 0)
        return false;
    // The data source's rule covers "\\" and control characters; "/" is left to the folder's.
    return name.Find('/') < 0 && IsValidDataSourceName(name);
}

CString GetSitesFolder() {
    return GetProgramPath("websites");
}

CString GetMasterOrderDatabasePath() {
    return GetProgramPath("Master\\VQ_Orders.mdb");
}

CString GetSiteFolder(const CString& site) {
    return GetSitesFolder() + "/" + site;
}

CString GetSiteOrderDatabasePath(const CString& site) {
    return GetSiteFolder(site) + "/" + kOrderDatabaseName;
}

CSiteSession MakeSiteSession(const CString& site) {
    return CSiteSession(site, CString(), GetSiteOrderDatabasePath(site));
}

CSiteSession MakeSiteSession(const CString& site, const CString& dataFolder) {
    if (dataFolder.IsEmpty())
        return MakeSiteSession(site);
    return CSiteSession(site, dataFolder, "websites/" + site + "/" + kOrderDatabaseName);
}

bool IsThisInstallation(const CString& dataFolder) {
    if (dataFolder.IsEmpty())
        return true;
    CString folder = ToSystemPath(dataFolder);
    folder += BackslashIfMissing(folder);
    std::error_code error;
    return std::filesystem::equivalent(ToSystemPath(folder + "websites").str(), GetSitesFolder().str(),
                                       error);
}

bool ListSites(CStringArray& sites) {
    return FindFiles(GetSitesFolder(), sites, true, false);
}

bool SiteHasDatabase(const CString& site) {
    return IsSafeSiteName(site) && Exists(GetSiteOrderDatabasePath(site));
}

std::vector<CString> SitesWithDatabase() {
    std::vector<CString> usable;
    CStringArray sites;
    if (!ListSites(sites))
        return usable;
    for (int i = 0; i < sites.GetSize(); ++i)
        if (SiteHasDatabase(sites[i]))
            usable.push_back(sites[i]);
    // The order the file system lists them in is no order a user knows.
    std::sort(usable.begin(), usable.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return usable;
}

CString ChooseStartSite(const CString& stored) {
    if (SiteHasDatabase(stored))
        return stored;
    const std::vector<CString> usable = SitesWithDatabase();
    return usable.empty() ? stored : usable.front();
}

SiteChange CreateSite(const CString& name) {
    if (!CheckSiteName(name))
        return SiteChange::BadName;
    if (SharesDataSourceWithAnotherSite(name, name)) {
        Tell("This website already exists (#2)");
        return SiteChange::DatabaseExists;
    }
    CString folder = GetSiteFolder(name);
    // An installation where no site was made yet has no "websites" folder either.
    mkdir(GetSitesFolder(), 0777);
    mkdir(folder, 0777);
    if (!IsFolder(folder)) {
        Tell("There was a problem creating a site with that name (#1)");
        return SiteChange::FolderNotCreated;
    }
    CString target = folder + "/" + kOrderDatabaseName;
    if (Exists(target)) {
        Tell("This website already exists (#2)");
        return SiteChange::DatabaseExists;
    }
    switch (CopyWhole(GetMasterOrderDatabasePath(), folder, target)) {
    case CopyOutcome::Copied:
        return SiteChange::Done;
    case CopyOutcome::TargetExists:
        Tell("This website already exists (#2)");
        return SiteChange::DatabaseExists;
    case CopyOutcome::Failed:
        break;
    }
    Tell("There was a problem creating a site with that name (#3)");
    return SiteChange::CopyFailed;
}

SiteChange RenameSite(const CString& oldName, const CString& newName) {
    if (newName == oldName)
        return SiteChange::Unchanged;
    if (!CheckSiteName(newName))
        return SiteChange::BadName;
    if (!IsSafeSiteName(oldName)) {
        Tell(SiteNameRefusal(oldName));
        return SiteChange::BadName;
    }
    CString oldFolder = GetSiteFolder(oldName);
    CString newFolder = GetSiteFolder(newName);
    if (Exists(newFolder) || SharesDataSourceWithAnotherSite(newName, oldName)) {
        Tell("A site with that name already exists");
        return SiteChange::NameTaken;
    }
    // A database that another program has open moves with its folder: the program keeps its file,
    // and its journal files beside it move along.
    if (!MoveIntoPlace(oldFolder, newFolder) || !IsFolder(newFolder)) {
        Tell("There was a problem renaming a site with that name (#1)");
        return SiteChange::RenameFailed;
    }
    FollowDataSource(oldName, newName);
    bool followed = MoveSiteSettings(oldName, newName);
    // The orders another PC is editing stay its own under the new name, and the new-order and
    // change counts go on where each program left them.
    CStringArray sites;
    ListSites(sites);
    followed = RenameSiteInSlotFiles(GetProgramFolder(), oldName, newName, sites) && followed;
    // A move to the site that was cut short is finished under the new name.
    for (int i = 0; i < sites.GetSize(); ++i)
        followed = RenameMoveJournalTarget(GetSiteFolder(sites[i]), oldName, newName) && followed;
    // The programs already running follow the rename before they next use or save the name.
    followed = PostSiteRename(GetProgramFolder(), oldName, newName) && followed;
    if (!followed)
        Tell("The site was renamed, but some of its settings could not be moved to its new name");
    return SiteChange::Done;
}

namespace {

// Why the site cannot go now, each reason in words; none when it can.
std::vector<CString> ReasonsToKeepSite(const CString& name, const SiteDeletion& deletion) {
    std::vector<CString> reasons;
    if (name == deletion.openSite)
        reasons.push_back("it is the site open in this window");
    if (DatabaseFileInUse(GetSiteOrderDatabasePath(name)))
        reasons.push_back("its order database is open in a program");
    CStringArray sites;
    ListSites(sites);
    const CString holder = FindSiteOrderHolder(GetProgramFolder(), name, sites);
    if (!holder.IsEmpty())
        reasons.push_back("one of its orders is open at " + holder);
    for (const CString& use : FindSettingsUsingSite(name))
        reasons.push_back(use);
    if (deletion.otherUses)
        for (const CString& use : deletion.otherUses(name))
            reasons.push_back(use);
    return reasons;
}

bool TellReasonsToKeep(const CString& name, const std::vector<CString>& reasons) {
    if (reasons.empty())
        return false;
    CString text;
    text.Format("The site \"%s\" was not deleted:", name);
    for (const CString& reason : reasons)
        text += "\n- " + reason;
    Tell(text);
    return true;
}

} // namespace

SiteChange DeleteSite(const CString& name, const SiteDeletion& deletion, CString& backup) {
    backup.Empty();
    if (!IsSafeSiteName(name)) {
        Tell(SiteNameRefusal(name));
        return SiteChange::BadName;
    }
    const CString folder = GetSiteFolder(name);
    if (!IsFolder(folder)) {
        CString text;
        text.Format("There is no site named \"%s\"", name);
        Tell(text);
        return SiteChange::NotDeleted;
    }
    if (TellReasonsToKeep(name, ReasonsToKeepSite(name, deletion)))
        return SiteChange::InUse;

    const CString database = GetSiteOrderDatabasePath(name);
    const bool hasDatabase = Exists(database);
    const CString backupFolder = ResolveBackupFolder(deletion.backupFolder);
    CString question;
    if (hasDatabase) {
        long orders = -1;
        CSiteSession session = MakeSiteSession(name);
        if (session.EnsureSiteDSN()) {
            CDBAccess site(session, true);
            if (site.IsOpen())
                orders = site.QueryLong("SELECT COUNT(*) FROM TOrder");
        }
        const CString holds = orders >= 0 ? "holds " + FormatCountOf(orders, "order", "orders")
                                          : CString("has an order database that could not be read");
        question.Format("The site \"%s\" %s. Delete it?\n\nIts order database is first backed up into a zip "
                        "in %s; then its folder, its data source and its settings are removed.",
                        name, holds, backupFolder);
    } else {
        question.Format(
            "The site \"%s\" has no order database. Delete it?\n\nIts folder, its data source and "
            "its settings are removed.",
            name);
    }
    if (MessageBoxA(nullptr, question, "Delete Site", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return SiteChange::NotDeleted;

    if (hasDatabase) {
        CString problem;
        if (!MakeDatabaseFileBackup(database, FreeBackupName(backupFolder, BackupFileStem(name)), true,
                                    backup, problem)) {
            CString text;
            text.Format(
                "The site \"%s\" was not deleted: its order database could not be backed up to %s.\n\n%s",
                name, backupFolder, problem);
            Tell(text);
            backup.Empty();
            return SiteChange::BackupFailed;
        }
    }
    // Someone may have opened the site while the question waited: the backup stays, the site too.
    if (TellReasonsToKeep(name, ReasonsToKeepSite(name, deletion)))
        return SiteChange::InUse;

    std::error_code error;
    std::filesystem::remove_all(folder.str(), error);
    CString text;
    // What is left of the folder is still the site's: its settings stay for the next Delete.
    if (error || Exists(folder)) {
        text.Format("The site \"%s\" could not be deleted wholly: %s.", name, error.message().c_str());
        if (!backup.IsEmpty())
            text += " Its orders were backed up to " + backup + ".";
        Tell(text);
        return SiteChange::NotDeleted;
    }
    RemoveSiteDataSource(name);
    bool cleared = RemoveSiteSettings(name);
    cleared = RemoveSiteFromSlotFiles(GetProgramFolder(), name) && cleared;
    text.Format("The site \"%s\" was deleted.", name);
    if (!backup.IsEmpty())
        text += " Its orders were backed up to " + backup + ".";
    if (!cleared)
        text += " Some of its settings could not be removed.";
    Tell(text);
    return SiteChange::Done;
}

SiteControlStates GetSiteControlStates(int where, const CString& location) {
    SiteControlStates states;
    const bool local = where == kLocalSites;
    states.localList = states.create = states.rename = states.remove = local;
    states.browse = states.location = !local;
    states.remoteList = !local && !location.IsEmpty();
    return states;
}

CString FindInstallationDataFolder(const CString& browseResult) {
    if (browseResult.IsEmpty())
        return CString();
    CString base = ToSystemPath(browseResult);
    base.TrimRight('/');
    // Each is the one before without its first folder.
    for (const char* suffix : {"/FNKD/Main/", "/Main/", "/"}) {
        CString location = base + suffix;
        if (IsFolder(location + "websites"))
            return location;
    }
    return CString();
}

bool ListRemoteSites(const CString& location, const CString& remoteSite, CStringArray& sites, int& selected) {
    sites.RemoveAll();
    selected = -1;
    if (location.IsEmpty())
        return true;
    CString folder = ToSystemPath(location);
    folder += BackslashIfMissing(folder);
    if (!FindFiles(folder + "websites", sites, true, false)) {
        Tell("The Location is not valid");
        return false;
    }
    for (int i = 0; i < sites.GetSize() && selected < 0; ++i) {
        if (sites[i] == remoteSite)
            selected = i;
    }
    if (selected < 0 && sites.GetSize() > 0)
        selected = 0;
    return true;
}
