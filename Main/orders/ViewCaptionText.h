#pragma once
// The column-name table of the view last built (g_sViewCaptionText, made by BuildViewCaptionText):
// a value text refers to other columns as "[%" id "%]" when stored and as "[%" name "%]" when
// the user edits it.
#include "Platform/Afx/String.h"

// Each "[%" id "%]" becomes "[%" column name "%]"; an id the view does not show becomes
// "Invalid ID [id]".
CString FieldRefsToNames(const CString& value);
// Each "[%" column name "%]" becomes "[%" id "%]"; a name the view does not show becomes
// "[%Invalid ID 0%]".
CString FieldNamesToRefs(const CString& value);
// Gives the column of that id its new name in the table; nothing changes for an id not in it.
bool RenameFieldCaption(long id, const CString& name);
