#pragma once
// The storefront import's settings: up to twenty storefront sites (rows), the date window and the
// import switches, kept per import type under the order-processing key. The options window writes
// them; the import reads them with defaults of its own.
#include "Platform/Afx/String.h"

inline constexpr int kCorvexSiteRows = 20;

// row -1 for a single value. A row value carries its row number, and every name then the settings
// number when that is above 0. The names of different rows and types can coincide (row 11 of
// type 0 and row 1 of type 1 both read "...11"): values already stored under this scheme must
// stay readable, so the scheme is kept as it is.
CString CorvexSettingName(const char* base, long row, long settingsNumber);

// A version text of an Enterprise storefront, whose catalogue is on SQL Server.
inline bool IsEnterpriseVersion(const CString& version) {
    return version.Find("Enterprise") >= 0;
}

struct CorvexSiteRow {
    bool include = false;
    CString version;
    CString folder;
    CString site;
    CString sqlServer;
    CString sqlUser;
    // Plain here; scrambled in the store.
    CString sqlPassword;
    long sqlAuth = 0;
    // Kept as read; nothing here uses it.
    long sqlAccess = 0;

    // An Enterprise version text with an empty server name is read as a catalogue file.
    bool IsEnterprise() const { return IsEnterpriseVersion(version) && !sqlServer.IsEmpty(); }
};

struct CCorvexImportSettings {
    CorvexSiteRow rows[kCorvexSiteRows];
    long ordersToImport = 0;
    bool useReportDescription = false;
    bool importPspOrders = false;
    bool useSameSite = false;
    bool createUniqueId = false;
    bool includeOptionNames = false;
    CString uniqueIdSeparator = "-";

    // As the options window reads them: until the window has once been closed with OK
    // ("SettingsUpgraded8"), the values of settings number 0. A row's version defaults to "9", its
    // folder and site to the ones given.
    void LoadForWindow(long settingsNumber, const CString& defaultFolder, const CString& defaultSite);
    // As the import reads them: a missing version stays empty, a missing folder or site too.
    void LoadForImport(long settingsNumber);
    // The window's OK: every value under the settings number, then "CorvexOptionsSetup" and
    // "SettingsUpgraded8".
    void Save(long settingsNumber) const;
};

// The storefront's Sites folder and current site of the newest installed version that has a
// current site; those of version 4 when none has. The options window's defaults.
void FindDefaultStorefrontSite(CString& folder, CString& site);
