#include "Main/mail/ResultsCapture.h"

namespace {
ResultsWindowFunction& Window() {
    static ResultsWindowFunction show;
    return show;
}
} // namespace

void SetResultsWindow(ResultsWindowFunction show) {
    Window() = std::move(show);
}

bool HasResultsWindow() {
    return static_cast<bool>(Window());
}

CResultsCapture::CResultsCapture() {
    m_listBox.emplace(g_Log, &m_list);
    m_silent.emplace(g_Log);
}

CResultsCapture::~CResultsCapture() {
    m_silent.reset();
    m_listBox.reset();
    for (int i = 0; i < m_pending.GetSize(); ++i)
        g_Log.AddLine(m_pending[i]);
}

CStringArray CResultsCapture::Lines() const {
    CStringArray lines;
    for (const CString& line : m_list.Lines())
        lines.Add(line);
    return lines;
}

void CResultsCapture::ShowResults(const CString& title) {
    // Nobody could read the window in an unattended run: its lines go to the run's own log instead.
    if (Window() && !g_Log.IsUnattended()) {
        Window()(title, Lines());
        return;
    }
    // Without their capture time: the run's log stamps them again.
    for (const CString& line : m_list.Lines())
        m_pending.Add(line.GetLength() > 12 ? line.Mid(12) : line);
}
