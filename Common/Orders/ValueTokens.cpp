/*
 * Works out texts that hold three-byte tokens such as "[+]" or "[$]", rewriting them one token at
 * a time from the left until none remains, a step ends the work or a limit is reached. The text
 * travels as a ValueText, which marks byte by byte what came from data and what from the user's
 * template, so an embedded "<!>" query can bind data as parameters. One Evaluation object carries
 * the counters and the numeric value, and bracketed arguments are evaluated by nested runs on that
 * same object. Country names turn into codes through two fixed-width lists built from one table.
 */
#include "Common/Orders/ValueTokens.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Db/Extension/AccessDate.h"
#include "Platform/Db/SqlTokenizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kWhitespace = " \t\r\n\v\f";
constexpr const char* kQueryMarker = "<!>";
// Three letters a month, so a match at byte p means month p / 3 + 1: "MAR" is at 6 and gives 3.
constexpr const char* kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
// Must be at least the length of the longest name in the table (36 bytes at present), because
// CountryLists pads with this width minus the name's length.
constexpr int kCountryNameWidth = 37;
// The padded name plus the "[" and "]" around it, 39 bytes a row.
constexpr int kCountryRowWidth = kCountryNameWidth + 2;
// "arpa" and "nato" fill this width completely; shorter codes are padded with blanks.
constexpr int kCountryCodeWidth = 4;

// Limits for texts built to blow up (a replacement that multiplies tokens, a million decimals, a
// deep nest of arguments); ordinary texts stay far below them. The text may grow to a multiple of
// the one evaluated, and the steps together may read a multiple of that. Reaching one stops the
// evaluation with the text as it stands.
constexpr int kMaxSteps = 10000;
// A text of 100 bytes may grow to 8192 + 16 * 100 = 9792 bytes, and its steps may read 64 * 9792 =
// 626688 bytes in all.
constexpr int kTextAllowance = 8192;
constexpr int kTextGrowth = 16;
constexpr long long kWorkPerTextByte = 64;
// Nested arguments recurse through Run, Step and Argument, so this also bounds the use of the call
// stack.
constexpr int kMaxDepth = 32;
constexpr int kMaxDecimalPlaces = 4096;

// A row's position links its name to its code, and where a search fits several rows the earliest
// wins. A code may appear twice to give a country a second name, as "gb" and "vi" do. Codes must
// fit in 4 bytes and names in 37.
constexpr CountryRow kCountryTable[] = {
    {"ad", "Principality of Andorra"},
    {"ae", "United Arab Emirates"},
    {"af", "Islamic State of Afghanistan"},
    {"ag", "Antigua and Barbuda"},
    {"ai", "Anguilla"},
    {"al", "Albania"},
    {"am", "Armenia"},
    {"an", "Netherlands Antilles"},
    {"ao", "Angola"},
    {"aq", "Antarctica"},
    {"ar", "Argentina"},
    {"arpa", "Old style Arpanet"},
    {"as", "American Samoa"},
    {"at", "Austria"},
    {"au", "Australia"},
    {"aw", "Aruba"},
    {"az", "Azerbaidjan"},
    {"ba", "Bosnia-Herzegovina"},
    {"bb", "Barbados"},
    {"bd", "Bangladesh"},
    {"be", "Belgium"},
    {"bf", "Burkina Faso"},
    {"bg", "Bulgaria"},
    {"bh", "Bahrain"},
    {"bi", "Burundi"},
    {"bj", "Benin"},
    {"bm", "Bermuda"},
    {"bn", "Brunei Darussalam"},
    {"bo", "Bolivia"},
    {"br", "Brazil"},
    {"bs", "Bahamas"},
    {"bt", "Bhutan"},
    {"bv", "Bouvet Island"},
    {"bw", "Botswana"},
    {"by", "Belarus"},
    {"bz", "Belize"},
    {"ca", "Canada"},
    {"cc", "Cocos (Keeling) Islands"},
    {"cf", "Central African Republic"},
    {"cd", "The Democratic Republic of the Congo"},
    {"cg", "Congo"},
    {"ch", "Switzerland"},
    {"ci", "Ivory Coast (Cote D'Ivoire)"},
    {"ck", "Cook Islands"},
    {"cl", "Chile"},
    {"cm", "Cameroon"},
    {"cn", "China"},
    {"co", "Colombia"},
    {"com", "Commercial"},
    {"cr", "Costa Rica"},
    {"cs", "Former Czechoslovakia"},
    {"cu", "Cuba"},
    {"cv", "Cape Verde"},
    {"cx", "Christmas Island"},
    {"cy", "Cyprus"},
    {"cz", "Czech Republic"},
    {"de", "Germany"},
    {"dj", "Djibouti"},
    {"dk", "Denmark"},
    {"dm", "Dominica"},
    {"do", "Dominican Republic"},
    {"dz", "Algeria"},
    {"ec", "Ecuador"},
    {"edu", "Educational"},
    {"ee", "Estonia"},
    {"eg", "Egypt"},
    {"eh", "Western Sahara"},
    {"er", "Eritrea"},
    {"es", "Spain"},
    {"et", "Ethiopia"},
    {"fi", "Finland"},
    {"fj", "Fiji"},
    {"fk", "Falkland Islands"},
    {"fm", "Micronesia"},
    {"fo", "Faroe Islands"},
    {"fr", "France"},
    {"fx", "France (European Territory)"},
    {"ga", "Gabon"},
    {"gb", "United Kingdom"},
    {"gd", "Grenada"},
    {"ge", "Georgia"},
    {"gf", "French Guyana"},
    {"gh", "Ghana"},
    {"gi", "Gibraltar"},
    {"gl", "Greenland"},
    {"gm", "Gambia"},
    {"gn", "Guinea"},
    {"gov", "USA Government"},
    {"gp", "Guadeloupe (French)"},
    {"gq", "Equatorial Guinea"},
    {"gr", "Greece"},
    {"gs", "S. Georgia & S. Sandwich Isls."},
    {"gt", "Guatemala"},
    {"gu", "Guam (USA)"},
    {"gw", "Guinea Bissau"},
    {"gy", "Guyana"},
    {"hk", "Hong Kong"},
    {"hm", "Heard and McDonald Islands"},
    {"hn", "Honduras"},
    {"hr", "Croatia"},
    {"ht", "Haiti"},
    {"hu", "Hungary"},
    {"id", "Indonesia"},
    {"ie", "Ireland"},
    {"il", "Israel"},
    {"in", "India"},
    {"int", "International"},
    {"io", "British Indian Ocean Territory"},
    {"iq", "Iraq"},
    {"ir", "Iran"},
    {"is", "Iceland"},
    {"it", "Italy"},
    {"jm", "Jamaica"},
    {"jo", "Jordan"},
    {"jp", "Japan"},
    {"ke", "Kenya"},
    {"kg", "Kyrgyz Republic (Kyrgyzstan)"},
    {"kh", "Cambodia, Kingdom of"},
    {"ki", "Kiribati"},
    {"km", "Comoros"},
    {"kn", "Saint Kitts & Nevis Anguilla"},
    {"kp", "North Korea"},
    {"kr", "South Korea"},
    {"kw", "Kuwait"},
    {"ky", "Cayman Islands"},
    {"kz", "Kazakhstan"},
    {"la", "Laos"},
    {"lb", "Lebanon"},
    {"lc", "Saint Lucia"},
    {"li", "Liechtenstein"},
    {"lk", "Sri Lanka"},
    {"lr", "Liberia"},
    {"ls", "Lesotho"},
    {"lt", "Lithuania"},
    {"lu", "Luxembourg"},
    {"lv", "Latvia"},
    {"ly", "Libya"},
    {"ma", "Morocco"},
    {"mc", "Monaco"},
    {"md", "Moldavia"},
    {"mg", "Madagascar"},
    {"mh", "Marshall Islands"},
    {"mil", "USA Military"},
    {"mk", "Macedonia"},
    {"ml", "Mali"},
    {"mm", "Myanmar"},
    {"mn", "Mongolia"},
    {"mo", "Macau"},
    {"mp", "Northern Mariana Islands"},
    {"mq", "Martinique (French)"},
    {"mr", "Mauritania"},
    {"ms", "Montserrat"},
    {"mt", "Malta"},
    {"mu", "Mauritius"},
    {"mv", "Maldives"},
    {"mw", "Malawi"},
    {"mx", "Mexico"},
    {"my", "Malaysia"},
    {"mz", "Mozambique"},
    {"na", "Namibia"},
    {"nato", "NATO"},
    {"nc", "New Caledonia (French)"},
    {"ne", "Niger"},
    {"net", "Network"},
    {"nf", "Norfolk Island"},
    {"ng", "Nigeria"},
    {"ni", "Nicaragua"},
    {"nl", "Netherlands"},
    {"no", "Norway"},
    {"np", "Nepal"},
    {"nr", "Nauru"},
    {"nt", "Neutral Zone"},
    {"nu", "Niue"},
    {"nz", "New Zealand"},
    {"om", "Oman"},
    {"org", "Non-Profit Making Organisations"},
    {"pa", "Panama"},
    {"pe", "Peru"},
    {"pf", "Polynesia (French)"},
    {"pg", "Papua New Guinea"},
    {"ph", "Philippines"},
    {"pk", "Pakistan"},
    {"pl", "Poland"},
    {"pm", "Saint Pierre and Miquelon"},
    {"pn", "Pitcairn Island"},
    {"pr", "Puerto Rico"},
    {"pt", "Portugal"},
    {"pw", "Palau"},
    {"py", "Paraguay"},
    {"qa", "Qatar"},
    {"re", "Reunion (French)"},
    {"ro", "Romania"},
    {"ru", "Russian Federation"},
    {"rw", "Rwanda"},
    {"sa", "Saudi Arabia"},
    {"sb", "Solomon Islands"},
    {"sc", "Seychelles"},
    {"sd", "Sudan"},
    {"se", "Sweden"},
    {"sg", "Singapore"},
    {"sh", "Saint Helena"},
    {"si", "Slovenia"},
    {"sj", "Svalbard and Jan Mayen Islands"},
    {"sk", "Slovakia"},
    {"sl", "Sierra Leone"},
    {"sm", "San Marino"},
    {"sn", "Senegal"},
    {"so", "Somalia"},
    {"sr", "Suriname"},
    {"st", "Saint Tome (Sao Tome) and Principe"},
    {"su", "Former USSR"},
    {"sv", "El Salvador"},
    {"sy", "Syria"},
    {"sz", "Swaziland"},
    {"tc", "Turks and Caicos Islands"},
    {"td", "Chad"},
    {"tf", "French Southern Territories"},
    {"tg", "Togo"},
    {"th", "Thailand"},
    {"tj", "Tadjikistan"},
    {"tk", "Tokelau"},
    {"tm", "Turkmenistan"},
    {"tn", "Tunisia"},
    {"to", "Tonga"},
    {"tp", "East Timor"},
    {"tr", "Turkey"},
    {"tt", "Trinidad and Tobago"},
    {"tv", "Tuvalu"},
    {"tw", "Taiwan"},
    {"tz", "Tanzania"},
    {"ua", "Ukraine"},
    {"ug", "Uganda"},
    {"gb", "Great Britain"},
    {"um", "USA Minor Outlying Islands"},
    {"us", "United States"},
    {"uy", "Uruguay"},
    {"uz", "Uzbekistan"},
    {"va", "Holy See (Vatican City State)"},
    {"vc", "Saint Vincent & Grenadines"},
    {"ve", "Venezuela"},
    {"vg", "Virgin Islands (British)"},
    {"vi", "Virgin Islands (U.S.)"},
    {"vi", "Virgin Islands (USA)"},
    {"vn", "Vietnam"},
    {"vu", "Vanuatu"},
    {"wf", "Wallis and Futuna Islands"},
    {"ws", "Samoa"},
    {"ye", "Yemen"},
    {"yt", "Mayotte"},
    {"yu", "Yugoslavia"},
    {"za", "South Africa"},
    {"zm", "Zambia"},
    {"zr", "Zaire"},
    {"zw", "Zimbabwe"},
};

// The length comes from the lead byte alone; a stray continuation byte counts as one character of
// one byte. The position must lie inside the text.
int Utf8Length(const CString& text, int at) {
    auto lead = static_cast<unsigned char>(text.GetAt(at));
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text counts just the bytes that are there. The result
    // is still at least 1, which keeps the loops built on it moving.
    return std::min(length, text.GetLength() - at);
}

int CharCount(const CString& text) {
    int count = 0;
    for (int i = 0; i < text.GetLength(); i += Utf8Length(text, i))
        ++count;
    return count;
}

// The byte where character number index (from 0) starts; the length when the text is shorter.
int ByteOfChar(const CString& text, int index) {
    int at = 0;
    for (; index > 0 && at < text.GetLength(); --index)
        at += Utf8Length(text, at);
    return at;
}

// Counts the characters that start before the byte, the inverse of ByteOfChar at character
// boundaries: in "é=" the "=" is at byte 2 and is character 1.
int CharOfByte(const CString& text, int byte) {
    int count = 0;
    for (int i = 0; i < byte && i < text.GetLength(); i += Utf8Length(text, i))
        ++count;
    return count;
}

// Gives the whole text one origin, for results that are computed anew and whose bytes no longer
// correspond to those of the operands.
ValueText Marked(const CString& text, bool data) {
    return data ? ValueText::Data(text) : ValueText(text);
}

// The part [first, first + count) of the text without its blanks at either end, copied once.
ValueText TrimmedPart(const ValueText& text, int first, int count) {
    // substr throws when its start lies past the end, so the start is clamped first; a count that
    // is too long is cut by substr itself.
    first = std::clamp(first, 0, text.GetLength());
    std::string_view s =
        text.text.view().substr(static_cast<size_t>(first), static_cast<size_t>(std::max(count, 0)));
    size_t start = s.find_first_not_of(kWhitespace);
    if (start == std::string_view::npos)
        return ValueText();
    size_t last = s.find_last_not_of(kWhitespace);
    return text.Mid(first + static_cast<int>(start), static_cast<int>(last - start + 1));
}

// An empty prefix matches nothing here, although by plain comparison it would start any text.
bool StartsWith(const CString& text, const CString& prefix) {
    return !prefix.IsEmpty() && text.view().substr(0, prefix.view().size()) == prefix.view();
}

// "<!>" counts only when the user wrote it: from a substituted value it is text like any other.
bool StartsWithQueryMarker(const ValueText& text) {
    // All three bytes must come from the template, so a marker completed by a substituted value
    // does not count either. The prefix test goes first and guarantees that bytes 0 to 2 exist.
    return StartsWith(text.text, kQueryMarker) && !text.IsData(0) && !text.IsData(1) && !text.IsData(2);
}

// An empty operand is not taken as a number, which sends a comparison with it down the text branch
// of Compare.
bool IsNumberOperand(const CString& text) {
    return !text.IsEmpty() && IsNumberText(text);
}

using Cell = CRecordset::Cell;

// A run of data standing where SQL would: a number when it reads as one, else a text.
Cell DataValue(const CString& run) {
    CString digits = run;
    // The sign is set aside for the number check alone; the conversion below reads the whole run.
    // A lone "-" stays a text.
    if (digits.GetLength() > 1 && digits.GetAt(0) == '-')
        digits = digits.Mid(1);
    if (!IsNumberOperand(digits))
        return Cell(run.str());
    double number = AfxAtof(run);
    // Whole numbers below 9e15 are held exactly by a double, so the cast loses nothing. A written
    // point keeps the value a double: "12" is bound as an integer, "12.0" as a double.
    if (number == std::trunc(number) && std::fabs(number) < 9e15 && run.Find('.') < 0)
        return Cell(static_cast<long long>(number));
    return Cell(number);
}

// The statement of an embedded query and the values for its "?".
struct EmbeddedQuery {
    CString sql;
    std::vector<Cell> parameters;
};

// The template's text alone decides what the statement is: it is split by the SQL tokenizer with
// each run of data standing as one mark byte, so that no quote, bracket, comment or minus sign of
// the data can join or end a token of the template. A run then becomes a bound "?"; in a quoted
// text or a #date# of the template, that whole literal, template text and data together, becomes
// one. A name cannot be bound: data in a [bracketed name] is kept there when it cannot close it,
// and data in a comment is left out. False when the data cannot be kept in its place.
bool BuildEmbeddedQuery(const ValueText& statement, bool bracesToBrackets, EmbeddedQuery& query) {
    // Marks are recognised by their positions in markAt, not by this byte, so the same byte in the
    // template is not mistaken for one.
    constexpr char kMark = '\x01';
    std::string skeleton;
    std::vector<size_t> markAt;
    std::vector<CString> runs;
    const int length = statement.GetLength();
    for (int i = 0; i < length;) {
        if (!statement.IsData(i)) {
            char c = statement.text.GetAt(i++);
            // The braces are exchanged in template bytes alone; a brace inside data is copied with
            // its run and stays a brace.
            if (bracesToBrackets && c == '{')
                c = '[';
            else if (bracesToBrackets && c == '}')
                c = ']';
            skeleton += c;
            continue;
        }
        // Neighbouring data bytes form one run even when they were appended in several parts, so
        // they end up in one parameter.
        int end = i;
        while (end < length && statement.IsData(end))
            ++end;
        markAt.push_back(skeleton.size());
        runs.push_back(statement.text.Mid(i, end - i));
        skeleton += kMark;
        i = end;
    }

    std::string_view s = skeleton;
    std::string sql;
    // The index of the first run not yet used. markAt ascends and the tokens are visited from left
    // to right, so one pass pairs them, and the parameters are added in the order of their "?".
    size_t run = 0;
    for (size_t at = 0; at < s.size();) {
        SqlTokenKind kind;
        const size_t end = EndOfSqlToken(s, at, kind);
        const size_t first = run;
        while (run < markAt.size() && markAt[run] < end)
            ++run;
        // A token without data goes into the statement exactly as the template wrote it, quotes
        // included.
        if (first == run) {
            sql.append(s.substr(at, end - at));
            at = end;
            continue;
        }
        // The token's own text with the data of its marks in place; close: a doubled close stands
        // for one.
        auto withData = [&](size_t from, size_t to, char close, bool keepData) {
            std::string value;
            size_t r = first;
            for (size_t k = from; k < to; ++k) {
                // The run is taken whole, without looking for the closing character in it, so a
                // quote inside data neither ends the literal nor needs doubling.
                if (r < run && markAt[r] == k) {
                    // Left-out data still parts the template text around it: "*" and "/" on
                    // either side of it must not close a comment.
                    value += keepData ? runs[r].str() : std::string(" ");
                    ++r;
                } else if (close && s[k] == close) {
                    // A single closing character ends the value. The caller starts after the
                    // opening one, so the result holds neither of the outer quotes.
                    if (k + 1 >= to || s[k + 1] != close)
                        break;
                    value += close;
                    ++k;
                } else {
                    value += s[k];
                }
            }
            return value;
        };
        switch (kind) {
        case SqlTokenKind::Text:
        case SqlTokenKind::DoubleText:
            // The template 'it''s X', with X standing for the data O'Hara, binds the value it's
            // O'Hara: the doubled quote of the template becomes one, the quote of the data is
            // kept, and the statement gets a bare "?".
            query.parameters.emplace_back(std::in_place_type<std::string>, withData(at + 1, end, s[at], true));
            sql += '?';
            break;
        case SqlTokenKind::Date: {
            // Template and data are parsed together as one date, so the data may supply just the
            // day or the year. If the combined text is no date, the whole query is given up rather
            // than run with a changed condition.
            std::optional<AccessDate> date = ParseAccessDate(withData(at + 1, end, '#', true));
            if (!date)
                return false;
            query.parameters.emplace_back(
                std::in_place_type<CRecordset::Stamp>,
                CRecordset::Stamp{static_cast<short>(date->year), static_cast<unsigned short>(date->month),
                                  static_cast<unsigned short>(date->day), static_cast<unsigned short>(date->hour),
                                  static_cast<unsigned short>(date->minute),
                                  static_cast<unsigned short>(date->second)});
            sql += '?';
            break;
        }
        case SqlTokenKind::BracketName:
            // A "]" in the data would end the name early and turn the remainder into SQL, so such
            // a statement is refused. Other characters stay inside the brackets.
            for (size_t r = first; r < run; ++r)
                if (runs[r].Find(']') >= 0)
                    return false;
            sql += withData(at, end, 0, true);
            break;
        case SqlTokenKind::Comment:
            sql += withData(at, end, 0, false);
            break;
        default:
            // Outside of quotes the form of the data picks the type: 12 binds as an integer, 1.5
            // as a double, anything that does not read as a number as a text.
            query.parameters.push_back(DataValue(runs[first]));
            sql += '?';
            break;
        }
        at = end;
    }
    query.sql = CString(std::move(sql));
    return true;
}

// What the database holds is data, whoever wrote the query.
ValueText RunEmbeddedQuery(const ValueText& statement, bool bracesToBrackets,
                           const ValueTokenContext& context) {
    EmbeddedQuery query;
    // Without a callback, or when a run of data cannot be placed, the query yields an empty text
    // and the evaluation goes on with that as its operand.
    if (!context.runQuery || !BuildEmbeddedQuery(statement, bracesToBrackets, query))
        return ValueText();
    return ValueText::Data(context.runQuery(query.sql, query.parameters));
}

CString FormatNumber(double value, bool money, const ValueTokenContext& context) {
    CString text;
    if (money) {
        text.Format("%s%.*f", context.currencySymbol, std::clamp(context.decimals, 0, kMaxDecimalPlaces),
                    value);
    } else if (std::isfinite(value) && value == std::trunc(value)) {
        // Converting a double outside the range of int is undefined, so larger whole numbers are
        // printed from the double itself.
        if (value >= INT_MIN && value <= INT_MAX)
            text.Format("%d", static_cast<int>(value));
        else
            text.Format("%.0f", value);
    } else {
        text.Format("%f", value);
    }
    return text;
}

// The digits of a and its first "." with up to places characters after it, padded with zeros.
ValueText FixDecimals(const ValueText& a, int places) {
    // "$1,234.5" with 2 places gives "1234.50": the "$" and the comma are skipped, one character
    // follows the point, and one zero is added. "7" gives "7.00".
    ValueText result;
    const bool data = a.HasData();
    const int length = a.GetLength();
    int copied = 0;
    bool hasPoint = false;
    for (int i = 0; i < length;) {
        char c = a.text.GetAt(i);
        if (c >= '0' && c <= '9') {
            result.Append(a.Mid(i, 1));
            ++i;
        } else if (c == '.') {
            // With no places wanted the point itself is left out and the rest is cut, so "7.9"
            // becomes "7".
            if (places <= 0)
                break;
            result.Append(a.Mid(i, 1));
            hasPoint = true;
            ++i;
            // After the point whole characters are copied, whatever they are, and counted one by
            // one; a multi-byte character is not split.
            for (; copied < places && i < length; ++copied) {
                int n = Utf8Length(a.text, i);
                result.Append(a.Mid(i, n));
                i += n;
            }
            break;
        } else {
            ++i;
        }
    }
    if (places > 0 && copied < places) {
        // Padding needs a point of its own when none was copied, and a leading zero when nothing
        // was: a text without digits or point gives "0.00" for 2 places.
        CString padding = result.GetLength() == 0 ? "0." : hasPoint ? "" : ".";
        padding += CString('0', places - copied);
        result.Append(Marked(padding, data));
    }
    return result;
}

// a as it is when the result would be longer than maxLength.
ValueText ReplaceAll(const ValueText& a, const ValueText& find, const ValueText& replacement,
                     long long maxLength, bool& tooLong) {
    // An empty search text leaves a unchanged; the search loops below could not move past a match
    // of length zero.
    if (find.GetLength() == 0)
        return a;
    // The matches are counted first, so the final length is known before anything is built:
    // "a,b,c" with ", " for "," has 5 + 2 * (2 - 1) = 7 bytes.
    long long count = 0;
    for (int at = a.text.Find(find.text); at >= 0; at = a.text.Find(find.text, at + find.GetLength()))
        ++count;
    if (a.GetLength() + count * (replacement.GetLength() - find.GetLength()) > maxLength) {
        tooLong = true;
        return a;
    }
    ValueText result;
    int from = 0;
    // The search resumes behind the match in a, not in the result, so a replacement that contains
    // the search text is not replaced again and the loop ends.
    for (int at = a.text.Find(find.text); at >= 0; at = a.text.Find(find.text, from)) {
        result.Append(a.Mid(from, at - from)).Append(replacement);
        from = at + find.GetLength();
    }
    return result.Append(a.Mid(from));
}

// When the length stays equal, the marks are carried over byte by byte. If it changes they no
// longer line up, and the whole result counts as data as soon as any part of a did.
ValueText ChangeCase(const ValueText& a, bool upper) {
    CString changed = a.text;
    upper ? changed.MakeUpper() : changed.MakeLower();
    // Latin-1 letters keep their byte length in either case; the marks stay where they were.
    if (changed.GetLength() != a.GetLength())
        return Marked(changed, a.HasData());
    ValueText result = a;
    result.text = changed;
    return result;
}

// A text with fewer characters than asked for comes back whole: 2 characters of "2024" are "24",
// and of "7" just "7".
CString RightChars(const CString& text, int count) {
    return text.Mid(ByteOfChar(text, std::max(CharCount(text) - count, 0)));
}

// Reads three words separated by single blanks, the day first or the month first. "05 MAR 2024"
// gives "05/03/2024" in form 2, "050324" in form 3, "03/05/24" in form 4, "20240305" in form 5 and
// "2024-03-05" in any other. Missing words stay empty and their separators remain.
CString RearrangeDate(const CString& a, int form, bool monthFirst) {
    if (a.IsEmpty())
        return CString();
    CString words[3];
    // The added blank ends the last word, so the loop needs no special case for it.
    CString text = a + " ";
    int start = 0;
    for (int w = 0; w < 3; ++w) {
        int blank = text.Find(' ', start);
        if (blank < 0)
            break;
        words[w] = text.Mid(start, blank - start);
        words[w].Trim();
        start = blank + 1;
    }
    CString day = monthFirst ? words[1] : words[0];
    CString month = monthFirst ? words[0] : words[1];
    const CString& year = words[2];
    // An empty word would match at the start of the list and read as January.
    if (!month.IsEmpty()) {
        CString upper = month;
        upper.MakeUpper();
        // A month that is not part of the list, such as "03", is kept as written.
        int at = CString(kMonths).Find(upper);
        if (at >= 0)
            month.Format("%02d", at / 3 + 1);
    }
    CString result;
    switch (form) {
    case 2:
        result.Format("%s/%s/%s", day, month, year);
        break;
    case 3:
        result.Format("%s%s%s", day, month, RightChars(year, 2));
        break;
    case 4:
        result.Format("%s/%s/%s", month, day, RightChars(year, 2));
        break;
    case 5:
        result.Format("%s%s%s", year, month, day);
        break;
    default:
        result.Format("%s-%s-%s", year, month, day);
        break;
    }
    return result;
}

// Tells Run whether to go on after a step and where the caller's number comes from.
enum class StepEnd {
    Unchanged,       // malformed arguments: the text stays as it is
    Final,           // the result is complete; value is read from it
    Again,           // the result goes through the evaluation again; value is read from the end result
    ArithmeticAgain, // as Again, but value is the computed number
};

// One object serves one whole evaluation. Nested runs for arguments share its counters and its
// limit, so the limits hold for the total and not for each argument separately.
class Evaluation {
public:
    // The length is widened to long long before it is multiplied, so a long text cannot overflow
    // int here.
    Evaluation(const ValueTokenContext& context, double& value, int textLength)
        : m_context(context), m_value(value),
          m_maxText(kTextAllowance + kTextGrowth * static_cast<long long>(textLength)),
          m_maxWork(kWorkPerTextByte * m_maxText) {}

    // The figures are handed over on destruction, which covers each way out of Run. The reason for
    // a stop is a pointer to a string literal or null.
    ~Evaluation() {
        if (ValueTokenWork* work = m_context.work) {
            work->bytesHandled = m_work;
            work->peakBytesHeld = m_peakHeld;
            work->steps = m_steps;
            work->limit = m_limit;
        }
    }

    // Rewrites the leftmost token until nothing is left to do. "2[+]3[*]4" becomes "5[*]4" and
    // then "20": strictly from left to right, with no precedence of operators. A token passed in
    // is used for the first step; after that the text is searched again. A text without tokens
    // comes back as it is and leaves m_value untouched.
    ValueText Run(ValueText text, ValueToken token) {
        Held held(*this, text.GetLength());
        bool valueFromText = false;
        for (;;) {
            if (!token.Found())
                token = FindValueToken(text.text);
            // The limit is tested on each round because a nested run may have set it during the
            // last step; the runs around it then stop as well.
            if (!token.Found() || m_limit)
                break;
            if (text.GetLength() > m_maxText) {
                m_limit = "the text grew too long";
                break;
            }
            // A step is charged with the full length of its text, since it searches and copies
            // about that much.
            m_work += text.GetLength();
            if (++m_steps > kMaxSteps || m_work > m_maxWork) {
                m_limit = "it took too many steps";
                break;
            }
            ValueText next;
            StepEnd end = Step(text, token, next);
            if (end == StepEnd::Unchanged)
                break;
            // Once a step has produced text, the number is read from the final text, even if
            // arithmetic follows. After arithmetic alone the computed value stands: "1[/]3" prints
            // "0.333333" while m_value keeps the full precision.
            valueFromText = valueFromText || end != StepEnd::ArithmeticAgain;
            text = std::move(next);
            held.Set(text.GetLength());
            if (end == StepEnd::Final)
                break;
            // The old position means nothing in the rewritten text, so the next round has to
            // search.
            token = ValueToken();
        }
        if (valueFromText)
            m_value = AfxAtof(text.text);
        return text;
    }

private:
    // The bytes of text a run holds while it lasts, counted for the peak.
    class Held {
    public:
        Held(Evaluation& evaluation, long long bytes) : m_evaluation(evaluation) { Set(bytes); }
        ~Held() { Set(0); }
        // Adds just the change since the last call, so nested holders add up in m_held and the
        // destructor's Set(0) takes out exactly what this one had put in.
        void Set(long long bytes) {
            m_evaluation.m_held += bytes - m_bytes;
            m_bytes = bytes;
            m_evaluation.m_peakHeld = std::max(m_evaluation.m_peakHeld, m_evaluation.m_held);
        }

    private:
        Evaluation& m_evaluation;
        long long m_bytes = 0;
    };

    // Evaluates an argument on its own before the step uses it. The nested run may overwrite
    // m_value; the steps that call this end in Again or Final, so the outer run sets it anew from
    // its own text.
    ValueText Argument(const ValueText& arg) {
        // At the limit the argument is returned unevaluated, and m_limit ends the runs around it.
        if (m_depth >= kMaxDepth) {
            m_limit = "its arguments are nested too deep";
            return arg;
        }
        ++m_depth;
        ValueText result = Run(arg, ValueToken());
        --m_depth;
        return result;
    }

    StepEnd Step(const ValueText& text, ValueToken token, ValueText& out) {
        ValueText left = TrimmedPart(text, 0, token.position);
        // The 3 is the width of a token, "[", one character and "]".
        ValueText right = TrimmedPart(text, token.position + 3, text.GetLength() - token.position - 3);

        bool money = false;
        const CString& symbol = m_context.currencySymbol;
        // A currency symbol is recognised if it is exactly one character, of any byte length. It
        // is then cut from both sides so the numbers can be read, and one side having it is enough
        // to print the result as money: "$5[+]3" with two decimals gives "$8.00".
        if (!symbol.IsEmpty() && Utf8Length(symbol, 0) == symbol.GetLength()) {
            bool leftHas = StartsWith(left.text, symbol);
            bool rightHas = StartsWith(right.text, symbol);
            money = leftHas || rightHas;
            if (leftHas)
                left = left.Mid(symbol.GetLength());
            if (rightHas)
                right = right.Mid(symbol.GetLength());
        }

        // Comes after the symbol is cut, so a marker directly behind the symbol still starts a
        // query. The statement is the whole rest of that side, and its answer replaces the operand
        // before the token is applied.
        if (StartsWithQueryMarker(left))
            left = RunEmbeddedQuery(left.Mid(3), true, m_context);
        if (StartsWithQueryMarker(right))
            right = RunEmbeddedQuery(right.Mid(3), false, m_context);

        switch (kValueTokenChars[token.kind]) {
        case '+':
        case '-':
        case '*':
        case '/':
            return Arithmetic(kValueTokenChars[token.kind], left, right, money, out);
        case '<':
        case '>':
        case '=':
            return Compare(kValueTokenChars[token.kind], left, right, out);
        case 'U':
        case 'l':
            // What stands to the right of the token is dropped, and the changed text ends the
            // evaluation.
            out = ChangeCase(left, kValueTokenChars[token.kind] == 'U');
            return StepEnd::Final;
        case '$':
            return Substring(left, right, out);
        case '.':
        case 'r':
            return Decimals(kValueTokenChars[token.kind] == 'r', left, right, out);
        case '#': {
            ValueText args;
            if (!ArgumentsOf(right, args))
                return StepEnd::Unchanged;
            // "a-b[#][-][_]" becomes "a_b". A one-character argument such as "[-]" can look like a
            // token itself, but the operator is further left and takes its arguments out before
            // the text is searched again. What follows them is appended for later steps.
            ValueText find = Argument(ExtractBracketedArg(args, false));
            ValueText replacement = Argument(ExtractBracketedArg(args, false));
            bool tooLong = false;
            out = ReplaceAll(left, find, replacement, m_maxText, tooLong).Append(args);
            if (tooLong)
                m_limit = "the text grew too long";
            return StepEnd::Again;
        }
        case '?': {
            int open = right.text.Find('[');
            if (open < 0)
                return StepEnd::Unchanged;
            // The text searched for is used as written, without evaluation: "abc[?]b[yes][no]"
            // gives "yes".
            CString needle = right.text.Left(open);
            ValueText args = right.Mid(open);
            ValueText thenArg = ExtractBracketedArg(args, false);
            ValueText elseArg = ExtractBracketedArg(args, false);
            // The argument not chosen is never evaluated, so a query in it does not run. Compare
            // differs in this.
            out = Argument(left.text.Find(needle) >= 0 ? thenArg : elseArg).Append(args);
            return StepEnd::Again;
        }
        case 'D':
            out = Marked(RearrangeDate(left.text, AfxAtoi(right.text), m_context.monthFirst), left.HasData());
            return StepEnd::Final;
        case 'I':
            // The name is looked for in the whole list of countries, several times.
            m_work += CountryNameList().GetLength();
            // The code is followed by the rest of the right side, so further tokens can work on
            // it. An unknown name stays in place of a code.
            out = Marked(CountryNameToCode(left.text), left.HasData()).Append(right);
            return StepEnd::Again;
        }
        return StepEnd::Unchanged;
    }

    // The bracketed arguments after the ignored text up to the first "["; false without one.
    static bool ArgumentsOf(const ValueText& right, ValueText& args) {
        int open = right.text.Find('[');
        if (open < 0)
            return false;
        args = right.Mid(open);
        return true;
    }

    // Uses the right side up to its next token and puts the remainder behind the result, which
    // gives the left-to-right order of a chain: for "3[*]4" the operand is "3" and the rest
    // "[*]4".
    StepEnd Arithmetic(char op, const ValueText& left, const ValueText& right, bool money, ValueText& out) {
        ValueToken next = FindValueToken(right.text);
        ValueText b = next.Found() ? right.Mid(0, next.position) : right;
        ValueText rest = next.Found() ? right.Mid(next.position) : ValueText();
        double a = AfxAtof(left.text);
        double n = AfxAtof(b.text);
        switch (op) {
        case '+':
            m_value = a + n;
            break;
        case '-':
            m_value = a - n;
            break;
        case '*':
            m_value = a * n;
            break;
        default:
            // For a zero divisor m_value keeps the number it already held, and that number is
            // printed.
            if (n != 0)
                m_value = a / n;
            break;
        }
        // One operand from data is enough to mark the whole result as data; the rest keeps its own
        // marks.
        out = Marked(FormatNumber(m_value, money, m_context), left.HasData() || b.HasData()).Append(rest);
        return StepEnd::ArithmeticAgain;
    }

    StepEnd Compare(char op, const ValueText& left, const ValueText& right, ValueText& out) {
        int open = right.text.Find('[');
        if (open < 0)
            return StepEnd::Unchanged;
        // b keeps the blanks before its bracket: "5 " is no number and differs from "5".
        CString b = right.text.Left(open);
        ValueText args = right.Mid(open);
        ValueText thenArg = ExtractBracketedArg(args, false);
        // The second argument reaches to the last "]" of the text, so it can hold a further
        // comparison: in "1[=]2[a][3[=]3[b][c]]" it is "3[=]3[b][c]", which gives "b". Nothing
        // behind that bracket survives.
        ValueText elseArg = ExtractBracketedArg(args, true);
        // Both arguments are evaluated before the choice, so queries in either of them run.
        ValueText thenText = Argument(thenArg);
        ValueText elseText = Argument(elseArg);
        int order;
        // Both sides must read as numbers to be compared as such: 5 is less than 10, while as
        // texts "5" sorts after "10".
        if (IsNumberOperand(left.text) && IsNumberOperand(b)) {
            double x = AfxAtof(left.text), y = AfxAtof(b);
            order = x < y ? -1 : x > y ? 1 : 0;
        } else {
            order = left.text.Compare(b);
        }
        bool holds = op == '=' ? order == 0 : op == '>' ? order > 0 : order < 0;
        out = holds ? thenText : elseText;
        return StepEnd::Final;
    }

    // Cuts by characters counted from 1: "abcdef[$][2][3]" takes the bytes from 1 up to 4 and
    // gives "bcd". A start behind the last character or a length of zero or less gives an empty
    // cut; what follows the arguments is kept.
    StepEnd Substring(const ValueText& left, const ValueText& right, ValueText& out) {
        ValueText args;
        if (!ArgumentsOf(right, args))
            return StepEnd::Unchanged;
        ValueText startArg = Argument(ExtractBracketedArg(args, false));
        ValueText lengthArg = Argument(ExtractBracketedArg(args, false));
        int start = AfxAtoi(startArg.text);
        ValueText cut;
        if (CharCount(left.text) >= start) {
            int length;
            // "!" and a text ask for the length up to where that text first occurs:
            // "key=val[$][1][!=]" finds "=" at 3 and gives "key". A text that does not occur gives
            // length 0.
            if (lengthArg.GetLength() > 1 && lengthArg.text.GetAt(0) == '!') {
                int at = left.text.Find(lengthArg.text.Mid(1));
                length = at < 0 ? 0 : CharOfByte(left.text, at);
            } else {
                length = AfxAtoi(lengthArg.text);
            }
            start = std::max(start, 1);
            if (length > 0) {
                int first = ByteOfChar(left.text, start - 1);
                // The length is capped so that start - 1 + length cannot overflow int: at the cap
                // the sum is INT_MAX - 1.
                int last = ByteOfChar(left.text, start - 1 + std::min(length, INT_MAX - start));
                cut = left.Mid(first, last - first);
            }
        }
        out = cut.Append(args);
        return StepEnd::Again;
    }

    StepEnd Decimals(bool round, const ValueText& left, const ValueText& right, ValueText& out) {
        int places = std::min(AfxAtoi(right.text), kMaxDecimalPlaces);
        // The run of digits and points is consumed as the argument, and the rest, such as "[+]1"
        // in "2[+]1", stays for the next step.
        CString number = right.text.SpanIncluding("0123456789.");
        ValueText rest = right.Mid(number.GetLength());
        if (round) {
            places = std::max(places, 0);
            // One place more than wanted is kept, so RoundNumberText has a digit to decide by. The
            // other branch just cuts: "2.349[.]2" gives "2.34".
            ValueText fixed = FixDecimals(left, places + 1);
            CString text = fixed.text;
            RoundNumberText(text, places);
            out = Marked(text, fixed.HasData());
        } else {
            out = FixDecimals(left, places);
        }
        out.Append(rest);
        return StepEnd::Again;
    }

    // Context and value are held by reference and must outlive the object, since the destructor
    // still reads the context.
    const ValueTokenContext& m_context;
    double& m_value;
    // Must stay declared before m_maxWork, whose initial value is computed from it; members are
    // initialised in the order of declaration.
    const long long m_maxText;
    const long long m_maxWork;
    int m_steps = 0;
    long long m_work = 0;
    long long m_held = 0;
    long long m_peakHeld = 0;
    int m_depth = 0;
    // Null until a limit is reached; from then on no run takes another step.
    const char* m_limit = nullptr;
};

// Takes the first bracketed argument off the front of text and returns its inside. plain must hold
// the same characters as text; it is a separate copy for searching, which lets one body serve both
// string types. If anything but blanks precedes the "[", the result is empty and text stays as it
// was.
template <class Text> Text TakeBracketedArg(Text& text, bool useLastBracket, const CString& plain) {
    int skip = 0;
    while (skip < plain.GetLength() && plain.GetAt(skip) == ' ')
        ++skip;
    if (skip >= plain.GetLength() || plain.GetAt(skip) != '[')
        return Text();
    int close = -1;
    if (useLastBracket) {
        close = plain.ReverseFind(']');
        if (close < skip)
            return Text();
    } else {
        // Counts nested brackets to find the matching one: "[a[b]c][d]" returns "a[b]c" and leaves
        // "[d]".
        int depth = 0;
        for (int i = skip; i < plain.GetLength() && close < 0; ++i) {
            char c = plain.GetAt(i);
            if (c == '[')
                ++depth;
            else if (c == ']' && --depth == 0)
                close = i;
        }
        if (close < 0)
            close = plain.GetLength() - 1;
    }
    Text result = text.Mid(skip + 1, std::max(close - skip - 1, 0));
    text = text.Mid(close + 1);
    return result;
}

// Arguments carry brackets of their own written as these two names.
void DecodeBrackets(CString& text) {
    text.Replace("{{LEFT_SQR_BR}}", "[");
    text.Replace("{{RIGHT_SQR_BR}}", "]");
}

void DecodeBrackets(ValueText& text) {
    // Without "{{" there is nothing to decode, which spares the copy byte by byte.
    if (text.text.Find("{{") < 0)
        return;
    ValueText result;
    for (int i = 0; i < text.GetLength();) {
        CString rest = text.text.Mid(i);
        if (StartsWith(rest, "{{LEFT_SQR_BR}}")) {
            // The new bracket inherits the origin of the first byte of the name it replaces, and
            // the step forward is the length of that name, 15 or 16 bytes.
            result.Append(Marked("[", text.IsData(i)));
            i += 15;
        } else if (StartsWith(rest, "{{RIGHT_SQR_BR}}")) {
            result.Append(Marked("]", text.IsData(i)));
            i += 16;
        } else {
            result.Append(text.Mid(i, 1));
            ++i;
        }
    }
    text = std::move(result);
}

// Two parallel lists with rows of fixed width: row r has its code at byte 4 * r and its bracketed
// name at 39 * r. "Albania" is row 5, so its name starts at 195, and 195 / 39 * 4 = 20 is where
// "al" stands.
struct CountryLists {
    CString codes;
    CString names;
    CountryLists() {
        for (const CountryRow& row : kCountryTable) {
            CString code = row.code;
            codes += code + CString(' ', kCountryCodeWidth - code.GetLength());
            CString name = row.name;
            name += CString(' ', kCountryNameWidth - name.GetLength());
            // The search key is lowered too, so the lookup ignores case.
            name.MakeLower();
            names += "[" + name + "]";
        }
    }
};

const CountryLists& GetCountryLists() {
    // Built on the first call and constant afterwards; C++ runs this initialisation once even if
    // several threads arrive together.
    static const CountryLists lists;
    return lists;
}

} // namespace

// Plain text counts as the user's template, one '0' for each byte. fromData must stay as long as
// text, because positions in one are used in the other.
ValueText::ValueText(const CString& templateText)
    : text(templateText), fromData(static_cast<size_t>(templateText.GetLength()), '0') {}

ValueText ValueText::Data(const CString& value) {
    ValueText result(value);
    std::fill(result.fromData.begin(), result.fromData.end(), '1');
    return result;
}

ValueText& ValueText::AppendTemplate(const CString& part) {
    return Append(ValueText(part));
}

ValueText& ValueText::AppendData(const CString& part) {
    return Append(Data(part));
}

// Text and marks grow together, which keeps them aligned.
ValueText& ValueText::Append(const ValueText& part) {
    text += part.text;
    fromData += part.fromData;
    return *this;
}

ValueText ValueText::Mid(int first, int count) const {
    // Both ends are clamped, so a range outside the text gives a shorter or empty part, and substr
    // on the marks does not throw.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    ValueText result;
    result.text = text.Mid(first, count);
    result.fromData = fromData.substr(static_cast<size_t>(first), static_cast<size_t>(count));
    return result;
}

// Returns the leftmost token. A bracketed character that is not in kValueTokenChars is passed over
// as ordinary text.
ValueToken FindValueToken(const CString& text) {
    const int length = text.GetLength();
    for (int i = 0; i + 2 < length; ++i) {
        if (text.GetAt(i) != '[' || text.GetAt(i + 2) != ']')
            continue;
        char c = text.GetAt(i + 1);
        // strchr also finds the terminating zero, so a zero byte between brackets must be kept
        // away from it.
        const char* at = c ? std::strchr(kValueTokenChars, c) : nullptr;
        if (at)
            return ValueToken{static_cast<int>(at - kValueTokenChars), i};
    }
    return ValueToken();
}

long ParseFormatToken(const CString& text) {
    SetErrorStep(-189);
    ValueToken token = FindValueToken(text);
    if (!token.Found())
        return 0;
    // The kind is one bit from bit 11 upwards and the position sits below it: kind 1 at position 3
    // is 4096 + 3 = 4099. A position too large for its bits is capped, which EvaluateValueToken
    // detects by comparing with the text. 0 stands for no token.
    return (2048L << token.kind) | std::min<long>(token.position, kTokenPositionMask);
}

ValueToken DecodeTokenCode(long code) {
    long kinds = code >> 11;
    for (int kind = 0; kinds != 0 && kind < static_cast<int>(std::strlen(kValueTokenChars)); ++kind) {
        // Exactly one kind bit must be set: 4099 >> 11 is 2, which gives kind 1, while a code with
        // two kind bits matches nothing and decodes as no token.
        if (kinds == (1L << kind))
            return ValueToken{kind, static_cast<int>(code & kTokenPositionMask)};
    }
    return ValueToken();
}

// value is written if a step is carried out, so for a text without tokens the caller's number
// remains.
CString EvaluateValueText(const ValueText& text, const ValueTokenContext& context, double& value) {
    return Evaluation(context, value, text.GetLength()).Run(text, ValueToken()).text;
}

CString EvaluateValueToken(const ValueText& text, ValueToken token, const ValueTokenContext& context,
                           double& value) {
    // A position past the code's 11 bits, or a code that does not belong to this text.
    const CString& s = text.text;
    // The token is checked against the text and dropped when it does not fit, after which Run
    // searches for the leftmost one itself.
    if (!token.Found() || token.position + 2 >= s.GetLength() || s.GetAt(token.position) != '[' ||
        s.GetAt(token.position + 1) != kValueTokenChars[token.kind] || s.GetAt(token.position + 2) != ']')
        token = ValueToken();
    return Evaluation(context, value, text.GetLength()).Run(text, token).text;
}

CString ExtractBracketedArg(CString& text, bool useLastBracket) {
    // The characters are copied first because the call shortens text while it still reads them.
    CString plain = text;
    CString result = TakeBracketedArg(text, useLastBracket, plain);
    DecodeBrackets(result);
    return result;
}

ValueText ExtractBracketedArg(ValueText& text, bool useLastBracket) {
    CString plain = text.text;
    ValueText result = TakeBracketedArg(text, useLastBracket, plain);
    DecodeBrackets(result);
    return result;
}

CString CountryNameToCode(const CString& name) {
    SetErrorStep(-11);
    // A blank name would match the padding of every short name in the list.
    if (CString(name).Trim().IsEmpty())
        return name;
    const CountryLists& lists = GetCountryLists();
    // The key is padded to the width of a row, so that with the brackets around it a short name
    // cannot match inside a longer one.
    CString key = CutText(name + CString(' ', kCountryNameWidth), kCountryNameWidth);
    key.MakeLower();
    int at = lists.names.Find("[" + key + "]");
    if (at < 0)
        at = lists.names.Find(key);
    // Drops one byte at a time from the end and takes the first fit, so the longest match wins.
    // "United States of America" fits once it is cut to "united states ", which gives "US". Below
    // 10 bytes the search stops, as such short pieces would fit too many names.
    for (int length = kCountryNameWidth - 1; at < 0 && length >= 10; --length)
        at = lists.names.Find(CutText(key, length));
    if (at < 0)
        return name;
    // The match may start inside a name; the integer division turns any byte of a row into the
    // row's number.
    CString code = lists.codes.Mid(at / kCountryRowWidth * kCountryCodeWidth, kCountryCodeWidth);
    code.TrimRight(' ');
    code.MakeUpper();
    return code;
}

// The view refers to the static table, so it stays valid for the whole run of the program.
std::span<const CountryRow> CountryTable() {
    return kCountryTable;
}

const CString& CountryCodeList() {
    return GetCountryLists().codes;
}

const CString& CountryNameList() {
    return GetCountryLists().names;
}
