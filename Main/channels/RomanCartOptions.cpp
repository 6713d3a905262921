/*
 * Moves the window's values between the public members, the registry and the custom value table.
 * Load fills the members, the window may change them, and Save writes them back; Save does not run
 * Check, so the caller has to do that first. In both, the result flag is set only as the last step
 * inside RunReported, so a step that fails before it leaves the result false.
 */
#include "Main/channels/RomanCartOptions.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/RomanCartImport.h"

#include <set>

namespace {

const ErrorTitle kRomanCartOptionsTitle("Roman Cart Options Error");
constexpr const char* kRomanCartSubkey = "\\FNKD";
constexpr const char* kUpgradedFlag = "SettingsUpgraded5";
constexpr const char* kNumberWidth = "RomanCartCol0";
constexpr const char* kNameWidth = "RomanCartCol1";

bool IsRomanCartUpgraded() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kRomanCartSubkey, kUpgradedFlag, false);
}

CString FirstColumnName(long number) {
    return AppendIndexIfAbove(CRomanCartImport::kFirstColumnSetting, number, 0);
}

} // namespace

CRomanCartOptions::CRomanCartOptions(long settingsNumber) : m_nSettingsNumber(settingsNumber) {}

bool CRomanCartOptions::Load(CDBAccess& database) {
    bool read = false;
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey key;
        m_nFirstColumn = key.ReadLong(RegKeyOrderProcessing, kRomanCartSubkey,
                                      FirstColumnName(IsRomanCartUpgraded() ? m_nSettingsNumber : 0), 1);
        // A stored 0 or 51 becomes 1, so the first column passes Check straight after loading.
        if (m_nFirstColumn < 1 || m_nFirstColumn > CRomanCartCustom::kLastColumn)
            m_nFirstColumn = 1;
        m_nNumberWidth = key.ReadLong(RegKeyOrderProcessing, "", kNumberWidth, kDefaultNumberWidth);
        m_nNameWidth = key.ReadLong(RegKeyOrderProcessing, "", kNameWidth, kDefaultNameWidth);
        CRomanCartCustom table(database);
        // The table has to exist before its rows are read.
        table.CreateIfMissing();
        read = table.ReadRows(m_Rows);
    });
    return read;
}

CString CRomanCartOptions::Check() const {
    if (m_nFirstColumn < 1 || m_nFirstColumn > CRomanCartCustom::kLastColumn)
        return "The custom value must be between 1 and 50 (inclusive)";
    // The insert reports false for a number already in the set: rows with 4, 7 and 4 fail at the
    // third.
    std::set<long> used;
    for (const CRomanCartCustom::Row& row : m_Rows)
        if (!used.insert(row.number).second)
            return "You have used the same custom value number more than 1";
    return CString();
}

bool CRomanCartOptions::Save(CDBAccess& database, const std::vector<long>& otherTypes) const {
    bool saved = false;
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-3);
        CRomanCartCustom table(database);
        // A name that cannot be stored ends the save before any registry write, so the flag and
        // the first columns stay as they were.
        for (const CRomanCartCustom::Row& row : m_Rows)
            if (!table.SetNumber(row.name, row.number))
                return;
        CRegistryKey key;
        if (!IsRomanCartUpgraded()) {
            // With a bare value of 7, types 2 and 3, and type 2 saving 12, type 3 gets 7 and type
            // 2 gets 12. Once the flag is set this is skipped, since it would overwrite the other
            // types' own values.
            const long shared = key.ReadLong(RegKeyOrderProcessing, kRomanCartSubkey, FirstColumnName(0), 1);
            for (long number : otherTypes)
                if (number > 0 && number != m_nSettingsNumber)
                    key.WriteLong(RegKeyOrderProcessing, kRomanCartSubkey, FirstColumnName(number), shared);
        }
        key.WriteLong(RegKeyOrderProcessing, kRomanCartSubkey, FirstColumnName(m_nSettingsNumber),
                      m_nFirstColumn);
        key.WriteLong(RegKeyOrderProcessing, "", kNumberWidth, m_nNumberWidth);
        key.WriteLong(RegKeyOrderProcessing, "", kNameWidth, m_nNameWidth);
        // Written last, so that types go on reading the bare name until their numbered values are
        // in place.
        key.WriteBool(RegKeyOrderProcessing, kRomanCartSubkey, kUpgradedFlag, true);
        saved = true;
    });
    return saved;
}
