#pragma once
// What the site's products answered an import, kept while only that import writes to the site and
// it changes no product that is there: a product it adds takes a new number, and a stock change
// touches none of these answers. The importer forgets them whenever another program may have
// written (ImportProductSeam.h: only the default definitions are remembered).
#include "Main/import/ImportProductSeam.h"
#include "Platform/Afx/String.h"

#include <iterator>
#include <map>
#include <string>
#include <utility>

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

    void Clear() {
        lineProducts.clear();
        details.clear();
        bySku.clear();
    }
    // A product was added: an SKU found nowhere before may be found now.
    void ForgetMisses() {
        for (auto it = bySku.begin(); it != bySku.end();)
            it = it->second.found ? std::next(it) : bySku.erase(it);
    }
};
