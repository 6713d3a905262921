/*
 * Turns the settings record into text and back. Parsing walks one position through the bracketed
 * fields, so its reads must keep the order in which formatting writes them.
 */
#include "Main/import/EbaySettingsRecord.h"

#include "Common/Helpers/TextHelpers.h"

#include <algorithm>
#include <cstdlib>

bool IsEbaySettingsRecord(const CString& file) {
    return !file.IsEmpty() && file.GetAt(0) == '#';
}

EbaySettingsRecord ParseEbaySettingsRecord(const CString& file) {
    EbaySettingsRecord record;
    if (!IsEbaySettingsRecord(file))
        return record;
    int position = 1;
    record.nSiteId = std::atol(NextBracketField(file, position));
    record.nSitePosition = std::atol(NextBracketField(file, position));
    record.sExpiry = NextBracketField(file, position);
    record.sToken = NextBracketField(file, position);
    record.nDays = std::atol(NextBracketField(file, position));
    // Text without a number reads as 0, thus off; a 2 reads as on and is written back as 1.
    record.bLogTraffic = std::atol(NextBracketField(file, position)) > 0;
    record.bSandbox = std::atol(NextBracketField(file, position)) > 0;
    // A record written before the days were checked asks for a plain default, not for none.
    if (record.nDays < kEbayMinDays)
        record.nDays = 5;
    // Comes after the default, so the days end within 1 to 90: 0 has become 5, while 400 becomes
    // 90 here.
    record.nDays = std::min(record.nDays, kEbayMaxDays);
    if (record.sExpiry.IsEmpty())
        record.sExpiry = kEbayTokenNotSetUp;
    return record;
}

// Writes the values as they stand; limits apply on reading.
CString FormatEbaySettingsRecord(const EbaySettingsRecord& record) {
    CString text;
    text.Format("#[%ld][%ld][%s][%s][%ld][%ld][%ld]", record.nSiteId, record.nSitePosition,
                record.sExpiry.GetString(), record.sToken.GetString(), record.nDays,
                record.bLogTraffic ? 1L : 0L, record.bSandbox ? 1L : 0L);
    return text;
}
