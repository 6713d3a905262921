#include "Main/channels/InstallEbayClients.h"

#include "Main/channels/EbayTradingApi.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/mail/EbayShippingClient.h"

#include <memory>

namespace {

class CEbayOrdersFetch : public CEbayOrdersClient {
public:
    CEbayOrdersFetch(const EbayAccount& account, bool verbose) : m_api(account, verbose) {}
    int GetOrders(bool logRequests) override { return m_api.GetOrders(logRequests); }
    int WriteOrdersCsv(const CString& path) override { return m_api.WriteOrdersCsv(path.str()); }
    int WriteSellerIdLine(const CString& path) override { return m_api.WriteSellerIdLine(path.str()); }

private:
    CEbayTradingApiFromValues m_api;
};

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
    if (!settings.compatibilityLevel.IsEmpty())
        account.Version = settings.compatibilityLevel.str();
    if (!settings.errorLanguage.IsEmpty())
        account.ErrorLanguage = settings.errorLanguage.str();
    account.Sandbox = !settings.live;
    account.Host = settings.host.str();
    return account;
}

} // namespace

void InstallEbayClients() {
    SetEbayOrdersClientMaker(
        [](const EbayApiSettings& settings, bool verbose) -> std::unique_ptr<CEbayOrdersClient> {
            return std::make_unique<CEbayOrdersFetch>(AccountOf(settings), verbose);
        });
    SetEbayShippingClientFactory([](const CString& connection) -> std::unique_ptr<CEbayShippingClient> {
        return std::make_unique<CEbaySaleCompletion>(connection);
    });
}
