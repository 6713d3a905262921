/*
 * Adapts the eBay Trading API classes to three client interfaces and registers a maker for each.
 * The adapters hold their API object by value and turn CString arguments into standard strings and
 * replies back again. Orders and account link clients are built from an EbayAccount that AccountOf
 * fills from the settings; the sale completion client is built from a connection text instead.
 */
#include "Main/channels/InstallEbayClients.h"

#include "Main/channels/EbayTradingApi.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/mail/EbayShippingClient.h"

#include <memory>

namespace {

// Passes calls straight on to one API object, so what GetOrders leaves in it is there for the
// later calls on the same client.
class CEbayOrdersFetch : public CEbayOrdersClient {
public:
    CEbayOrdersFetch(const EbayAccount& account, bool verbose) : m_api(account, verbose) {}
    int GetOrders(bool logRequests) override { return m_api.GetOrders(logRequests); }
    long OrdersCutShort() const override { return m_api.OrdersCutShort(); }
    int WriteOrdersCsv(const CString& path) override { return m_api.WriteOrdersCsv(path.str()); }
    int WriteSellerIdLine(const CString& path) override { return m_api.WriteSellerIdLine(path.str()); }

private:
    CEbayTradingApiFromValues m_api;
};

// Holds the API variant that is made from a connection text, with its verbose flag off.
class CEbaySaleCompletion : public CEbayShippingClient {
public:
    explicit CEbaySaleCompletion(const CString& connection) : m_api(connection.str(), false) {}
    int CompleteSale(const CString& itemId, const CString& transactionId, const CString& courier,
                     const CString& trackingId, const CString& comment, const CString& buyerId) override {
        return m_api.CompleteSale(itemId.str(), transactionId.str(), courier.str(), trackingId.str(),
                                  comment.str(), buyerId.str());
    }

private:
    CEbayTradingApiFromSettings m_api;
};

// Made on the account link's worker thread; it logs nothing, the link's calls never do.
class CEbayLinkCalls : public CEbayAccountLinkClient {
public:
    explicit CEbayLinkCalls(const EbayAccount& account) : m_api(account, false) {}
    // An empty result tells the caller that the call failed.
    CString GetSessionID(const CString& ruName) override {
        std::string reply;
        if (!m_api.GetSessionID(ruName.str(), reply))
            return CString();
        return CString(CEbayHttpClient::ReadElement(reply, "SessionID"));
    }
    // Token and expiry are written on success alone, so a failed call leaves the caller's values
    // as they were.
    bool FetchToken(const CString& sessionId, CString& token, CString& expiry) override {
        std::string reply;
        if (!m_api.FetchToken(sessionId.str(), reply))
            return false;
        const std::string found = CEbayHttpClient::ReadElement(reply, "eBayAuthToken");
        // A reply can arrive without a token; that counts as a failure too. The expiry is not
        // checked, so it may be empty although the result is true.
        if (found.empty())
            return false;
        token = CString(found);
        // What is left of the reply after the token.
        expiry = CString(CEbayHttpClient::ReadElement(reply, "HardExpirationTime"));
        return true;
    }

private:
    CEbayTradingApiFromValues m_api;
};

// Copies the settings into an account that no longer depends on them.
EbayAccount AccountOf(const EbayApiSettings& settings) {
    EbayAccount account;
    account.DevId = settings.developerId.str();
    account.AppId = settings.applicationId.str();
    account.CertId = settings.certificateId.str();
    account.AuthToken = settings.token.str();
    account.OrderStatusCode = static_cast<int>(settings.numericOption);
    account.SiteId = static_cast<int>(settings.siteId);
    account.CreateTimeFrom = settings.startTime;
    account.CreateTimeTo = settings.endTime;
    // An empty compatibility level or error language leaves the value a new EbayAccount starts
    // with, instead of blanking it.
    if (!settings.compatibilityLevel.IsEmpty())
        account.Version = settings.compatibilityLevel.str();
    if (!settings.errorLanguage.IsEmpty())
        account.ErrorLanguage = settings.errorLanguage.str();
    // The two flags have opposite senses: live settings mean no sandbox.
    account.Sandbox = !settings.live;
    account.Host = settings.host.str();
    return account;
}

} // namespace

// The makers take the settings by reference during the call and convert them at once, so the
// clients keep no reference to them.
void InstallEbayClients() {
    SetEbayOrdersClientMaker(
        [](const EbayApiSettings& settings, bool verbose) -> std::unique_ptr<CEbayOrdersClient> {
            return std::make_unique<CEbayOrdersFetch>(AccountOf(settings), verbose);
        });
    SetEbayAccountLinkClientMaker(
        [](const EbayApiSettings& settings) -> std::unique_ptr<CEbayAccountLinkClient> {
            return std::make_unique<CEbayLinkCalls>(AccountOf(settings));
        });
    SetEbayShippingClientFactory([](const CString& connection) -> std::unique_ptr<CEbayShippingClient> {
        return std::make_unique<CEbaySaleCompletion>(connection);
    });
}
