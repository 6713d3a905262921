// The three product export formats against golden files, the standard file read back by the product
// import, and an export that cannot be written leaving the old file, on a real site database.
#include "Main/catalog/ProductExportFormat.h"

#include "Common/Database/DBProductDetails.h"
#include "Main/import/NativeProductImport.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both parts are string literals that the compiler joins into one path. It ends in a slash, so a
// golden file's name can be added to it directly.
const std::string kPeFixtures = VQ_FIXTURES_FOLDER "/catalog/";

// Each test fills a fresh pair of product tables, exports to a file in its own folder and judges
// the bytes of that file. The tests differ only in what they hold the file against: a golden file,
// the rows after an import, or the content that was there before.
class ProductExportFormatTest : public vqtest::SiteDatabaseTest {
protected:
    // The base class comes first because Exec needs its database. Products 1 and 2 get checked and
    // own platform rows 10, 12 and 20, so a right export has three rows. Product 3 with row 30 is
    // there to be left out.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        Exec(
            "insert into TProductMain (nID, sSKU, sEAN, dWeight, bUseStockControl, nCurrentStock, sSupplier, "
            "sNotes, sEbay, sComponentID, sComponentQty, nState, nSellPackSize, nStockPackSize) values (1, "
            "'MUG-1', '501', 0.25, 1, 12, 'Acme, Ltd', 'Handle \"large\"', '1100220033', '[2]', '[3]', 0, 1, "
            "1)");
        // The notes hold a real line break, so this one record covers two lines of a CSV file and
        // must be quoted to stay one record.
        Exec("insert into TProductMain (nID, sSKU, sEAN, nCurrentStock, sNotes, nState, nSellPackSize, "
             "nStockPackSize) "
             "values (2, 'PLATE-2', '', 4, 'two\r\nlines', 0, 1, 1)");
        Exec("insert into TProductMain (nID, sSKU, nCurrentStock, nState) values (3, 'NOT-CHECKED', 9, 0)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate, sCurrency) "
             "values (10, 1, 0, 'Blue mug', 3.5, 20, 'GBP')");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate, sCurrency) "
             "values (12, 1, 2, 'Blue mug (Amazon)', 3.99, 20, 'GBP')");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice) values (20, 2, 0, "
             "'Plate, \"dinner\"', 10)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice) values (30, 3, 0, "
             "'Bowl', 1)");
    }

    // Gives the number of rows written, or -1 when the file could not be written. Sorting by
    // nSubID fixes the row order at 10, 12, 20, without which the golden files could not be
    // compared byte for byte.
    long Export(int type, const std::string& file) {
        CDBProductDetails products(&Db().GetDatabase());
        products.m_strSort = "[nSubID]";
        products.Open();
        const auto format = CProductExportFormat::Create(type);
        return WriteProductExport(products, CheckedProductMark(1) + CheckedProductMark(2), *format,
                                  file.c_str());
    }

    // With VQ_UPDATE_GOLDEN set to 1 the output replaces the golden file before the comparison, so
    // that run passes whatever was written. The stream is a temporary, closed at the end of its
    // statement, so the read below sees the whole file.
    void ExpectGolden(const std::string& name, const std::string& output) {
        const std::string golden = kPeFixtures + name;
        if (const char* update = std::getenv("VQ_UPDATE_GOLDEN"); update && std::string(update) == "1")
            std::ofstream(golden, std::ios::binary) << output;
        EXPECT_EQ(output, vqtest::ReadWholeFile(golden)) << name;
    }
};

TEST_F(ProductExportFormatTest, EachTypeWritesTheCheckedProductsOneLinePerPlatformRow) {
    const char* golden[] = {"products-standard.golden.csv", "products-revise.golden.csv",
                            "products-sku-price-qty.golden.txt"};
    for (int type = 0; type < 3; ++type) {
        const std::string file = Path("export" + std::to_string(type));
        // Three is the number of platform rows, not of the two checked products.
        EXPECT_EQ(Export(type, file), 3) << type;
        ExpectGolden(golden[type], vqtest::ReadWholeFile(file));
    }
    // Types run from 0 to 2; a number on either side gives a null pointer, which a caller has to
    // test before use.
    EXPECT_EQ(CProductExportFormat::Create(3), nullptr);
    EXPECT_EQ(CProductExportFormat::Create(-1), nullptr);
}

TEST_F(ProductExportFormatTest, TheStandardFileReadsBackThroughTheProductImport) {
    const std::string file = Path("products.csv");
    ASSERT_EQ(Export(0, file), 3);
    // Spoils the exported columns first, so the old values found later can only have come out of
    // the file.
    Exec("update TProductMain set sSupplier = 'changed', sNotes = 'changed', nCurrentStock = 0");
    Exec("update TProductMinor set sTitle = 'changed'");
    CString ids;
    CNativeProductImport importer(file.c_str(), 1, false);
    EXPECT_EQ(importer.Import(ids, &Db()), 3);
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 1"), "Acme, Ltd");
    EXPECT_STREQ(Value("select sNotes from TProductMain where nID = 1"), "Handle \"large\"");
    EXPECT_STREQ(Value("select nCurrentStock from TProductMain where nID = 1"), "12");
    EXPECT_STREQ(Value("select sTitle from TProductMinor where nSubID = 12"), "Blue mug (Amazon)");
    EXPECT_STREQ(Value("select sTitle from TProductMinor where nSubID = 20"), "Plate, \"dinner\"");
    // The rows were updated in place: no product was added beside the three.
    EXPECT_STREQ(Value("select count(*) from TProductMain"), "3");
}

TEST_F(ProductExportFormatTest, AnExportThatCannotBeWrittenLeavesTheOldFile) {
    const std::string folder = Path("locked");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/products.csv";
    vqtest::WriteWholeFile(file, "old file\r\n");

    // A folder without write permission (root writes into any folder).
    if (geteuid() != 0) {
        // The old file stays writable itself; only making, renaming or removing entries in the
        // folder is barred. An export that wrote straight over the old file would succeed here and
        // fail the test.
        chmod(folder.c_str(), 0555);
        EXPECT_EQ(Export(0, file), -1);
        // The second half needs a writable folder, as there the size limit has to be what stops
        // the export.
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(vqtest::ReadWholeFile(file), "old file\r\n");
    }

    // A disk that fills up half-way: no more than 200 bytes may be written to any file.
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the export can report.
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &small);
    const long written = Export(0, file);
    // Limit and signal go back before any check, so nothing the test program writes later is cut
    // off at 200 bytes.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(written, -1);
    EXPECT_EQ(vqtest::ReadWholeFile(file), "old file\r\n");
    // The one entry is the old file, so no half-written file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
