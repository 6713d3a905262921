/*
 * Converts an import type record to and from one line of bracketed fields, and builds the key that
 * names a type. Fields are recognised by position alone, so the order in FormatImportTypeRecord
 * and the indexes in ParseImportTypeRecord must change together, along with kFieldCount.
 */
#include "Main/import/ImportTypeRecord.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"

#include <cstdlib>

namespace {

constexpr int kFieldCount = 14;

} // namespace

CTime DefaultLastImportTime() {
    return CTime(1970, 1, 1, 1, 1, 1);
}

CString FormatImportTypeRecord(const CImportTypeRecord& record) {
    CString file = record.m_sFile;
    // The "#" itself stays plain, because the parser needs it to know that the rest must be
    // unscrambled.
    if (!file.IsEmpty() && file[0] == '#') {
        CString scrambled;
        ScrambleTextReversed(file.Mid(1), scrambled);
        file = "#" + scrambled;
    }
    const CTime& when = record.m_tLastImport;
    CString stored;
    // Date and time fill fields 0 to 5, the order type 6, the file 7 and the count 8. Field 10 is
    // a constant "Y" that the parser skips, but it must stay so that the active flag remains field
    // 11.
    stored.Format("[%d][%d][%d][%d][%d][%d][%d][%s][%ld][%c][%c][%c][%ld][%s]", when.GetYear(),
                  when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond(),
                  record.m_nOrderType, file, record.m_nOrdersImported, record.m_bPromptForFile ? 'Y' : 'N',
                  'Y', record.m_bActive ? 'Y' : 'N', record.m_nSettingsNumber, record.m_sName);
    return stored;
}

CImportTypeRecord ParseImportTypeRecord(const CString& stored) {
    CString fields[kFieldCount];
    int position = 0;
    for (CString& field : fields)
        position = ExtractBracketField(stored, position, field);

    CImportTypeRecord record;
    int date[6];
    for (int i = 0; i < 6; ++i)
        date[i] = std::atoi(fields[i].GetString());
    record.m_tLastImport = CTime(date[0], date[1], date[2], date[3], date[4], date[5]);
    record.m_nOrderType = std::atoi(fields[6].GetString());
    record.m_sFile = fields[7];
    if (!record.m_sFile.IsEmpty() && record.m_sFile[0] == '#') {
        CString plain;
        UnscrambleTextReversed(record.m_sFile.Mid(1), plain);
        record.m_sFile = "#" + plain;
    }
    record.m_nOrdersImported = std::atol(fields[8].GetString());
    record.m_bPromptForFile = fields[9] == "Y";
    // An empty flag counts as active, whereas an empty prompt flag above counts as no. eDirectory
    // types come back inactive whatever was stored.
    record.m_bActive =
        (fields[11] == "Y" || fields[11].IsEmpty()) && record.m_nOrderType != kOrderTypeEDirectory;
    record.m_nSettingsNumber = std::atol(fields[12].GetString());
    record.m_sName = fields[13].IsEmpty() ? GetOrderTypeName(record.m_nOrderType) : fields[13];
    return record;
}

CString ImportTypeKey(const CImportTypeRecord& record) {
    CString key;
    key.Format("%s [%s]", record.m_sName, GetOrderTypeName(record.m_nOrderType));
    return key;
}
