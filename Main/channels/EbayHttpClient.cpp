/*
 * Posts requests to the eBay API over HTTPS and picks values out of the replies by plain text
 * search. PostAndLog wraps Post and writes masked copies of both directions to the log files,
 * while the caller gets the reply unmasked. The reply is then read either with ReadElement, which
 * removes what it reads from the text, or with NextElement, which moves a position forward; both
 * rely on FindStartTag to tell one element name from a longer one.
 */
#include "Main/channels/EbayHttpClient.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Net/HttpPost.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CEbayHttpClient::Transport CEbayHttpClient::ReadTransportSettings() {
    CRegistryKey key;
    Transport transport;
    transport.caFile = key.ReadString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "CaFile", "").str();
    // Both limits are stored in seconds and handed on in milliseconds. A stored 0 or -5 is raised
    // to 1 and gives 1000 ms; with nothing stored the connect limit is 30000 ms.
    const long connect =
        key.ReadLong(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "ConnectLimitSeconds", 30);
    const long total =
        key.ReadLong(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "TotalLimitSeconds", 300);
    // A limit of 0 or less would mean none at all to libcurl.
    transport.connectLimitMs = std::max(1L, connect) * 1000;
    transport.totalLimitMs = std::max(1L, total) * 1000;
    return transport;
}

// The settings are read once, here; a value stored later reaches this client only through
// TransportSettings().
CEbayHttpClient::CEbayHttpClient(bool verbose) : m_bVerbose(verbose), m_transport(ReadTransportSettings()) {}

CEbayHttpClient::~CEbayHttpClient() = default;

// The host starts out empty, so SetApiHost has to be called before the first post. The reply is
// appended to what the caller's text already holds, even when the post fails.
bool CEbayHttpClient::Post(const std::string& body, std::string& reply, const std::string& header,
                           const std::string& path) {
    HttpPostRequest request;
    request.url = "https://" + m_apiHost + path;
    request.headers.push_back(header);
    request.body = body;
    request.agent = kAgent;
    request.http10 = true;
    request.connectLimitMs = m_transport.connectLimitMs;
    request.totalLimitMs = m_transport.totalLimitMs;
    request.replyLimitBytes = m_transport.replyLimitBytes;
    request.caFile = m_transport.caFile;
    HttpPostReply answer = HttpPost(request);
    // Replies are text: a zero byte ends it.
    reply.append(answer.body, 0, answer.body.find('\0'));
    // Replaced on every post, so the words of an earlier failure do not outlive the next call.
    m_lastPostError = answer.error;
    return answer.Succeeded();
}

bool AppendPrivateFile(const std::string& path, const std::string& text) {
    // The mode given here applies only when the file is created, which is why an existing file has
    // its mode set separately before anything is written to it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A file left by an older run may be readable by others.
    bool ok = ::fchmod(fd, 0600) == 0;
    // write may take only part of the text, so the loop goes on from what was written until all of
    // it is out or a call fails.
    size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    // close stands first so that it runs after a failed write too and the descriptor is not
    // leaked; its own failure also makes the result false.
    return ::close(fd) == 0 && ok;
}

bool CEbayHttpClient::PostAndLog(const std::string& body, std::string& reply, const std::string& header,
                                 const std::string& path, bool log) {
    // Failures to keep the log do not stop the call.
    if (log)
        AppendPrivateFile(GetProgramPath("EbaySent.xml").str(), MaskSecrets(body, m_secrets));
    // The reply may hold text from before this call; the length taken here lets the log get only
    // what this post added.
    const size_t before = reply.size();
    const bool sent = Post(body, reply, header, path);
    if (log)
        AppendPrivateFile(GetProgramPath("EbayReceived.xml").str(),
                          MaskSecrets(reply.substr(before), m_secrets));
    return sent;
}

// Works on its own copy of the text, in two passes: first the content of the named elements, so
// "<AppId>abc</AppId>" becomes "<AppId>********</AppId>", then each given secret wherever else it
// stands.
std::string CEbayHttpClient::MaskSecrets(std::string text, const std::vector<std::string>& secrets) {
    static const std::string kMask = "********";
    for (const char* name : {"eBayAuthToken", "AppId", "DevId", "AuthCert"}) {
        // With or without a namespace prefix: "<ns1:AppId>" as well as "<AppId>".
        for (const std::string& open : {std::string("<") + name + ">", std::string(":") + name + ">"}) {
            size_t at = 0;
            while ((at = text.find(open, at)) != std::string::npos) {
                const size_t start = at + open.size();
                // "</ns1:AppId>" ends an element; only start tags are followed by a value.
                const size_t tag = text.rfind('<', at);
                if (open[0] == ':' && (tag == std::string::npos || text.compare(tag, 2, "</") == 0)) {
                    at = start;
                    continue;
                }
                const size_t end = text.find('<', start);
                if (end == std::string::npos)
                    break;
                text.replace(start, end - start, kMask);
                // Going on behind the mask keeps the search moving forward and the mask itself
                // from being searched.
                at = start + kMask.size();
            }
        }
    }
    for (const std::string& secret : secrets) {
        // An empty text is found at every position, so it would insert masks without end.
        if (secret.empty())
            continue;
        size_t at = 0;
        while ((at = text.find(secret, at)) != std::string::npos) {
            text.replace(at, secret.size(), kMask);
            at += kMask.size();
        }
    }
    return text;
}

std::string CEbayHttpClient::ReadElement(std::string& source, const std::string& name) {
    std::vector<std::string> attributes;
    return ReadElement(source, name, attributes);
}

// Attributes are the blank-separated pieces between the name and the closing bracket; they are
// left as they were when no start tag is found, and are already filled when only the end tag is
// missing.
std::string CEbayHttpClient::ReadElement(std::string& source, const std::string& name,
                                         std::vector<std::string>& attributes, int index, bool prefix) {
    const std::string start = "<" + name;
    const std::string endTag = "</" + name + ">";
    size_t position = FindStartTag(source, start, 0, prefix);
    for (int skipped = 0; position != std::string::npos && skipped < index; ++skipped)
        position = FindStartTag(source, start, position + 1, prefix);
    if (position == std::string::npos)
        return std::string();
    const size_t close = source.find('>', position);
    if (close == std::string::npos)
        return std::string();
    attributes = SplitText(source.substr(position + start.size(), close - position - start.size()), " ");
    const size_t end = source.find(endTag, close);
    if (end == std::string::npos)
        return std::string();
    std::string content = source.substr(close + 1, end - close - 1);
    // Start tag, content and end tag all go, so repeated calls walk the elements: from
    // "<A>1</A><A>2</A>" the first call returns 1 and the second 2. A failed read leaves source
    // unchanged.
    source.erase(position, end + endTag.size() - position);
    return content;
}

CEbayHttpClient::ElementRead CEbayHttpClient::NextElement(const std::string& source, size_t& from,
                                                          const std::string& name, std::string& content) {
    content.clear();
    const std::string start = "<" + name;
    const std::string endTag = "</" + name + ">";
    const size_t position = FindStartTag(source, start, from, false);
    if (position == std::string::npos) {
        // Standing at the end of the text, a further call returns None again.
        from = source.size();
        return ElementRead::None;
    }
    const size_t close = source.find('>', position);
    const size_t end = close == std::string::npos ? close : source.find(endTag, close);
    // Without this check the next element's end would close a broken one and the two would read as
    // one, the first's values mixed with the second's.
    const size_t next = FindStartTag(source, start, position + 1, false);
    // In "<A>1<A>2</A>" the first element is CutShort with content "1" and from moves to the
    // second start, which the next call finds whole as "2". That start lies behind the current
    // one, so a loop over the elements always advances.
    if (end == std::string::npos || (next != std::string::npos && next < end)) {
        from = next == std::string::npos ? source.size() : next;
        if (close != std::string::npos && close < from)
            content.assign(source, close + 1, from - close - 1);
        return ElementRead::CutShort;
    }
    content.assign(source, close + 1, end - close - 1);
    from = end + endTag.size();
    return ElementRead::Found;
}

// The character after the name decides: "<Item" matches "<Item>" and "<Item id=...", but
// "<ItemID>" only with prefix. A name cut off at the very end of the text does not match without
// it.
size_t CEbayHttpClient::FindStartTag(const std::string& text, const std::string& start, size_t from,
                                     bool prefix) {
    for (size_t at = text.find(start, from); at != std::string::npos; at = text.find(start, at + 1)) {
        const size_t after = at + start.size();
        if (prefix || (after < text.size() && (text[after] == '>' || text[after] == ' ')))
            return at;
    }
    return std::string::npos;
}

// Gives the lowest position at which any of the texts occurs, or -1: in "a,b;c", searching for ";"
// and "," from 0 gives 1. A negative start counts as 0.
long CEbayHttpClient::FindFirstOf(const std::string& text, const std::vector<std::string>& searches,
                                  long start) {
    long first = -1;
    if (start < 0)
        start = 0;
    for (const std::string& search : searches) {
        const size_t at = text.find(search, static_cast<size_t>(start));
        if (at != std::string::npos && (first < 0 || static_cast<long>(at) < first))
            first = static_cast<long>(at);
    }
    return first;
}

// A run of delimiters separates only once and no empty pieces are returned: "a  b" split at blanks
// gives "a" and "b".
std::vector<std::string> CEbayHttpClient::SplitText(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
        const size_t begin = text.find_first_not_of(delimiters, at);
        if (begin == std::string::npos)
            break;
        const size_t end = text.find_first_of(delimiters, begin);
        pieces.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        at = end == std::string::npos ? text.size() : end;
    }
    return pieces;
}

// The loop does not stop at a match, so the last matching piece wins. The piece currencyID="GBP"
// gives GBP with stripQuotes and keeps its quotes without.
std::string CEbayHttpClient::GetAttributeValue(const std::vector<std::string>& attributes,
                                               const std::string& key, bool stripQuotes) {
    std::string value;
    for (const std::string& attribute : attributes) {
        const size_t equals = attribute.find('=');
        if (attribute.find(key) == std::string::npos || equals == std::string::npos)
            continue;
        value = attribute.substr(equals + 1);
        if (stripQuotes) {
            const size_t open = value.find('"');
            const size_t close = open == std::string::npos ? open : value.find('"', open + 1);
            if (close != std::string::npos && close > open + 1)
                value = value.substr(open + 1, close - open - 1);
        }
    }
    return value;
}

// Searches the text of an enumeration for "= code" and returns the part of that name after its
// last underscore: in "State_Open = 1, State_Closed = 2" code 2 gives "Closed". The name must have
// an underscore and a blank before the equals sign, otherwise the result is empty.
std::string CEbayHttpClient::EnumNameFromCode(const std::string& enumeration, int code) {
    const size_t at = enumeration.find("= " + std::to_string(code));
    if (at == std::string::npos || at == 0)
        return std::string();
    const size_t underscore = enumeration.rfind('_', at - 1);
    if (underscore == std::string::npos)
        return std::string();
    const size_t blank = enumeration.find(' ', underscore + 1);
    if (blank == std::string::npos || blank == underscore + 1)
        return std::string();
    return enumeration.substr(underscore + 1, blank - underscore - 1);
}
