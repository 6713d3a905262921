#include "Common/Settings/LogFile.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <fcntl.h>
#include <unistd.h>

CLogFile g_Log(false, RegKeyOrderProcessing);

namespace {

// Every operation of the log swallows its own failures: nothing may leave the log.
template <class Body> void Guarded(Body&& body) {
    try {
        body();
    } catch (...) {
        g_bExceptionHandled = true;
    }
}

bool WriteAll(int fd, const CString& bytes) {
    const char* p = bytes;
    size_t left = static_cast<size_t>(bytes.GetLength());
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CLogFile::CLogFile(bool silent, int productId) : Silent(silent), m_nProductId(productId) {}

CLogFile::~CLogFile() {
    Guarded([&] { Restart(); });
}

void CLogFile::Restart() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bFileOpen = false;
    m_bSettingRead = false;
    LogToFile = 0;
}

bool CLogFile::SetSilent(bool silent) {
    bool previous = Silent;
    Silent = silent;
    return previous;
}

void CLogFile::Report(const CString& text, const CString& caption, UINT type) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        if (Silent) {
            if (ListBox)
                AddLine(text, false);
            else
                WriteFileLine(text, true); // no list to show it: the file is the only trace left
            return;
        }
        CString title = caption;
        if (title.IsEmpty()) {
            CDesktop& desktop = CDesktop::Current();
            if (HWND active = desktop.ActiveWindow())
                title = CutText(desktop.WindowTitle(active), 127);
        }
        MessageBoxA(nullptr, text, title, type);
        WriteFileLine(text, false);
    });
}

void CLogFile::ReadLogSetting() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        if (m_bSettingRead)
            return;
        m_bSettingRead = true;
        LogToFile = CRegistryKey().ReadLong(m_nProductId, "\\Log", "Log to file", 0);
    });
}

void CLogFile::OpenFile() {
    int fd = ::open(GetProgramPath(kFileName), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    m_fd = fd;
    m_bFileOpen = true;
    CString header;
    header.Format("%s, Version: %s\r\n", GetCommandLineA(), kVersion);
    WriteAll(m_fd, header);
}

void CLogFile::WriteFileLine(const CString& text, bool force) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        ReadLogSetting();
        if (LogToFile == 0 && !force)
            return;
        if (!m_bFileOpen)
            OpenFile();
        if (!m_bFileOpen)
            return;
        CString body = text;
        if (body.IsEmpty() || body[body.GetLength() - 1] != '\n')
            body += '\n';
        // A line feed becomes CR LF; one that already has its CR keeps it single.
        CString crlf;
        for (int i = 0; i < body.GetLength(); ++i) {
            if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))
                crlf += '\r';
            crlf += body[i];
        }
        CTime now = CTime::GetCurrentTime();
        CString line;
        line.Format("%04d/%02d/%02d-%02d:%02d.%02d %s", now.GetYear(), now.GetMonth(), now.GetDay(),
                    now.GetHour(), now.GetMinute(), now.GetSecond(), crlf);
        WriteAll(m_fd, line);
    });
}

void CLogFile::AddLine(const CString& text, bool raw) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        if (!ListBox)
            return;
        CString prefix;
        if (raw)
            m_nIndent = 0;
        else if (!ToMemory)
            prefix = "   " + CTime::GetCurrentTime().Format("%H:%M:%S") + " ";
        CString indent(' ', m_nIndent * 5);

        CStringArray entries;
        int start = 0;
        while (start <= text.GetLength()) {
            int end = text.Find('\n', start);
            bool last = end < 0;
            CString line = last ? text.Mid(start) : text.Mid(start, end - start);
            if (last)
                line = CutText(line, 999);
            if (!line.IsEmpty())
                entries.Add(prefix + indent + line);
            if (last)
                break;
            start = end + 1;
        }

        for (int i = 0; i < entries.GetSize(); ++i) {
            const CString& entry = entries[i];
            int width = ListBox->GetTextWidth(entry) * 3 / 2;
            if (ToMemory) {
                MemoryLines.Add(entry);
            } else {
                if (ListBox->GetHorizontalExtent() < width)
                    ListBox->SetHorizontalExtent(width);
                ListBox->AddString(entry);
                if (ListBox->GetCount() > m_nListLimit) {
                    ListBox->DeleteString(0);
                    if (m_bCapturing && m_nMarkIndex > 0)
                        --m_nMarkIndex;
                }
                ListBox->SetCurSel(ListBox->GetCount() - 1);
            }
            WriteFileLine(entry, false);
        }
    });
}

int CLogFile::Indent(int change) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_nIndent += change;
    if (m_nIndent < 0)
        m_nIndent = 0;
    return change;
}

CString CLogFile::TextOf(int index) const {
    if (!ListBox || index < 0 || index >= ListBox->GetCount())
        return CString();
    return ListBox->GetText(index);
}

void CLogFile::SetMark(bool on) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_bCapturing) {
        m_bCapturing = true;
        return;
    }
    if (!on) {
        m_bCapturing = false;
        return;
    }
    int count = ListBox ? ListBox->GetCount() : 0;
    m_nMarkIndex = count;
    m_strMarkText = TextOf(count - 1 < 1 ? 0 : count - 1);
    m_bCapturing = true;
}

CStringArray& CLogFile::TakeMarkedLines() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bCapturing = false;
    return CollectMarkedLines();
}

CStringArray& CLogFile::CollectMarkedLines() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_capturedLines.RemoveAll();
    if (ToMemory) {
        for (int i = 0; i < MemoryLines.GetSize(); ++i)
            m_capturedLines.Add(MemoryLines[i]);
        return m_capturedLines;
    }
    int count = ListBox ? ListBox->GetCount() : 0;
    // Lines dropped at the top have shifted the marked entry: find it again by its text.
    while (m_nMarkIndex >= 1) {
        if (TextOf(m_nMarkIndex) == m_strMarkText) {
            ++m_nMarkIndex;
            break;
        }
        --m_nMarkIndex;
    }
    for (int i = m_nMarkIndex; i < count; ++i)
        m_capturedLines.Add(TextOf(i));
    return m_capturedLines;
}

int CLogFile::ResetMark() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bCapturing = false;
    m_capturedLines.RemoveAll();
    m_nMarkIndex = ListBox ? ListBox->GetCount() : 0;
    return m_nMarkIndex;
}

CString CLogFile::GetListLine(int index) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return TextOf(index);
}

void CLogFile::ClearList() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (ListBox)
        ListBox->ResetContent();
}
