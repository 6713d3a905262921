/*
 * Drives the order importer's writers against a site database: a test puts text into an importer's
 * slot arrays, calls a writer, and checks the returned id, the stored rows, the registry counters
 * and the captured log. The settings are read while an importer is built, so registry values and
 * options have to be in place before Make(). A whole order runs customer, order, lines, custom
 * values, since each later record carries an id that an earlier call returned. The id counters,
 * the connection names and the default courier live outside the importer and are shared by those
 * built one after another. BeginOrder and EndOrder bracket an order whose rows are kept or dropped
 * together.
 */
#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// An importer with nothing to import of its own: the tests fill the records and call the writers.
class CTestImport : public COrderImport {
public:
    // The constructor arguments that tests vary. As they stand, an order that is already stored is
    // left alone. The settings number 3 takes effect when the channel's upgrade flag is stored,
    // and reads back as 0 otherwise. lastInvoice points at the caller's own string, which adding
    // an order changes in place, so that string has to outlive the importer.
    struct Options {
        bool overwrite = false;
        bool updateOnly = false;
        bool verbose = true;
        long channel = 4;
        long settingsNumber = 3;
        CString currency;
        CString* lastInvoice = nullptr;
    };
    // A null database makes the base class open a connection of its own. Tests use that to watch
    // an import from outside its transaction.
    CTestImport(CDBAccess* database, const Options& o)
        : COrderImport(false, o.currency, 0, o.settingsNumber, o.overwrite, false, 0.0, o.channel, o.verbose,
                       o.lastInvoice, nullptr, o.updateOnly, false, false, CString(), "My Shop", false,
                       database) {}
    bool Import(long&) override { return true; }

    using COrderImport::m_arrCustomer;
    using COrderImport::m_arrCustomValues;
    using COrderImport::m_arrOrder;
    using COrderImport::m_arrOrderLine;
    using COrderImport::m_bCustomersSameAddress;
    using COrderImport::m_bEncryptOnImport;
    using COrderImport::m_bOrderAdded;
    using COrderImport::m_bUniqueCustomer;
    using COrderImport::m_nSettingsNumber;
    using COrderImport::m_strCountryCodes;
    using COrderImport::m_strImportCurrency;
    using COrderImport::m_strProductLinks;
    using COrderImport::m_strStockUpdated;

    // The slots a minimal order needs.
    void FillOrder(const CString& salesNum) {
        // Emptying the slots first keeps a reused importer from carrying values of the order
        // before into this one. A test that needs a special slot value sets it after this call, or
        // it is wiped here.
        for (int i = 0; i < kOrderSlots; ++i)
            m_arrOrder[i].Empty();
        m_arrOrder[kOrderSalesSource] = "Shop";
        m_arrOrder[kOrderSalesNum] = salesNum;
        m_arrOrder[kOrderGrandTotal] = "12.5";
        // The status and sequence slots are checked as whole numbers, and a bad one makes
        // WriteOrder return -1. They are filled here so that a minimal order gets through.
        m_arrOrder[kOrderPaymentStatus] = "10";
        m_arrOrder[kOrderShippedStatus] = "0";
        m_arrOrder[kOrderInvoiceSeq] = "1";
        m_arrOrder[kOrderDeliverySeq] = "2";
    }
    void FillLine(long orderSeq, const CString& sku) {
        for (int i = 0; i < kLineSlots; ++i)
            m_arrOrderLine[i].Empty();
        // The line is tied to its order by this id, held as text like the other slots. Nothing
        // here checks that such an order exists.
        m_arrOrderLine[kLineOrderSeq].Format("%ld", orderSeq);
        m_arrOrderLine[kLineSKU] = sku;
        m_arrOrderLine[kLineItemTitle] = "Item " + sku;
        m_arrOrderLine[kLineQty] = "2";
        // The third decimal makes the rounding visible: 3.256 ends up in the table as 3.26.
        m_arrOrderLine[kLinePrice] = "3.256";
    }
    // The customer's type is not among the slots filled here; it is the argument of WriteCustomer.
    // The buyer id may be empty, in which case the name takes its place.
    void FillCustomer(const CString& name, const CString& buyer, const CString& address1,
                      const CString& postCode, const CString& company = CString()) {
        for (int i = 0; i < kCustomerSlots; ++i)
            m_arrCustomer[i].Empty();
        m_arrCustomer[kCustName] = name;
        m_arrCustomer[kCustBuyerID] = buyer;
        m_arrCustomer[kCustAddress1] = address1;
        m_arrCustomer[kCustPostCode] = postCode;
        m_arrCustomer[kCustCompany] = company;
        m_arrCustomer[kCustCountry] = "United Kingdom";
    }
};

class OrderImportTest : public vqtest::SiteDatabaseTest {
protected:
    // The connection names and the default courier outlast a single importer, so they are reset
    // both before and after each test. Without that, a courier set by one test would turn up in
    // the orders of the next.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        ClearConnectionNameCache();
        SetImportDefaultCourier(CString());
    }
    void TearDown() override {
        ClearConnectionNameCache();
        SetImportDefaultCourier(CString());
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }
    // Has to stay declared before listBox, which holds its address: members are destroyed in
    // reverse order, so the list is still there when the log lets go of it.
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    // Handed over at each Make(), so a test changes it before it builds the importer the change is
    // meant for.
    CTestImport::Options options;
    // Builds the importer in place in the caller's variable, with no copy or move. It works on the
    // fixture's own connection, so the test's queries also see rows of an order that is still
    // open.
    CTestImport Make() { return CTestImport(&Db(), options); }
    // Gives the number as text, because Value does, so callers compare with "1" and not 1. The
    // default condition keeps the where clause valid when there is nothing to filter.
    CString Count(const char* table, const CString& where = "1=1") {
        return Value(CString("select count(*) from ") + table + " where " + where);
    }
    // Reads the stored counter, with 0 standing for a missing one. During a run the importer may
    // be ahead of it, because it counts in memory and stores its counters when it is destroyed.
    long Counter(const char* name) {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, name, 0);
    }
    // Trims both ends of each line, so that line breaks and padding do not matter to the
    // comparisons.
    std::vector<std::string> Lines(const CStringArray& memory) {
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i)
            lines.push_back(CString(memory[i]).Trim().GetString());
        return lines;
    }
    // Looks for the text anywhere within a line, so whatever the log puts before or after a
    // message is of no concern.
    static bool Contains(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(OrderImportTest, ConstructionReadsAndWritesItsSettings) {
    CRegistryKey registry;
    // The default -5 can't come from a stored flag, so getting it back proves that the value does
    // not exist yet. A default of 0 could not tell a missing value from a stored false.
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "EncryptOnImport", -5), -5);
    {
        // By the end of this block the missing EncryptOnImport value has been stored, which the
        // read after it relies on.
        CTestImport importer = Make();
        EXPECT_EQ(importer.m_nSettingsNumber, 0) << "the channel never upgraded its settings";
        EXPECT_EQ(importer.m_strImportCurrency, GetDefaultImportCurrency());
        EXPECT_TRUE(importer.m_bCustomersSameAddress);
        EXPECT_TRUE(importer.m_bUniqueCustomer);
        EXPECT_FALSE(importer.m_bEncryptOnImport);
        EXPECT_EQ(importer.m_arrOrder.GetSize(), 43);
        EXPECT_EQ(importer.m_arrCustomer.GetSize(), 16);
        EXPECT_EQ(importer.m_arrOrderLine.GetSize(), 15);
        EXPECT_EQ(importer.m_arrCustomValues.GetSize(), 52);
        // Each entry takes six characters: a bracket, the code padded to four, and a bracket. The
        // first twelve characters are therefore two whole entries, and a length that is no
        // multiple of six would mean a broken entry.
        EXPECT_EQ(importer.m_strCountryCodes.GetLength() % 6, 0);
        EXPECT_EQ(importer.m_strCountryCodes.Left(12), "[ad  ][ae  ]");
    }
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "EncryptOnImport", -5), 0) << "created with 0";

    // The flag's name ends in the channel number. With it stored, the importer on channel 7 below
    // keeps the settings number 3 it was given, where channel 4 above fell back to 0.
    registry.WriteBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded7", true);
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", false);
    options.channel = 7;
    options.currency = "$";
    CTestImport upgraded = Make();
    EXPECT_EQ(upgraded.m_nSettingsNumber, 3);
    EXPECT_EQ(upgraded.m_strImportCurrency, "$");
    EXPECT_FALSE(upgraded.m_bUniqueCustomer);
    EXPECT_TRUE(upgraded.m_strCountryCodes.IsEmpty()) << "only channels 1, 2, 4 and 12 build the table";
    // SetChannel returns the channel that was in force before the call, so a caller can put it
    // back afterwards.
    EXPECT_EQ(upgraded.SetChannel(2), 7);
}

// The importer writes through its own connection and the count is taken through the fixture's. No
// order was opened with BeginOrder, so the row is visible to others as soon as WriteOrder returns.
TEST_F(OrderImportTest, WithoutADatabaseItOpensTheSitesOwn) {
    CTestImport importer(nullptr, options);
    ASSERT_TRUE(importer.GetDatabase().IsOpen());
    importer.FillOrder("S1");
    bool ignored = false;
    EXPECT_EQ(importer.WriteOrder(ignored), 1);
    EXPECT_EQ(Count("TOrder"), "1");
}

TEST_F(OrderImportTest, ListsAreKeptAndTakenTogether) {
    CTestImport importer = Make();
    importer.AddImportedOrder(5);
    // The call returns the whole list so far, with a comma between ids and none in front. The
    // product link list below does start with a comma and is handed out just as it is held.
    EXPECT_EQ(importer.AddImportedOrder(7), "5,7");
    importer.m_strProductLinks = ",3";
    importer.m_strStockUpdated = "A";
    EXPECT_EQ(importer.GetImportedOrders(), "5,7");
    EXPECT_EQ(importer.GetProductLinkList(), ",3") << "Get leaves the lists";
    // Returns the orders alone but empties the product links and the updated stock as well.
    // Whoever needs those two has to fetch them before this call.
    EXPECT_EQ(importer.TakeImportedOrders(), "5,7");
    EXPECT_EQ(importer.GetImportedOrders(), "");
    EXPECT_EQ(importer.GetProductLinkList(), "");
    EXPECT_EQ(importer.GetStockUpdatedProducts(), "");
}

TEST_F(OrderImportTest, IdsStartAtOneAndProbePastRowsOfOtherSitesAndPrograms) {
    CTestImport importer = Make();
    bool isNew = false;
    // The row is looked for by its key first. With none found, the next id is handed out and the
    // counter stored, but no row is written: the insert is the caller's job, and an id that is not
    // used leaves a gap.
    EXPECT_EQ(importer.FindOrAllocateId("TOrder", "sSalesNum", "A", "nOrderSeq", isNew, CString()), 1);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(Counter("nOrderSeq"), 1);
    Exec("insert into TOrder (nOrderSeq, sSalesNum) values (2, 'B')");
    Exec("insert into TOrder (nOrderSeq, sSalesNum) values (3, 'C')");
    // A new id sets the flag, and a found row leaves it as it was. It has to be cleared before
    // each call, or the true from an earlier call would pass for this one's answer.
    isNew = false;
    // The counter stands at 1, but 2 and 3 are held by the rows just inserted, so D gets 4 and the
    // counter follows to 4.
    EXPECT_EQ(importer.FindOrAllocateId("TOrder", "sSalesNum", "D", "nOrderSeq", isNew, CString()), 4);
    EXPECT_EQ(Counter("nOrderSeq"), 4);
    isNew = false;
    EXPECT_EQ(importer.FindOrAllocateId("TOrder", "sSalesNum", "C", "nOrderSeq", isNew, CString()), 3);
    EXPECT_FALSE(isNew) << "found rows leave the flag";
    // The counter is the user's, not the site's: another site's last id counts.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, "nOrderSeq", 40);
    // The table's highest id is 3, yet the stored 40 counts, and the next id is 41. The run goes
    // on from whichever of the two is higher.
    EXPECT_EQ(importer.FindOrAllocateId("TOrder", "sSalesNum", "E", "nOrderSeq", isNew, CString()), 41);
}

// The action table of WriteOrder, row by row: each row starts from one stored order "S1" (id 1)
// with one line, marked deleted, and writes S1 or the new S2.
TEST_F(OrderImportTest, WriteOrderActsByItsTable) {
    // FieldUpdate writes the filled slots and keeps the stored value where a slot is empty.
    // WholeUpdate writes empty slots too and clears the deleted mark. Ignored returns the existing
    // id with the ignored flag set, while NotWritten returns -1.
    enum class Expect { NotWritten, Inserted, Ignored, FieldUpdate, WholeUpdate };
    // "given" means that the caller passes the order's id instead of -1, and "found" that the
    // sales number is already stored. The two flags after them are the importer's options, shown
    // as O and U in the trace.
    struct Row {
        bool given;
        bool found;
        bool overwrite;
        bool updateOnly;
        Expect expect;
        bool linesRemoved;
    };
    // Update-only wins over overwrite: a found order then gets a field update, and a new one is
    // refused. A given id turns a plain import into a whole update. The lines go in one case
    // alone, overwrite without a given id. With an id the caller is writing an order again whose
    // lines may just have been stored, and removing them would lose them.
    const std::vector<Row> rows{
        {false, false, false, true, Expect::NotWritten, false},
        {false, false, true, true, Expect::NotWritten, false},
        {false, false, false, false, Expect::Inserted, false},
        {false, false, true, false, Expect::Inserted, false},
        {false, true, false, false, Expect::Ignored, false},
        {false, true, false, true, Expect::FieldUpdate, false},
        {false, true, true, false, Expect::WholeUpdate, true},
        {false, true, true, true, Expect::FieldUpdate, false},
        {true, true, false, false, Expect::WholeUpdate, false},
        {true, true, true, false, Expect::WholeUpdate, false},
        {true, true, false, true, Expect::FieldUpdate, false},
        {true, true, true, true, Expect::FieldUpdate, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "given " << row.given << " found " << row.found << " O "
                                        << row.overwrite << " U " << row.updateOnly);
        // Both tables are emptied so that a row of the table neither finds the S2 nor misses the
        // line that the row before left behind.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec(
            "insert into TOrder (nOrderSeq, sSalesNum, sSalesSource, sPaymentMethod, nState, sInvoiceNumber) "
            "values (1, 'S1', 'Old', 'Cheque', 1, 'INV1')");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq) values (1, 1)");
        // Puts the counter back to the one stored order, so that a new S2 gets id 2 in each round.
        // Left as the round before stored it, the ids would climb from round to round.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, "nOrderSeq", 1);
        options.overwrite = row.overwrite;
        options.updateOnly = row.updateOnly;
        CTestImport importer = Make();
        importer.FillOrder(row.found ? "S1" : "S2");
        importer.m_arrOrder[kOrderSalesSource] = "New";
        importer.m_arrOrder[kOrderInvoiceNumber] = "INV9";
        CStringArray memory;
        bool ignored = false;
        long result;
        {
            // The log goes to memory for the length of this block, which ends before the lines are
            // read.
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            // -1 stands for "no id given" and leaves the order to be found by its sales number.
            result = importer.WriteOrder(ignored, row.given ? 1 : -1);
        }
        auto lines = Lines(memory);
        EXPECT_EQ(ignored, row.expect == Expect::Ignored);
        EXPECT_EQ(importer.m_bOrderAdded, row.expect == Expect::Inserted);
        EXPECT_EQ(Count("TOrderLine"), row.linesRemoved ? "0" : "1");
        switch (row.expect) {
        case Expect::NotWritten:
            EXPECT_EQ(result, -1);
            EXPECT_EQ(Count("TOrder"), "1");
            EXPECT_TRUE(Contains(lines, "Order 'S2' does not exist"));
            // The counter moved from 1 to 2 although no order was written. Gaps in the ids are
            // therefore normal, and code that reads them must not expect an unbroken run.
            EXPECT_EQ(Counter("nOrderSeq"), 2) << "the id stays used";
            break;
        case Expect::Inserted:
            EXPECT_EQ(result, 2);
            EXPECT_EQ(Value("select sSalesSource from TOrder where nOrderSeq = 2"), "New");
            EXPECT_EQ(Value("select sInvoiceNumber from TOrder where nOrderSeq = 2"), "INV9");
            EXPECT_TRUE(Contains(lines, "New Order line S2 added"));
            break;
        case Expect::Ignored:
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Value("select sSalesSource from TOrder where nOrderSeq = 1"), "Old");
            EXPECT_TRUE(Contains(lines, "Order S1 ignored as already exists"));
            break;
        case Expect::FieldUpdate:
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Value("select sSalesSource from TOrder where nOrderSeq = 1"), "New");
            // The slot was emptied by FillOrder, and a field update leaves a stored value alone
            // where the slot is empty. The whole update below blanks the same column.
            EXPECT_EQ(Value("select sPaymentMethod from TOrder where nOrderSeq = 1"), "Cheque")
                << "empty slot";
            EXPECT_EQ(Value("select nState from TOrder where nOrderSeq = 1"), "1")
                << "a deleted order stays so";
            EXPECT_TRUE(Contains(lines, "Existing order S1 updated"));
            break;
        case Expect::WholeUpdate:
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Value("select sSalesSource from TOrder where nOrderSeq = 1"), "New");
            EXPECT_EQ(Value("select sPaymentMethod from TOrder where nOrderSeq = 1"), "");
            EXPECT_EQ(Value("select nState from TOrder where nOrderSeq = 1"), "0") << "back to life";
            // The slot held INV9, but an existing order keeps the invoice number it has, even when
            // all its other texts are replaced. An inserted order does take INV9.
            EXPECT_EQ(Value("select sInvoiceNumber from TOrder where nOrderSeq = 1"), "INV1");
            EXPECT_TRUE(Contains(lines, "Existing order S1 updated"));
            EXPECT_EQ(Contains(lines, "Existing order lines removed for S1"), row.linesRemoved);
            break;
        }
    }
}

TEST_F(OrderImportTest, AnAddedOrderTakesDefaultsAndAdvancesTheInvoiceNumber) {
    // Counting up works on the digits at the end and keeps their width: INV0099 becomes INV0100.
    // The string is declared before the importer, which holds a pointer to it.
    CString lastInvoice = "INV0099";
    options.lastInvoice = &lastInvoice;
    CTestImport importer = Make();
    // Set after the importer was built and still used, so the default is read when the order is
    // written and not at construction.
    SetImportDefaultCourier("Royal Mail");
    importer.SetConnectionRecord("#[ftp][orders]");
    // Stops the time for the rest of the test, so that the import date can be compared to the
    // minute.
    vqtest::FakeClock clock(2024, 3, 15, 10, 30);
    importer.FillOrder("S1");
    // An insert turns a colour of 0 into -1, while the field update further down stores the 0
    // itself.
    importer.m_arrOrder[kOrderColourSeq] = "0";
    // This slot is read more loosely than the status and sequence slots: the leading 3 is taken
    // and the word after it dropped, where a text such as "1.5" in a status slot refuses the
    // order.
    importer.m_arrOrder[kOrderTotalItems] = "3 items";
    bool ignored = false;
    ASSERT_EQ(importer.WriteOrder(ignored), 1);
    EXPECT_EQ(Value("select nColourSeq from TOrder"), "-1");
    EXPECT_EQ(Value("select nTotalItems from TOrder"), "3");
    EXPECT_EQ(Value("select dGrandTotal from TOrder"), "12.5");
    EXPECT_EQ(Value("select sCourier from TOrder"), "Royal Mail");
    EXPECT_EQ(Value("select sImportDate from TOrder"), "2024/03/15 10:30");
    // The order holds a number in place of the connection's name. The first name stored gets 1,
    // and GetConnectionName leads back from the number to the text.
    EXPECT_EQ(Value("select nConnectID from TOrder"), "1");
    EXPECT_EQ(GetConnectionName(1), "#[ftp][orders]");
    EXPECT_EQ(lastInvoice, "INV0100");
    // The field update writes the plain colour count and never the courier default.
    options.updateOnly = true;
    CTestImport updater = Make();
    updater.FillOrder("S1");
    updater.m_arrOrder[kOrderColourSeq] = "0";
    ASSERT_EQ(updater.WriteOrder(ignored), 1);
    EXPECT_EQ(Value("select nColourSeq from TOrder"), "0");
}

TEST_F(OrderImportTest, NumberSlotsMustBeWholeNumbers) {
    struct Case {
        int slot;
        const char* text;
        bool written;
    };
    // Spaces around the number and a minus sign are accepted. An empty text, a word, a decimal, or
    // a number with anything after it is refused, and the order is not written.
    const std::vector<Case> cases{
        {kOrderPaymentStatus, "10", true},      {kOrderPaymentStatus, " 6 ", true},
        {kOrderPaymentStatus, "", false},       {kOrderPaymentStatus, "paid", false},
        {kOrderShippedStatus, "1.5", false},    {kOrderInvoiceSeq, "1; delete from TOrder", false},
        {kOrderDeliverySeq, "0 or 1=1", false}, {kOrderDeliverySeq, "-1", true},
    };
    // This row shows whether text from a slot was ever run as a statement: "1; delete from TOrder"
    // would take it along. It also sets the expected counts, 2 with the new order and 1 without.
    Exec("insert into TOrder (nOrderSeq, sSalesNum) values (100, 'KEEP')");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " '" << c.text << "'");
        // Removes the order of the case before, which would otherwise be found as S1 and ignored,
        // and keeps the marker row.
        Exec("delete from TOrder where nOrderSeq <> 100");
        CTestImport importer = Make();
        importer.FillOrder("S1");
        importer.m_arrOrder[c.slot] = c.text;
        CStringArray memory;
        bool ignored = false;
        long result;
        {
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            result = importer.WriteOrder(ignored);
        }
        EXPECT_EQ(result != -1, c.written);
        EXPECT_EQ(Count("TOrder"), c.written ? "2" : "1");
        if (!c.written) {
            EXPECT_TRUE(Contains(Lines(memory), "must be a whole number")) << "said why";
        }
        // A refused slot is reported in the log and must not open a message box, which would hold
        // up an import that nobody is watching.
        EXPECT_TRUE(boxes.Shown().empty());
    }
    CTestImport importer = Make();
    importer.FillLine(100, "SKU");
    // Set after FillLine, which has just put the plain 100 into the same slot.
    importer.m_arrOrderLine[kLineOrderSeq] = "100 or 1=1";
    EXPECT_EQ(importer.WriteOrderLine(), -1);
    EXPECT_EQ(Count("TOrderLine"), "0");
    // Slot 0 holds the order id that the custom values belong to. Without a number there the
    // record has no key, and the writer returns -1.
    importer.m_arrCustomValues[0] = "";
    EXPECT_EQ(importer.WriteCustomValues(), -1);
}

// Every text reaches its column as the importer gave it, cut to the column: quotes at every cut
// position, statements in a buyer's field, a character of several bytes across a cut.
TEST_F(OrderImportTest, HostileTextsAreStoredExactlyAsCut) {
    CTestImport importer = Make();
    // For at = 45 the text is one capital, 44 letters, then two quotes, x, a quote and y, 50
    // characters in all. Each step moves the quotes one place on. At 49 the pair stands at places
    // 50 and 51, so a cut at 50 splits it and leaves a single quote at the end, which breaks a
    // statement if quotes are doubled before the cut.
    std::vector<CString> texts;
    // Each begins differently, so that no two are alike once cut.
    for (int at = 45; at <= 52; ++at)
        texts.push_back(CString(static_cast<char>('A' + at - 45)) + CString('a', at - 1) + "''x'y");
    texts.push_back("'; delete from TOrder; --");
    // After 49 letters the three bytes of the euro sign take places 50 to 52, so a cut by bytes at
    // 50 would fall after its first byte.
    texts.push_back(CString('b', 49) + "\xE2\x82\xAC" + "tail");
    texts.push_back("Bob's");
    bool ignored = false;
    long number = 0;
    for (const CString& text : texts) {
        SCOPED_TRACE(text.GetString());
        ++number;
        importer.FillCustomer(text, text, text, text, text);
        // The customer comes first and the order next, because the line and the custom values
        // below need the order's id in their slots.
        long custSeq = importer.WriteCustomer(kCustomerInvoice);
        ASSERT_NE(custSeq, -1);
        importer.FillOrder(text);
        importer.m_arrOrder[kOrderPaymentMethod] = text;
        importer.m_arrOrder[kOrderNotes] = text;
        long orderSeq = importer.WriteOrder(ignored);
        ASSERT_NE(orderSeq, -1);
        // The round before ended with this flag true, so the check also shows that WriteOrder
        // clears it for an order it stores. A caller need not reset it.
        ASSERT_FALSE(ignored);
        importer.FillLine(orderSeq, text);
        importer.m_arrOrderLine[kLineItemTitle] = text;
        ASSERT_NE(importer.WriteOrderLine(), -1);
        importer.m_arrCustomValues[0].Format("%ld", orderSeq);
        importer.m_arrCustomValues[1] = text;
        ASSERT_NE(importer.WriteCustomValues(), -1);

        CString where;
        where.Format(" where nOrderSeq = %ld", orderSeq);
        // The sales number, payment method, SKU and buyer id keep 50 characters. The notes, the
        // item title, the customer's name and the custom value come back at full length.
        EXPECT_EQ(Value("select sSalesNum from TOrder" + where), CutText(text, 50));
        EXPECT_EQ(Value("select sPaymentMethod from TOrder" + where), CutText(text, 50));
        EXPECT_EQ(Value("select mNotes from TOrder" + where), text);
        EXPECT_EQ(Value("select sSKU from TOrderLine" + where), CutText(text, 50));
        EXPECT_EQ(Value("select sItemTitle from TOrderLine" + where), text);
        EXPECT_EQ(Value("select C1 from TCustomValues" + where), text);
        where.Format(" where nCustSeq = %ld", custSeq);
        EXPECT_EQ(Value("select sBuyerID from TCustomer" + where), CutText(text, 50));
        EXPECT_EQ(Value("select sName from TCustomer" + where), text);
        // The search text is cut in the same way as the stored one. Compared at full length, a
        // long sales number would never match its own row, and each new import would add the order
        // again.
        EXPECT_EQ(importer.FindOrderSeqBySalesNum(text), orderSeq) << "the look-up finds it too";
        // Written again, it is recognised by the sales number it was stored under.
        importer.FillOrder(text);
        EXPECT_EQ(importer.WriteOrder(ignored), orderSeq);
        EXPECT_TRUE(ignored);
    }
    // One order for each text: the second write in each round found its row and added nothing.
    EXPECT_EQ(Count("TOrder"), CString(std::to_string(texts.size()).c_str()));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderImportTest, EncryptOnImportScramblesWhatIsWrittenAndLeavesTheSlots) {
    // Has to be stored before Make(), because the importer takes the flag over when it is built.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "EncryptOnImport", true);
    CTestImport importer = Make();
    ASSERT_TRUE(importer.m_bEncryptOnImport);
    importer.FillCustomer("Ann Smith", "ann1", "1 High St", "AB1 2CD");
    long custSeq = importer.WriteCustomer(kCustomerInvoice);
    EXPECT_EQ(importer.m_arrCustomer[kCustName], "Ann Smith") << "the slot stays plain";
    CString scrambledName = "Ann Smith";
    // Works in place on the string it is given. The expected value comes from the same function,
    // so the test does not depend on what the scrambled text looks like.
    COrderImport::ScrambleImportText(scrambledName);
    EXPECT_EQ(Value("select sName from TCustomer"), scrambledName);
    // The country stays readable, and so do the payment method and the custom values checked
    // further down.
    EXPECT_EQ(Value("select sCountry from TCustomer"), "United Kingdom");

    importer.FillOrder("ORD-77");
    importer.m_arrOrder[kOrderFeedbackLeft] = "Great";
    importer.m_arrOrder[kOrderPaymentMethod] = "PayPal";
    bool ignored = false;
    long orderSeq = importer.WriteOrder(ignored);
    ASSERT_NE(orderSeq, -1);
    // The importer's second write with the totals.
    EXPECT_EQ(importer.WriteOrder(ignored, orderSeq), orderSeq);
    // The slot still held the plain number at the second write, so that write scrambled the plain
    // text again and got the same result. If the first write had changed the slot, the number
    // would now be scrambled twice and no later import could find it.
    CString salesNum = "ORD-77";
    COrderImport::ScrambleImportText(salesNum);
    EXPECT_EQ(Value("select sSalesNum from TOrder"), salesNum) << "scrambled once, however often written";
    EXPECT_NE(salesNum, "ORD-77");
    EXPECT_EQ(Value("select sPaymentMethod from TOrder"), "PayPal");
    importer.m_arrCustomValues[0].Format("%ld", orderSeq);
    importer.m_arrCustomValues[2] = "readable";
    importer.WriteCustomValues();
    EXPECT_EQ(Value("select C2 from TCustomValues"), "readable");

    // A later import of the same order recognises it.
    CTestImport again = Make();
    // A later import knows the plain number alone. It finds the row because the search text is
    // scrambled as the stored one was, which works as long as the same text gives the same result.
    again.FillOrder("ORD-77");
    EXPECT_EQ(again.WriteOrder(ignored), orderSeq);
    EXPECT_TRUE(ignored);
    EXPECT_EQ(again.FindOrderSeqBySalesNum("ORD-77"), orderSeq);
    EXPECT_EQ(Count("TOrder"), "1");
    (void)custSeq;
}

TEST_F(OrderImportTest, ScrambleImportTextKeepsEachCharactersClass) {
    struct Case {
        const char* text;
    };
    // The list takes in an empty text, punctuation that has to come through unchanged, one letter
    // repeated, and letters that take more than one byte.
    for (const char* text : {"", " ,.-'!?", "aaaa", "Zz09", "Ann Smith 42", "é ünï"}) {
        SCOPED_TRACE(text);
        CString scrambled = text;
        COrderImport::ScrambleImportText(scrambled);
        // Stops here when the lengths differ, because the loop reads both texts by the same index.
        ASSERT_EQ(scrambled.GetLength(), CString(text).GetLength());
        for (int i = 0; i < scrambled.GetLength(); ++i) {
            // The character tests are defined for values of unsigned char, and a byte above 127 in
            // a plain char may be negative. In the C locale such bytes are not letters, so they
            // have to come back unchanged.
            const unsigned char a = static_cast<unsigned char>(CString(text)[i]);
            const unsigned char b = static_cast<unsigned char>(scrambled[i]);
            EXPECT_EQ(std::islower(a) != 0, std::islower(b) != 0);
            EXPECT_EQ(std::isupper(a) != 0, std::isupper(b) != 0);
            EXPECT_EQ(std::isdigit(a) != 0, std::isdigit(b) != 0);
            if (!std::isalnum(a)) {
                EXPECT_EQ(a, b);
            }
        }
        // Starts again from the plain text, not from the scrambled one. The look-up of a stored
        // sales number rests on this repeatability.
        CString twice = text;
        COrderImport::ScrambleImportText(twice);
        EXPECT_EQ(twice, scrambled) << "the same text gives the same result";
    }
    CString same = "aaaa";
    COrderImport::ScrambleImportText(same);
    EXPECT_NE(same[0], same[1]) << "a letter at two positions is looked up at two indexes";
}

// Within an import the ids are counted on in memory; a row another connection commits between two
// orders is still stepped over, and one the importer's own connection wrote needs no probe.
TEST_F(OrderImportTest, IdsCountedOnInMemoryStepOverAnotherProgramsRows) {
    CTestImport importer = Make();
    // Writes and keeps one whole order and returns its id. The checks inside are EXPECT, because
    // the ASSERT macros return without a value and do not compile in a function that returns one.
    auto writeOrder = [&](const CString& salesNum) {
        EXPECT_TRUE(importer.BeginOrder());
        importer.FillOrder(salesNum);
        bool ignored = false;
        const long orderSeq = importer.WriteOrder(ignored);
        EXPECT_TRUE(importer.EndOrder(true));
        return orderSeq;
    };
    EXPECT_EQ(writeOrder("A"), 1);
    EXPECT_EQ(writeOrder("B"), 2);
    {
        // The second connection writes between two orders, when the importer has no transaction
        // open. SQLite lets one connection write at a time, so inside an open order these inserts
        // would have to wait.
        CDBAccess other(true);
        ASSERT_TRUE(other.IsOpen());
        ASSERT_TRUE(other.Execute("insert into TOrder (nOrderSeq, sSalesNum) values (3, 'X')"));
        ASSERT_TRUE(other.Execute("insert into TOrder (nOrderSeq, sSalesNum) values (4, 'Y')"));
    }
    // Counting in memory alone would give 3 here. Both 3 and 4 are taken by now, so C gets 5, and
    // D goes on from there with 6.
    EXPECT_EQ(writeOrder("C"), 5) << "the other program's rows are stepped over";
    EXPECT_EQ(writeOrder("D"), 6);
    EXPECT_EQ(Count("TOrder"), "6");
    EXPECT_EQ(Value("select sSalesNum from TOrder where nOrderSeq = 5"), "C");
}

// Where the user's counters stand against the ids the site's tables hold, orders written one after
// another through the writers, as an import writes them: every id written is free when it is
// written, the rows that were there keep their numbers and their lines, and a run goes on above
// both the counter and the table's highest id. Each table is seeded with its own ids, so that the
// three counters are tried apart.
TEST_F(OrderImportTest, EveryIdWrittenIsFreeWhereverTheCountersStand) {
    // One starting position of tables and counters, with the first id expected from it. The other
    // program's ids are offsets from the first id written, not ids themselves.
    struct IdCase {
        const char* name;
        // The ids each table holds before the import: order i with line i and customer i.
        std::vector<long> held;
        // The stored counters; 0 for none stored.
        long counter;
        // Another program commits rows under these ids after the first order (its id added).
        std::vector<long> otherProgramAfterFirst;
        // The first id the run hands out.
        long firstId;
    };
    // Gaps are never filled: with 10 as the highest id and the counter at 3, the run starts at 11
    // and not at 4. A counter at 2147483647 can't be raised, so the table decides, and after 5
    // comes 6. In the seventh case the first order gets 4 and the other program then takes 5, the
    // very id that would come next, and 7.
    const std::vector<IdCase> cases{
        {"counter below a gap", {1, 2, 3, 6, 7, 8, 9, 10}, 3, {}, 11},
        {"no counter stored", {1, 2, 3, 6, 7, 8, 9, 10}, 0, {}, 11},
        {"gaps below the counter and above it", {1, 4, 8, 9}, 6, {}, 10},
        {"counter above the table's highest id", {1, 2, 3, 6, 7}, 100, {}, 101},
        {"counter far above", {1, 2, 3}, 2000000000, {}, 2000000001},
        {"counter at the highest number a counter holds", {1, 2, 5}, 2147483647, {}, 6},
        {"another program writes rows with a gap between them", {1, 2, 3}, 3, {1, 3}, 4},
        {"another program writes above a gap of the table", {1, 2, 5, 6}, 2, {2, 4}, 7},
    };
    // The first order comes before the other program's rows and three after them, so the run has
    // to carry on past them.
    constexpr int kIdOrders = 4;
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer"})
            Exec(CString("delete from ") + table);
        CRegistryKey registry;
        // Zero deletes the value instead of storing a 0, because the case is about a counter that
        // does not exist.
        for (const char* counter : {"nOrderSeq", "nOrderLineSeq", "nCustSeq"}) {
            if (c.counter > 0)
                registry.WriteLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, counter, c.counter);
            else
                registry.DeleteValue(RegKeyOrderProcessing, COrderImport::kCounterSubkey, counter);
        }
        // Order i: sales number "H<i>", line i "SKU-H<i>", customer i "Held <i>".
        for (long id : c.held) {
            // The customer, the order and its line share one number, and the order's total repeats
            // it. A row that was renumbered or tied to the wrong partner shows up at once.
            CString sql;
            sql.Format("insert into TCustomer (nCustSeq, sName, nType) values (%ld, 'Held %ld', 0)", id, id);
            Exec(sql);
            sql.Format("insert into TOrder (nOrderSeq, sSalesNum, nInvoiceSeq, nDeliverySeq, dGrandTotal) "
                       "values (%ld, 'H%ld', %ld, %ld, %ld)",
                       id, id, id, id, id);
            Exec(sql);
            sql.Format("insert into TOrderLine (nOrderLineSeq, nOrderSeq, sSKU, nQty) values (%ld, %ld, "
                       "'SKU-H%ld', 1)",
                       id, id, id);
            Exec(sql);
        }
        // Puts each held order, its line and its customer into one text, in the order of their
        // ids. A changed number, a lost line or an altered name changes the text. The imported
        // orders begin with W and so stay out of it.
        auto heldRows = [&] {
            return Value(
                "select group_concat(o.nOrderSeq || ':' || o.sSalesNum || ':' || o.dGrandTotal || ':' || "
                "l.nOrderLineSeq || ':' || l.sSKU || ':' || c.nCustSeq || ':' || c.sName, ' ') from "
                "(select * from TOrder where sSalesNum like 'H%' order by nOrderSeq) o join TOrderLine "
                "l on l.nOrderSeq = o.nOrderSeq join TCustomer c on c.nCustSeq = o.nInvoiceSeq");
        };
        const CString before = heldRows();
        long lastHeld = 0;
        for (long id : c.held)
            lastHeld = std::max(lastHeld, id);

        std::vector<long> written;
        // The importer stores its counters when it goes.
        std::optional<CTestImport> run(std::in_place, &Db(), options);
        CTestImport& importer = *run;
        for (int n = 1; n <= kIdOrders; ++n) {
            // The keys W1 to W4 never match the held sales numbers, which begin with H, so each
            // order is a new one.
            const CString key = "W" + FormatLongText(n);
            ASSERT_TRUE(importer.BeginOrder());
            importer.FillCustomer("Buyer " + key, "buyer-" + key, "1 High St", "AB1");
            const long custSeq = importer.WriteCustomer(kCustomerInvoice);
            ASSERT_NE(custSeq, -1);
            importer.FillOrder(key);
            importer.m_arrOrder[kOrderInvoiceSeq] = FormatLongText(custSeq);
            importer.m_arrOrder[kOrderDeliverySeq] = FormatLongText(custSeq);
            bool ignored = false;
            const long orderSeq = importer.WriteOrder(ignored);
            ASSERT_NE(orderSeq, -1);
            // Two lines to an order make the line ids run ahead of the order ids. A counter that
            // was mixed up between the tables would then hand out numbers that do not fit.
            for (const char* sku : {"-1", "-2"}) {
                importer.FillLine(orderSeq, "SKU-" + key + sku);
                ASSERT_NE(importer.WriteOrderLine(), -1);
            }
            ASSERT_TRUE(importer.EndOrder(true));
            written.push_back(orderSeq);
            if (n == 1 && !c.otherProgramAfterFirst.empty()) {
                CDBAccess other(true);
                ASSERT_TRUE(other.IsOpen());
                for (long step : c.otherProgramAfterFirst) {
                    const long id = orderSeq + step;
                    CString sql;
                    sql.Format("insert into TCustomer (nCustSeq, sName, nType) values (%ld, 'Held %ld', 0)",
                               id, id);
                    ASSERT_TRUE(other.Execute(sql));
                    sql.Format("insert into TOrder (nOrderSeq, sSalesNum, nInvoiceSeq, nDeliverySeq, "
                               "dGrandTotal) values (%ld, 'H%ld', %ld, %ld, %ld)",
                               id, id, id, id, id);
                    ASSERT_TRUE(other.Execute(sql));
                    // The other program numbers its lines as it likes, here above the import's.
                    sql.Format("insert into TOrderLine (nOrderLineSeq, nOrderSeq, sSKU, nQty) values (%ld, "
                               "%ld, 'SKU-H%ld', 1)",
                               id + 1, id, id);
                    ASSERT_TRUE(other.Execute(sql));
                }
            }
        }
        // Ends the run here, because the counters read below are stored when the importer goes.
        run.reset();
        ASSERT_EQ(written.size(), static_cast<size_t>(kIdOrders));
        EXPECT_EQ(written.front(), c.firstId);
        for (const auto& [table, id] : std::vector<std::pair<const char*, const char*>>{
                 {"TOrder", "nOrderSeq"}, {"TOrderLine", "nOrderLineSeq"}, {"TCustomer", "nCustSeq"}}) {
            // The inner query lists the ids that occur more than once, so "0" means that no number
            // is held twice.
            EXPECT_EQ(Value(CString("select count(*) from (select ") + id + " from " + table + " group by " +
                            id + " having count(*) > 1)"),
                      "0")
                << table << " holds a number twice";
            // A stored counter may be past the highest id but not below it, or the next run would
            // start among ids that are taken.
            EXPECT_GE(Counter(id), AfxAtol(Value(CString("select max(") + id + ") from " + table)))
                << "the stored counter is past every id the run handed out";
        }
        // Left out where the other program wrote, since its orders also begin with H and so add to
        // the text.
        if (c.otherProgramAfterFirst.empty()) {
            EXPECT_EQ(heldRows(), before) << "the rows that were there are as they were";
        }
        for (int n = 1; n <= kIdOrders; ++n) {
            const CString key = "W" + FormatLongText(n);
            const long orderSeq = written[n - 1];
            // Nothing can lie above 2147483647, so in that case the counter drops out of the bound
            // and the highest held id, 5, is left.
            EXPECT_GT(orderSeq, std::max(lastHeld, c.counter < 2147483647L ? c.counter : 0L))
                << key << ": above the counter and every id held";
            EXPECT_EQ(Value("select count(*) from TOrder where nOrderSeq = " + FormatLongText(orderSeq)), "1")
                << key;
            // The line numbers put the two lines in the order they were written. A line of another
            // order under this id, or a missing one, would make the text differ.
            EXPECT_EQ(
                Value("select group_concat(sSKU, ' ') from (select sSKU from TOrderLine where nOrderSeq = " +
                      FormatLongText(orderSeq) + " order by nOrderLineSeq)"),
                "SKU-" + key + "-1 SKU-" + key + "-2")
                << key;
            // Goes from the order to the customer through the stored id, which shows that the
            // customer's number was new as well and does not lead to one of the held rows.
            EXPECT_EQ(Value("select c.sName from TCustomer c join TOrder o on c.nCustSeq = o.nInvoiceSeq "
                            "where o.nOrderSeq = " +
                            FormatLongText(orderSeq)),
                      "Buyer " + key);
        }
    }
}

// A table that holds the highest number a counter can hold has no number for a new row above it:
// nothing is written rather than a number another row holds.
TEST_F(OrderImportTest, NoIdIsHandedOutPastTheHighestACounterHolds) {
    // No counter is stored here, so the table's highest id alone sets the next one, and after
    // 2147483647 there is none.
    Exec("insert into TOrder (nOrderSeq, sSalesNum) values (2147483647, 'LAST')");
    CTestImport importer = Make();
    importer.FillOrder("NEW");
    bool ignored = false;
    CStringArray memory;
    long orderSeq = 0;
    {
        CLogFile::ScopedToMemory toMemory(g_Log, memory);
        orderSeq = importer.WriteOrder(ignored);
    }
    // -1 with the ignored flag false tells the caller that the order failed. An order that was
    // passed over returns its id and sets the flag.
    EXPECT_EQ(orderSeq, -1);
    EXPECT_FALSE(ignored);
    EXPECT_EQ(Count("TOrder"), "1");
    EXPECT_TRUE(Contains(Lines(memory), "No new row written to TOrder"));
    // The large number is just the order that the line belongs to. The line's own id comes from a
    // separate counter, which the full TOrder does not touch.
    importer.FillLine(2147483647, "SKU-1");
    EXPECT_NE(importer.WriteOrderLine(), -1) << "the other tables have numbers still";
}

TEST_F(OrderImportTest, OrderLinesAreAddedWithTheirValues) {
    CTestImport importer = Make();
    importer.FillLine(7, "SKU-1");
    // An empty product id is accepted and stored as 0, unlike the order id, without which the line
    // is refused.
    importer.m_arrOrderLine[kLineProductSeq] = "";
    const long first = importer.WriteOrderLine();
    EXPECT_EQ(first, 1);
    // Lines are not looked up before they are written, so the same line twice gives two rows. That
    // is why overwriting a whole order removes its old lines first.
    EXPECT_EQ(importer.WriteOrderLine(), 2) << "every call adds a line";
    EXPECT_EQ(Value("select nQty from TOrderLine where nOrderLineSeq = 1"), "2");
    EXPECT_EQ(Value("select dPrice from TOrderLine where nOrderLineSeq = 1"), "3.26");
    EXPECT_EQ(Value("select nOrderSeq from TOrderLine where nOrderLineSeq = 2"), "7");
    EXPECT_EQ(Value("select nProductSeq from TOrderLine where nOrderLineSeq = 2"), "0");
    EXPECT_EQ(Counter("nOrderLineSeq"), 2);
}

TEST_F(OrderImportTest, CustomValuesInAllThreeModes) {
    struct Case {
        bool overwrite;
        bool updateOnly;
        const char* c1;
        const char* c2;
        const char* log;
    };
    // The stored row holds C1 "old1" and C2 "old2"; the new record C1 "new1" and an empty C2.
    const std::vector<Case> cases{
        {false, false, "old1", "old2", "Order 5 ignored as already exists"},
        {false, true, "new1", "old2", "Existing Custom order value 5 updated"},
        {true, true, "new1", "old2", "Existing Custom order value 5 updated"},
        {true, false, "new1", "", "Existing Custom order value 5 updated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "O " << c.overwrite << " U " << c.updateOnly);
        Exec("delete from TCustomValues");
        options.overwrite = c.overwrite;
        options.updateOnly = c.updateOnly;
        CTestImport importer = Make();
        importer.m_arrCustomValues[0] = "5";
        importer.m_arrCustomValues[1] = "old1";
        importer.m_arrCustomValues[2] = "old2";
        // The table is empty at this point, and the record is added in all four modes. Unlike
        // WriteOrder, update-only does not refuse a record that is not there yet.
        ASSERT_EQ(importer.WriteCustomValues(), 5);
        importer.m_arrCustomValues[1] = "new1";
        // The empty C2 tells the modes apart: a field update keeps "old2", and overwriting without
        // update-only blanks it.
        importer.m_arrCustomValues[2] = "";
        CStringArray memory;
        {
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            // The order id comes back whether the record was added, changed or left alone, so the
            // log is what tells these apart.
            EXPECT_EQ(importer.WriteCustomValues(), 5);
        }
        EXPECT_EQ(Count("TCustomValues"), "1");
        EXPECT_EQ(Value("select C1 from TCustomValues"), c.c1);
        EXPECT_EQ(Value("select C2 from TCustomValues"), c.c2);
        EXPECT_TRUE(Contains(Lines(memory), c.log));
    }
    // Update-only with nothing to change changes nothing and is no failure.
    options.updateOnly = true;
    CTestImport importer = Make();
    importer.m_arrCustomValues[0] = "5";
    // The row of the last round is still there, and with only the key slot filled there is no
    // column to set. The call still returns the id instead of failing on an update without
    // columns.
    EXPECT_EQ(importer.WriteCustomValues(), 5);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderImportTest, CustomersMatchByTheSettings) {
    struct Case {
        bool unique;
        bool sameAddress;
        const char* secondName;
        const char* secondCompany;
        const char* secondAddress;
        bool reused;
    };
    // The buyer id is the same throughout. With unique on, even an identical customer gets a new
    // row. With the same-address setting the address decides and another name does not matter.
    // Without it the name and the company decide, so "Annie" or an added "Acme" makes a new
    // customer.
    const std::vector<Case> cases{
        {true, true, "Ann", "", "1 High St", false},     {false, true, "Other name", "", "1 High St", true},
        {false, true, "Ann", "", "2 Low St", false},     {false, false, "Ann", "", "1 High St", true},
        {false, false, "Annie", "", "1 High St", false}, {false, false, "Ann", "Acme", "1 High St", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unique " << c.unique << " same address " << c.sameAddress << " "
                                        << c.secondName << "/" << c.secondCompany << "/" << c.secondAddress);
        Exec("delete from TCustomer");
        CRegistryKey registry;
        // Both settings go into the registry before Make(), which reads them once for the importer
        // it builds.
        registry.WriteBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", c.unique);
        registry.WriteBool(RegKeyOrderProcessing, "", "OtherCustomersSameAddress", c.sameAddress);
        CTestImport importer = Make();
        importer.FillCustomer("Ann", "ann1", "1 High St", "AB1");
        const long first = importer.WriteCustomer(kCustomerInvoice);
        ASSERT_NE(first, -1);
        importer.FillCustomer(c.secondName, "ann1", c.secondAddress, "AB1", c.secondCompany);
        const long second = importer.WriteCustomer(kCustomerInvoice);
        ASSERT_NE(second, -1);
        EXPECT_EQ(second == first, c.reused);
        EXPECT_EQ(Count("TCustomer"), c.reused ? "1" : "2");
        // Another type never matches.
        importer.FillCustomer("Ann", "ann1", "1 High St", "AB1");
        EXPECT_NE(importer.WriteCustomer(kCustomerDelivery), first);
    }
}

TEST_F(OrderImportTest, CustomerEdgeCases) {
    CRegistryKey registry;
    // The unique setting is on by default and would give each call a new row, so that none of the
    // matches below could happen.
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", false);
    CTestImport importer = Make();
    // No buyer id: the name is the key. No first address line: the lines below move up.
    importer.FillCustomer("Ann", "", "", "AB1");
    importer.m_arrCustomer[kCustAddress3] = "3 Third St";
    const long first = importer.WriteCustomer(kCustomerInvoice);
    EXPECT_EQ(Value("select sBuyerID from TCustomer"), "Ann");
    EXPECT_EQ(Value("select sAddress1 from TCustomer"), "3 Third St");
    // Moving the lines up happens on the way to the table. If it changed the slots, a second write
    // of the same record would start from different text.
    EXPECT_EQ(importer.m_arrCustomer[kCustAddress1], "") << "the slots stay as given";
    importer.FillCustomer("Ann", "", "", "AB1");
    importer.m_arrCustomer[kCustAddress3] = "3 Third St";
    // The name standing in for the buyer id and the moved address apply to the search as well as
    // to the stored row. If they applied to one side alone, this customer would be added again
    // with each import.
    EXPECT_EQ(importer.WriteCustomer(kCustomerInvoice), first);
    // The buyer id compares on its first 50 characters.
    importer.FillCustomer("Bob", CString('x', 50) + "1", "1 St", "P");
    // The two ids differ in their 51st character alone, which is cut off, so the next write finds
    // this row.
    const long bob = importer.WriteCustomer(kCustomerInvoice);
    importer.FillCustomer("Bob", CString('x', 50) + "2", "1 St", "P");
    EXPECT_EQ(importer.WriteCustomer(kCustomerInvoice), bob);
}

TEST_F(OrderImportTest, CustomerFileRowsMatchByBuyerIdOnly) {
    CTestImport importer = Make();
    CStringArray row;
    for (const char* field : {"Ann", "ann1", "Acme", "1 High St", "", "", "", "Kent", "AB1", "UK", "GB1",
                              "fax", "tel", "a@b", "2", "C1", "notes"})
        row.Add(field);
    long custSeq = 0;
    // The result is the buyer id, and the row's id comes back through the last argument, with -1
    // for a failure. An empty result is no failure: the short row below has no buyer id and is
    // stored all the same.
    EXPECT_EQ(importer.WriteCustomerFromRow(row, false, false, custSeq), "ann1");
    ASSERT_NE(custSeq, -1);
    EXPECT_EQ(Value("select nType from TCustomer"), "2");
    EXPECT_EQ(Value("select sEmail from TCustomer"), "a@b");
    EXPECT_EQ(Value("select sTel from TCustomer"), "tel");
    EXPECT_EQ(Value("select sCode from TCustomer"), "C1");
    // Whatever the address, the buyer id finds the row; with overwrite every text is replaced.
    row[3] = "9 Other Rd";
    row[0] = "Ann B";
    row[14] = "supplier";
    long again = 0;
    // No setting was changed in this test, so customers count as unique, and WriteCustomer would
    // add a new row here. A file row goes by its buyer id alone and updates the row it finds.
    importer.WriteCustomerFromRow(row, true, false, again);
    EXPECT_EQ(again, custSeq);
    EXPECT_EQ(Value("select sAddress1 from TCustomer"), "9 Other Rd");
    EXPECT_EQ(Value("select sName from TCustomer"), "Ann B");
    EXPECT_EQ(Value("select nType from TCustomer"), "2") << "the type stays";
    // A row may end early. The fields that are missing count as empty, and the customer is stored
    // with what there is.
    CStringArray shortRow;
    shortRow.Add("Cy");
    long cy = 0;
    EXPECT_EQ(importer.WriteCustomerFromRow(shortRow, false, false, cy), "");
    EXPECT_NE(cy, -1);
    EXPECT_EQ(Value("select nType from TCustomer where sName = 'Cy'"), "0")
        << "text that is no number: invoice";

    // The texts are told apart by their position alone, so two that are swapped still compile and
    // land in each other's columns. The id is returned directly here.
    const long fromFields =
        importer.WriteCustomerFromFields(kCustomerSupplier, "1 Mill Ln", "", "", "", "sup1", "Supplies Ltd",
                                         "UK", "", "", "", "Sue", "", "M1", "", "", "");
    ASSERT_NE(fromFields, -1);
    EXPECT_EQ(Value("select sCompany from TCustomer where sBuyerID = 'sup1'"), "Supplies Ltd");
}

TEST_F(OrderImportTest, AnOrderEndedWithoutKeepingLeavesNothing) {
    // On a connection of its own, as an import runs beside the test's.
    CTestImport importer(nullptr, options);
    // From here to EndOrder the customer, the order, its line and the connection record belong to
    // one transaction.
    ASSERT_TRUE(importer.BeginOrder());
    EXPECT_TRUE(importer.IsOrderOpen());
    importer.FillCustomer("Ann", "ann1", "1 High St", "AB1");
    ASSERT_NE(importer.WriteCustomer(kCustomerInvoice), -1);
    importer.FillOrder("S1");
    importer.m_arrOrder[kOrderConnectionName] = "#[account]";
    bool ignored = false;
    long orderSeq = importer.WriteOrder(ignored);
    ASSERT_NE(orderSeq, -1);
    importer.FillLine(orderSeq, "A");
    ASSERT_NE(importer.WriteOrderLine(), -1);
    // The count runs on the fixture's connection, which can't see rows that are not committed.
    // With an importer from Make() both would share one connection, and the open order would show
    // up here.
    EXPECT_EQ(Count("TOrder"), "0") << "others see nothing before the end";
    // The result says whether the order was kept, so false is the expected answer to dropping it
    // and no sign of an error.
    EXPECT_FALSE(importer.EndOrder(false));
    EXPECT_FALSE(importer.IsOrderOpen());
    for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TConnect"})
        EXPECT_EQ(Count(table), "0") << table;
    // The connection record went with the order, so the next order stores it again.
    ASSERT_TRUE(importer.BeginOrder());
    // The same name is used again on purpose. If the importer still remembered the number from the
    // dropped order, it would skip the insert, and this order would point to a connection record
    // that does not exist.
    importer.FillOrder("S1");
    importer.m_arrOrder[kOrderConnectionName] = "#[account]";
    orderSeq = importer.WriteOrder(ignored);
    EXPECT_TRUE(importer.EndOrder(true));
    EXPECT_EQ(Count("TOrder"), "1");
    EXPECT_EQ(Value("select sConnect is not null from TConnect"), "1");
    EXPECT_GT(AfxAtol(Value("select nConnectID from TOrder")), 0);
}

TEST_F(OrderImportTest, TheLookUpColumnsAreIndexed) {
    // Nothing is written in this test: building an importer is enough to create the indexes. They
    // serve the columns that the writers search, such as the sales number and the buyer id.
    CTestImport importer = Make();
    for (const char* index :
         {"IX_TOrder_sSalesNum", "IX_TOrder_nOrderSeq", "IX_TOrderLine_nOrderLineSeq",
          "IX_TCustomer_nCustSeq", "IX_TCustomer_sBuyerID", "IX_TProductMain_nID", "IX_TProductMain_sSKU",
          "IX_TProductMain_sEbay", "IX_TProductMain_sXCart", "IX_TProductMinor_nID",
          "IX_TProductMinor_sTitle", "IX_TOrderLine_nProductSeq"}) {
        SCOPED_TRACE(index);
        // SQLite lists its indexes by name in sqlite_master, so a count of 1 proves that this one
        // exists.
        EXPECT_EQ(Value(CString("select count(*) from sqlite_master where type = 'index' and name = '") +
                        index + "'"),
                  "1");
    }
    CTestImport second = Make();
    EXPECT_TRUE(boxes.Shown().empty()) << "indexes that are there already are no failure";
}

} // namespace
