/*
 * Keeps a process-wide table of icons behind one lock. A handle is simply the registered number,
 * so LoadIcon only checks that the number exists and IconOf does the actual lookup.
 */
#include "Platform/Ui/Icons.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_iconsLock;
std::map<UINT, QIcon>& Table() {
    static std::map<UINT, QIcon> table;
    return table;
}
} // namespace

void RegisterIcon(UINT id, const QIcon& icon) {
    std::lock_guard<std::mutex> lock(g_iconsLock);
    // Registering a number again replaces its icon.
    Table()[id] = icon;
}

HICON LoadIcon(UINT id) {
    std::lock_guard<std::mutex> lock(g_iconsLock);
    return Table().count(id) ? id : 0;
}

QIcon IconOf(HICON icon) {
    std::lock_guard<std::mutex> lock(g_iconsLock);
    auto found = Table().find(static_cast<UINT>(icon));
    return found == Table().end() ? QIcon() : found->second;
}
