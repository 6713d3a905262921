#pragma once
// The process-wide run log g_Log: lines for the run list box, the program log file QuarlLog.txt
// and reports that become message boxes, or list lines when the run is silent.
//
// Any thread may add lines. The program sets the run's own state once at start (SetSilent,
// SetListBox); everything else changes it only through the scoped overrides below, which are
// per thread: the scheduler runs a transfer, an import and a mail beside the window, and a worker
// that goes silent, collects its lines or forces its report into the file must not change what
// the window thread does meanwhile. An override restores itself on every exit, exceptions
// included, and must end on the thread that made it.
#include "Common/Settings/RunListBox.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <ctime>
#include <optional>

class CRunLinesFile;
#include <atomic>
#include <mutex>
#include <vector>

class CLogFile {
public:
    CLogFile(bool silent, int productId);
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // The run's own silence and list box, as the program sets them at start; each returns the
    // previous value. A thread's override takes precedence on that thread.
    bool SetSilent(bool silent);
    CRunListBox* SetListBox(CRunListBox* listBox);
    // A window that goes detaches its box, whatever a thread's override shows meanwhile.
    void ReleaseListBox(CRunListBox* listBox);
    // As the calling thread sees them.
    bool IsSilent() const;
    // Whether this thread's run has nobody to ask (a scheduled run, a batch run): its windows and
    // boxes end at once with their default answers. Silence alone only turns reports into lines;
    // a window a person's command opens still shows.
    bool IsUnattended() const;
    CRunListBox* GetListBox() const;
    bool IsLoggingToFile() const;

    void Report(const CString& text, const CString& caption, UINT type);
    // What a box would have shown when nobody may answer: a run list line, or a forced line of
    // the program log when there is no list to show it.
    void WriteUnattendedLine(const CString& text);
    void ReadLogSetting();
    // One dated line of the program log, whatever line breaks the text holds.
    void WriteFileLine(const CString& text, bool force);
    // One entry of the list (or the memory lines), and of the file when it is written; the part
    // after the text's last line break is cut to 999 characters.
    void AddLine(const CString& text, bool raw = false);
    // The indent is the calling thread's own: two runs on two threads each indent only their lines.
    int Indent(int change);
    int GetIndent() const;
    // With a file, the lines since the mark go to it as they come instead of being held in memory
    // (a scheduled run's lines, for its results mail); the file stays the caller's, and ResetMark
    // lets go of it.
    void SetMark(bool on, CRunLinesFile* linesFile = nullptr);
    // A line another program put straight into a list box (the scheduler's list serves them): a
    // run's capture of that box holds it too.
    void NoteListLine(const CRunListBox* listBox, const CString& entry);
    CStringArray TakeMarkedLines();
    // Ends a capture into a file as ResetMark does, leaving in the file what TakeMarkedLines would
    // give: on a thread that collects its lines in memory, those lines.
    void TakeMarkedLinesIntoFile();
    CStringArray CollectMarkedLines();
    int ResetMark();
    CString GetListLine(int index) const;
    // The number of lines the list keeps before the oldest goes; returns the previous one.
    int SetListLimit(int limit);
    void ClearList();
    // Closes the program log and forgets the "Log to file" setting, as a new process would have
    // them: the next line reads the setting again and opens the file with a new header.
    void Restart();

    class ScopedOverride;
    // This thread's reports are lines, not boxes (or boxes again), while the object lives.
    class ScopedSilent;
    // This thread's run has nobody to ask (or a person again) while the object lives.
    class ScopedUnattended;
    // This thread's lines go to another list box (none, with nullptr) while the object lives.
    class ScopedListBox;
    // This thread's list lines are collected, without their time, into the caller's array
    // instead of the list box (a list box must still be attached, as for any list line).
    class ScopedToMemory;
    // This thread's lines reach the program log whatever the "Log to file" setting says.
    class ScopedForceLogToFile;

    // What stands for a line break inside a line: one call writes one line of the list and of the
    // file, so a text cannot pass a second, untimed line off as one the program wrote.
    static constexpr const char* kLineBreakMark = " \xE2\x8F\x8E "; // " ⏎ "
    // The text as one line: each run of line breaks (CR, LF) inside it becomes the mark, those at
    // either end go.
    static CString AsOneLine(const CString& text);
    // A list line without the time AddLine puts before it (other lines as they are).
    static CString WithoutListTime(const CString& line);

    static constexpr const char* kFileName = "QuarlLog.txt";
    static constexpr const char* kVersion = "2.0.0.26";
    static constexpr int kListLimit = 500;

private:
    enum class OverrideKind { Silent, Unattended, ListBox, ToMemory, ForceFile };
    const ScopedOverride* FindOverride(OverrideKind kind) const;
    CStringArray* MemoryLines() const;
    void OpenFile();
    // The line (one already) dated with the time given, when the file is written.
    void WriteOneFileLine(const CString& line, bool force, const std::tm& now);
    CString TextOf(CRunListBox* listBox, int index) const;
    void Record(const CString& entry);
    int& ThreadIndent() const;

    mutable std::recursive_mutex m_lock; // transfer workers may log while the UI thread does
    std::atomic<bool> m_bSilent;
    CRunListBox* m_pListBox = nullptr;
    long m_nLogToFile = 0;
    bool m_bFileOpen = false;
    bool m_bSettingRead = false;
    int m_nProductId;
    // Keys this log's indents on each thread; never reused, unlike the log's address.
    const unsigned long m_nSerial;
    int m_nListLimit = kListLimit;
    int m_fd = -1;
    bool m_bCapturing = false;
    CRunListBox* m_pMarkBox = nullptr;
    int m_nMarkIndex = 0;
    CString m_strMarkText;
    // Every line the marked box took since the mark, kept apart from the box: the box drops its
    // oldest lines past its limit, and a long run's text would lose its start.
    bool m_bRecording = false;
    std::vector<CString> m_recorded;
    CRunLinesFile* m_pMarkFile = nullptr;
};

class CLogFile::ScopedOverride {
public:
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

protected:
    ScopedOverride(CLogFile& log, OverrideKind kind);
    ~ScopedOverride();

    friend class CLogFile;
    const CLogFile* m_pLog;
    OverrideKind m_kind;
    // Silent or unattended, by the kind.
    bool m_bOn = false;
    CRunListBox* m_pListBox = nullptr;
    CStringArray* m_pLines = nullptr;
};

class CLogFile::ScopedSilent : public ScopedOverride {
public:
    explicit ScopedSilent(CLogFile& log, bool silent = true) : ScopedOverride(log, OverrideKind::Silent) {
        m_bOn = silent;
    }
};

class CLogFile::ScopedUnattended : public ScopedOverride {
public:
    explicit ScopedUnattended(CLogFile& log, bool unattended = true)
        : ScopedOverride(log, OverrideKind::Unattended) {
        m_bOn = unattended;
    }
};

class CLogFile::ScopedListBox : public ScopedOverride {
public:
    ScopedListBox(CLogFile& log, CRunListBox* listBox) : ScopedOverride(log, OverrideKind::ListBox) {
        m_pListBox = listBox;
    }
};

class CLogFile::ScopedToMemory : public ScopedOverride {
public:
    ScopedToMemory(CLogFile& log, CStringArray& lines) : ScopedOverride(log, OverrideKind::ToMemory) {
        m_pLines = &lines;
    }
};

class CLogFile::ScopedForceLogToFile : public ScopedOverride {
public:
    explicit ScopedForceLogToFile(CLogFile& log) : ScopedOverride(log, OverrideKind::ForceFile) {}
};

// A window's list box as the run's list while the window lives (for every thread, unlike the
// scoped overrides): the box, the silence and the line limit that were there come back when it goes.
class CLogListAttachment {
public:
    CLogListAttachment(CLogFile& log, CRunListBox* listBox, int listLimit, std::optional<bool> silent)
        : m_log(log), m_pPreviousBox(log.SetListBox(listBox)), m_nPreviousLimit(log.SetListLimit(listLimit)) {
        if (silent)
            m_bWasSilent = log.SetSilent(*silent);
    }
    ~CLogListAttachment() {
        m_log.SetListBox(m_pPreviousBox);
        if (m_bWasSilent)
            m_log.SetSilent(*m_bWasSilent);
        m_log.SetListLimit(m_nPreviousLimit);
    }
    CLogListAttachment(const CLogListAttachment&) = delete;
    CLogListAttachment& operator=(const CLogListAttachment&) = delete;

private:
    CLogFile& m_log;
    CRunListBox* m_pPreviousBox;
    int m_nPreviousLimit;
    std::optional<bool> m_bWasSilent;
};

extern CLogFile g_Log;

// The run log's lines one level further in for the scope's life, on every way out.
class CLogIndentScope {
public:
    CLogIndentScope() { g_Log.Indent(1); }
    ~CLogIndentScope() { g_Log.Indent(-1); }
    CLogIndentScope(const CLogIndentScope&) = delete;
    CLogIndentScope& operator=(const CLogIndentScope&) = delete;
};
