/*
 * Checks an order id list in one pass and wraps a list into an SQL condition. OrderCondition
 * checks nothing itself, so IsOrderIdList has to accept the list first.
 */
#include "Main/orders/OrderIdList.h"

bool IsOrderIdList(const CString& ids) {
    const std::string& text = ids.str();
    bool digitSeen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == '-') {
            // Only at the start of an item.
            if (i != 0 && text[i - 1] != ',')
                return false;
        } else if (c == ',') {
            // A comma closes an item, which needs a digit: "12,,7" and "-,5" fail here, "12," at
            // the final return.
            if (!digitSeen)
                return false;
            digitSeen = false;
        } else {
            return false;
        }
    }
    return digitSeen;
}

CString OrderCondition(const CString& ids) {
    CString condition;
    condition.Format(" [TOrder].[nOrderSeq] IN (%s)", ids);
    return condition;
}
