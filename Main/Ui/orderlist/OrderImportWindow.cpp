/*
 * Holds one process-wide pointer to the import window, exchanged and read atomically; it does not
 * own the window.
 */
#include "Main/Ui/orderlist/OrderImportWindow.h"

#include <atomic>

namespace {
std::atomic<COrderImportWindow*> g_orderImportWindow{nullptr};
}

COrderImportWindow* SetOrderImportWindow(COrderImportWindow* window) {
    return g_orderImportWindow.exchange(window);
}

COrderImportWindow* GetOrderImportWindow() {
    return g_orderImportWindow.load();
}
