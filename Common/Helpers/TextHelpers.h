#pragma once
// Texts, bracketed setting fields, number texts and HTML escaping.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

int ExtractBracketField(const CString& text, int start, CString& field);
CString NextBracketField(const CString& text, int& position);
CString ExtractNestedBracketText(const CString& text, int& position);
CString AppendNumber(const CString& text, int number);
CString AppendLongNumber(const CString& text, long number);
CString AppendIndexIfAbove(const CString& name, long index, long limit);
CString FormatLongText(long number);
// "1 order", "2 orders", "0 orders": the number and the noun, plural but for one.
CString FormatCountOf(long count, const char* one, const char* many);
CString WrapNumber(long number, const CString& delimiter);
CString WrapText(const CString& text, const CString& delimiter);
CString AppendCommaList(const CString& list, const CString& item);
// AppendCommaList in place: a list built item by item grows without a copy of itself per item.
void AddToCommaList(CString& list, const CString& item);
void AddIfNotEmpty(CStringArray& list, const CString& text);
CString StripQuotes(const CString& text);
CString RemoveSpaces(const CString& text);
// Every character kept as typed: those outside the safe set (and the extra allowed ones) become
// entities; control characters are dropped. With a maximum the result stays shorter than it.
void EscapeHtml(CString& text, int maxLength = -1, const CString& extraAllowed = CString());
CString ToPlainText(const CString& text);
bool IsNumberText(LPCSTR text);
CString FormatWindowsError(const CString& message, DWORD code);
CString FormatNowText(bool dateOnly, bool partOfDay);
double ParseNumberForRounding(const CString& text);
void RoundNumberText(CString& text, int decimals);
double SnapVatRate(double rate);
