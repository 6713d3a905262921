#pragma once
// What the import controller needs of the marketplace web-service clients. The clients live with
// the channel importers, above this library: the program installs a maker for each, and a type
// whose client is not installed fetches nothing and says so.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A signal between threads: set until reset. A retrieval waits on it with a limit to learn that it
// must give up.
class CRetrievalSignal {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the signal was set before the limit ran out.
    bool WaitFor(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_bSet = false;
};

struct EbayApiSettings {
    CString applicationId;
    CString developerId;
    CString certificateId;
    // The seller's authentication token; never logged.
    CString token;
    // Preset by the controller; its meaning is the client's.
    long numericOption = 10;
    long siteId = 0;
    // The order window, seconds since 1970.
    std::time_t startTime = 0;
    std::time_t endTime = 0;
    CString compatibilityLevel;
    CString errorLanguage;
    bool live = false;
    // The service host of the live or the sandbox service, from the settings.
    CString host;
};

class CEbayOrdersClient {
public:
    virtual ~CEbayOrdersClient() = default;
    // Fetches the seller's orders of the window; 0 on success, else the client's error code. With
    // logRequests the requests and replies are kept in files of the program folder.
    virtual int GetOrders(bool logRequests) = 0;
    // Orders that the fetch left out because their reply cut them short.
    virtual long OrdersCutShort() const { return 0; }
    // Writes the fetched orders as a sales-record file; 0 on success.
    virtual int WriteOrdersCsv(const CString& path) = 0;
    // Adds the "Seller ID: " line to that file; 0 on success.
    virtual int WriteSellerIdLine(const CString& path) = 0;
};

using EbayOrdersClientMaker =
    std::function<std::unique_ptr<CEbayOrdersClient>(const EbayApiSettings& settings, bool verbose)>;

// Installed for the whole process; an empty maker uninstalls.
void SetEbayOrdersClientMaker(EbayOrdersClientMaker maker);
bool IsEbayOrdersClientInstalled();
// Null when none is installed.
std::unique_ptr<CEbayOrdersClient> MakeEbayOrdersClient(const EbayApiSettings& settings, bool verbose);

struct AmazonMWSSettings {
    CString host;
    CString sellerId;
    CString accessKeyId;
    // Never logged.
    CString secretKey;
    std::vector<CString> marketplaceIds;
    // Preset by the controller; its meaning is the client's.
    bool requestFlag = true;
    long daysBack = 0;
    bool importAtOnce = true;
    // The import type the report is for.
    long settingsNumber = 0;
    CString typeName;
    int listRow = 0;
};

class CAmazonReportsClient {
public:
    static constexpr int kReportReady = 0;
    static constexpr int kNetworkError = 45;
    static constexpr int kLogonError = 46;
    static constexpr int kThrottled = 47;
    static constexpr int kStopped = 48;
    static constexpr int kNoReportData = 49;
    static constexpr int kDateRangeTooLarge = 50;
    // The report list did not end within the page limit, or gave the same page again; the client
    // has said which.
    static constexpr int kReportListUnfinished = 51;

    virtual ~CAmazonReportsClient() = default;
    // Called only while no retrieval runs.
    virtual void Configure(const AmazonMWSSettings& settings) = 0;
    // Requests the report of the type for the window, waits for it and downloads it into pieces.
    // option and flags are fixed by the caller (1 and 0); their meaning is the client's. Once stop
    // is set the retrieval gives up with kStopped.
    virtual int RetrieveReport(std::vector<CString>& pieces, const CString& reportType, int option, int flags,
                               const CTime& start, const CTime& end, const CRetrievalSignal& stop) = 0;
};

using AmazonReportsClientMaker =
    std::function<std::unique_ptr<CAmazonReportsClient>(const AmazonMWSSettings& settings, bool verbose)>;

// Installed for the whole process; an empty maker uninstalls. The client made is kept for the
// process (see ResetAmazonReportsClient).
void SetAmazonReportsClientMaker(AmazonReportsClientMaker maker);

// The services' settings, under the order-processing key: hosts with the real services as their
// defaults, and the program's eBay developer key sets, one for the live service and one for the
// sandbox, with none built in. Names: "EbayLive" or "EbaySandbox" followed by "AppId", "DevId",
// "CertId" (kept scrambled) and "Host"; "AmazonHost" followed by "UnitedKingdom", "Europe",
// "Canada" or "UnitedStates".
inline constexpr const char* kMarketplaceSettingsSubkey = "\\Marketplaces";

// One of the program's two eBay developer key sets and the service host it goes with, from the
// settings above; the certificate id comes back plain.
struct EbayKeySet {
    CString applicationId;
    CString developerId;
    CString certificateId;
    CString host;
    // The name eBay gives the program's sign-in return (the account link), "...RuName".
    CString ruName;
};
EbayKeySet ReadEbayKeySet(bool live);

// The sign-in page of the account link: https, the host of the setting "EbaySignInHost" (eBay's
// own by default; the sandbox's has "sandbox." before the eBay domain), the fixed path and query.
CString EbaySignInAddress(bool sandbox, const CString& ruName, const CString& sessionId);

// The account link's two calls, made by the eBay type window on a worker thread.
class CEbayAccountLinkClient {
public:
    virtual ~CEbayAccountLinkClient() = default;
    // The SessionID of a new sign-in; empty when no reply came or it held none.
    virtual CString GetSessionID(const CString& ruName) = 0;
    // False until the seller has signed in; then the token and its expiry.
    virtual bool FetchToken(const CString& sessionId, CString& token, CString& expiry) = 0;
};

using EbayAccountLinkClientMaker =
    std::function<std::unique_ptr<CEbayAccountLinkClient>(const EbayApiSettings& settings)>;
// Installed for the whole process; an empty maker uninstalls.
void SetEbayAccountLinkClientMaker(EbayAccountLinkClientMaker maker);
// Null when none is installed.
std::unique_ptr<CEbayAccountLinkClient> MakeEbayAccountLinkClient(const EbayApiSettings& settings);
