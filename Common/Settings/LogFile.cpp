/*
 * Turns a text into one list entry and one dated file line, and a report into a message box or a
 * line. Questions about silence and the list box go first to the calling thread's override stack,
 * then to the run's own fields. AddLine builds the entry, hands it to the memory array or to the
 * box and the capture, then passes it on to WriteOneFileLine, which reads the setting and opens
 * the file on first need. A capture runs from SetMark through TakeMarkedLines to ResetMark. The
 * mutex is recursive because the locked methods call one another.
 */
#include "Common/Settings/LogFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunLinesFile.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"
#include "Platform/Win/UnattendedSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

CLogFile g_Log(false, RegKeyOrderProcessing);

namespace {

// The window layer asks the run log whether a box may wait and where its text goes instead.
class CRunLogSink : public CUnattendedSink {
public:
    CRunLogSink() { SetUnattendedSink(this); }
    // Clears the registration, so that the window layer is not left with a pointer to a sink that
    // has gone.
    ~CRunLogSink() override { SetUnattendedSink(nullptr); }
    bool IsUnattended() const override { return g_Log.IsUnattended(); }
    void WriteLine(const CString& text) override { g_Log.WriteUnattendedLine(text); }
};
// Defined after g_Log, so made after it and gone before it.
CRunLogSink g_runLogSink;

// This thread's overrides of every log, newest last.
thread_local std::vector<const CLogFile::ScopedOverride*> t_overrides;
// This thread's indent in each log, by the log's serial number.
thread_local std::map<unsigned long, int> t_indents;
// Initialised with a constant, so it already holds 1 when the constructor of g_Log, defined
// further up, takes its serial.
std::atomic<unsigned long> g_nextLogSerial{1};

// Every operation of the log swallows its own failures: nothing may leave the log.
template <class Body> void Guarded(Body&& body) {
    try {
        body();
    } catch (...) {
        // The flag is the only trace of the failure: a report from here would lead back into the
        // log.
        g_bExceptionHandled = true;
    }
}

// One write may take fewer bytes than asked, so the loop goes on with the rest: of 10 bytes with 4
// taken, p moves on by 4 and left becomes 6. An error or a write of nothing ends it with false.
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

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// The text's lines, without the empty ones.
std::vector<CString> SplitLines(const CString& text) {
    std::vector<CString> lines;
    int start = 0;
    const int length = text.GetLength();
    while (start < length) {
        int end = start;
        while (end < length && !IsLineBreak(text[end]))
            ++end;
        // Two breaks in a row leave end equal to start, so nothing is added: "a\r\n\r\nb" gives
        // just "a" and "b".
        if (end > start)
            lines.push_back(text.Mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

CString JoinLines(const std::vector<CString>& lines) {
    CString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += CLogFile::kLineBreakMark;
        joined += lines[i];
    }
    return joined;
}

} // namespace

// "\r\nfirst\r\nsecond\n" becomes "first", the mark and "second"; a text of nothing but line
// breaks becomes empty.
CString CLogFile::AsOneLine(const CString& text) {
    return JoinLines(SplitLines(text));
}

CLogFile::ScopedOverride::ScopedOverride(CLogFile& log, OverrideKind kind) : m_pLog(&log), m_kind(kind) {
    t_overrides.push_back(this);
}

CLogFile::ScopedOverride::~ScopedOverride() {
    // Searches the whole stack instead of popping the last entry, so overrides that end out of
    // order still remove themselves. The base of a reverse iterator lies one place after its
    // element; stepping on once first makes base() point at the element to erase.
    auto found = std::find(t_overrides.rbegin(), t_overrides.rend(), this);
    if (found != t_overrides.rend())
        t_overrides.erase(std::next(found).base());
}

CLogFile::CLogFile(bool silent, int productId)
    : m_bSilent(silent), m_nProductId(productId), m_nSerial(g_nextLogSerial++) {}

CLogFile::~CLogFile() {
    Guarded([&] { Restart(); });
    // This thread's indent entry stays: g_Log goes after the main thread's thread_local map has
    // gone, and a serial is never used again.
}

// The first use on a thread creates the entry with indent 0. No lock is needed, as the map belongs
// to the calling thread.
int& CLogFile::ThreadIndent() const {
    return t_indents[m_nSerial];
}

void CLogFile::Restart() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bFileOpen = false;
    m_bSettingRead = false;
    m_nLogToFile = 0;
}

// Newest first, so an inner override hides an outer one of its kind: ScopedSilent with false
// inside one with true makes IsSilent false until the inner one ends. Overrides made for another
// log are passed over.
const CLogFile::ScopedOverride* CLogFile::FindOverride(OverrideKind kind) const {
    for (auto it = t_overrides.rbegin(); it != t_overrides.rend(); ++it)
        if ((*it)->m_pLog == this && (*it)->m_kind == kind)
            return *it;
    return nullptr;
}

bool CLogFile::SetSilent(bool silent) {
    return m_bSilent.exchange(silent);
}

CRunListBox* CLogFile::SetListBox(CRunListBox* listBox) {
    // Under the lock: once this returns, no thread is still writing to the previous box.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CRunListBox* previous = m_pListBox;
    m_pListBox = listBox;
    return previous;
}

void CLogFile::ReleaseListBox(CRunListBox* listBox) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Compared first, so that a window closing late does not detach a box that another has
    // attached since.
    if (m_pListBox == listBox)
        m_pListBox = nullptr;
}

bool CLogFile::IsSilent() const {
    if (const ScopedOverride* scoped = FindOverride(OverrideKind::Silent))
        return scoped->m_bOn;
    return m_bSilent.load();
}

bool CLogFile::IsUnattended() const {
    const ScopedOverride* scoped = FindOverride(OverrideKind::Unattended);
    return scoped && scoped->m_bOn;
}

CRunListBox* CLogFile::GetListBox() const {
    // An override holding nullptr is still an answer: the thread then has no list, and the run's
    // own box is not used instead.
    if (const ScopedOverride* scoped = FindOverride(OverrideKind::ListBox))
        return scoped->m_pListBox;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pListBox;
}

CStringArray* CLogFile::MemoryLines() const {
    const ScopedOverride* scoped = FindOverride(OverrideKind::ToMemory);
    return scoped ? scoped->m_pLines : nullptr;
}

bool CLogFile::IsLoggingToFile() const {
    if (FindOverride(OverrideKind::ForceFile))
        return true;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Stays 0 until ReadLogSetting has run, so before that only a force override makes the answer
    // true.
    return m_nLogToFile != 0;
}

void CLogFile::Report(const CString& text, const CString& caption, UINT type) {
    Guarded([&] {
        if (IsSilent()) {
            WriteUnattendedLine(text);
            return;
        }
        CString title = caption;
        if (title.IsEmpty()) {
            CDesktop& desktop = CDesktop::Current();
            if (HWND active = desktop.ActiveWindow())
                title = CutText(desktop.WindowTitle(active), 127);
        }
        // Not under the log's lock: a worker's box waits for the window thread, which may be logging.
        MessageBoxA(nullptr, text, title, type);
        // Reached once the box has been answered. The line is not forced, so it is written only
        // when the setting or a force override asks for it.
        WriteFileLine(text, false);
    });
}

void CLogFile::WriteUnattendedLine(const CString& text) {
    // Held across the test and the write, so SetListBox cannot change the run's box between them.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (GetListBox())
        AddLine(text, false);
    else
        WriteFileLine(text, true); // no list to show it: the file is the only trace left
}

void CLogFile::ReadLogSetting() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        if (m_bSettingRead)
            return;
        // Set before the read, so a read that throws is not tried again for every line; the
        // setting then stays 0 until Restart.
        m_bSettingRead = true;
        m_nLogToFile = CRegistryKey().ReadLong(m_nProductId, "\\Log", "Log to file", 0);
    });
}

void CLogFile::OpenFile() {
    // O_APPEND puts each write at the file's end even when another process writes there too, and
    // O_CLOEXEC keeps started programs from inheriting the descriptor. After a failed open
    // m_bFileOpen stays false, so the next line to be written tries again.
    int fd = ::open(GetProgramPath(kFileName), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    m_fd = fd;
    m_bFileOpen = true;
    CString header;
    header.Format("%s, Version: %s\r\n", AsOneLine(GetCommandLineA()), kVersion);
    WriteAll(m_fd, header);
}

void CLogFile::WriteFileLine(const CString& text, bool force) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] { WriteOneFileLine(AsOneLine(text), force, CTime::GetCurrentTime().GetLocalTm()); });
}

// The caller holds m_lock. The file is opened only after the decision to write, so a run with the
// setting off and nothing forced creates no file.
void CLogFile::WriteOneFileLine(const CString& line, bool force, const std::tm& now) {
    ReadLogSetting();
    if (m_nLogToFile == 0 && !force && !FindOverride(OverrideKind::ForceFile))
        return;
    if (!m_bFileOpen)
        OpenFile();
    if (!m_bFileOpen)
        return;
    CString dated;
    // tm counts years from 1900 and months from 0: year 124, month 0, day 5 at 9:07:03 gives
    // "2024/01/05-09:07.03 " before the line.
    dated.Format("%04d/%02d/%02d-%02d:%02d.%02d %s\r\n", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                 now.tm_hour, now.tm_min, now.tm_sec, line);
    WriteAll(m_fd, dated);
}

void CLogFile::AddLine(const CString& text, bool raw) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Guarded([&] {
        // Without a list box the line goes nowhere, not even into the file or the memory array.
        CRunListBox* listBox = GetListBox();
        if (!listBox)
            return;
        CStringArray* memory = MemoryLines();
        // The indent stays at 0 for this thread's later lines too, and is reset even when the text
        // turns out to be empty.
        if (raw)
            ThreadIndent() = 0;
        std::vector<CString> lines = SplitLines(text);
        if (lines.empty())
            return;
        // One reading of the clock for the list's stamp and the file's: each reading of the local
        // time takes the C library's zone lock.
        const std::tm now = CTime::GetCurrentTime().GetLocalTm();
        CString prefix;
        if (!raw && !memory)
            prefix.Format("   %02d:%02d:%02d ", now.tm_hour, now.tm_min, now.tm_sec);
        lines.back() = CutText(lines.back(), 999);
        // Each indent level is five spaces: at level 2 and 09:07:03, "a\nb" becomes "   09:07:03
        // ", ten spaces, then "a" and "b" joined by the mark.
        const CString entry = prefix + CString(' ', ThreadIndent() * 5) + JoinLines(lines);
        // Collected lines bypass both the box and the capture, but still go on to the file below.
        if (memory) {
            memory->Add(entry);
        } else {
            if (m_bRecording && listBox == m_pMarkBox)
                Record(entry);
            // A line dropped while capturing shifts the marked entry.
            if (!m_bCapturing || listBox != m_pMarkBox)
                listBox->PostLogLine(entry, m_nListLimit);
            else if (listBox->AddLogLine(entry, m_nListLimit) && m_nMarkIndex > 0)
                --m_nMarkIndex;
        }
        // The file dates every line itself: the list's time would be a second stamp. The entry is
        // one line already.
        WriteOneFileLine(WithoutListTime(entry), false, now);
    });
}

CString CLogFile::WithoutListTime(const CString& line) {
    // "   HH:MM:SS " as AddLine puts it before a line.
    constexpr int kStampLength = 12;
    if (line.GetLength() < kStampLength || line.Left(3) != "   " || line[kStampLength - 1] != ' ')
        return line;
    // Places 3 to 10 hold HH:MM:SS, with colons at 5 and 8. "   09:07:03 text" passes and gives
    // "text"; an indent after the stamp is kept. Only the shape is tested, so a raw line that
    // starts the same way loses its start too.
    for (int i = 3; i < 11; ++i) {
        const char c = line[i];
        const bool digitPlace = i != 5 && i != 8;
        if (digitPlace ? (c < '0' || c > '9') : c != ':')
            return line;
    }
    return line.Mid(kStampLength);
}

// Returns the change asked for, not the new level: -1 at level 0 leaves 0 and still returns -1.
int CLogFile::Indent(int change) {
    int& indent = ThreadIndent();
    indent = std::max(0, indent + change);
    return change;
}

int CLogFile::SetListLimit(int limit) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int previous = m_nListLimit;
    // Zero or a negative limit means the default of 500.
    m_nListLimit = limit > 0 ? limit : kListLimit;
    return previous;
}

int CLogFile::GetIndent() const {
    return ThreadIndent();
}

CString CLogFile::TextOf(CRunListBox* listBox, int index) const {
    if (!listBox || index < 0 || index >= listBox->GetCount())
        return CString();
    return listBox->GetText(index);
}

// The callers hold m_lock. A line goes either to the caller's file or to memory, not to both.
void CLogFile::Record(const CString& entry) {
    if (m_pMarkFile)
        m_pMarkFile->Append(entry);
    else
        m_recorded.push_back(entry);
}

void CLogFile::SetMark(bool on, CRunLinesFile* linesFile) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A second mark during a capture is ignored, so the first one keeps its start and its file.
    if (m_bCapturing)
        return;
    if (!on)
        return;
    CRunListBox* listBox = GetListBox();
    int count = listBox ? listBox->GetCount() : 0;
    m_pMarkBox = listBox;
    m_nMarkIndex = count;
    // Remembers the last line before the mark: with 5 entries the mark index is 5 and the text is
    // that of entry 4. An empty list gives an empty text.
    m_strMarkText = TextOf(listBox, count - 1 < 1 ? 0 : count - 1);
    m_bCapturing = true;
    m_bRecording = true;
    m_recorded.clear();
    m_pMarkFile = linesFile;
}

void CLogFile::NoteListLine(const CRunListBox* listBox, const CString& entry) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_bRecording && listBox == m_pMarkBox)
        Record(entry);
}

CStringArray CLogFile::TakeMarkedLines() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Recording goes on until ResetMark, so the lines can still be collected again and later ones
    // are added to them.
    m_bCapturing = false;
    return CollectMarkedLines();
}

void CLogFile::TakeMarkedLinesIntoFile() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_bRecording && m_pMarkFile) {
        if (CStringArray* memory = MemoryLines()) {
            // The file may hold lines from before the memory override began, so its content is
            // replaced, not extended.
            m_pMarkFile->Clear();
            for (int i = 0; i < memory->GetSize(); ++i)
                m_pMarkFile->Append((*memory)[i]);
        }
    }
    ResetMark();
}

// The sources are tried in order: this thread's memory lines, the capture's file, the recorded
// lines, and only when nothing is being recorded the box itself.
CStringArray CLogFile::CollectMarkedLines() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CStringArray lines;
    if (CStringArray* memory = MemoryLines()) {
        lines.Copy(*memory);
        return lines;
    }
    if (m_bRecording && m_pMarkFile) {
        m_pMarkFile->ForEachLine([&](const CString& line) { lines.Add(line); });
        return lines;
    }
    if (m_bRecording) {
        for (const CString& line : m_recorded)
            lines.Add(line);
        return lines;
    }
    CRunListBox* listBox = GetListBox();
    int count = listBox ? listBox->GetCount() : 0;
    // Lines dropped at the top have shifted the marked entry: find it again by its text.
    while (m_nMarkIndex >= 1) {
        // With mark index 5 and the marked text now at entry 3, the search tries 5, 4 and 3, then
        // steps to 4, the first line after it. Without a match it ends at 0 and the whole list is
        // returned.
        if (TextOf(listBox, m_nMarkIndex) == m_strMarkText) {
            ++m_nMarkIndex;
            break;
        }
        --m_nMarkIndex;
    }
    for (int i = m_nMarkIndex; i < count; ++i)
        lines.Add(TextOf(listBox, i));
    return lines;
}

int CLogFile::ResetMark() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bCapturing = false;
    m_bRecording = false;
    // Swapping with an empty vector gives the memory of a long run back, which clear() need not
    // do.
    std::vector<CString>().swap(m_recorded);
    m_pMarkFile = nullptr;
    CRunListBox* listBox = GetListBox();
    m_nMarkIndex = listBox ? listBox->GetCount() : 0;
    return m_nMarkIndex;
}

CString CLogFile::GetListLine(int index) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return TextOf(GetListBox(), index);
}

// Empties only the box; lines recorded since a mark are held apart and stay.
void CLogFile::ClearList() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (CRunListBox* listBox = GetListBox())
        listBox->ResetContent();
}
