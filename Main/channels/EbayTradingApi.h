#pragma once
// The client of the eBay Trading API (version "849"): the seller's orders page by page, the names
// of the shipping services, completing a sale as shipped, and the two calls that link a seller's
// account. Results: 0 success, 45 no reply, 46 refused by eBay. Run-log lines begin "Ebay: ".
#include "Main/channels/EbayHttpClient.h"
#include "Main/channels/EbayOrderRecords.h"
#include "Main/channels/EbayShippingServices.h"
// EbaySiteTable is kept with the settings record, which the import controller reads.
#include "Main/import/EbaySettingsRecord.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

struct EbayAccount {
    std::string DevId;
    std::string AppId;
    std::string CertId;
    std::string AuthToken;
    int OrderStatusCode = 10;
    int SiteId = 0;
    std::time_t CreateTimeFrom = 0;
    std::time_t CreateTimeTo = std::time(nullptr);
    std::string Version = "849";
    std::string ErrorLanguage = "en_US";
    bool Sandbox = false;
    // The service host, from the settings of the live or the sandbox key set.
    std::string Host;
};

class CEbayTradingApi : public CEbayHttpClient {
public:
    static constexpr int kSucceeded = 0;
    static constexpr int kNoReply = 45;
    static constexpr int kRefused = 46;
    static constexpr int kFileError = 51;
    static constexpr const char* kOrderStatusEnumeration =
        "OrderStatusCodeType__Active = 0, OrderStatusCodeType__Inactive = 1, OrderStatusCodeType__Completed "
        "= 2, "
        "OrderStatusCodeType__Cancelled = 3, OrderStatusCodeType__Shipped = 4, OrderStatusCodeType__Default "
        "= 5, "
        "OrderStatusCodeType__Authenticated = 6, OrderStatusCodeType__InProcess = 7, "
        "OrderStatusCodeType__Invalid = 8, OrderStatusCodeType__CustomCode = 9, OrderStatusCodeType__All = "
        "10";

    explicit CEbayTradingApi(bool verbose = false);
    ~CEbayTradingApi() override;

    void SetAccount(const EbayAccount& account);
    const EbayAccount& Account() const { return m_account; }
    const std::vector<EbayOrderRecord>& Orders() const { return m_orders; }
    bool LogTraffic() const { return m_bLogTraffic; }

    int GetOrders(bool log);
    // Orders of the retrieval whose element in a reply was cut short and left out.
    long OrdersCutShort() const { return m_nOrdersCutShort; }
    // Order elements the retrieval's replies held, cut short or whole.
    long OrdersHeld() const { return m_nOrdersHeld; }
    // Appends the orders of one GetOrders reply, in one pass; false (with a line) when the reading
    // is still going at the deadline.
    // A line for each <Errors> entry of a refused reply: its message and its code.
    void LogEbayErrors(const std::string& reply);
    bool ReadOrdersOfReply(const std::string& reply, std::chrono::steady_clock::time_point deadline);
    void LoadShippingServices(bool log);
    int CompleteSale(const std::string& item, const std::string& transaction, const std::string& carrier,
                     const std::string& tracking, const std::string& comment, const std::string& target);
    // The account link's calls; the reply as it came, false when no reply came.
    bool GetSessionID(const std::string& ruName, std::string& reply);
    bool FetchToken(const std::string& sessionId, std::string& reply);

    std::string BuildSoapEnvelope(const std::string& body, const std::string& token) const;
    std::string BuildGetOrdersRequest(int page) const;
    std::string BuildGeteBayDetailsRequest() const;
    std::string BuildCompleteSaleRequest(const std::string& item, const std::string& transaction,
                                         const std::string& carrier, const std::string& tracking,
                                         const std::string& comment, const std::string& target) const;
    std::string BuildGetSessionIDRequest(const std::string& ruName) const;
    std::string BuildFetchTokenRequest(const std::string& sessionId) const;
    std::string RequestPath(const std::string& callName) const;

    static std::string OrderStatusCodeName(int code);
    static std::string FormatEbayTime(std::time_t time);
    static std::time_t ParseEbayTime(const std::string& text);

    // The order parsers (EbayOrderParsers.cpp). Each works on its own copy of the text.
    static bool ParseOrder(std::string order, EbayOrderRecord& record);
    static void ParseTransactions(std::string transactions, std::vector<EbayTransactionRecord>& lines,
                                  std::string orderId);
    static void ParseShippingAddress(std::string address, EbayShippingAddress& record);
    static short ToBoolean(const std::string& text);
    // One "Order" element's content, its lines and address included, as GetOrders reads it.
    static EbayOrderRecord ParseOrderElement(std::string order);

    // The downloaded-orders file (EbayOrdersFile.cpp); 0 or 51.
    int WriteOrdersCsv(const std::string& path) const;
    int WriteSellerIdLine(const std::string& path) const;
    static std::string QuoteCsvField(const std::string& text, bool last);
    static std::string FormatInteger(long number);
    static std::string FormatMoney(double amount, const std::string& currency);
    static std::string FormatCsvDate(std::time_t time);

protected:
    std::vector<EbayOrderRecord> m_orders;
    EbayAccount m_account;
    bool m_bLogTraffic = false;
    long m_nOrdersCutShort = 0;
    long m_nOrdersHeld = 0;
};

// The client from account values.
class CEbayTradingApiFromValues : public CEbayTradingApi {
public:
    CEbayTradingApiFromValues(const EbayAccount& account, bool verbose);
};

// The client from an eBay import type's settings record "#[site][position][expiry][token][days]
// [log][sandbox]": field 7 above 0 means the sandbox, whose keys and host come from the settings.
class CEbayTradingApiFromSettings : public CEbayTradingApi {
public:
    CEbayTradingApiFromSettings(const std::string& record, bool verbose);
};
