// The built-in eBay shipping services: the pairs we know the names of, one or more per site, for
// when GeteBayDetails gives none. The rest of eBay's services come from that call.
#include "Main/channels/EbayTradingApi.h"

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
