/*
 * Checks which orders the order list shows, and in what form, by filling it from a small SQLite
 * database and comparing the rows with expected ones. The fixture builds a catalogue of fields,
 * two views (one of order columns, one with line columns) and fifty orders whose properties follow
 * from their number, so an expected result can be written as arithmetic on that number. Most tests
 * set up an OrderListFilter, run COrderListFill::Fill through OrderKeys or NameKeys, and compare
 * order numbers in sequence. Others look at the rows themselves, at the built statement, or at the
 * message boxes, which must stay empty.
 */
#include "Main/orders/OrderListFill.h"

#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/PrivateProfile.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Main/orders/OrderListCriteria.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {
// The file's own namespace: its using-directive must not reach the other files of its unit.
namespace order_list_fill_test {

using namespace OrderListCriteria;

// Fields as the catalogue gives them: id, name, sort type, SQL, filter type, class.
struct kLfField {
    long id;
    const char* name;
    long sortType;
    // Empty for a field that reads no column: its cell then shows the value text kept for the
    // view, and a criterion on it filters nothing.
    const char* sql;
    // The number that Criteria and CodedValues take, so it settles whether a criterion on the
    // field compares text, numbers, dates or a code.
    long filterType;
    long fieldClass;
};
const kLfField kLfFields[] = {
    {1, "Order No", 2, "[TOrder].[nOrderSeq]", 3, 1},
    {2, "Sales No", 1, "[TOrder].[sSalesNum]", 1, 1},
    {6, "Checkout Date", 1, "[TOrder].[sCheckoutDate]", 2, 1},
    {15, "Invoice Name", 1, "[Invoice].[sName]", 1, 2},
    {40, "Payment Status", 2, "[TOrder].[nPaymentStatus]", 4, 4},
    {55, "Grand Total", 3, "[TOrder].[dGrandTotal]", 15, 6},
    {51, "Email Sent", 2, "[TOrder].[bEmailSent]", 11, 5},
    {68, "Fixed Value 1", 1, "", 1, 11},
    {169, "Item Title", 1, "[TOrderLine].[sItemTitle]", 1, 10},
    {181, "Product Title", 1, "[TProductMinor].[sTitle]", 1, 15},
};

// Fifty orders in mixed states: order n is paid when n % 3 == 0, shipped when n % 2 == 0, of shop
// type 1 + n % 2, checked out on 2026/03/n%28+1, with two lines for n % 5 == 0. A few names are
// hostile on purpose.
class OrderListFillTest : public vqtest::SiteDatabaseTest {
protected:
    // The base class sets up the database first. The fields and views must exist before a test
    // calls Fill, and the expected lists throughout rest on the numbers and remainders used here,
    // so a change to one formula changes many results.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        for (const kLfField& f : kLfFields) {
            owned.push_back(std::make_unique<CViewField>(f.id, f.name, f.sortType, 100, f.sql, f.filterType,
                                                         1, f.fieldClass, 0, false, false, 100));
            // The list gets a bare pointer while owned keeps the object. Each field sits in its
            // own heap block, so the pointer holds when the vector grows.
            list.m_arrViewFields.push_back(owned.back().get());
        }
        list.m_nNumViews = 2;
        // The sequence of the ids is the sequence of the columns, and tests index m_arrTexts by
        // it: in view 0, index 3 is Grand Total (55) and index 4 is Fixed Value 1 (68). View 1
        // shows line and product columns, which makes its rows one per order line.
        Show(0, {1, 2, 15, 55, 68});
        Show(1, {1, 169, 181});
        Field(68).m_strViewValues[0] = "fixed";
        // One transaction holds all the orders, so SQLite commits once and not after each insert.
        Db().GetDatabase().BeginTrans();
        // Order 30, for example, is paid (30 % 3 is 0), shipped, of shop type 1, checked out on
        // 2026/03/03 (30 % 28 + 1 is 3) and has two lines.
        for (long n = 1; n <= 50; ++n) {
            // Names 7 to 10 hold a quote, a whole statement and the two LIKE wildcards. The
            // criterion tests count on the other names being "Buyer n".
            const CString name = n == 7    ? CString("Ann O'Hara")
                                 : n == 8  ? CString("'; DELETE FROM TOrder; --")
                                 : n == 9  ? CString("100% cotton")
                                 : n == 10 ? CString("snake_case")
                                           : Fmt("Buyer %ld", n);
            // The customer takes the order's number, and the order names it as both invoice and
            // delivery customer, so changing customer n changes the invoice name of order n alone.
            ASSERT_TRUE(Db().ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (?, ?, 0)",
                                          {Cell(n), Cell(std::string(name.GetString()))}));
            // A paid order gets payment status 10, any other 6. Order 4 alone has colour 255, the
            // rest -1, and the total is n + 0.5, so order 4 comes to 4.50.
            ASSERT_TRUE(Db().ExecuteBound(
                "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sCheckoutDate, "
                "nPaymentStatus, nShippedStatus, nOrderType, dGrandTotal, nColourSeq, bEmailSent) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Cell(n), Cell(n), Cell(n), Cell(std::string(Fmt("S-%ld", n).GetString())),
                 Cell(std::string(Fmt("2026/03/%02ld 09:30", n % 28 + 1).GetString())),
                 Cell(n % 3 == 0 ? 10 : 6), Cell(n % 2 == 0 ? 1 : 0), Cell(1 + n % 2), Cell(n + 0.5),
                 Cell(n == 4 ? 255 : -1), Cell(n % 4 == 0 ? 1 : 0)}));
            for (long line = 1; line <= (n % 5 == 0 ? 2 : 1); ++line)
                ASSERT_TRUE(Db().ExecuteBound("INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle, "
                                              "nProductSeq) VALUES (?, ?, ?, 7)",
                                              {Cell(n * 10 + line), Cell(n), Cell(std::string("Mug"))}));
        }
        Db().GetDatabase().CommitTrans();
        // Every line above carries product number 7, so this single row gives all of them their
        // product title.
        Exec("INSERT INTO TProductMinor (nID, sTitle) VALUES (7, 'Blue mug')");
    }

    static CRecordset::Cell Cell(long value) { return CRecordset::Cell(static_cast<long long>(value)); }
    // Without this overload an int argument, such as the payment status chosen above, would be
    // ambiguous between the long and the double versions.
    static CRecordset::Cell Cell(int value) { return CRecordset::Cell(static_cast<long long>(value)); }
    static CRecordset::Cell Cell(double value) { return CRecordset::Cell(value); }
    static CRecordset::Cell Cell(std::string value) { return CRecordset::Cell(std::move(value)); }
    // The arguments go on to a printf-style Format, so each must have exactly the type its
    // placeholder names: a long for %ld, and no class objects.
    template <class... Args> static CString Fmt(const char* format, Args... args) {
        CString text;
        text.Format(format, args...);
        return text;
    }
    // An unknown id throws, which fails the test at once where a null result would be dereferenced
    // by the callers.
    CViewField& Field(long id) {
        for (auto& field : owned)
            if (field->m_nID == id)
                return *field;
        throw std::out_of_range("field");
    }
    // Places count from 1 in the sequence given. Fields not named keep the place they were
    // constructed with, so they stay out of the view.
    void Show(long view, std::initializer_list<long> ids) {
        long place = 0;
        for (long id : ids)
            Field(id).m_nViewOrder[view] = ++place;
    }
    // Gives one key per row and not per order: in a view with line columns an order of two lines
    // appears twice. A failed Fill is recorded as a failure, but the keys are still returned, so
    // the comparison that follows may fail as well.
    std::vector<long> OrderKeys(const OrderListFilter& filter, long view = 0) {
        std::vector<std::unique_ptr<CListRowData>> rows;
        EXPECT_TRUE(COrderListFill::Fill(Db(), list, view, filter, rows));
        std::vector<long> keys;
        for (const auto& row : rows)
            keys.push_back(row->m_nOrderSeq);
        return keys;
    }
    // The orders a text criterion on the invoice name lists.
    std::vector<long> NameKeys(long criterion, const CString& value) {
        OrderListFilter filter;
        filter.nFieldId = 15;
        filter.nCriterion = criterion;
        filter.strValue = value;
        return OrderKeys(filter);
    }
    // Gives the expected order numbers in ascending sequence. As the vectors are compared element
    // by element, a test that uses it also checks that Fill sorts by order number. The parameter
    // is a plain function pointer, so a lambda passed here can't capture anything.
    static std::vector<long> Where(bool (*keep)(long)) {
        std::vector<long> keys;
        for (long n = 1; n <= 50; ++n)
            if (keep(n))
                keys.push_back(n);
        return keys;
    }

    CBaseWendleOrders list;
    std::vector<std::unique_ptr<CViewField>> owned;
};

TEST_F(OrderListFillTest, RowsCarryTheViewsTextsNumbersKeysAndColour) {
    std::vector<std::unique_ptr<CListRowData>> rows;
    ASSERT_TRUE(COrderListFill::Fill(Db(), list, 0, OrderListFilter(), rows));
    ASSERT_EQ(rows.size(), 50u);
    // Rows come by ascending order number from order 1, so index 3 is order 4.
    const CListRowData& fourth = *rows[3];
    EXPECT_EQ(fourth.m_nOrderSeq, 4);
    // View 0 has no line columns, so its rows stand for whole orders and carry -1 as their line
    // number.
    EXPECT_EQ(fourth.m_nOrderLineSeq, -1);
    EXPECT_EQ(fourth.m_nColour, 255);
    EXPECT_EQ(rows[4]->m_nColour, -1);
    ASSERT_EQ(fourth.m_arrTexts.GetSize(), 5);
    EXPECT_EQ(fourth.m_arrTexts[0], "4");
    EXPECT_EQ(fourth.m_arrTexts[1], "S-4");
    EXPECT_EQ(fourth.m_arrTexts[2], "Buyer 4");
    // The text is formatted with two decimals, while the number below keeps the plain value 4.5.
    EXPECT_EQ(fourth.m_arrTexts[3], "4.50");
    EXPECT_EQ(fourth.m_arrTexts[4], "fixed") << "a field without SQL shows the view's value text";
    EXPECT_EQ(fourth.m_arrNumbers[0], 4);
    EXPECT_EQ(fourth.m_arrNumbers[3], 4.5);
    EXPECT_EQ(fourth.m_arrNumbers[1], 0) << "a text column has no number";
    // Payment Status is not a column of view 0, so the row must carry the status whatever the view
    // shows.
    EXPECT_EQ(rows[2]->m_nPaymentStatus, 10);
}

TEST_F(OrderListFillTest, ViewWithLineColumnsListsEveryLine) {
    std::vector<std::unique_ptr<CListRowData>> rows;
    ASSERT_TRUE(COrderListFill::Fill(Db(), list, 1, OrderListFilter(), rows));
    ASSERT_EQ(rows.size(), 60u) << "ten orders have two lines";
    // Orders 1 to 4 have one line each, so index 4 is the first line of order 5 and index 5 its
    // second.
    EXPECT_EQ(rows[4]->m_nOrderSeq, 5);
    EXPECT_EQ(rows[4]->m_nOrderLineSeq, 51);
    EXPECT_EQ(rows[5]->m_nOrderLineSeq, 52);
    EXPECT_EQ(rows[5]->m_arrTexts[2], "Blue mug");
}

TEST_F(OrderListFillTest, RecordTypeShopAndDateChoiceEachNarrowTheList) {
    struct Case {
        const char* what;
        OrderListFilter filter;
        std::vector<long> keys;
    };
    auto filter = [](auto change) {
        OrderListFilter f;
        // Date choices are worked out from this moment and not from the clock, which keeps "today"
        // on 10 March 2026 whenever the test runs. Orders 9 and 37 fall on that day, since both
        // leave 9 when divided by 28.
        f.dtNow = COleDateTime(2026, 3, 10, 15, 0, 0);
        change(f);
        return f;
    };
    const Case cases[] = {
        {"all", filter([](OrderListFilter&) {}), Where([](long) { return true; })},
        {"not shipped", filter([](OrderListFilter& f) { f.nRecordType = kRecordsNotShipped; }),
         Where([](long n) { return n % 2 != 0; })},
        {"paid and shipped", filter([](OrderListFilter& f) { f.nRecordType = kRecordsPaidAndShipped; }),
         Where([](long n) { return n % 6 == 0; })},
        {"shipped", filter([](OrderListFilter& f) { f.nRecordType = kRecordsShipped; }),
         Where([](long n) { return n % 2 == 0; })},
        {"not paid or not shipped",
         filter([](OrderListFilter& f) { f.nRecordType = kRecordsNotPaidOrNotShipped; }),
         Where([](long n) { return n % 6 != 0; })},
        {"not paid", filter([](OrderListFilter& f) { f.nRecordType = kRecordsNotPaid; }),
         Where([](long n) { return n % 3 != 0; })},
        {"shop 2", filter([](OrderListFilter& f) { f.nShopType = 2; }),
         Where([](long n) { return n % 2 == 1; })},
        {"colour", filter([](OrderListFilter& f) { f.nColour = 255; }), {4}},
        // Checkout dates are the 1st to 28th of March 2026; "today" is the 10th.
        {"today", filter([](OrderListFilter& f) { f.nDateChoice = kDateToday; }), {9, 37}},
        {"yesterday", filter([](OrderListFilter& f) { f.nDateChoice = kDateYesterday; }), {8, 36}},
        {"on or before the 2nd",
         filter([](OrderListFilter& f) {
             f.nDateChoice = kDateOnOrBefore;
             // The hour must not matter: the whole of the 2nd is included and nothing of the 3rd.
             // That leaves remainders 0 and 1 by 28, which are orders 28, 1 and 29.
             f.dtFrom = COleDateTime(2026, 3, 2, 18, 0, 0);
         }),
         {1, 28, 29}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(OrderKeys(row.filter), row.keys) << row.what;
}

TEST_F(OrderListFillTest, OneFieldCriterionByItsCode) {
    struct Case {
        const char* what;
        long field;
        long criterion;
        CString value;
        double from;
        double to;
        // Not always the value in the column: CodedValues gives Yes the code 0 and No the code -1,
        // while the column here holds 1 or 0. Fill has to translate a yes/no code, whereas a
        // payment status such as 10 is compared as it stands.
        long code;
        std::vector<long> keys;
    };
    // "S-1" must match at the start only, so order 21 is left out. "Is one of" splits at commas,
    // drops the blanks around a value and ignores one that matches nothing. "Greater or equal" and
    // "between" include their bounds: 49.5 is the total of order 49 itself, and 20 to 22 gives
    // three orders.
    const Case cases[] = {
        {"containing", 15, kContaining, "buyer 4", 0, 0, 0, {4, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49}},
        {"starting with", 2, kStartingWith, "S-1", 0, 0, 0, {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"ending with", 2, kEndingWith, "-50", 0, 0, 0, {50}},
        {"equals", 2, kTextEquals, "S-12", 0, 0, 0, {12}},
        {"is one of", 2, kIsOneOf, "S-3, S-33,S-nothing", 0, 0, 0, {3, 33}},
        {"number equals", 1, kNumberEquals, "", 12, 0, 0, {12}},
        {"less than", 1, kLessThan, "", 3, 0, 0, {1, 2}},
        {"greater or equal", 55, kGreaterOrEqual, "", 49.5, 0, 0, {49, 50}},
        {"between", 1, kBetween, "", 20, 22, 0, {20, 21, 22}},
        {"payment status", 40, kPaymentEquals, "", 0, 0, 10, Where([](long n) { return n % 3 == 0; })},
        {"yes", 51, kYesNoEquals, "", 0, 0, kYes, Where([](long n) { return n % 4 == 0; })},
        {"no", 51, kYesNoEquals, "", 0, 0, kNo, Where([](long n) { return n % 4 != 0; })},
        {"field without SQL filters nothing", 68, kTextEquals, "x", 0, 0, 0,
         Where([](long) { return true; })},
    };
    for (const Case& row : cases) {
        OrderListFilter filter;
        filter.nFieldId = row.field;
        filter.nCriterion = row.criterion;
        filter.strValue = row.value;
        filter.dFrom = row.from;
        filter.dTo = row.to;
        filter.nCode = row.code;
        EXPECT_EQ(OrderKeys(filter), row.keys) << row.what;
    }
}

// Orders n % 7 == 0 deleted, some live ones with their state written as 0 and the rest never
// written; the even orders are of order type 1, refunds.
TEST_F(OrderListFillTest, DisplayOptionsPickDeletedRefundsAndTheNewest) {
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq % 7 = 0");
    // With this there are three kinds of state: 1, 0 and NULL. Hiding deleted orders must keep the
    // NULL ones too, although in SQL a comparison such as nState <> 1 isn't true for NULL.
    Exec("UPDATE TOrder SET nState = 0 WHERE nOrderSeq % 7 = 1");
    struct Case {
        const char* what;
        long view;
        OrderListFilter filter;
        std::vector<long> keys;
    };
    auto filter = [](auto change) {
        OrderListFilter f;
        change(f);
        return f;
    };
    // The first case shows the defaults: deleted orders and refunds are listed and the number of
    // orders has no limit. The newest orders are those with the highest numbers, and they are
    // still returned in ascending sequence.
    const Case cases[] = {
        {"deleted listed", 0, filter([](OrderListFilter&) {}), Where([](long) { return true; })},
        {"deleted hidden", 0,
         filter([](OrderListFilter& f) { f.nDeleted = OrderListFilter::kDeletedHidden; }),
         Where([](long n) { return n % 7 != 0; })},
        {"only deleted",
         0,
         filter([](OrderListFilter& f) { f.nDeleted = OrderListFilter::kDeletedOnly; }),
         {7, 14, 21, 28, 35, 42, 49}},
        {"no refunds", 0, filter([](OrderListFilter& f) { f.bRefunds = false; }),
         Where([](long n) { return n % 2 != 0; })},
        {"newest 3", 0, filter([](OrderListFilter& f) { f.nTopOrders = 3; }), {48, 49, 50}},
        {"newest more than there are", 0, filter([](OrderListFilter& f) { f.nTopOrders = 500; }),
         Where([](long) { return true; })},
        {"newest 3 of the deleted non-refunds",
         0,
         filter([](OrderListFilter& f) {
             // The limit must count after the other conditions. Deleted orders with odd numbers
             // are 7, 21, 35 and 49, and the newest three of them remain. Taking the newest three
             // of all orders first, 48 to 50, would leave only 49.
             f.nTopOrders = 3;
             f.nDeleted = OrderListFilter::kDeletedOnly;
             f.bRefunds = false;
         }),
         {21, 35, 49}},
        {"newest 4 of the unpaid of shop 2, live",
         0,
         filter([](OrderListFilter& f) {
             // Counting down over the odd numbers, 49 is deleted and 45 and 39 are paid, so the
             // four that remain are 47, 43, 41 and 37.
             f.nTopOrders = 4;
             f.nRecordType = kRecordsNotPaid;
             f.nShopType = 2;
             f.nDeleted = OrderListFilter::kDeletedHidden;
         }),
         {37, 41, 43, 47}},
        // The criterion's bound value must reach both the list and the choice of the newest.
        {"newest 3 by a typed criterion",
         0,
         filter([](OrderListFilter& f) {
             // The names that match belong to order 2 and orders 20 to 29, of which the newest
             // three are 27, 28 and 29.
             f.nTopOrders = 3;
             f.nFieldId = 15;
             f.nCriterion = kStartingWith;
             f.strValue = "Buyer 2";
         }),
         {27, 28, 29}},
        // Three orders, not three rows: order 50 has two lines.
        {"newest 3 as line rows", 1, filter([](OrderListFilter& f) { f.nTopOrders = 3; }), {48, 49, 50, 50}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(OrderKeys(row.filter, row.view), row.keys) << row.what;
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
}

// The list is read a page at a time; a page may end inside an order of several lines, and an
// order may hold more lines than a page. Each page size must give the rows one statement gives.
TEST_F(OrderListFillTest, PagesOfAnySizeGiveTheSameRows) {
    // Order 20 gets eight lines, more than the small pages hold.
    for (long line = 3; line <= 8; ++line)
        Exec(Fmt("INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle) VALUES (%ld, 20, 'Jug')",
                 200 + line));
    // Turns each row into one string of order number, line number and all its texts, such as
    // "4/-1|4|S-4|Buyer 4|4.50|fixed", so a row that is missing, repeated, misplaced or filled
    // wrongly shows up in a single comparison.
    auto describe = [](const std::vector<std::unique_ptr<CListRowData>>& rows) {
        std::vector<std::string> seen;
        for (const auto& row : rows) {
            std::string text = std::to_string(row->m_nOrderSeq) + "/" + std::to_string(row->m_nOrderLineSeq);
            for (int c = 0; c < row->m_arrTexts.GetSize(); ++c)
                text += "|" + std::string(row->m_arrTexts.View(c));
            seen.push_back(text);
        }
        return seen;
    };
    OrderListFilter newest;
    newest.nTopOrders = 30;
    OrderListFilter unpaid;
    unpaid.nRecordType = kRecordsNotPaid;
    for (long view : {0L, 1L}) {
        for (const OrderListFilter& filter : {OrderListFilter(), newest, unpaid}) {
            std::vector<std::unique_ptr<CListRowData>> whole;
            ASSERT_TRUE(COrderListFill::Fill(Db(), list, view, filter, whole));
            // Two empty lists would be equal, so without this check a filter that matched nothing
            // would let every page size pass.
            ASSERT_FALSE(whole.empty());
            // Sizes 1 to 7 are smaller than the eight lines of order 20, so that order can't fit
            // on one page. Size 66 is exactly the number of rows in the unfiltered line view,
            // where the last page is full and nothing follows it. View 0 has only 50 rows, so
            // there 60 and 66 are more than the list holds.
            for (long pageRows : {1L, 2L, 3L, 7L, 60L, 66L}) {
                std::vector<std::unique_ptr<CListRowData>> paged;
                ASSERT_TRUE(COrderListFill::Fill(Db(), list, view, filter, paged, pageRows));
                EXPECT_EQ(describe(paged), describe(whole))
                    << "view " << view << ", newest " << filter.nTopOrders << ", pages of " << pageRows;
            }
        }
    }
    std::vector<std::unique_ptr<CListRowData>> rows;
    ASSERT_TRUE(COrderListFill::Fill(Db(), list, 1, OrderListFilter(), rows, 3));
    // The usual 60 lines and the six added to order 20. Those six are inserted without a product
    // number, yet they count, so a line without a product must not drop out of a view that shows
    // product columns.
    EXPECT_EQ(rows.size(), 66u);
}

TEST_F(OrderListFillTest, ShippedOrdersRowsShowTheShippedImageAndDeletedOnesTheDeletedImage) {
    // Even orders are shipped: 6 is deleted and shipped, 5 deleted only, 7 live.
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq IN (5, 6)");
    Exec("UPDATE TOrder SET nState = 0 WHERE nOrderSeq = 7");
    // Order 8 would count as shipped by its even number. Without a status it must show no image.
    Exec("UPDATE TOrder SET nShippedStatus = NULL WHERE nOrderSeq = 8");
    for (long view : {0L, 1L}) {
        std::vector<std::unique_ptr<CListRowData>> rows;
        ASSERT_TRUE(COrderListFill::Fill(Db(), list, view, OrderListFilter(), rows));
        for (const auto& row : rows) {
            const long n = row->m_nOrderSeq;
            // Deleted wins over shipped: order 6 is both and gets 2, order 4 gets 1, and orders 7
            // and 8 get 0.
            const int image = n == 5 || n == 6 ? 2 : n % 2 == 0 && n != 8 ? 1 : 0;
            EXPECT_EQ(row->m_nImage, image) << "order " << n << " in view " << view;
        }
    }
}

TEST_F(OrderListFillTest, HostileValuesAreFoundAsTypedAndChangeNoStatement) {
    struct Case {
        long criterion;
        CString value;
        std::vector<long> keys;
    };
    // As live wildcards "%" and "_" would match every name; taken literally, each finds the one
    // name that contains it. The backslash finds nothing because no name has one. The text for "is
    // one of" has no comma, so it is a single value, and "not equal to" keeps all fifty orders
    // because no name equals the typed text.
    const Case cases[] = {
        {kContaining, "'", {7, 8}},
        {kTextEquals, "Ann O'Hara", {7}},
        {kTextEquals, "'; DELETE FROM TOrder; --", {8}},
        {kContaining, "; DELETE FROM TOrder; --", {8}},
        {kContaining, "%", {9}},
        {kStartingWith, "100%", {9}},
        {kContaining, "_", {10}},
        {kEndingWith, "e_case", {10}},
        {kContaining, "\\", {}},
        {kIsOneOf, "x') OR ('1'='1", {}},
        {kNotEqualTo, "' OR 1=1 --", Where([](long) { return true; })},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(NameKeys(row.criterion, row.value), row.keys) << row.value.GetString();
        // Counted after each case, so a value that ran as a statement and removed orders is tied
        // to the case that did it.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "50") << row.value.GetString();
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// Text criteria fold the case of every letter, as the list's find does; SQLite's LIKE and NOCASE
// alone fold ASCII letters only. Wildcards stay escaped, and a line column filters the same way.
TEST_F(OrderListFillTest, TextCriteriaFindNamesOfEveryScriptInEitherCase) {
    // The names are written as UTF-8 bytes. A hex escape takes in every hex digit after it, so a
    // literal must be split where a letter from a to f or a digit follows one.
    const std::pair<long, const char*> names[] = {
        {1, "\xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"}, // Łucja Żółć
        {2, "ZO\xC3\x8B Adams"},                              // ZOË Adams
        {3,
         "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2"}, // Иван Петров
        {4, "\xC3\xA6\xC3\xB8\xC3\xA5 hansen"}, // æøå hansen
        {5, "Ann Smith"},
    };
    // Customer and order numbers are the same in this data, so the update changes the invoice name
    // of just that order. Orders 6 to 50 keep their names from SetUp.
    for (const auto& [order, name] : names)
        ASSERT_TRUE(Db().ExecuteBound("UPDATE TCustomer SET sName = ? WHERE nCustSeq = ?",
                                      {Cell(std::string(name)), Cell(order)}));
    struct Case {
        long criterion;
        CString value;
        std::vector<long> keys;
    };
    // Case is folded but accents are kept: "zoë" finds "ZOË" while "zoe" does not. Folding applies
    // to "not equal to" as well, so the lower-case form of order 3's name still excludes that
    // order.
    const Case cases[] = {
        {kContaining, "\xC5\x82ucja", {1}},                                     // łucja
        {kContaining, "\xC5\xBC\xC3\x93\xC5\x81\xC4\x86", {1}},                 // żÓŁĆ
        {kStartingWith, "\xC5\x81UCJA", {1}},                                   // ŁUCJA
        {kContaining, "zo\xC3\xAB", {2}},                                       // zoë
        {kTextEquals, "zo\xC3\xAB adams", {2}},                                 // zoë adams
        {kContaining, "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD", {3}},                 // иван
        {kEndingWith, "\xD0\x9F\xD0\x95\xD0\xA2\xD0\xA0\xD0\x9E\xD0\x92", {3}}, // ПЕТРОВ
        {kTextEquals, "\xC3\x86\xC3\x98\xC3\x85 HANSEN", {4}},                  // ÆØÅ HANSEN
        {kContaining, "ann smith", {5}},
        {kContaining, "ANN", {5, 7}},                                                   // and Ann O'Hara
        {kIsOneOf, "\xC5\x82ucja \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87, ANN SMITH", {1, 5}}, // łucja żółć
        {kContaining, "\xC5\x82_cja", {}}, // ł_cja: "_" is no wildcard
        {kContaining, "zoe", {}},
        {kNotEqualTo,
         "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD \xD0\xBF\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", // иван петров
         Where([](long n) { return n != 3; })},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NameKeys(row.criterion, row.value), row.keys) << row.value.GetString();
    // A line column, one row a line: the lines of order 5 only.
    Exec("UPDATE TOrderLine SET sItemTitle = 'Kaffeetasse \xC3\x96lwei\xC3\x9F' WHERE nOrderSeq = 5");
    OrderListFilter byLine;
    byLine.nFieldId = 169;
    byLine.nCriterion = kContaining;
    byLine.strValue = "\xC3\xB6lwei\xC3\x9F"; // ölweiß
    // Both lines of order 5 match and view 1 gives a row for each, so its number comes twice.
    EXPECT_EQ(OrderKeys(byLine, 1), (std::vector<long>{5, 5}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderListFillTest, TypedValuesNeverReachTheStatementText) {
    OrderListFilter filter;
    filter.nFieldId = 15;
    filter.nCriterion = kIsOneOf;
    filter.strValue = "O'Hara,'; DROP TABLE TOrder; --";
    // Only builds the statement, without running it, so the text and its bound values can be
    // looked at separately.
    const OrderListQuery query = COrderListFill::BuildQuery(list, 0, filter);
    // Find gives -1 when the text is absent, so a result below 0 means the typed words are not in
    // the statement.
    EXPECT_LT(query.strSQL.Find("Hara"), 0);
    EXPECT_LT(query.strSQL.Find("DROP"), 0);
    // The comma splits the typed text into two values, and each gets a bound value of its own.
    EXPECT_EQ(query.Values.size(), 2u);
}

TEST_F(OrderListFillTest, DefaultViewOfTheDeliveredCatalogueFills) {
    // Every catalogue field shown, as the single default view of a new user has them.
    CBaseWendleOrders catalogueList;
    std::vector<std::unique_ptr<CViewField>> catalogueFields;
    CPrivateProfile catalogue(VQ_PROGRAMS_FOLDER "/VQ_FennickOrderFields.ini", false, true);
    // Reads sections Field1, Field2 and so on until one has no ID. The numbering must have no
    // gaps, since fields after a gap would not be read.
    for (int n = 1;; ++n) {
        CString section;
        section.Format("Field%d", n);
        int id = 0, sortType = 1, filterType = 1, fieldClass = 1;
        CString name, sql;
        if (!catalogue.GetInt(section, "ID", id, 0))
            break;
        catalogue.GetString(section, "Name", name, "");
        catalogue.GetString(section, "FieldSQL", sql, "");
        catalogue.GetInt(section, "SortType", sortType, 1);
        catalogue.GetInt(section, "FilterType", filterType, 1);
        catalogue.GetInt(section, "Class", fieldClass, 1);
        // The section number goes in where the fixture's fields pass 0, as the field's place in
        // the view, so every field is shown in catalogue sequence.
        catalogueFields.push_back(std::make_unique<CViewField>(id, name, sortType, 100, sql, filterType, 1,
                                                               fieldClass, n, false, false, 100));
        catalogueList.m_arrViewFields.push_back(catalogueFields.back().get());
    }
    // Guards against a catalogue that wasn't found or was read only in part, with which the rest
    // of the test would prove little.
    ASSERT_GT(catalogueFields.size(), 150u);
    catalogueList.m_nNumViews = 1;
    std::vector<std::unique_ptr<CListRowData>> rows;
    OrderListFilter filter;
    filter.nRecordType = kRecordsNotPaid;
    ASSERT_TRUE(COrderListFill::Fill(Db(), catalogueList, 0, filter, rows));
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
    // Not paid: 34 orders, of which 7 (5, 10, 20, 25, 35, 40, 50) have two lines.
    EXPECT_EQ(rows.size(), 41u);
    ASSERT_FALSE(rows.empty());
    // Each field gives one text, including any that has no SQL.
    EXPECT_EQ(rows[0]->m_arrTexts.GetSize(), static_cast<int>(catalogueFields.size()));
}

// A product sells on two platforms: one TProductMinor row each. Its lines are listed once, with
// the first platform's values, whether a product column is shown or only filtered on.
TEST_F(OrderListFillTest, AProductOnTwoPlatformsListsEachLineAndOrderOnce) {
    Exec("UPDATE TProductMinor SET nSubID = 1 WHERE nID = 7");
    // Shares number 7 with the first row, so joining lines to products by that number alone would
    // give 120 rows instead of 60.
    Exec("INSERT INTO TProductMinor (nID, nSubID, sTitle) VALUES (7, 2, 'Blue mug on the second platform')");
    std::vector<std::unique_ptr<CListRowData>> rows;
    ASSERT_TRUE(COrderListFill::Fill(Db(), list, 1, OrderListFilter(), rows));
    ASSERT_EQ(rows.size(), 60u);
    std::set<long> lines;
    for (const auto& row : rows) {
        lines.insert(row->m_nOrderLineSeq);
        EXPECT_EQ(row->m_arrTexts[2], "Blue mug") << row->m_nOrderLineSeq;
    }
    // Together with the row count this shows that no line is repeated in place of another that was
    // lost.
    EXPECT_EQ(lines.size(), 60u);

    OrderListFilter byProduct;
    byProduct.nFieldId = 181;
    byProduct.nCriterion = kContaining;
    // Both titles contain this word, so each line matches through two product rows. The view has
    // no line columns either, so an order must still appear once, even with two lines.
    byProduct.strValue = "mug";
    EXPECT_EQ(OrderKeys(byProduct), Where([](long) { return true; }));
    // The limit has to count different orders. If repeated matches counted, order 50 with its two
    // lines and two product rows would use up all three places.
    byProduct.nTopOrders = 3;
    EXPECT_EQ(OrderKeys(byProduct), (std::vector<long>{48, 49, 50}));
}

} // namespace order_list_fill_test
} // namespace
