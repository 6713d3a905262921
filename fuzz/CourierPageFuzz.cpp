// Courier pages and status feeds come from outside: the readers take any text without running on.
#include "OrderProcessor/CourierCheck.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString page(std::string(reinterpret_cast<const char*>(data), size));
    CCourierCheck::ReadTablePage(page);
    CCourierCheck::ReadFontCellPage(page, false);
    CCourierCheck::ReadFontCellPage(page, true);
    CCourierCheck::ReadConsignmentNumber(page);
    CCourierCheck::ReadConsignmentFeed(page);
    // An address value encoded holds only what an address may carry as it is.
    const CString encoded = CCourierCheck::EncodeForUrl(page);
    for (int i = 0; i < encoded.GetLength(); ++i) {
        const char c = encoded[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~%", c)))
            std::abort();
    }
    return 0;
}
