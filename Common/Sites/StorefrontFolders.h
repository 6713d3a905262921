#pragma once
// The storefront's site folders, from its own registry key.
#include "Platform/Afx/String.h"

// The storefront's installation folder as stored (this user's value, else the machine's).
CString GetStorefrontInstallRoot(int version);
CString GetStorefrontSiteFolder(CString& site, CString sitesFolder, CString subFolder, int version);
CString GetStorefrontSitesFolder(CString& site, int version);
