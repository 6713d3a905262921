#pragma once
// Putting values into documents: company macros, numbers and money, fixed-width text columns.
// The time stamps of settings are FormatTimeStamp and ParseTimeStamp of the orders object.
#include "Common/Orders/OrderTypeNames.h" // FormatMoney
#include "Platform/Afx/String.h"

CString FormatInt(const CString& format, long value);
CString FormatInt2(const CString& format, long first, long second);
CString FormatLong(long value, const CString& format);

// Replaces the "[%COMPANY_...%]" macros by the current site's TCompany row, or by empty texts
// when the table has no row; the text comes back unchanged when the database does not open.
CString ReplaceCompanyMacros(const CString& text);

// Widths below count bytes, as every length of CString does, and a cut never splits a UTF-8
// character.

// Exactly width bytes: the text cut to width, right-aligned with leading blanks.
CString PadText(const CString& text, int width);

// Takes one line of width bytes off the front of the text for fixed-width documents: a cut inside
// a word goes back to the word's start, which stays in the text with the blank before it; leading
// blanks of the line are dropped, and it is padded to width. A word longer than the width is cut
// at the width. Each call takes at least one character while the text is not empty, so cutting
// until it is empty ends; a width below 1 takes nothing.
CString CutAtWord(CString& text, int width);
