#pragma once
// What an eBay import type needs to fetch its orders, kept in the type's file field in place of a
// file name: "#" and seven bracketed fields (site id, the site's row in the type window's list,
// the token's expiry, the token, days back, log traffic, sandbox). The type window writes it; the
// retrieval and the client that completes sales read it through this one reader.
#include "Platform/Afx/String.h"

// The record names its site by both: the window selects by row, the service wants the id.
struct EbaySite {
    const char* name;
    int siteId;
};
// The sixteen sites in the order the account window lists them.
inline constexpr EbaySite EbaySiteTable[] = {
    {"UK", 3},
    {"USA", 0},
    {"Canada", 2},
    {"France", 71},
    {"Germany", 77},
    {"Ireland", 205},
    {"Australia", 15},
    {"Spain", 186},
    {"Austria", 16},
    {"Italy", 101},
    {"Belgium (Dutch)", 123},
    {"Netherlands", 146},
    {"Switzerland", 193},
    {"eBayMotors", 100},
    {"Belgium (French)", 23},
    {"Canada (French)", 210},
};

inline constexpr const char* kEbayTokenNotSetUp = "Not setup - Click on Setup button";

struct EbaySettingsRecord {
    long nSiteId = 3;
    long nSitePosition = 0;
    CString sExpiry = kEbayTokenNotSetUp;
    // Never logged.
    CString sToken;
    long nDays = 5;
    bool bLogTraffic = false;
    // Above 0 in field 7: the sandbox service and its key set, else the live one.
    bool bSandbox = false;
};

inline constexpr long kEbayMinDays = 1;
inline constexpr long kEbayMaxDays = 90;

// A file field is a record only when it begins with "#".
bool IsEbaySettingsRecord(const CString& file);
// The fields as the window shows them: days below 1 read as 5 and above 90 as 90, an empty expiry
// as kEbayTokenNotSetUp. The defaults of a new record when the text is no record.
EbaySettingsRecord ParseEbaySettingsRecord(const CString& file);
CString FormatEbaySettingsRecord(const EbaySettingsRecord& record);
