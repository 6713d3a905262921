/*
 * Holds the process-wide list that turns an eBay shipping service code into its printed name. Set
 * builds a new immutable list and swaps it in under the mutex, and Get hands out a shared pointer
 * to it, so a reader keeps its list even when another thread replaces it. The built-in defaults
 * are a separate table that a caller must store through Set itself.
 */
#include "Main/channels/EbayShippingServices.h"

#include <utility>

CEbayShippingServices g_EbayShippingServices;

// Starts with an empty list rather than a null pointer, so Describe can dereference it unchecked.
CEbayShippingServices::CEbayShippingServices() : m_loaded{std::make_shared<const List>(), kNoSite} {}

CEbayShippingServices::Loaded CEbayShippingServices::Get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded;
}

void CEbayShippingServices::Set(List services, int site) {
    Loaded loaded{std::make_shared<const List>(std::move(services)), site};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = std::move(loaded);
}

std::string CEbayShippingServices::Describe(const std::string& code) const {
    // Held in a local for the whole loop, as a concurrent Set may drop the object's own reference.
    const std::shared_ptr<const List> services = Services();
    for (const EbayShippingService& service : *services) {
        if (service.ShippingService == code)
            return service.Description;
    }
    return code;
}

// The built-in eBay shipping services: the pairs we know the names of, one or more per site, for
// when GeteBayDetails gives none. The rest of eBay's services come from that call.
const std::vector<EbayShippingService>& DefaultEbayShippingServices() {
    static const std::vector<EbayShippingService> services = {
        {"Collect+ Economy Tracked", "UK_CollectPlusTrakedDeliveryToDoor"},
        {"Standard Int'l Postage", "UK_SellersStandardInternationalRate"},
        {"Royal Mail 1st Class", "UK_RoyalMailFirstClassStandard"},
        {"Freight", "Courier"},
        {"Promotional Postage Service", "PromotionalShippingMethod"},
        {"Unversicherter Versand", "DE_UnversicherterVersandInternational"},
        {"USPS Global Express Mail", "USPSGlobalExpress"},
        {"Standard International Flat Rate Postage", "AU_StandardInternational"},
        {"Regular with Insurance", "AU_RegularwithInsurance"},
    };
    return services;
}
