#pragma once
// The notices the scheduler exchanges with the main program through the notice file "LDNBK": the
// main program's commands (run the default task, pause, start) read from the storefront folder,
// and the scheduler's status and new-orders notices kept in the program folder.
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Platform/Afx/String.h"

// What a command notice asks of the scheduler's window.
class CNoticeCommands {
public:
    virtual ~CNoticeCommands() = default;
    virtual bool IsRunInProgress() const = 0;
    virtual bool IsSchedulerOn() const = 0;
    virtual void RunDefaultTask() = 0;
    // Pauses a running schedule, starts a paused one.
    virtual void StartPauseScheduler() = 0;
};

class CAutomationNotices {
public:
    static constexpr const char* kFileName = kNoticeFileName;
    static constexpr int kMaxSlots = 30;
    static constexpr int kPassInterval = 20;
    static constexpr const char* kCommandMarker = "!FNKD!";
    static constexpr const char* kStatusMarker = "!RVT2!";
    static constexpr const char* kNewOrdersMarker = kNewOrdersNotice;
    static constexpr const char* kSeparator = "||";
    static constexpr char kNumberMark = kSiteCountOpen;
    static constexpr char kEntryEnd = kSiteCountClose;
    static constexpr long kCounterLimit = 5000;

    explicit CAutomationNotices(CNoticeCommands& commands) : m_commands(commands) {}

    // Handles the first command notice of the storefront folder, if any (timer 6).
    void ScanCommandNotices();
    // Takes the first notice with the marker out of the program folder's file and gives it whole
    // (empty when there is none); folder receives the program folder.
    CString GetPendingNotices(const CString& marker, CString& folder);
    // Replaces the status notice by one with the status text, or only removes it.
    void UpdateStatusNotice(const CString& status, bool removeOnly);
    // After a run with new orders: one entry per site named in the run's text, renumbered.
    void UpdateNewOrdersNotice(const CString& runText);

    // The payload without the site's entry (a whole name, FindSiteEntry). Unchanged when the site
    // has none.
    static CString RemoveSiteEntry(const CString& payload, const CString& site);
    long GetNewOrderCounter() const { return m_nNewOrderCounter; }
    void SetNewOrderCounter(long counter) { m_nNewOrderCounter = counter; }

    // The folders, replaceable for tests.
    static CString CommandFolder();
    static CString ProgramFolder();

private:
    void HandleCommand(const CString& notice, const CString& payload, const CString& folder);
    void RemoveNotice(const CString& folder, const CString& notice);

    CNoticeCommands& m_commands;
    bool m_bScanning = false;
    long m_nNewOrderCounter = 0;
};
