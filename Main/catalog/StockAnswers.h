#pragma once
// What the stock look-ups of an order import found, kept while only that import writes to the site:
// each row as read, with the stock figures the import's own writes have left in it since, so a line
// takes its stock from the same figures a fresh read would give. Whoever keeps them forgets them
// when another program may have written, when an order is rolled back, and whenever a product may
// have been added or changed (a new product or row can answer a look-up that found another).
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class CStockAnswers {
public:
    // A row's columns in the look-up's order, as text.
    enum Column {
        kId,
        kSubId,
        kUseStockControl,
        kCurrentStock,
        kSiteStock,
        kOutOfStockLevel,
        kComponentIds,
        kComponentQtys,
        kColumnCount
    };

    // True when the look-up was answered before: rows then holds its row as it stands now, or
    // nothing when it found none.
    bool Find(const std::string& lookup, std::vector<CStringArray>& rows) const;
    // The look-up's answer as read: its first row, or none.
    void Remember(const std::string& lookup, const std::vector<CStringArray>& rows);
    // What a stock write stored.
    void CurrentStockWritten(long productId, long stock);
    void SiteStockWritten(long subId, long stock);
    void Clear();

private:
    std::map<std::string, std::optional<CStringArray>> m_rows;
    // The figures as they stand, by nID and nSubID: one product is met through several look-ups
    // (its SKU, its number as another product's component).
    std::map<long, CString> m_currentStock;
    std::map<long, CString> m_siteStock;
};
