#pragma once
// The one way both programs read and write INI files. Reads go through the profile functions, or,
// for files read value by value many times, through a copy of the whole file kept by the object.
// The copy is searched literally: a key is found only at the start of a CR LF line, written
// exactly as asked (letter case included) and followed directly by "=", and a section header
// only as "[" + name + "]" in the same case; the value is the rest of the line, untrimmed. Writes
// always go to the file and never change the copy.
//
// The registry flag "CacheIni" (Utilities key) turns the copy off for every object.
#include "Platform/Afx/String.h"

class CPrivateProfile {
public:
    CPrivateProfile(const CString& fileName, bool inProgramFolder, bool useCache);
    virtual ~CPrivateProfile() = default;
    CPrivateProfile(const CPrivateProfile&) = delete;
    CPrivateProfile& operator=(const CPrivateProfile&) = delete;

    // Each returns whether the key was found; value holds the default when it was not. An empty
    // stored text counts as missing.
    bool GetString(const CString& section, const CString& key, CString& value, const CString& def);
    // Without the copy a stored 99999 reads as missing (it marks a missing key); with it the text
    // is read with atol.
    bool GetInt(const CString& section, const CString& key, int& value, int def);
    bool GetBool(const CString& section, const CString& key, bool& value, bool def);

    bool WriteString(const CString& section, const CString& key, const CString& text);
    bool WriteInt(const CString& section, const CString& key, int value);
    bool WriteBool(const CString& section, const CString& key, bool value);

    // Always read from the file, with or without the copy.
    CStringArray& GetSectionNames();
    // The lines "key=value" of the section.
    CStringArray& GetSection(const CString& section);

    // Splits at the first "="; a line without one gives two empty texts. Always true.
    static bool SplitKeyValue(const CString& line, CString& key, CString& value);

    const CString& GetPath() const { return m_strPath; }

    static constexpr int kValueBufferSize = 1024;
    static constexpr int kListBufferSize = 512000;
    static constexpr int kMissingNumber = 99999;

private:
    bool GetCachedString(const CString& section, const CString& key, CString& value);
    bool LoadCachedText();
    void FindCachedSection(const CString& section);
    // Reads the list a profile call leaves in a buffer of kListBufferSize bytes.
    template <class Call> void ReadList(CStringArray& list, Call call);

    CString m_strPath;
    CStringArray m_arrSectionNames;
    CStringArray m_arrSectionLines;
    bool m_bUseCache;
    char m_szValue[kValueBufferSize];
    CString m_strCachedText;
    CString m_strLastSection;
    int m_nSectionStart = -1;
    int m_nReadPosition = -1;
    int m_nSectionEnd = 0;
    int m_nTextLength = 0;
};
