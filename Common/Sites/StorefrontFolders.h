#pragma once
// The storefront's site folders, from its own registry key.
#include "Platform/Afx/String.h"

CString GetStorefrontSiteFolder(CString& site, CString sitesFolder, CString subFolder, int version);
CString GetStorefrontSitesFolder(CString& site, int version);
