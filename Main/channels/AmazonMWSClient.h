#pragma once
// One Amazon MWS call: the common parameters, the signature version 2 (HmacSHA256) over the
// canonical text, the post, the service's error element and the pauses of a throttled call.
#include "Main/channels/AmazonHttpClient.h"

#include <string>
#include <utility>
#include <vector>

struct AmazonMWSSettings;

// The account settings of one Seller Central account.
struct MwsSettings {
    std::string host;
    std::string sellerId;
    std::string accessKeyId;
    // The key of the signature; never sent.
    std::string secretKey;
    std::vector<std::string> marketplaceIds;
    // A throttled call pauses and is sent again; otherwise it fails at once with 47.
    bool throttleWait = true;
};
MwsSettings MwsSettingsOf(const AmazonMWSSettings& settings);

class CAmazonMWSClient : public CAmazonHttpClient {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kNetworkError = 45;
    static constexpr int kServiceError = 46;
    static constexpr int kThrottled = 47;
    static constexpr int kStopped = 48;
    static constexpr const char* kThrottledCode = "RequestThrottled";

    // Names and values, the values already URL-encoded where they need it.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    CAmazonMWSClient(const MwsSettings& settings, bool verbose);

    const MwsSettings& Settings() const { return m_Settings; }
    void SetSettings(const MwsSettings& settings);
    // What a call waits on between its sends; none, until a retrieval gives one.
    void SetStopSignal(const CRetrievalSignal* stop) { m_pStop = stop; }

    // Empties the list and appends SellerId, AWSAccessKeyId, Version, SignatureVersion,
    // SignatureMethod, Timestamp and the marketplace ids.
    void AddCommonParams(Parameters& params, const std::string& version) const;
    // prefix + position for each non-empty value; an empty value keeps its number.
    static void AddListParams(Parameters& params, const std::string& prefix,
                              const std::vector<std::string>& values);
    // The parameters in byte order of their names, "name=value" joined by "&".
    static std::string CanonicalText(Parameters params);
    std::string TextToSign(const Parameters& params) const;
    std::string Sign(const std::string& textToSign) const;
    // The body: the canonical text, "&Signature=" and the encoded signature.
    std::string BuildSignedQuery(const Parameters& params) const;

    // Signs, sends, examines and, when throttled, pauses and sends again with a new time stamp.
    // The reply holds the last reply received; error the text of the failure.
    int Invoke(Parameters params, std::string& reply, const std::string& action, int throttlePauseSeconds,
               std::string& error);

    // The token of a list reply when HasNext is "true"; "none" counts as no token.
    static std::string GetNextToken(const std::string& reply);

    const std::string& ErrorType() const { return m_sErrorType; }
    const std::string& ErrorCode() const { return m_sErrorCode; }
    const std::string& ErrorMessage() const { return m_sErrorMessage; }

protected:
    void SetError(const std::string& code, const std::string& message) {
        m_sErrorCode = code;
        m_sErrorMessage = message;
    }
    const CRetrievalSignal* StopSignal() const { return m_pStop; }

private:
    // 0 clean; 46 a service error; 47 throttled (and not paused through); 48 paused, send again.
    int ParseErrors(const std::string& reply);

    std::string m_sErrorType;
    std::string m_sErrorCode;
    std::string m_sErrorMessage;
    MwsSettings m_Settings;
    int m_nThrottlePause = 0;
    const CRetrievalSignal* m_pStop = nullptr;
};
