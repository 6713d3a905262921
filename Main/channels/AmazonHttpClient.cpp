/*
 * Posts a request body to the configured host and repeats failed attempts with growing pauses.
 * HttpSendReceiveWithRetries drives HttpSendReceive, which builds each request from the limits
 * read in the constructor and sorts the outcome into transport failure, unusable page or reply.
 * The constructor leaves the host empty, so SetHost has to come before the first exchange. Failed
 * attempts are logged even when verbose is off; the step lines are not.
 */
#include "Main/channels/AmazonHttpClient.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Net/HttpPost.h"

#include <algorithm>

namespace {

// How long a stop may wait to be noticed during a pause.
constexpr std::chrono::milliseconds kPauseSlice{200};

void LogStep(bool verbose, const char* step) {
    if (verbose)
        g_Log.AddLine(CString("AmazonSC: ") + step);
}

// The code follows the step name directly: status 503 gives "HttpSendRequest503".
std::string StepError(const char* step, long code) {
    return step + std::to_string(code);
}

} // namespace

CAmazonHttpClient::CAmazonHttpClient(bool verbose)
    : m_bVerbose(verbose), m_transport(CEbayHttpClient::ReadTransportSettings()) {
    CRegistryKey registry;
    m_nRetries = registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", kRetriesSetting, kDefaultRetries);
    registry.WriteLong(RegKeyOrderProcessing, "\\FNKD", kRetriesSetting, m_nRetries);
}

CAmazonHttpClient::~CAmazonHttpClient() = default;

// Without a signal this is a plain sleep. A pause of 500 ms is slept as 200, 200 and 100, with the
// signal checked before each slice.
bool CAmazonHttpClient::WaitForStop(const CRetrievalSignal* stop, std::chrono::milliseconds duration) {
    // Slices on the programs' pause, so that a test's clock lets the minutes pass at once.
    while (duration.count() > 0) {
        if (stop && stop->IsSet())
            return true;
        const std::chrono::milliseconds slice = std::min(duration, kPauseSlice);
        afx::SleepFor(slice);
        duration -= slice;
    }
    // The signal may have come during the last slice, after the loop's own check.
    return stop && stop->IsSet();
}

bool CAmazonHttpClient::HttpSendReceiveWithRetries(const std::string& body, std::string& reply,
                                                   std::string& error, const CRetrievalSignal* stop) {
    std::chrono::milliseconds pause = kFirstRetryPause;
    // A stored count of zero or less makes no attempt: the result is false, with reply and error
    // untouched.
    for (long attempt = 1; attempt <= m_nRetries; ++attempt) {
        // HttpSendReceive appends, so text already in reply would end up in front of the new
        // answer.
        reply.clear();
        if (HttpSendReceive(body, reply, error))
            return true;
        CString line;
        line.Format("AmazonSC: HttpSendReceive failed (retry %ld)", attempt);
        g_Log.AddLine(line);
        // No pause follows the last attempt, as nothing is left to wait for.
        if (attempt == m_nRetries)
            break;
        // A service that is down or overloaded is not asked again at once.
        if (WaitForStop(stop, pause))
            return false;
        // The pauses run 1, 2, 4, 8, 16, 32 and then 60 seconds. With 30 attempts the 29 pauses
        // add up to 1443 seconds, about 24 minutes besides the requests themselves.
        pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestRetryPause);
    }
    return false;
}

bool CAmazonHttpClient::HttpSendReceive(const std::string& body, std::string& reply, std::string& error) {
    LogStep(m_bVerbose, "InternetConnect");
    HttpPostRequest request;
    request.url = "https://" + m_host + "/";
    request.headers.push_back(kContentTypeHeader);
    request.body = AnsiToUtf8(body);
    request.agent = kAgent;
    request.http10 = true;
    request.connectLimitMs = m_transport.connectLimitMs;
    request.totalLimitMs = m_transport.totalLimitMs;
    request.replyLimitBytes = m_transport.replyLimitBytes;
    request.caFile = m_transport.caFile;
    LogStep(m_bVerbose, "HttpSendRequest");
    HttpPostReply answer = HttpPost(request);
    if (!answer.Succeeded()) {
        error = StepError(answer.failure == HttpPostReply::Failure::Connect ? "InternetConnect"
                                                                            : "HttpSendRequest",
                          answer.code);
        if (m_bVerbose && !answer.error.empty())
            g_Log.AddLine(CString("AmazonSC: ") + answer.error);
        return false;
    }
    LogStep(m_bVerbose, "InternetReadFile");
    // The reply ends at its first NUL byte; without one, find gives npos and substr takes the
    // whole body.
    std::string text = answer.body.substr(0, answer.body.find('\0'));
    if (answer.status < 200 || answer.status > 299) {
        // GetXmlElement cuts the element out of the string it is given, so the test works on a
        // copy and the caller still finds the Error element in reply.
        std::string copy = text;
        if (GetXmlElement(copy, "Error").empty()) {
            error = StepError("HttpSendRequest", answer.status);
            return false;
        }
    }
    // True therefore means that the service answered, not that it agreed: an error status with an
    // Error element also arrives here and is not retried.
    reply += text;
    return true;
}
