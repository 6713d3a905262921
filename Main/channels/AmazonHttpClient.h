#pragma once
// The Amazon MWS transport: one form-encoded body posted over HTTPS to the seller's endpoint, the
// reply handed back as text, and the small text functions the MWS calls are built from.
#include "Main/channels/EbayHttpClient.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

class CRetrievalSignal;

class CAmazonHttpClient {
public:
    static constexpr const char* kContentTypeHeader =
        "Content-Type: application/x-www-form-urlencoded; charset=utf-8";
    static constexpr const char* kAgent = "Microsoft Internet Explorer";
    // Attempts per exchange, under "\FNKD"; written back so that it can be found and changed.
    static constexpr const char* kRetriesSetting = "AmazonNumRetries";
    static constexpr long kDefaultRetries = 30;
    // The pause after the first failed attempt doubles up to this.
    static constexpr std::chrono::seconds kFirstRetryPause{1};
    static constexpr std::chrono::seconds kLongestRetryPause{60};

    explicit CAmazonHttpClient(bool verbose);
    virtual ~CAmazonHttpClient();

    // "host" or "host:port"; every post goes to https://<host>/.
    const std::string& Host() const { return m_host; }
    void SetHost(const std::string& host) { m_host = host; }
    long RetryCount() const { return m_nRetries; }
    bool Verbose() const { return m_bVerbose; }
    CEbayHttpClient::Transport& TransportSettings() { return m_transport; }

    // Up to the retry count of attempts, pausing between them; false when none succeeded or the
    // stop signal came during a pause. error holds the text of the last failed attempt.
    bool HttpSendReceiveWithRetries(const std::string& body, std::string& reply, std::string& error,
                                    const CRetrievalSignal* stop);
    // One attempt; the reply's body is appended. A reply whose status is not 2xx counts only when
    // it carries the service's Error element: anything else there is a proxy's or server's page.
    bool HttpSendReceive(const std::string& body, std::string& reply, std::string& error);

    // Waits the duration on the programs' pause, a slice at a time; true as soon as stop is set.
    static bool WaitForStop(const CRetrievalSignal* stop, std::chrono::milliseconds duration);

    // The content of the first element of the name, cut out of xml; empty when there is none.
    static std::string GetXmlElement(std::string& xml, const std::string& name);
    // The next element of the name at or after from, xml left as it is; from then stands after it.
    // False when there is none or it is cut short: a list ends there.
    static bool NextXmlElement(const std::string& xml, size_t& from, const std::string& name,
                               std::string& content);
    static std::vector<std::string> SplitText(const std::string& text, const std::string& delimiters);
    // UTC, "%Y-%m-%dT%H:%M:%SZ"; empty when the time cannot be converted.
    static std::string FormatIsoTime(std::time_t time);
    // Fractions of a second and a zone suffix are ignored; empty text gives 0.
    static std::time_t ParseIsoTime(const std::string& text);
    static bool ParseBool(const std::string& text) { return text == "true"; }
    // RFC 3986: letters, digits and "-._~" stay, every other byte becomes %XX.
    static std::string UrlEncode(const std::string& text);
    // The program's texts are UTF-8 already.
    static std::string AnsiToUtf8(const std::string& text) { return text; }
    static std::string Base64Encode(const unsigned char* bytes, size_t length);

private:
    std::string m_host;
    long m_nRetries;
    bool m_bVerbose;
    CEbayHttpClient::Transport m_transport;
};
