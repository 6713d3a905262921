#include "Common/Settings/PrivateProfile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Win/Profile.h"
#include "Platform/Win/System.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kPrivateProfileTitle = "Private Profile Error";
constexpr int kReadTries = 10;
constexpr DWORD kReadPauseMs = 500;

} // namespace

CPrivateProfile::CPrivateProfile(const CString& fileName, bool inProgramFolder, bool useCache)
    : m_strPath(inProgramFolder ? GetProgramPath(fileName) : fileName), m_bUseCache(useCache) {
    std::memset(m_szValue, 0, sizeof(m_szValue));
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey registry;
        bool cacheAllowed = registry.ReadBool(RegKeyUtilities, "", "CacheIni", true);
        // Written back so that the switch is there to be found and turned off.
        registry.WriteBool(RegKeyUtilities, "", "CacheIni", cacheAllowed);
        m_bUseCache = useCache && cacheAllowed;
    });
}

bool CPrivateProfile::GetString(const CString& section, const CString& key, CString& value,
                                const CString& def) {
    value = def;
    bool found = false;
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-2);
        if (m_pWholeFile) {
            std::string text;
            if (m_pWholeFile->GetString(section.GetString(), key.GetString(), text) && !text.empty()) {
                // Cut as the read into the value buffer cuts it.
                value = CutText(CString(text.c_str()), kValueBufferSize - 1);
                found = true;
            }
            return;
        }
        if (m_bUseCache) {
            found = GetCachedString(section, key, value);
            return;
        }
        m_szValue[0] = '\0';
        if (GetPrivateProfileStringA(section, key, "", m_szValue, kValueBufferSize, ToSystemPath(m_strPath)) >
            0) {
            value = m_szValue;
            found = true;
        }
    });
    return found;
}

bool CPrivateProfile::GetInt(const CString& section, const CString& key, int& value, int def) {
    value = def;
    bool found = false;
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-3);
        if (m_pWholeFile) {
            const int number =
                static_cast<int>(m_pWholeFile->GetInt(section.GetString(), key.GetString(), kMissingNumber));
            if (number != kMissingNumber) {
                value = number;
                found = true;
            }
            return;
        }
        if (m_bUseCache) {
            CString text, defText;
            defText.Format("%d", def);
            found = GetString(section, key, text, defText);
            value = static_cast<int>(AfxAtol(text));
            return;
        }
        int number =
            static_cast<int>(GetPrivateProfileIntA(section, key, kMissingNumber, ToSystemPath(m_strPath)));
        if (number != kMissingNumber) {
            value = number;
            found = true;
        }
    });
    return found;
}

bool CPrivateProfile::GetBool(const CString& section, const CString& key, bool& value, bool def) {
    int number = 0;
    bool found = GetInt(section, key, number, def ? 1 : 0);
    value = number != 0;
    return found;
}

bool CPrivateProfile::WriteString(const CString& section, const CString& key, const CString& text) {
    bool written = false;
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-4);
        if (m_batch) {
            written = CanWritePrivateProfileString(section, key, text);
            if (written)
                m_batch->push_back(ProfileWrite{section.GetString(), std::string(key.GetString()),
                                                std::string(text.GetString())});
            return;
        }
        written = WritePrivateProfileStringA(section, key, text, ToSystemPath(m_strPath)) != FALSE;
    });
    return written;
}

bool CPrivateProfile::WriteInt(const CString& section, const CString& key, int value) {
    CString text;
    text.Format("%d", value);
    return WriteString(section, key, text);
}

bool CPrivateProfile::WriteBool(const CString& section, const CString& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

template <class Call> void CPrivateProfile::ReadList(CStringArray& list, Call call) {
    list.RemoveAll();
    // One byte more than the size passed, as a guard behind the closing NULs.
    std::vector<char> buffer(kListBufferSize + 1, '\0');
    call(buffer.data(), static_cast<DWORD>(kListBufferSize));
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1)
        list.Add(p);
}

bool CPrivateProfile::ReadWholeFile() {
    bool read = false;
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-7);
        m_pWholeFile = std::make_unique<CProfileSnapshot>(ToSystemPath(m_strPath));
        read = m_pWholeFile->IsLoaded();
    });
    return read;
}

void CPrivateProfile::BeginWriteBatch() {
    m_batch.emplace();
}

bool CPrivateProfile::CommitWriteBatch() {
    if (!m_batch)
        return false;
    std::vector<ProfileWrite> writes = std::move(*m_batch);
    m_batch.reset();
    bool written = false;
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-8);
        written = WritePrivateProfileStrings(writes, ToSystemPath(m_strPath)) != FALSE;
    });
    return written;
}

CStringArray& CPrivateProfile::GetSectionNames() {
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-5);
        if (m_pWholeFile) {
            m_arrSectionNames.RemoveAll();
            for (const std::string& name : m_pWholeFile->SectionNames())
                m_arrSectionNames.Add(name.c_str());
            return;
        }
        ReadList(m_arrSectionNames, [&](LPSTR buffer, DWORD size) {
            GetPrivateProfileSectionNamesA(buffer, size, ToSystemPath(m_strPath));
        });
    });
    return m_arrSectionNames;
}

CStringArray& CPrivateProfile::GetSection(const CString& section) {
    RunReported(kPrivateProfileTitle, [&] {
        SetErrorStep(-6);
        if (m_pWholeFile) {
            m_arrSectionLines.RemoveAll();
            for (const std::string& line : m_pWholeFile->SectionLines(section.GetString()))
                m_arrSectionLines.Add(line.c_str());
            return;
        }
        ReadList(m_arrSectionLines, [&](LPSTR buffer, DWORD size) {
            GetPrivateProfileSectionA(section, buffer, size, ToSystemPath(m_strPath));
        });
    });
    return m_arrSectionLines;
}

bool CPrivateProfile::SplitKeyValue(const CString& line, CString& key, CString& value) {
    key.Empty();
    value.Empty();
    int equals = line.Find('=');
    if (equals >= 0) {
        key = line.Left(equals);
        value = line.Mid(equals + 1);
    }
    return true;
}

bool CPrivateProfile::LoadCachedText() {
    // Another program may be rewriting the file just now: an empty read is tried again.
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        m_strCachedText = ReadProfileText(ToSystemPath(m_strPath));
        m_nTextLength = m_strCachedText.GetLength();
        if (!m_strCachedText.IsEmpty())
            return true;
        if (attempt < kReadTries)
            Sleep(kReadPauseMs);
    }
    return false;
}

void CPrivateProfile::FindCachedSection(const CString& section) {
    m_strLastSection = section;
    m_nSectionStart = m_strCachedText.Find("[" + section + "]");
    m_nReadPosition = -1;
    m_nSectionEnd = m_nTextLength;
    if (m_nSectionStart < 0)
        return;
    // The header line ends at its first CR or LF; -1 when the text ends first.
    int position = m_nSectionStart;
    while (position < m_nTextLength && m_strCachedText[position] != '\r' && m_strCachedText[position] != '\n')
        ++position;
    m_nReadPosition = position < m_nTextLength ? position : -1;
    // Lines end in CR LF or, in a file saved by an editor here, in LF alone.
    int next = m_strCachedText.Find("\n[", m_nReadPosition);
    m_nSectionEnd = next >= 0 ? next : m_nTextLength;
}

bool CPrivateProfile::GetCachedString(const CString& section, const CString& key, CString& value) {
    if (m_strCachedText.IsEmpty() && !LoadCachedText())
        return false;
    if (section != m_strLastSection)
        FindCachedSection(section);
    if (m_nSectionStart < 0 || m_nReadPosition < 0)
        return false;
    // Searching from the header's own line end finds the section's first key as well.
    int keyStart = m_strCachedText.Find("\n" + key + "=", m_nReadPosition);
    if (keyStart < 0 || keyStart >= m_nSectionEnd)
        return false;
    const int valueStart = keyStart + 1 + key.GetLength() + 1;
    int valueEnd = valueStart;
    while (valueEnd < m_nTextLength && m_strCachedText[valueEnd] != '\r' && m_strCachedText[valueEnd] != '\n')
        ++valueEnd;
    value = m_strCachedText.Mid(valueStart, valueEnd - valueStart);
    return true;
}
