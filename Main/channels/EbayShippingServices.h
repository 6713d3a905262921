#pragma once
// The names of eBay's shipping services for one eBay site, as GeteBayDetails gives them: loaded
// by a fetch on the scheduler's thread while the file writer of another run may look names up, so
// the list is replaced whole and read as a copy of its own, never changed in place.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct EbayShippingService {
    std::string Description;
    std::string ShippingService;

    bool operator==(const EbayShippingService&) const = default;
};

class CEbayShippingServices {
public:
    using List = std::vector<EbayShippingService>;
    // The site of a list that was never loaded from eBay.
    static constexpr int kNoSite = 999;

    // The list and its site as they stood together at one moment.
    struct Loaded {
        std::shared_ptr<const List> services;
        int site = kNoSite;
    };

    CEbayShippingServices();

    Loaded Get() const;
    std::shared_ptr<const List> Services() const { return Get().services; }
    int Site() const { return Get().site; }
    void Set(List services, int site);
    // Empty, of no site: the next fetch asks eBay again.
    void Clear() { Set({}, kNoSite); }
    // The description of the service with this code, or the code when the list does not name it.
    std::string Describe(const std::string& code) const;

private:
    mutable std::mutex m_mutex;
    Loaded m_loaded;
};

// Loaded once per site for the process; the file writer prints a service's name from it.
extern CEbayShippingServices g_EbayShippingServices;
// Used when GeteBayDetails gives none.
const std::vector<EbayShippingService>& DefaultEbayShippingServices();
