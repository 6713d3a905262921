#pragma once
// A file whose orders were not imported is moved aside, not deleted, so that nothing in it is lost.
#include "Platform/Afx/String.h"

// Renames the file beside itself to its name, the current local time formatted by stampFormat
// (strftime) and its extension; "_2", "_3" ... when that name is taken. The new path, or empty
// when the file could not be moved.
CString KeepFileUnderDatedName(const CString& file, const char* stampFormat);
