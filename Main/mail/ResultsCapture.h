#pragma once
// An operation that shows its log lines afterwards: while the capture lives, this thread's run-log
// lines go silently into a list of its own instead of the run's list box; the run's list and
// silence come back on every way out. Silent is not unattended: the windows the operation opens
// (its confirmations, its questions) still show and wait for the person who started it.
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Afx/Collections.h"

#include <functional>
#include <optional>

// The results window, as the program installs it (title, lines); none in unattended programs.
using ResultsWindowFunction = std::function<void(const CString& title, const CStringArray& lines)>;
void SetResultsWindow(ResultsWindowFunction show);
bool HasResultsWindow();

class CResultsCapture {
public:
    CResultsCapture();
    ~CResultsCapture();
    CResultsCapture(const CResultsCapture&) = delete;
    CResultsCapture& operator=(const CResultsCapture&) = delete;

    CStringArray Lines() const;
    // Shows the lines in the results window; without one, or in an unattended run, they are added
    // to the run's own log once the capture has ended, so that none is lost.
    void ShowResults(const CString& title);

private:
    CMemoryListBox m_list;
    CStringArray m_pending;
    // Declared after the list: they end before it goes.
    std::optional<CLogFile::ScopedListBox> m_listBox;
    std::optional<CLogFile::ScopedSilent> m_silent;
};
