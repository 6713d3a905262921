/*
 * Holds one process-wide services pointer in an atomic; nothing here deletes it, so ownership
 * stays with the installer.
 */
#include "Main/Ui/catalog/CustomerListServices.h"

#include <atomic>

namespace {
std::atomic<CCustomerListServices*> g_services{nullptr};
}

CCustomerListServices* SetCustomerListServices(CCustomerListServices* services) {
    return g_services.exchange(services);
}

CCustomerListServices* GetCustomerListServices() {
    return g_services.load();
}
