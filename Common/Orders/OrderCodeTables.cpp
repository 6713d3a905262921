/*
 * Translates the codes and date texts stored with orders into what the user reads. The date order
 * and the payment methods are kept for the whole program once they are loaded, so later calls
 * answer from memory. GetPaymentMethodText loads the methods itself, but GetPaymentMethods lists
 * only what an earlier load left there. All date functions cut the stored text with ReadStoredDate
 * and let COleDateTime decide whether the day and time exist.
 */
#include "Common/Orders/OrderCodeTables.h"

#include "Common/Database/PaymentMethodsSet.h"
#include "Common/Settings/RegistryKey.h"

#include <cstdlib>

int g_nDataCountryCode = 0;

namespace {

// Code text to name, in load order.
CMapStringToString g_PaymentMethodMap;

// Stands in for a country that cannot be told. Any value but 1 would give day-first dates.
constexpr int kDayFirstCountryCode = 44;
constexpr int kFirstTableStorefrontVersion = 5;

struct CountryCode {
    const char* territory;
    int code;
};

// Windows' country codes are the telephone codes, except Canada's (2). Only 1 changes the date
// order; the others are written back so that the setting reads as Windows would have left it.
constexpr CountryCode kCountryCodes[] = {
    {"US", 1},  {"CA", 2},   {"PR", 1},   {"GB", 44},  {"IE", 353}, {"AU", 61},  {"NZ", 64},
    {"ZA", 27}, {"IN", 91},  {"DE", 49},  {"AT", 43},  {"CH", 41},  {"FR", 33},  {"BE", 32},
    {"NL", 31}, {"LU", 352}, {"ES", 34},  {"PT", 351}, {"IT", 39},  {"DK", 45},  {"SE", 46},
    {"NO", 47}, {"FI", 358}, {"IS", 354}, {"PL", 48},  {"CZ", 420}, {"GR", 30},  {"HU", 36},
    {"RU", 7},  {"JP", 81},  {"CN", 86},  {"HK", 852}, {"SG", 65},  {"MX", 52},  {"BR", 55},
    {"AR", 54}, {"IL", 972}, {"TR", 90},  {"AE", 971}, {"MT", 356}, {"CY", 357},
};

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The locale whose dates the user reads, as the C library picks it.
CString DateLocaleName() {
    // The first variable that is set and not empty wins: with LC_ALL empty, LC_TIME missing and
    // LANG "de_DE.UTF-8", the result is "de_DE.UTF-8".
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return CString();
}

struct StoredDateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Fixed places, separators not looked at; the blanks make short texts read as 0.
StoredDateParts ReadStoredDate(const CString& stored) {
    // In "2009/03/12 14:05" the year starts at 0, the month at 5, the day at 8, the hour at 11 and
    // the minute at 14. Sixteen blanks cover all these places even when the stored text is empty.
    CString padded = stored + "                ";
    StoredDateParts parts;
    parts.year = AfxAtoi(padded.Mid(0, 4));
    parts.month = AfxAtoi(padded.Mid(5, 2));
    parts.day = AfxAtoi(padded.Mid(8, 2));
    if (stored.GetLength() > 10) {
        parts.hour = AfxAtoi(padded.Mid(11, 2));
        parts.minute = AfxAtoi(padded.Mid(14, 2));
    }
    return parts;
}

void AddPaymentMethod(const CString& code, const CString& name) {
    g_PaymentMethodMap.SetAt(code, name);
}

} // namespace

// "de_AT.UTF-8" gives the territory "AT" and so 43; "C" has no underscore and gives 44. The result
// is never 0, which GetDateOrderCode relies on to tell a code from one not yet read.
int CountryCodeOfLocale(const CString& localeName) {
    // language_TERRITORY.codeset@modifier
    int underscore = localeName.Find('_');
    if (underscore < 0)
        return kDayFirstCountryCode;
    CString territory = localeName.Mid(underscore + 1, 2);
    territory.MakeUpper();
    for (const CountryCode& c : kCountryCodes)
        if (territory == c.territory)
            return c.code;
    return kDayFirstCountryCode;
}

int GetDateOrderCode() {
    if (g_nDataCountryCode == 0) {
        CRegistryKey key;
        long code = key.ReadLong(RegKeyUtilities, "", "DataCountryCode", 0);
        // A negative setting counts as missing too, so what is kept below is above 0 and the
        // setting is not read again.
        if (code <= 0) {
            code = CountryCodeOfLocale(DateLocaleName());
            key.WriteDword(RegKeyUtilities, "", "DataCountryCode", static_cast<DWORD>(code));
        }
        g_nDataCountryCode = static_cast<int>(code);
    }
    return g_nDataCountryCode;
}

CString GetPrintStatusText(const CString& code) {
    // An empty code reads as 0 and so gives "Not Printed", while "7" falls to the default and
    // comes back as "7".
    switch (AfxAtoi(code)) {
    case 0:
        return "Not Printed";
    case 1:
        return "Printed";
    case 2:
        return "Data Entry Printed";
    case 3:
        return "Exported";
    default:
        return code;
    }
}

// shortForm changes the words for 0, 9, 10 and 11 only. There is no word for 7, so "7" comes back
// as it is, and an empty code reads as 0.
CString GetPaymentStatusText(const CString& code, bool shortForm) {
    switch (AfxAtoi(code)) {
    case 0:
        return shortForm ? "Payment pending" : "PSP Pending";
    case 1:
        return "Received";
    case 2:
        return "Rejected";
    case 3:
        return "Error";
    case 4:
        return "Preauthorised";
    case 5:
        return "Waiting for card details";
    case 6:
        return "Pending";
    case 8:
        return "PSP Test Mode";
    case 9:
        return shortForm ? "Partly paid" : "Partial Payment Received";
    case 10:
        return shortForm ? "Paid" : "Full Payment Received";
    case 11:
        return shortForm ? "Overpaid" : "Excessive Payment Received";
    default:
        return code;
    }
}

CString GetShippedStatusText(const CString& code) {
    if (code == "N")
        return "Pending";
    if (code == "F")
        return "Complete";
    if (code == "S")
        return "Shipped";
    return code;
}

// A filled map ends the call at once, so enabledOnly, database and version count only for the load
// that fills it. To change any of them, call ClearCodeMap first. A table without matching rows
// leaves the map empty, and the next call queries again.
void LoadPaymentMethods(bool enabledOnly, CDatabase* database, int version) {
    if (!g_PaymentMethodMap.IsEmpty())
        return;
    if (version == -1)
        version = GetStorefrontVersion();
    // The fixed methods are added whatever enabledOnly says, and the database is not touched.
    if (version < kFirstTableStorefrontVersion) {
        AddPaymentMethod("0", "Credit Card");
        AddPaymentMethod("1", "Cash On Delivery");
        AddPaymentMethod("2", "Check On Delivery");
        AddPaymentMethod("3", "Invoice With Order");
        AddPaymentMethod("4", "Invoice And Payment Before Order");
        AddPaymentMethod("5", "Send Credit Card Details Separately");
        return;
    }
    CPaymentMethodsSet methods(database);
    // The map keeps the order of loading, so this sort also sets the order in which
    // GetPaymentMethods lists the methods.
    methods.m_strSort = "nID";
    // A connection to SQL Server rewrites the words true and false itself.
    if (enabledOnly)
        methods.m_strFilter = "bEnabled = TRUE OR bCustomerUseOnly = TRUE";
    methods.Open();
    while (!methods.IsEOF()) {
        CString code;
        code.Format("%d", static_cast<int>(methods.m_nID));
        CString name = methods.m_sPreprocessedMethodName;
        // The description stands in for an empty name, and the number for an empty description, so
        // no method is listed without a text.
        if (name.IsEmpty())
            name = methods.m_sDescription;
        if (name.IsEmpty())
            name = code;
        AddPaymentMethod(code, name);
        methods.MoveNext();
    }
    methods.Close();
}

CString GetPaymentMethodText(const CString& code, CDatabase* database, int version) {
    // Loads without the filter, so disabled methods get their names too. If a filtered load filled
    // the map before, a method it left out shows as its code.
    LoadPaymentMethods(false, database, version);
    CString name;
    if (g_PaymentMethodMap.Lookup(code, name))
        return name;
    return code;
}

void ClearCodeMap() {
    g_PaymentMethodMap.RemoveAll();
}

// Does not load anything: before LoadPaymentMethods, or after ClearCodeMap, both arrays come back
// empty.
void GetPaymentMethods(CStringArray& codes, CStringArray& names) {
    codes.RemoveAll();
    names.RemoveAll();
    POSITION position = g_PaymentMethodMap.GetStartPosition();
    while (position) {
        CString code, name;
        g_PaymentMethodMap.GetNextAssoc(position, code, name);
        codes.Add(code);
        names.Add(name);
    }
}

CString FormatStoredDate(const CString& stored, bool withTime) {
    if (stored.IsEmpty())
        return stored;
    StoredDateParts d = ReadStoredDate(stored);
    // Keeps the index into kMonthNames within 0 to 11. A short text such as "2009" reads as month
    // 0 and comes back unchanged here.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.year < 1901)
        return stored;
    // A day its month does not have (31 February) or a time off the clock shows as stored rather
    // than as some other date.
    if (COleDateTime().SetDateTime(d.year, d.month, d.day, d.hour, d.minute, 0) != 0)
        return stored;
    bool monthFirst = GetDateOrderCode() == 1;
    const char* month = kMonthNames[d.month - 1];
    CString text;
    if (monthFirst)
        text.Format("%s %02d %d", month, d.day, d.year);
    else
        text.Format("%02d %s %d", d.day, month, d.year);
    if (withTime && (d.hour != 0 || d.minute != 0)) {
        CString time;
        time.Format(" %02d:%02d", d.hour, d.minute);
        text += time;
    }
    return text;
}

bool IsStoredDate(const CString& text) {
    // A 9 stands for any digit; every other character must match exactly. The length to match is
    // 16, as sizeof also counts the '\0'. The form has to be checked first because ReadStoredDate
    // does not look at separators.
    static constexpr char kForm[] = "9999/99/99 99:99";
    if (text.GetLength() != static_cast<int>(sizeof kForm) - 1)
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == '9' ? !digit : text[i] != kForm[i])
            return false;
    }
    const StoredDateParts d = ReadStoredDate(text);
    // "0999/01/01 00:00" fits the form but is refused for its year.
    return d.year >= 1000 && COleDateTime().SetDateTime(d.year, d.month, d.day, d.hour, d.minute, 0) == 0;
}

// "2009/03/12 12:00" gives 39884.5. Neither the separators nor the 1901 limit of FormatStoredDate
// are checked here. The result 0 is also the value of 30 December 1899 at midnight, so it does not
// by itself prove a bad date.
DATE ParseStoredDate(const CString& stored) {
    if (stored.IsEmpty())
        return 0;
    StoredDateParts d = ReadStoredDate(stored);
    COleDateTime date;
    if (date.SetDateTime(d.year, d.month, d.day, d.hour, d.minute, 0) != 0)
        return 0;
    return date.m_dt;
}
