/*
 * Splits a comma-separated list of order numbers into sorted lists without duplicates, each of at
 * most perPart numbers: "7, 3,7,12" with 2 gives "3,7" and "12". One entry that is not a number
 * makes the whole result empty.
 */
#include "Common/Orders/OrderIdParts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

std::vector<CString> OrderIdParts(const CString& orderIds, size_t perPart) {
    if (perPart == 0)
        return {};
    std::vector<long long> ids;
    const std::string& text = orderIds.str();
    // The <= lets an empty text or a trailing comma yield an empty token, which is refused below.
    for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        CString token(text.substr(start, comma - start));
        token.Trim();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not reset it.
        errno = 0;
        const long long id = std::strtoll(token, &end, 10);
        if (token.IsEmpty() || *end != '\0' || errno == ERANGE)
            return {};
        ids.push_back(id);
        start = comma + 1;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<CString> parts;
    for (size_t first = 0; first < ids.size(); first += perPart) {
        std::string part;
        for (size_t i = first; i < ids.size() && i < first + perPart; ++i) {
            if (i > first)
                part += ',';
            // Written from the number, so "007" becomes "7".
            part += std::to_string(ids[i]);
        }
        parts.emplace_back(std::move(part));
    }
    return parts;
}
