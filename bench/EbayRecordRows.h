#pragma once
// One row of an eBay sales-record file as the benchmarks write it: the columns a row's order and
// line give, the rest as eBay's own download has them for a paid, undispatched PayPal sale.
#include "Main/channels/EbayImport.h"

#include <iterator>
#include <string>

struct EbayRecordRow {
    std::string number, buyer, name, phone, email, street, flat, postCode;
    std::string itemId, title, sku, quantity, price, postage, total, transactionId;
};

// The row's fields joined by commas, without a line end.
inline std::string EbayRecordLine(const EbayRecordRow& r) {
    const std::string fields[] = {r.number, r.buyer, r.name, r.phone, r.email, r.street, r.flat, "Canterbury",
                                  "Kent", r.postCode, "United Kingdom", r.itemId, r.title, r.sku, r.quantity,
                                  r.price, "", r.postage, "\xC2\xA3" "0.00", r.total, "PayPal", "05-Mar-26",
                                  "05-Mar-26", "06-Mar-26", "", "", "", "", "", "", "eBay", "", "", "Royal Mail",
                                  r.transactionId, "", "", "", "", ""};
    static_assert(std::size(fields) == CEbayImport::kColumns);
    std::string line;
    for (const std::string& field : fields)
        line += (&field == fields ? "" : ",") + field;
    return line;
}
