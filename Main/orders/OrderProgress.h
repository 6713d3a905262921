#pragma once
// The "Processing %ld of %ld" progress of an order step that goes through the orders one by one.
// With a window each order shows in its status line. Without one the line goes to the run log,
// and there only for the first order, every tenth and the last: a long run's results mail would
// otherwise be made of these lines.
#include <set>

class CWendleOrdersDlg;

class COrderProgress {
public:
    // total: the orders the step was given.
    COrderProgress(CWendleOrdersDlg& window, long total);
    COrderProgress(const COrderProgress&) = delete;
    COrderProgress& operator=(const COrderProgress&) = delete;

    // One more order, unless the step has met this one already (a row for each of its lines).
    void Order(long orderSeq);
    // After the last order: its line, when the rule above has not logged it yet.
    void Finish();
    // The orders met so far come no more (a long run read in parts): they are no longer kept, and
    // the count goes on.
    void ForgetOrdersMet();

private:
    void Log(long count);

    CWendleOrdersDlg& m_Window;
    long m_nTotal;
    long m_nCount = 0;
    long m_nLogged = 0;
    std::set<long> m_Seen;
};
