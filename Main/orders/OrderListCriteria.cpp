/*
 * Turns a filter type into the criteria and coded values it offers, and turns a chosen date code
 * into a range of stored date texts. Internally dates are whole day numbers, so ranges are plain
 * integer arithmetic until they are formatted at the end. Cell filtering picks an entry by its
 * index in a criteria list, so the order in which the lists are built matters to callers.
 * Remembering a value is the one operation here that changes a field.
 */
#include "Main/orders/OrderListCriteria.h"

#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/ViewField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace OrderListCriteria {
namespace {

// One row of the date list: the text shown, the code DateRange understands, and the mask bit that
// allows the choice. The bits do not follow the row order, so a new row needs an unused bit as
// well as an unused code.
struct DateChoice {
    const char* text;
    long code;
    long bit;
};

// In list order; "Ignore" has no bit and comes only on request.
const DateChoice kDateChoices[] = {
    {"Today", kDateToday, 0x8},
    {"Yesterday", kDateYesterday, 0x10},
    {"On or before", kDateOnOrBefore, 0x1},
    {"On or after", kDateOnOrAfter, 0x2},
    {"On or between", kDateOnOrBetween, 0x4},
    {"Equals", kDateEquals, 0x20},
    {"This Week", 21, 0x40},
    {"Last Week", 24, 0x200},
    {"This Month", 22, 0x80},
    {"Last Month", 25, 0x400},
    {"This Year", 23, 0x100},
    {"Last Year", 26, 0x800},
    {"Last 7 days", 27, 0x1000},
    {"Last 10 days", 28, 0x2000},
    {"Last 30 days", 29, 0x4000},
    {"Last 60 days", 30, 0x8000},
    {"Last 90 days", 31, 0x10000},
    {"More than 7 days", 32, 0x20000},
    {"More than 10 days", 33, 0x40000},
    {"More than 30 days", 34, 0x80000},
    {"More than 60 days", 35, 0x100000},
    {"More than 90 days", 36, 0x200000},
    {"This week last year", 37, 0x400000},
    {"This month last year", 38, 0x800000},
};

CString CodeText(long code) {
    CString text;
    text.Format("%ld", code);
    return text;
}

// Whole days since 30 December 1899.
long DayOf(const COleDateTime& time) {
    // The fraction of a DATE is the time of day, so day 2.75 becomes 2.
    return static_cast<long>(std::floor(static_cast<DATE>(time)));
}

// Year, month and day are padded with zeros, so comparing two such texts gives the same order as
// comparing the dates.
CString StoredDay(long day) {
    const COleDateTime date(static_cast<DATE>(day));
    CString text;
    text.Format("%04d/%02d/%02d 00:00", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

long DayOfDate(int year, int month, int day) {
    // Month 13 is January of the next year, so the first day after a month is easy to name.
    if (month > 12) {
        // Year 2024, month 13 becomes January 2025. Only one year is carried and months below 1
        // are not handled, so callers pass 1 to 13.
        ++year;
        month -= 12;
    }
    COleDateTime date;
    date.SetDate(year, month, day);
    return DayOf(date);
}

// The same day `months` months before, or that month's last day when it is shorter.
long DayMonthsBefore(const COleDateTime& now, int months) {
    int year = now.GetYear();
    int month = now.GetMonth() - months;
    // Borrows a year for each 12 months missing: 6 months before 31 March 2024 starts as month -3
    // and becomes September 2023.
    while (month < 1) {
        month += 12;
        --year;
    }
    const long first = DayOfDate(year, month, 1);
    // The length is the distance to the first of the next month. September gives 30, so day 31 is
    // cut to 30 and the result is 30 September 2023.
    const long length = DayOfDate(year, month + 1, 1) - first;
    return first + std::min<long>(now.GetDay(), length) - 1;
}

StoredRange Days(long from, long before) {
    return {StoredDay(from), StoredDay(before)};
}

// A cell's date as the list shows it ("12 Mar 2009 14:05" or "Mar 12 2009") or as it is stored;
// nothing when it is neither.
std::optional<COleDateTime> CellDate(const CString& cell) {
    // The stored form is tried first, and 0 from the parser is taken as not being in that form.
    // The floor drops the time.
    const DATE stored = ParseStoredDate(cell);
    if (stored != 0)
        return COleDateTime(std::floor(stored));
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char first[16] = {}, second[16] = {};
    int year = 0;
    // The first three fields must be present; a time after the year is ignored. The width of 15
    // leaves room for the terminating zero in the 16-byte buffers.
    if (std::sscanf(cell.GetString(), "%15s %15s %d", first, second, &year) != 3)
        return std::nullopt;
    // A leading digit means the day comes first, as in "12 Mar 2009"; otherwise the month does, as
    // in "Mar 12 2009".
    const bool dayFirst = std::isdigit(static_cast<unsigned char>(first[0])) != 0;
    const CString monthText = dayFirst ? second : first;
    const int day = std::atoi(dayFirst ? first : second);
    for (int month = 1; month <= 12; ++month) {
        if (monthText.CompareNoCase(months[month - 1]) != 0)
            continue;
        COleDateTime date;
        // A nonzero status means an impossible date such as 31 Feb, which counts as no date.
        if (date.SetDate(year, month, day) != 0)
            return std::nullopt;
        return date;
    }
    return std::nullopt;
}

} // namespace

CString CellUpToCriterion(const CViewField& field) {
    return field.IsDate() ? "Before" : "Less than or equal to";
}

CString CellFromCriterion(const CViewField& field) {
    return field.IsDate() ? "After" : "Greater than or equal to";
}

// Finds the criterion by its exact text, the first match winning, then converts the cell into the
// one value that suits the field's kind.
CellFilter FilterOnCell(const CViewField& field, const std::vector<CriterionItem>& criteria,
                        const CString& criterion, const CString& cell) {
    CellFilter filter;
    filter.nCriterionIndex = -1;
    for (size_t i = 0; i < criteria.size(); ++i) {
        if (criteria[i].strText == criterion) {
            filter.nCriterionIndex = static_cast<int>(i);
            break;
        }
    }
    if (filter.nCriterionIndex < 0) {
        // The date mask may have left these three out of the list, so they are handed back in
        // Added while the index stays -1. Another unmatched text, such as "Before", selects entry
        // 0.
        if (criterion == "On or before")
            filter.Added = CriterionItem{criterion, kDateOnOrBefore};
        else if (criterion == "On or after")
            filter.Added = CriterionItem{criterion, kDateOnOrAfter};
        else if (criterion == "Equals")
            filter.Added = CriterionItem{criterion, kDateEquals};
        else
            filter.nCriterionIndex = 0;
    }
    if (field.IsDate()) {
        // A cell that cannot be read as a date gives a default COleDateTime, so Date is filled for
        // a date field in either case.
        filter.Date = CellDate(cell).value_or(COleDateTime());
    } else if (field.IsNumeric()) {
        CString number = cell;
        if (!number.IsEmpty() && !std::isdigit(static_cast<unsigned char>(number[0])) && number[0] != '.') {
            // The symbol is one character, whose UTF-8 form ("\xC2\xA3" for a pound) may be longer.
            int symbol = 1;
            // Skips UTF-8 continuation bytes, which have 10 as their top two bits. For a pound
            // sign before 12.50, symbol goes from 1 to 2 and atof sees "12.50".
            while (symbol < number.GetLength() && (static_cast<unsigned char>(number[symbol]) & 0xC0) == 0x80)
                ++symbol;
            number = number.Mid(symbol);
        }
        filter.Number = std::atof(number.GetString());
    } else {
        filter.Text = cell;
    }
    return filter;
}

// Table order decides the result, not bit order: mask 0x28 gives "Today" (0x8) and then "Equals"
// (0x20). The default mask 0xFFF covers the first twelve rows, up to "Last Year".
std::vector<CriterionItem> DateChoices(long mask, bool withIgnore) {
    std::vector<CriterionItem> items;
    if (withIgnore)
        items.push_back({"Ignore", 0});
    for (const DateChoice& choice : kDateChoices) {
        if (mask & choice.bit)
            items.push_back({choice.text, choice.code});
    }
    return items;
}

// "Equals" carries a different code for each kind of field, so the code, not the text, tells the
// comparisons apart.
std::vector<CriterionItem> Criteria(long filterType, long dateMask) {
    switch (filterType) {
    case 1:
    case 13:
        return {{"Containing", kContaining}, {"Starting with", kStartingWith}, {"Ending with", kEndingWith},
                {"Equals", kTextEquals},     {"Not Equal to", kNotEqualTo},    {"Is one of", kIsOneOf}};
    case 2:
        return DateChoices(dateMask, false);
    case 3:
    case 15:
        return {{"Equals", kNumberEquals},
                {"Less than", kLessThan},
                {"Greater than", kGreaterThan},
                {"Greater than or equal to", kGreaterOrEqual},
                {"Less than or equal to", kLessOrEqual},
                {"Between", kBetween}};
    case 4:
    case 12:
        return {{"Equals", kPaymentEquals}};
    case 5:
        return {{"Equals", kShippedEquals}};
    case 8:
    case 9:
        return {{"Equals", kPrintEquals}};
    case 11:
        return {{"Equals", kYesNoEquals}};
    default:
        return {};
    }
}

std::vector<CriterionItem> CodedValues(long filterType) {
    std::vector<CriterionItem> items;
    switch (filterType) {
    case 4:
        for (long status = 0; status <= 11; ++status) {
            const CString text = GetPaymentStatusText(CodeText(status), true);
            // A text equal to the code's own digits is taken to mean that the code has no name,
            // and the entry is left out.
            if (text != CodeText(status))
                items.push_back({text, status});
        }
        break;
    case 5:
        for (const char letter : {'N', 'F', 'S'}) {
            const CString code(letter);
            const CString text = GetShippedStatusText(code);
            if (text != CodeText(letter))
                items.push_back({text, letter});
        }
        break;
    case 8:
    case 9:
        for (long status = 0; status <= 1; ++status) {
            const CString text = GetPrintStatusText(CodeText(status));
            if (text != CodeText(status))
                items.push_back({text, status});
        }
        break;
    case 11:
        // These are list codes, not stored flags: kYes is 0 and kNo is -1. StoredCode translates
        // between the two.
        items = {{"Yes", kYes}, {"No", kNo}};
        break;
    default:
        break;
    }
    return items;
}

// Type 12 counts as coded although CodedValues returns nothing for it, so an empty value list does
// not mean an uncoded type.
bool IsCodedType(long filterType) {
    switch (filterType) {
    case 4:
    case 5:
    case 8:
    case 9:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

// Types 5 and 11 give a code for an empty value too; the other coded types give nothing for it.
std::optional<long> StoredCode(long filterType, const CString& stored) {
    CString trimmed = stored;
    trimmed.Trim();
    // The fill's conditions take a null flag as not shipped and as "No".
    switch (filterType) {
    case 5:
        // Only a stored 1 gives 'S'; 0, an empty value or another number gives 'N'.
        return std::atol(trimmed.GetString()) == 1 ? long{'S'} : long{'N'};
    case 11:
        // A stored 1 becomes kYes, which is 0, and a stored 0 or empty value becomes kNo, which is
        // -1.
        return std::atol(trimmed.GetString()) != 0 ? kYes : kNo;
    case 4:
    case 8:
    case 9:
    case 12: {
        // A text that is no whole number (a payment method kept by name) names no code.
        char* end = nullptr;
        const long code = std::strtol(trimmed.GetString(), &end, 10);
        // For "12x" the parse stops at the x, so there is no code. The empty test is needed
        // because strtol on an empty text returns 0 with end already at the terminator, which
        // would pass for code 0.
        if (trimmed.IsEmpty() || *end != '\0')
            return std::nullopt;
        return code;
    }
    default:
        return std::nullopt;
    }
}

int RememberValue(CViewField& field, const CString& value) {
    if (field.m_nFilterType != 1 && field.m_nFilterType != 3)
        return -1;
    CStringArray& values = field.m_arrRememberedValues;
    for (int i = 0; i < values.GetSize(); ++i) {
        if (values[i] == value)
            return i;
    }
    // Makes room for one more value: with 25 held it drops 1, and with 30 held it drops 6, so the
    // append ends at 25 in both cases.
    if (values.GetSize() >= kRememberedValues)
        values.RemoveAt(0, values.GetSize() - kRememberedValues + 1);
    values.Add(value);
    // Set only when the list grew; finding a value already there leaves the field unmarked.
    field.m_bChanged = true;
    return values.GetSize() - 1;
}

std::optional<StoredRange> DateRange(long code, const COleDateTime& now, const COleDateTime& from,
                                     const COleDateTime& to) {
    const long today = DayOf(now);
    const long first = DayOf(from);
    const long last = DayOf(to);
    const int year = now.GetYear();
    const int month = now.GetMonth();
    // Weeks start on Monday. 30 December 1899 was a Saturday.
    const long weekStart = today - ((today + 5) % 7);
    const long monthStart = DayOfDate(year, month, 1);
    // January is handled by hand because DayOfDate carries a year forward but does not borrow one.
    const long previousMonthStart = month == 1 ? DayOfDate(year - 1, 12, 1) : DayOfDate(year, month - 1, 1);
    switch (code) {
    case kDateToday:
        return Days(today, today + 1);
    case kDateYesterday:
        return Days(today - 1, today);
    // The end is exclusive, so one day is added to take in the whole chosen day. The single-date
    // choices read the first picker, `from`.
    case kDateOnOrBefore:
        return StoredRange{CString(), StoredDay(first + 1)};
    case kDateOnOrAfter:
        return StoredRange{StoredDay(first), CString()};
    case kDateOnOrBetween:
        return Days(first, last + 1);
    case kDateEquals:
        return Days(first, first + 1);
    // Day 2, Monday 1 January 1900, gives (2 + 5) % 7 = 0 and is its own week start; Sunday, day
    // 8, gives 6 and goes back to day 2.
    case 21:
        return Days(weekStart, weekStart + 7);
    case 24:
        return Days(weekStart - 7, weekStart);
    case 22:
        return Days(monthStart, DayOfDate(year, month + 1, 1));
    case 25:
        return Days(previousMonthStart, monthStart);
    case 23:
        return Days(DayOfDate(year, 1, 1), DayOfDate(year + 1, 1, 1));
    case 26:
        return Days(DayOfDate(year - 1, 1, 1), DayOfDate(year, 1, 1));
    case 27:
    case 28:
    case 29:
    case 30:
    case 31: {
        // Indexed by the code, so the spans must stay in step with codes 27 to 31. Today counts as
        // one of the days: 7 days run from today - 6 up to, but not including, tomorrow.
        const long span[] = {7, 10, 30, 60, 90};
        return Days(today - span[code - 27] + 1, today + 1);
    }
    case 32:
    case 33:
    case 34:
    case 35:
    case 36: {
        const long span[] = {7, 10, 30, 60, 90};
        // The end is exclusive, so for 7 days the latest day included is today - 8.
        return StoredRange{CString(), StoredDay(today - span[code - 32])};
    }
    // The automatic move's ages beyond 90 days: 6 months, a year.
    case 40:
        return StoredRange{CString(), StoredDay(DayMonthsBefore(now, 6))};
    case 41:
        return StoredRange{CString(), StoredDay(DayMonthsBefore(now, 12))};
    case 37: {
        // The same weekdays a year (52 weeks) before.
        const long start = weekStart - 364;
        return Days(start, start + 7);
    }
    case 38:
        // In December the second call passes month 13, which DayOfDate turns into 1 January of the
        // current year.
        return Days(DayOfDate(year - 1, month, 1), DayOfDate(year - 1, month + 1, 1));
    default:
        return std::nullopt;
    }
}

} // namespace OrderListCriteria
