#pragma once
// The programs a scheduled run starts: the task's external program and the order processor in
// batch mode. Both are started directly with separate arguments, never through a shell, and the
// run polls the one it started until it ends.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

class CProgramStarts {
public:
    // The poll period of a started program.
    static constexpr UINT PollMs = 2000;
    static constexpr const char* OrderProcessorName = "VQ_OrderProcessor";
    // A longer order list goes to the order processor in a file ("-L"): one argument of a started
    // program may hold at most 128 KiB.
    static constexpr int kMaxOrderIdsArgument = 32 * 1024;

    CProgramStarts() = default;
    virtual ~CProgramStarts();
    CProgramStarts(const CProgramStarts&) = delete;
    CProgramStarts& operator=(const CProgramStarts&) = delete;

    // The placeholders <To>, <From>, <Site> and <Window> in their three spellings (as written,
    // all lower case, all upper case) replaced by the values as they are, unquoted, in one pass
    // (a value is never searched for placeholders): the command line as the run log shows it.
    static CString FillPlaceholders(const CString& commandLine, const CString& from, const CString& to,
                                    const CString& site, long listHandle, int indent);
    // The words the program is started with: the command line split as a Windows program splits
    // it, then the placeholders filled inside each word, so that a value is part of one argument
    // whatever quotes or blanks it holds. A word that is <Window> alone gives its four switches.
    static std::vector<CString> ProgramWords(const CString& commandLine, const CString& from,
                                             const CString& to, const CString& site, long listHandle,
                                             int indent);
    // "-W "<handle>" -I "<indent>"", the switches the started program writes its lines with.
    static CString WindowSwitches(long listHandle, int indent);

    // Starts the task's command line with its placeholders filled; returns the poll period, or 0
    // when there is nothing to wait for (an empty line).
    UINT StartProgram(const CString& commandLine, const CString& from, const CString& to, const CString& site,
                      long listHandle);
    // The order processor of the program folder over the imported orders; 0 when it was not started
    // (a line ending "Run Failed." then says so when it could not be started).
    UINT StartOrderProcessor(bool deliveries, bool otherRules, long listHandle, const CString& site,
                             const CString& orderIds, bool taskDownloads);
    // The command line the order processor gets, as it is logged: "-L" and the file's name (of the
    // program folder) instead of "-O" and the list when the list went in orderIdFile.
    static CString OrderProcessorLine(long listHandle, int indent, const CString& site,
                                      const CString& orderIds, bool deliveries, bool otherRules,
                                      const CString& orderIdFile = CString());

    // True when no started program is still running; an ended one is reaped.
    bool HasProgramEnded();
    // The run is cancelled: the program keeps running but is no longer waited for; it is still
    // reaped when it ends.
    void AbandonProgram();
    // Reaps abandoned programs that have ended.
    void ReapAbandoned();
    int AbandonedCount() const { return static_cast<int>(m_Abandoned.size()); }

private:
    // A started program and the list file it was given (empty for none), removed when it ends.
    struct Started {
        HANDLE process = nullptr;
        CString listFile;
    };
    void Keep(HANDLE process, const CString& listFile);
    static void RemoveListFile(const CString& path);
    static void End(Started& started);

    Started m_Current;
    std::vector<Started> m_Abandoned;
};
