#pragma once
// Amazon order reports made by code: the Marketplace report's 26 columns and the Seller Central
// report's 104, tab-separated with CR LF, a row a line of one ordered item.
#include "ChannelImportFixture.h"

#include <string>
#include <vector>

namespace vqtest {

inline const std::vector<std::string> kAmazonMPColumns = {"payments-status",
                                                          "order-id",
                                                          "order-item-id",
                                                          "payments-date",
                                                          "payments-transaction-id",
                                                          "item-name",
                                                          "listing-id",
                                                          "sku",
                                                          "price",
                                                          "shipping-fee",
                                                          "quantity-purchased",
                                                          "total-price",
                                                          "purchase-date",
                                                          "batch-id",
                                                          "buyer-email",
                                                          "buyer-name",
                                                          "recipient-name",
                                                          "ship-address-1",
                                                          "ship-address-2",
                                                          "ship-city",
                                                          "ship-state",
                                                          "ship-zip",
                                                          "ship-country",
                                                          "special-comments",
                                                          "upc",
                                                          "VAT"};

// One paid mug at 10.00 with 2.00 shipping, bought and received by Ann Smith in Canterbury; changes
// override its values ("" empties one).
inline ExportRow AmazonMPRow(const std::string& order, const std::string& item,
                             const ExportRow& changes = {}) {
    ExportRow row = {{"payments-status", "Paid"},
                     {"order-id", order},
                     {"order-item-id", item},
                     {"payments-date", "05/01/2026 14:30:00"},
                     {"payments-transaction-id", "T-" + order},
                     {"item-name", "Blue Mug"},
                     {"listing-id", "L1"},
                     {"sku", "MUG-1"},
                     {"price", "10.00"},
                     {"shipping-fee", "2.00"},
                     {"quantity-purchased", "1"},
                     {"total-price", "12.00"},
                     {"purchase-date", "04/01/2026 09:00:00"},
                     {"batch-id", "B1"},
                     {"buyer-email", "ann@example.com"},
                     {"buyer-name", "Ann Smith"},
                     {"recipient-name", "Ann Smith"},
                     {"ship-address-1", "1 High St"},
                     {"ship-address-2", "Northgate"},
                     {"ship-city", "Canterbury"},
                     {"ship-state", "Kent"},
                     {"ship-zip", "CT1 1AB"},
                     {"ship-country", "GB"}};
    for (const auto& [column, value] : changes)
        row[column] = value;
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

inline std::string AmazonMPFile(const std::vector<ExportRow>& rows) {
    return DelimitedText(kAmazonMPColumns, rows, '\t');
}

inline const std::vector<std::string> kAmazonSCColumns = {
    "order-id",
    "order-item-id",
    "purchase-date",
    "payments-date",
    "buyer-email",
    "buyer-name",
    "buyer-phone-number",
    "sku",
    "product-name",
    "quantity-purchased",
    "currency",
    "item-price",
    "item-tax",
    "shipping-price",
    "shipping-tax",
    "gift-wrap-price",
    "gift-wrap-tax",
    "ship-service-level",
    "recipient-name",
    "ship-address-1",
    "ship-address-2",
    "ship-address-3",
    "ship-city",
    "ship-state",
    "ship-postal-code",
    "ship-country",
    "ship-phone-number",
    "bill-address-1",
    "bill-address-2",
    "bill-address-3",
    "bill-city",
    "bill-state",
    "bill-postal-code",
    "bill-country",
    "tax-location-code",
    "tax-location-city",
    "tax-location-county",
    "tax-location-state",
    "per-unit-item-taxable-district",
    "per-unit-item-taxable-city",
    "per-unit-item-taxable-county",
    "per-unit-item-taxable-state",
    "per-unit-item-non-taxable-district",
    "per-unit-item-non-taxable-city",
    "per-unit-item-non-taxable-county",
    "per-unit-item-non-taxable-state",
    "per-unit-item-zero-rated-district",
    "per-unit-item-zero-rated-city",
    "per-unit-item-zero-rated-county",
    "per-unit-item-zero-rated-state",
    "per-unit-item-tax-collected-district",
    "per-unit-item-tax-collected-city",
    "per-unit-item-tax-collected-county",
    "per-unit-item-tax-collected-state",
    "per-unit-shipping-taxable-district",
    "per-unit-shipping-taxable-city",
    "per-unit-shipping-taxable-county",
    "per-unit-shipping-taxable-state",
    "per-unit-shipping-non-taxable-district",
    "per-unit-shipping-non-taxable-city",
    "per-unit-shipping-non-taxable-county",
    "per-unit-shipping-non-taxable-state",
    "per-unit-shipping-zero-rated-district",
    "per-unit-shipping-zero-rated-city",
    "per-unit-shipping-zero-rated-county",
    "per-unit-shipping-zero-rated-state",
    "per-unit-shipping-tax-collected-district",
    "per-unit-shipping-tax-collected-city",
    "per-unit-shipping-tax-collected-county",
    "per-unit-shipping-tax-collected-state",
    "per-unit-giftwrap-taxable-district",
    "per-unit-giftwrap-taxable-city",
    "per-unit-giftwrap-taxable-county",
    "per-unit-giftwrap-taxable-state",
    "per-unit-giftwrap-non-taxable-district",
    "per-unit-giftwrap-non-taxable-city",
    "per-unit-giftwrap-non-taxable-county",
    "per-unit-giftwrap-non-taxable-state",
    "per-unit-giftwrap-zero-rated-district",
    "per-unit-giftwrap-zero-rated-city",
    "per-unit-giftwrap-zero-rated-county",
    "per-unit-giftwrap-zero-rated-state",
    "per-unit-giftwrap-tax-collected-district",
    "per-unit-giftwrap-tax-collected-city",
    "per-unit-giftwrap-tax-collected-county",
    "per-unit-giftwrap-tax-collected-state",
    "gift-wrap-type",
    "gift-message-text",
    "delivery-start-date",
    "delivery-end-date",
    "delivery-time-zone",
    "delivery-Instructions",
    "item-promotion-discount",
    "item-promotion-id",
    "ship-promotion-discount",
    "ship-promotion-id",
    "end-column",
    "amazon-order-id",
    "merchant-order-id",
    "amazon-order-item-id",
    "merchant-order-item-id",
    "fulfillment-channel",
    "order-status",
    "sales-channel",
};

// The fulfilment layout: a fulfilment channel and the shipped quantity in place of the purchased.
inline std::vector<std::string> AmazonSCFulfilmentColumns() {
    std::vector<std::string> columns = kAmazonSCColumns;
    for (std::string& column : columns)
        if (column == "quantity-purchased")
            column = "quantity-shipped";
    return columns;
}

// One mug at 10.00 (no tax) with 2.00 shipping, bought by Ann Smith through amazon.co.uk and sent to
// her in Canterbury; changes override its values ("" empties one).
inline ExportRow AmazonSCRow(const std::string& order, const std::string& item,
                             const ExportRow& changes = {}) {
    ExportRow row = {{"order-id", order},
                     {"order-item-id", item},
                     {"purchase-date", "2026-01-05T10:00:00+00:00"},
                     {"payments-date", "2026-01-06T11:30:00+00:00"},
                     {"buyer-email", "ann@marketplace.amazon.co.uk"},
                     {"buyer-name", "Ann Smith"},
                     {"buyer-phone-number", "01227 000000"},
                     {"sku", "MUG-1"},
                     {"product-name", "Blue Mug"},
                     {"quantity-purchased", "1"},
                     {"currency", "GBP"},
                     {"item-price", "10.00"},
                     {"item-tax", "0.00"},
                     {"shipping-price", "2.00"},
                     {"shipping-tax", "0.00"},
                     {"ship-service-level", "Standard"},
                     {"recipient-name", "Ann Smith"},
                     {"ship-address-1", "1 High St"},
                     {"ship-address-2", "Northgate"},
                     {"ship-city", "Canterbury"},
                     {"ship-state", "Kent"},
                     {"ship-postal-code", "CT1 1AB"},
                     {"ship-country", "GB"},
                     {"ship-phone-number", "01227 111111"},
                     {"delivery-start-date", "2026-01-08T09:00:00+00:00"},
                     {"delivery-Instructions", "Leave at the door"},
                     {"sales-channel", "Amazon.co.uk"}};
    for (const auto& [column, value] : changes)
        row[column] = value;
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

inline std::string AmazonSCFile(const std::vector<ExportRow>& rows,
                                const std::vector<std::string>& columns = kAmazonSCColumns) {
    return DelimitedText(columns, rows, '\t');
}

} // namespace vqtest
