/*
 * Converts between an Amazon settings record and its one-line text. Formatting and parsing must
 * keep the same field order, because the fields carry no names and are told apart by position
 * alone.
 */
#include "Main/import/AmazonSCSettingsRecord.h"

#include "Common/Helpers/TextHelpers.h"

#include <cstdlib>

int FindAmazonMarketplaceSite(const CString& site) {
    for (size_t i = 0; i < AmazonMarketplaceSites.size(); ++i)
        if (site == AmazonMarketplaceSites[i])
            return static_cast<int>(i);
    return -1;
}

bool IsAmazonSCSettingsRecord(const CString& file) {
    return !file.IsEmpty() && file.GetAt(0) == '#';
}

AmazonSCSettingsRecord ParseAmazonSCSettingsRecord(const CString& file) {
    AmazonSCSettingsRecord record;
    if (!IsAmazonSCSettingsRecord(file))
        return record;
    // Each field starts at the next "[", so a "]" inside one value cuts only that value.
    int position = 1;
    record.sSellerId = NextBracketField(file, position);
    record.sMarketplaceSite = NextBracketField(file, position);
    record.sAccessKeyId = NextBracketField(file, position);
    record.sSecretKey = NextBracketField(file, position);
    record.nDaysBack = std::atol(NextBracketField(file, position));
    // Any number but 0 counts as true; the formatter writes 1 or 0, so 30 days with import at once
    // ends in "[30][1]".
    record.bImportAtOnce = std::atol(NextBracketField(file, position)) != 0;
    return record;
}

CString FormatAmazonSCSettingsRecord(const AmazonSCSettingsRecord& record) {
    CString text;
    text.Format("#[%s][%s][%s][%s][%ld][%ld]", record.sSellerId, record.sMarketplaceSite, record.sAccessKeyId,
                record.sSecretKey, record.nDaysBack, record.bImportAtOnce ? 1L : 0L);
    return text;
}
