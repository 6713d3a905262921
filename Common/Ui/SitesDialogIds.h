#pragma once
// Template and control ids of the sites windows, the storefront site's SQL Server login and the
// compact, repair and restore windows of a site's order database. The window classes include this
// file and their templates (SitesDialogTemplates.cpp) are read together with the same #define
// lines. Only #define lines and comments: the template reader understands no more.

// The SQL Server login of the storefront's site
#define IDD_ENTERPRISE_LOGIN 107
#define IDC_LOGIN_WINDOWS 4300
#define IDC_LOGIN_SQL 4301
#define IDC_LOGIN_USER_LABEL 4302
#define IDC_LOGIN_USER 4303
#define IDC_LOGIN_PASSWORD_LABEL 4304
#define IDC_LOGIN_PASSWORD 4305

// The name of a new site, and a site's new name
#define IDD_SITE_NAME 196
#define IDD_SITE_NAME2 220
#define IDC_SITE_NAME 4310

// The sites of this installation or of another's data folder
#define IDD_SITES 6190
#define IDC_SITES_LOCAL 4320
#define IDC_SITES_OTHER 4321
#define IDC_SITES_LOCAL_LIST 4322
#define IDC_SITES_LOCATION 4323
#define IDC_SITES_REMOTE_LIST 4324
#define IDC_SITES_BROWSE 4325
#define IDC_SITES_CREATE 4326
#define IDC_SITES_RENAME 4327
#define IDC_SITES_DELETE 4328

// Compact and repair of the site's order database; the level is shown on its own button
#define IDD_REPAIR 215
#define IDC_REPAIR_PRODUCTS 1193
#define IDC_REPAIR_LEVEL 1194
#define IDC_REPAIR_LOG 1312
#define IDC_REPAIR_CUSTOMERS 1530
#define IDC_REPAIR_COMPACT 1557
#define IDC_REPAIR_ORDERS 1558
#define IDC_REPAIR_SIZE 1563

// The file a site's order database is restored from
#define IDD_RESTORE 203
#define IDC_RESTORE_BROWSE 1039
#define IDC_RESTORE_FILE 1121
#define IDC_RESTORE_INFO 1347
