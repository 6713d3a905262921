/*
 * Google Test cases that pin down how the MFC-style strings, collections, exceptions, dates and
 * number parsing behave at their edges. Most tests are tables: each row holds an input and the
 * expected result, and a loop runs the rows through the same checks and prints the input on
 * failure. Results that depend on the time zone, the numeric locale or the current clock rest on
 * process-wide state, so those tests set it themselves and put it back before they end. Expected
 * texts and lengths count UTF-8 bytes, so the source has to stay UTF-8.
 */
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/Exceptions.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Turns a numeric result into text so that it fits the one expected column of StringCase. A count
// can then be joined with the edited string: Replace returning 2 and leaving "a/b/c" is checked as
// "2a/b/c".
CString Num(long long n) {
    CString s;
    s.Format("%lld", n);
    return s;
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The value is copied into m_old before setenv, because the pointer from getenv may stop
        // being valid once the environment changes.
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_hadOld = true;
        }
        setenv("TZ", tz, 1);
        // tzset makes the C library read TZ again; without it, local time conversions could go on
        // using the previous zone.
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    // Tells an unset TZ from an empty one. The two can select different zones, so the destructor
    // removes the variable if it was not there before instead of setting it to "".
    bool m_hadOld = false;
};

// One table row. op gets a string it may edit and returns the text to compare, so a row can check
// a return value, the edited string, or both joined together.
struct StringCase {
    const char* what;
    const char* input;
    std::function<CString(CString&)> op;
    const char* expected;
};

// Out-of-range positions and counts are mostly clamped, not rejected: Delete(-2, 2) on "abcdef"
// starts at 0 and still removes two bytes, leaving "cdef". Replace goes left to right and does not
// look again at what it inserted, so "aa" to "a" in "aaaa" gives 2 replacements and "aa". Compare
// treats bytes as unsigned: "é" starts with 0xC3, above 'z' at 0x7A, and signed bytes would turn
// that result round.
TEST(AfxString, OperationsFollowMfc) {
    const std::vector<StringCase> cases = {
        {"length counts UTF-8 bytes", "aé€", [](CString& s) { return Num(s.GetLength()); }, "6"},
        {"ctor with length", "", [](CString&) { return CString("abcdef", 3); }, "abc"},
        {"ctor from nullptr", "", [](CString&) { return CString(static_cast<const char*>(nullptr)); }, ""},
        {"ctor repeats a char", "", [](CString&) { return CString('x', 3); }, "xxx"},
        {"GetAt at length is the terminator", "ab", [](CString& s) { return Num(s.GetAt(2)); }, "0"},
        {"SetAt", "abc",
         [](CString& s) {
             s.SetAt(1, 'X');
             return s;
         },
         "aXc"},
        {"index with size_t", "abc", [](CString& s) { return CString(s[size_t{2}]); }, "c"},
        {"concatenation combos", "b",
         [](CString& s) { return "a" + s + 'c' + CString("d") + "e" + std::string("f"); }, "abcdef"},
        {"char before string", "b", [](CString& s) { return 'a' + s; }, "ab"},
        {"append to itself", "ab",
         [](CString& s) {
             // The first append gives "abab", the second "abababab". In both the source lies in
             // the string that is growing, so the append has to cope with its own buffer being
             // moved or overwritten.
             s += s;
             s += s.GetString();
             return s;
         },
         "abababab"},
        {"Compare orders bytes unsigned", "é", [](CString& s) { return Num(s.Compare("z")); }, "1"},
        {"Compare equal", "abc", [](CString& s) { return Num(s.Compare("abc")); }, "0"},
        {"Compare shorter first", "ab", [](CString& s) { return Num(s.Compare("abc")); }, "-1"},
        {"relational operators", "abc",
         [](CString& s) {
             const CString t = "abd";
             // Each operator has its own bit, so a wrong total tells which one failed. The first
             // seven comparisons hold and add up to 1+2+4+8+16+32+64 = 127; s > t is false and
             // must not add 128. A result of 125, for example, means that <= failed.
             return Num((s < t) + 2 * (s <= "abc") + 4 * ("abd" > s) + 8 * (t >= s) + 16 * (s != t) +
                        32 * (s == "abc") + 64 * ("abc" == s) + 128 * (s > t));
         },
         "127"},
        {"Find char", "abcabc", [](CString& s) { return Num(s.Find('c')); }, "2"},
        {"Find char from start", "abcabc", [](CString& s) { return Num(s.Find('a', 1)); }, "3"},
        {"Find char missing", "abc", [](CString& s) { return Num(s.Find('z')); }, "-1"},
        {"Find char start at length", "abc", [](CString& s) { return Num(s.Find('c', 3)); }, "-1"},
        {"Find char negative start", "abc", [](CString& s) { return Num(s.Find('a', -1)); }, "-1"},
        {"Find text from start", "abcabc", [](CString& s) { return Num(s.Find("bc", 2)); }, "4"},
        {"Find text past end", "abc", [](CString& s) { return Num(s.Find("a", 4)); }, "-1"},
        {"Find empty text", "abc", [](CString& s) { return Num(s.Find("", 1)); }, "1"},
        {"ReverseFind", "a.b.c", [](CString& s) { return Num(s.ReverseFind('.')); }, "3"},
        {"ReverseFind missing", "abc", [](CString& s) { return Num(s.ReverseFind('.')); }, "-1"},
        {"FindOneOf", "abc;d,e", [](CString& s) { return Num(s.FindOneOf(",;")); }, "3"},
        {"FindOneOf none", "abc", [](CString& s) { return Num(s.FindOneOf(",;")); }, "-1"},
        {"Left clamps", "abc", [](CString& s) { return s.Left(5) + "|" + s.Left(-1) + "|" + s.Left(2); },
         "abc||ab"},
        {"Right clamps", "abc", [](CString& s) { return s.Right(5) + "|" + s.Right(-1) + "|" + s.Right(2); },
         "abc||bc"},
        {"Mid from first", "abcdef", [](CString& s) { return s.Mid(2) + "|" + s.Mid(-3) + "|" + s.Mid(9); },
         "cdef|abcdef|"},
        {"Mid with count", "abcdef",
         [](CString& s) { return s.Mid(1, 2) + "|" + s.Mid(-1, 2) + "|" + s.Mid(4, 9) + "|" + s.Mid(1, -1); },
         "bc|ab|ef|"},
        {"Trim whitespace", " \t\r\n\v\fab c\f\v\n\r\t ", [](CString& s) { return s.Trim(); }, "ab c"},
        {"TrimLeft only", "  ab  ", [](CString& s) { return s.TrimLeft() + "|"; }, "ab  |"},
        {"TrimRight only", "  ab  ", [](CString& s) { return s.TrimRight() + "|"; }, "  ab|"},
        {"Trim char", "xxaxbxx", [](CString& s) { return s.Trim('x'); }, "axb"},
        {"Trim set", "-+a+b-+", [](CString& s) { return s.Trim("+-"); }, "a+b"},
        {"Trim all", "   ", [](CString& s) { return s.Trim() + "|"; }, "|"},
        {"Replace char", "a.b.c", [](CString& s) { return Num(s.Replace('.', '/')) + s; }, "2a/b/c"},
        {"Replace does not rescan", "aXa", [](CString& s) { return Num(s.Replace("a", "aa")) + s; },
         "2aaXaa"},
        {"Replace left to right", "aaaa", [](CString& s) { return Num(s.Replace("aa", "a")) + s; }, "2aa"},
        {"Replace overlap", "aaa", [](CString& s) { return Num(s.Replace("aa", "b")) + s; }, "1ba"},
        {"Replace with nothing", "a--b--", [](CString& s) { return Num(s.Replace("--", nullptr)) + s; },
         "2ab"},
        {"Replace empty old", "abc", [](CString& s) { return Num(s.Replace("", "x")) + s; }, "0abc"},
        {"Remove", "a-b--c", [](CString& s) { return Num(s.Remove('-')) + s; }, "3abc"},
        {"Insert clamps low", "bc", [](CString& s) { return Num(s.Insert(-5, 'a')) + s; }, "3abc"},
        {"Insert clamps high", "ab", [](CString& s) { return Num(s.Insert(99, "cd")) + s; }, "4abcd"},
        {"Insert middle", "ad", [](CString& s) { return Num(s.Insert(1, "bc")) + s; }, "4abcd"},
        {"Delete one", "abc", [](CString& s) { return Num(s.Delete(1)) + s; }, "2ac"},
        {"Delete clamps count", "abcdef", [](CString& s) { return Num(s.Delete(4, 10)) + s; }, "4abcd"},
        {"Delete negative index", "abcdef", [](CString& s) { return Num(s.Delete(-2, 2)) + s; }, "4cdef"},
        {"Delete past end", "abc", [](CString& s) { return Num(s.Delete(5, 1)) + s; }, "3abc"},
        {"MakeUpper ASCII", "abC1-z", [](CString& s) { return s.MakeUpper(); }, "ABC1-Z"},
        {"MakeLower ASCII", "ABc1-Z", [](CString& s) { return s.MakeLower(); }, "abc1-z"},
        {"MakeReverse", "abc", [](CString& s) { return s.MakeReverse(); }, "cba"},
        {"SpanIncluding", "123abc", [](CString& s) { return s.SpanIncluding("0123456789"); }, "123"},
        {"SpanIncluding none", "abc", [](CString& s) { return s.SpanIncluding("0123456789") + "|"; }, "|"},
        {"SpanExcluding", "key=value", [](CString& s) { return s.SpanExcluding("=;"); }, "key"},
        {"SpanExcluding all", "key", [](CString& s) { return s.SpanExcluding("=;"); }, "key"},
        {"GetBuffer and ReleaseBuffer", "old",
         [](CString& s) {
             std::strcpy(s.GetBuffer(10), "hi");
             // With no argument, the new length is taken from the terminator strcpy wrote, so it
             // is 2 although the buffer had room for 10.
             s.ReleaseBuffer();
             return Num(s.GetLength()) + s;
         },
         "2hi"},
        {"ReleaseBuffer with length", "",
         [](CString& s) {
             // memcpy writes no terminator, so the length is passed to ReleaseBuffer explicitly,
             // and 3 cuts the five bytes down to "abc".
             std::memcpy(s.GetBufferSetLength(5), "abcde", 5);
             s.ReleaseBuffer(3);
             return s;
         },
         "abc"},
        {"Empty", "abc",
         [](CString& s) {
             s.Empty();
             return Num(s.IsEmpty()) + s;
         },
         "1"},
    };
    for (const StringCase& c : cases) {
        // A new string for each row keeps in-place edits such as MakeUpper or Delete from reaching
        // the next one.
        CString s = c.input;
        EXPECT_EQ(c.op(s), c.expected) << c.what << " on \"" << c.input << "\"";
    }
}

// Reading and writing have different limits. For "ab", GetAt(2) may read the terminator, so 3 is
// the first index too high for it, while SetAt already refuses 2 because that would overwrite the
// terminator.
TEST(AfxString, BadIndexThrowsInvalidArg) {
    CString s = "ab";
    EXPECT_THROW(s.GetAt(3), CInvalidArgException);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(s.SetAt(2, 'x'), CInvalidArgException);
}

// CString and std::string objects go straight to %s without a cast or c_str(). Width still applies
// to them: %5s turns "ab" into three spaces and "ab".
TEST(AfxString, FormatTakesCStringAndStdStringArguments) {
    const CString name = "Müller";
    const std::string city = "Köln";
    CString s;
    s.Format("%s from %s, %d orders, %.2f, %c, %5s|", name, city, 42, 3.14159, 'x', CString("ab"));
    EXPECT_EQ(s, "Müller from Köln, 42 orders, 3.14, x,    ab|");

    s.Format("[%s]", s); // the old text is an argument of the new
    EXPECT_EQ(s, "[Müller from Köln, 42 orders, 3.14, x,    ab|]");

    // Without further arguments the text is still read as a format, so %% becomes a single percent
    // sign.
    s.Format("100%%");
    EXPECT_EQ(s, "100%");
    // Only the appended part is a format. The "100%" already in s is kept as it is, and its
    // percent sign is not read as a conversion.
    s.AppendFormat(" of %s", "all");
    EXPECT_EQ(s, "100% of all");

    const CString format = "%s-%03d";
    s.Format(format, name, 7);
    EXPECT_EQ(s, "Müller-007");
}

TEST(AfxString, FormatHasNoLengthLimit) {
    const CString big('x', 100000);
    CString s;
    s.Format("<%s>%s", big, big);
    // Two times 100000 plus the two angle brackets. A fixed-size formatting buffer would cut the
    // text short here.
    ASSERT_EQ(s.GetLength(), 200002);
    EXPECT_EQ(s.Left(3), "<xx");
    EXPECT_EQ(s.Right(2), "xx");
    s.AppendFormat("%08d", 5);
    // Eight digits from %08d after the last 'x' show that the append starts exactly at the old
    // end.
    EXPECT_EQ(s.Right(9), "x00000005");
}

// pos carries the whole state between calls: it is where the next search starts, and becomes -1
// when no token is left. Runs of delimiters count as one, so "a, b,,c" has no empty token, and an
// empty delimiter set yields the whole text once.
TEST(AfxString, TokenizeWalksTheTokens) {
    struct Case {
        const char* input;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {"  a, b,,c  ", ", ", {"a", "b", "c"}}, {"a;b", ";", {"a", "b"}}, {";;;", ";", {}}, {"", ";", {}},
        {"whole text", "", {"whole text"}},     {"x", ";", {"x"}},
    };
    for (const Case& c : cases) {
        const CString s = c.input;
        std::vector<std::string> tokens;
        int pos = 0;
        // The loop tests pos and not the token, since the last real token still comes back with
        // pos other than -1. Only the call after it sets -1 and returns an empty string, which
        // must not be stored.
        for (CString t = s.Tokenize(c.delimiters, pos); pos != -1; t = s.Tokenize(c.delimiters, pos)) {
            tokens.push_back(t.str());
            ASSERT_LT(tokens.size(), 10u) << c.input; // a stuck loop
        }
        EXPECT_EQ(tokens, c.tokens) << "\"" << c.input << "\" by \"" << c.delimiters << "\"";
    }

    int pos = 0;
    const CString s = "a,b";
    EXPECT_EQ(s.Tokenize(",", pos), "a");
    // The 'a' is at 0 and the comma at 1, so the next search starts at 2, just past the delimiter.
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(s.Tokenize(",", pos), "b");
    EXPECT_EQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

// Folding works on whole characters, not bytes. The signs × and ÷ lie 0x20 apart, just like the
// Latin-1 letter pairs, so a plain offset would wrongly turn one into the other. The mapping need
// not go back: ς becomes Σ in upper case but stays ς in lower case. A byte that is not valid UTF-8
// is kept, and folding goes on after it, so the x behind \xC3 still becomes X.
TEST(AfxString, LettersOfEveryScriptFoldCase) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"äöü àþ ÀÞ × ÷ straße", "ÄÖÜ ÀÞ ÀÞ × ÷ STRAßE", "äöü àþ àþ × ÷ straße"},
        {"łucja Łódź żółć", "ŁUCJA ŁÓDŹ ŻÓŁĆ", "łucja łódź żółć"},
        {"Иван Петров", "ИВАН ПЕТРОВ", "иван петров"},
        {"Νίκος ς", "ΝΊΚΟΣ Σ", "νίκος ς"},
        {"ÿ Ÿ", "Ÿ Ÿ", "ÿ ÿ"},
        // Their other case has another length in UTF-8: kept, so byte positions still hold.
        {"ı İ ß ſ K", "ı İ ß ſ K", "ı İ ß ſ K"},
        // Not letters, and bytes that are not UTF-8.
        {"€ 5 😀 \xC3 x \xFF", "€ 5 😀 \xC3 X \xFF", "€ 5 😀 \xC3 x \xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.text).MakeUpper(), c.upper) << c.text;
        EXPECT_EQ(CString(c.text).MakeLower(), c.lower) << c.text;
        EXPECT_EQ(CString(c.text).MakeUpper().GetLength(), CString(c.text).GetLength()) << c.text;
    }

    // Both sides mix the cases, so neither is already in folded form. The '_' check below depends
    // on the direction of folding: '_' is 0x5F, above 'A' (0x41) but below 'a' (0x61), so folding
    // to upper case would reverse it.
    EXPECT_EQ(CString("Ärger über Öl").CompareNoCase("äRGER ÜBER öL"), 0);
    EXPECT_EQ(CString("łucja").CompareNoCase("ŁUCJA"), 0);
    // In UTF-8 these are 0xC3 0x97 and 0xC3 0xB7, so the second byte decides and × sorts first.
    EXPECT_EQ(CString("×").CompareNoCase("÷"), -1); // not letters, so not folded together
    EXPECT_EQ(CString("a€").CompareNoCase("A€"), 0);
    // Folding goes to lower case, as _stricmp does: '_' sorts before letters.
    EXPECT_LT(CString("_").CompareNoCase("A"), 0);
    EXPECT_GT(CString("b").CompareNoCase("A"), 0);
}

// The limit counts bytes, and a character that does not fit completely is dropped. In "a€b" the
// euro sign takes bytes 1 to 3, so limits 2 and 3 both give "a" and only 4 gives "a€". A negative
// limit acts like 0. Stepping back over continuation bytes has to be bounded, or the row of five
// \x80 bytes would shrink to nothing instead of four.
TEST(AfxString, CutTextKeepsWholeCharacters) {
    struct Case {
        const char* input;
        int maxBytes;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"aé", 2, "a"},
        {"aé", 3, "aé"},
        {"a€b", 2, "a"},
        {"a€b", 3, "a"},
        {"a€b", 4, "a€"},
        {"\xF0\x9F\x98\x80z", 3, ""},
        {"\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98\x80"},
        // Not UTF-8: stray continuation bytes and Latin-1 bytes are cut like single bytes.
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
        {"\xE9t\xE9", 2, "\xE9t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutText(c.input, c.maxBytes), c.expected) << c.input << " to " << c.maxBytes;
}

// The keys are built in different ways but have equal text, so hash and equality must both go by
// content. The second line then finds the first entry and makes it 1 + 1 = 2.
TEST(AfxString, HashKeysUnorderedMaps) {
    std::unordered_map<CString, int> map;
    map[CString("a")] = 1;
    map[CString(std::string("a"))] += 1;
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map[CString("a")], 2);
}

TEST(AfxCollections, StringArrayEdges) {
    CStringArray a;
    EXPECT_EQ(a.Add("x"), 0);
    EXPECT_EQ(a.Add(CString("y")), 1);
    // The array holds two elements, so 2 and 3 are filled with empty strings, "z" lands at 4 and
    // the size becomes 5.
    a.InsertAt(4, "z"); // past the end grows the array
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[2], "");
    EXPECT_EQ(a.GetAt(4), "z");
    a.InsertAt(0, a[1], 2); // the element inserted is a copy taken before the move
    EXPECT_EQ(a[0], "y");
    EXPECT_EQ(a[1], "y");
    // Append returns the index of the first element added, which is the old size. As the array is
    // its own source, the seven elements must be counted before it grows, giving 14.
    EXPECT_EQ(a.Append(a), 7);
    EXPECT_EQ(a.GetSize(), 14);
    a.RemoveAt(2, 12);
    std::string joined;
    for (const CString& s : a)
        joined += s.str() + ",";
    EXPECT_EQ(joined, "y,y,");
    // Unlike CString::Delete, RemoveAt does not clamp: 1 + 2 reaches past the size of 2, so it
    // throws. The upper bound checked at the end shows that nothing was removed.
    EXPECT_THROW(a.RemoveAt(1, 2), CInvalidArgException);
    EXPECT_THROW(a.GetAt(2), CInvalidArgException);
    EXPECT_EQ(a.GetUpperBound(), 1);
}

// Covers replacing, looking up, removing while iterating, and copying. Lookup does not add a
// missing key but operator[] does, which is why "z" appears last in the expected order.
TEST(AfxCollections, MapIteratesInInsertionOrderAndSurvivesRemovingTheCurrentEntry) {
    CMap<CString, const char*, int, int> map;
    map.SetAt("b", 2);
    map.SetAt("a", 1);
    map["c"] = 3;
    map.SetAt("b", 20); // replacing keeps the position
    EXPECT_EQ(map.GetCount(), 3);

    int value = 0;
    EXPECT_FALSE(map.Lookup("z", value));
    EXPECT_EQ(map["z"], 0); // operator[] adds a default entry
    EXPECT_TRUE(map.Lookup("z", value));

    std::string order;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString key;
        // GetNextAssoc moves pos to the following entry before the body runs, so removing the
        // entry just returned leaves pos usable. After the last entry pos is null and the loop
        // ends, even though "z" was removed in that same pass.
        map.GetNextAssoc(pos, key, value);
        order += key.str() + "=" + std::to_string(value) + " ";
        if (key == "a" || key == "z") {
            EXPECT_TRUE(map.RemoveKey(key));
        }
    }
    EXPECT_EQ(order, "b=20 a=1 c=3 z=0 ");
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_FALSE(map.RemoveKey("a"));

    CMapStringToString copy;
    copy.SetAt("k", "v");
    // The copy has to own its entries: other still finds "v" after the map it was copied from has
    // been cleared.
    CMapStringToString other = copy;
    copy.RemoveAll();
    CString text;
    EXPECT_TRUE(other.Lookup("k", text));
    EXPECT_EQ(text, "v");
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetStartPosition(), nullptr);
}

TEST(AfxExceptions, MessagesAndCatchingByBase) {
    // Deliberately too small: eight bytes hold seven characters and the terminator, so the message
    // is cut to "Out of " and the call still returns true.
    char buffer[8];
    CMemoryException memory;
    EXPECT_TRUE(memory.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Out of ");

    // Starts at a value other than 0, so the check below proves that GetErrorMessage wrote it. The
    // buffer still holds "Out of " at this point, and has to be emptied even though the call
    // returns false.
    UINT help = 99;
    CUserException user;
    EXPECT_FALSE(user.GetErrorMessage(buffer, sizeof buffer, &help));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(help, 0u);

    try {
        // The errno value is translated into the portable cause and also kept unchanged in
        // m_lOsError, so callers can test either one.
        CFileException::ThrowErrno(ENOENT, "orders.dat");
    } catch (CException& e) {
        // The handler sees only the base class, so the cast checks that the thrown object kept its
        // real type. The ASSERT must come before file is used.
        auto* file = dynamic_cast<CFileException*>(&e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(file->m_lOsError, ENOENT);
        char text[200];
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
        EXPECT_NE(std::strstr(text, "orders.dat"), nullptr) << text;
        // Caught by reference, the object belongs to the C++ runtime, so Delete has to be callable
        // here without freeing it.
        e.Delete();
    }
}

// An OLE date counts days from 1899-12-30, and its fraction is the time of day, added by magnitude
// even when the number is negative. So -1.75 is day -1 plus 0.75, that is 1899-12-29 18:00, and
// not a quarter past day -2. Each row is checked from fields to number and back; the last two rows
// are the ends of the valid range.
TEST(AfxTime, OleDateRoundTrips) {
    struct Case {
        int year, month, day, hour, minute, second;
        double date;
    };
    const std::vector<Case> cases = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 30, 18, 0, 0, 0.75},
        {1899, 12, 29, 12, 0, 0, -1.5},
        {1899, 12, 29, 18, 0, 0, -1.75},
        {1899, 12, 31, 6, 0, 0, 1.25},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {1800, 1, 1, 6, 0, 0, -36522.25},
        {2000, 2, 29, 0, 0, 0, 36585.0},
        {2024, 3, 5, 14, 7, 9, 45356.588298611},
        {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 23, 59, 59, 2958465.999988426},
    };
    for (const Case& c : cases) {
        const COleDateTime built(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_EQ(built.GetStatus(), COleDateTime::valid) << c.date;
        // 1e-8 of a day is just under a millisecond, far finer than the one-second fields.
        EXPECT_NEAR(built.m_dt, c.date, 1e-8) << c.year << "-" << c.month << "-" << c.day;

        // Reading must round to the nearest second. 45356.588298611 lies slightly below the exact
        // value for 14:07:09, and cutting off the fraction would give second 8.
        const COleDateTime read(c.date);
        const int got[] = {read.GetYear(), read.GetMonth(),  read.GetDay(),
                           read.GetHour(), read.GetMinute(), read.GetSecond()};
        const int want[] = {c.year, c.month, c.day, c.hour, c.minute, c.second};
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(want))) << c.date;
    }

    // Days of the week run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(COleDateTime(-1.5).GetDayOfWeek(), 6); // 1899-12-29 was a Friday
    EXPECT_EQ(COleDateTime(45356.5).GetDayOfWeek(), 3);
    // 5 March 2024 in a leap year: 31 + 29 + 5 = 65.
    EXPECT_EQ(COleDateTime(45356.5).GetDayOfYear(), 65);
    EXPECT_EQ(COleDateTime(-1.5).Format("%Y-%m-%d %H:%M:%S %a"), "1899-12-29 12:00:00 Fri");
}

TEST(AfxTime, OleDateEdges) {
    // Half a second short of midnight rounds into the next day, on both sides of the epoch.
    const COleDateTime late(1.0 - 0.4 / 86400);
    EXPECT_EQ(late.Format("%Y-%m-%d %H:%M:%S"), "1899-12-31 00:00:00");
    // This is -2.9999999: day -2 (1899-12-28), about 9 ms before midnight. Rounding up carries
    // into 1899-12-29, so the day number moves towards zero, not away from it.
    const COleDateTime lateBefore(-2.0 - 0.9999999);
    EXPECT_EQ(lateBefore.Format("%Y-%m-%d %H:%M:%S"), "1899-12-29 00:00:00");

    // 2023 is not a leap year. The date is not rolled over to 1 March; it is marked invalid, and
    // then the year reads as -1 and Format gives an empty string.
    const COleDateTime bad(2023, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(bad.Format("%Y"), "");
    EXPECT_EQ(COleDateTime(2958466.5).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-657434.5).GetStatus(), COleDateTime::valid); // 100-01-01 12:00

    // Arithmetic and order run on the time line, not on the raw doubles.
    const COleDateTime noonBefore(1899, 12, 29, 12, 0, 0);
    // Adding the raw numbers would give -1.5 + 0.75 = -0.75, which reads as 1899-12-30 18:00. The
    // true sum is 06:00 on that day, 0.25. Operands have to be turned into linear time first and
    // back afterwards.
    EXPECT_NEAR((noonBefore + COleDateTimeSpan(0, 18, 0, 0)).m_dt, 0.25, 1e-9);
    EXPECT_NEAR((noonBefore - COleDateTimeSpan(1, 6, 0, 0)).m_dt, -2.25, 1e-9);
    EXPECT_NEAR((COleDateTime(0.25) - noonBefore).GetTotalHours(), 18.0, 1e-6);
    // Both fall on 1899-12-29, at 06:00 and 18:00, so the numerically larger value is the earlier
    // time.
    EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.75));
    EXPECT_LT(COleDateTime(-1.75), COleDateTime(0.0));

    // The parts are cut towards zero and each carries the sign; rounding down would give -2 days
    // and positive hours.
    const COleDateTimeSpan span(-1, -2, -3, -4);
    EXPECT_EQ(span.GetDays(), -1);
    EXPECT_EQ(span.GetHours(), -2);
    EXPECT_EQ(span.GetMinutes(), -3);
    EXPECT_EQ(span.GetSeconds(), -4);
}

// CTime takes its fields as local time, so the expected second counts hold only while
// ScopedTimeZone fixes the zone.
TEST(AfxTime, CTimeInFixedZones) {
    {
        ScopedTimeZone tz("UTC");
        const CTime t(2024, 3, 5, 14, 7, 9);
        EXPECT_EQ(t.GetTime(), 1709647629);
        EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S %a"), "2024-03-05 14:07:09 Tue");
        EXPECT_EQ(t.GetDayOfWeek(), 3);
        EXPECT_EQ(t.Format(""), "");

        // 34 hours after 14:07 on the 5th is 00:07 on the 7th, so both the day and the hour carry
        // over.
        const CTime later = t + CTimeSpan(1, 10, 0, 0);
        EXPECT_EQ(later.Format("%d %H"), "07 00");
        EXPECT_EQ((later - t).GetTotalSeconds(), 34 * 3600);
        // In a span format %D is the number of whole days and %H the hours left over, here 34 = 24
        // + 10.
        EXPECT_EQ((later - t).Format("%D %H:%M:%S"), "1 10:00:00");
        EXPECT_LT(t, later);

        const COleDateTime ole(t);
        EXPECT_NEAR(ole.m_dt, 45356.588298611, 1e-8);
    }
    {
        // The zone rules decide about summer time: July is UTC+2 and January UTC+1.
        ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
        // The zone string holds the full rules: an offset of -1 means one hour ahead of UTC, with
        // summer time from the last Sunday in March to the last Sunday in October. Noon in July is
        // therefore 10:00 UTC, which FormatGmt confirms below, and noon in January is 11:00 UTC.
        EXPECT_EQ(CTime(2024, 7, 1, 12, 0, 0).GetTime(), 1719828000);
        EXPECT_EQ(CTime(2024, 1, 15, 12, 0, 0).GetTime(), 1705316400);
        EXPECT_EQ(CTime(1719828000).GetHour(), 12);
        EXPECT_EQ(CTime(1719828000).FormatGmt("%H"), "10");
    }
}

TEST(AfxTime, NowComesFromTheReplaceableClock) {
    ScopedTimeZone tz("UTC");
    {
        afx::ScopedClockForTesting clock([] {
            // The extra 700 ms show that both classes drop fractions of a second. Reading an OLE
            // date rounds to the nearest second, so if they reached the stored number the time
            // would show as 14:07:10.
            return std::chrono::system_clock::from_time_t(1709647629) + std::chrono::milliseconds(700);
        });
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1709647629);
        EXPECT_EQ(COleDateTime::GetCurrentTime().Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 14:07:09");
    }
    // The inner block has ended, so the real clock must be back. Two seconds of slack allow for a
    // second passing between the two readings.
    const std::time_t real = std::time(nullptr);
    EXPECT_LE(std::abs(CTime::GetCurrentTime().GetTime() - real), 2);
}

// Leading white space, a sign and as many fitting characters as possible are read, and the rest is
// ignored: "-3.5e2x" is -3 as a long and -350 as a double. An exponent without digits is dropped.
// Hexadecimal, inf and nan, which the standard strtod accepts, give 0 here. Longs are clamped to
// the 32-bit range even where long is wider.
TEST(AfxRuntime, NumbersReadLikeTheCRuntime) {
    struct Case {
        const char* text;
        long asLong;
        double asDouble;
    };
    const std::vector<Case> cases = {
        {"  12abc", 12, 12.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"-3.5e2x", -3, -350.0},
        {"1,5", 1, 1.0},
        {"\t\n+7", 7, 7.0},
        {"- 5", 0, 0.0},
        {".5", 0, 0.5},
        {"-.25e1", 0, -2.5},
        {"5.", 5, 5.0},
        {"1e", 1, 1.0},
        {"2e+", 2, 2.0},
        {"0x1A", 0, 0.0},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"007", 7, 7.0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647L - 1, -99999999999.0},
        {"2147483647", 2147483647, 2147483647.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfxAtol(c.text), c.asLong) << "\"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(AfxAtof(c.text), c.asDouble) << "\"" << c.text << "\"";
        EXPECT_EQ(AfxAtol(CString(c.text)), c.asLong) << "\"" << c.text << "\"";
    }
    // A null pointer reads as zero, the same as an empty string.
    EXPECT_EQ(AfxAtol(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(AfxAtof(static_cast<const char*>(nullptr)), 0.0);
}

TEST(AfxRuntime, DecimalPointIgnoresTheLocale) {
    // setlocale returns null and changes nothing if the locale is not installed. The checks then
    // still run, but under the current locale, which is why the test reports itself as skipped at
    // the end.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (german == nullptr)
        german = std::setlocale(LC_NUMERIC, "de_DE");
    EXPECT_DOUBLE_EQ(AfxAtof("1.5"), 1.5);
    // With a German decimal comma, a parser that follows the locale would return 1.5 here and 1
    // for "1.5".
    EXPECT_DOUBLE_EQ(AfxAtof("1,5"), 1.0);
    // The locale belongs to the whole process, so it is reset before GTEST_SKIP, which returns
    // from the test.
    std::setlocale(LC_NUMERIC, "C");
    if (german == nullptr)
        GTEST_SKIP() << "no German locale installed to prove it against";
}

} // namespace
