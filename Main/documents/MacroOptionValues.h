#pragma once
// The user text macros of the current site as the macro options page holds them: every row of
// TText, in the order the database returns the table. An empty TText first gets the default
// macros, so that the first documents of a new site already find them. Nothing here edits the
// rows; the main program's page does that and writes the table back.
#include "Platform/Afx/String.h"

#include <vector>

struct MacroEntry {
    CString sField;
    CString sValue;
    CString sDesc;
    long nType = 0;
    long ID = 0;
    CString sCheckField;
    CString sCheckValue;
};

class CMacroOptionValues {
public:
    // Seeds an empty TText with the default macros, then loads all rows, replacing the list. A
    // failure is reported under "Macro Options Error"; the rows read before it stay.
    void LoadMacros();

    // The rows; the main program's page offered at most 512, but every row of the table is kept.
    std::vector<MacroEntry> m_Macros;

    // Address print settings that only the main program's options window fills and reads back.
    long m_nIncludeCountryPrintName = -1;
    long m_nAddressBlockWidth = 0;
    bool m_bEUFormatForAddresses = false;
};
