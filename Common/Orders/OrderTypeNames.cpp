#include "Common/Orders/OrderTypeNames.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CodePage.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

CStringArray g_OrderTypeNameList;
int g_nLastOrderTypeIndex = -1;

namespace {

constexpr const char* kOrderTypeNamesTitle = "WendleHelper Error";
constexpr const char* kTypesFile = "VQ_Types.ini";

constexpr const char* kPoundSign = "\xC2\xA3";
constexpr const char* kEuroSign = "\xE2\x82\xAC";

struct CurrencyCode {
    const char* code;
    const char* symbol;
};
constexpr CurrencyCode kCurrencies[] = {
    {"GBP", kPoundSign}, {"USD", "$"}, {"EUR", kEuroSign}, {"CDN", "$"}, {"CAD", "$"},
};

struct OrderTypeChannel {
    int orderType;
    int channel;
};
// In the order the names are compared: with two types of one name the first listed wins.
constexpr OrderTypeChannel kChannels[] = {
    {1, 0}, {2, 1},  {3, 2}, {4, 3},   {6, 4},   {5, 5},   {7, 6},
    {8, 7}, {10, 9}, {9, 8}, {12, 11}, {11, 10}, {13, 12},
};

// Importers on several threads (one a site) fill and read the list at once.
std::mutex g_orderTypeNamesLock;

// g_orderTypeNamesLock must be held.
void LoadOrderTypeNames() {
    if (g_OrderTypeNameList.GetSize() > 0)
        return;
    // The profile's copy waits for a file that reads empty, as one being rewritten would; a file
    // that is not there at all is not worth that wait on every request.
    if (!std::filesystem::exists(std::string(GetProgramPath(kTypesFile).GetString())))
        return;
    CPrivateProfile types(kTypesFile, true, true);
    for (long n = 1;; ++n) {
        CString key, name;
        key.Format("Type%ld", n);
        // An empty value ends the list as a missing one does, with or without the profile's copy.
        if (!types.GetString("Import", key, name, CString()) || name.IsEmpty())
            break;
        g_OrderTypeNameList.Add(name);
    }
}

// The length of the first character, a byte that is not UTF-8 counting as one.
int FirstCharLength(const CString& text) {
    if (text.IsEmpty())
        return 0;
    char32_t c = 0;
    size_t length =
        DecodeUtf8Char(std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())), 0, c);
    return length == 0 ? 1 : static_cast<int>(length);
}

} // namespace

CString GetOrderTypeName(int orderType) {
    std::lock_guard hold(g_orderTypeNamesLock);
    LoadOrderTypeNames();
    if (orderType < 0 || orderType >= g_OrderTypeNameList.GetSize())
        return CString();
    return g_OrderTypeNameList[orderType];
}

int FindOrderTypeIndex(const CString& name) {
    std::lock_guard hold(g_orderTypeNamesLock);
    LoadOrderTypeNames();
    if (g_nLastOrderTypeIndex >= 0 && g_nLastOrderTypeIndex < g_OrderTypeNameList.GetSize() &&
        g_OrderTypeNameList[g_nLastOrderTypeIndex] == name)
        return g_nLastOrderTypeIndex;
    g_nLastOrderTypeIndex = -1;
    for (int i = 0; i < g_OrderTypeNameList.GetSize(); ++i)
        if (g_OrderTypeNameList[i] == name) {
            g_nLastOrderTypeIndex = i;
            break;
        }
    return g_nLastOrderTypeIndex;
}

int OrderTypeFromName(const CString& name) {
    int channel = -1;
    RunReported(kOrderTypeNamesTitle, [&] {
        SetErrorStep(-1);
        // Types the file does not name have the empty name; an empty text names no channel.
        if (name.IsEmpty())
            return;
        for (const OrderTypeChannel& entry : kChannels)
            if (GetOrderTypeName(entry.orderType) == name) {
                channel = entry.channel;
                return;
            }
    });
    return channel;
}

CString GetDefaultImportCurrency() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FNKD", "DefaultImportCurrency", kPoundSign);
}

CString GetCurrencySymbol(const CString& code, const CString& defaultSymbol) {
    CString symbol = defaultSymbol;
    RunReported(kOrderTypeNamesTitle, [&] {
        SetErrorStep(-1);
        if (symbol.IsEmpty())
            symbol = GetDefaultImportCurrency();
        CString trimmed = code;
        trimmed.Trim();
        if (trimmed.IsEmpty())
            return;
        if (FirstCharLength(trimmed) == trimmed.GetLength()) {
            for (const CurrencyCode& currency : kCurrencies)
                if (trimmed == currency.symbol)
                    symbol = trimmed;
            return;
        }
        CString upper = trimmed;
        upper.MakeUpper();
        for (const CurrencyCode& currency : kCurrencies)
            if (upper == currency.code) {
                symbol = currency.symbol;
                return;
            }
        symbol = upper;
    });
    return symbol;
}

CString StripCurrencySymbol(const CString& price) {
    CString text = price;
    RunReported(kOrderTypeNamesTitle, [&] {
        SetErrorStep(-1);
        text.Trim();
        const bool negative = text.Left(1) == "-";
        CString rest = negative ? text.Mid(1) : text;
        if (!rest.IsEmpty() && CString("0123456789.-").Find(rest[0]) < 0)
            text = (negative ? "-" : "") + rest.Mid(FirstCharLength(rest));
    });
    return text;
}

CString FormatMoney(double value, const CString& symbol) {
    CString amount;
    amount.Format("%.2f", std::fabs(value));
    // Nothing owed either way: a sign before it would read as a debt.
    const bool negative = value < 0 && amount != "0.00";
    return (negative ? "-" : "") + symbol + amount;
}

CString FormatRate(double rate) {
    CString text;
    text.Format("%.2f", rate);
    while (text.Find('.') >= 0 && (text.Right(1) == "0" || text.Right(1) == "."))
        text = text.Left(text.GetLength() - 1);
    if (text == "-0")
        text = "0";
    return text + "%";
}

CString GetWhereClauseBody(const CString& sql) {
    for (const char* word : {"WHERE ", "where "}) {
        int at = sql.Find(word);
        if (at >= 0)
            return sql.Mid(at + static_cast<int>(std::char_traits<char>::length(word)));
    }
    return sql;
}

void ImportFileFilter(int orderType, CString& defaultExtension, CString& filter) {
    switch (orderType) {
    case 2:
        defaultExtension = "*.txt, *.*";
        filter = "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|";
        break;
    case 3:
    case 4:
        defaultExtension = "*.txt, *.*";
        filter = "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|";
        break;
    case 5:
        defaultExtension = "*.zip, *.*";
        filter = "ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|";
        break;
    case 7:
        defaultExtension = "*.tsv, *.*";
        filter = "TSV Files (*.tsv)|*.tsv|All Files (*.*)|*.*|";
        break;
    default:
        defaultExtension = "*.csv, *.*";
        filter = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|";
        break;
    }
}
