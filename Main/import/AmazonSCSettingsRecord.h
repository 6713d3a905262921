#pragma once
// What an Amazon Seller Central import type needs to fetch its orders report, kept in the type's
// file field in place of a file name: "#" and six bracketed fields. The type window writes it; the
// report retrieval reads it.
#include "Platform/Afx/String.h"

#include <array>

// The marketplace rows in the order the window lists them; the retrieval picks its endpoint and
// marketplace by the index of the row the record names.
inline constexpr std::array<const char*, 7> AmazonMarketplaceSites = {
    "www.amazon.co.uk", "www.amazon.de", "www.amazon.it", "www.amazon.es",
    "www.amazon.fr",    "www.amazon.ca", "www.amazon.com"};

// The row index of a marketplace text; -1 when no row has it.
int FindAmazonMarketplaceSite(const CString& site);

struct AmazonSCSettingsRecord {
    CString sSellerId;
    CString sMarketplaceSite;
    CString sAccessKeyId;
    // Stored as it is inside the record; the table scrambles the whole record.
    CString sSecretKey;
    long nDaysBack = 0;
    bool bImportAtOnce = false;
};

// A file field is a record only when it begins with "#".
bool IsAmazonSCSettingsRecord(const CString& file);
// The fields as stored (numbers as atol reads them, a missing field empty or 0); the defaults of a
// new record when the text is no record.
AmazonSCSettingsRecord ParseAmazonSCSettingsRecord(const CString& file);
CString FormatAmazonSCSettingsRecord(const AmazonSCSettingsRecord& record);
