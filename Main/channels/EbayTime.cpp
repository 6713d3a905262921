// eBay's time stamps: "2013-03-05T23:30:00.000Z", always UTC.
#include "Main/channels/EbayTradingApi.h"

#include <algorithm>
#include <cstdlib>

std::string CEbayTradingApi::FormatEbayTime(std::time_t time) {
    std::tm parts{};
    if (!gmtime_r(&time, &parts))
        return std::string();
    char text[32];
    if (std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return std::string();
    return text;
}

std::time_t CEbayTradingApi::ParseEbayTime(const std::string& text) {
    if (text.empty())
        return 0;
    const size_t t = text.find('T');
    const std::string date = text.substr(0, t);
    std::string clock = t == std::string::npos ? std::string() : text.substr(t + 1);
    clock = clock.substr(0, clock.find('.'));
    const std::vector<std::string> day = SplitText(date, "-");
    const std::vector<std::string> hours = SplitText(clock, ":");
    auto piece = [](const std::vector<std::string>& pieces, size_t i) {
        // Clamped: a stamp is never that far out, and the sums below must not overflow.
        const long value = i < pieces.size() ? std::strtol(pieces[i].c_str(), nullptr, 10) : 0;
        return static_cast<int>(std::clamp(value, -100000L, 100000L));
    };
    std::tm parts{};
    parts.tm_year = piece(day, 0) - 1900;
    parts.tm_mon = piece(day, 1) - 1;
    parts.tm_mday = piece(day, 2);
    parts.tm_hour = piece(hours, 0);
    parts.tm_min = piece(hours, 1);
    // "05Z" reads as 5 seconds.
    parts.tm_sec = piece(hours, 2);
    // eBay's stamps end in "Z": they are UTC.
    const std::time_t time = timegm(&parts);
    return time == static_cast<std::time_t>(-1) ? 0 : time;
}
