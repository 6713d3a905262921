// The shared order database backup: free names that never replace an earlier backup, and the
// engine's copy, zipped or not, that opens as a database with every order.
#include "Common/Sites/OrderDatabaseBackup.h"

#include "Common/Files/ZipFunctions.h"
#include "Platform/Db/Database.h"
#include "Platform/Win/System.h"
#include "support/SiteDatabase.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder() only composes a path in the sandbox and creates nothing, so a test that writes there
// makes the folder first.
class OrderDatabaseBackupTest : public vqtest::SiteDatabaseTest {
protected:
    std::string Folder() const { return Path("backups"); }
};

TEST_F(OrderDatabaseBackupTest, ARelativeFolderLiesInTheProgramFolder) {
    const std::string program = GetProgramFolder().GetString();
    // "." must come back as the bare program folder with nothing appended. A relative path is
    // joined to it with its backslashes turned into slashes, and a full path is returned as it was
    // given.
    EXPECT_EQ(std::string(ResolveBackupFolder(".").GetString()), program);
    EXPECT_EQ(std::string(ResolveBackupFolder("backups\\daily").GetString()), program + "/backups/daily");
    EXPECT_EQ(std::string(ResolveBackupFolder(Folder().c_str()).GetString()), Folder());
}

TEST_F(OrderDatabaseBackupTest, AFreeNameStepsPastEveryBackupOrZipOfTheName) {
    fs::create_directories(Folder());
    const CString folder = Folder().c_str();
    EXPECT_EQ(FreeBackupName(folder, "Shop 1"), folder + "/Shop 1.mdb");
    // Numbering starts at 2. With only "Shop 1.zip" there the answer is "Shop 1-2.mdb", and once
    // that file exists too it is "Shop 1-3.mdb".
    vqtest::WriteWholeFile(Folder() + "/Shop 1.zip", "earlier");
    EXPECT_EQ(FreeBackupName(folder, "Shop 1"), folder + "/Shop 1-2.mdb") << "a zip takes the name too";
    vqtest::WriteWholeFile(Folder() + "/Shop 1-2.mdb", "earlier");
    EXPECT_EQ(FreeBackupName(folder, "Shop 1"), folder + "/Shop 1-3.mdb");
}

TEST_F(OrderDatabaseBackupTest, ABackupZippedOrNotOpensWithEveryOrderAndNeverReplacesAFile) {
    fs::create_directories(Folder());
    for (const char* insert : {"INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (1, 'S1')",
                               "INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (2, 'S2')",
                               "INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (3, 'S3')"})
        Exec(insert);
    struct Row {
        bool zip;
        const char* made;
    };
    for (const Row& row : {Row{false, "plain.mdb"}, Row{true, "packed.zip"}}) {
        SCOPED_TRACE(row.made);
        // The target has the .mdb ending even when a zip is wanted. For the second row
        // "packed.mdb" goes in and "packed.zip" comes back in `made`, so a caller must use `made`
        // and not the name it asked for.
        const CString target = FreeBackupName(Folder().c_str(), row.zip ? "packed" : "plain");
        CString made, problem;
        ASSERT_TRUE(MakeOrderDatabaseBackup(target, row.zip, made, problem)) << problem.GetString();
        EXPECT_TRUE(problem.IsEmpty());
        EXPECT_EQ(std::string(made.GetString()), Folder() + "/" + row.made);
        std::string database = made.GetString();
        if (row.zip) {
            EXPECT_FALSE(fs::exists(target.GetString())) << "the unzipped copy goes";
            CStringArray files;
            ASSERT_EQ(ExtractZip(made, Path("unpacked").c_str(), files, false, true), ZipDone);
            ASSERT_EQ(files.GetSize(), 1);
            // The entry inside the zip is called VQ_Orders.mdb whatever the backup itself is
            // called.
            EXPECT_EQ(std::string(files[0].GetString()), Path("unpacked") + "/VQ_Orders.mdb");
            database = files[0].GetString();
        }
        EXPECT_EQ(vqtest::OrdersInDatabaseFile(database), "3");
    }

    // A name already taken (as two programs backing up in the same second would find it).
    vqtest::WriteWholeFile(Folder() + "/taken.mdb", "an earlier backup");
    CString made, problem;
    // The name goes in directly, without FreeBackupName, so MakeOrderDatabaseBackup itself has to
    // notice the existing file. On refusal it explains why in `problem`, leaves `made` empty and
    // keeps the old bytes.
    EXPECT_FALSE(MakeOrderDatabaseBackup((Folder() + "/taken.mdb").c_str(), false, made, problem));
    EXPECT_NE(std::string(problem.GetString()).find("already exists"), std::string::npos)
        << problem.GetString();
    EXPECT_TRUE(made.IsEmpty());
    EXPECT_EQ(vqtest::ReadWholeFile(Folder() + "/taken.mdb"), "an earlier backup");
}

} // namespace
