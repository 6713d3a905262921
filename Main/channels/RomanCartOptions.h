#pragma once
// What the RomanCart options window of one import type shows and stores: the site's extra field
// names with their custom value columns, the column of a site's first name (numbered per import
// type once "SettingsUpgraded5" is set, unnumbered before, as the importer reads it) and the
// widths of the window's two list columns.
#include "Main/channels/RomanCartCustom.h"
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;

class CRomanCartOptions {
public:
    static constexpr long kDefaultNumberWidth = 55;
    static constexpr long kDefaultNameWidth = 333;

    explicit CRomanCartOptions(long settingsNumber);

    // The values for the type and the site's names; a first column outside 1 to 50 shows as 1.
    // False (reported) when the names could not be read.
    bool Load(CDBAccess& database);
    // The message of the first check the values fail; empty when they pass.
    CString Check() const;
    // Each name's column into the table, the first column under the type's numbered name, the
    // widths, then the flag. Until the flag is set every RomanCart type reads the unnumbered first
    // column, so each of otherTypes (settings numbers) gets it under its own numbered name first.
    bool Save(CDBAccess& database, const std::vector<long>& otherTypes) const;

    long m_nFirstColumn = 1;
    long m_nNumberWidth = kDefaultNumberWidth;
    long m_nNameWidth = kDefaultNameWidth;
    std::vector<CRomanCartCustom::Row> m_Rows;

    long SettingsNumber() const { return m_nSettingsNumber; }

private:
    long m_nSettingsNumber;
};
