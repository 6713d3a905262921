/*
 * Keeps one mutex-guarded map from order type to maker, which the setter fills or erases and each
 * request for an importer searches.
 */
#include "Main/import/OrderImporters.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_makersLock;
std::map<int, OrderImporterMaker>& Makers() {
    static std::map<int, OrderImporterMaker> makers;
    return makers;
}

} // namespace

void SetOrderImporterMaker(int orderType, OrderImporterMaker maker) {
    std::lock_guard lock(g_makersLock);
    if (maker)
        Makers()[orderType] = std::move(maker);
    else
        Makers().erase(orderType);
}

std::unique_ptr<COrderImport> MakeOrderImporter(int orderType, const OrderImporterValues& values) {
    // Copied under the lock but called after its release, so a maker may itself call either
    // function without locking the mutex twice.
    OrderImporterMaker maker;
    {
        std::lock_guard lock(g_makersLock);
        auto found = Makers().find(orderType);
        if (found == Makers().end())
            return nullptr;
        maker = found->second;
    }
    return maker(values);
}
