#pragma once
// The one way both programs read and write INI files. Reads go through the profile functions, or,
// for files read value by value many times, through a copy of the whole file kept by the object.
// The copy is searched literally: a key is found only at the start of a line (after CR LF or LF), written
// exactly as asked (letter case included) and followed directly by "=", and a section header
// only as "[" + name + "]" in the same case; the value is the rest of the line, untrimmed. Writes
// always go to the file and never change the copy.
//
// The registry flag "CacheIni" (Utilities key) turns the copy off for every object.
//
// Files of many values are read and written whole: ReadWholeFile parses the file once and every
// read after it is answered from that reading, by the profile functions' rules; between
// BeginWriteBatch and CommitWriteBatch the writes are gathered and then made in one rewrite of the
// file, which ends exactly as the same writes made one by one would leave it.
#include "Platform/Afx/String.h"
#include "Platform/Win/Profile.h"

#include <memory>
#include <optional>
#include <vector>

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

    // Reads and parses the whole file now; from then on GetString, GetInt, GetBool, GetSection and
    // GetSectionNames answer from it as the profile functions would (names without case, blanks
    // trimmed, quotes removed, a stored 99999 read as missing), never reading the file again.
    // False when the file cannot be read (every key is then missing).
    bool ReadWholeFile();

    // From here on writes are gathered: each returns whether its texts can be written at all.
    void BeginWriteBatch();
    // Makes the gathered writes in one rewrite of the file (written under a temporary name and
    // renamed); false when the file could not be written. A batch never committed is dropped.
    bool CommitWriteBatch();

    // Always read from the file, with or without the copy (unless the whole file was read).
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
    std::unique_ptr<CProfileSnapshot> m_pWholeFile;
    std::optional<std::vector<ProfileWrite>> m_batch;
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
