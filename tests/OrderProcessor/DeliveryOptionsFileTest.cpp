/*
 * Checks how delivery options are exported to an INI-style file and imported again. Sample options
 * are written and then read back or compared byte by byte, and hand-written texts show what an
 * import accepts, refuses or fills with defaults. Imports go into options that already hold other
 * values, so anything wrongly kept or wrongly overwritten shows up. The exact bytes matter as much
 * as the values: one test spells them out, another compares them with a file built one key at a
 * time.
 */
#include "OrderProcessor/DeliveryOptionsFile.h"

#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using vqtest::ReadWholeFile;
using vqtest::WriteWholeFile;

// Every value depends on n or is awkward to write, so mixed-up mappings or keys are noticed.
// DeliveryCheck and StoreDelivery are always opposite, while Memo follows a step of three: mapping
// 0 has only the check on, mapping 1 has memo and store on, mapping 3 only store. The last text
// holds a semicolon, an equals sign and brackets, which have a meaning elsewhere in such a file
// but must come back unchanged here.
MappingRecord SampleFileMapping(int n) {
    MappingRecord mapping;
    mapping.Name.Format("Mapping %d", n);
    mapping.TestType = n;
    mapping.TestValue.Format("!!/tmp/orders%d.txt", n);
    mapping.DeliveredAction = n + 1;
    mapping.DeliveredValue = "4227072";
    mapping.NotDeliveredAction = n + 2;
    mapping.NotDeliveredValue = "it's late; = [x]";
    mapping.DeliveryCheck = n % 2 == 0;
    mapping.Memo = n % 3 != 0;
    mapping.StoreDelivery = n % 2 != 0;
    return mapping;
}

// A mapping read from a section without keys: unlike a new mapping, its flags are all off.
MappingRecord FileDefaults() {
    MappingRecord mapping;
    // Only these two are turned off by hand, because a new mapping starts with them on.
    mapping.Memo = false;
    mapping.StoreDelivery = false;
    return mapping;
}

DeliveryOptions SampleOptions(int count) {
    DeliveryOptions options;
    for (int n = 0; n < count; ++n)
        options.Mappings.push_back(SampleFileMapping(n));
    // The address has equals signs of its own, so a reader must split the line at the first one
    // only.
    options.Website = "https://track.example/q?ref=[%ORD_NUM%]&x=1";
    options.Website2 = "https://feed.example/status/[%CUSTOM_ENTERED21%]";
    return options;
}

class DeliveryOptionsFileTest : public vqtest::SandboxTest {};

TEST_F(DeliveryOptionsFileTest, WrittenOptionsReadBackInOrderWithEveryValue) {
    // No mappings, one, and more than the three that the target holds before the import, so the
    // list has to shrink as well as grow.
    for (int count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        const std::string path = Path("options.zvo");
        const DeliveryOptions written = SampleOptions(count);
        ASSERT_TRUE(WriteDeliveryOptionsFile(path.c_str(), written));
        const std::string bytes = ReadWholeFile(path);

        // The target starts with three mappings and another address. With a count of 0 or 1 the
        // surplus mappings must be gone after the import, not merely overwritten from the front.
        DeliveryOptions read = SampleOptions(3);
        read.Website = "old";
        ASSERT_EQ(ReadDeliveryOptionsFile(path.c_str(), read), DeliveryOptionsRead::Read);
        EXPECT_EQ(read, written);
        EXPECT_EQ(ReadWholeFile(path), bytes) << "reading changed the file";
    }
}

// Pins the layout byte for byte: CRLF line ends, flags as 1 or 0, and the count in the head before
// any mapping. Sections are numbered from 1, so [Option1] holds the first mapping of the list,
// here named Mapping 0. A changed key order fails here even though the file would still read back
// the same.
TEST_F(DeliveryOptionsFileTest, TheHeadSectionComesFirstAndTheMappingsFollowInListOrder) {
    const std::string path = Path("options.zvo");
    ASSERT_TRUE(WriteDeliveryOptionsFile(path.c_str(), SampleOptions(2)));
    EXPECT_EQ(ReadWholeFile(path), "[DespatchDetails]\r\n"
                                   "Version=2\r\n"
                                   "Website=https://track.example/q?ref=[%ORD_NUM%]&x=1\r\n"
                                   "Website2=https://feed.example/status/[%CUSTOM_ENTERED21%]\r\n"
                                   "NumOptions=2\r\n"
                                   "[Option1]\r\n"
                                   "Name=Mapping 0\r\n"
                                   "TestType=0\r\n"
                                   "DeliveryCheck=1\r\n"
                                   "Memo=0\r\n"
                                   "StoreDelivery=0\r\n"
                                   "TestValue=!!/tmp/orders0.txt\r\n"
                                   "DeliveredAction=1\r\n"
                                   "DeliveredValue=4227072\r\n"
                                   "NotDeliveredAction=2\r\n"
                                   "NotDeliveredValue=it's late; = [x]\r\n"
                                   "[Option2]\r\n"
                                   "Name=Mapping 1\r\n"
                                   "TestType=1\r\n"
                                   "DeliveryCheck=0\r\n"
                                   "Memo=1\r\n"
                                   "StoreDelivery=1\r\n"
                                   "TestValue=!!/tmp/orders1.txt\r\n"
                                   "DeliveredAction=2\r\n"
                                   "DeliveredValue=4227072\r\n"
                                   "NotDeliveredAction=3\r\n"
                                   "NotDeliveredValue=it's late; = [x]\r\n");
}

// The export goes to a .part file first and is renamed over the target at the end. After success
// and after failure alike, no .part may be left behind.
TEST_F(DeliveryOptionsFileTest, AnExportReplacesTheOldFileOnlyWhenItCompletes) {
    const std::string path = Path("options.zvo");
    WriteWholeFile(path, "[DespatchDetails]\r\nVersion=1\r\nNumOptions=0\r\n");
    ASSERT_TRUE(WriteDeliveryOptionsFile(path.c_str(), SampleOptions(1)));
    EXPECT_NE(ReadWholeFile(path).find("Version=2"), std::string::npos);
    for (const std::string& name : vqtest::ListTree(Temp()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // The rename cannot replace a folder: the export fails and leaves the folder and no part.
    const std::string folder = Path("taken.zvo");
    // A file cannot be renamed over a folder, so this export gets as far as its last step and
    // fails there. That is the point at which a part file would be left over.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteWholeFile(folder + "/inside", "kept");
    EXPECT_FALSE(WriteDeliveryOptionsFile(folder.c_str(), SampleOptions(2)));
    EXPECT_EQ(ReadWholeFile(folder + "/inside"), "kept");
    for (const std::string& name : vqtest::ListTree(Temp()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    // The export does not create a missing folder; it reports failure.
    EXPECT_FALSE(WriteDeliveryOptionsFile(Path("missing/options.zvo").c_str(), SampleOptions(1)));
}

// Files as others may have written them, with what an import makes of them.
struct OptionsFileCase {
    const char* name;
    const char* text; // nullptr: no file at all
    DeliveryOptionsRead result;
    // Compared only when the file is read; a refused row leaves the list alone and its 0 is not
    // looked at.
    int mappings;
};

// The two refusals differ. A file without a head section, a version or a count is no options file,
// and 99999 counts as missing. A version or count that is there but out of range is invalid: the
// version must be at least 1, the count from 0 to 500. A version of abc is invalid, not missing. A
// version above 2 is still read. The count alone decides the length of the list, so 500 without a
// single section gives 500 default mappings.
const OptionsFileCase kOptionsFileCases[] = {
    {"no file", nullptr, DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"names in another case, blanks round them", "[despatchdetails]\r\n Version = 2 \r\nNUMOPTIONS= 1\r\n",
     DeliveryOptionsRead::Read, 1},
    {"a second head section is not read",
     "[DespatchDetails]\r\nVersion=2\r\n[DespatchDetails]\r\nNumOptions=1\r\n",
     DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"no head section", "[Option1]\r\nName=x\r\n", DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"no version", "[DespatchDetails]\r\nNumOptions=1\r\n", DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"version is the missing marker", "[DespatchDetails]\r\nVersion=99999\r\nNumOptions=0\r\n",
     DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"version 0", "[DespatchDetails]\r\nVersion=0\r\nNumOptions=0\r\n", DeliveryOptionsRead::Invalid, 0},
    {"version -3", "[DespatchDetails]\r\nVersion=-3\r\nNumOptions=0\r\n", DeliveryOptionsRead::Invalid, 0},
    {"version abc", "[DespatchDetails]\r\nVersion=abc\r\nNumOptions=0\r\n", DeliveryOptionsRead::Invalid, 0},
    {"no count", "[DespatchDetails]\r\nVersion=2\r\n", DeliveryOptionsRead::NotAnOptionsFile, 0},
    {"count 501", "[DespatchDetails]\r\nVersion=2\r\nNumOptions=501\r\n", DeliveryOptionsRead::Invalid, 0},
    {"count -1", "[DespatchDetails]\r\nVersion=2\r\nNumOptions=-1\r\n", DeliveryOptionsRead::Invalid, 0},
    {"count 500 of defaults", "[DespatchDetails]\r\nVersion=2\r\nNumOptions=500\r\n",
     DeliveryOptionsRead::Read, 500},
    {"version 1, empty list", "[despatchdetails]\r\nversion=1\r\nnumoptions=0\r\n", DeliveryOptionsRead::Read,
     0},
    {"a later version", "[DespatchDetails]\r\nVersion=7\r\nNumOptions=1\r\n", DeliveryOptionsRead::Read, 1},
};

TEST_F(DeliveryOptionsFileTest, BadFilesAreRefusedAndLeaveTheListAlone) {
    for (const OptionsFileCase& row : kOptionsFileCases) {
        SCOPED_TRACE(row.name);
        const std::string path = Path("in.zvo");
        // The path is the same for every row, so the file of the row before has to go, or a row
        // without text would find it. If there is none, the call fails and nothing depends on
        // that.
        std::remove(path.c_str());
        if (row.text)
            WriteWholeFile(path, row.text);
        DeliveryOptions options = SampleOptions(2);
        // A full copy, so that a refused import is shown to leave the addresses as well as the
        // mappings untouched.
        const DeliveryOptions before = options;
        EXPECT_EQ(ReadDeliveryOptionsFile(path.c_str(), options), row.result);
        if (row.result == DeliveryOptionsRead::Read) {
            EXPECT_EQ(options.Mappings.size(), static_cast<size_t>(row.mappings));
            // No accepted row names a website, so the sample address must have been replaced by an
            // empty one.
            EXPECT_EQ(options.Website, "");
            for (const MappingRecord& mapping : options.Mappings)
                EXPECT_EQ(mapping, FileDefaults());
        } else {
            EXPECT_EQ(options, before);
        }
    }
}

TEST_F(DeliveryOptionsFileTest, EachKeyIsReadOnItsOwnWithTheFilesDefaults) {
    const std::string path = Path("in.zvo");
    // Section 2 is missing, section 3 has only two keys, and section 1 has numbers outside the
    // usual range. One bad or absent key must not affect the others.
    WriteWholeFile(path, "[DespatchDetails]\r\nVersion=2\r\nWebsite=\"https://quoted.example/\"\r\n"
                         "NumOptions=3\r\n"
                         "[Option1]\r\nName=Paid\r\nTestType=99999\r\nDeliveryCheck=5\r\nMemo=1\r\n"
                         "DeliveredAction=-4\r\nNotDeliveredAction=600\r\n"
                         "[Option3]\r\nName=Third\r\nTestValue=" +
                             std::string(1500, 'v') + "\r\n");
    DeliveryOptions options = SampleOptions(3);
    // Turned on beforehand so that the third mapping, whose section lacks this key, shows whether
    // it got the default or kept its old value.
    for (MappingRecord& mapping : options.Mappings)
        mapping.DeliveryCheck = true;
    ASSERT_EQ(ReadDeliveryOptionsFile(path.c_str(), options), DeliveryOptionsRead::Read);
    ASSERT_EQ(options.Mappings.size(), 3u);
    // One pair of quotes round a value is taken off in reading.
    EXPECT_EQ(options.Website, "https://quoted.example/");
    EXPECT_EQ(options.Website2, "");

    const MappingRecord& first = options.Mappings[0];
    EXPECT_EQ(first.Name, "Paid");
    EXPECT_EQ(first.TestType, 0) << "99999 marks a missing number";
    EXPECT_TRUE(first.DeliveryCheck) << "any non-zero number is on";
    EXPECT_TRUE(first.Memo);
    EXPECT_FALSE(first.StoreDelivery);
    // Positions the catalogue does not hold are kept; the catalogue gives no entry for them.
    EXPECT_EQ(first.DeliveredAction, -4);
    EXPECT_EQ(first.NotDeliveredAction, 600);

    EXPECT_EQ(options.Mappings[1], FileDefaults())
        << "a missing section replaces the old mapping with defaults";
    // Each section is found by its number, so the gap at 2 does not move the third mapping up.
    EXPECT_EQ(options.Mappings[2].Name, "Third");
    EXPECT_FALSE(options.Mappings[2].DeliveryCheck);
    // Of the 1,500 characters in the file the first 1,023 are kept; a longer text is cut and the
    // file is not refused.
    EXPECT_EQ(options.Mappings[2].TestValue, CString(std::string(1023, 'v').c_str()));
}

// The file as profile writes of one key each leave it, in the export's order, starting from an
// empty file: what every options file written so far looks like, byte for byte.
std::string WrittenKeyByKey(const std::string& path, const DeliveryOptions& options) {
    WriteWholeFile(path, "");
    CPrivateProfile file(path.c_str(), false, false);
    // Writing the version first puts the head section at the top of the empty file. The addresses
    // and the count are written after the mappings but still land in the head, because their
    // section exists by then. Without this early write the head would follow the mappings.
    file.WriteInt("DespatchDetails", "Version", 2);
    for (size_t i = 0; i < options.Mappings.size(); ++i) {
        const MappingRecord& mapping = options.Mappings[i];
        CString section;
        section.Format("Option%d", static_cast<int>(i + 1));
        file.WriteString(section, "Name", mapping.Name);
        file.WriteInt(section, "TestType", mapping.TestType);
        file.WriteBool(section, "DeliveryCheck", mapping.DeliveryCheck);
        file.WriteBool(section, "Memo", mapping.Memo);
        file.WriteBool(section, "StoreDelivery", mapping.StoreDelivery);
        file.WriteString(section, "TestValue", mapping.TestValue);
        file.WriteInt(section, "DeliveredAction", mapping.DeliveredAction);
        file.WriteString(section, "DeliveredValue", mapping.DeliveredValue);
        file.WriteInt(section, "NotDeliveredAction", mapping.NotDeliveredAction);
        file.WriteString(section, "NotDeliveredValue", mapping.NotDeliveredValue);
    }
    file.WriteString("DespatchDetails", "Website", options.Website);
    file.WriteString("DespatchDetails", "Website2", options.Website2);
    file.WriteInt("DespatchDetails", "NumOptions", static_cast<int>(options.Mappings.size()));
    return ReadWholeFile(path);
}

// The export writes the file as a whole, so its handling of awkward texts is held against the
// profile class, which writes each key by itself. A change to how either one treats blanks, quotes
// or line breaks shows up as a difference.
TEST_F(DeliveryOptionsFileTest, AnExportWritesTheSameBytesAsWritesOfOneKeyEach) {
    struct Case {
        const char* what;
        DeliveryOptions options;
    };
    DeliveryOptions odd = SampleOptions(2);
    // Blanks at both ends, a quoted text and texts that look like a section or a comment are where
    // two writers are most likely to differ.
    odd.Mappings[0].Name = "  padded name  ";
    odd.Mappings[0].TestValue = "\"quoted\"";
    odd.Mappings[0].DeliveredValue = "a=b;c";
    odd.Mappings[1].Name = "[not a section]";
    odd.Mappings[1].TestValue = "; not a comment";
    odd.Mappings[1].DeliveredAction = -3;
    DeliveryOptions foreign = SampleOptions(1);
    // This name is UTF-8, while the single byte E9 in the address below is Windows-1252 and not
    // valid UTF-8. Both stand in one file and must be written with the same bytes either way.
    foreign.Mappings[0].Name = "Zo\xC3\xAB's parcels";
    foreign.Website = "https://caf\xE9.example/[%ORD_NUM%]";
    DeliveryOptions broken = SampleOptions(2);
    // The line break would split the entry in two. The export still reports success, and only this
    // mapping's name is missing.
    broken.Mappings[1].Name = "two\r\nlines";
    DeliveryOptions empty = SampleOptions(1);
    // A new mapping has empty texts but its memo and store flags on, so the case covers empty
    // values beside set flags.
    empty.Mappings[0] = MappingRecord();
    empty.Website = empty.Website2 = "";
    const Case cases[] = {
        {"no mappings", SampleOptions(0)},
        {"seven mappings", SampleOptions(7)},
        {"blanks, quotes, signs", odd},
        {"UTF-8 and Windows-1252 text", foreign},
        // The key that cannot be written is left out, the rest is written.
        {"a name with a line break", broken},
        {"empty texts", empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected file and the export have separate names, so neither can pass by reading the
        // other's bytes.
        const std::string expected = WrittenKeyByKey(Path("by-key.zvo"), c.options);
        ASSERT_TRUE(WriteDeliveryOptionsFile(Path("whole.zvo").c_str(), c.options));
        EXPECT_EQ(ReadWholeFile(Path("whole.zvo")), expected);
    }
}

TEST_F(DeliveryOptionsFileTest, TheExportAndTheImportShareTheLastFileName) {
    // Before any name has been stored, the answer is a default file in the home folder.
    EXPECT_EQ(ReadLastDeliveryOptionsFileName(), CString(Path("home/DeliveryOptions.zvo").c_str()));
    WriteLastDeliveryOptionsFileName("/data/shared/ours.zvo");
    EXPECT_EQ(ReadLastDeliveryOptionsFileName(), "/data/shared/ours.zvo");
    CRegistryKey key;
    // Read directly from the registry as well, which pins the key and the value name; if both
    // functions moved to another place together, the check above would still pass.
    EXPECT_EQ(key.ReadString(RegKeyOrderProcessing, "\\FennickDelivery", "ImportExportDelOptions", ""),
              "/data/shared/ours.zvo");
}

} // namespace
