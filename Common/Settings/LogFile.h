#pragma once
// The process-wide run log g_Log: lines for the run list box, the program log file QuarlLog.txt
// and reports that become message boxes, or list lines when the run is silent.
#include "Common/Settings/RunListBox.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <mutex>

class CLogFile {
public:
    CLogFile(bool silent, int productId);
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    bool SetSilent(bool silent);
    void Report(const CString& text, const CString& caption, UINT type);
    void ReadLogSetting();
    void WriteFileLine(const CString& text, bool force);
    void AddLine(const CString& text, bool raw = false);
    int Indent(int change);
    int GetIndent() const { return m_nIndent; }
    void SetMark(bool on);
    CStringArray& TakeMarkedLines();
    CStringArray& CollectMarkedLines();
    int ResetMark();
    CString GetListLine(int index) const;
    void ClearList();
    // Closes the program log and forgets the "Log to file" setting, as a new process would have
    // them: the next line reads the setting again and opens the file with a new header.
    void Restart();

    // Fields other code sets directly.
    long LogToFile = 0;
    bool Silent = false;
    CRunListBox* ListBox = nullptr;
    bool ToMemory = false;
    CStringArray MemoryLines;

    static constexpr const char* kFileName = "QuarlLog.txt";
    static constexpr const char* kVersion = "2.0.0.26";
    static constexpr int kListLimit = 500;

private:
    void OpenFile();
    CString TextOf(int index) const;

    mutable std::recursive_mutex m_lock; // transfer workers may log while the UI thread does
    bool m_bFileOpen = false;
    bool m_bSettingRead = false;
    int m_nProductId;
    int m_nIndent = 0;
    int m_nListLimit = kListLimit;
    int m_fd = -1;
    bool m_bCapturing = false;
    CStringArray m_capturedLines;
    int m_nMarkIndex = 0;
    CString m_strMarkText;
};

extern CLogFile g_Log;
