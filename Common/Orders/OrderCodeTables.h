#pragma once
// The words for the small codes orders store (print, payment and shipped status, payment method),
// and the order database's stored date text "%Y/%m/%d %H:%M" with its display in the user's date
// order.
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Afx/WinTypes.h"

#include <cstdint>

class CDatabase;

// The date order of displayed dates: 1 is month first, anything else day first. 0 until read.
extern int g_nDataCountryCode;
// The date order, read once while g_nDataCountryCode is 0: the "DataCountryCode" setting of the
// Utilities key, or, when that is 0 or missing, the telephone country code of the user's locale
// (LC_ALL, LC_TIME, LANG), which is written back to the setting.
int GetDateOrderCode();
// The telephone country code of a locale name such as "en_US.UTF-8" (1 there); 44 when the name
// gives no country this table knows, so that such users get day-first dates.
int CountryCodeOfLocale(const CString& localeName);

// 0 "Not Printed", 1 "Printed", 2 "Data Entry Printed", 3 "Exported"; any other number comes back
// as given. Text that is not a number reads as 0.
CString GetPrintStatusText(const CString& code);
CString GetPaymentStatusText(const CString& code, bool shortForm);
// "N" Pending, "F" Complete, "S" Shipped, exactly; anything else comes back as given.
CString GetShippedStatusText(const CString& code);

// The payment methods stay loaded until ClearCodeMap, whatever database a later call names.
// version -1 takes the current storefront version; below 5 the storefront had fixed methods.
// database nullptr: the current site's default connection. Database errors reach the caller.
void LoadPaymentMethods(bool enabledOnly, CDatabase* database = nullptr, int version = -1);
// The name of a payment method number, or the code itself when there is none.
CString GetPaymentMethodText(const CString& code, CDatabase* database = nullptr, int version = -1);
void ClearCodeMap();
// The loaded methods in load order: codes and names at the same index.
void GetPaymentMethods(CStringArray& codes, CStringArray& names);

// Adds every payment method to a combo box: the name as its text, the number as its item data.
template <class ComboBox> void FillPaymentMethodCombo(ComboBox& combo, bool enabledOnly) {
    LoadPaymentMethods(enabledOnly);
    CStringArray codes, names;
    GetPaymentMethods(codes, names);
    for (int i = 0; i < codes.GetSize(); ++i) {
        int index = combo.AddString(names[i]);
        combo.SetItemData(index, static_cast<std::uintptr_t>(AfxAtol(codes[i])));
    }
}

// "12 Mar 2009 14:05", or "Mar 12 2009 14:05" for a month-first user; without the time when
// withTime is false or the time is 00:00. Empty stays empty; a text that holds no real date
// comes back unchanged.
CString FormatStoredDate(const CString& stored, bool withTime);
// Days since 30 December 1899 with the time as the fraction; 0 for an empty or impossible date.
DATE ParseStoredDate(const CString& stored);
// Whether the text is a date as the order database stores it, "YYYY/MM/DD HH:MM", naming a real
// day and time.
bool IsStoredDate(const CString& text);
// How the order database writes a date (COleDateTime::Format, CTime::Format).
inline constexpr const char* kStoredDateFormat = "%Y/%m/%d %H:%M";
