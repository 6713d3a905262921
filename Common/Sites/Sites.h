#pragma once
// Sites: one folder per web shop in "websites" of the program folder, holding the shop's order
// database. A new site starts as a copy of the master database in "Master"; renaming a site
// renames its folder. The windows that ask for names and show the lists belong to the main
// program; what they do with the files is here.
#include "Common/Database/SiteSession.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <vector>

// A site's folder name; its data source takes up to CDBAccess::kMaxSiteNameInDSN characters of it.
constexpr int kMaxSiteNameLength = 20;
extern const char kSiteNameTooLongMessage[];
extern const char kSiteNameNotAFolderMessage[];
extern const char kSiteNameNotADataSourceMessage[];

enum class SiteChange {
    Done,
    // The name was refused before anything was touched.
    BadName,
    // Renaming to the site's own name.
    Unchanged,
    // Creating: the folder is not there after the attempt (#1), already has a database (#2), or
    // the master database could not be copied into it (#3).
    FolderNotCreated,
    DatabaseExists,
    CopyFailed,
    // Renaming: a site of the new name exists, or the folder could not be renamed (#1).
    NameTaken,
    RenameFailed,
    // Deleting: the site is open, held or named by something that needs it; its backup failed; or
    // it was not there, the question was not answered Yes or its folder did not go wholly.
    InUse,
    BackupFailed,
    NotDeleted,
};

// The site-name windows' OK check: more than 20 characters keeps the window open.
bool IsSiteNameLengthAllowed(const CString& name);
// A name that stands for exactly one folder inside "websites" and can name a data source: not
// empty, at most 20 characters, no "/", "..", a lone "." or control characters, and none of the
// characters ODBC reads in data source names and connect strings ([ ] { } ( ) , ; ? * = ! @ \).
bool IsSafeSiteName(const CString& name);

// "websites" and "Master/VQ_Orders.mdb" of the program folder, and a site's folder and database.
CString GetSitesFolder();
CString GetMasterOrderDatabasePath();
CString GetSiteFolder(const CString& site);
CString GetSiteOrderDatabasePath(const CString& site);
// The session of a site of this installation: its database in its folder of "websites".
CSiteSession MakeSiteSession(const CString& site);
// The same for a site of another installation's data folder; an empty data folder is this one.
CSiteSession MakeSiteSession(const CString& site, const CString& dataFolder);

// Whether the sites of another installation's data folder are this installation's own: the same
// "websites" folder, or no data folder at all (the sites' sessions take an empty one as this one).
bool IsThisInstallation(const CString& dataFolder);

// The local sites: the sub-folders of "websites", names only. False when it cannot be listed.
bool ListSites(CStringArray& sites);
// Whether the local site's folder holds its order database (a safe name only).
bool SiteHasDatabase(const CString& site);
// The local sites whose folder holds their order database, sorted by name; none in a program
// folder where no site was made yet.
std::vector<CString> SitesWithDatabase();
// The local site a start opens when it is given none: the stored one when it has its database,
// else the first site by name that has one (a new home over a program folder of another person's
// sites, a site removed since); the stored one when no site has one.
CString ChooseStartSite(const CString& stored);

// Makes the site's folder (one level) and copies the master database into it. Every failure is
// shown as a message box with an OK button (a log line in a silent run); what was made stays.
SiteChange CreateSite(const CString& name);

// Renames the site's folder. The site's data source follows the database to the new folder, so
// that a program still working on the old site cannot have an empty database made in its place;
// the site's settings follow its name (MoveSiteSettings), and so do its entries in the program
// folder's lock and notice files (RenameSiteInSlotFiles), every local site's move journal that
// targets it, and the programs already running, told by a rename notice (PostSiteRename).
SiteChange RenameSite(const CString& oldName, const CString& newName);

// What the caller of DeleteSite knows that the sites do not.
struct SiteDeletion {
    // The site open in the caller's window.
    CString openSite;
    // The backup window's folder, as it stores it.
    CString backupFolder;
    // Other things that still need the site, each told in words (the move journals naming it).
    std::function<std::vector<CString>(const CString& site)> otherUses;
};

// Deletes a local site after asking, naming it and the number of its orders. Refused, with every
// reason told, while it is the open site, another program has its database open, another PC edits
// one of its orders, or a scheduled task, another site's automatic move, the Move Orders window's
// target or deletion.otherUses names it. The database is first backed up into a zip of its own in
// the backup folder (backup: that file); then the folder, the site's data source, its settings
// (what MoveSiteSettings would move) and its entries in the notices' counts go. Each outcome is
// told in a message box.
SiteChange DeleteSite(const CString& name, const SiteDeletion& deletion, CString& backup);

// The sites window's choice of sites: those of this installation or another's data folder.
enum SiteLocation { kLocalSites = 0, kOtherInstallation = 1 };

struct SiteControlStates {
    bool localList = false;
    bool create = false;
    bool rename = false;
    bool remove = false;
    bool browse = false;
    bool location = false;
    bool remoteList = false;
};
SiteControlStates GetSiteControlStates(int where, const CString& location);

// The data folder of an installation at or below a folder the user picked: the folder followed by
// "FNKD/Main/", "Main/" or "/", the first below which "websites" exists. Empty when none does.
CString FindInstallationDataFolder(const CString& browseResult);

// The sites of another installation's data folder (its "websites" sub-folders). selected: the one
// named remoteSite, else the first, -1 when none. An empty location lists nothing; a folder that
// cannot be listed shows "The Location is not valid" and gives false.
bool ListRemoteSites(const CString& location, const CString& remoteSite, CStringArray& sites, int& selected);
