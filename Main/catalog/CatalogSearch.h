#pragma once
// What the user types into a product, customer or order search reaches SQL as a bound value: the
// text anywhere in a column, its quotes kept and its LIKE wildcards matched as themselves.
//
// Searches fold the case of every letter, as the finds over shown rows do (CString::MakeUpper): the
// typed text here, the column through UCase, which the site's SQLite extension runs with the same
// MakeUpper. SQLite's own LIKE and NOCASE fold ASCII letters only, so "łucja" would miss "Łucja".
#include "Platform/Afx/String.h"

// What follows "LIKE ?" when the bound value escapes with "\".
inline constexpr char kLikeEscape[] = " ESCAPE '\\'";
// "UCase(<expression>)": the column's text with every letter folded.
CString FoldedExpression(const CString& expression);
// The typed text with every letter folded, to compare with a FoldedExpression.
CString FoldedText(const CString& text);
// The folded text with "\", "%" and "_" escaped by "\", for a LIKE pattern with kLikeEscape.
CString LikeText(const CString& text);
// "UCase(<expression>) LIKE ? ESCAPE '\'", the "?" taking a pattern made of LikeText.
CString LikeContainsCondition(const CString& expression);
// "%<LikeText of the text>%".
CString LikeContainsPattern(const CString& text);
