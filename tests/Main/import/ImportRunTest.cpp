/*
 * Drives whole order imports against a sandbox site and checks three things after each: the run
 * log, the tables of the site's database, and the files left on disk or on a server. A test writes
 * an order file, builds a controller holding one added type, and starts it by RunAutoImport, by
 * ImportFile with a request made by hand, or by AutoImportType as the window does. Capture turns
 * the log into trimmed lines, which Containing and From search. Derived fixtures add a recording
 * document service for the order steps and a loopback FTP server. Importer makers, the document
 * service, the stored-orders hook and the imported order ids are process-wide, so whatever sets
 * one must put it back before the objects it refers to end.
 */
#include "Main/import/ImportOrdersDlg.h"

#include "Common/Files/ZippedOrderFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/import/ImportWindowSide.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/import/NativeImportOptions.h"
#include "Main/import/OrderImporters.h"
#include "Main/import/WaitingOrderSteps.h"
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "NativeImportFixture.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::kOrderTypeNames;

// The eight columns stand in the order in which NativeOrders writes its values, so a column added
// here needs a value in each row there. The text is also used by its length: one test cuts the
// heading off a file by dropping this many characters plus two for the line end.
constexpr const char* kNativeHeading = "Order ID,Invoice Customer,Invoice Address line 1,Invoice "
                                       "Postcode,SKU,Item title,Item quantity,Item price";

// Each id becomes one order of one line worth 10.00: "N100" gives "N100,Alice Smith,1 High St,AB1
// 2CD,SKU-N100,Widget,1,10.00". The SKU is built from the id so that a test can find or refuse the
// line of one certain order, as the trigger on 'SKU-J2' does. An empty list gives the heading
// alone.
std::string NativeOrders(const std::vector<std::string>& ids) {
    std::string text = std::string(kNativeHeading) + "\r\n";
    for (const std::string& id : ids)
        text += id + ",Alice Smith,1 High St,AB1 2CD,SKU-" + id + ",Widget,1,10.00\r\n";
    return text;
}

// Writes an order processing option under its plain name, with no type's number in it.
void SetShared(const char* name, long value) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
}

// An importer of another order type as a test installs it: it records what it was built with and
// imports one order when told to.
struct StandInResult {
    // Counts constructions, so 0 tells that the file was refused before an importer was asked for,
    // which a failed Import alone would not show.
    int built = 0;
    // A copy taken in the importer's constructor, so it can still be read after the run has
    // destroyed the importer.
    OrderImporterValues values;
    // Taken when Import is called and not at construction, because the sales name is not among the
    // arguments the base constructor gets.
    CString salesName;
};

// The importer is handed over in a unique_ptr and is gone once the run lets go of it, so all it
// learns goes into the StandInResult of the test. It reads no file and stores no order: tests that
// use it can judge the choice of importer, the values passed and the log, but not the order
// tables.
class CStandInImport : public COrderImport {
public:
    CStandInImport(const OrderImporterValues& v, StandInResult& result, bool succeed)
        : COrderImport(v.updateStockWhenPaid, v.importCurrency, v.taxModel, v.settingsNumber,
                       v.overwriteExisting, v.confirmEachOrder, v.vatPercentage, 0, v.verbose,
                       v.nextInvoiceNumber, nullptr, false, v.importProductDetails, v.updateStockFromProducts,
                       v.productSection, v.site, v.adjustShipVat, nullptr),
          m_result(result), m_bSucceed(succeed) {
        ++m_result.built;
        m_result.values = v;
    }
    // The count and the return value move together: 1 and true, or 0 and false. The run log's "1
    // Orders Imported" comes from this count, though no row is written.
    bool Import(long& count) override {
        m_result.salesName = m_strSalesName;
        count = m_bSucceed ? 1 : 0;
        return m_bSucceed;
    }

private:
    // A reference, so the result has to outlive the importer and also the maker that captured it.
    StandInResult& m_result;
    bool m_bSucceed;
};

// Base of all tests here. It gives each test fresh type names, an empty list of imported ids and a
// folder "in", and removes the importer makers a test has installed even when an assertion ended
// the test early.
class ImportRunTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        // The base comes first, because the program folder, the registry values and the database
        // used below belong to its sandbox.
        SiteDatabaseTest::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        // Emptied after the names file is written, so that names left in this process-wide list by
        // an earlier test are not used in place of the file's.
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        // The summaries below are about orders; products have tests of their own.
        SetShared("ImportProductDetails", 0);
        fs::create_directories(Path("in"));
    }
    void TearDown() override {
        // Makers outlive a test, and each captured a reference to a local of it. An empty maker
        // takes them out. A type installed in several cases is listed several times, and is then
        // simply set to empty again.
        for (int type : m_installed)
            SetOrderImporterMaker(type, {});
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        SiteDatabaseTest::TearDown();
    }

    // The controller as the scheduler builds it, with one type of ours added.
    std::unique_ptr<CImportOrdersDlg> Controller(int orderType, const CString& file,
                                                 const CString& name = "Orders") {
        auto dlg = std::make_unique<CImportOrdersDlg>(false, nullptr, "My Shop", true, false,
                                                      CString(ProgramFolder().c_str()));
        // An expectation and not an assertion: the fatal macros return without a value, which a
        // function returning a pointer cannot do. A negative row would mean the type was not
        // added.
        EXPECT_GE(dlg->AddImportType(orderType, name, file, false), 0);
        return dlg;
    }
    // Builds the text by which a run looks up its type, with the list's own spelling of the type:
    // Key(6, "Remote") gives "Remote [FTP Native]". The order type is used as an index without a
    // check, so it must be one the names table has.
    static CString Key(int orderType, const CString& name = "Orders") {
        return name + " [" + kOrderTypeNames[orderType] + "]";
    }

    // The run log's lines of one call, trimmed of their indent.
    std::vector<std::string> Capture(const std::function<void()>& run) {
        // Declared outside the inner block, since the lines are read only after the log has been
        // detached from it.
        CStringArray memory;
        {
            // The box is made first and so destroyed last: both redirections of the log end before
            // the objects they point to. If the run throws, the same order undoes them.
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            run();
        }
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i) {
            std::string line = memory[i].GetString();
            // For a line of spaces only, the search gives npos and erase clears the whole line.
            // Such a line stays in the result as an empty text, so positions still match the log.
            line.erase(0, line.find_first_not_of(' '));
            lines.push_back(line);
        }
        return lines;
    }
    // One scheduled run from start to end. The key must be that of a type in the controller, or
    // the run fails before it reads a file. With process false the orders are imported and nothing
    // more is done to them; with true the enabled order steps follow.
    std::vector<std::string> RunUnattended(CImportOrdersDlg& dlg, const CString& key, bool process = false) {
        return Capture([&] {
            dlg.SetUnattended(MakeSiteSession("My Shop"), key, process);
            dlg.RunAutoImport();
        });
    }
    // Matches parts of lines, with case counting, and keeps repeats. Tests compare the size with 1
    // to prove that a message was written once and not merely written.
    static std::vector<std::string> Containing(const std::vector<std::string>& lines,
                                               const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }
    // The lines from the first one equal to `first` on.
    static std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
        // Compares whole trimmed lines: "Order Processing" is not found in a longer line that
        // contains it. When no line is equal the result is empty, which is why callers assert the
        // size before they cut off its beginning.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == first)
                return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
        return {};
    }

    // The maker keeps a reference to the result, which therefore must live until the maker is
    // taken out, while the success flag is copied.
    void InstallStandIn(int orderType, StandInResult& result, bool succeed = true) {
        // Noted before the maker is set, so TearDown knows the type whatever happens next in the
        // test.
        m_installed.push_back(orderType);
        SetOrderImporterMaker(orderType, [&result, succeed](const OrderImporterValues& v) {
            return std::make_unique<CStandInImport>(v, result, succeed);
        });
    }

    // Gives the number as text, as Value does, so it is compared with "2" and not with 2. The
    // condition goes into the statement as written; without one it counts the whole table.
    CString Count(const char* table, const char* where = "1=1") {
        return Value(CString("select count(*) from ") + table + " where " + where);
    }
    // While it lives, a run ends by a throw once its import has stored orders, where a killed run
    // would stop before its order steps.
    struct CutShort {
        // The hook is set while the member is initialised, and the hook that was there before is
        // what gets stored. The throw ends the run after the orders are committed to the table but
        // before their steps; the tests carry on after it, so it does not leave RunAutoImport.
        explicit CutShort(ImportRunTest& test)
            : previous(SetImportStoredHookForTesting([&test] {
                  // Looks at the whole table, so orders of an earlier run count too. With an empty
                  // table the hook does nothing and the run goes on to its end.
                  if (test.Count("TOrder") != "0")
                      throw std::runtime_error("killed");
              })) {}
        // Putting the former hook back lets the next run in the same test go through to its steps.
        ~CutShort() { SetImportStoredHookForTesting(std::move(previous)); }
        CutShort(const CutShort&) = delete;
        CutShort& operator=(const CutShort&) = delete;
        ImportStoredHook previous;
    };
    // Made through a pointer because CutShort can be neither copied nor assigned, and because
    // callers choose at run time between one and none.
    std::unique_ptr<CutShort> CutShortAfterTheImport() { return std::make_unique<CutShort>(*this); }
    // Takes a name relative to the sandbox and returns the full path, ready to be given to a type
    // or a request.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        vqtest::WriteWholeFile(path, text);
        return path;
    }

private:
    std::vector<int> m_installed;
};

// The full path of a plain file: two orders are stored, listed as imported, then paid and shipped.
// It also holds the run to what it must not change: the user's file, the controller's unattended
// state and the process-wide message flag.
TEST_F(ImportRunTest, NativeFileImportsUnattendedAndItsOrdersAreProcessed) {
    SetShared("OrderProcessingPaid", 1);
    SetShared("OrderProcessingShip", 1);
    SetShared("OrderProcessingUnShip", 1);
    const std::string file = Write("in/orders.csv", NativeOrders({"N100", "N101"}));
    auto dlg = Controller(0, file.c_str());
    // As the programs do: the orders object reaches its documents through it.
    InstallOrderDocumentEngine();
    // Given a known value before the run, so that the check at the end shows the run put it back
    // and did not just find it so.
    g_bSuppressAssistantMessages = false;
    std::vector<std::string> lines;
    {
        // The fake sleep lasts only for the run, so that the pauses of the order steps do not slow
        // the test.
        vqtest::FakeSleep noWait;
        lines = RunUnattended(*dlg, Key(0), true);
    }

    // The order of these lines matters and is compared, but only as a beginning: further lines may
    // follow the shipping step.
    const std::vector<std::string> expected = {
        "2 Orders Imported",      "There are orders to Process for [My Shop]",
        "Order Processing",       "Orders found to Process",
        "Marking orders as paid", "Marking the order as shipped"};
    // Cuts the log at "2 Orders Imported", so that whatever was logged while the file was read
    // does not matter.
    const std::vector<std::string> tail = From(lines, expected.front());
    ASSERT_GE(tail.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());

    EXPECT_EQ(Count("TOrder"), "2");
    // The list must hold each new order's number once, in the order they were stored. The inner
    // select sorts first, because group_concat joins the rows as it receives them.
    EXPECT_EQ(
        std::string(g_strImportedOrderIds.GetString()),
        std::string(Value("select group_concat(nOrderSeq, ',') from (select nOrderSeq from TOrder order by "
                          "nOrderSeq)")
                        .GetString()));
    // Both states are asked of the same row, so two orders of which one is paid and the other
    // shipped would not pass.
    EXPECT_EQ(Count("TOrder", "nPaymentStatus = 10 and nShippedStatus = 1"), "2");
    // A file named by the type is the user's: it stays.
    EXPECT_TRUE(fs::exists(file));
    // The run leaves the controller and the process as it found them.
    EXPECT_FALSE(dlg->m_bUnattended);
    EXPECT_TRUE(dlg->m_UnattendedSite.GetSite().IsEmpty());
    EXPECT_FALSE(g_bSuppressAssistantMessages);
}

// A PayPal file is read by its column names, in whatever order they come; an activity download
// without the columns orders are made of is refused by their names and the run fails.
TEST_F(ImportRunTest, APayPalFileIsReadByItsColumnNamesOrRefusedNamingWhatItLacks) {
    // The type's options as the PayPal format sets them: under its own number, and under the plain
    // names the importer reads while types share their settings.
    const auto usePayPal = [](const CImportOrdersDlg& dlg, int index) {
        // Can only run after the type was added, as it needs that type's settings number. Heading
        // and date format come from the preset itself, so the test follows the preset when it
        // changes.
        const ShopFormatPreset& preset = GetShopFormatPreset(kFormatPayPal);
        // The same four values are written twice, once for number 0 and once for the type's own
        // number, so it does not matter which of the two the importer reads.
        for (long number : {0L, dlg.m_Types.records[index].m_nSettingsNumber}) {
            CRegistryKey key;
            key.WriteLong(RegKeyOrderProcessing, "\\FNKD",
                          NativeOptionValueName("NativeImportFormat", false, number), kFormatPayPal);
            key.WriteLong(RegKeyOrderProcessing, "\\FNKD",
                          NativeOptionValueName("NativeImportUseNewHeading", false, number), 1);
            key.WriteString(RegKeyOrderProcessing, "\\FNKD",
                            NativeOptionValueName("NativeImportNewHeading", false, number), preset.heading);
            key.WriteLong(RegKeyOrderProcessing, "\\FNKD",
                          NativeOptionValueName("NativeImportDateFormat", false, number), preset.dateFormat);
        }
    };
    // The layout's columns back to front, with two payments received, a withdrawal, a payment still
    // pending and a refund.
    const std::string reordered =
        "Item ID,Postal Address,Postage and Packaging Amount,Country,Postcode,"
        "State/Province/Region/County/Territory/Prefecture/Republic,Town/City,"
        "Address Line 2/District/Neighbourhood,Address Line 1,Receipt ID,Invoice Number,Reference Txn ID,"
        "Item Title,Transaction ID,To Email Address,From Email Address,Net,Fee,Gross,Currency,Status,Type,"
        "Name,Time Zone,Time,Date\r\n"
        "M1,\"Flat 2, High Road\",0.00,United Kingdom,AB1 2CD,,Leeds,,Flat 2,,,,Mug,TX1,shop@example.com,"
        "kim@example.com,11.40,-0.60,12.00,GBP,Completed,Website Payment,Kim Lee,GMT,10:15:00,21/03/2024\r\n"
        "P1,\"1 Low Road, Leeds\",0.00,United Kingdom,LS1 1AA,,Leeds,,1 Low "
        "Road,,,,Plate,TX2,shop@example.com,"
        "ann@example.com,8.70,-0.30,9.00,GBP,Completed,Web Accept Payment Received,Ann Wood,GMT,11:00:00,"
        "21/03/2024\r\n"
        ",,,,,,,,,,,,,TX3,,,-50.00,0.00,-50.00,GBP,Completed,General Withdrawal,,GMT,12:00:00,21/03/2024\r\n"
        "C1,,0.00,,,,,,,,,,Cup,TX5,shop@example.com,cy@example.com,4.70,-0.30,5.00,GBP,Pending,Website "
        "Payment,"
        "Cy Hale,GMT,12:30:00,21/03/2024\r\n"
        "M1,,,,,,,,,,,TX1,Mug,TX4,kim@example.com,shop@example.com,-12.00,0.00,-12.00,GBP,Completed,"
        "Payment Refund,Kim Lee,GMT,13:00:00,22/03/2024\r\n";
    {
        // Of the five rows only TX1 and TX2 become orders. TX3 is a withdrawal, TX5 is still
        // pending and TX4 is a refund, and they are left out without failing the run.
        const std::string file = Write("in/paypal.csv", reordered);
        auto dlg = Controller(0, file.c_str());
        // The type just added is the last one in the list, hence count - 1.
        usePayPal(*dlg, dlg->m_Types.count - 1);
        const std::vector<std::string> lines = RunUnattended(*dlg, Key(0));
        EXPECT_FALSE(Containing(lines, "2 Orders Imported").empty());
        EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
        // Shows which columns were used: the sales number is the Transaction ID and the total is
        // Gross, not Net. 12.00 reads as "12.0" because SQLite writes a real number as text with
        // at least one decimal.
        EXPECT_EQ(
            Value("select group_concat(sSalesNum || '/' || dGrandTotal, ' ') from (select * from TOrder "
                  "order by sSalesNum)"),
            "TX1/12.0 TX2/9.0");
        EXPECT_EQ(
            Value("select group_concat(sItemTitle, ' ') from (select sItemTitle from TOrderLine order by "
                  "nOrderLineSeq)"),
            "Mug Plate");
    }
    // PayPal's activity download as it comes: no item titles.
    const std::string download =
        "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,From Email Address,To Email Address,"
        "Transaction ID,Address Status,Sales Tax,Reference Txn ID,Invoice Number,Receipt ID,Balance,"
        "Contact Phone Number,Subject,Note\r\n"
        "01/04/2024,09:00:00,GMT,Bo Park,Website Payment,Completed,GBP,20.00,-0.80,19.20,bo@example.com,"
        "shop@example.com,TX10,Confirmed,0.00,,,,219.20,,,\r\n"
        "01/04/2024,09:30:00,GMT,Cy Hale,Website Payment,Completed,GBP,15.00,-0.65,14.35,cy@example.com,"
        "shop@example.com,TX11,Confirmed,0.00,,,,233.55,,,\r\n"
        "01/04/2024,10:00:00,GMT,,General Currency Conversion,Completed,USD,-5.00,0.00,-5.00,,,TX12,,0.00,,,,"
        "228.55,,,\r\n"
        "02/04/2024,08:00:00,GMT,Bo Park,Payment Refund,Completed,GBP,-20.00,0.80,-19.20,shop@example.com,"
        "bo@example.com,TX13,,0.00,TX10,,,209.35,,,\r\n";
    const std::string file = Write("in/download.csv", download);
    // Has a name of its own and so a key of its own, which keeps it apart from the type of the
    // first part.
    auto dlg = Controller(0, file.c_str(), "Download");
    usePayPal(*dlg, dlg->m_Types.count - 1);
    const std::vector<std::string> lines = RunUnattended(*dlg, Key(0, "Download"));
    // The full stop after "Item Title" is part of the search: it proves that no second column is
    // named, though the download also has no address columns.
    EXPECT_EQ(Containing(lines, "it lacks the column Item Title.").size(), 1U)
        << "the one column of those it needs that the download lacks";
    EXPECT_FALSE(Containing(lines, "Run Failed.").empty());
    // The two are TX1 and TX2 of the first file. TX10 and TX11 would have made it four.
    EXPECT_EQ(Count("TOrder"), "2") << "nothing of the download was stored";
}

// The scheduler's tasks for two sites, run one after the other in one process: each run's orders go
// into its own site's database, and the site current before a run is current again after it.
TEST_F(ImportRunTest, TwoSitesImportedOneAfterTheOtherEachWriteOnlyTheirOwnDatabase) {
    const CSiteSession other = AddSite("Other Shop");
    struct SiteRun {
        CSiteSession site;
        std::string file;
    };
    // Two orders for one site and one for the other, with different letters, so that an order in
    // the wrong database shows both by number and by name.
    const SiteRun runs[] = {{Site(), Write("in/mine.csv", NativeOrders({"M1", "M2"}))},
                            {other, Write("in/other.csv", NativeOrders({"O1"}))}};
    for (const SiteRun& run : runs) {
        // Built here and not by Controller, which always gives "My Shop" as its site.
        CImportOrdersDlg dlg(false, nullptr, run.site.GetSite(), true, false,
                             CString(ProgramFolder().c_str()));
        ASSERT_GE(dlg.AddImportType(0, "Orders", run.file.c_str(), false), 0);
        std::vector<std::string> lines;
        {
            vqtest::FakeSleep noWait;
            lines = Capture([&] {
                dlg.SetUnattended(run.site, Key(0), false);
                dlg.RunAutoImport();
            });
        }
        const std::string site = run.site.GetSite().str();
        // Two counts are needed: the first proves there is one such line at all, the second that
        // it names this run's site. A line naming the other site would upset one of them.
        EXPECT_EQ(Containing(lines, "There are orders to Process for [").size(), 1u) << site;
        EXPECT_EQ(Containing(lines, "There are orders to Process for [" + site + "]").size(), 1u) << site;
        EXPECT_TRUE(Containing(lines, "Run Failed.").empty()) << site;
    }
    // Asked without a site, so it tells which site is current. The last run was for the other
    // shop, and the test's own shop must be back.
    EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=ZV_MyShop30")
        << "the test's own site is current";

    const char* kOrders =
        "select group_concat(sSalesNum, ',') from (select sSalesNum from TOrder order by sSalesNum)";
    EXPECT_STREQ(Value(kOrders), "M1,M2");
    // Opened on the other session, because Value asks the database of the test's own site.
    CDBAccess otherDb(other);
    EXPECT_STREQ(QueryValueText(otherDb, kOrders), "O1");
    EXPECT_STREQ(QueryValueText(otherDb, "select count(*) from TOrderLine"), "1");
}

// Each case breaks one thing a run depends on and expects a single line ending in "Run Failed.",
// no message that orders are ready, and an empty order table. The same fixture serves all of them,
// so a case that stored an order would show in those after it as well.
TEST_F(ImportRunTest, EveryFailureOfAnUnattendedRunEndsInRunFailed) {
    StandInResult refused;
    struct Case {
        const char* what;
        int orderType;
        std::string file; // "" none; a name: written under the sandbox with `text`
        std::string text;
        CString key; // empty: the type's own
        const char* site;
        std::string failure;
    };
    // Only what a case needs is filled in. With no file name the type gets an empty path; with a
    // name but no text the path is set and nothing is written there, which is the missing file.
    // Type 2 has no maker and so is not available, while type 4 has one whose import fails. The
    // last two differ from a good run only in the importer's answer and in the site.
    const Case cases[] = {
        {"no type with that key", 0, "", "", "Other [Native File]", "My Shop",
         "The Other [Native File] type has not been configured to automatically import orders. Run Failed."},
        {"the key differs in letter case only", 0, "in/a.csv", NativeOrders({"A1"}), "orders [Native File]",
         "My Shop",
         "The orders [Native File] type has not been configured to automatically import orders. Run Failed."},
        {"a type without a file", 0, "", "", "", "My Shop",
         "The Orders [Native File] type has not been configured to automatically import orders. Run Failed."},
        {"the file is missing", 0, "in/missing.csv", "", "", "My Shop", "can't be found. Run Failed."},
        {"a file the type does not read", 0, "in/b.csv", "Name,Value\r\nx,1\r\ny,2\r\n", "", "My Shop",
         "The orders of Orders [Native File] were not imported. Run Failed."},
        {"an importer that is not installed", 2, "in/c.txt", "order-id\titem\r\n1\t2\r\n3\t4\r\n", "",
         "My Shop", "Amazon Marketplace is not available. Run Failed."},
        {"an importer that fails", 4, "in/d.txt", "order-id\titem\r\n1\t2\r\n3\t4\r\n", "", "My Shop",
         "The orders of Orders [PlayTrade] were not imported. Run Failed."},
        {"a site without its database", 0, "in/e.csv", NativeOrders({"E1"}), "", "No Such Shop",
         "The order database of [No Such Shop] could not be opened. Run Failed."},
    };
    // Set once for all cases; its result is declared at the top of the test so that it outlives
    // each run.
    InstallStandIn(4, refused, false);
    for (const Case& c : cases) {
        std::string file;
        if (!c.file.empty()) {
            file = Path(c.file);
            if (!c.text.empty())
                vqtest::WriteWholeFile(file, c.text);
        }
        auto dlg = Controller(c.orderType, file.c_str());
        std::vector<std::string> lines;
        {
            vqtest::FakeSleep noWait;
            lines = Capture([&] {
                // An empty key stands for the type's own, so only the cases about keys write one
                // out. Order steps are asked for, which makes their absence from the log mean
                // something.
                dlg->SetUnattended(MakeSiteSession(c.site), c.key.IsEmpty() ? Key(c.orderType) : c.key, true);
                dlg->RunAutoImport();
            });
        }
        const std::vector<std::string> failed = Containing(lines, "Run Failed.");
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(failed.size(), 1u) << c.what;
        EXPECT_NE(failed[0].find(c.failure), std::string::npos) << c.what << ": " << failed[0];
        EXPECT_TRUE(Containing(lines, "There are orders to Process").empty()) << c.what;
        EXPECT_EQ(Count("TOrder"), "0") << c.what;
    }
    // Ids of a failed run left in this list would be taken for imported orders by whoever reads it
    // next.
    EXPECT_TRUE(g_strImportedOrderIds.IsEmpty());
}

TEST_F(ImportRunTest, EachOrderTypeTestsItsFileBeforeAnImporterIsBuilt) {
    struct Case {
        int orderType;
        std::string text;
        bool imports;
        std::string line; // expected in the log when not empty
    };
    // The escape ends at the "r", which is no hexadecimal digit, so the name holds the single byte
    // E9. Read as UTF-8 that byte would not be valid, so the comparison has to work on bytes.
    const std::string french = "Num\xE9ro de la fiche de vente,Nom\r\n1,a\r\n2,b\r\n";
    // Type 5 is tested by its first bytes only. Its good text is given with a length of 8, two
    // letters and six bytes, because the zero bytes in it would otherwise end the string after the
    // fifth. A case with an empty line expects a refusal or a success without looking for a
    // message of the check.
    const Case cases[] = {
        {1, "Sales record number,User\r\n1,a\r\n2,b\r\n", true, ""},
        {1, "Verkaufsprotokollnummer,Name\r\n1,a\r\n2,b\r\n", true, ""},
        // Windows-1252, as the French site writes it.
        {1, french, true, ""},
        {1, "Record,User\r\n1,a\r\n2,b\r\n", false, "The file does not appear to be a eBay file"},
        {2, "order-id\tsku\r\n1\ta\r\n2\tb\r\n", true, ""},
        {4, "Order\tsku\r\n1\ta\r\n2\tb\r\n", false, "The file does not appear to be a PlayTrade file"},
        // A RomanCart export is a zip: its first bytes are told, whatever follows.
        {5, "anything at all\r\n", false, "The file does not appear to be a RomanCart file"},
        {5, std::string("PK\x03\x04\x14\0\0\0", 8) + "orders.txt", true, ""},
        {11, "Order ID,Name\r\n1,a\r\n2,b\r\n", true, ""},
        {14, "Order ID,Name\r\n1,a\r\n2,b\r\n", false, ""},
        {42, "Order ID,Name\r\n1,a\r\n2,b\r\n", false, "Unknown import file type selected (42)"},
    };
    for (const Case& c : cases) {
        StandInResult result;
        InstallStandIn(c.orderType, result);
        const std::string file = Write("in/type.txt", c.text);
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        dlg.SetUnattended(MakeSiteSession("My Shop"), "Orders [x]", false);
        bool ok = false;
        std::vector<std::string> lines;
        {
            vqtest::FakeSleep noWait;
            lines = Capture([&] {
                // ImportFile is called directly, so no type has to be in the list and any number
                // can be tried. Members not named, such as the list row and the fetched flag, keep
                // their defaults. The key and site are those given to SetUnattended.
                ok = dlg.ImportFile({.source = ImportSource::Path(file.c_str()),
                                     .orderType = c.orderType,
                                     .settingsNumber = 3,
                                     .salesName = "Sales",
                                     .typeKey = "Orders [x]",
                                     .site = "My Shop"});
            });
        }
        // Zero builds for a refused file is the point of the test: the check comes before the
        // maker is asked.
        EXPECT_EQ(result.built, c.imports ? 1 : 0) << c.orderType << " " << c.text;
        EXPECT_EQ(ok, c.imports) << c.orderType;
        if (!c.line.empty()) {
            EXPECT_EQ(Containing(lines, c.line).size(), 1u) << c.line;
        }
        if (c.imports) {
            EXPECT_EQ(result.salesName, "Sales");
            // Settings number, path and sales name each have to arrive unchanged; 3 is used
            // because a default of 0 would not show that the value was passed on.
            EXPECT_EQ(result.values.settingsNumber, 3);
            EXPECT_EQ(std::string(result.values.fileName.GetString()), file);
            EXPECT_EQ(Containing(lines, "There are orders to Process for [My Shop]").size(), 1u);
        } else {
            // A refused file still gives its count and the heading of the order steps, each once,
            // as a run with nothing new does. "Run Failed." is what tells the two apart.
            EXPECT_EQ(Containing(lines, "0 Orders Imported").size(), 1u) << c.orderType;
            EXPECT_EQ(Containing(lines, "Order Processing").size(), 1u) << c.orderType;
            EXPECT_EQ(Containing(lines, "Run Failed.").size(), 1u) << c.orderType;
        }
        // The maker refers to this pass's result, which ends here. TearDown would come too late
        // for that.
        SetOrderImporterMaker(c.orderType, {});
    }
}

// A list of order numbers asked for directly reaches the importer as its file name: only moving
// orders between sites gives the native importer a database to copy from, so here nothing is
// copied, and a type that reads no heading builds its importer on the list.
TEST_F(ImportRunTest, AListOfOrderNumbersReachesTheImporterAsItsFileName) {
    struct Case {
        const char* what;
        int orderType;
        long useNewHeading;
        bool imports;
        std::vector<std::string> lines;
    };
    // With a heading configured the native type gets past the check and starts "Processing
    // !1,2...", then fails because nothing is copied. Without one it is stopped by the check. Type
    // 13 has no such check, so its importer is built and succeeds.
    const Case cases[] = {
        {"native, heading configured",
         0,
         1,
         false,
         {"Processing !1,2...", "The orders of Orders [x] were not imported. Run Failed."}},
        {"native",
         0,
         0,
         false,
         {"The file does not appear to be a Fennick file",
          "The orders of Orders [x] were not imported. Run Failed."}},
        {"a type that tests no heading", 13, 0, true, {"1 Orders Imported"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written in each case, also for type 13, so that no value of the case before it remains.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "NANativeImportUseNewHeading",
                                 c.useNewHeading);
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "NANativeImportNewHeading",
                                   kNativeHeading);
        StandInResult result;
        // The native cases must run the real importer, as it is its behaviour with a list that is
        // tested.
        if (c.orderType != 0)
            InstallStandIn(c.orderType, result);
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        dlg.SetUnattended(MakeSiteSession("My Shop"), "Orders [x]", false);
        bool ok = true;
        std::vector<std::string> lines;
        {
            vqtest::FakeSleep noWait;
            lines = Capture([&] {
                // OfTypeFile and not Path: the leading "!" is what makes the source a list of
                // order numbers, and Path would not look at it.
                ok = dlg.ImportFile({.source = ImportSource::OfTypeFile("!1,2", c.orderType),
                                     .orderType = c.orderType,
                                     .settingsNumber = 0,
                                     .salesName = "Sales",
                                     .typeKey = "Orders [x]",
                                     .site = "My Shop"});
            });
        }
        EXPECT_EQ(ok, c.imports);
        for (const std::string& line : c.lines)
            EXPECT_EQ(Containing(lines, line).size(), 1u) << line;
        if (c.imports) {
            // The whole text arrives, with its "!", so the importer can still tell a list from a
            // path.
            EXPECT_EQ(std::string(result.values.fileName.GetString()), "!1,2");
        }
        EXPECT_EQ(Count("TOrder"), "0");
        if (c.orderType != 0)
            SetOrderImporterMaker(c.orderType, {});
    }
}

TEST_F(ImportRunTest, OrdersAlreadyInTheDatabaseAreCountedInTheSummary) {
    // D1 to D20. The number is large enough for the plural message, while the second case below
    // gives the singular one.
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back("D" + std::to_string(i));
    // Writes the same file anew and builds a new controller each time, so the only thing that
    // carries over from run to run is the database.
    auto run = [&](const std::vector<std::string>& orders) {
        auto dlg = Controller(0, Write("in/orders.csv", NativeOrders(orders)).c_str());
        vqtest::FakeSleep noWait;
        return RunUnattended(*dlg, Key(0));
    };
    EXPECT_TRUE(Containing(run(twenty), "already in the database").empty());
    struct Case {
        const char* what;
        std::vector<std::string> orders;
        std::string processed;
        std::string skipped;
    };
    // The first case finds all twenty stored: 0 processed, 20 skipped. In the second D7 is known
    // and D21 is new: 1 processed, 1 skipped. That leaves 20 + 1 = 21 orders, as counted at the
    // end.
    const Case cases[] = {
        {"the same twenty again", twenty, "0 items successfully processed. 0 lines removed",
         "20 orders were already in the database and were skipped"},
        {"one of them and a new one",
         {"D7", "D21"},
         "1 items successfully processed. 0 lines removed",
         "1 order was already in the database and was skipped"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = run(c.orders);
        EXPECT_EQ(Containing(lines, c.processed).size(), 1u) << c.what;
        EXPECT_EQ(Containing(lines, c.skipped).size(), 1u) << c.what;
        // An order that is already stored is no failure, even when the file brings nothing else.
        EXPECT_TRUE(Containing(lines, "Run Failed.").empty()) << c.what;
    }
    EXPECT_EQ(Count("TOrder"), "21");
}

// A file of its heading alone, with or without the line end after it, is told by that heading,
// whatever heading the type configures: a quiet day imports nothing and fails nothing.
TEST_F(ImportRunTest, NativeHeadingOnlyFileIsAQuietDayWithOrWithoutItsLineEnd) {
    struct Case {
        long useNewHeading;
        const char* heading;
        const char* lineEnd;
    };
    // The second value is what the type configures, not what the file holds: the file has the
    // native heading in all six cases. "Ref,Name" is therefore a heading that does not match the
    // file, and the run must still recognise it.
    const Case cases[] = {{0, kNativeHeading, "\r\n"}, {0, kNativeHeading, ""}, {1, kNativeHeading, ""},
                          {1, "Ref,Name", "\r\n"},     {1, "Ref,Name", "\n"},   {1, "Ref,Name", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useNewHeading << " " << c.heading << " [" << c.lineEnd << "]");
        const std::string file = Write("in/heading.csv", std::string(kNativeHeading) + c.lineEnd);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "NANativeImportUseNewHeading",
                                 c.useNewHeading);
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "NANativeImportNewHeading", c.heading);
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        dlg.SetUnattended(MakeSiteSession("My Shop"), "Orders [x]", false);
        std::vector<std::string> lines;
        bool imported = false;
        {
            vqtest::FakeSleep noWait;
            lines = Capture([&] {
                imported = dlg.ImportFile({.source = ImportSource::Path(file.c_str()),
                                           .orderType = 0,
                                           .settingsNumber = 0,
                                           .salesName = "Sales",
                                           .typeKey = "Orders [x]",
                                           .site = "My Shop"});
            });
        }
        // An empty day counts as success. If it gave false, a scheduled run would report a failure
        // each day without orders.
        EXPECT_TRUE(imported);
        EXPECT_TRUE(Containing(lines, "The file does not appear to be a Fennick file").empty());
        // The one line that tells a person why nothing was imported.
        EXPECT_EQ(Containing(lines, "The file holds no orders").size(), 1u);
        EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
        EXPECT_EQ(Count("TOrder"), "0");
    }
}

TEST_F(ImportRunTest, ZippedNativeFileIsUnzippedInPlaceAndImported) {
    // The plain file carries the identity name and goes into the archive under it, with the order
    // files' password. The archive itself has the name of an ordinary order file, so its name does
    // not give it away.
    const std::string plain = Write("src/" + std::string(kOrderFileIdentityName), NativeOrders({"Z1"}));
    const std::string file = Path("in/orders.csv");
    CString source = plain.c_str();
    ASSERT_EQ(AddFileToZip(source, file.c_str(), false, false, kOrderFileIdentityName, false, false,
                           GetOrderFilePassword()),
              ZipDone);
    // A plain file would begin with "Or", from "Order ID". This makes sure that the import below
    // really starts from an archive.
    ASSERT_NE(vqtest::ReadWholeFile(file).substr(0, 2), "Or");
    auto dlg = Controller(0, file.c_str());
    std::vector<std::string> lines;
    {
        vqtest::FakeSleep noWait;
        lines = RunUnattended(*dlg, Key(0));
    }
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
    EXPECT_EQ(Count("TOrder", "sSalesNum = 'Z1'"), "1");
}

// The backup folder is named in the settings but not created by the test, and neither is its
// parent. One "Zipped OK!" and one file in it show a single backup, and the order shows that the
// import went on after it.
TEST_F(ImportRunTest, BackupBeforeTheImportCreatesItsFolder) {
    const std::string file = Write("in/orders.csv", NativeOrders({"B1"}));
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\FNKD", "Backup On", true);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "Backup Dir", Path("backups/new").c_str());
    auto dlg = Controller(0, file.c_str());
    std::vector<std::string> lines;
    {
        vqtest::FakeSleep noWait;
        lines = RunUnattended(*dlg, Key(0));
    }
    EXPECT_EQ(Containing(lines, "Zipped OK!").size(), 1u);
    EXPECT_EQ(vqtest::ListTree(Path("backups/new")).size(), 1u);
    EXPECT_EQ(Count("TOrder"), "1");
}

// ---- orders waiting for their order steps -------------------------------------------------------

// Prints by recording the orders it was handed; told to, it throws as a printer that went away.
class CRecordingDocuments : public COrderDocumentService {
public:
    // Records first and throws afterwards, so a print that fails is counted as well. The test of
    // the run limit relies on this when it compares the number of prints with the number of runs.
    void ProcessDocuments(CWendleOrdersDlg& window, int, const CString&, const CString&, long) override {
        printed.push_back(window.GetOrderIdsToProcess().GetString());
        given.push_back(&window);
        sites.push_back(window.SiteName().str());
        if (fail)
            throw std::runtime_error("the printer went away");
    }
    void LoadMacros(CWendleOrdersDlg&) override {}

    // One entry for each call, holding the ids of that call joined by commas. A run that printed
    // its orders in two goes would leave two entries.
    std::vector<std::string> printed;
    // The orders object each print was handed, and the site it worked on.
    std::vector<const CWendleOrdersDlg*> given;
    // Copied as text during the call, because the orders object belongs to the run and may be gone
    // when the test looks; its pointer above is for comparing only.
    std::vector<std::string> sites;
    // Can be changed between runs, which lets one test fail a run and then let the next succeed.
    bool fail = false;
};

// Switches on two steps, paid and picking list. Paid comes first, so a print that throws leaves
// the orders paid but still waiting, and the two can be told apart.
class ImportRunOrderStepsTest : public ImportRunTest {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        SetShared("OrderProcessingPaid", 1);
        SetShared("OrderProcessingPickingList", 1);
        // The service is held by pointer to a member of this fixture and is not owned by whoever
        // uses it.
        SetOrderDocumentService(&documents);
    }
    void TearDown() override {
        // Taken out before the base is torn down and before the member it points to is destroyed.
        SetOrderDocumentService(nullptr);
        ImportRunTest::TearDown();
    }

    // One scheduled import of the file; cutShort ends the run by a throw between the import and
    // the order steps, where a killed run would stop.
    std::vector<std::string> Run(const std::string& file, bool processOrders, bool cutShort = false) {
        auto dlg = Controller(0, file.c_str());
        vqtest::FakeSleep noWait;
        // Declared last and so undone first, after the run has ended. The hook is in place only
        // while this one run lasts.
        auto cut = cutShort ? CutShortAfterTheImport() : nullptr;
        return RunUnattended(*dlg, Key(0), processOrders);
    }
    // nOrderSeq of the orders with these sales numbers, in the order given.
    std::string Ids(const std::vector<std::string>& salesNumbers) {
        // Asks for one order at a time, because a single select would give the numbers in the
        // table's order and not in the one asked for.
        std::string ids;
        for (const std::string& number : salesNumbers)
            ids += (ids.empty() ? "" : ",") +
                   std::string(
                       Value(("select nOrderSeq from TOrder where sSalesNum = '" + number + "'").c_str()));
        return ids;
    }
    // Sorted by number, so it equals Ids only when those orders are named in the order they were
    // stored. With nobody waiting the text is empty.
    std::string Waiting() {
        return Value(
                   "select group_concat(nOrderSeq, ',') from (select nOrderSeq from TOrderStepsWaiting order "
                   "by nOrderSeq)")
            .GetString();
    }
    // How many of the orders with these sales numbers are stored, and how many of them are paid.
    std::string Stored(const std::vector<std::string>& salesNumbers, const std::string& also = "1=1") {
        // Builds the list for the SQL condition: two numbers A1 and A2 give 'A1','A2'. The extra
        // condition is put before it, which is how Paid counts only those with status 10. Being a
        // count, it also shows an order stored twice.
        std::string list;
        for (const std::string& number : salesNumbers)
            list += (list.empty() ? "'" : ",'") + number + "'";
        return Count("TOrder", (also + " and sSalesNum in (" + list + ")").c_str()).GetString();
    }
    std::string Paid(const std::vector<std::string>& salesNumbers) {
        return Stored(salesNumbers, "nPaymentStatus = 10");
    }

    CRecordingDocuments documents;
};

TEST_F(ImportRunOrderStepsTest, OnlyARunWithOrderStepsKeepsItsOrdersWaitingUntilTheStepsRan) {
    struct Case {
        const char* what;
        std::vector<std::string> orders;
        bool processOrders;
        bool cutShort;
        bool waiting; // the orders wait afterwards
    };
    // Each case uses its own letter, so its orders are new to the database and are not skipped as
    // known from the case before.
    const Case cases[] = {
        {"steps off, cut short", {"A1", "A2"}, false, true, false},
        {"steps off, run to the end", {"B1"}, false, false, false},
        {"steps on, cut short", {"C1", "C2"}, true, true, true},
        {"steps on, run to the end", {"D1", "D2"}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before may have left waiting, since a run would take those orders
        // up and print them with its own.
        Exec("DELETE FROM TOrderStepsWaiting");
        documents.printed.clear();
        const std::vector<std::string> lines =
            Run(Write("in/orders.csv", NativeOrders(c.orders)), c.processOrders, c.cutShort);
        const std::string all = std::to_string(c.orders.size());
        ASSERT_EQ(Stored(c.orders), all);
        EXPECT_EQ(Waiting(), c.waiting ? Ids(c.orders) : "");
        // The steps take place only when they were asked for and the run got that far. Payment and
        // printing must both agree with this.
        const bool stepsRan = c.processOrders && !c.cutShort;
        EXPECT_EQ(Paid(c.orders), stepsRan ? all : "0");
        // One print with all orders of the file, or no print at all.
        EXPECT_EQ(documents.printed,
                  stepsRan ? std::vector<std::string>{Ids(c.orders)} : std::vector<std::string>{});
        EXPECT_TRUE(Containing(lines, "left from an earlier run").empty());
    }
}

// The steps work on the run's own orders object, on the task's site: not on the site the main
// program used last ("Last Site"), whose templates and per-site options are another shop's.
TEST_F(ImportRunOrderStepsTest, TheStepsWorkOnTheirOwnOrdersObjectOnTheTasksSite) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Another Shop");
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 0);
    // A second orders object that exists while the run goes on. The document service must be
    // handed a different one, or the steps would work on whatever site this one shows.
    CWendleOrdersDlg window;
    Run(Write("in/orders.csv", NativeOrders({"W1"})), true);
    ASSERT_EQ(documents.given.size(), 1u);
    EXPECT_NE(documents.given[0], &window);
    EXPECT_EQ(documents.sites, std::vector<std::string>{"My Shop"});
}

TEST_F(ImportRunOrderStepsTest, TheNextRunProcessesTheWaitingOrdersFirstWithItsOwnOnceEach) {
    struct Case {
        const char* what;
        bool printFails; // the first run's steps fail at the picking list, else it is cut short
        std::vector<std::string> second; // the second run's file
        std::vector<std::string> all;    // the orders processed by the second run, in their order
    };
    // In the first case E1 and E2 wait and E3 is new, so three are processed. In the second the
    // file brings nothing new, yet F1 and F2 still get their steps. In the third G1 and G2 are
    // already paid but not printed, and are done again together with G3.
    const Case cases[] = {
        {"cut short, then a file with a new order", false, {"E3"}, {"E1", "E2", "E3"}},
        {"cut short, then the same file again", false, {"F1", "F2"}, {"F1", "F2"}},
        {"a step threw, then the same file with one more", true, {"G1", "G2", "G3"}, {"G1", "G2", "G3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first run always gets the first two of the orders expected in the end.
        const std::vector<std::string> first{c.all[0], c.all[1]};
        documents.printed.clear();
        documents.fail = c.printFails;
        // A failing print replaces the throw after the import: the first run is stopped in one way
        // or the other, not both.
        Run(Write("in/first.csv", NativeOrders(first)), true, !c.printFails);
        ASSERT_EQ(Waiting(), Ids(first));
        EXPECT_EQ(Paid(first), c.printFails ? "2" : "0") << "a step that fails comes after the paid step";

        documents.printed.clear();
        documents.fail = false;
        const std::vector<std::string> lines = Run(Write("in/second.csv", NativeOrders(c.second)), true);

        EXPECT_EQ(Containing(lines, "Processing 2 orders left from an earlier run").size(), 1u);
        // One entry proves a single print with the waiting orders ahead of the new ones and none
        // named twice.
        EXPECT_EQ(documents.printed, std::vector<std::string>{Ids(c.all)});
        const std::string all = std::to_string(c.all.size());
        EXPECT_EQ(Paid(c.all), all);
        EXPECT_EQ(Waiting(), "");
        // Counts by the case's letter and not by the list of numbers, so that it covers whatever
        // was stored under that letter.
        EXPECT_EQ(Count("TOrder", ("sSalesNum like '" + c.all[0].substr(0, 1) + "%'").c_str()).GetString(),
                  all)
            << "no order stored twice";
        // The lines of a normal run, then the taken-up orders' line just before the steps.
        std::vector<std::string> expected{"Order Processing"};
        // This line is expected only where the log has it, as the second file may hold nothing but
        // known orders. What matters is that the taken-up orders' line comes after it and right
        // before the first step.
        if (!Containing(lines, "Orders found to Process").empty())
            expected.push_back("Orders found to Process");
        expected.push_back("Processing 2 orders left from an earlier run");
        expected.push_back("Marking orders as paid");
        const std::vector<std::string> tail = From(lines, "Order Processing");
        ASSERT_GE(tail.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<long>(expected.size())),
                  expected);
    }
}

TEST_F(ImportRunOrderStepsTest, OrdersWhoseStepsFailEveryRunAreGivenUpAfterTheLimit) {
    documents.fail = true;
    const std::string file = Write("in/orders.csv", NativeOrders({"H1", "H2"}));
    // The same file is used each time. The first run stores H1 and H2; in the later ones they are
    // skipped as known and come to the steps only because they wait.
    for (long run = 1; run <= kOrderStepsRunLimit; ++run) {
        SCOPED_TRACE(run);
        const std::vector<std::string> lines = Run(file, true);
        const std::vector<std::string> givenUp = Containing(lines, "are not tried again");
        // Up to the limit the orders go on waiting without a word about giving up. In the last run
        // they are dropped and named in one line.
        if (run < kOrderStepsRunLimit) {
            EXPECT_EQ(Waiting(), Ids({"H1", "H2"}));
            EXPECT_TRUE(givenUp.empty());
        } else {
            EXPECT_EQ(Waiting(), "");
            ASSERT_EQ(givenUp.size(), 1u);
            // The 3 is written out, so this text has to change together with kOrderStepsRunLimit.
            EXPECT_NE(givenUp[0].find("failed 3 times for orders " + Ids({"H1", "H2"})), std::string::npos)
                << givenUp[0];
        }
    }
    // One print in each run and no more: a failing step is not repeated within the same run.
    EXPECT_EQ(documents.printed.size(), static_cast<size_t>(kOrderStepsRunLimit));
}

// What a stopped run printed is noted only beside orders still waiting, is no waiting order or
// failed run itself, and goes with its order's waiting record: when the steps ran, when they are
// given up, and when a new import of the order starts it afresh.
TEST_F(ImportRunOrderStepsTest, PrintsOfAStoppedRunStayBesideTheirWaitingOrdersOnly) {
    const CString type = "Shop [FTP Native]";
    const std::string file = Write("in/orders.csv", NativeOrders({"P1", "P2", "P3"}));
    // Stores the three orders without steps, so none of them waits and the records below are made
    // by the test alone.
    Run(file, false);
    const std::string ids = Ids({"P1", "P2", "P3"});
    const std::string p1 = Ids({"P1"}), p2 = Ids({"P2"}), p3 = Ids({"P3"});
    CDBAccess database(true);
    for (const std::string& id : {p1, p2, p3})
        ASSERT_TRUE(RecordOrderAwaitingSteps(database, std::stol(id), type));
    // P3 is stored but no longer waits, which is what the notes must take account of.
    Exec(("DELETE FROM TOrderStepsWaiting WHERE nOrderSeq = " + p3).c_str());
    PrintedOrderSteps printed;
    // The three lists differ on purpose: P1 to P3 for picking, P1 alone for invoices, P1 and P2
    // for packing. A mix-up of two kinds would show in what is read back.
    printed.pickingList = (p1 + "," + p2 + "," + p3).c_str();
    printed.invoices = p1.c_str();
    printed.packingLists = (p1 + "," + p2).c_str();
    ASSERT_TRUE(RecordStepsPrinted(database, type, printed));
    // Noted twice, kept once.
    ASSERT_TRUE(RecordStepsPrinted(database, type, printed));
    // Joins the three lists in the order picking, packing, invoices, so a single text shows all of
    // them; an empty list leaves nothing between the bars.
    auto read = [&] {
        const PrintedOrderSteps back = ReadStepsPrinted(database, type);
        return std::string(back.pickingList.GetString()) + " | " + back.packingLists.GetString() + " | " +
               back.invoices.GetString();
    };
    EXPECT_EQ(read(), p1 + "," + p2 + " | " + p1 + "," + p2 + " | " + p1) << "P3 is not waiting";
    EXPECT_EQ(std::string(ReadOrdersAwaitingSteps(database, type).GetString()), p1 + "," + p2);
    // Takes the second list out of the first: P1, P2, P3 without P1 and P3 leaves P2.
    EXPECT_EQ(std::string(OrderIdsNotIn(ids.c_str(), (p1 + "," + p3).c_str()).GetString()), p2);

    // A new import of P1 starts it afresh; the steps of P2 given up take its notes with them.
    ASSERT_TRUE(RecordOrderAwaitingSteps(database, std::stol(p1), type));
    // Recording P1 again clears its notes in all three kinds. P2 keeps its own, and had none for
    // invoices.
    EXPECT_EQ(read(), p2 + " | " + p2 + " | ");
    // One failure fewer than the limit reports no one. The next count, made after the loop,
    // reaches the limit, returns P2 and removes it with its notes.
    for (long run = 1; run < kOrderStepsRunLimit; ++run)
        EXPECT_EQ(CountFailedOrderSteps(database, type, p2.c_str()), "");
    EXPECT_EQ(std::string(CountFailedOrderSteps(database, type, p2.c_str()).GetString()), p2);
    EXPECT_EQ(read(), " |  | ");
    ASSERT_TRUE(RecordStepsPrinted(database, type, printed));
    // The same notes are offered again, but now only P1 waits, so P2 and P3 leave no trace.
    EXPECT_EQ(read(), p1 + " | " + p1 + " | " + p1);
    ASSERT_TRUE(RemoveOrdersAwaitingSteps(database, type, p1.c_str()));
    EXPECT_EQ(Waiting(), "");
}

// A step that fails fails the run with a line, whatever failed: a statement refused, a print
// job that threw. The orders wait for the next run.
TEST_F(ImportRunOrderStepsTest, AStepThatFailsFailsTheRunOnceWithALine) {
    struct Case {
        const char* what;
        // Null when the case needs no trigger.
        const char* trigger; // SQLite's own statement, past the Access dialect
        bool printFails;
    };
    // The trigger refuses only updates that name the payment column. Inserting the order still
    // works, so the failure falls into the steps and not into the import.
    const Case cases[] = {
        {"the paid statement refused",
         "CREATE TRIGGER refuse BEFORE UPDATE OF nPaymentStatus ON TOrder BEGIN SELECT RAISE(ABORT, "
         "'refused'); END",
         false},
        {"the print job threw", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM TOrderStepsWaiting");
        if (c.trigger)
            Db().GetDatabase().ExecuteSQL(c.trigger);
        documents.fail = c.printFails;
        const std::string letter = c.printFails ? "M" : "L";
        const std::vector<std::string> lines =
            Run(Write("in/orders.csv", NativeOrders({letter + "1"})), true);
        // Dropped before anything is checked, so that it cannot reach into the next case.
        if (c.trigger)
            Db().GetDatabase().ExecuteSQL("DROP TRIGGER refuse");
        documents.fail = false;
        const std::vector<std::string> failed = Containing(lines, "Run Failed.");
        // The lines are printed on failure, since a wrong count says little without them.
        EXPECT_EQ(failed.size(), 1u) << ::testing::PrintToString(lines);
        // The failed step must not cost the order its place: it waits, and the next run tries it
        // again.
        EXPECT_EQ(Waiting(), Ids({letter + "1"}));
    }
}

TEST_F(ImportRunOrderStepsTest, AnOrderRolledBackLeavesNoWaitingRecord) {
    struct Case {
        const char* what;
        const char* trigger;
    };
    // Both triggers pick the second of three orders, the first case by the SKU built from its id,
    // the other by its sales number. The first breaks the order in the middle, the second after
    // its lines, at the last record that belongs to it.
    const Case cases[] = {
        {"a line of the order refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON TOrderLine WHEN NEW.sSKU = 'SKU-J2' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"its waiting record refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON TOrderStepsWaiting WHEN NEW.nOrderSeq = "
         "(SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'K2') BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares pointers, which works because the case and the first element of the table hold
        // the very same one.
        const std::string letter = c.trigger == cases[0].trigger ? "J" : "K";
        Exec("DELETE FROM TOrderStepsWaiting");
        // SQLite's own statements, past the Access dialect.
        Db().GetDatabase().ExecuteSQL(c.trigger);
        // Steps are on, so that waiting records are written, and the run is cut short, so that
        // they are still there to be looked at.
        Run(Write("in/orders.csv", NativeOrders({letter + "1", letter + "2", letter + "3"})), true, true);
        Db().GetDatabase().ExecuteSQL("DROP TRIGGER refuse");
        // The order, its line and its waiting record stand or fall together. The orders before and
        // after it stay, so one refused order does not undo its neighbours.
        EXPECT_EQ(Count("TOrder", ("sSalesNum = '" + letter + "2'").c_str()), "0");
        EXPECT_EQ(Count("TOrderLine", ("sSKU = 'SKU-" + letter + "2'").c_str()), "0");
        EXPECT_EQ(Waiting(), Ids({letter + "1", letter + "3"}));
    }
}

// The import window as far as the controller sees it: its run list, and no questions.
class CListOnlyImportWindow : public CImportWindowSide {
public:
    // These do nothing, so a run started through this window can be tested without a dialog.
    void TakeDialogData() override {}
    void ShowDialogData() override {}
    bool EditImportType() override { return false; }
    // Answers as a user who picks no file. A path asked for here would hide that the run did not
    // find its own.
    bool PromptForFile(CString&, int) override { return false; }
    CRunListBox* GetLogListBox() override { return &list; }
    void ShowImportResult(int, long, const CString&) override {}
    bool CanShowProducts() const override { return false; }
    void ShowProducts(const CString&) override {}
    void AskAssistantQuestion(const CString&, bool&) override {}

    // Public, so that the test can read the window's log after the run. These lines still have
    // their indent, unlike those from Capture.
    CMemoryListBox list;
};

// The FTP type: a native order file fetched from a server on 127.0.0.1.
class ImportRunFtpTest : public ImportRunTest {
protected:
    void SetUp() override {
        // Runs before the possible skip, because TearDown is called for a skipped test too and
        // needs what the base has set up.
        ImportRunTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        fs::create_directories(Path("root/in"));
    }
    // Serves the folder "root" and writes the commands it receives to ftp.log. With a command and
    // a number of seconds it answers that command late: Start("RETR", 20) holds back each file for
    // 20 seconds.
    void Start(const std::string& slowCommand = "", double slowSeconds = 0) {
        server = vqtest::StartFtpServer(Path("root"), Path("ftp.log"), slowCommand, slowSeconds);
    }
    CString Record(bool remove, const char* password = "secret", long timeout = 20) {
        CString scrambled;
        ScrambleTextReversed(password, scrambled);
        CString record;
        record.Format("#[%d][127.0.0.1][1][orders][%s][%ld][%d][/in/*.csv]", remove ? 1 : 0,
                      scrambled.GetString(), timeout, server->Port());
        return record;
    }
    // A new controller for each run, so what one run remembers for the next has to come from the
    // registry, the database or the disk.
    std::vector<std::string> Run(const CString& record) {
        auto dlg = Controller(6, record, "Remote");
        return RunUnattended(*dlg, Key(6, "Remote"));
    }
    // The local copies of fetched files. A run that went well leaves none.
    std::vector<std::string> Downloads() { return vqtest::ListTree(ProgramFolder() + "/FtpDownloads"); }

    // Resetting it ends the server; otherwise it runs until the test is over.
    std::unique_ptr<vqtest::LoopbackServer> server;
};

TEST_F(ImportRunFtpTest, FetchedFileIsImportedDeletedAndRemovedFromTheServerWhenAsked) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    // Each pass has its own order number, as the first pass's order is still in the database. With
    // removal off the file has to stay on the server, and no line may claim that it went.
    for (bool remove : {true, false}) {
        vqtest::WriteWholeFile(Path("root/in/orders.csv"), NativeOrders({remove ? "R1" : "K1"}));
        Start();
        const std::vector<std::string> lines = Run(Record(remove));
        EXPECT_TRUE(Containing(lines, "Run Failed.").empty()) << remove;
        EXPECT_EQ(Containing(lines, "has successfully been downloaded").size(), 1u);
        EXPECT_EQ(Count("TOrder", remove ? "sSalesNum = 'R1'" : "sSalesNum = 'K1'"), "1");
        // The order keeps the record it was fetched by, though it was imported from a local copy.
        const long number = AfxAtol(Value(CString("select nConnectID from TOrder where sSalesNum = '") +
                                          (remove ? "R1" : "K1") + "'"));
        // The imported path is that of the local copy, so the connection of the order can only be
        // right if the record itself was carried along.
        EXPECT_EQ(GetConnectionName(number), Record(remove));
        EXPECT_EQ(fs::exists(Path("root/in/orders.csv")), !remove);
        EXPECT_EQ(Containing(lines, "File /in/orders.csv has successfully been removed").size(),
                  remove ? 1u : 0u);
        EXPECT_TRUE(Downloads().empty()) << "the fetched copy is deleted after its import";
        // Ended before the next pass starts its own server on the same folder and log.
        server.reset();
    }
}

TEST_F(ImportRunFtpTest, OnlyTheFetchedFileIsRemoved) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    vqtest::WriteWholeFile(Path("root/in/a.csv"), NativeOrders({"A1"}));
    Start();
    auto dlg = Controller(6, Record(true), "Remote");
    const std::vector<std::string> lines = Capture([&] {
        dlg->SetUnattended(MakeSiteSession("My Shop"), Key(6, "Remote"), false);
        // The fetch is called directly, so the state that RunAutoImport would prepare, unattended
        // and with a type selected, has to be set by hand after SetUnattended.
        dlg->m_bUnattended = true;
        dlg->m_nSelectedType = dlg->FindImportType(Key(6, "Remote"));
        const CString local = dlg->DownloadRemoteFiles(Record(true), 0);
        // Inside a lambda this leaves only the lambda. The checks after it still run and would
        // fail as well.
        ASSERT_FALSE(local.IsEmpty());
        // Another file arrives between the fetch and the removal: it matches the pattern too.
        vqtest::WriteWholeFile(Path("root/in/b.csv"), NativeOrders({"B1"}));
        // The record still says "*.csv", which now matches two files. The removal has to go by
        // what was fetched, or b.csv would be lost without having been imported.
        EXPECT_TRUE(dlg->RemoveRemoteFiles(Record(true)));
    });
    EXPECT_FALSE(fs::exists(Path("root/in/a.csv")));
    EXPECT_TRUE(fs::exists(Path("root/in/b.csv")));
}

TEST_F(ImportRunFtpTest, FailedFetchesEndInRunFailedAndAnEmptyFolderDoesNot) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    struct Case {
        const char* what;
        const char* password;
        bool file;
        std::string failure; // empty: no failure
        std::string line;
    };
    // The two cases differ in who is at fault. A refused log-on has to fail the run and leave the
    // file alone; an empty folder is a day without orders and gives one plain line.
    const Case cases[] = {
        {"refused log-on", "Wr0ng-Pa55", true,
         "FTP: The FTP server refused the login for user orders: check the user name and password. Run "
         "Failed.",
         ""},
        {"empty folder", "secret", false, "", "FTP: There is no order file to retrieve (/in/*.csv)"},
    };
    Start();
    for (const Case& c : cases) {
        // Does nothing when the file is not there, which is so in the first pass.
        fs::remove(Path("root/in/orders.csv"));
        if (c.file)
            vqtest::WriteWholeFile(Path("root/in/orders.csv"), NativeOrders({"F1"}));
        const std::vector<std::string> lines = Run(Record(true, c.password));
        const std::vector<std::string> failed = Containing(lines, "Run Failed.");
        if (c.failure.empty()) {
            // The message is only built when the check fails, and then the list has a first
            // element. On success it is not touched.
            EXPECT_TRUE(failed.empty()) << c.what << ": " << failed.front();
        } else {
            ASSERT_EQ(failed.size(), 1u) << c.what;
            EXPECT_NE(failed[0].find(c.failure), std::string::npos) << failed[0];
        }
        if (!c.line.empty()) {
            EXPECT_EQ(Containing(lines, c.line).size(), 1u) << c.what;
        }
        EXPECT_EQ(Count("TOrder"), "0") << c.what;
        EXPECT_EQ(fs::exists(Path("root/in/orders.csv")), c.file) << c.what;
        // Holds for a wrong password as well: what was typed must not turn up in the log.
        EXPECT_TRUE(Containing(lines, c.password).empty()) << c.what;
    }
}

TEST_F(ImportRunFtpTest, OrdersAddedToTheFileAfterItsFetchAreImportedByTheNextRun) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    const std::string first = NativeOrders({"G1", "G2"});
    // The row of G3 without its heading: the heading's length plus two for the line end is cut
    // off, so that it can be appended to the file as it stands.
    const std::string added = NativeOrders({"G3"}).substr(std::string(kNativeHeading).size() + 2);
    vqtest::WriteWholeFile(Path("root/in/orders.csv"), first);
    vqtest::WriteWholeFile(Path("more.csv"), added);
    // The shop appends its newest order to the file just after the server has sent it.
    server = std::make_unique<vqtest::LoopbackServer>(
        "appending_ftp_server.py",
        std::vector<std::string>{"--root", Path("root"), "--user", "orders", "--password", "secret",
                                 "--command-log", Path("ftp.log"), "--grow", "/in/orders.csv", "--more",
                                 Path("more.csv")});

    // Fetches G1 and G2, while the server adds G3 right after sending. Removing the file now would
    // lose G3, so the run has to notice the change and leave it.
    std::vector<std::string> lines = Run(Record(true));
    EXPECT_EQ(Count("TOrder"), "2");
    EXPECT_EQ(Containing(lines, "FTP: /in/orders.csv changed on the server after it was fetched: it stays "
                                "there, and the next run imports what was added")
                  .size(),
              1u);
    EXPECT_TRUE(Containing(lines, "has successfully been removed").empty());
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
    EXPECT_EQ(vqtest::ReadWholeFile(Path("root/in/orders.csv")), first + added);

    // Fetches the longer file. G1 and G2 are skipped as known, G3 is imported, and this time the
    // file has not changed and is removed.
    lines = Run(Record(true));
    EXPECT_EQ(Count("TOrder"), "3");
    EXPECT_EQ(Count("TOrder", "sSalesNum = 'G3'"), "1");
    EXPECT_EQ(Containing(lines, "2 orders were already in the database and were skipped").size(), 1u);
    EXPECT_EQ(Containing(lines, "File /in/orders.csv has successfully been removed").size(), 1u);
    EXPECT_FALSE(fs::exists(Path("root/in/orders.csv")));
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
}

TEST_F(ImportRunFtpTest, AFileThatFailedIsFetchedAgainOnlyOnceItHasChanged) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    const std::string waiting =
        "FTP: /in/a.csv was not imported before and has not changed since: waiting for a corrected file";
    // Counts how often the server was asked for this path. The line end is part of the search, so
    // a longer name that begins the same is not counted.
    auto fetches = [&](const std::string& path) {
        const std::string log = vqtest::ReadWholeFile(Path("ftp.log"));
        int count = 0;
        for (size_t at = log.find("RETR " + path + "\n"); at != std::string::npos;
             at = log.find("RETR " + path + "\n", at + 1))
            ++count;
        return count;
    };
    // A file without the native columns, so its import fails. What is remembered about it then
    // decides all the runs that follow.
    vqtest::WriteWholeFile(Path("root/in/a.csv"), "Name,Value\r\nx,1\r\ny,2\r\n");
    Start();
    std::vector<std::string> lines = Run(Record(true));
    EXPECT_EQ(Containing(lines, "Run Failed.").size(), 1u);
    EXPECT_EQ(Containing(lines, "is kept as").size(), 1u);
    ASSERT_EQ(Downloads().size(), 1u);

    // Unchanged: not fetched, no new failure and no new copy, one line that says why.
    lines = Run(Record(true));
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
    EXPECT_EQ(Containing(lines, waiting).size(), 1u);
    EXPECT_TRUE(Containing(lines, "There is no order file to retrieve").empty());
    // Still 1: the file is recognised by its listing alone, without being fetched to compare it.
    EXPECT_EQ(fetches("/in/a.csv"), 1);
    EXPECT_EQ(Downloads().size(), 1u);
    EXPECT_TRUE(fs::exists(Path("root/in/a.csv")));

    // A person's import from the window tries it again all the same; the scheduled runs go on waiting.
    {
        CListOnlyImportWindow window;
        auto dlg = Controller(6, Record(true), "Remote");
        dlg->m_pWindowSide = &window;
        dlg->m_nSelectedType = dlg->FindImportType(Key(6, "Remote"));
        // With a window set and no unattended session, this is a person's attempt. The file is
        // fetched a second time, fails and is kept once more.
        dlg->AutoImportType();
        EXPECT_EQ(fetches("/in/a.csv"), 2);
        bool keptLine = false;
        for (const CString& line : window.list.Lines())
            keptLine = keptLine || line.Find("is kept as") >= 0;
        EXPECT_TRUE(keptLine);
    }
    // The failure in the window must not have cleared the record: the scheduled run waits again
    // and the count stays at 2.
    lines = Run(Record(true));
    EXPECT_EQ(Containing(lines, waiting).size(), 1u);
    EXPECT_EQ(fetches("/in/a.csv"), 2);

    // Another file beside it is fetched and imported meanwhile.
    vqtest::WriteWholeFile(Path("root/in/b.csv"), NativeOrders({"B1"}));
    lines = Run(Record(true));
    EXPECT_EQ(Containing(lines, waiting).size(), 1u);
    EXPECT_EQ(Count("TOrder", "sSalesNum = 'B1'"), "1");
    EXPECT_FALSE(fs::exists(Path("root/in/b.csv")));
    EXPECT_EQ(fetches("/in/a.csv"), 2);

    // Corrected: fetched again, imported and removed; nothing is waited for any more.
    vqtest::WriteWholeFile(Path("root/in/a.csv"), NativeOrders({"A1", "A2"}));
    // The new content changes the file, so the third fetch takes place, and both orders go in.
    lines = Run(Record(true));
    EXPECT_TRUE(Containing(lines, waiting).empty());
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
    EXPECT_EQ(fetches("/in/a.csv"), 3);
    EXPECT_EQ(Count("TOrder", "sSalesNum like 'A%'"), "2");
    EXPECT_FALSE(fs::exists(Path("root/in/a.csv")));
    // One copy from the first scheduled run and one from the window.
    EXPECT_EQ(Downloads().size(), 2u) << "a copy for each failed import, none for the runs that waited";
    // The record under the type's key is gone, so a later file of the same name is not held back
    // by it.
    EXPECT_TRUE(CRegistryKey()
                    .ReadString(RegKeyOrderProcessing, "\\FailedRemoteFiles", Key(6, "Remote"), "")
                    .IsEmpty());
}

// A file held back for its refused orders is named with how many of them are out; a record kept
// before the count was (size, time and path only) still holds its file back, without a count.
TEST_F(ImportRunFtpTest, AFileWaitingForACorrectionIsNamedWithItsOrdersNotImported) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    const std::string file = vqtest::FiveWrittenOrders();
    std::string refused = file;
    for (const char* from : {"N3-2,1,5.25", "N4-1,1,5.25"}) {
        // Position 5 is the quantity: "N3-2,1,5.25" becomes "N3-2,two,5.25". N3 and N4 are thereby
        // refused, and 5 - 2 = 3 orders go in.
        const std::string bad = std::string(from).replace(5, 1, "two");
        // Checked first, because replacing at a position that was not found would throw and say
        // nothing about which text is missing.
        ASSERT_NE(refused.find(from), std::string::npos) << from;
        refused.replace(refused.find(from), std::string(from).size(), bad);
    }
    vqtest::WriteWholeFile(Path("root/in/a.csv"), refused);
    Start();
    std::vector<std::string> lines = Run(Record(true));
    ASSERT_EQ(Containing(lines, "Only 3 of the orders of Remote [FTP Native] were imported").size(), 1u);
    lines = Run(Record(true));
    EXPECT_EQ(Containing(lines,
                         "FTP: /in/a.csv (2 of its orders are not imported) was not imported before and "
                         "has not changed since: waiting for a corrected file")
                  .size(),
              1u);
    EXPECT_TRUE(Containing(lines, "Run Failed.").empty());

    const CString record =
        CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FailedRemoteFiles", Key(6, "Remote"), "");
    // The count stands between the colon and the tab. Cutting from the colon up to the tab leaves
    // the older form, with the path still behind its tab.
    const int count = record.Find(':');
    ASSERT_GT(count, 0) << record.GetString();
    const CString old = record.Left(count) + record.Mid(record.Find('\t', count));
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FailedRemoteFiles", Key(6, "Remote"), old);
    // The file is held back as before, only the part in brackets is gone from the line. The three
    // orders stay three, so it was not imported again.
    lines = Run(Record(true));
    EXPECT_EQ(Containing(lines,
                         "FTP: /in/a.csv was not imported before and has not changed since: waiting for "
                         "a corrected file")
                  .size(),
              1u);
    EXPECT_EQ(Count("TOrder"), "3");
}

// A run that finds nothing on the server still gives the waiting orders their steps.
TEST_F(ImportRunFtpTest, AnEmptyFolderStillTakesUpTheOrdersLeftWaiting) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    SetShared("OrderProcessingPaid", 1);
    InstallOrderDocumentEngine();
    vqtest::WriteWholeFile(Path("root/in/orders.csv"), NativeOrders({"L1"}));
    Start();
    // Both runs ask for the order steps. The first is stopped after its import, the second goes to
    // its end.
    auto run = [&](bool cutShort) {
        auto dlg = Controller(6, Record(true), "Remote");
        auto cut = cutShort ? CutShortAfterTheImport() : nullptr;
        return RunUnattended(*dlg, Key(6, "Remote"), true);
    };
    run(true);
    ASSERT_EQ(Count("TOrderStepsWaiting"), "1");
    ASSERT_EQ(Count("TOrder", "nPaymentStatus = 10"), "0");

    // The folder is empty by now, so the order can only come from the waiting table. Its steps
    // have to run although there is no file and no import.
    const std::vector<std::string> lines = run(false);
    const std::vector<std::string> expected{
        "Order Processing", "Processing 1 orders left from an earlier run", "Marking orders as paid"};
    const std::vector<std::string> tail = From(lines, "Order Processing");
    ASSERT_GE(tail.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(Containing(lines, "There is no order file to retrieve").size(), 1u);
    EXPECT_EQ(Count("TOrder", "nPaymentStatus = 10"), "1");
    EXPECT_EQ(Count("TOrderStepsWaiting"), "0");
}

TEST_F(ImportRunFtpTest, FetchThatTimesOutImportsNothing) {
    vqtest::WriteWholeFile(Path("root/in/orders.csv"), NativeOrders({"T1"}));
    // The server takes 20 seconds for a file while the record below allows 2, so the limit is
    // reached long before the answer could come.
    Start("RETR", 20);
    const std::vector<std::string> lines = Run(Record(true, "secret", 2));
    EXPECT_EQ(Containing(lines, "FTP: The order file was not retrieved within 2 seconds. Run Failed.").size(),
              1u);
    EXPECT_TRUE(Containing(lines, "has successfully been downloaded").empty());
    EXPECT_EQ(Count("TOrder"), "0");
    // A file that did not arrive must stay on the server for the next run.
    EXPECT_TRUE(fs::exists(Path("root/in/orders.csv")));
}

TEST_F(ImportRunFtpTest, FetchedFileThatDoesNotImportIsKeptUnderADatedName) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    vqtest::WriteWholeFile(Path("root/in/orders.csv"), "Name,Value\r\nx,1\r\ny,2\r\n");
    Start();
    // The name of the kept copy has the time in it: 1 March 2024, 9:30:05 gives
    // "orders_Failed_20240301093005.csv". Without a fixed clock it could not be foretold.
    vqtest::FakeClock clock(2024, 3, 1, 9, 30, 5);
    const std::vector<std::string> lines = Run(Record(true));
    const std::string kept = ProgramFolder() + "/FtpDownloads/orders_Failed_20240301093005.csv";
    EXPECT_EQ(Containing(lines,
                         "The orders of Remote [FTP Native] were not imported; the fetched file is kept as " +
                             kept + ". Run Failed.")
                  .size(),
              1u);
    // The copy has to hold what was fetched, byte for byte, since it is what a person will look
    // into.
    EXPECT_EQ(vqtest::ReadWholeFile(kept), "Name,Value\r\nx,1\r\ny,2\r\n");
    EXPECT_EQ(Containing(lines, "Run Failed.").size(), 1u);
    // The import failed, so the server keeps its copy too.
    EXPECT_TRUE(fs::exists(Path("root/in/orders.csv")));
}

// A fetched file with an order that cannot be read whole: its whole orders go in, the run fails
// naming the order, and the file is kept as it came for a person to mend.
TEST_F(ImportRunFtpTest, FetchedFileWithAnOrderThatCannotBeReadIsKeptAndTheRunFails) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    const std::string file = vqtest::FiveWrittenOrders();
    std::string unclosed = file;
    // The 13 characters ",Ann Buyer 3," are replaced by the same text with a quote after the first
    // comma. With no closing quote, the field swallows the rest of the file, which is why that
    // case stores only N1 and N2.
    unclosed.replace(unclosed.find(",Ann Buyer 3,"), 13, ",\"Ann Buyer 3,");
    // The file with its first `from` made `to`; N4 dated year first, as a US shop writes it.
    const auto changed = [&](const std::string& from, const std::string& to) {
        // N4 gets its date year first in each text made here, so these cases also check a second
        // way of writing a date beside the refused order.
        std::string text = file;
        text.replace(text.find(from), from.size(), to);
        const std::string n4 = "N4,N4,PayPal,,01/05/2026 10:00";
        text.replace(text.find(n4), n4.size(), "N4,N4,PayPal,,2026-05-01 10:00:00 PST");
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* stored;
        std::string refusal;
    };
    // Each case spoils N3 in one way and expects the reason in words. Where the file can still be
    // divided into orders the other four go in. The row cut to 12 fields is told by its number of
    // fields, the others by the value that could not be read.
    const Case cases[] = {
        {"an item row cut short", vqtest::CutRow(file, ",N3-2,", 12), "N1,N2,N4,N5",
         "Order N3 not imported - a line of it has 12 of 33 fields [N3,"},
        {"a quote that never closes", unclosed, "N1,N2",
         "Order N3 not imported - a quoted field in one of its lines never closes"},
        {"a quantity in words", changed("N3-2,1,5.25", "N3-2,three,5.25"), "N1,N2,N4,N5",
         "Order N3 not imported - Item quantity \"three\" is not a number"},
        {"a price of two points", changed("N3-3,1,10.50", "N3-3,1,1.5.2"), "N1,N2,N4,N5",
         "Order N3 not imported - Item price \"1.5.2\" is not a number"},
        {"a price that is only its sign", changed("N3-1,1,5.25", "N3-1,1,\xC2\xA3"), "N1,N2,N4,N5",
         "Order N3 not imported - Item price \"\xC2\xA3\" is not a number"},
        {"a thirteenth month", changed("N3,N3,PayPal,,01/05/2026 10:00", "N3,N3,PayPal,,2026-13-01 10:00"),
         "N1,N2,N4,N5", "Order N3 not imported - Order date \"2026-13-01 10:00\" is not a date"},
    };
    // What each order that goes in keeps: its lines and its total, and its date whichever way the
    // file wrote it.
    const std::map<std::string, std::string> whole = {{"N1", "N1|1|5.25|2026/05/01 10:00"},
                                                      {"N2", "N2|2|10.50|2026/05/01 10:00"},
                                                      {"N4", "N4|1|5.25|2026/05/01 10:00"},
                                                      {"N5", "N5|1|5.25|2026/05/01 10:00"}};
    Start();
    // Goes up with each case and becomes the last digit of the kept file's name, so that no case
    // finds the copy of another. One digit is enough for up to nine cases.
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same five numbers come in each case; left in the table they would be skipped as
        // known.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        // Each case writes a different content, so the failure remembered from the case before
        // does not hold this file back.
        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.text);
        vqtest::FakeClock clock(2024, 3, 1, 9, 30, ++second);
        const std::vector<std::string> lines = Run(Record(true));
        const std::string kept =
            ProgramFolder() + "/FtpDownloads/orders_Failed_2024030109300" + std::to_string(second) + ".csv";
        EXPECT_EQ(vqtest::ReadWholeFile(kept), c.text);
        EXPECT_EQ(Containing(lines, "the fetched file is kept as " + kept + ". Run Failed.").size(), 1u);
        EXPECT_EQ(Containing(lines, c.refusal).size(), 1u);
        EXPECT_EQ(Containing(lines, "Run Failed.").size(), 1u);
        EXPECT_EQ(Value("select group_concat(sSalesNum, ',') from (select sSalesNum from TOrder order by "
                        "nOrderSeq)"),
                  c.stored);
        for (const auto& [order, row] : whole) {
            // Only the orders this case stores are compared; after the open quote that leaves N1
            // and N2.
            if (std::string(c.stored).find(order) == std::string::npos)
                continue;
            EXPECT_EQ(Value(CString("select sSalesNum || '|' || (select count(*) from TOrderLine l where "
                                    "l.nOrderSeq = o.nOrderSeq) || '|' || printf('%.2f', dGrandTotal) || '|' "
                                    "|| sOrderDate from TOrder o where sSalesNum = '") +
                            order.c_str() + "'"),
                      row.c_str());
        }
        // A refused order must not leave its lines behind without it.
        EXPECT_EQ(Count("TOrderLine", "nOrderSeq not in (select nOrderSeq from TOrder)"), "0");
        EXPECT_TRUE(fs::exists(Path("root/in/orders.csv")));
    }
}

// A fetched file whose orders are refused, none, one or all of them: the refusals say which and why,
// then the count, then one line saying how many went in, where the file is kept and that the run
// failed, all before the imported orders' own work.
TEST_F(ImportRunFtpTest, FileWithRefusedOrdersSaysOnceAndInOrderWhatWentInAndWhereTheFileIsKept) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    const std::string file = vqtest::FiveWrittenOrders();
    // Changes all places and goes on searching after the inserted text, so a replacement that
    // contains the searched text could not go round for ever.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = file;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string kept = ProgramFolder() + "/FtpDownloads/orders_Failed_20240301093005.csv";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> inOrder; // each found after the one before
        const char* stored;
    };
    // A quantity in words refuses N3 alone. The thirteenth month is put into all five dates, so
    // nothing goes in. The three sentences about the outcome differ: none, "Only 4 of the orders"
    // and "were not imported".
    const Case cases[] = {
        {"no order refused",
         file,
         {"5 Orders Imported", "There are orders to Process for [My Shop]", "Order Processing"},
         "N1,N2,N3,N4,N5"},
        {"one order refused",
         replaced("N3-2,1,5.25", "N3-2,three,5.25"),
         {"Order N3 not imported - Item quantity \"three\" is not a number", "4 Orders Imported",
          "Only 4 of the orders of Remote [FTP Native] were imported; the fetched file is kept as " + kept +
              ". Run Failed.",
          "There are orders to Process for [My Shop]", "Order Processing"},
         "N1,N2,N4,N5"},
        {"every order refused",
         replaced("01/05/2026 10:00", "2026-13-01 10:00"),
         {"Order N1 not imported - Order date", "Order N5 not imported - Order date", "0 Orders Imported",
          "The orders of Remote [FTP Native] were not imported; the fetched file is kept as " + kept +
              ". Run Failed.",
          "Order Processing"},
         ""},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        // The clock stands at the same second in each case, so the kept file's name is the same
        // and an old copy would be taken for a new one.
        fs::remove(kept);
        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.text);
        vqtest::FakeClock clock(2024, 3, 1, 9, 30, 5);
        const std::vector<std::string> lines = Run(Record(true));
        // Walks through the log once and does not go back. Each expected text is looked for behind
        // the line that matched the one before, so a right line in the wrong place is reported as
        // not found.
        size_t next = 0;
        for (const std::string& expected : c.inOrder) {
            while (next < lines.size() && lines[next].find(expected) == std::string::npos)
                ++next;
            ASSERT_LT(next, lines.size()) << "not found in order: " << expected;
            ++next;
        }
        const bool whole = std::string(c.stored) == "N1,N2,N3,N4,N5";
        EXPECT_EQ(Containing(lines, "Run Failed.").size(), whole ? 0u : 1u);
        // The count is given once even when the file is kept, so the sentence about the kept file
        // does not bring a second count with it.
        EXPECT_EQ(Containing(lines, "Orders Imported").size(), 1u);
        EXPECT_TRUE(Containing(lines, "The fetched file was not imported").empty());
        EXPECT_EQ(fs::exists(kept), !whole);
        // With no rows group_concat gives null; ifnull turns that into the empty text expected
        // when all orders were refused.
        EXPECT_EQ(Value("select ifnull(group_concat(sSalesNum, ','), '') from (select sSalesNum from TOrder "
                        "order by nOrderSeq)"),
                  c.stored);
    }
}

// The three kinds of text a type's file field holds, each through the scheduled run and through
// the window's import button: a path is imported where it lies and stays, an FTP record is fetched
// first and its files go after the import, and a list of order numbers is looked for as a file of
// that name (only moving orders between sites copies by number). A "#" text of a type that
// fetches nothing is a path.
TEST_F(ImportRunFtpTest, EachKindOfSourceReachesItsStep) {
    vqtest::FakeSleep noLogOnPause; // the fetch's second after logging on is not looked at here
    Start();
    struct Case {
        const char* what;
        int orderType;
        CString file;        // the type's file field
        std::string local;   // the file the path names, or "" for none
        std::string remote;  // the file on the server, or "" for none
        bool stored;         // the source's order is stored
        std::string missing; // the file the run does not find, or "" when it finds it
    };
    const std::string local = Path("in/orders.csv");
    // Only the first two name something that can be read. The list of order numbers and the record
    // of a type that does not fetch are both looked for as files and not found, but the record is
    // described in the message instead of being written out.
    const Case cases[] = {
        {"a path", 0, local.c_str(), local, "", true, ""},
        {"an FTP record", 6, Record(true), "", Path("root/in/orders.csv"), true, ""},
        {"order numbers", 0, "!1,2", "", "", false, "!1,2"},
        // Its record holds a scrambled password: the line names it without writing it out.
        {"a record of a type that fetches nothing", 0, "#[1][127.0.0.1]", "", "", false,
         "(a remote-file record, which this order type does not fetch)"},
    };
    // Counts all files asked for, whatever their name. The difference before and after a run tells
    // whether that run fetched.
    auto fetches = [&] {
        const std::string log = vqtest::ReadWholeFile(Path("ftp.log"));
        int count = 0;
        for (size_t at = log.find("RETR "); at != std::string::npos; at = log.find("RETR ", at + 1))
            ++count;
        return count;
    };
    int run = 0;
    for (const Case& c : cases) {
        for (const bool window : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (window ? ", window" : ", scheduled"));
            // Eight runs, S1 to S8. Each has an order of its own, as one already stored by the
            // scheduled run would be skipped when the window imports.
            const std::string order = "S" + std::to_string(++run);
            // Written again before each run, because the fetched file is removed from the server
            // by the run before.
            for (const std::string& file : {c.local, c.remote})
                if (!file.empty())
                    vqtest::WriteWholeFile(file, NativeOrders({order}));
            const int fetchedBefore = fetches();
            auto dlg = Controller(c.orderType, c.file, "Source");
            std::vector<std::string> lines;
            // Catches the message boxes of the window's run. A scheduled run shows none, and the
            // check below covers that too when nothing went wrong.
            vqtest::ScriptedMessageBoxes boxes;
            CListOnlyImportWindow list;
            if (window) {
                // Having a window and a selected row is all that makes this the button's import;
                // the key is not passed, as it is for the scheduled run.
                dlg->m_pWindowSide = &list;
                dlg->m_nSelectedType = dlg->FindImportType(Key(c.orderType, "Source"));
                dlg->AutoImportType();
                for (const CString& line : list.list.Lines())
                    lines.push_back(line.GetString());
            } else {
                lines = RunUnattended(*dlg, Key(c.orderType, "Source"));
            }

            EXPECT_EQ(Count("TOrder", ("sSalesNum = '" + order + "'").c_str()), c.stored ? "1" : "0");
            EXPECT_EQ(fetches() - fetchedBefore, c.remote.empty() ? 0 : 1);
            if (!c.local.empty()) {
                EXPECT_TRUE(fs::exists(c.local)) << "a file named by the type is the user's";
            }
            if (!c.remote.empty()) {
                EXPECT_FALSE(fs::exists(c.remote));
                EXPECT_TRUE(Downloads().empty());
            }
            // The same sentence is used for both ways. A person gets it in one message box; the
            // scheduled run has no one to show it to, so it writes it to the log and adds "Run
            // Failed."
            const std::string missing = "The import file '" + c.missing + "' can't be found";
            if (c.missing.empty()) {
                EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
                EXPECT_TRUE(boxes.Shown().empty());
            } else if (window) {
                ASSERT_EQ(boxes.Shown().size(), 1u);
                EXPECT_EQ(boxes.Shown()[0].text, missing);
            } else {
                EXPECT_EQ(Containing(lines, missing + ". Run Failed.").size(), 1u);
            }
        }
    }
}

// An eBay client that writes one order's sales-record file.
class CSalesRecordClient : public CEbayOrdersClient {
public:
    int GetOrders(bool) override { return 0; }
    // Writes a heading that the type's own check accepts and one order, so the run goes on to
    // build the importer. The 0 returned here and by the other methods lets it carry on.
    int WriteOrdersCsv(const CString& path) override {
        vqtest::WriteWholeFile(path.GetString(), "Sales Record Number,User Id\n101,buyer\n");
        return 0;
    }
    int WriteSellerIdLine(const CString&) override { return 0; }
};

TEST_F(ImportRunTest, FetchedEbayOrdersAreDeletedOnlyOnceImported) {
    CRegistryKey key;
    // The type's record below has 0 in field 7: the live service's key set.
    key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "EbayLiveAppId", "app");
    key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "EbayLiveDevId", "dev");
    CString cert;
    ScrambleTextReversed("cert", cert);
    key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "EbayLiveCertId", cert);
    // Replaces the client for the whole process, so no request leaves the machine. It has to be
    // taken out at the end, as the fixture only resets importer makers.
    SetEbayOrdersClientMaker(
        [](const EbayApiSettings&, bool) { return std::make_unique<CSalesRecordClient>(); });
    const std::string fetched = ProgramFolder() + "/EbayOrders.csv";
    for (const bool imports : {true, false}) {
        SCOPED_TRACE(imports);
        vqtest::FakeClock clock(2024, 3, 1, 9, 30, 5);
        StandInResult result;
        // Only the importer's answer differs between the passes; what is fetched is the same.
        InstallStandIn(1, result, imports);
        auto dlg = Controller(1, "#[3][4][user][token][7][0][0]");
        const std::vector<std::string> lines = RunUnattended(*dlg, Key(1));
        EXPECT_EQ(result.built, 1);
        // Gone in both cases, for different reasons: deleted after a good import, renamed to the
        // dated name after a failed one. The next fetch therefore does not meet an old file.
        EXPECT_FALSE(fs::exists(fetched));
        const std::string kept = ProgramFolder() + "/EbayOrders_Failed_20240301093005.csv";
        if (imports) {
            EXPECT_FALSE(fs::exists(kept));
            EXPECT_EQ(Containing(lines, "There are orders to Process for [My Shop]").size(), 1u);
            EXPECT_TRUE(Containing(lines, "Run Failed.").empty());
        } else {
            // The orders of a failed import stay on disk, and the run says where.
            EXPECT_EQ(vqtest::ReadWholeFile(kept), "Sales Record Number,User Id\n101,buyer\n");
            EXPECT_EQ(Containing(lines, "kept as " + kept).size(), 1u);
            EXPECT_EQ(Containing(lines, "Run Failed.").size(), 1u);
        }
    }
    SetEbayOrdersClientMaker({});
}

} // namespace
