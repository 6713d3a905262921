#pragma once
// atol/atof as the system has always read numbers: leading blanks skipped, the longest valid prefix
// taken, 0 when there is none, and "." as the decimal point whatever the process locale says.
#include "Platform/Afx/String.h"

// Clamped to 32 bits, the range a long had when the data was written.
long AfxAtol(const char* text);
long AfxAtol(const CString& text);
int AfxAtoi(const char* text);
int AfxAtoi(const CString& text);

// Decimal only: no hex, "inf" or "nan", which the old runtime did not read either.
double AfxAtof(const char* text);
double AfxAtof(const CString& text);
