#include "Main/import/MarketplaceClients.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"

void CRetrievalSignal::Set() {
    {
        std::lock_guard lock(m_lock);
        m_bSet = true;
    }
    m_changed.notify_all();
}

void CRetrievalSignal::Reset() {
    std::lock_guard lock(m_lock);
    m_bSet = false;
}

bool CRetrievalSignal::IsSet() const {
    std::lock_guard lock(m_lock);
    return m_bSet;
}

bool CRetrievalSignal::WaitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, limit, [this] { return m_bSet; });
}

namespace {

std::mutex g_ebayMakerLock;
EbayOrdersClientMaker& EbayMaker() {
    static EbayOrdersClientMaker maker;
    return maker;
}

} // namespace

void SetEbayOrdersClientMaker(EbayOrdersClientMaker maker) {
    std::lock_guard lock(g_ebayMakerLock);
    EbayMaker() = std::move(maker);
}

bool IsEbayOrdersClientInstalled() {
    std::lock_guard lock(g_ebayMakerLock);
    return static_cast<bool>(EbayMaker());
}

std::unique_ptr<CEbayOrdersClient> MakeEbayOrdersClient(const EbayApiSettings& settings, bool verbose) {
    EbayOrdersClientMaker maker;
    {
        std::lock_guard lock(g_ebayMakerLock);
        maker = EbayMaker();
    }
    return maker ? maker(settings, verbose) : nullptr;
}

EbayKeySet ReadEbayKeySet(bool live) {
    const CString prefix = live ? "EbayLive" : "EbaySandbox";
    CRegistryKey key;
    auto setting = [&](const char* name, const char* byDefault) {
        return key.ReadString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, prefix + name, byDefault);
    };
    EbayKeySet keys;
    keys.applicationId = setting("AppId", "");
    keys.developerId = setting("DevId", "");
    UnscrambleTextReversed(setting("CertId", ""), keys.certificateId);
    keys.host = setting("Host", live ? "api.ebay.com" : "api.sandbox.ebay.com");
    return keys;
}
