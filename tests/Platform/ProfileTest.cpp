/*
 * Checks the private-profile functions, which read and write INI files, against real files in a
 * temporary folder. Reads are compared by value, returned length and buffer contents, writes by
 * the exact bytes of the file afterwards, so line ends, encoding and untouched lines are covered
 * too. Later tests let several processes write one file at once and check the clean-up of
 * temporary files whose writer has died. Most tests write a file with known bytes first and then
 * call the functions by its path.
 */
#include "Platform/Win/Profile.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vqtest::ReadWholeFile;
using vqtest::WriteWholeFile;

// Blanks, quotes, mixed case, a repeated key and a repeated section, CR LF throughout.
const std::string kOrderFields = "; written by the field editor\r\n"
                                 "[Fields]\r\n"
                                 "  Name  =  Order Number  \r\n"
                                 "QUOTED=\"  padded  \"\r\n"
                                 "single='x'\r\n"
                                 "mixed=\"a'\r\n"
                                 "Empty=\r\n"
                                 "NoEquals\r\n"
                                 "name=second\r\n"
                                 "Equation=a=b\r\n"
                                 "\r\n"
                                 "[fields]\r\n"
                                 "Late=never\r\n"
                                 "[Prices]\r\n"
                                 "Count=42\r\n"
                                 "Hex=0x1F\r\n"
                                 "Neg=-5\r\n"
                                 "Lead=  12ab\r\n"
                                 "Text=abc\r\n"
                                 "Plus=+7\r\n"
                                 "Big=4294967297\r\n"
                                 "Quoted=\"17\"\r\n"
                                 "Blank=\r\n"
                                 "[\xC3\x84RGER]\r\n"
                                 "\xC3\x96l=1\r\n";

class ProfileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = temp / name;
        WriteWholeFile(path, bytes);
        return path;
    }

    // The bytes a call left in a buffer of the given size, with a guard byte behind it that must
    // stay untouched.
    template <class Call> std::string CallWithBuffer(DWORD size, DWORD& result, Call call) {
        // One byte more than the call is told about. The fill character makes an overrun visible,
        // because a closing NUL written one place too far would replace it.
        std::vector<char> buffer(size + 1, 'X');
        result = call(buffer.data(), size);
        EXPECT_EQ(buffer[size], 'X') << "wrote past a buffer of " << size;
        // The whole buffer is returned, not the text up to the first NUL, since lists hold NULs
        // between their items.
        return std::string(buffer.data(), size);
    }

    // Splits a list in which each item ends with a NUL and an empty item ends the list:
    // `A\0BB\0\0` gives A and BB. A buffer that starts with a NUL gives an empty list. The closing
    // pair of NULs must be there, or the walk runs past the buffer.
    static std::vector<std::string> ListOf(const char* buffer) {
        std::vector<std::string> items;
        for (const char* p = buffer; *p; p += std::strlen(p) + 1)
            items.emplace_back(p);
        return items;
    }

    // Values of 256 bytes or more would come back cut, so the tests that use this helper keep
    // theirs short.
    std::string GetString(const char* section, const char* key, const char* def, const std::string& path) {
        char buffer[256];
        GetPrivateProfileStringA(section, key, def, buffer, sizeof(buffer), path.c_str());
        return buffer;
    }

    vqtest::TempFolder temp;
};

TEST_F(ProfileTest, ValuesAreFoundAsWindowsFindsThem) {
    std::string path = Write("Fields.ini", kOrderFields);
    struct Row {
        const char* section;
        const char* key;
        const char* def;
        const char* value;
    };
    // Section and key names are compared without their surrounding blanks and without regard to
    // case, also for letters beyond ASCII. The default loses its trailing blanks, and a null
    // default reads as empty text. A line without an equals sign has no value, so NoEquals gives
    // the default, while `Empty=` gives an empty text and not the default.
    const Row rows[] = {
        {"Fields", "Name", "-", "Order Number"}, // blanks around name and value
        {"FIELDS", "name", "-", "Order Number"}, // any case; the first of two "name" keys
        {"  Fields ", " Name\t", "-", "Order Number"},
        {"Fields", "Quoted", "-", "  padded  "}, // quotes removed, blanks inside kept
        {"Fields", "single", "-", "x"},
        {"Fields", "mixed", "-", "\"a'"}, // quotes that do not pair stay
        {"Fields", "Empty", "-", ""},     // an empty value is a value
        {"Fields", "NoEquals", "dflt", "dflt"},
        {"Fields", "Equation", "-", "a=b"},
        {"Fields", "Late", "dflt", "dflt"}, // only the first [Fields] counts
        {"Fields", "Missing", "dflt \t ", "dflt"},
        {"Nowhere", "Name", nullptr, ""},
        {"\xC3\xA4rger", "\xC3\xB6L", "-", "1"}, // Latin-1 letters fold too
        {"Prices", "Count", "-", "42"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetString(row.section, row.key, row.def, path), row.value) << row.section << "/" << row.key;
    EXPECT_EQ(GetString("Fields", "Name", "gone", temp / "Missing.ini"), "gone");
}

TEST_F(ProfileTest, NumbersAreParsedAsWindowsParsesThem) {
    std::string path = Write("Fields.ini", kOrderFields);
    struct Row {
        const char* key;
        int expected;
    };
    // Digits are read up to the first other character, so `12ab` gives 12 and `abc` gives 0, not
    // the default. Quotes are removed before parsing. Big is 2^32 + 1 and wraps to 1 in 32 bits.
    // The default 77 stands in for an absent key and also for a blank value.
    const Row rows[] = {
        {"Count", 42}, {"Hex", 31}, {"Neg", -5},    {"Lead", 12},  {"Text", 0},
        {"Plus", 7},   {"Big", 1},  {"Quoted", 17}, {"Blank", 77}, {"Absent", 77},
    };
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("prices", row.key, 77, path.c_str())), row.expected)
            << row.key;
    // The function returns an unsigned number, so a negative default has to be cast back before it
    // is compared.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Fields", "NoEquals", -3, path.c_str())), -3);
}

TEST_F(ProfileTest, ValuesAndListsAreCutToTheBufferAsWindowsCutsThem) {
    std::string path = Write("Cut.ini", "[A]\r\nv=Order Number\r\nu=a\xC3\xA9\r\n[BB]\r\n[CCC]\r\n");
    struct Row {
        const char* what;
        const char* key; // nullptr: the section names
        DWORD size;
        std::string bytes;
        DWORD result;
    };
    // The result leaves out the closing NULs. A cut value returns size - 1: the 12 letters of
    // `Order Number` in 12 bytes give 11 letters and a NUL. A cut list returns size - 2, as it
    // closes with two: 9 bytes hold `A\0BB\0CC\0\0` and give 7. In the row for `u` the two-byte
    // letter would be split, so it is dropped entirely, yet the result is still size - 1, here 2,
    // although one byte of text was stored.
    const Row rows[] = {
        {"value fits", "v", 13, std::string("Order Number\0", 13), 12},
        {"value cut", "v", 12, std::string("Order Numbe\0", 12), 11},
        {"value in one byte", "v", 1, std::string("\0", 1), 0},
        {"character not split", "u", 3, std::string("a\0X", 3), 2},
        {"list fits", nullptr, 10, std::string("A\0BB\0CCC\0\0", 10), 9},
        {"list fits with room", nullptr, 12, std::string("A\0BB\0CCC\0\0", 10), 9},
        {"last name cut", nullptr, 9, std::string("A\0BB\0CC\0\0", 9), 7},
        {"name cut at its end", nullptr, 6, std::string("A\0BB\0\0", 6), 4},
        {"list in two bytes", nullptr, 2, std::string("\0\0", 2), 0},
    };
    for (const Row& row : rows) {
        DWORD result = 0;
        std::string bytes = CallWithBuffer(row.size, result, [&](LPSTR buffer, DWORD size) {
            return row.key ? GetPrivateProfileStringA("A", row.key, "", buffer, size, path.c_str())
                           : GetPrivateProfileSectionNamesA(buffer, size, path.c_str());
        });
        EXPECT_EQ(result, row.result) << row.what;
        // What lies behind the closing NULs is not the caller's business.
        size_t used = row.bytes.find_last_of('\0') + 1;
        EXPECT_EQ(bytes.substr(0, used), row.bytes.substr(0, used)) << row.what;
    }
}

TEST_F(ProfileTest, SectionsAndKeyListsKeepFileOrderAndSkipComments) {
    std::string path = Write("Fields.ini", kOrderFields);
    char buffer[1024];
    GetPrivateProfileSectionNamesA(buffer, sizeof(buffer), path.c_str());
    // Names come back in the file's own spelling and repeated sections are listed again, although
    // lookups treat `Fields` and `fields` as the same section.
    EXPECT_EQ(ListOf(buffer), (std::vector<std::string>{"Fields", "fields", "Prices", "\xC3\x84RGER"}));

    DWORD count = GetPrivateProfileSectionA("FIELDS", buffer, sizeof(buffer), path.c_str());
    // Blanks around the name and the value are gone, but quotes stay, unlike in a read of a single
    // value. NoEquals is kept as a line, and the list stops before the second [fields], so `Late`
    // is absent.
    std::vector<std::string> lines = {
        "Name=Order Number", "QUOTED=\"  padded  \"", "single='x'",  "mixed=\"a'", "Empty=",
        "NoEquals",          "name=second",           "Equation=a=b"};
    EXPECT_EQ(ListOf(buffer), lines);
    size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 1;
    // The count takes in the NUL after each line but not the extra one that closes the list.
    EXPECT_EQ(count, total);

    // A null key asks for the key names. Both spellings of `name` are listed, and so is NoEquals,
    // although a read finds no value for it.
    GetPrivateProfileStringA("Fields", nullptr, "", buffer, sizeof(buffer), path.c_str());
    EXPECT_EQ(ListOf(buffer), (std::vector<std::string>{"Name", "QUOTED", "single", "mixed", "Empty",
                                                        "NoEquals", "name", "Equation"}));

    // The buffer still holds the key names from the call above, so the check for a NUL in front
    // shows that a failed lookup clears it and leaves no old text behind.
    EXPECT_EQ(GetPrivateProfileSectionA("Nowhere", buffer, sizeof(buffer), path.c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof(buffer), (temp / "Missing.ini").c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLineAndKeepLineEnds) {
    // The blanks around the first equals sign and the blank line between the sections are there on
    // purpose: they show which bytes a write touches and where a new key is placed.
    const std::string base = "; head\r\n[One]\r\nA = 1\r\nb=2\r\n\r\n[Two]\r\nC=3\r\n";
    using Write = std::function<BOOL(const char* path)>;
    struct Row {
        const char* what;
        std::string before;
        Write write;
        std::string after;
    };
    // A replaced line keeps the file's spelling of the key but loses the blanks around the equals
    // sign: `A = 1` becomes `A=9` when asked for `a`. A new key goes before the blank lines that
    // close its section, and removing a section takes those blank lines along. Replacing a
    // section's lines drops its comment but keeps the closing blank line. The literals for section
    // lines end in a written `\0`, and the compiler's own NUL behind it closes the list.
    const std::vector<Row> rows = {
        {"replace, any case", base, [](auto p) { return WritePrivateProfileStringA("one", "a", "9", p); },
         "; head\r\n[One]\r\nA=9\r\nb=2\r\n\r\n[Two]\r\nC=3\r\n"},
        {"add after the section's last line", base,
         [](auto p) { return WritePrivateProfileStringA("One", "New", " x ", p); },
         "; head\r\n[One]\r\nA = 1\r\nb=2\r\nNew= x \r\n\r\n[Two]\r\nC=3\r\n"},
        {"add a section", base, [](auto p) { return WritePrivateProfileStringA("Three", "K", "v", p); },
         base + "[Three]\r\nK=v\r\n"},
        {"remove a key", base, [](auto p) { return WritePrivateProfileStringA("One", "B", nullptr, p); },
         "; head\r\n[One]\r\nA = 1\r\n\r\n[Two]\r\nC=3\r\n"},
        {"remove a section", base,
         [](auto p) { return WritePrivateProfileStringA("ONE", nullptr, nullptr, p); },
         "; head\r\n[Two]\r\nC=3\r\n"},
        {"remove what is not there", base,
         [](auto p) { return WritePrivateProfileStringA("One", "Z", nullptr, p); }, base},
        {"first of two keys", "[S]\r\nk=1\r\nK=2\r\n",
         [](auto p) { return WritePrivateProfileStringA("s", "k", "3", p); }, "[S]\r\nk=3\r\nK=2\r\n"},
        {"first of two sections", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n",
         [](auto p) { return WritePrivateProfileStringA("S", "k", "3", p); }, "[S]\r\nk=3\r\n[s]\r\nk=2\r\n"},
        {"last line without its end", "[S]\r\nk=1",
         [](auto p) { return WritePrivateProfileStringA("S", "new", "2", p); }, "[S]\r\nk=1\r\nnew=2\r\n"},
        {"a file of LF lines stays LF", "[S]\nk=1\n",
         [](auto p) { return WritePrivateProfileStringA("S", "new", "2", p); }, "[S]\nk=1\nnew=2\n"},
        {"replace a section's lines", "[S]\r\nold=1\r\n; note\r\n\r\n[T]\r\nx=1\r\n",
         [](auto p) { return WritePrivateProfileSectionA("s", "a=1\0b = 2\0", p); },
         "[S]\r\na=1\r\nb = 2\r\n\r\n[T]\r\nx=1\r\n"},
        {"section lines for a new section", "[T]\r\nx=1\r\n",
         [](auto p) { return WritePrivateProfileSectionA("S", "a=1\0", p); }, "[T]\r\nx=1\r\n[S]\r\na=1\r\n"},
        {"section lines remove the section", "[S]\r\nold=1\r\n[T]\r\nx=1\r\n",
         [](auto p) { return WritePrivateProfileSectionA("S", nullptr, p); }, "[T]\r\nx=1\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nk=1\r\n",
         [](auto p) { return WritePrivateProfileStringA("S", "k", "\xC3\xA9", p); },
         "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n"},
        // A Windows-1252 file stays one: the new text is written in its code page and the other
        // lines keep their bytes, including the bytes the code page leaves undefined.
        {"Windows-1252 kept", "[S]\r\nName=M\xFCller \x80\x81\r\nk=1\r\n",
         [](auto p) { return WritePrivateProfileStringA("S", "k", "\xC3\xA9\xE2\x82\xAC", p); },
         "[S]\r\nName=M\xFCller \x80\x81\r\nk=\xE9\x80\r\n"},
        // Text the code page cannot hold makes it a UTF-8 file; the other lines keep their
        // characters, the undefined bytes as the C1 controls they are read as.
        {"Windows-1252 becomes UTF-8", "[S]\r\nName=M\xFCller \x80\x81\r\nk=1\r\n",
         [](auto p) { return WritePrivateProfileStringA("S", "k", "\xE4\xB8\x80", p); },
         "[S]\r\nName=M\xC3\xBCller \xE2\x82\xAC\xC2\x81\r\nk=\xE4\xB8\x80\r\n"},
        // Bytes that are not UTF-8 are Windows-1252 text, as they would be in a file.
        {"stray Windows-1252 byte in UTF-8", "[S]\r\nName=M\xC3\xBCller\r\n",
         [](auto p) { return WritePrivateProfileStringA("S", "Ort", "Z\xFCrich", p); },
         "[S]\r\nName=M\xC3\xBCller\r\nOrt=Z\xC3\xBCrich\r\n"},
        {"new file", "", [](auto p) { return WritePrivateProfileStringA("S", "k", "v", p); },
         "[S]\r\nk=v\r\n"},
    };
    for (const Row& row : rows) {
        std::string path = temp / "Write.ini";
        // Each row starts without a file, so an empty `before` means that the write has to create
        // it, not that it finds an empty one.
        std::filesystem::remove(path);
        if (!row.before.empty())
            WriteWholeFile(path, row.before);
        EXPECT_TRUE(row.write(path.c_str())) << row.what;
        EXPECT_EQ(ReadWholeFile(path), row.after) << row.what;
    }
    // The rows all use one file name, so one entry in the folder is what must remain after them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1)
        << "a temporary file was left behind";
}

TEST_F(ProfileTest, TextThatIsNotUtf8IsReadAsWindows1252) {
    struct Row {
        std::string bytes;
        std::string text;
    };
    // The result is UTF-8 without a mark. Bytes that break the UTF-8 rules are taken one at a time
    // as Windows-1252: C0 AF becomes the letters U+00C0 and U+00AF, written C3 80 C2 AF. The
    // surrogate form ED A0 80 likewise becomes three characters, the last of them the euro sign,
    // which is 80 in that code page.
    const Row rows[] = {
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\xEF\xBB\xBFplain", "plain"},
        {"M\xFCller \x80", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // nor is a surrogate
        {"\xC3", "\xC3\x83"},                             // nor a cut-off character
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::string(DecodeProfileText(row.bytes)), row.text);

    std::string path = Write("Old.ini", "[Kunden]\r\nName=M\xFCller\r\n");
    EXPECT_EQ(GetString("kunden", "name", "", path), "M\xC3\xBCller");
}

TEST_F(ProfileTest, ARewriteKeepsTheFileModeAndWritesThroughALink) {
    std::string path = Write("Shared.ini", "[S]\r\nk=1\r\n");
    // A newly created file commonly gets mode 0644, so 0640 shows whether the rewrite carried the
    // old mode over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string link = temp / "Link.ini";
    std::filesystem::create_symlink(path, link);

    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", link.c_str()));
    // A rewrite that replaced the path it was given would turn the link into a plain file and
    // leave the real one with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(path), "[S]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask removes the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAlone) {
    const std::string before = "[S]\r\nk=1\r\n";
    std::string path = Write("Keep.ini", before);
    std::filesystem::create_directory(temp / "Folder.ini");
    struct Row {
        const char* what;
        std::function<BOOL()> write;
    };
    // Most of these would write text that reads back as something else. The value with line breaks
    // would add a section [Other], `[Evil]` would become a header and `;Note` a comment. Key `a=b`
    // with value `v` would give the line `a=b=v`, which reads as key `a` with value `b=v`. Names
    // that could never have been written are refused for removal as well.
    const Row rows[] = {
        {"no section", [&] { return WritePrivateProfileStringA(nullptr, "k", "v", path.c_str()); }},
        {"line break in a value",
         [&] { return WritePrivateProfileStringA("S", "k", "2\r\n[Other]\r\nx=1", path.c_str()); }},
        {"line break in a key", [&] { return WritePrivateProfileStringA("S", "a\nb", "v", path.c_str()); }},
        {"line break in a section line",
         [&] { return WritePrivateProfileSectionA("S", "a=1\nb=2\0", path.c_str()); }},
        {"key read as a section",
         [&] { return WritePrivateProfileStringA("S", "[Evil]", "v", path.c_str()); }},
        {"key read as a comment",
         [&] { return WritePrivateProfileStringA("S", ";Note", "v", path.c_str()); }},
        {"key with =", [&] { return WritePrivateProfileStringA("S", "a=b", "v", path.c_str()); }},
        {"key with = to remove",
         [&] { return WritePrivateProfileStringA("S", "k=1", nullptr, path.c_str()); }},
        {"section with ]", [&] { return WritePrivateProfileStringA("Sec]tion", "k", "v", path.c_str()); }},
        {"section with ] to remove",
         [&] { return WritePrivateProfileStringA("S]x", nullptr, nullptr, path.c_str()); }},
        {"section lines with ]", [&] { return WritePrivateProfileSectionA("S]", "a=1\0", path.c_str()); }},
        {"section header among section lines",
         [&] { return WritePrivateProfileSectionA("S", "a=1\0[Other]\0x=1\0", path.c_str()); }},
        {"missing folder",
         [&] { return WritePrivateProfileStringA("S", "k", "v", (temp / "none/New.ini").c_str()); }},
        {"file that cannot be read",
         [&] { return WritePrivateProfileStringA("S", "k", "v", (temp / "Folder.ini").c_str()); }},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(row.write()) << row.what;
        // The check runs after each row, also for the two that aim at another path, so the failing
        // row is the one named.
        EXPECT_EQ(ReadWholeFile(path), before) << row.what;
    }
    // The folder stands where a file is expected; a refused write must not have put a file in its
    // place.
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Folder.ini"));
}

// UTF-8 text in another encoding, by the C library rather than the code under test.
std::string Convert(const std::string& text, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    std::string in = text;
    // Four bytes for each input byte is more than enough, since UTF-16 at most doubles the length
    // of UTF-8 text. iconv therefore does not stop for lack of room.
    std::string out(text.size() * 4 + 4, '\0');
    char* from = in.data();
    char* into = out.data();
    size_t left = in.size(), room = out.size();
    // iconv moves both pointers forward and counts both sizes down. It fails on a character the
    // target cannot hold, so this helper cannot be used to put `other` into Windows-1252.
    EXPECT_NE(iconv(cd, &from, &left, &into, &room), static_cast<size_t>(-1)) << to;
    iconv_close(cd);
    // What remains in `room` was not written, so the difference is the length of the converted
    // text.
    out.resize(out.size() - room);
    return out;
}

TEST_F(ProfileTest, AFileKeepsItsEncodingAndEveryCharacter) {
    const std::string text = "[Kunden]\r\nName=M\xC3\xBCller\r\nOrt=\xC3\x96rebro \xE2\x82\xAC\r\n";
    // Each of these letters exists in Windows-1252, so writing them gives no file a reason to
    // change its encoding.
    const std::string latin = "Gr\xC3\xBC\xC3\x9F \xC3\xA9t\xC3\xA9"; // Grüß été
    // Windows-1252 lacks several of these characters. The last one lies above U+FFFF and takes a
    // surrogate pair in UTF-16, so the pair has to survive writing and reading. The literal is
    // split because a `d` right after `\xB3` would be read as another hex digit.
    const std::string other = "\xC5\x81\xC3\xB3"
                              "d\xC5\xBA \xD0\x96 \xF0\x9F\x93\xA6"; // Łódź Ж, a parcel
    const std::string utf8Mark = "\xEF\xBB\xBF";
    const std::string le = "\xFF\xFE", be = "\xFE\xFF";
    struct Row {
        const char* what;
        std::function<std::string(const std::string&)> encode;
        // What the file is after a write of text the encoding can hold, and after one it cannot.
        std::function<std::string(const std::string&)> afterOther;
    };
    auto utf8 = [](const std::string& t) { return t; };
    auto withMark = [&](const std::string& t) { return utf8Mark + t; };
    auto cp1252 = [](const std::string& t) { return Convert(t, "WINDOWS-1252"); };
    // The names UTF-16LE and UTF-16BE fix the byte order, and iconv then writes no mark. It is
    // added by hand here and left out in bareLe, where the reader has to recognise the encoding
    // from the text alone.
    auto utf16le = [&](const std::string& t) { return le + Convert(t, "UTF-16LE"); };
    auto utf16be = [&](const std::string& t) { return be + Convert(t, "UTF-16BE"); };
    auto bareLe = [](const std::string& t) { return Convert(t, "UTF-16LE"); };
    const Row rows[] = {
        {"UTF-8", utf8, utf8},
        {"UTF-8 with its mark", withMark, withMark},
        {"Windows-1252", cp1252, utf8}, // text it cannot hold makes it UTF-8
        {"UTF-16LE", utf16le, utf16le},
        {"UTF-16BE", utf16be, utf16be},
        {"UTF-16LE without its mark", bareLe, bareLe},
    };
    // Both writes go to the same file one after the other, so the second expectation builds on the
    // first. In the Windows-1252 row the file changes to UTF-8 at the second write, with the
    // earlier lines converted as well.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string path = Write("Kunden.ini", row.encode(text));
        EXPECT_EQ(GetString("kunden", "name", "", path), "M\xC3\xBCller");

        ASSERT_TRUE(WritePrivateProfileStringA("Kunden", "Latin", latin.c_str(), path.c_str()));
        std::string withLatin = text + "Latin=" + latin + "\r\n";
        EXPECT_EQ(ReadWholeFile(path), row.encode(withLatin)) << "the file keeps its encoding";

        ASSERT_TRUE(WritePrivateProfileStringA("Kunden", "Other", other.c_str(), path.c_str()));
        EXPECT_EQ(ReadWholeFile(path), row.afterOther(withLatin + "Other=" + other + "\r\n"));

        // Read again after both writes: in the Windows-1252 row these values are now stored in
        // other bytes and must still give the same characters.
        EXPECT_EQ(GetString("Kunden", "Name", "", path), "M\xC3\xBCller");
        EXPECT_EQ(GetString("Kunden", "Ort", "", path), "\xC3\x96rebro \xE2\x82\xAC");
        EXPECT_EQ(GetString("Kunden", "Latin", "", path), latin);
        EXPECT_EQ(GetString("Kunden", "Other", "", path), other);
        // A single name shows that both writes found the existing section and that a mark at the
        // start was not read as part of the header.
        char buffer[256];
        GetPrivateProfileSectionNamesA(buffer, sizeof(buffer), path.c_str());
        EXPECT_EQ(ListOf(buffer), std::vector<std::string>{"Kunden"});
    }
}

TEST_F(ProfileTest, ABrokenUtf16FileStillReads) {
    // A lone surrogate and an odd last byte: the rest of the file must not be lost with them.
    using namespace std::string_literals;
    // UTF-16LE text with its mark. `\x00\xD8` is U+D800, the first half of a pair, with a line end
    // where the second half should be. The Z is half a character at the end of the file. The `s`
    // suffix keeps the NULs inside the string, and the literal is split because `\0` followed by
    // `1` would be read as one octal escape.
    std::string path = Write("Broken.ini", "\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\x00\xD8\n\0x\0=\0"
                                           "1\0\n\0Z"s);
    // The lone surrogate reads as U+FFFD, the replacement character, which is EF BF BD in UTF-8.
    EXPECT_EQ(GetString("S", "k", "", path), "v\xEF\xBF\xBD");
    EXPECT_EQ(GetString("S", "x", "", path), "1");
}

// ---- Several programs writing one file ---------------------------------------------------------

constexpr int kKeysPerWriter = 300;

// The work of one writer process, given the file's path and the writer's number. It stops at the
// first write that fails and reports this by its exit code.
VQ_CHILD(ProfileWriter) {
    const std::string& path = args.at(0);
    const std::string& me = args.at(1);
    for (int i = 0; i < kKeysPerWriter; ++i) {
        // The writer's number is part of the key, so no two writers set the same one: writer 2
        // puts W2K4 into [Writer2] and W2K5 into [Shared]. A lost write therefore shows as a
        // missing key and cannot be hidden by another writer's value.
        std::string key = "W" + me + "K" + std::to_string(i);
        // Half into a section of its own, half into one all writers share.
        std::string section = i % 2 ? "Shared" : "Writer" + me;
        if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(i).c_str(),
                                        path.c_str())) {
            std::fprintf(stderr, "write %s failed\n", key.c_str());
            return 1;
        }
    }
    return 0;
}

TEST_F(ProfileTest, WritersInSeveralProgramsLoseNothing) {
    std::string path = Write("Settings.ini", "; shared by the scheduler and the order processor\r\n");
    const int writers = 4;
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    // A write has to carry over the rest of the file. Two programs that read the same state and
    // then both wrote it back would each drop the other's new key, so the writers have to take
    // turns.
    for (int w = 0; w < writers; ++w)
        children.push_back({"ProfileWriter", {path, std::to_string(w)}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);

    int found = 0;
    for (int w = 0; w < writers; ++w) {
        for (int i = 0; i < kKeysPerWriter; ++i) {
            std::string key = "W" + std::to_string(w) + "K" + std::to_string(i);
            std::string section = i % 2 ? "Shared" : "Writer" + std::to_string(w);
            // The comparison adds 0 or 1. The empty default never equals a number, so a missing
            // key does not count, and a loss shows as one wrong total instead of hundreds of
            // failures.
            found += GetString(section.c_str(), key.c_str(), "", path) == std::to_string(i);
        }
    }
    EXPECT_EQ(found, writers * kKeysPerWriter);
    EXPECT_EQ(vqtest::ListTree(temp.Path()), std::vector<std::string>{"Settings.ini"})
        << "no lock or temporary file is left behind";
}

// ---- Leftovers of a writer that was killed -----------------------------------------------------

using vqtest::DeadProcess;

TEST_F(ProfileTest, TemporaryFilesOfDeadWritersAreRemovedOnTheNextWrite) {
    std::string path = Write("Settings.ini", "[S]\r\nk=1\r\n");
    const std::string dead = std::to_string(DeadProcess());
    // The parent of the test process serves as a process that is still running and is not the test
    // itself.
    const std::string alive = std::to_string(getppid());
    // A temporary name is a dot, the file's name, the writer's process id, a number and `.tmp`.
    // Both leftovers have an id that is no longer running, and the last number makes no
    // difference.
    const std::vector<std::string> leftovers = {".Settings.ini." + dead + ".0.tmp",
                                                ".Settings.ini." + dead + ".17.tmp"};
    // The last two names only resemble a temporary file: one has a letter before the process id,
    // the other lacks the leading dot. Removing by a loose match could delete a user's own file.
    const std::vector<std::string> kept = {
        ".Settings.ini." + alive + ".3.tmp", // its writer may still be at work
        ".Other.ini." + dead + ".1.tmp",     // another file's, left to that file's writers
        ".Settings.ini.x" + dead + ".1.tmp",
        "Settings.ini." + dead + ".1.tmp",
    };
    // The text breaks off in the middle of a line, as it may when a writer is killed at work.
    for (const std::string& name : leftovers)
        WriteWholeFile(temp / name, "[S]\r\nhalf");
    for (const std::string& name : kept)
        WriteWholeFile(temp / name, "[S]\r\nhalf");

    // A single ordinary write has to do the clean-up; no separate call is made for it.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", path.c_str()));
    std::vector<std::string> expected = kept;
    expected.push_back("Settings.ini");
    // The listing is compared in sorted order, so the file's own name has to be sorted in among
    // the kept ones.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(vqtest::ListTree(temp.Path()), expected);
    // The file holds the old text with the one change, and nothing from the half-written leftovers
    // has found its way in.
    EXPECT_EQ(ReadWholeFile(path), "[S]\r\nk=2\r\n");
}

} // namespace
