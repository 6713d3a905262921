/*
 * Builds, signs and posts one service call and turns the reply into a result code. Invoke drives
 * it: it stamps the parameters, has BuildSignedQuery sort and sign them, posts the body and hands
 * the reply to ParseErrors, repeating while a throttled call is to be sent again. The type, code
 * and text of the last error stay in members that ParseErrors rewrites for each reply, so they are
 * read before the next call. Settings and stop signal are set beforehand and shared by the calls
 * that follow.
 */
#include "Main/channels/AmazonMWSClient.h"

#include "Common/Helpers/HmacSha256.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/Clock.h"

#include <algorithm>

MwsSettings MwsSettingsOf(const AmazonMWSSettings& settings) {
    MwsSettings mws;
    mws.host = settings.host.str();
    mws.sellerId = settings.sellerId.str();
    mws.accessKeyId = settings.accessKeyId.str();
    mws.secretKey = settings.secretKey.str();
    for (const CString& id : settings.marketplaceIds)
        mws.marketplaceIds.push_back(id.str());
    mws.throttleWait = settings.requestFlag;
    return mws;
}

CAmazonMWSClient::CAmazonMWSClient(const MwsSettings& settings, bool verbose) : CAmazonHttpClient(verbose) {
    SetSettings(settings);
}

void CAmazonMWSClient::SetSettings(const MwsSettings& settings) {
    m_Settings = settings;
    // The base posts to this host and TextToSign signs m_Settings.host; both are set here
    // together, since a signature over another host name would be refused.
    SetHost(settings.host);
}

void CAmazonMWSClient::AddCommonParams(Parameters& params, const std::string& version) const {
    params.clear();
    params.emplace_back("SellerId", UrlEncode(m_Settings.sellerId));
    params.emplace_back("AWSAccessKeyId", UrlEncode(m_Settings.accessKeyId));
    params.emplace_back("Version", version);
    params.emplace_back("SignatureVersion", "2");
    params.emplace_back("SignatureMethod", "HmacSHA256");
    params.emplace_back("Timestamp", UrlEncode(FormatIsoTime(afx::NowTimeT())));
    const std::vector<std::string>& ids = m_Settings.marketplaceIds;
    // One id goes out as MarketplaceId.Id.1, two as MarketplaceIdList.Id.1 and
    // MarketplaceIdList.Id.2; with no ids no marketplace parameter is sent.
    if (ids.size() == 1) {
        params.emplace_back("MarketplaceId.Id.1", ids.front());
    } else {
        for (size_t i = 0; i < ids.size(); ++i)
            params.emplace_back("MarketplaceIdList.Id." + std::to_string(i + 1), ids[i]);
    }
}

void CAmazonMWSClient::AddListParams(Parameters& params, const std::string& prefix,
                                     const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i].empty())
            params.emplace_back(prefix + std::to_string(i + 1), values[i]);
    }
}

// Works on its own copy, so the caller's order stays. Byte order puts Id.10 before Id.2, because
// '1' sorts before '2'.
std::string CAmazonMWSClient::CanonicalText(Parameters params) {
    // std::string compares its bytes as unsigned char, as the service sorts.
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::string text;
    for (const auto& [name, value] : params) {
        if (!text.empty())
            text += '&';
        text += name + "=" + value;
    }
    return text;
}

std::string CAmazonMWSClient::TextToSign(const Parameters& params) const {
    return "POST\n" + m_Settings.host + "\n/\n" + CanonicalText(params);
}

std::string CAmazonMWSClient::Sign(const std::string& textToSign) const {
    BYTE digest[SHA256_DIGEST_BYTES];
    HmacSha256(m_Settings.secretKey.data(), m_Settings.secretKey.size(), textToSign.data(), textToSign.size(),
               digest, sizeof digest);
    return Base64Encode(digest, sizeof digest);
}

std::string CAmazonMWSClient::BuildSignedQuery(const Parameters& params) const {
    // The signature is appended after the signing, as it cannot cover itself. Base64 may hold '+',
    // '/' and '=', so it is encoded for the body.
    return CanonicalText(params) + "&Signature=" + UrlEncode(Sign(TextToSign(params)));
}

int CAmazonMWSClient::Invoke(Parameters params, std::string& reply, const std::string& action,
                             int throttlePauseSeconds, std::string& error) {
    (void)action;
    m_nThrottlePause = throttlePauseSeconds;
    int result = kStopped;
    for (;;) {
        if (m_pStop && m_pStop->IsSet())
            return kStopped;
        // The service refuses a request whose time stamp is old: a call sent again after a pause
        // is stamped and signed anew.
        for (auto& [name, value] : params) {
            if (name == "Timestamp")
                value = UrlEncode(FormatIsoTime(afx::NowTimeT()));
        }
        const std::string body = BuildSignedQuery(params);
        reply.clear();
        if (!HttpSendReceiveWithRetries(body, reply, error, m_pStop))
            return m_pStop && m_pStop->IsSet() ? kStopped : kNetworkError;
        result = ParseErrors(reply);
        if (result != kSuccess && error.empty())
            error = m_sErrorMessage + " [" + m_sErrorCode + ":" + m_sErrorType + "]";
        // From ParseErrors kStopped means that the pause has run out and the call goes again; a
        // real stop leaves through the returns above or as kThrottled.
        if (result != kStopped)
            return result;
    }
}

int CAmazonMWSClient::ParseErrors(const std::string& reply) {
    m_sErrorType.clear();
    m_sErrorCode.clear();
    m_sErrorMessage.clear();
    std::string copy = reply;
    std::string found = GetXmlElement(copy, "Error");
    // An Error element without content counts as success too.
    if (found.empty())
        return kSuccess;
    m_sErrorType = GetXmlElement(found, "Type");
    m_sErrorCode = GetXmlElement(found, "Code");
    m_sErrorMessage = GetXmlElement(found, "Message");
    if (m_sErrorCode != kThrottledCode)
        return kServiceError;
    if (!m_Settings.throttleWait)
        return kThrottled;
    // WaitForStop returns true when the stop came during the pause: the call then ends as
    // kThrottled. An undisturbed pause gives kStopped, which Invoke takes as send again.
    return WaitForStop(m_pStop, std::chrono::seconds(m_nThrottlePause)) ? kThrottled : kStopped;
}

std::string CAmazonMWSClient::GetNextToken(const std::string& reply) {
    std::string copy = reply;
    if (GetXmlElement(copy, "HasNext") != "true")
        return std::string();
    // The second lookup starts from the whole reply again, whatever the first one left in the
    // copy.
    copy = reply;
    const std::string token = GetXmlElement(copy, "NextToken");
    return token == "none" ? std::string() : token;
}
