#pragma once
// The eBay Trading API's transport: one SOAP request posted over HTTPS, the reply handed back as
// text, and the plain text search that reads elements out of replies. The search is not an XML
// parser on purpose: an element ends at the first end tag of its name. ReadElement cuts it out of
// the text it was read from; lists of many elements are walked with NextElement, which leaves the
// text as it is, so that a reply of many elements is read in one pass.
#include <ctime>
#include <string>
#include <vector>

class CEbayHttpClient {
public:
    // The only header of every call, and the path every call is posted to.
    static constexpr const char* kSoapActionHeader = "SOAPAction: \"\"";
    static constexpr const char* kRequestPathFormat =
        "/wsapi?callname=%s&siteid=%d&appid=%s&version=%s&routing=default";
    static constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

    // Limits and trust of every post, from the settings under "\Marketplaces" ("CaFile",
    // "ConnectLimitSeconds" 30, "TotalLimitSeconds" 300); a reply beyond 64 MB is a failed post.
    struct Transport {
        std::string caFile;
        long connectLimitMs = 30000;
        long totalLimitMs = 300000;
        size_t replyLimitBytes = 64u << 20;
    };
    static Transport ReadTransportSettings();

    explicit CEbayHttpClient(bool verbose);
    virtual ~CEbayHttpClient();

    const std::string& ApiHost() const { return m_apiHost; }
    // "host" or "host:port"; requests go to https://<host><path>.
    void SetApiHost(const std::string& host) { m_apiHost = host; }
    bool Verbose() const { return m_bVerbose; }
    Transport& TransportSettings() { return m_transport; }

    // Appends the reply's text (up to a zero byte, as text) whatever the HTTP status; false when no
    // complete reply came (no connection, refused certificate, time or size limit).
    bool Post(const std::string& body, std::string& reply, const std::string& header,
              const std::string& path);
    // Post, keeping the request and the reply in EbaySent.xml and EbayReceived.xml of the program
    // folder when asked; the user token, the keys and the certificate id are masked there.
    bool PostAndLog(const std::string& body, std::string& reply, const std::string& header,
                    const std::string& path, bool log);
    // libcurl's words for the last failed post.
    const std::string& LastPostError() const { return m_lastPostError; }

    // The content of the index-th element of the name, taken out of source; empty when there is
    // none. With prefix, any element whose name begins with the name matches.
    static std::string ReadElement(std::string& source, const std::string& name,
                                   std::vector<std::string>& attributes, int index = 0, bool prefix = false);
    static std::string ReadElement(std::string& source, const std::string& name);
    // The next element of the name at or after from, the text left as it is; from then stands after
    // it. CutShort: its end tag is missing or another element of the name starts before it; content
    // is what it holds up to there and from stands at that start (or at the end of the text).
    enum class ElementRead { Found, None, CutShort };
    static ElementRead NextElement(const std::string& source, size_t& from, const std::string& name,
                                   std::string& content);
    static long FindFirstOf(const std::string& text, const std::vector<std::string>& searches, long start);
    static std::vector<std::string> SplitText(const std::string& text, const std::string& delimiters);
    static std::string GetAttributeValue(const std::vector<std::string>& attributes, const std::string& key,
                                         bool stripQuotes);
    static std::string EnumNameFromCode(const std::string& enumeration, int code);

    // The logged form of a request or reply: every secret given and the content of every
    // eBayAuthToken, AppId, DevId and AuthCert element replaced by asterisks.
    static std::string MaskSecrets(std::string text, const std::vector<std::string>& secrets);

protected:
    // "<name" followed by ">" or a blank (with prefix, by anything) at or after from, or npos.
    static size_t FindStartTag(const std::string& text, const std::string& start, size_t from, bool prefix);
    // What PostAndLog keeps out of the log files.
    void SetSecrets(std::vector<std::string> secrets) { m_secrets = std::move(secrets); }

private:
    std::string m_apiHost;
    bool m_bVerbose;
    Transport m_transport;
    std::vector<std::string> m_secrets;
    std::string m_lastPostError;
};

// Appends text to a log file of the program folder that only its owner may read; false when it
// cannot be written.
bool AppendPrivateFile(const std::string& path, const std::string& text);
