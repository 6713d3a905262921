/*
 * Works out the storefront's folders from its registry values. Unless the caller names a sites
 * folder, the machine's own sites folder is used, and the installation folder when that is empty.
 * The site's name also travels back to the caller through the first parameter, and the path
 * returned is in this system's form.
 */
#include "Common/Sites/StorefrontFolders.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"

namespace {

CString ReadStorefrontSitesRoot(int version) {
    CString folder = CRegistryKey(HKEY_LOCAL_MACHINE)
                         .ReadString(RegKeyStorefront, "\\Sites", "SitesFolder", CString(), version);
    return folder;
}

CString ReadStorefrontSite(int version) {
    return CRegistryKey().ReadString(RegKeyStorefront, CString(), "Site", CString(), version);
}

} // namespace

CString GetStorefrontInstallRoot(int version) {
    CString root =
        CRegistryKey().ReadString(RegKeyStorefront, "\\Original\\InstallRoot", CString(), CString(), version);
    if (root.IsEmpty())
        root = CRegistryKey(HKEY_LOCAL_MACHINE)
                   .ReadString(RegKeyStorefront, "\\Original\\InstallRoot", CString(), CString(), version);
    return root;
}

CString GetStorefrontSiteFolder(CString& site, CString sitesFolder, CString subFolder, int version) {
    if (site.IsEmpty())
        site = ReadStorefrontSite(version);
    if (sitesFolder.IsEmpty()) {
        sitesFolder = ReadStorefrontSitesRoot(version);
        // A sites folder from the registry holds the sites directly, so the caller's subFolder is
        // dropped; it counts only below the installation folder or a sitesFolder passed in.
        if (!sitesFolder.IsEmpty())
            subFolder.Empty();
        else
            sitesFolder = GetStorefrontInstallRoot(version);
    }
    return ToSystemPath(sitesFolder + subFolder + "\\" + site);
}

CString GetStorefrontSitesFolder(CString& site, int version) {
    site = ReadStorefrontSite(version);
    CString folder = ReadStorefrontSitesRoot(version);
    if (folder.IsEmpty())
        folder = GetStorefrontInstallRoot(version);
    folder = ToSystemPath(folder);
    // The sites may lie one level down, in Sites; without such a folder the root itself is
    // returned.
    CString candidate = folder + BackslashIfMissing(folder) + "Sites";
    if (WaitForFile(candidate, 1, 1000))
        folder = candidate;
    return folder;
}
