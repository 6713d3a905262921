#pragma once
// One configured import type and its stored form: fourteen bracketed fields in a value named
// "ImportSettings<n>" of the order-processing key. The window writes them, the controller and the
// task dialog read them, so both sides go through these two functions.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

// eDirectory types are kept in the table but never listed, matched or saved.
inline constexpr int kOrderTypeEDirectory = 12;

class CImportTypeRecord {
public:
    CImportTypeRecord() = default;
    virtual ~CImportTypeRecord() = default;

    // A path, or "#" followed by the settings of a remote retrieval; empty when not set up.
    CString m_sFile;
    long m_nOrdersImported = 0;
    int m_nOrderType = 0;
    CTime m_tLastImport;
    bool m_bPromptForFile = false;
    bool m_bActive = true;
    // Appended to the type's own option names; unique within the table.
    long m_nSettingsNumber = 0;
    CString m_sName;
};

// 1970-01-01 01:01:01 local time: "never imported".
CTime DefaultLastImportTime();

// The stored text of a record; a "#" file goes out scrambled (its hex digits hold no brackets).
CString FormatImportTypeRecord(const CImportTypeRecord& record);
// The record of a stored text. Missing fields read empty (numbers 0); the settings number is taken
// as stored (the table makes it unique); an empty name becomes the order type's display name.
CImportTypeRecord ParseImportTypeRecord(const CString& stored);

// "%s [%s]": the name and the order type's display name; a task names its import type by this.
CString ImportTypeKey(const CImportTypeRecord& record);
