// The text functions of the Amazon transport, apart from the transport so that the reply readers
// can be built alone.
#include "Main/channels/AmazonHttpClient.h"

#include "Main/channels/EbayTradingApi.h"
#include "email/lib/SmtpCoding.h"

#include <string_view>

std::string CAmazonHttpClient::GetXmlElement(std::string& xml, const std::string& name) {
    // The eBay reader cuts elements the same way: first start tag "<name>" or "<name ", first end
    // tag after it.
    return CEbayHttpClient::ReadElement(xml, name);
}

bool CAmazonHttpClient::NextXmlElement(const std::string& xml, size_t& from, const std::string& name,
                                       std::string& content) {
    return CEbayHttpClient::NextElement(xml, from, name, content) == CEbayHttpClient::ElementRead::Found;
}

std::vector<std::string> CAmazonHttpClient::SplitText(const std::string& text,
                                                      const std::string& delimiters) {
    return CEbayHttpClient::SplitText(text, delimiters);
}

// eBay's stamps are the same ISO 8601 in UTC, read and written the same way.
std::string CAmazonHttpClient::FormatIsoTime(std::time_t time) {
    return CEbayTradingApi::FormatEbayTime(time);
}

std::time_t CAmazonHttpClient::ParseIsoTime(const std::string& text) {
    return CEbayTradingApi::ParseEbayTime(text);
}

std::string CAmazonHttpClient::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string CAmazonHttpClient::Base64Encode(const unsigned char* bytes, size_t length) {
    return EncodeBase64Text(std::string_view(reinterpret_cast<const char*>(bytes), length)).str();
}
