/*
 * Fetches order reports in a fixed chain: request, wait, count, list page by page, download,
 * acknowledge. RetrieveReport runs the chain and leaves at the first step whose code is not zero;
 * acknowledging comes last, so a failure before it leaves the reports unacknowledged. The request
 * methods start a parameter list with Begin and send it through Call, which logs failures; the
 * readers append the records of the list replies. The stop signal set for the retrieval reaches
 * both the pauses between polls and those of throttled calls.
 */
#include "Main/channels/AmazonMWSReportsClient.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"

#include <algorithm>
#include <set>

namespace {

constexpr int kNoReport = CAmazonReportsClient::kNoReportData;
constexpr int kDateRange = CAmazonReportsClient::kDateRangeTooLarge;
constexpr const char* kCorrupted = "Request corrupted";

// The stop signal of one retrieval, given up when it ends.
class ScopedStopSignal {
public:
    // The client keeps only a pointer to the caller's signal, so the destructor must clear it on
    // every way out of the retrieval.
    ScopedStopSignal(CAmazonMWSClient& client, const CRetrievalSignal& stop) : m_client(client) {
        m_client.SetStopSignal(&stop);
    }
    ~ScopedStopSignal() { m_client.SetStopSignal(nullptr); }
    ScopedStopSignal(const ScopedStopSignal&) = delete;
    ScopedStopSignal& operator=(const ScopedStopSignal&) = delete;

private:
    CAmazonMWSClient& m_client;
};

} // namespace

CAmazonMWSReportsClient::CAmazonMWSReportsClient(const MwsSettings& settings, bool verbose)
    : CAmazonMWSClient(settings, verbose) {
    const long minutes =
        CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", kWaitLimitSetting, kDefaultWaitMinutes);
    m_nWaitLimitMinutes = std::max(1L, minutes);
}

void CAmazonMWSReportsClient::Configure(const AmazonMWSSettings& settings) {
    SetSettings(MwsSettingsOf(settings));
}

int CAmazonMWSReportsClient::RetrieveReport(std::vector<CString>& pieces, const CString& reportType,
                                            int option, int flags, const CTime& start, const CTime& end,
                                            const CRetrievalSignal& stop) {
    (void)option;
    ScopedStopSignal scoped(*this, stop);
    std::vector<std::string> reports;
    const int code = RetrieveReport(reports, reportType.str(), flags != 0, start.GetTime(), end.GetTime());
    // What was downloaded before a failure is handed over too: if the third download fails, two
    // pieces arrive with its code. The caller has to go by the code, not by the pieces.
    for (const std::string& report : reports)
        pieces.emplace_back(report);
    return code;
}

int CAmazonMWSReportsClient::RetrieveReport(std::vector<std::string>& reports, const std::string& reportType,
                                            bool acknowledged, std::time_t start, std::time_t end) {
    std::vector<ReportRequestInfo> requests;
    if (int code = RequestReport(reportType, start, end, requests))
        return code;
    if (requests.empty()) {
        // Nothing to wait for: the service's answer was not what it documents.
        SetError(kCorrupted, kCorrupted);
        g_Log.AddLine("AmazonSC: RequestReport");
        return kServiceError;
    }
    // Only the first request is polled, while the listing below asks for the ids of all of them.
    if (int code = WaitForReport(requests.front().ReportRequestId, kPollSeconds))
        return code;

    // Amazon makes the report after the request, so it becomes available after end: the count
    // and the listing ask up to now, the service's default, or they would never find it.
    long count = 0;
    if (int code = GetReportCount({}, acknowledged, start, kNoTime, count))
        return code;
    // The count has no filter by type or request, so it can include reports of other requests.
    // Zero saves the listing, but a positive count does not promise that the listing finds
    // anything.
    if (count == 0)
        return kNoReport;

    std::vector<std::string> requestIds;
    for (const ReportRequestInfo& request : requests)
        requestIds.push_back(request.ReportRequestId);
    std::vector<ReportInfo> listed;
    std::string token;
    int code = GetReportList({}, requestIds, acknowledged, start, kNoTime, 0, listed, token);
    // A service that always has a next page would hold the worker and grow the list for ever.
    const long pageLimit =
        std::max(1L, CRegistryKey().ReadLong(RegKeyOrderProcessing, kMarketplaceSettingsSubkey,
                                             kPageLimitSetting, kDefaultPageLimit));
    std::set<std::string> tokens;
    // pages counts the pages already read, the first by GetReportList. With a limit of 100 at most
    // 99 further calls are made; a token still left at pages = 100 ends the run.
    for (long pages = 1; code == kSuccess && !token.empty(); ++pages) {
        CString line;
        // The set holds all tokens followed so far, so a cycle such as A, B, A is caught as well
        // as a token that repeats at once.
        if (!tokens.insert(token).second) {
            line.Format(
                "AmazonSC: Amazon gave the same next page of reports again after %ld pages; no report "
                "is imported",
                pages);
        } else if (pages >= pageLimit) {
            line.Format("AmazonSC: Amazon still had more reports after %ld pages; no report is imported",
                        pageLimit);
        }
        if (!line.IsEmpty()) {
            g_Log.AddLine(line);
            return kReportListUnfinished;
        }
        code = GetReportListByNextToken(token, listed);
    }
    if (code != kSuccess)
        return code;
    if (listed.empty())
        return kNoReport;

    std::vector<std::string> fetched;
    while (!listed.empty()) {
        // Taken from the back, so the reports come out in the reverse of the listed order. The
        // copy is needed because pop_back destroys the element.
        const ReportInfo report = listed.back();
        listed.pop_back();
        std::string text;
        // The date-range answer is no order report: the run fails with it and nothing is
        // acknowledged, so the reports stay listed for a run over a shorter range.
        if (int got = GetReport(report.ReportId, text))
            return got;
        if (text.empty())
            continue;
        reports.push_back(text);
        fetched.push_back(report.ReportId);
    }
    long updated = 0;
    // Acknowledges in one call after the last download. If this fails, its code is returned
    // although reports is already filled.
    return UpdateReportAcknowledgements(fetched, true, updated);
}

int CAmazonMWSReportsClient::WaitForReport(const std::string& requestId, int pollSeconds) {
    g_Log.AddLine("AmazonSC: Checking for Amazon creating order reports");
    // The first poll comes after a full pause, which is why waited starts at pollSeconds.
    if (WaitForStop(StopSignal(), std::chrono::seconds(pollSeconds)))
        return kStopped;
    long waited = pollSeconds;
    for (;;) {
        std::vector<ReportRequestInfo> requests;
        std::string token;
        if (int code = GetReportRequestList({requestId}, {}, {}, kNoTime, kNoTime, 0, requests, token))
            return code;
        if (requests.empty()) {
            SetError(kCorrupted, kCorrupted);
            g_Log.AddLine("AmazonSC: GetReportRequestList");
            return kServiceError;
        }
        const std::string& status = requests.front().ReportProcessingStatus;
        // Any other status ends the wait, a cancelled request included; the count and the listing
        // then show whether there is a report.
        if (status != "_SUBMITTED_" && status != "_IN_PROGRESS_")
            return kSuccess;
        g_Log.AddLine("AmazonSC: Amazon is still creating order reports");
        // waited adds up the pauses between polls, not the time the calls take. With 120 minutes
        // and 30-second polls the limit is 7200, reached at the 240th poll, so the real time can
        // be longer.
        if (waited >= m_nWaitLimitMinutes * 60) {
            CString line;
            line.Format("AmazonSC: Amazon has not made the order report within %ld minutes",
                        m_nWaitLimitMinutes);
            g_Log.AddLine(line);
            return kNoReport;
        }
        if (WaitForStop(StopSignal(), std::chrono::seconds(pollSeconds)))
            return kStopped;
        waited += pollSeconds;
    }
}

void CAmazonMWSReportsClient::Begin(Parameters& params, const std::string& action) const {
    // AddCommonParams empties the list, so this comes before any other parameter. Action may stand
    // anywhere, as the names are sorted for signing.
    AddCommonParams(params, kVersion);
    params.emplace_back("Action", action);
}

int CAmazonMWSReportsClient::Call(const Parameters& params, std::string& reply, const std::string& action,
                                  int throttlePause) {
    std::string error;
    const int code = Invoke(params, reply, action, throttlePause, error);
    // A stop before a send leaves no text to tell.
    if (code != kSuccess && !error.empty())
        g_Log.AddLine(CString("AmazonSC: ") + error);
    return code;
}

void CAmazonMWSReportsClient::AddTime(Parameters& params, const char* name, std::time_t time) {
    // Leaving the parameter out lets the service use its default. Only -1 does so; 0 would be sent
    // as the start of 1970.
    if (time != kNoTime)
        params.emplace_back(name, UrlEncode(FormatIsoTime(time)));
}

namespace {

void AddMaxCount(CAmazonMWSClient::Parameters& params, int maxCount) {
    // Zero or less leaves the page size to the service; 250 is sent as 100.
    if (maxCount > 0)
        params.emplace_back("MaxCount", std::to_string(std::min(maxCount, 100)));
}

} // namespace

int CAmazonMWSReportsClient::RequestReport(const std::string& reportType, std::time_t start, std::time_t end,
                                           std::vector<ReportRequestInfo>& requests) {
    Parameters params;
    Begin(params, "RequestReport");
    params.emplace_back("ReportType", reportType);
    AddTime(params, "StartDate", start);
    AddTime(params, "EndDate", end);
    std::string reply;
    if (int code = Call(params, reply, "RequestReport", 60))
        return code;
    ReadReportRequestInfos(reply, requests);
    return kSuccess;
}

int CAmazonMWSReportsClient::GetReportRequestList(const std::vector<std::string>& requestIds,
                                                  const std::vector<std::string>& reportTypes,
                                                  const std::vector<std::string>& statuses, std::time_t from,
                                                  std::time_t to, int maxCount,
                                                  std::vector<ReportRequestInfo>& requests,
                                                  std::string& nextToken) {
    Parameters params;
    Begin(params, "GetReportRequestList");
    // The values go out as given, so they must need no URL-encoding. An empty vector adds no
    // parameter and so no filter.
    AddListParams(params, "ReportRequestIdList.Id.", requestIds);
    AddListParams(params, "ReportTypeList.Type.", reportTypes);
    AddListParams(params, "ReportProcessingStatusList.Status.", statuses);
    AddMaxCount(params, maxCount);
    AddTime(params, "RequestedFromDate", from);
    AddTime(params, "RequestedToDate", to);
    std::string reply;
    if (int code = Call(params, reply, "GetReportRequestList", 45))
        return code;
    // The token is replaced, while the records are appended to what the caller already has.
    nextToken = GetNextToken(reply);
    ReadReportRequestInfos(reply, requests);
    return kSuccess;
}

int CAmazonMWSReportsClient::GetReportList(const std::vector<std::string>& reportTypes,
                                           const std::vector<std::string>& requestIds, bool acknowledged,
                                           std::time_t from, std::time_t to, int maxCount,
                                           std::vector<ReportInfo>& reports, std::string& nextToken) {
    Parameters params;
    Begin(params, "GetReportList");
    AddListParams(params, "ReportTypeList.Type.", reportTypes);
    AddListParams(params, "ReportRequestIdList.Id.", requestIds);
    params.emplace_back("Acknowledged", acknowledged ? "true" : "false");
    AddMaxCount(params, maxCount);
    AddTime(params, "AvailableFromDate", from);
    AddTime(params, "AvailableToDate", to);
    std::string reply;
    if (int code = Call(params, reply, "GetReportList", 60))
        return code;
    nextToken = GetNextToken(reply);
    ReadReportInfos(reply, reports);
    return kSuccess;
}

int CAmazonMWSReportsClient::GetReportListByNextToken(std::string& token, std::vector<ReportInfo>& reports) {
    Parameters params;
    Begin(params, "GetReportListByNextToken");
    params.emplace_back("NextToken", UrlEncode(token));
    std::string reply;
    // A throttled next page pauses ten minutes before it is sent again, the longest pause here; a
    // stop ends it early.
    if (int code = Call(params, reply, "GetReportListByNextToken", 600))
        return code;
    // token is both input and output: the last page empties it, which ends the caller's loop.
    // After a failed call it keeps its old value.
    token = GetNextToken(reply);
    ReadReportInfos(reply, reports);
    return kSuccess;
}

int CAmazonMWSReportsClient::GetReportCount(const std::vector<std::string>& reportTypes, bool acknowledged,
                                            std::time_t from, std::time_t to, long& count) {
    Parameters params;
    Begin(params, "GetReportCount");
    AddListParams(params, "ReportTypeList.Type.", reportTypes);
    params.emplace_back("Acknowledged", acknowledged ? "true" : "false");
    AddTime(params, "AvailableFromDate", from);
    AddTime(params, "AvailableToDate", to);
    std::string reply;
    if (int code = Call(params, reply, "GetReportCount", 45))
        return code;
    return ReadCountReply(reply, "GetReportCount", count);
}

int CAmazonMWSReportsClient::GetReport(const std::string& reportId, std::string& report) {
    Parameters params;
    Begin(params, "GetReport");
    params.emplace_back("ReportId", reportId);
    // The reply is the report itself, so it goes straight into the caller's string; after a
    // failure that string may hold an error reply instead.
    if (int code = Call(params, report, "GetReport", 60))
        return code;
    // The refusal arrives as plain text without an Error element, so the whole text is compared;
    // the code, not the string, tells the caller.
    return report == kDateRangeText ? kDateRange : kSuccess;
}

int CAmazonMWSReportsClient::UpdateReportAcknowledgements(const std::vector<std::string>& reportIds,
                                                          bool acknowledged, long& count) {
    Parameters params;
    Begin(params, "UpdateReportAcknowledgements");
    AddListParams(params, "ReportIdList.Id.", reportIds);
    params.emplace_back("Acknowledged", acknowledged ? "true" : "false");
    std::string reply;
    if (int code = Call(params, reply, "UpdateReportAcknowledgements", 45))
        return code;
    return ReadCountReply(reply, "UpdateReportAcknowledgements", count);
}

int CAmazonMWSReportsClient::ReadCountReply(const std::string& reply, const std::string& action,
                                            long& count) {
    // For GetReportCount the element looked for is GetReportCountResult. A missing or empty one is
    // reported as corrupted, so it is not mistaken for a count of zero.
    if (ReadCount(reply, action + "Result", count))
        return kSuccess;
    SetError(kCorrupted, kCorrupted);
    g_Log.AddLine(CString("AmazonSC: ") + action);
    return kServiceError;
}
