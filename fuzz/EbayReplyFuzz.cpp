// eBay's replies come from the network: the element reader and the order parsers must take any
// bytes without reading past them.
#include "Main/channels/EbayTradingApi.h"
#include "Main/channels/EbayXmlText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The reader cuts what it returns out of its source: the two always add up.
    std::string source = input;
    std::vector<std::string> attributes;
    const std::string content = CEbayHttpClient::ReadElement(source, "Order", attributes, size % 3, size % 2);
    if (source.size() + content.size() > input.size())
        std::abort();
    CEbayHttpClient::GetAttributeValue(attributes, "currencyID", true);
    CEbayHttpClient::EnumNameFromCode(input, static_cast<int>(size % 12));
    DecodeXmlEntities(input);

    // As GetOrders reads a page: one pass, always forward, never past the end.
    std::string reply = input;
    size_t at = 0;
    std::string order;
    for (int orders = 0; orders < 1000; ++orders) {
        const size_t before = at;
        const CEbayHttpClient::ElementRead read = CEbayHttpClient::NextElement(reply, at, "Order", order);
        if (read == CEbayHttpClient::ElementRead::None)
            break;
        if (at <= before || at > reply.size() || order.size() > reply.size())
            std::abort();
        if (read == CEbayHttpClient::ElementRead::Found) {
            EbayOrderRecord record = CEbayTradingApi::ParseOrderElement(order);
            (void)record;
        }
    }
    CEbayHttpClient::ReadElement(reply, "HasMoreOrders");
    EbayOrderRecord whole;
    CEbayTradingApi::ParseOrder(input, whole);
    std::vector<EbayTransactionRecord> lines;
    CEbayTradingApi::ParseTransactions(input, lines, "id");
    EbayShippingAddress address;
    CEbayTradingApi::ParseShippingAddress(input, address);
    return 0;
}
