#pragma once
// The five values that tune the native importer's CubeCart mode, kept per import type under
// "\FNKD". The options window edits them; the native importer reads the same names.
#include "Main/import/NativeImportOptions.h"
#include "Platform/Afx/String.h"

#include <vector>

class CCubeCartImportOptions {
public:
    explicit CCubeCartImportOptions(long settingsNumber);

    // The values the importer reads for this type: under its numbered names once the native
    // channel's flag ("SettingsUpgraded4") is set, under the unnumbered ones before; defaults
    // where none is stored.
    bool Load();
    // All five under the type's own numbered names, then the native channel's flag, so that the
    // importer reads them. The flag is shared by every native and CubeCart type (`sharers`, this
    // one among them or not): each one's values are carried to its numbered names first. False
    // (reported) when something could not be stored.
    bool Save(const std::vector<NativeChannelType>& sharers) const;

    bool m_bSplitVat = false;
    CString m_sVatCountryCodes = kNativeDefaultVatCountries;
    bool m_bDontSplitVat = false;
    CString m_sDontSplitVatLocations = kNativeDefaultDontSplitLocations;
    bool m_bQtyAdjust = false;

    long SettingsNumber() const { return m_nSettingsNumber; }

private:
    // The values under the names numbered `number`, or under the settings number's.
    void Read(long number);
    void Write(long number) const;

    long m_nSettingsNumber;
};
