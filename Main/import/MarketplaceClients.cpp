/*
 * Holds the process-wide makers through which eBay clients are created, the signal that stops a
 * retrieval, and the eBay settings and sign-in address read from the registry. A maker has to be
 * installed before its Make function can return a client; until then the result is null. Each
 * maker has its own lock, so installing and making may happen on different threads.
 */
#include "Main/import/MarketplaceClients.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"

#include <cstring>
#include <string>

void CRetrievalSignal::Set() {
    {
        // The inner block releases the lock before the notification, so a woken waiter can take it
        // at once.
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
    // The condition is tested before waiting, so a signal that is already set returns true
    // immediately, and a spurious wake-up does not end the wait. On timeout the result is the
    // flag's value at that moment.
    return m_changed.wait_for(lock, limit, [this] { return m_bSet; });
}

namespace {

std::mutex g_ebayMakerLock;
// The maker is built on first use, so it can be installed even while other static objects are
// still being initialised. Callers must hold g_ebayMakerLock while using the reference.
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
        // The maker is copied under the lock but called outside it, so a slow maker blocks nobody,
        // and one that calls back into these functions does not deadlock on the non-recursive
        // mutex.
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
    // The certificate id is the one value stored scrambled, so it is unscrambled here and the
    // others are taken as read.
    UnscrambleTextReversed(setting("CertId", ""), keys.certificateId);
    keys.host = setting("Host", live ? "api.ebay.com" : "api.sandbox.ebay.com");
    keys.ruName = setting("RuName", "");
    return keys;
}

namespace {

// The address carries the two values as query values: eBay's session ids hold "*", which stays;
// what would end or change a value there ("&", "=", "+", "#", "%", spaces, bytes past ASCII) is
// escaped.
CString QueryValue(const CString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    CString escaped;
    // Reading as unsigned char keeps both hex digit indexes within 0 to 15 for bytes past ASCII.
    // "a&b" becomes "a%26b" and the byte 0xE9 becomes "%E9".
    for (unsigned char c : text.str()) {
        if (c > ' ' && c < 0x7F && !std::strchr("&=+#%\"<>", c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

std::mutex g_linkMakerLock;
EbayAccountLinkClientMaker& LinkMaker() {
    static EbayAccountLinkClientMaker maker;
    return maker;
}

} // namespace

CString EbaySignInAddress(bool sandbox, const CString& ruName, const CString& sessionId) {
    std::string host = CRegistryKey()
                           .ReadString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "EbaySignInHost",
                                       "signin.ebay.com")
                           .str();
    if (sandbox) {
        // "signin.ebay.com" has "ebay." at position 7 and becomes "signin.sandbox.ebay.com". A
        // host without "ebay." gets "sandbox." at its front.
        const size_t domain = host.find("ebay.");
        host.insert(domain == std::string::npos ? 0 : domain, "sandbox.");
    }
    CString address;
    address.Format("https://%s/ws/eBayISAPI.dll?SignIn&runame=%s&SessID=%s", host.c_str(),
                   QueryValue(ruName).GetString(), QueryValue(sessionId).GetString());
    return address;
}

void SetEbayAccountLinkClientMaker(EbayAccountLinkClientMaker maker) {
    std::lock_guard lock(g_linkMakerLock);
    LinkMaker() = std::move(maker);
}

std::unique_ptr<CEbayAccountLinkClient> MakeEbayAccountLinkClient(const EbayApiSettings& settings) {
    EbayAccountLinkClientMaker maker;
    {
        std::lock_guard lock(g_linkMakerLock);
        // Copied under the lock and called after its release, as for the orders client.
        maker = LinkMaker();
    }
    return maker ? maker(settings) : nullptr;
}
