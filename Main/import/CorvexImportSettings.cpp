/*
 * Loads and saves the storefront import's settings in the registry, as one set of names per
 * settings number. Loads and saves alike go through a small store that builds the registry name
 * from a base name, a site row and the settings number, so a value is found again only if all
 * three match. One load fills the settings window with usable defaults, the other feeds the import
 * and leaves absent texts empty. Saving also sets an unnumbered flag, which decides whether the
 * window's load honours its settings number.
 */
#include "Main/import/CorvexImportSettings.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/StorefrontFolders.h"

namespace {

constexpr const char* kCorvexSubkey = "\\FNKD";
// Never numbered: it says whether the numbered names are in use at all.
constexpr const char* kUpgradedName = "SettingsUpgraded8";

// Holds one settings number for its lifetime, so a load or save cannot mix two sets. Callers pass
// row -1 for a setting that belongs to no single site row.
class CSettingsStore {
public:
    explicit CSettingsStore(long settingsNumber) : m_nSettingsNumber(settingsNumber) {}

    CString Text(const char* base, long row, const CString& def) {
        return m_key.ReadString(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), def);
    }
    long Number(const char* base, long row, long def) {
        return m_key.ReadLong(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), def);
    }
    bool Flag(const char* base, long row, bool def) {
        return m_key.ReadBool(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), def);
    }
    void SetText(const char* base, long row, const CString& value) {
        m_key.WriteString(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), value);
    }
    void SetNumber(const char* base, long row, long value) {
        m_key.WriteLong(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), value);
    }
    void SetFlag(const char* base, long row, bool value) {
        m_key.WriteBool(RegKeyOrderProcessing, kCorvexSubkey, Name(base, row), value);
    }

private:
    CString Name(const char* base, long row) const { return CorvexSettingName(base, row, m_nSettingsNumber); }

    CRegistryKey m_key;
    long m_nSettingsNumber;
};

// Shared by both loads, so the window and the import fall back to the same defaults for these
// run-wide choices.
void LoadSwitches(CSettingsStore& store, CCorvexImportSettings& settings) {
    settings.ordersToImport = store.Number("CorvexOrdersToImport", -1, 0);
    settings.useReportDescription = store.Flag("CorvexUseReportDesc", -1, false);
    settings.importPspOrders = store.Flag("CorvexImportPSPOrders", -1, false);
    settings.useSameSite = store.Flag("CorvexImportUseSameSite", -1, false);
    settings.createUniqueId = store.Flag("CorvexImportCreateUniqueID", -1, false);
    settings.includeOptionNames = store.Flag("CorvexImportIncludeOptionNames", -1, false);
    settings.uniqueIdSeparator = store.Text("CorvexImportUniqueIDSep", -1, "-");
}

void LoadLogin(CSettingsStore& store, long row, CorvexSiteRow& site) {
    site.sqlServer = store.Text("CorvexSQLServer", row, CString());
    site.sqlUser = store.Text("CorvexSQLUsername", row, CString());
    // The stored text is scrambled by Save with the matching routine; the two must change together
    // or stored passwords no longer read back.
    UnscrambleTextReversed(store.Text("CorvexSQLPassword", row, CString()), site.sqlPassword);
    site.sqlAuth = store.Number("CorvexSQLAuth", row, 0);
}

} // namespace

// Row 0 passes the test and is numbered like the other rows; only a negative row leaves the number
// out. The settings number goes on last, with 0 as the limit it must exceed.
CString CorvexSettingName(const char* base, long row, long settingsNumber) {
    CString name = base;
    if (row >= 0)
        name = AppendLongNumber(name, row);
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

void CCorvexImportSettings::LoadForWindow(long settingsNumber, const CString& defaultFolder,
                                          const CString& defaultSite) {
    // Until a Save has set the flag, every settings number reads set 0. Opening set 2 then shows
    // the values of set 0; after Save(2) the same call reads set 2's own names.
    if (!CRegistryKey().ReadBool(RegKeyOrderProcessing, kCorvexSubkey, kUpgradedName, false))
        settingsNumber = 0;
    CSettingsStore store(settingsNumber);
    for (long row = 0; row < kCorvexSiteRows; ++row) {
        CorvexSiteRow& site = rows[row];
        site.folder = store.Text("CorvexOptionsFolder", row, defaultFolder);
        site.site = store.Text("CorvexOptionsSite", row, defaultSite);
        site.version = store.Text("CorvexOptionsVersion", row, "9");
        site.include = store.Flag("CorvexOptionsInclude", row, false);
        LoadLogin(store, row, site);
        site.sqlAccess = store.Number("CorvexSQLAccess", row, 0);
    }
    LoadSwitches(store, *this);
}

// Does not read sqlAccess, which keeps the value the object already had.
void CCorvexImportSettings::LoadForImport(long settingsNumber) {
    CSettingsStore store(settingsNumber);
    for (long row = 0; row < kCorvexSiteRows; ++row) {
        CorvexSiteRow& site = rows[row];
        site.include = store.Flag("CorvexOptionsInclude", row, false);
        site.version = store.Text("CorvexOptionsVersion", row, CString());
        // The version has to be read before this test. For other versions the login fields stay as
        // they were.
        if (IsEnterpriseVersion(site.version))
            LoadLogin(store, row, site);
        site.folder = store.Text("CorvexOptionsFolder", row, CString());
        site.site = store.Text("CorvexOptionsSite", row, CString());
    }
    LoadSwitches(store, *this);
}

// Writes every row in full, included or not, and the login whatever the version, so the object
// should come from LoadForWindow, which fills all these fields.
void CCorvexImportSettings::Save(long settingsNumber) const {
    CSettingsStore store(settingsNumber);
    for (long row = 0; row < kCorvexSiteRows; ++row) {
        const CorvexSiteRow& site = rows[row];
        store.SetText("CorvexOptionsFolder", row, site.folder);
        store.SetText("CorvexOptionsSite", row, site.site);
        store.SetText("CorvexOptionsVersion", row, site.version);
        store.SetFlag("CorvexOptionsInclude", row, site.include);
        store.SetText("CorvexSQLServer", row, site.sqlServer);
        store.SetText("CorvexSQLUsername", row, site.sqlUser);
        CString scrambled;
        ScrambleTextReversed(site.sqlPassword, scrambled);
        store.SetText("CorvexSQLPassword", row, scrambled);
        store.SetNumber("CorvexSQLAccess", row, site.sqlAccess);
        store.SetNumber("CorvexSQLAuth", row, site.sqlAuth);
    }
    store.SetFlag("CorvexOptionsSetup", -1, true);
    store.SetNumber("CorvexOrdersToImport", -1, ordersToImport);
    store.SetFlag("CorvexUseReportDesc", -1, useReportDescription);
    store.SetFlag("CorvexImportUseSameSite", -1, useSameSite);
    store.SetFlag("CorvexImportPSPOrders", -1, importPspOrders);
    store.SetFlag("CorvexImportCreateUniqueID", -1, createUniqueId);
    store.SetFlag("CorvexImportIncludeOptionNames", -1, includeOptionNames);
    store.SetText("CorvexImportUniqueIDSep", -1, uniqueIdSeparator);
    // Written directly, because the store would add the settings number to the name, and last,
    // after the numbered values are in place.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kCorvexSubkey, kUpgradedName, true);
}

// Tries the highest version first and stops at the first that yields a site. If none does, site
// ends empty and folder holds the result for version 4, so success shows in site, not in folder.
void FindDefaultStorefrontSite(CString& folder, CString& site) {
    for (int version = 11; version >= 4; --version) {
        folder = GetStorefrontSitesFolder(site, version);
        if (!site.IsEmpty())
            return;
    }
}
