/*
 * Re-cases customer addresses by rules kept in the registry. LoadRules fills the flags and
 * exception lists, and SaveRules writes them back under the same value names. FormatOrderAddresses
 * turns order numbers into customer queries and passes each record to FormatCustomer, which runs
 * FormatText on each mapped column with the flags of that field and role. FormatText splits a text
 * into words and leaves the letter case to CaseWord. LoadRules has to run before formatting, since
 * with the initial flags and lists only the spacing of a text can change.
 */
#include "Main/catalog/AddressRules.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderIdParts.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CodePage.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kTitle = "Format Address Error";
constexpr const char* kSubkey = "\\Format Address";
constexpr const char* kPartExceptionsValue = "Part Exceptions";
constexpr const char* kWholeExceptionsValue = "Whole Exceptions";
constexpr const char* kIncludeAllValue = "Include all customer details";
constexpr const char* kDefaultPartExceptions = "[Mac][Mc][O']";
constexpr const char* kDefaultWholeExceptions = "[UK]";
// Spaces after full stops in a name stop once the name reaches this many characters.
constexpr int kNameSpacingLimit = 40;

// One row of registry value names for a field, with the name arrays indexed by role.
struct RuleValues {
    // Capitalise and upper case, per role; the main program's stored names, irregular as they are.
    const char* capitalise[CAddressRules::kRoleCount];
    const char* upperCase[CAddressRules::kRoleCount];
    // The defaults hold for both roles: every field starts as capitalised except the postcode,
    // which starts as upper case.
    long defaultCapitalise;
    long defaultUpperCase;
};

// Indexed by CAddressRules::Field. Add1 has no invoice upper-case value of its own.
constexpr RuleValues kRuleValues[CAddressRules::kFieldCount] = {
    {{"Add1 del cap", "Add1 inv cap"}, {"Add1 del upper", "Add2 inv upper"}, 1, 0},
    {{"Add2 del cap", "Add2 inv cap"}, {"Add2 del upper", "Add2 inv upper"}, 1, 0},
    {{"City del cap", "city inv cap"}, {"City del upper", "City inv upper"}, 1, 0},
    {{"County del cap", "County inv cap"}, {"County del upper", "County inv_upper"}, 1, 0},
    {{"Name del cap", "Name inv cap"}, {"Name del upper", "Name inv upper"}, 1, 0},
    {{"Salutation del cap", "Salutation inv cap"}, {"Salutation del upper", "Salutation inv_upper"}, 1, 0},
    {{"JobTitle del cap", "JobTitle inv cap"}, {"JobTitle del upper", "JobTitle inv_upper"}, 1, 0},
    {{"Company del cap", "Company inv cap"}, {"Company del upper", "Company inv_upper"}, 1, 0},
    {{"Country del cap", "Country inv cap"}, {"Country del upper", "Country inv upper"}, 1, 0},
    {{"Postcode del cap", "Postcode inv cap"}, {"Postcode del upper", "Postcode inv upper"}, 0, 1},
};

// Splits "[Mac][Mc][O']" into Mac, Mc and O'. The position is carried from call to call, starts at
// -2, and is negative again once no field is left, so it is tested before the item is added.
void ParseList(const CString& text, CStringArray& list) {
    list.RemoveAll();
    int position = -2;
    for (;;) {
        CString item = NextBracketField(text, position);
        if (position < 0)
            break;
        list.Add(item);
    }
}

// The inverse of ParseList: Mac and Mc become "[Mac][Mc]", and an empty list gives an empty text.
CString JoinList(const CStringArray& list) {
    CString text;
    for (int i = 0; i < list.GetSize(); ++i)
        text += "[" + list[i] + "]";
    return text;
}

// Bytes of the UTF-8 character at i; a stray byte counts as one character.
size_t CharacterBytes(const std::string& text, size_t i) {
    char32_t c = 0;
    const size_t length = DecodeUtf8Char(text, i, c);
    // Bytes that can't be decoded give length 0; returning 1 instead keeps the loops that step by
    // this value from standing still.
    return length == 0 ? 1 : length;
}

// Counts characters, not bytes, so an accented letter stored in two bytes uses up one place of the
// name limit.
int CountCharacters(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); i += CharacterBytes(text, i))
        ++count;
    return count;
}

// Takes its argument by value because MakeLower changes the string in place; the caller's text
// keeps its case.
CString Lower(CString text) {
    return text.MakeLower();
}

// Upper case is tested first and so wins over capitalise; with both off the word comes back
// unchanged. Capitalising also lowers the rest, so "sMITH" becomes "Smith".
CString CaseWord(const CString& word, bool capitalise, bool upperCase) {
    CString cased = word;
    if (upperCase)
        return cased.MakeUpper();
    if (!capitalise || cased.IsEmpty())
        return cased;
    // The first character may take several bytes, and cutting after one byte would split an
    // accented capital.
    const int first = static_cast<int>(CharacterBytes(word.str(), 0));
    return cased.Left(first).MakeUpper() + cased.Mid(first).MakeLower();
}

// Only a postcode of letters and digits is spaced: a ZIP+4 ("90210-1234") or one with a full stop
// would get a space in the middle of its own parts.
bool WantsPostcodeSpace(const std::string& postcode) {
    // "SW1A1AA" qualifies. "90210" has no letter, "W1A" is too short to split, and "SW1A 1AA"
    // fails on its space, so a spaced postcode is not spaced again.
    bool hasLetter = false;
    for (const char ch : postcode) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || !std::isalnum(c))
            return false;
        hasLetter = hasLetter || std::isalpha(c);
    }
    return hasLetter && postcode.size() > 3;
}

// The ids travel into the SQL text, so only whole numbers pass; empty items are dropped.
bool BuildOrderIdList(const CString& orderIds, CString& list) {
    list.Empty();
    int start = 0;
    // After a trailing comma start equals the length, which gives one last empty item that is
    // dropped; -1 marks that no comma was left.
    while (start >= 0 && start <= orderIds.GetLength()) {
        const int comma = orderIds.Find(',', start);
        CString item = orderIds.Mid(start, comma < 0 ? orderIds.GetLength() - start : comma - start);
        item.Trim();
        if (!item.IsEmpty()) {
            for (int i = 0; i < item.GetLength(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(item[i])))
                    return false;
            }
            AddToCommaList(list, item);
        }
        start = comma < 0 ? -1 : comma + 1;
    }
    return true;
}

} // namespace

// The flag arrays have no initialisers in the class, so they are cleared here to make every rule
// start as off.
CAddressRules::CAddressRules() {
    for (int field = 0; field < kFieldCount; ++field) {
        for (int role = 0; role < kRoleCount; ++role) {
            m_nCapitalise[field][role] = 0;
            m_nUpperCase[field][role] = 0;
        }
    }
}

void CAddressRules::LoadRules() {
    CRegistryKey key;
    for (int field = 0; field < kFieldCount; ++field) {
        const RuleValues& values = kRuleValues[field];
        for (int role = 0; role < kRoleCount; ++role) {
            // Each flag has its own default, so a value missing from the registry doesn't affect
            // its neighbours.
            m_nCapitalise[field][role] = key.ReadLong(RegKeyOrderProcessing, kSubkey, values.capitalise[role],
                                                      values.defaultCapitalise);
            m_nUpperCase[field][role] =
                key.ReadLong(RegKeyOrderProcessing, kSubkey, values.upperCase[role], values.defaultUpperCase);
        }
    }
    ParseList(key.ReadString(RegKeyOrderProcessing, kSubkey, kPartExceptionsValue, kDefaultPartExceptions),
              m_arrPartExceptions);
    ParseList(key.ReadString(RegKeyOrderProcessing, kSubkey, kWholeExceptionsValue, kDefaultWholeExceptions),
              m_arrWholeExceptions);
    m_bIncludeAllDetails = key.ReadBool(RegKeyOrderProcessing, kSubkey, kIncludeAllValue, true);
}

void CAddressRules::SaveRules() const {
    CRegistryKey key;
    for (int field = 0; field < kFieldCount; ++field) {
        const RuleValues& values = kRuleValues[field];
        for (int role = 0; role < kRoleCount; ++role) {
            key.WriteLong(RegKeyOrderProcessing, kSubkey, values.capitalise[role],
                          m_nCapitalise[field][role]);
            key.WriteLong(RegKeyOrderProcessing, kSubkey, values.upperCase[role], m_nUpperCase[field][role]);
        }
    }
    // Add1 stands before Add2 in the field order, so the shared value ends with Add2's flag.
    static_assert(Add1 < Add2);
    key.WriteBool(RegKeyOrderProcessing, kSubkey, kIncludeAllValue, m_bIncludeAllDetails);
    key.WriteString(RegKeyOrderProcessing, kSubkey, kPartExceptionsValue, JoinList(m_arrPartExceptions));
    key.WriteString(RegKeyOrderProcessing, kSubkey, kWholeExceptionsValue, JoinList(m_arrWholeExceptions));
}

// Collapses each run of spaces to one and re-cases word by word. Name mode also ends a word after
// a full stop or hyphen, so "smith-jones" gives "Smith-Jones" there but "Smith-jones" elsewhere.
// The spacing steps run even when both case flags are off. The result tells whether the text
// differs from what came in, leading spaces included.
bool CAddressRules::FormatText(CString& text, bool capitalise, bool upperCase, bool nameMode,
                               bool postcodeSpacing) const {
    const CString original = text;
    CString trimmed = text;
    trimmed.TrimLeft();
    const std::string& source = trimmed.str();
    // Holds the current length of the name in characters and grows with each space added. A name
    // of 39 characters can gain one space, one of 40 none.
    int budget = CountCharacters(source);
    CString result;
    // Positions count bytes. Words are cut only at a space, full stop or hyphen, which are single
    // bytes in UTF-8, so no character is split.
    size_t position = 0;
    while (position < source.size()) {
        if (source[position] == ' ') {
            while (position < source.size() && source[position] == ' ')
                ++position;
            result += " ";
        }
        // "j.smith" reads as "J. Smith", as long as the name stays short.
        if (nameMode && !result.IsEmpty() && result.Right(1) == "." && budget < kNameSpacingLimit) {
            result += " ";
            ++budget;
        }
        // Trailing spaces have been reduced to one by now, and no word follows them.
        if (position >= source.size())
            break;
        size_t end = position;
        while (end < source.size() && source[end] != ' ') {
            // The full stop or hyphen stays with the word it ends, which lets the next round see
            // the full stop at the end of the result.
            const char c = source[end++];
            if (nameMode && (c == '.' || c == '-'))
                break;
        }
        CString word(source.substr(position, end - position));
        position = end;

        bool whole = false;
        for (int i = 0; i < m_arrWholeExceptions.GetSize() && !whole; ++i)
            whole = word == m_arrWholeExceptions[i];
        // A kept word skips both case rules, upper case included. With "UK" in the list, "UK"
        // stays, while "uk" doesn't match and is capitalised to "Uk".
        if (whole) {
            result += word;
            continue;
        }
        if (nameMode) {
            for (int i = 0; i < m_arrPartExceptions.GetSize(); ++i) {
                const CString& part = m_arrPartExceptions[i];
                // Prefixes match in any letter case. "mcdonald" fails on "Mac", matches "Mc", and
                // leaves "donald" to be cased below, giving "McDonald". The list order matters
                // because the loop stops at the first match.
                if (part.GetLength() <= word.GetLength() &&
                    Lower(word.Left(part.GetLength())) == Lower(part)) {
                    result += CaseWord(word.Left(part.GetLength()), capitalise, upperCase);
                    word = word.Mid(part.GetLength());
                    break;
                }
            }
        }
        result += CaseWord(word, capitalise, upperCase);
    }
    result.TrimLeft();

    // The space goes before the last three characters: "SW1A1AA" has length 7, so it is inserted
    // at 4 and gives "SW1A 1AA". With both case rules off the postcode is not spaced.
    if (postcodeSpacing && (capitalise || upperCase) && WantsPostcodeSpace(result.str()))
        result.Insert(result.GetLength() - 3, ' ');
    text = result;
    return text != original;
}

bool CAddressRules::FormatCustomer(CFNKDAddress& customer, Role role) const {
    struct Column {
        Field field;
        CString* text;
    };
    // Ties each rule field to the record member it formats. The member names don't follow the
    // field names: Add1 works on m_sAddress2, and Company on m_sAddress1. The rows must keep
    // Country before Postcode.
    const Column columns[] = {
        {Add1, &customer.m_sAddress2},    {Add2, &customer.m_sAddress3},
        {City, &customer.m_sAddress4},    {County, &customer.m_sCounty},
        {Name, &customer.m_sName},        {Salutation, &customer.m_sBuyerID},
        {JobTitle, &customer.m_sCompany}, {Company, &customer.m_sAddress1},
        {Country, &customer.m_sCountry},  {Postcode, &customer.m_sPostCode},
    };
    bool changed = false;
    for (const Column& column : columns) {
        // The country is already re-cased when the postcode's turn comes.
        const bool spacing = column.field == Postcode && CountryInList(customer.m_sCountry, CString());
        // The |= form calls FormatText for every column; a short-circuiting || would skip the
        // columns after the first change.
        changed |= FormatText(*column.text, m_nCapitalise[column.field][role] != 0,
                              m_nUpperCase[column.field][role] != 0, column.field == Name, spacing);
    }
    return changed;
}

bool CAddressRules::FormatOrderAddresses(CDBAccess* database, const CString& orderIds) const {
    SetErrorStep(-1);
    CString ids;
    if (!BuildOrderIdList(orderIds, ids)) {
        ReportFailureText("The order list <" + orderIds + "> is not a list of order numbers.", kTitle);
        return true;
    }
    // An empty list ends here, because "IN ()" would not be valid SQL.
    if (ids.IsEmpty())
        return true;

    // The customers are read for a part of the orders at a time. One whose orders fall in two parts
    // is read in each, and, formatted already, is not written again; every part is done with the
    // delivery rules before any with the invoice rules, so the invoice rules still come last.
    const std::vector<CString> parts = OrderIdParts(ids);
    CFNKDAddress customers(database != nullptr && database->IsOpen() ? &database->GetDatabase() : nullptr);
    RunReported(kTitle, [&] {
        // Roles are the outer loop so that every part gets its delivery pass before the invoice
        // pass begins.
        for (const Role role : {Delivery, Invoice}) {
            for (const CString& part : parts) {
                customers.m_strFilter.Format(role == Delivery
                                                 ? "nCustSeq in (SELECT TOrder.nDeliverySeq FROM [TOrder] "
                                                   "WHERE [nOrderSeq] IN (%s))"
                                                 : "nCustSeq in (SELECT TOrder.nInvoiceSeq FROM [TOrder] "
                                                   "WHERE [nOrderSeq] IN (%s))",
                                             part);
                customers.Open();
                // A part whose query didn't open is skipped, and the remaining parts still run.
                if (!customers.IsOpen())
                    continue;
                while (!customers.IsEOF()) {
                    // Edit has to come before the fields change, so that Update can write the
                    // changes. For an unchanged record Update is not called and the row is not
                    // written.
                    customers.Edit();
                    if (FormatCustomer(customers, role)) {
                        const CString name = customers.m_sName;
                        // A failed update is logged with the customer's name, and the loop goes on
                        // to the next record.
                        if (!customers.Update())
                            g_Log.AddLine("Can't format " + name);
                    }
                    customers.MoveNext();
                }
                customers.Close();
            }
        }
    });
    // If a failure left the loops early, the Close inside them was not reached and the record set
    // is closed here.
    if (customers.IsOpen())
        customers.Close();
    return true;
}
