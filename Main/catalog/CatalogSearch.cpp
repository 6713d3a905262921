#include "Main/catalog/CatalogSearch.h"

CString LikeContainsPattern(const CString& typed) {
    CString pattern = "%";
    for (char c : typed.view()) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}
