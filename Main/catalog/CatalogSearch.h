#pragma once
// Typed search texts in the list windows' statements: always bound, never spliced, and matched
// as typed, so "%" and "_" find themselves.
#include "Platform/Afx/String.h"

// The bound value of "<column> LIKE ?" followed by kLikeEscape: the text anywhere in the column.
CString LikeContainsPattern(const CString& typed);
inline constexpr char kLikeEscape[] = " ESCAPE '\\'";
