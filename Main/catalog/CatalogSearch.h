#pragma once
// What the user types into a product or customer search reaches SQL as a bound value: the text
// anywhere in a column, its quotes kept and its LIKE wildcards matched as themselves.
#include "Platform/Afx/String.h"

// What follows "LIKE ?" when the bound value escapes with "\".
inline constexpr char kLikeEscape[] = " ESCAPE '\\'";
// "<expression> LIKE ? ESCAPE '\'", the "?" taking LikeContainsPattern of the typed text.
CString LikeContainsCondition(const CString& expression);
// "%<text>%" with "\", "%" and "_" escaped by "\".
CString LikeContainsPattern(const CString& text);
