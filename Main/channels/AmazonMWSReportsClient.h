#pragma once
// The Seller Central order report through the MWS Reports API: request it for a date range, wait
// while Amazon makes it, list, download and acknowledge it. Installed as the import controller's
// reports client; its RetrieveReport runs on the controller's worker thread.
#include "Main/channels/AmazonMWSClient.h"
#include "Main/import/MarketplaceClients.h"

#include <ctime>
#include <string>
#include <vector>

struct ReportRequestInfo {
    std::string ReportRequestId;
    std::string ReportType;
    std::time_t StartDate = 0;
    std::time_t EndDate = 0;
    bool Scheduled = false;
    std::time_t SubmittedDate = 0;
    std::string ReportProcessingStatus;
};

struct ReportInfo {
    std::string ReportId;
    std::string ReportType;
    std::string ReportRequestId;
    std::time_t AvailableDate = 0;
    bool Acknowledged = false;
};

class CAmazonMWSReportsClient : public CAmazonMWSClient, public CAmazonReportsClient {
public:
    // The codes both bases name are the same numbers.
    using CAmazonMWSClient::kNetworkError;
    using CAmazonMWSClient::kStopped;
    using CAmazonMWSClient::kThrottled;

    static constexpr const char* kVersion = "2009-01-01";
    // A time argument that is not given.
    static constexpr std::time_t kNoTime = -1;
    static constexpr const char* kDateRangeText =
        "Date range exceeded. Report can be requested only upto 30 days";
    static constexpr int kPollSeconds = 30;
    // How long a retrieval waits for Amazon to make the report, under "\FNKD"; a report that is
    // not ready by then fails the run instead of holding the worker for ever.
    static constexpr const char* kWaitLimitSetting = "AmazonReportWaitMinutes";
    static constexpr long kDefaultWaitMinutes = 120;
    // How many pages of the report list are read, under "\Marketplaces", as for eBay's orders.
    static constexpr const char* kPageLimitSetting = "AmazonPageLimit";
    static constexpr long kDefaultPageLimit = 100;

    CAmazonMWSReportsClient(const MwsSettings& settings, bool verbose);

    void Configure(const AmazonMWSSettings& settings) override;
    // flags carries the acknowledged filter (0: only reports not yet acknowledged are counted and
    // listed); option has no use here.
    int RetrieveReport(std::vector<CString>& pieces, const CString& reportType, int option, int flags,
                       const CTime& start, const CTime& end, const CRetrievalSignal& stop) override;
    int RetrieveReport(std::vector<std::string>& reports, const std::string& reportType, bool acknowledged,
                       std::time_t start, std::time_t end);

    int RequestReport(const std::string& reportType, std::time_t start, std::time_t end,
                      std::vector<ReportRequestInfo>& requests);
    int GetReportRequestList(const std::vector<std::string>& requestIds,
                             const std::vector<std::string>& reportTypes,
                             const std::vector<std::string>& statuses, std::time_t from, std::time_t to,
                             int maxCount, std::vector<ReportRequestInfo>& requests, std::string& nextToken);
    int GetReportList(const std::vector<std::string>& reportTypes, const std::vector<std::string>& requestIds,
                      bool acknowledged, std::time_t from, std::time_t to, int maxCount,
                      std::vector<ReportInfo>& reports, std::string& nextToken);
    int GetReportListByNextToken(std::string& token, std::vector<ReportInfo>& reports);
    int GetReportCount(const std::vector<std::string>& reportTypes, bool acknowledged, std::time_t from,
                       std::time_t to, long& count);
    int GetReport(const std::string& reportId, std::string& report);
    int UpdateReportAcknowledgements(const std::vector<std::string>& reportIds, bool acknowledged,
                                     long& count);

    int WaitForReport(const std::string& requestId, int pollSeconds);

    // The readers of the replies, each record in reply order appended.
    static void ReadReportRequestInfos(std::string reply, std::vector<ReportRequestInfo>& requests);
    static void ReadReportInfos(std::string reply, std::vector<ReportInfo>& reports);
    // The Count inside the result element; false when the result element is missing or empty.
    static bool ReadCount(std::string reply, const std::string& resultElement, long& count);

private:
    void Begin(Parameters& params, const std::string& action) const;
    int Call(const Parameters& params, std::string& reply, const std::string& action, int throttlePause);
    static void AddTime(Parameters& params, const char* name, std::time_t time);
    int ReadCountReply(const std::string& reply, const std::string& action, long& count);

    long m_nWaitLimitMinutes;
};
