#pragma once
// What the stock look-ups of an order import found, kept while only that import writes to the site:
// each row as read, with the stock figures the import's own writes have left in it since, so a line
// takes its stock from the same figures a fresh read would give. Whoever keeps them forgets them
// when another program may have written, when an order is rolled back, and whenever a product or a
// row of one is added or changed (it can answer a look-up that found another).
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <string>
#include <unordered_map>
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

    // True when the look-up was answered since the answers were last forgotten: row is then its row
    // as it stands now, or null when it found none. The row stays valid until the next call that
    // remembers or forgets.
    bool Find(const std::string& lookup, const CStringArray*& row) const;
    // The look-up's answer as read: its row, or null for none.
    void Remember(const std::string& lookup, const CStringArray* row);
    // What a stock write stored.
    void CurrentStockWritten(long productId, long stock);
    void SiteStockWritten(long subId, long stock);
    void Clear();

private:
    struct Answer {
        unsigned generation = 0;
        bool found = false;
        CStringArray row;
    };
    void Written(std::unordered_map<long, std::vector<Answer*>>& holders, long key, int keyColumn, int column,
                 long stock);

    // Forgetting keeps the entries and their room: an import forgets often, and freeing and taking
    // the memory again at each time scattered the heap.
    unsigned m_generation = 1;
    std::unordered_map<std::string, Answer> m_answers;
    // The answers whose row is of a product (nID) or platform row (nSubID), to keep its figures.
    std::unordered_map<long, std::vector<Answer*>> m_byProduct;
    std::unordered_map<long, std::vector<Answer*>> m_byRow;
};
