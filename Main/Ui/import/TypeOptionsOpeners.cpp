/*
 * Keeps a process-wide table of functions by order type, guarded by one lock, and calls the one
 * that fits a record.
 */
#include "Main/Ui/import/TypeOptionsOpeners.h"

#include "Main/import/ImportTypeRecord.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_openersLock;
// Callers must hold g_openersLock while they use the returned map.
std::map<int, TypeOptionsOpener>& Openers() {
    static std::map<int, TypeOptionsOpener> openers;
    return openers;
}

} // namespace

void SetTypeOptionsOpener(int orderType, TypeOptionsOpener opener) {
    std::lock_guard lock(g_openersLock);
    if (opener)
        Openers()[orderType] = std::move(opener);
    else
        Openers().erase(orderType);
}

bool OpenTypeOptions(CWnd* parent, const CImportOrdersDlg& controller, const CImportTypeRecord& record) {
    TypeOptionsOpener opener;
    {
        std::lock_guard lock(g_openersLock);
        auto found = Openers().find(record.m_nOrderType);
        if (found == Openers().end())
            return false;
        // Copied, so replacing or erasing the entry while the window is open cannot destroy the
        // running function.
        opener = found->second;
    }
    // Called outside the lock: the window it opens runs an event loop.
    opener(parent, controller, record);
    return true;
}
