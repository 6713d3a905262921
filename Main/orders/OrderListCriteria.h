#pragma once
// The order list's one-field filter: the criteria each filter type offers with their codes, the
// date choices and their mask bits, the value lists of the coded fields, the remembered values of
// a field, and the date ranges the date codes stand for.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <optional>
#include <vector>

class CViewField;

// One entry of the criteria list or of a coded value list: its text and its item data.
struct CriterionItem {
    CString strText;
    long nCode = 0;
    bool operator==(const CriterionItem&) const = default;
};

namespace OrderListCriteria {

// Criterion codes the list fill knows.
enum Code : long {
    kContaining = 0,
    kStartingWith = 1,
    kEndingWith = 2,
    kTextEquals = 3,
    kDateOnOrBefore = 4,
    kDateOnOrAfter = 5,
    kDateOnOrBetween = 6,
    kDateToday = 7,
    kDateYesterday = 8,
    kDateEquals = 9,
    kYesNoEquals = 10,
    kPaymentEquals = 13,
    kShippedEquals = 14,
    kPrintEquals = 15,
    kNumberEquals = 16,
    kLessThan = 17,
    kGreaterThan = 18,
    kBetween = 19,
    kNotEqualTo = 20,
    kIsOneOf = 39,
    kGreaterOrEqual = 42,
    kLessOrEqual = 43,
};

// The default allowed-choices mask ("DateCriteria").
inline constexpr long kDefaultDateMask = 0xFFF;
// A typed value is remembered for text and number fields only, this many per field.
inline constexpr int kRememberedValues = 25;
inline constexpr long kYes = 0;
inline constexpr long kNo = -1;

// The criteria of a filter type, in list order; empty for the types without criteria.
// Dates: the choices the mask allows, "Ignore" first when asked for.
std::vector<CriterionItem> Criteria(long filterType, long dateMask = kDefaultDateMask);
std::vector<CriterionItem> DateChoices(long mask, bool withIgnore);
// The fixed value list of a coded filter type (payment, shipped and print status, yes or no);
// empty for the others, whose value list is the field's remembered values. Payment methods come
// from the site and are not listed here.
std::vector<CriterionItem> CodedValues(long filterType);
// Whether the field's value list holds codes: its entries carry the code as their item data and
// the list reads the code, not the entry's text (types 4, 5, 8, 9, 11 and 12).
bool IsCodedType(long filterType);
// The value list code of a coded field's stored value: the number itself, a shipped flag as "S" or
// "N", a yes-or-no flag as kYes or kNo. Nothing for an empty (null) value or a text that is no
// whole number, which no code names.
std::optional<long> StoredCode(long filterType, const CString& stored);

// Remembers a typed value for a text or number field: a value already remembered is kept where it
// is; otherwise it is appended, the oldest going first when the field holds kRememberedValues.
// Returns the value's index, or -1 when the field's type remembers nothing.
int RememberValue(CViewField& field, const CString& value);

// A date code as a range of stored date texts ("%Y/%m/%d %H:%M"): from (inclusive) and before
// (exclusive), either open. `from` and `to` are the dates of the two pickers (their time ignored);
// `now` places the relative choices. Nothing for "Ignore" and unknown codes. Besides the list's
// choices, 40 and 41 are the automatic move's "more than 6 months" and "more than a year".
struct StoredRange {
    CString strFrom;
    CString strBefore;
};
std::optional<StoredRange> DateRange(long code, const COleDateTime& now, const COleDateTime& from,
                                     const COleDateTime& to);

// The context menu's "filter on this cell": the criteria texts of its three commands, and what the
// filter controls take from the clicked cell.
inline constexpr const char* kCellEquals = "Equals";
// For a date field "Before" and "After", which the date list does not hold: such a filter selects
// the list's first entry, as the main program does.
CString CellUpToCriterion(const CViewField& field);
CString CellFromCriterion(const CViewField& field);

struct CellFilter {
    // The entry of `criteria` to select, or -1 when `Added` is to be appended and selected.
    int nCriterionIndex = 0;
    std::optional<CriterionItem> Added;
    // One of the three is the value, by the field's kind.
    std::optional<COleDateTime> Date; // date part only
    std::optional<double> Number;
    std::optional<CString> Text;
};
CellFilter FilterOnCell(const CViewField& field, const std::vector<CriterionItem>& criteria,
                        const CString& criterion, const CString& cell);

} // namespace OrderListCriteria
