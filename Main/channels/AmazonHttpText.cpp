// The text functions of the Amazon transport, apart from the transport so that the reply readers
// can be built alone.
#include "Main/channels/AmazonHttpClient.h"

#include "email/lib/SmtpCoding.h"

#include <string_view>

std::string CAmazonHttpClient::GetXmlElement(std::string& xml, const std::string& name) {
    // The eBay reader cuts elements the same way: first start tag "<name>" or "<name ", first end
    // tag after it.
    return CEbayHttpClient::ReadElement(xml, name);
}

std::vector<std::string> CAmazonHttpClient::SplitText(const std::string& text,
                                                      const std::string& delimiters) {
    return CEbayHttpClient::SplitText(text, delimiters);
}

std::string CAmazonHttpClient::FormatIsoTime(std::time_t time) {
    std::tm utc{};
    if (!gmtime_r(&time, &utc))
        return std::string();
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0)
        return std::string();
    return text;
}

namespace {

// The leading digits of a piece; a missing piece reads 0. Digits past the sixth are dropped, so
// that a stamp from outside stays within the calendar's numbers.
int LeadingNumber(const std::vector<std::string>& pieces, size_t index) {
    if (index >= pieces.size())
        return 0;
    int number = 0;
    const std::string& piece = pieces[index];
    for (size_t i = 0; i < piece.size() && i < 6 && piece[i] >= '0' && piece[i] <= '9'; ++i)
        number = number * 10 + (piece[i] - '0');
    return number;
}

} // namespace

std::time_t CAmazonHttpClient::ParseIsoTime(const std::string& text) {
    if (text.empty())
        return 0;
    const size_t t = text.find('T');
    const std::string date = text.substr(0, t);
    std::string clock = t == std::string::npos ? std::string() : text.substr(t + 1);
    clock = clock.substr(0, clock.find('.'));
    const std::vector<std::string> day = SplitText(date, "-");
    const std::vector<std::string> time = SplitText(clock, ":");
    std::tm utc{};
    utc.tm_year = LeadingNumber(day, 0) - 1900;
    // A missing month or day reads as the first.
    utc.tm_mon = day.size() > 1 ? LeadingNumber(day, 1) - 1 : 0;
    utc.tm_mday = day.size() > 2 ? LeadingNumber(day, 2) : 1;
    utc.tm_hour = LeadingNumber(time, 0);
    utc.tm_min = LeadingNumber(time, 1);
    utc.tm_sec = LeadingNumber(time, 2);
    return timegm(&utc);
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
