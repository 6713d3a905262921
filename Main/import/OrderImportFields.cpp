/*
 * Turns the texts of an order file into values fit for storing: dates, amounts, currency codes,
 * country names and the VAT part of a price. NormaliseDate and CheckNumberField report an
 * unreadable text through NoteValueFault, which keeps the first one until ValueFaultLine words it
 * for the order. VAT is handled in separate steps: whether to split it, at which rate, and the
 * split itself. The last two methods only pass their work on to free functions of the same name.
 */
#include "Main/import/OrderImport.h"

#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/import/OrderImportShared.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Three letters for each month without gaps, because MonthNumber divides the position found by
// three.
constexpr const char* kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// "Mar" is found at 6, and 6 / 3 + 1 gives "03". A match that straddles two names, such as "ANF"
// at 1, is refused by the remainder test. Whatever is not found comes back unchanged, so a month
// already in digits passes through.
CString MonthNumber(const CString& name) {
    CString upper = name;
    upper.MakeUpper();
    if (upper.IsEmpty())
        return name;
    const int at = CString(kMonths).Find(upper);
    if (at < 0 || at % 3 != 0)
        return name;
    CString number;
    number.Format("%02d", at / 3 + 1);
    return number;
}

// A one-digit number gets its leading zero, so that stored dates sort as text.
CString TwoDigits(const CString& text) {
    // "7" becomes "07"; an empty text, "12" and "Jul" come back as they are.
    if (text.GetLength() == 1 && text[0] >= '0' && text[0] <= '9')
        return "0" + text;
    return text;
}

// Whether the text's first field is a year: four digits, then anything but a digit.
bool StartsWithYear(const CString& text) {
    for (int i = 0; i < 4; ++i)
        if (i >= text.GetLength() || text[i] < '0' || text[i] > '9')
            return false;
    // A text of exactly four characters is answered before text[4] is read. "20090723" fails, its
    // fifth character being a digit.
    return text.GetLength() == 4 || text[4] < '0' || text[4] > '9';
}

// Year, month (digits or a name), day, then hour and minute, whatever stands between them: a date
// in "2009-07-23 08:59:03 PST", "2010-03-15T12:30:45+00:00" or "2010/03/15" form.
void ReadYearFirst(const CString& text, CString& year, CString& month, CString& day, CString& hour,
                   CString& minute) {
    std::vector<CString> parts;
    for (int i = 0; i < text.GetLength();) {
        const auto digit = [&](int at) { return text[at] >= '0' && text[at] <= '9'; };
        const auto letter = [&](int at) {
            const char c = text[at];
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        };
        if (!digit(i) && !letter(i)) {
            ++i;
            continue;
        }
        // A run holds either digits or letters and ends where the kind changes, so "15T12" falls
        // into "15", "T" and "12" without a separator.
        const bool digits = digit(i);
        const int start = i;
        while (i < text.GetLength() && (digits ? digit(i) : letter(i)))
            ++i;
        // Letters count only as the month's name: a "T" before the time or a zone after it is not
        // a field.
        if (digits || parts.size() == 1)
            parts.push_back(text.Mid(start, i - start));
    }
    // Only the first five parts are used; seconds and the digits of a zone offset fall away. A
    // field with no part stays empty and the caller puts in a default.
    CString* fields[] = {&year, &month, &day, &hour, &minute};
    for (size_t k = 0; k < parts.size() && k < 5; ++k)
        *fields[k] = parts[k];
    // A name is cut to the three letters MonthNumber knows: "July" becomes "Jul", then "07".
    if (!month.IsEmpty() && !(month[0] >= '0' && month[0] <= '9'))
        month = MonthNumber(month.Left(3));
}

} // namespace

CString COrderImport::StripQuotes(const CString& text) {
    SetErrorStep(-7);
    return StripOpeningQuote(text);
}

// Gives "YYYY/MM/DD hh:mm", with 12:00 for a missing time. The layout tells the order of the
// fields and which separators to expect. A year of 0 or 2000, or a month and day that are both
// zero, counts as no date and gives an empty text. A text that cannot be read is noted as a value
// fault.
CString COrderImport::NormaliseDate(const CString& given, long layout) {
    CString result = given;
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-5);
        // The block captures layout by reference, so the check after it also sees the channel
        // number in place of -1.
        if (layout == -1)
            layout = m_nChannel;
        // Layout 8 takes the text as it stands: the storefront's own dates, or a native file whose
        // type says its dates need no reading.
        if (layout == 8 || given.IsEmpty())
            return;
        CString text = given;
        CString year, month, day, hour, minute;
        // Four digits first are a year in every layout: no day or month has them.
        if (StartsWithYear(text)) {
            ReadYearFirst(text, year, month, day, hour, minute);
            // "0000-00-00" ends here with an empty result, which the check at the end of the
            // method does not treat as a fault.
            if (year == "0" || year == "2000" || (TwoDigits(month) == "00" && TwoDigits(day) == "00")) {
                result.Empty();
                return;
            }
            // "2009-07-23 08:59:03 PST" gives "2009/07/23 08:59", and "2010/03/15" gives
            // "2010/03/15 12:00".
            result.Format("%s/%s/%s %s:%s", year, TwoDigits(month), TwoDigits(day),
                          hour.IsEmpty() ? CString("12") : TwoDigits(hour),
                          minute.IsEmpty() ? CString("00") : TwoDigits(minute));
            return;
        }
        // Layout 0 takes both orders: "Jul 23, 2009" starts with its month, "23/07/2009" with its
        // day.
        const bool monthFirst = layout == 13 || (layout == 0 && !(text[0] >= '0' && text[0] <= '9'));
        char separator = 0;
        if (layout == 6 || layout == 13) {
            separator = ' ';
        } else if (layout == 0 && monthFirst) {
            // The character behind a three-letter month: a dash in "Jul-23-2009", a blank in "Jul
            // 23, 2009".
            separator = text.GetLength() > 3 ? text[3] : ' ';
        } else {
            for (int i = 0; i < text.GetLength() && !separator; ++i)
                if (!(text[i] >= '0' && text[i] <= '9'))
                    separator = text[i];
        }
        // Digits alone have no separator to split at. The text stays as given and goes to the
        // check at the end.
        if (!separator)
            return;
        const bool yearFirst = layout == 2 || layout == 4 || layout == 7;
        // Layout 6 has a word before the date. In "Thu 23 Jul 2009" the first token is dropped
        // without advancing k, so "23" is still read as the day.
        bool droppedFirst = false;
        int k = 0;
        // Every token is closed by the separator of its moment or, the last one, by the end of
        // the text: an end mark that the separator has moved away from would leave it unread.
        bool skipNext = false;
        // Stores one token by its number k: 0 to 2 are the date's parts in the layout's order, 3
        // the hour, 4 the minute. It may also change the separator, which decides where the next
        // token ends. separatorAt is -1 for the token closed by the end of the text.
        auto handle = [&](CString token, int separatorAt) {
            token.Trim(" ");
            if (k == 0) {
                if (yearFirst) {
                    year = token;
                } else if (monthFirst) {
                    month = MonthNumber(token.Left(3));
                    // A date written with dashes keeps the dash throughout; otherwise the day is
                    // expected to end at a comma.
                    if (separator != '-')
                        separator = ',';
                } else if (layout == 6 && !droppedFirst) {
                    droppedFirst = true;
                    return;
                } else {
                    day = token.GetLength() == 1 ? "0" + token : token;
                }
            } else if (k == 1) {
                if (monthFirst) {
                    day = token;
                    // In "Jul 23, 2009" the blank after the comma must be passed over. The blank
                    // becomes the separator here, and would otherwise close an empty token that is
                    // taken for the year.
                    skipNext =
                        separatorAt >= 0 && text[separatorAt] == ',' && separatorAt + 1 < text.GetLength();
                    if (separator != '-')
                        separator = ' ';
                } else if (layout == 0 || layout == 6) {
                    month = MonthNumber(token);
                } else {
                    month = token;
                    // In these layouts a blank ends the third field, as in "23/07/2009 08:59"; in
                    // layout 2 a "T" does. The others keep their separator, and a time behind the
                    // third field is split off in the next step.
                    if (layout == 1 || layout == 3 || layout == 5 || layout == 7 || layout == 9 ||
                        layout == 12)
                        separator = ' ';
                    else if (layout == 2)
                        separator = 'T';
                }
            } else if (k == 2) {
                // A time given after a blank in a layout whose separator never reaches it.
                CString time;
                // "Jul-23-09 08:59:03" has no third dash, so its last token is "09 08:59:03". It
                // is split at the blank into the year and the time, from which hour "08" and
                // minute "59" are taken.
                const int blank = token.Find(' ');
                if (blank > 0) {
                    time = token.Mid(blank + 1);
                    token = token.Left(blank);
                    time.Trim(" ");
                }
                if (yearFirst) {
                    day = token;
                } else if (token.GetLength() == 2) {
                    // Two digits below 50 belong to this century: "09" gives 2009 and "49" gives
                    // 2049, but "50" gives 1950.
                    year = (AfxAtoi(token) < 50 ? "20" : "19") + token;
                } else {
                    year = token;
                }
                separator = ':';
                if (!time.IsEmpty()) {
                    const int colon = time.Find(':');
                    hour = colon < 0 ? time : time.Left(colon);
                    minute = colon < 0 ? CString() : time.Mid(colon + 1).Left(2);
                    // Together with the increment below this makes k 5, so a later token cannot
                    // overwrite the hour or minute just read.
                    k = 4;
                }
            } else if (k == 3) {
                hour = token;
            } else if (k == 4) {
                // The last field kept: for a higher k no branch stores anything, so seconds and
                // zones are read over.
                minute = token;
                if (layout == 2)
                    separator = '-';
                else if (layout == 1 || layout == 9)
                    separator = ' ';
            }
            ++k;
        };
        CString token;
        for (int i = 0; i < text.GetLength(); ++i) {
            const char c = text[i];
            if (c == separator) {
                handle(token, i);
                token.Empty();
                if (skipNext)
                    ++i;
                skipNext = false;
            } else {
                token += CString(c);
            }
        }
        CString last = token;
        // Tested on a trimmed copy, so that blanks at the end of the text do not count as one
        // more, empty field.
        if (!last.Trim(" ").IsEmpty())
            handle(token, -1);
        // A day of 0 was padded already when it came first.
        if (year == "0" || year == "2000" || (TwoDigits(month) == "00" && TwoDigits(day) == "00")) {
            result.Empty();
            return;
        }
        // "23/07/09 8:05" in layout 1 becomes "2009/07/23 08:05".
        result.Format("%s/%s/%s", year, TwoDigits(month), TwoDigits(day));
        CString time;
        time.Format(" %s:%s", hour.IsEmpty() ? CString("12") : TwoDigits(hour),
                    minute.IsEmpty() ? CString("00") : TwoDigits(minute));
        result += time;
    });
    // Whatever the layout reads, what is stored must be a real day and time.
    if (layout != 8 && !result.IsEmpty() && !IsStoredDate(result))
        NoteValueFault(CString(), given, "a date");
    // A text that failed the check is still returned; only the noted fault marks it as unusable.
    return result;
}

// Takes one sign, digits and at most one point, with blanks around them. "-12.50", ".5" and "5."
// pass; an empty text, "+", ".", "1,250" and "1e5" do not.
bool COrderImport::IsNumberText(const CString& text) {
    CString number = text;
    number.Trim();
    int i = 0;
    if (i < number.GetLength() && (number[i] == '-' || number[i] == '+'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < number.GetLength(); ++i) {
        if (number[i] >= '0' && number[i] <= '9')
            digits = true;
        else if (number[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

bool COrderImport::IsNumberValue(const CString& text) {
    return IsNumberText(StripCurrencySymbol(text));
}

// An empty field is no fault, so a column may be left blank.
void COrderImport::CheckNumberField(const CString& text, const CString& column) {
    if (!text.IsEmpty() && !IsNumberValue(text))
        NoteValueFault(column, text, "a number");
}

// Keeps the first fault only. While m_bValueFault is set, later ones are dropped, so the message
// names the text that failed first.
void COrderImport::NoteValueFault(const CString& column, const CString& text, const char* kind) {
    if (m_bValueFault)
        return;
    m_bValueFault = true;
    m_ValueFault = ValueFault{column, text, kind};
}

// Meaningful only once a fault has been noted. NormaliseDate passes no column, so an empty one is
// worded as "date": Order 1001 not imported - date "soon" is not a date.
CString COrderImport::ValueFaultLine(const CString& order) const {
    CString line;
    line.Format("Order %s not imported - %s \"%s\" is not %s", order.GetString(),
                m_ValueFault.column.IsEmpty() ? "date" : m_ValueFault.column.GetString(),
                m_ValueFault.text.GetString(), m_ValueFault.kind.GetString());
    return line;
}

// Looks only at the start of the price. The euro sign takes three bytes in UTF-8, hence the
// comparison of three characters. Everything else, an empty price included, counts as GBP.
CString COrderImport::CurrencyCodeFromSymbol(const CString& price) {
    SetErrorStep(-6);
    CString text = price;
    text.TrimLeft(" ");
    if (text.Left(1) == "$")
        return "USD";
    if (text.Left(3) == "\xE2\x82\xAC")
        return "EUR";
    return "GBP";
}

// Rounds by printing two decimals and reading them back, so 12.346 gives 12.35.
double COrderImport::RoundMoney(double value) {
    SetErrorStep(-8);
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", value);
    return AfxAtof(text);
}

// The extra thousandth also lifts values just under a half: 2.4995 gives 3. Negative halves go
// towards zero, -2.5 giving -2.
long COrderImport::RoundNearest(double value) {
    SetErrorStep(-9);
    return static_cast<long>(std::floor(value + 0.501));
}

// Moves the amount a millionth away from zero: 19.99 becomes 19.990001 and -19.99 becomes
// -19.990001. A text of "0" gives 0.000001, so the result must not be compared with zero exactly.
double COrderImport::ParseAmount(const CString& text) {
    const double value = AfxAtof(text);
    return value >= 0 ? value + 0.000001 : value - 0.000001;
}

// A code that is not in the table is returned as its own name, in the case it was given.
CString COrderImport::CountryNameFromCode(const CString& code) {
    // The tables are made with the importer and never change: a code met before has its answer.
    if (auto known = m_countryNameOf.find(code.str()); known != m_countryNameOf.end())
        return known->second;
    CString name = code;
    const bool answered = RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-11);
        CString key = code;
        key.MakeLower();
        // The one table names Great Britain under gb; an import takes uk as the same country.
        if (key == "uk")
            key = "gb";
        // Each code takes six characters in its table, two brackets around four padded ones, and
        // each name takes 37 in the other. "gb" is sought as "[gb  ]"; a key found at 12 is entry
        // 2, whose name starts at 74. Both tables must therefore keep the same order and these
        // widths.
        key = "[" + CutText(key + "    ", 4) + "]";
        const int at = m_strCountryCodes.Find(key);
        if (at < 0)
            return;
        name = m_strCountryNames.Mid(at / 6 * 37, 37);
        name.TrimRight(" ");
    });
    // A file of many different texts in its country columns must not grow the run without end.
    if (answered && m_countryNameOf.size() < kCountryNamesRemembered)
        m_countryNameOf.emplace(code.str(), name);
    return name;
}

// Two lists decide. With m_bSplitVat the country must be in the VAT list; with m_bDontSplitVat
// none of the places may be in the exclusion list. The address layout chooses which two lines are
// tried besides county and country. Texts are put in capitals first, so the lists must be in
// capitals too.
bool COrderImport::ShouldSplitVat(long addressLayout) {
    CString country = m_arrCustomer[kCustCountry];
    CString first = addressLayout == 1 ? m_arrCustomer[kCustAddress2] : m_arrCustomer[kCustAddress4];
    CString second = addressLayout == 1 ? m_arrCustomer[kCustAddress3] : m_arrCustomer[kCustCounty];
    CString county = m_arrCustomer[kCustCounty];
    for (CString* text : {&country, &first, &second, &county})
        text->MakeUpper();
    if (m_bSplitVat && m_strVatCountries.Find("," + country + ",") < 0)
        return false;
    if (!m_bDontSplitVat)
        return true;
    for (const CString& place : {second, county, first, country}) {
        // The commas on both sides make whole entries match: "JERSEY" is not found in ",NEW
        // JERSEY,". The list therefore needs a comma at both ends.
        if (!place.IsEmpty() && m_strDontSplitVatLocations.Find("," + place + ",") >= 0)
            return false;
    }
    return true;
}

void COrderImport::SplitVat(double& amount, double& tax, double rate, bool exclusive) {
    SetErrorStep(-15);
    // A tax already given is kept, and without a positive rate there is nothing to split; both
    // values then stay as they are.
    if (rate <= 0 || tax != 0)
        return;
    if (exclusive) {
        tax = RoundMoney(rate * amount * 0.01);
        return;
    }
    // The tax is what remains after the net amount is rounded, so the two still add up to the
    // price: 10.00 at 20 percent gives 8.33 and 1.67.
    tax = amount;
    amount = RoundMoney(amount * 100 / (rate + 100));
    tax -= amount;
}

// Falls back to the default rate when the setting is off, the database is not open, the product is
// unknown or its rate is empty.
double COrderImport::GetProductVatRate(const CString& code, double defaultRate) {
    double rate = defaultRate;
    RunReported(kOrderImportTitle, [&] {
        if (!m_bUseProductVat || !m_pDb || !m_pDb->IsOpen())
            return;
        // The code comes from the order file: a bound value, by statements kept for the import.
        const std::vector<CRecordset::Cell> key{code.str()};
        long id = -1;
        // The code is tried in the channel's own column first, where there is one, and then as an
        // SKU. A column name cannot be a bound value, so it is formatted into the statement; it
        // comes from ChannelCodeColumn, not from the order file.
        if (const char* column = CProductDefn::ChannelCodeColumn(m_nChannel)) {
            CString sql;
            sql.Format("select nID from TProductMain where %s = ? ", column);
            id = m_pDb->QueryLong(sql, key);
        }
        if (id == -1)
            id = m_pDb->QueryLong("select nID from TProductMain where sSKU = ? ", key);
        if (id == -1)
            return;
        // An empty rate must not be read as a number, or it would replace the default with 0.
        CString value;
        if (m_pDb->QueryFirstBound("select dVATRate from TProductMinor where nID = ?",
                                   {static_cast<long long>(id)}, value) &&
            !value.IsEmpty())
            rate = AfxAtof(value);
    });
    return rate;
}

CString COrderImport::ProtectEmbeddedQuotes(const CString& line) {
    if (!m_bProtectQuotes)
        return line;
    // The left double quotation mark, in UTF-8.
    CString result;
    const int length = line.GetLength();
    for (int i = 0; i < length; ++i) {
        // A quote before a comma closes its field only if another quote follows. In "Screen 19",
        // black","5" the quote after 19 is replaced, as a blank follows its comma, while the one
        // after black stays. The first character and the last two are left alone.
        if (i > 0 && i + 2 < length && line[i] == '"' && line[i + 1] == ',' && line[i + 2] != '"')
            result += "\xE2\x80\x9C";
        else
            result += CString(line[i]);
    }
    return result;
}

CString COrderImport::RemapFileColumns(const CString& fileName, const CString& wantedHeader,
                                       const CString& mainField, char quote, bool keepQuotes, char separator,
                                       bool quotesAtFieldStart, bool upperCase, ColumnRemapReport* report) {
    // Adds the importer's channel and verbosity to the caller's options. The leading :: is needed
    // to reach the free function, since the bare name means this member.
    return ::RemapFileColumns(fileName, wantedHeader, mainField,
                              OrderImportRemapOptions(m_nChannel, m_bVerbose, quote, keepQuotes, separator,
                                                      quotesAtFieldStart, upperCase),
                              report);
}

CString COrderImport::CheckFileType(long columns) {
    // Without the :: this would call itself without end.
    return ::CheckFileType(columns);
}
