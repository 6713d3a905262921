#include "OrderProcessor/DeliveryOptionsFile.h"

#include "Common/Settings/RegistryKey.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using vqtest::ReadWholeFile;
using vqtest::WriteWholeFile;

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
    mapping.Memo = false;
    mapping.StoreDelivery = false;
    return mapping;
}

DeliveryOptions SampleOptions(int count) {
    DeliveryOptions options;
    for (int n = 0; n < count; ++n)
        options.Mappings.push_back(SampleFileMapping(n));
    options.Website = "https://track.example/q?ref=[%ORD_NUM%]&x=1";
    options.Website2 = "https://feed.example/status/[%CUSTOM_ENTERED21%]";
    return options;
}

class DeliveryOptionsFileTest : public vqtest::SandboxTest {};

TEST_F(DeliveryOptionsFileTest, WrittenOptionsReadBackInOrderWithEveryValue) {
    for (int count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        const std::string path = Path("options.zvo");
        const DeliveryOptions written = SampleOptions(count);
        ASSERT_TRUE(WriteDeliveryOptionsFile(path.c_str(), written));
        const std::string bytes = ReadWholeFile(path);

        DeliveryOptions read = SampleOptions(3);
        read.Website = "old";
        ASSERT_EQ(ReadDeliveryOptionsFile(path.c_str(), read), DeliveryOptionsRead::Read);
        EXPECT_EQ(read, written);
        EXPECT_EQ(ReadWholeFile(path), bytes) << "reading changed the file";
    }
}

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

TEST_F(DeliveryOptionsFileTest, AnExportReplacesTheOldFileOnlyWhenItCompletes) {
    const std::string path = Path("options.zvo");
    WriteWholeFile(path, "[DespatchDetails]\r\nVersion=1\r\nNumOptions=0\r\n");
    ASSERT_TRUE(WriteDeliveryOptionsFile(path.c_str(), SampleOptions(1)));
    EXPECT_NE(ReadWholeFile(path).find("Version=2"), std::string::npos);
    for (const std::string& name : vqtest::ListTree(Temp()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // The rename cannot replace a folder: the export fails and leaves the folder and no part.
    const std::string folder = Path("taken.zvo");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteWholeFile(folder + "/inside", "kept");
    EXPECT_FALSE(WriteDeliveryOptionsFile(folder.c_str(), SampleOptions(2)));
    EXPECT_EQ(ReadWholeFile(folder + "/inside"), "kept");
    for (const std::string& name : vqtest::ListTree(Temp()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    EXPECT_FALSE(WriteDeliveryOptionsFile(Path("missing/options.zvo").c_str(), SampleOptions(1)));
}

// Files as others may have written them, with what an import makes of them.
struct OptionsFileCase {
    const char* name;
    const char* text; // nullptr: no file at all
    DeliveryOptionsRead result;
    int mappings;
};

const OptionsFileCase kOptionsFileCases[] = {
    {"no file", nullptr, DeliveryOptionsRead::NotAnOptionsFile, 0},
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
        std::remove(path.c_str());
        if (row.text)
            WriteWholeFile(path, row.text);
        DeliveryOptions options = SampleOptions(2);
        const DeliveryOptions before = options;
        EXPECT_EQ(ReadDeliveryOptionsFile(path.c_str(), options), row.result);
        if (row.result == DeliveryOptionsRead::Read) {
            EXPECT_EQ(options.Mappings.size(), static_cast<size_t>(row.mappings));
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
    WriteWholeFile(path, "[DespatchDetails]\r\nVersion=2\r\nWebsite=\"https://quoted.example/\"\r\n"
                         "NumOptions=3\r\n"
                         "[Option1]\r\nName=Paid\r\nTestType=99999\r\nDeliveryCheck=5\r\nMemo=1\r\n"
                         "DeliveredAction=-4\r\nNotDeliveredAction=600\r\n"
                         "[Option3]\r\nName=Third\r\nTestValue=" +
                             std::string(1500, 'v') + "\r\n");
    DeliveryOptions options = SampleOptions(3);
    for (MappingRecord& mapping : options.Mappings)
        mapping.DeliveryCheck = true;
    ASSERT_EQ(ReadDeliveryOptionsFile(path.c_str(), options), DeliveryOptionsRead::Read);
    ASSERT_EQ(options.Mappings.size(), 3u);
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
    EXPECT_EQ(options.Mappings[2].Name, "Third");
    EXPECT_FALSE(options.Mappings[2].DeliveryCheck);
    EXPECT_EQ(options.Mappings[2].TestValue, CString(std::string(1023, 'v').c_str()));
}

TEST_F(DeliveryOptionsFileTest, TheExportAndTheImportShareTheLastFileName) {
    EXPECT_EQ(ReadLastDeliveryOptionsFileName(), CString(Path("home/DeliveryOptions.zvo").c_str()));
    WriteLastDeliveryOptionsFileName("/data/shared/ours.zvo");
    EXPECT_EQ(ReadLastDeliveryOptionsFileName(), "/data/shared/ours.zvo");
    CRegistryKey key;
    EXPECT_EQ(key.ReadString(RegKeyOrderProcessing, "\\FennickDelivery", "ImportExportDelOptions", ""),
              "/data/shared/ours.zvo");
}

} // namespace
