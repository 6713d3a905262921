/*
 * Checks the import of products from delimited files into TProductMain and TProductMinor. Most
 * tests write a small file, run the importer on the fixture's database, then compare the returned
 * count and id list with the rows saved. The last one goes through RunProductImport instead, which
 * reports by message box. Tests that import several times in a loop and expect products clear both
 * tables at the start of each round.
 */
#include "Main/import/NativeProductImport.h"

#include "Main/catalog/ProductDefn.h"
#include "Main/import/NativeImportFixture.h"

#include <filesystem>

namespace {

using vqtest::ExportRow;

class ProductImportTest : public vqtest::NativeImportFileTest {
protected:
    struct Result {
        long count = 0;
        CString ids;
    };
    // A new importer is made for each call, so nothing is carried from one file to the next except
    // what is in the database.
    Result Import(const std::string& file, int mode = 0, bool saveFlag = false) {
        Result result;
        CNativeProductImport importer(file.c_str(), mode, saveFlag);
        result.count = importer.Import(result.ids, &Db());
        return result;
    }
    // A column of the product by its SKU, from TProductMain or its TProductMinor row.
    CString Product(const char* sku, const char* column) {
        // The SKU goes into the query as it is, so it must hold no apostrophe; the product BH'2 is
        // looked up by id for that reason. A column found in both tables, such as nID, has to be
        // given with its table name.
        return Value(CString("select ") + column +
                     " from TProductMain inner join TProductMinor on TProductMain.nID = TProductMinor.nID"
                     " where TProductMain.sSKU = '" +
                     sku + "'");
    }
    void ClearProducts() {
        Exec("delete from TProductMinor");
        Exec("delete from TProductMain");
    }
};

TEST_F(ProductImportTest, ColumnsAreTakenByNameAndTextsKeptWhole) {
    // Of the three rows, the one without a SKU is dropped, which leaves a count of 2. Commas and
    // apostrophes in the others must survive both the reading of the file and the saving.
    const std::string file = WriteFile(
        "products.csv",
        vqtest::DelimitedText({"Title", "SKU", "Price", "Colour", "Description"},
                              {{{"Title", "Red jumper"},
                                {"SKU", "RJ1"},
                                {"Price", "12.50"},
                                {"Colour", "red"},
                                {"Description", "Red, large"}},
                               {{"Title", "No code"}, {"Price", "1"}},
                               {{"Title", "Baker's hat"}, {"SKU", "BH'2"}, {"Description", "It's warm"}}}));
    const Result result = Import(file);
    EXPECT_EQ(result.count, 2);
    // The hat is the last row saved, so it has the highest id.
    const CString hat = Value("select max(nID) from TProductMain");
    EXPECT_EQ(result.ids, Product("RJ1", "TProductMain.nID") + "," + hat);
    EXPECT_EQ(Product("RJ1", "TProductMinor.sTitle"), "Red jumper");
    EXPECT_EQ(Product("RJ1", "TProductMinor.sDescription"), "Red, large");
    EXPECT_DOUBLE_EQ(Money(Product("RJ1", "TProductMinor.dPrice")), 12.5);
    EXPECT_EQ(Product("RJ1", "TProductMain.sEAN"), "");
    EXPECT_EQ(Value("select sTitle from TProductMinor where nID = " + hat), "Baker's hat");
    EXPECT_EQ(Value("select sDescription from TProductMinor where nID = " + hat), "It's warm");
    EXPECT_EQ(Count("TProductMain"), "2");
    EXPECT_TRUE(Logged("The following fields appear in the file but are not read in: [Colour]"));
    EXPECT_TRUE(Logged("Line removed - does not have a valid main field ID [No code,,1,"));
    EXPECT_TRUE(Logged("87 fields per product found (Fennick Order Processing format)"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ProductImportTest, TheModeDecidesWhatAFoundProductAndTheIdColumnDo) {
    struct Case {
        int mode;
        const char* title;  // the title the file gives the product that is there
        const char* stored; // its title afterwards
        bool newTakesId;    // the new product is saved under the file's ID
    };
    // Mode 0 leaves a found product as it was, mode 1 updates it, and mode 2 also saves new
    // products under the ID in the file.
    const Case cases[] = {
        {0, "Changed", "Original", false},
        {1, "Changed", "Changed", false},
        {2, "Changed", "Changed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearProducts();
        ASSERT_EQ(Import(WriteFile("first.csv", "SKU,Title,ID\r\nOLD1,Original,1\r\n")).count, 1);
        // The first import runs in mode 0, which does not take the file's ID of 1, so the real id
        // is read back for the second file.
        const CString oldId = Product("OLD1", "TProductMain.nID");
        const std::string file =
            WriteFile("products.csv", "SKU,Title,ID\r\nOLD1," + std::string(c.title) + "," +
                                          oldId.GetString() + "\r\nNEW1,New,500\r\n");
        const Result result = Import(file, c.mode);
        // Both rows count in every mode, even in mode 0 where OLD1 is left unchanged.
        EXPECT_EQ(result.count, 2);
        EXPECT_EQ(Product("OLD1", "TProductMinor.sTitle"), c.stored);
        // Compares two truths, so modes 0 and 1 fail if the new product does get 500.
        EXPECT_EQ(Product("NEW1", "TProductMain.nID") == "500", c.newTakesId);
        EXPECT_EQ(Count("TProductMain"), "2");
    }
}

TEST_F(ProductImportTest, AnEmptyFileImportsNothing) {
    // No text at all, blank lines only, and a heading with no products under it.
    for (const char* text : {"", "\r\n\r\n\r\n", "SKU,Title\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Result result = Import(WriteFile("products.csv", text));
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(result.ids, "");
    }
    EXPECT_EQ(Count("TProductMain"), "0");
}

TEST_F(ProductImportTest, TheRunTellsHowTheImportWent) {
    const std::string good = WriteFile("products.csv", "SKU,Title\r\nA1,One\r\nB2,Two\r\n");
    struct Case {
        long typeIndex;
        std::string file;
        const char* message;
        const char* ids; // "*": the two products saved
    };
    // A file that cannot be read gives the problem message, while type 3 reads none of the good
    // file's products and reports a plain zero.
    const std::vector<Case> cases{
        {0, good, "2 products imported", "*"},
        {0, Path("missing.csv"), "There was a problem importing the products", ""},
        {0, ProgramFolder(), "There was a problem importing the products", ""},
        {3, good, "0 products imported", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " type " + std::to_string(c.typeIndex));
        ClearProducts();
        // Boxes pile up over the rounds, so the count before the run shows that it added exactly
        // one.
        const size_t shown = boxes.Shown().size();
        CString ids;
        RunProductImport(c.typeIndex, c.file.c_str(), 0, false, &Db(), ids);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.message);
        // The ids are known only after the run, so "*" is worked out here, in the order of the
        // file's rows.
        const CString expected = std::string(c.ids) == "*" ? Product("A1", "TProductMain.nID") + "," +
                                                                 Product("B2", "TProductMain.nID")
                                                           : CString(c.ids);
        EXPECT_EQ(ids, expected);
    }
}

} // namespace
