#include "Main/catalog/CatalogSearch.h"

CString LikeContainsCondition(const CString& expression) {
    return expression + " LIKE ?" + kLikeEscape;
}

CString LikeContainsPattern(const CString& text) {
    CString pattern = "%";
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}
