#include "Automation/ProgramStarts.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Platform/Win/CommandLineWords.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/System.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The three spellings of each placeholder, in the order they were always replaced.
const char* const kPlaceholders[3][4] = {{"<To>", "<From>", "<Site>", "<Window>"},
                                         {"<to>", "<from>", "<site>", "<window>"},
                                         {"<TO>", "<FROM>", "<SITE>", "<WINDOW>"}};
constexpr int kWindow = 3;

// The scheduler judges a run by a line ending so; the first is the order processor's own.
constexpr const char* kOrderProcessorFailedLine = "Order Processor Run Failed.";
constexpr const char* kProgramFailedLine = "Program Run Failed.";

bool IsWindowPlaceholder(const CString& word) {
    for (const auto& names : kPlaceholders)
        if (word == names[kWindow])
            return true;
    return false;
}

// One pass over the text: a value put in is never searched for placeholders itself.
CString Fill(const CString& text, const CString (&values)[4]) {
    CString filled;
    int i = 0;
    while (i < text.GetLength()) {
        int length = 0;
        for (const auto& names : kPlaceholders)
            for (int which = 0; which < 4 && length == 0; ++which)
                if (text.Mid(i, static_cast<int>(std::strlen(names[which]))) == names[which]) {
                    length = static_cast<int>(std::strlen(names[which]));
                    filled += values[which];
                }
        if (length == 0)
            filled += text[i++];
        else
            i += length;
    }
    return filled;
}

bool IsExecutableFile(const CString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path.GetString(), error) && ::access(path.GetString(), X_OK) == 0;
}

bool IsExistingFile(const CString& path) {
    std::error_code error;
    return std::filesystem::exists(path.GetString(), error);
}

} // namespace

CProgramStarts::~CProgramStarts() {
    // A program still running is left to run; its handle only forgets it. Its list file stays:
    // the program may not have read it yet.
    if (m_Current.process)
        CloseHandle(m_Current.process);
    for (const Started& started : m_Abandoned)
        CloseHandle(started.process);
}

CString CProgramStarts::WindowSwitches(long listHandle, int indent) {
    CString switches;
    switches.Format("-W \"%ld\" -I \"%d\"", listHandle, indent);
    return switches;
}

CString CProgramStarts::FillPlaceholders(const CString& commandLine, const CString& from, const CString& to,
                                         const CString& site, long listHandle, int indent) {
    const CString values[4] = {to, from, site, WindowSwitches(listHandle, indent)};
    return Fill(commandLine, values);
}

std::vector<CString> CProgramStarts::ProgramWords(const CString& commandLine, const CString& from,
                                                  const CString& to, const CString& site, long listHandle,
                                                  int indent) {
    const CString values[4] = {to, from, site, WindowSwitches(listHandle, indent)};
    std::vector<CString> words;
    for (const CString& word : SplitWindowsCommandLine(commandLine)) {
        if (IsWindowPlaceholder(word)) {
            const std::vector<CString> switches = SplitWindowsCommandLine(values[kWindow]);
            words.insert(words.end(), switches.begin(), switches.end());
        } else {
            words.push_back(Fill(word, values));
        }
    }
    return words;
}

void CProgramStarts::Keep(HANDLE process, const CString& listFile) {
    ReapAbandoned();
    // The previous program of a cancelled run is no longer waited for, but still reaped.
    if (m_Current.process)
        m_Abandoned.push_back(m_Current);
    m_Current = {process, listFile};
}

void CProgramStarts::RemoveListFile(const CString& path) {
    if (path.IsEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove(path.GetString(), ignored);
}

void CProgramStarts::End(Started& started) {
    CloseHandle(started.process);
    RemoveListFile(started.listFile);
    started = {};
}

UINT CProgramStarts::StartProgram(const CString& commandLine, const CString& from, const CString& to,
                                  const CString& site, long listHandle) {
    if (commandLine.IsEmpty())
        return 0;
    const int indent = g_Log.GetIndent();
    g_Log.AddLine(FillPlaceholders(commandLine, from, to, site, listHandle, indent));

    // Split before the values go in: a site name holding quotes must not add or end arguments.
    const std::vector<CString> words = ProgramWords(commandLine, from, to, site, listHandle, indent);
    HANDLE process = nullptr;
    if (!words.empty()) {
        CString program = words.front();
        std::vector<CString> arguments(words.begin() + 1, words.end());
        // A bare name is looked for in the program folder first, then on PATH.
        if (program.Find('/') < 0 && IsExecutableFile(GetProgramPath(program)))
            program = GetProgramPath(program);
        process = ::StartProgram(program, arguments);
        // What cannot be started but names a document is opened with the desktop's program for
        // it; the text never goes to a shell.
        if (!process && words.size() == 1) {
            CString document = words.front();
            if (document.Find('/') < 0 && IsExistingFile(GetProgramPath(document)))
                document = GetProgramPath(document);
            if (IsExistingFile(document))
                process = ::StartProgram("xdg-open", {FileNameArgument(document)});
        }
    }
    if (process) {
        Keep(process, CString());
    } else {
        // A silent run gets the box as a log line: nobody waits on a scheduled run.
        g_Log.Report("Unable to run the program", "", MB_OK);
        g_Log.AddLine(kProgramFailedLine);
    }
    g_Log.AddLine("Waiting for program to complete ...");
    return PollMs;
}

CString CProgramStarts::OrderProcessorLine(long listHandle, int indent, const CString& site,
                                           const CString& orderIds, bool deliveries, bool otherRules,
                                           const CString& orderIdFile) {
    CString line;
    line.Format("\"%s\" -W \"%ld\" -B -I \"%d\" -S \"%s\" %s \"%s\" %s %s", OrderProcessorName, listHandle,
                indent, site.GetString(), orderIdFile.IsEmpty() ? "-O" : "-L",
                (orderIdFile.IsEmpty() ? orderIds : orderIdFile).GetString(), deliveries ? "-D" : "",
                otherRules ? "-N" : "");
    return line;
}

UINT CProgramStarts::StartOrderProcessor(bool deliveries, bool otherRules, long listHandle,
                                         const CString& site, const CString& orderIds, bool taskDownloads) {
    g_Log.AddLine("Running Order Processor");
    if (orderIds.IsEmpty() && taskDownloads) {
        g_Log.AddLine("No orders to process");
        return 0;
    }
    const int indent = g_Log.GetIndent();
    // One argument may hold 128 KiB at most: a longer list goes in a file of the program folder,
    // removed when the program has ended.
    CString orderIdFile;
    if (orderIds.GetLength() > kMaxOrderIdsArgument) {
        orderIdFile = CreateUniqueProgramFile("_OrderIds", ".txt");
        if (orderIdFile.IsEmpty() || !WriteFileText(orderIdFile, orderIds)) {
            RemoveListFile(orderIdFile);
            g_Log.AddLine("The order numbers could not be written for the Order Processor");
            g_Log.AddLine(kOrderProcessorFailedLine);
            return 0;
        }
    }
    // Named without its folder: the program reads it from the program folder.
    const CString orderIdFileName = orderIdFile.IsEmpty()
                                        ? CString()
                                        : CString(std::filesystem::path(orderIdFile.str()).filename().c_str());
    g_Log.AddLine(OrderProcessorLine(listHandle, indent, site, orderIds, deliveries, otherRules, orderIdFileName));

    CString handleText, indentText;
    handleText.Format("%ld", listHandle);
    indentText.Format("%d", indent);
    std::vector<CString> arguments = {"-W", handleText, "-B", "-I", indentText, "-S", site};
    if (orderIdFile.IsEmpty()) {
        arguments.push_back("-O");
        arguments.push_back(orderIds);
    } else {
        arguments.push_back("-L");
        arguments.push_back(orderIdFileName);
    }
    if (deliveries)
        arguments.push_back("-D");
    if (otherRules)
        arguments.push_back("-N");
    HANDLE process = ::StartProgram(GetProgramPath(OrderProcessorName), arguments);
    if (!process) {
        RemoveListFile(orderIdFile);
        g_Log.Report("Unable to run Order Processor, please check that they are installed correctly", "Error",
                     MB_OK | MB_ICONEXCLAMATION);
        // The run must not end "completed successfully" without the step.
        g_Log.AddLine(kOrderProcessorFailedLine);
        return 0;
    }
    Keep(process, orderIdFile);
    return PollMs;
}

bool CProgramStarts::HasProgramEnded() {
    ReapAbandoned();
    if (!m_Current.process)
        return true;
    DWORD exitCode = STILL_ACTIVE;
    if (GetExitCodeProcess(m_Current.process, &exitCode) && exitCode == STILL_ACTIVE)
        return false;
    End(m_Current);
    return true;
}

void CProgramStarts::AbandonProgram() {
    if (m_Current.process)
        m_Abandoned.push_back(m_Current);
    m_Current = {};
    ReapAbandoned();
}

void CProgramStarts::ReapAbandoned() {
    for (auto it = m_Abandoned.begin(); it != m_Abandoned.end();) {
        DWORD exitCode = STILL_ACTIVE;
        if (GetExitCodeProcess(it->process, &exitCode) && exitCode == STILL_ACTIVE) {
            ++it;
            continue;
        }
        End(*it);
        it = m_Abandoned.erase(it);
    }
}
