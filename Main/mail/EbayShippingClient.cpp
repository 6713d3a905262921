/*
 * Holds one factory for the whole process, created empty on first use, and makes each client by
 * calling it with the connection.
 */
#include "Main/mail/EbayShippingClient.h"

namespace {
EbayShippingClientFactory& Factory() {
    static EbayShippingClientFactory factory;
    return factory;
}
} // namespace

void SetEbayShippingClientFactory(EbayShippingClientFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<CEbayShippingClient> MakeEbayShippingClient(const CString& connection) {
    if (!Factory())
        return nullptr;
    return Factory()(connection);
}
