/*
 * Parses, merges and words comma-joined lists of product numbers. For SQL the path is
 * ReadProductList, then ProductListCondition, so that only parsed numbers get into a statement.
 * MergeProductList and ProductsToUpdateText work on the text itself and do not check that the
 * items are numbers.
 */
#include "Main/catalog/ProductList.h"

#include "Common/Helpers/TextHelpers.h"

#include <algorithm>
#include <cstdlib>

bool ReadProductList(const CString& list, std::vector<long>& numbers) {
    numbers.clear();
    int position = 0;
    for (;;) {
        CString item = list.Tokenize(",", position);
        if (position < 0)
            break;
        item.Trim();
        if (item.IsEmpty())
            continue;
        char* end = nullptr;
        const long number = std::strtol(item, &end, 10);
        // Anything left after the digits refuses the whole list: "12,7a" returns false, with 12
        // already in numbers.
        if (!end || *end)
            return false;
        numbers.push_back(number);
    }
    return true;
}

CString ProductListCondition(const char* column, const std::vector<long>& numbers) {
    // "in ()" is not valid SQL, so a caller must leave out its AND as well when this is empty.
    if (numbers.empty())
        return CString();
    CString condition;
    condition.Format("%s in (", column);
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i)
            condition += ",";
        condition += FormatLongText(numbers[i]);
    }
    return condition + ")";
}

CString MergeProductList(const CString& list, const CString& items) {
    CString merged = list;
    int position = 0;
    for (;;) {
        CString item = items.Tokenize(",", position);
        if (position < 0)
            break;
        if (item.IsEmpty())
            continue;
        bool present = false;
        int inList = 0;
        // The search runs over merged, not list, so an item that comes twice in items is added
        // once. Items are compared as text.
        for (;;) {
            const CString existing = merged.Tokenize(",", inList);
            if (inList < 0)
                break;
            if (existing == item) {
                present = true;
                break;
            }
        }
        if (!present)
            AddToCommaList(merged, item);
    }
    return merged;
}

CString ProductsToUpdateText(const CString& list) {
    if (list.IsEmpty())
        return "All Products will be updated";
    // Commas stand between the items, so "5,8,9" has two and counts 3.
    long count = 1;
    for (int i = 0; i < list.GetLength(); ++i)
        count += list[i] == ',';
    CString text;
    text.Format("%ld Product%s will be updated", count, count > 1 ? "s" : "");
    return text;
}
