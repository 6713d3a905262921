#include "Common/Database/SiteSqlLogin.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Helpers/TextScrambler.h"

namespace {

constexpr const char* kMissingServer = "-1";

// The storefront's Sites.ini as the storefront itself finds it: the user's "SitesFolder" taken as
// written, the machine's with a separator added.
CString SitesIniPath() {
    CString folder = CRegistryKey().ReadString(RegKeyStorefront, "\\Sites", "SitesFolder", CString());
    if (folder.IsEmpty()) {
        folder = CRegistryKey(HKEY_LOCAL_MACHINE)
                     .ReadString(RegKeyStorefront, "\\Sites", "SitesFolder", CString());
        if (folder.IsEmpty())
            return CString();
        if (folder.Right(1) != "\\" && folder.Right(1) != "/")
            folder += "\\";
    }
    return ToSystemPath(folder + "Sites.ini");
}

// The site's "DbServer" text, or the missing marker. Read from the section's lines, because an
// entry that is there but empty still means SQL Server, and a plain read takes empty for missing.
CString ReadDbServer(const CString& iniPath, const CString& site) {
    if (iniPath.IsEmpty())
        return kMissingServer;
    CPrivateProfile profile(iniPath, false, false);
    CStringArray& lines = profile.GetSection(site);
    for (int i = 0; i < lines.GetSize(); ++i) {
        CString key, value;
        CPrivateProfile::SplitKeyValue(lines[i], key, value);
        key.Trim();
        if (key.CompareNoCase("DbServer") == 0)
            return value;
    }
    return kMissingServer;
}

} // namespace

CSiteSqlLogin::CSiteSqlLogin() {
    CRegistryKey registry;
    m_nLoginType =
        static_cast<int>(registry.ReadLong(RegKeyUtilities, kSubkey, "EntLoginType", kWindowsSecurity));
    UnscrambleTextReversed(registry.ReadString(RegKeyUtilities, kSubkey, "Password", CString()),
                           m_strStoredPassword);
    m_strUsername = registry.ReadString(RegKeyUtilities, kSubkey, "Username", CString());
    m_strShownPassword = kHiddenPassword;
}

void CSiteSqlLogin::Save() {
    CRegistryKey registry;
    registry.WriteDword(RegKeyUtilities, kSubkey, "EntLoginType", static_cast<DWORD>(m_nLoginType));
    CString scrambled;
    ScrambleTextReversed(m_bPasswordChanged ? m_strShownPassword : m_strStoredPassword, scrambled);
    registry.WriteString(RegKeyUtilities, kSubkey, "Password", scrambled);
    registry.WriteString(RegKeyUtilities, kSubkey, "Username", m_strUsername);
}

bool GetSiteSqlServerLogin(bool& sqlServerLogin, CString& user, CString& password) {
    CString site = CRegistryKey().ReadString(RegKeyStorefront, CString(), "Site", "Site1");
    if (ReadDbServer(SitesIniPath(), site) == kMissingServer)
        return false;
    CSiteSqlLogin login;
    sqlServerLogin = login.m_nLoginType != CSiteSqlLogin::kWindowsSecurity;
    user = sqlServerLogin ? login.m_strUsername : CString();
    password = sqlServerLogin ? login.m_strStoredPassword : CString();
    return true;
}
