#pragma once
// What the site's products answered an import, kept while only that import writes to the site and
// it changes no product that is there: a product it adds takes a new number, and a stock change
// touches none of these answers but the stock rows, which follow the import's own writes. The
// importer forgets them whenever another program may have written (ImportProductSeam.h: only the
// default definitions are remembered).
#include "Main/catalog/StockAnswers.h"
#include "Main/import/ImportProductSeam.h"
#include "Platform/Afx/String.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CProductAnswers {
public:
    // The product an order line found (not created): its SKU and nID.
    std::map<std::string, std::pair<CString, long>> lineProducts;
    // Products by nID that were there.
    std::map<long, ImportProductDetails> details;
    // By SKU: the first product's nID and weight as text, or nothing found (false).
    struct BySku {
        bool found = false;
        CString id;
        CString weight;
    };
    std::map<std::string, BySku> bySku;
    // The stock look-ups; forgotten whenever the product definitions add or change a product or a
    // row of one.
    CStockAnswers stock;

    void RememberSku(const std::string& sku, const BySku& answer) {
        bySku[sku] = answer;
        if (!answer.found)
            m_missedSkus.push_back(sku);
    }
    void Clear() {
        lineProducts.clear();
        details.clear();
        bySku.clear();
        stock.Clear();
        m_missedSkus.clear();
    }
    // A product was added: an SKU found nowhere before may be found now. Only the misses are
    // visited, so an import that adds many products does not walk every SKU it met for each.
    void ForgetMisses() {
        for (const std::string& sku : m_missedSkus)
            if (auto it = bySku.find(sku); it != bySku.end() && !it->second.found)
                bySku.erase(it);
        m_missedSkus.clear();
    }

private:
    // The SKUs remembered as found nowhere since the misses were last forgotten.
    std::vector<std::string> m_missedSkus;
};
