/*
 * Builds the two sides of a contains search: the condition folds the column in SQL, the pattern
 * folds and escapes the typed text here, and they match only when used as a pair.
 */
#include "Main/catalog/CatalogSearch.h"

CString FoldedExpression(const CString& expression) {
    return "UCase(" + expression + ")";
}

CString FoldedText(const CString& text) {
    CString folded = text;
    folded.MakeUpper();
    return folded;
}

CString LikeText(const CString& text) {
    const CString folded = FoldedText(text);
    CString escaped;
    for (int i = 0; i < folded.GetLength(); ++i) {
        const char c = folded[i];
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

CString LikeContainsCondition(const CString& expression) {
    return FoldedExpression(expression) + " LIKE ?" + kLikeEscape;
}

CString LikeContainsPattern(const CString& text) {
    // Typed "a_5%" gives "%A\_5\%%".
    return "%" + LikeText(text) + "%";
}
