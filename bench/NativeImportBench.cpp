// How fast native order files reach a site: a generated file of N orders (two lines, two
// customers and a few custom values each) imported into a site of the run's own, against the same
// rows put into a fresh database by bare prepared statements on the same driver, one transaction per
// order either way. Both sites hold the same products, as a shop's does, with stock control on; the
// import creates the products it does not find and updates stock, and the bare side does the same
// work by hand: per line one look-up of the product by SKU, a product (main and detail row) written
// when it is missing, one stock update and the line with its product number and weight. The file
// goes in as two imports, the first tenth and then the rest, so that the time per order with a small
// database can be set against the time with a large one.
// Usage: bench_native_import [orders] [--base] [--sample-orders [--steps-key <type>]] [--keep <file>]
//   --base: the order-import base's writers fed the same rows, without the file reader.
//   --sample-orders: the sandbox's own orders (2 to 4 lines each, as `vq_site orders-file` writes
//   them) through CNativeImport alone, with their products on the site too: the import the
//   scheduler's benchmark runs, without the scheduler. No bare side.
//   --steps-key: each order is also recorded as awaiting the order steps of that import type, as a
//   scheduled run with its order steps on records it.
//   --keep: a copy of the imported site's database is left at <file>, to set one build's rows
//   against another's.
#include "BenchSupport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImport.h"
#include "Main/import/NativeOrderFile.h"
#include "Main/import/OrderImport.h"
#include "Platform/Db/Recordset.h"
#include "tools/SampleOrders.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <variant>
#include <vector>

namespace {

// MakeOrder builds this many lines, and main multiplies by it to know how many line rows must be
// in the database after a run without sample orders.
constexpr int kLinesPerOrder = 2;
constexpr int kCustomValues = 3;
// The lines name this many SKUs; the sites hold all but every tenth of them before the import.
constexpr long kSkus = 5000;
// Far above what a run takes: with 100,000 orders each SKU is named 40 times at about 2 apiece,
// some 80 in all. Main therefore proves that stock was taken by finding a product below this
// figure.
constexpr double kStartStock = 1000000;
constexpr const char* kShop = "Bench Shop";
constexpr const char* kBareShop = "Bench Bare";

// Every value depends on n alone, so the file, the base writers and the bare side get identical
// orders without sharing any data. Order 1 has products 2 and 3, quantities 2 and 3 and prices
// 6.50 and 7.50, which gives a subtotal of 35.50 and a grand total of 39.45.
NativeFileOrder MakeOrder(long n) {
    NativeFileOrder order;
    const std::string number = std::to_string(n);
    order.orderId = "NB-" + number;
    order.salesNumber = "NB-" + number;
    order.paymentMethod = "PayPal";
    order.shippingMethod = "Royal Mail";
    order.orderDate = "01/05/2026 10:00";
    order.paymentDate = "01/05/2026 10:05";
    order.invoice.name = "Alice Buyer " + number;
    order.invoice.telephone = "01632 " + std::to_string(100000 + n % 900000);
    order.invoice.email = "alice" + number + "@example.com";
    order.invoice.address1 = std::to_string(1 + n % 200) + " High Street";
    order.invoice.address2 = "Flat " + std::to_string(1 + n % 9);
    order.invoice.county = "Kent";
    order.invoice.postCode = "CT" + std::to_string(1 + n % 20) + " " + std::to_string(n % 10) + "AB";
    order.invoice.country = "United Kingdom";
    order.delivery.name = "Bob Receiver " + number;
    order.delivery.address1 = std::to_string(1 + n % 300) + " Low Road";
    order.delivery.postCode = "ME" + std::to_string(1 + n % 20) + " " + std::to_string(n % 10) + "XY";
    order.delivery.country = "United Kingdom";
    for (int i = 0; i < kLinesPerOrder; ++i) {
        // Consecutive orders walk through the SKUs two at a time and wrap round: order 2499 takes
        // 4998 and 4999, order 2500 takes 0 and 1. Any 2,500 orders in a row thus name every SKU
        // once, so in a large run the missing products are all created early on.
        const long product = (n * kLinesPerOrder + i) % kSkus;
        NativeFileLine line;
        line.itemId = "IT" + std::to_string(product);
        line.title = "Garden widget model " + std::to_string(product);
        line.sku = "SKU-" + std::to_string(product);
        line.quantity = 1 + (n + i) % 3;
        line.price = 4.5 + product % 20;
        order.subTotal += line.quantity * line.price;
        order.lines.push_back(line);
    }
    for (int i = 0; i < kCustomValues; ++i)
        order.customValues.push_back("value " + std::to_string(i + 1) + " of " + number);
    order.postage = 3.95;
    order.grandTotal = order.subTotal + order.postage;
    return order;
}

std::string Money(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The native file of orders first to last.
void WriteNativeFile(const std::string& path, long first, long last, bool sampleOrders) {
    std::ofstream file(path, std::ios::binary);
    // The sample writer takes a count and a starting number instead of a range, so orders 11 to
    // 100 are passed as 90 orders from 11.
    if (sampleOrders) {
        WriteSampleOrderFile(file, last - first + 1, first);
        return;
    }
    CNativeOrderFileWriter writer(file, kCustomValues);
    writer.WriteHeader();
    for (long n = first; n <= last; ++n)
        writer.WriteOrder(MakeOrder(n));
}

// The base's writers fed each order's rows the way a file importer does.
class CBaseWritersImport : public COrderImport {
public:
    explicit CBaseWritersImport(CDBAccess* database)
        : COrderImport(false, "GBP", 0, 0, false, false, 20.0, 4, false, nullptr, nullptr, false, true, true,
                       CString(), kShop, false, database) {}
    // Orders reach this class through WriteOne, so the file entry point has nothing to do and just
    // reports success.
    bool Import(long&) override { return true; }

    // Fills the base's slot arrays and calls its writers in the order the rows depend on each
    // other: customers first, because the order row holds their numbers; then the order row, whose
    // number the custom values and lines carry; and the item total last, once the lines are
    // counted. Each way out after BeginOrder succeeds goes through EndOrder, with true only when
    // everything was written.
    bool WriteOne(const NativeFileOrder& order) {
        if (!BeginOrder())
            return false;
        // Indexed by the customer type constants. The order row below reads slot 0 as the invoice
        // customer and slot 1 as the delivery customer, so the constants must keep those values.
        long customers[2] = {-1, -1};
        for (long type : {kCustomerInvoice, kCustomerDelivery}) {
            // The slots are members and keep their contents between calls. Without this the
            // delivery customer would take over the invoice's telephone, email, second address
            // line and county, which are set for the invoice only.
            for (int i = 0; i < kCustomerSlots; ++i)
                m_arrCustomer[i].Empty();
            const bool invoice = type == kCustomerInvoice;
            m_arrCustomer[kCustName] = (invoice ? order.invoice.name : order.delivery.name).c_str();
            m_arrCustomer[kCustAddress1] =
                (invoice ? order.invoice.address1 : order.delivery.address1).c_str();
            m_arrCustomer[kCustPostCode] =
                (invoice ? order.invoice.postCode : order.delivery.postCode).c_str();
            m_arrCustomer[kCustCountry] = order.invoice.country.c_str();
            if (invoice) {
                m_arrCustomer[kCustTel] = order.invoice.telephone.c_str();
                m_arrCustomer[kCustEmail] = order.invoice.email.c_str();
                m_arrCustomer[kCustAddress2] = order.invoice.address2.c_str();
                m_arrCustomer[kCustCounty] = order.invoice.county.c_str();
            }
            customers[type] = WriteCustomer(type);
        }
        for (int i = 0; i < kOrderSlots; ++i)
            m_arrOrder[i].Empty();
        m_arrOrder[kOrderSalesNum] = order.salesNumber.c_str();
        m_arrOrder[kOrderOrderID] = order.orderId.c_str();
        m_arrOrder[kOrderPaymentMethod] = "PayPal";
        m_arrOrder[kOrderPostalService] = "Royal Mail";
        // The same moment as MakeOrder's "01/05/2026 10:00", written year first because no file
        // reader stands in between to convert it.
        m_arrOrder[kOrderOrderDate] = "2026/05/01 10:00";
        m_arrOrder[kOrderPaymentDate] = "2026/05/01 10:05";
        m_arrOrder[kOrderCurrency] = "GBP";
        m_arrOrder[kOrderSubTotal] = Money(order.subTotal).c_str();
        m_arrOrder[kOrderTotalPnP] = Money(order.postage).c_str();
        m_arrOrder[kOrderGrandTotal] = Money(order.grandTotal).c_str();
        m_arrOrder[kOrderPaymentStatus] = "10";
        m_arrOrder[kOrderShippedStatus] = "0";
        m_arrOrder[kOrderInvoiceSeq].Format("%ld", customers[0]);
        m_arrOrder[kOrderDeliverySeq].Format("%ld", customers[1]);
        bool ignored = false;
        const long orderSeq = BeginOrderRow(ignored);
        // An order the base chose to ignore is closed with EndOrder(false) but still returns true,
        // so ImportThroughBase carries on with the next one instead of throwing.
        if (orderSeq == -1 || ignored)
            return EndOrder(false) || ignored;
        for (int i = 0; i < kCustomValueSlots; ++i)
            m_arrCustomValues[i].Empty();
        // Slot 0 belongs to the order's number, which is why the loop below shifts the values by
        // one: customValues[0] goes into slot 1.
        m_arrCustomValues[0].Format("%ld", orderSeq);
        for (int i = 0; i < kCustomValues; ++i)
            m_arrCustomValues[i + 1] = order.customValues[i].c_str();
        WriteCustomValues();
        long items = 0;
        for (const NativeFileLine& line : order.lines) {
            for (int i = 0; i < kLineSlots; ++i)
                m_arrOrderLine[i].Empty();
            m_arrOrderLine[kLineItemID] = line.itemId.c_str();
            m_arrOrderLine[kLineItemTitle] = line.title.c_str();
            m_arrOrderLine[kLineSKU] = line.sku.c_str();
            m_arrOrderLine[kLineQty].Format("%ld", line.quantity);
            m_arrOrderLine[kLinePrice] = Money(line.price).c_str();
            m_arrOrderLine[kLineTotal] = Money(line.price * line.quantity).c_str();
            m_arrOrderLine[kLineOrderSeq].Format("%ld", orderSeq);
            // The product is looked up before stock is updated and the line is written, the same
            // sequence of work per line as in BareInserts.
            LookupLineProduct(-1.0);
            UpdateStockForLine();
            if (WriteOrderLine() == -1)
                return EndOrder(false);
            items += line.quantity;
        }
        // Known only now that the lines have been walked: order 1 has quantities 2 and 3, so 5.
        // FinishOrderRow therefore has to follow the loop.
        m_arrOrder[kOrderTotalItems].Format("%ld", items);
        if (FinishOrderRow(orderSeq) == -1)
            return EndOrder(false);
        AddImportedOrder(orderSeq);
        return EndOrder(true);
    }
};

// A statement prepared once whose values are bound at each run: the bare way in.
class CBareInsert {
public:
    using Value = std::variant<std::string, long long, double>;
    // The statement is parsed once here, so Run pays only for binding and executing. The database
    // is kept by reference and must stay open for as long as this object lives.
    CBareInsert(CDatabase& db, const std::string& sql) : m_db(db), m_hstmt(db.AllocStatement()) {
        if (!SQL_SUCCEEDED(SQLPrepare(m_hstmt, (SQLCHAR*)sql.c_str(), SQL_NTS)))
            AfxThrowDBException(SQL_ERROR, &m_db, m_hstmt);
    }
    ~CBareInsert() { SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt); }
    // Binds one value per question mark, in order, and executes. The driver is given the addresses
    // of the caller's values and reads them only in SQLExecute, so the vector must live until
    // then; a braced list in the call does, since it lasts to the end of the full expression.
    void Run(const std::vector<Value>& values) {
        // Sized in full before the first bind, because the address of each element is handed to
        // the driver and growing the vector later would move them.
        m_lengths.assign(values.size(), 0);
        for (size_t i = 0; i < values.size(); ++i) {
            // ODBC numbers parameters from 1, the vector from 0.
            SQLUSMALLINT number = static_cast<SQLUSMALLINT>(i + 1);
            if (const auto* text = std::get_if<std::string>(&values[i])) {
                m_lengths[i] = static_cast<SQLLEN>(text->size());
                // An empty string is declared with a column size of 1, as a size of zero can be
                // refused, while its length stays 0. It is therefore stored as an empty text and
                // not as null.
                SQLBindParameter(m_hstmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                 std::max<SQLULEN>(text->size(), 1), 0, (SQLPOINTER)text->data(),
                                 m_lengths[i], &m_lengths[i]);
            } else if (const auto* whole = std::get_if<long long>(&values[i])) {
                // Numbers have a fixed size, so their length entry simply stays 0, which also
                // marks the value as not null. Nineteen digits cover the whole range of a long
                // long.
                SQLBindParameter(m_hstmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                 (SQLPOINTER)whole, 0, &m_lengths[i]);
            } else {
                SQLBindParameter(m_hstmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                 (SQLPOINTER)&std::get<double>(values[i]), 0, &m_lengths[i]);
            }
        }
        if (!SQL_SUCCEEDED(SQLExecute(m_hstmt)))
            AfxThrowDBException(SQL_ERROR, &m_db, m_hstmt);
        // Closes any cursor but keeps the prepared statement, so the next Run can execute it
        // again.
        SQLFreeStmt(m_hstmt, SQL_CLOSE);
    }

private:
    CDatabase& m_db;
    HSTMT m_hstmt;
    std::vector<SQLLEN> m_lengths;
};

// A prepared select of one row of whole numbers and decimals, bound like CBareInsert.
class CBareLookup {
public:
    // The column count must match the select list, since Run reads exactly that many columns from
    // the row.
    CBareLookup(CDatabase& db, const std::string& sql, int columns)
        : m_db(db), m_hstmt(db.AllocStatement()), m_columns(columns) {
        if (!SQL_SUCCEEDED(SQLPrepare(m_hstmt, (SQLCHAR*)sql.c_str(), SQL_NTS)))
            AfxThrowDBException(SQL_ERROR, &m_db, m_hstmt);
    }
    ~CBareLookup() { SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt); }
    // The row's columns as decimals; false when there is no row.
    bool Run(const std::string& key, std::vector<double>& row) {
        // Bound by address like the key itself. Both are read by SQLExecute in this same call, so
        // a local is enough.
        SQLLEN length = static_cast<SQLLEN>(key.size());
        SQLBindParameter(m_hstmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                         std::max<SQLULEN>(key.size(), 1), 0, (SQLPOINTER)key.data(), length, &length);
        if (!SQL_SUCCEEDED(SQLExecute(m_hstmt)))
            AfxThrowDBException(SQL_ERROR, &m_db, m_hstmt);
        // Only the first row is fetched, and a fetch that does not succeed is reported as no row.
        const bool found = SQL_SUCCEEDED(SQLFetch(m_hstmt));
        // The caller passes the same vector for line after line, so it is reset to zeros first and
        // never shows the previous product's figures when nothing is found.
        row.assign(m_columns, 0.0);
        for (int i = 0; found && i < m_columns; ++i) {
            SQLLEN indicator = 0;
            SQLGetData(m_hstmt, static_cast<SQLUSMALLINT>(i + 1), SQL_C_DOUBLE, &row[i], 0, &indicator);
        }
        // The cursor must be closed before the handle can be executed again, whether or not a row
        // was found.
        SQLFreeStmt(m_hstmt, SQL_CLOSE);
        return found;
    }

private:
    CDatabase& m_db;
    HSTMT m_hstmt;
    int m_columns;
};

// Weights repeat every seven products and run from 0.10 to 0.40; product 9 has remainder 2 and
// weighs 0.20. BareInserts reads them back from the database and does not call this.
double ProductWeight(long product) {
    return 0.1 + static_cast<double>(product % 7) * 0.05;
}

// Six values are bound, in this order: product number, SKU, EAN, weight, stock control flag and
// current stock. Seeding and the bare side's product creation share the text, so a new question
// mark has to be supplied in both.
constexpr const char* kProductMainInsert =
    "insert into TProductMain (nID,nState,sSKU,sEAN,dWeight,sType,dCostPrice,bUseStockControl,"
    "nCurrentStock,nReorderStockLvl,nOutOfStockLvl,sFennick,nSellPackSize,sComponentID,sComponentQty,"
    "bComponentsOnOrder) values (?,0,?,?,?,'',0,?,?,0,0,'',1,'','',0)";
// Four values are bound: the sub-number, the product number, the title and the price. Both callers
// give the product number for the first two, which ties the detail row to its main row.
constexpr const char* kProductMinorInsert =
    "insert into TProductMinor (nSubID,nID,nState,sTitle,sDescription,dPrice,sCurrency,nSellingPlatform,"
    "nSiteStock) values (?,?,0,?,'',?,'GBP',0,0)";

// The shop's products: every SKU the lines name but each tenth, stock-controlled, with a weight,
// and with the sample orders those orders' SKUs as the sandbox has them. The next free product number.
long long AddProducts(CDatabase& db, bool sampleOrders = false) {
    CBareInsert main(db, kProductMainInsert);
    CBareInsert minor(db, kProductMinorInsert);
    long long id = 0;
    // One transaction for all the products, unlike the measured work, because seeding is not timed
    // and need not pay for a commit per product.
    db.BeginWriteTrans();
    // The flag is part of the loop condition, so without sample orders no such product is added
    // and the numbering starts with the SKU products.
    for (long product = 0; sampleOrders && product < kSampleProducts; ++product) {
        ++id;
        const std::string sku = "GD-" + std::to_string(100 + product);
        main.Run({id, sku, "", 0.25, 1LL, static_cast<long long>(kStartStock)});
        minor.Run({id, id, "Product " + sku, 4.5});
    }
    for (long product = 0; product < kSkus; ++product) {
        // Leaves out SKU-0, SKU-10, SKU-20 and so on, 500 of the 5,000, for the import to create.
        // Because id rises only for products written, it drifts from the SKU's number: SKU-11
        // becomes product 10.
        if (product % 10 == 0)
            continue;
        ++id;
        const std::string number = std::to_string(product);
        main.Run({id, "SKU-" + number, "IT" + number, ProductWeight(product), 1LL,
                  static_cast<long long>(kStartStock)});
        minor.Run({id, id, "Garden widget model " + number, 4.5 + product % 20});
    }
    db.CommitTrans();
    // Without sample orders 4,500 products are written and the result is 4501. BareInserts numbers
    // the products it creates from there; for the importer's site main drops the result.
    return id + 1;
}

// Marks(3) gives "?,?,?". The count must equal the number of columns named in the statement it
// completes.
std::string Marks(int count) {
    std::string marks = "?";
    for (int i = 1; i < count; ++i)
        marks += ",?";
    return marks;
}

// Processor seconds of this process so far, and the part of them spent in the kernel: on a machine
// shared with other work, the time each side spent running, whatever it waited for the processor.
struct ProcessorTime {
    // The kernel seconds are contained in the total and not additional to it, so the two must not
    // be added together.
    double all = 0, kernel = 0;
    ProcessorTime& operator+=(const ProcessorTime& other) {
        all += other.all;
        kernel += other.kernel;
        return *this;
    }
    ProcessorTime operator-(const ProcessorTime& other) const {
        return {all - other.all, kernel - other.kernel};
    }
};
// Declared ahead of its definition because BareInserts, which comes first, needs it.
ProcessorTime ProcessorNow();

// The same rows as the importer writes, through bare prepared INSERTs, one transaction per order.
double BareInserts(CDatabase& db, long first, long last, long long& nextProduct, ProcessorTime& processor) {
    // All the statements are prepared before the clocks start, so the times cover only the work
    // done per order. The question marks are filled by position, which means that a change to a
    // column list here needs the same change in the matching Run call below.
    CBareInsert customer(db,
                         "insert into TCustomer (sName,sTel,sEmail,sAddress1,sAddress2,sAddress3,sAddress4,"
                         "sCounty,sPostCode,sCountry,sVATNumber,nCustSeq,nState,sArchive,sBuyerID,sCompany,"
                         "sFax,nType,sCode,sNotes) values (" +
                             Marks(20) + ")");
    CBareInsert order(
        db,
        "insert into TOrder (sSalesSource,sSalesNum,nInvoiceSeq,nDeliverySeq,dSubTotalTax,dTotalPnP,"
        "dTotalPnPTax,dInsurance,dGrandTotal,sPaymentMethod,sOrderDate,sCheckoutDate,sPaymentDate,"
        "sDispatchDate,sInvoiceDate,sInvoiceNumber,sFeedbackLeft,sFeedbackReceived,mNotes,sListedOn,"
        "sPostalService,sTransactionID,sOrderID,sCurrency,sVATNumber,nOrderSeq,nColourSeq,sPaypalID,"
        "sPurchaseOrderNum,dWeight,nState,sArchive,nPaymentStatus,nShippedStatus,dSubTotal,dInsuranceTax,"
        "nTotalItems,nFees,dTotalTax,sShippingInstructions,nInvoiceStatus,nPackingListStatus,sImportDate,"
        "sSalesName,sCourier,sTrackingID,sTrackingInfo,nConnectID,dTotalPaid,dOriginalGrandTotal) values (" +
            Marks(50) + ")");
    CBareInsert line(db, "insert into TOrderLine (sItemID,sItemTitle,sSKU,nQty,dPrice,dVAT,dTax,dPnP,dPnPTax,"
                         "dTotal,nOrderSeq,nOrderLineSeq,nProductSeq,dWeight,nShipped,sTransID) values (" +
                             Marks(16) + ")");
    std::string customColumns = "nOrderSeq";
    // Builds the columns C1, C2 and so on up to kCustomValueCount; with the order's number in
    // front, the statement takes one value more than that.
    for (int i = 1; i <= kCustomValueCount; ++i)
        customColumns += ",C" + std::to_string(i);
    CBareInsert custom(db, "insert into TCustomValues (" + customColumns + ") values (" +
                               Marks(kCustomValueCount + 1) + ")");
    // The select order fixes what the loop below finds in row: 0 is the product number, 1 the
    // weight, 2 the stock control flag and 3 the current stock.
    CBareLookup product(db,
                        "select TProductMain.nID, dWeight, bUseStockControl, nCurrentStock from TProductMain "
                        "where sSKU = ?",
                        4);
    CBareInsert productMain(db, kProductMainInsert);
    CBareInsert productMinor(db, kProductMinorInsert);
    CBareInsert stock(db, "update TProductMain set nCurrentStock = ? where nID = ?");
    // Keeps what the look-up found for a line until the line is written, which happens only after
    // the order row. The weight is that of the whole line, not of one piece.
    struct LineProduct {
        long long id;
        double weight;
    };
    std::vector<LineProduct> found;
    std::vector<double> row;

    const std::string empty;
    long long nextCustomer = 1, nextOrder = 1, nextLine = 1;
    const ProcessorTime processorStart = ProcessorNow();
    auto start = std::chrono::steady_clock::now();
    for (long n = first; n <= last; ++n) {
        const NativeFileOrder o = MakeOrder(n);
        // Opened for each order and committed at the end of the loop body, so this side pays for
        // as many commits as the importer.
        db.BeginWriteTrans();
        // Each order takes two customer numbers in a row, the invoice's first: the first order
        // gets 1 and 2, the second 3 and 4.
        const long long invoiceSeq = nextCustomer++, deliverySeq = nextCustomer++;
        customer.Run({o.invoice.name,
                      o.invoice.telephone,
                      o.invoice.email,
                      o.invoice.address1,
                      o.invoice.address2,
                      empty,
                      empty,
                      o.invoice.county,
                      o.invoice.postCode,
                      o.invoice.country,
                      empty,
                      invoiceSeq,
                      0LL,
                      empty,
                      o.invoice.name,
                      empty,
                      empty,
                      0LL,
                      empty,
                      empty});
        // The same columns as the invoice customer, with the contact details left empty. The 1
        // near the end is the customer type, which is 0 in the call above.
        customer.Run({o.delivery.name,
                      empty,
                      empty,
                      o.delivery.address1,
                      empty,
                      empty,
                      empty,
                      empty,
                      o.delivery.postCode,
                      o.delivery.country,
                      empty,
                      deliverySeq,
                      0LL,
                      empty,
                      o.delivery.name,
                      empty,
                      empty,
                      1LL,
                      empty,
                      empty});
        const long long orderSeq = nextOrder++;
        long long items = 0;
        double weight = 0;
        found.clear();
        // The first of two passes over the lines. Products and stock are dealt with here because
        // the order row, written next, already needs the item count and the total weight.
        for (const NativeFileLine& l : o.lines) {
            items += l.quantity;
            // A missing product is created without weight, stock or stock control, and row is
            // filled to match, so the code below runs as if it had been found. SKU-10 takes this
            // path once; later orders find it by its SKU, with the flag still 0.
            if (!product.Run(l.sku, row)) {
                const long long id = nextProduct++;
                productMain.Run({id, l.sku, l.itemId, 0.0, 0LL, 0LL});
                productMinor.Run({id, id, l.title, l.price});
                row = {static_cast<double>(id), 0.0, 0.0, 0.0};
            }
            const long long id = static_cast<long long>(row[0]);
            // Only stock-controlled products are updated. The new level is worked out from the one
            // just read: 1,000,000 less a quantity of 3 is stored as 999,997.
            if (row[2] != 0)
                stock.Run({static_cast<long long>(row[3]) - l.quantity, id});
            // Exactly one entry per line, in line order, as the second pass picks them by the
            // line's index.
            found.push_back({id, row[1] * l.quantity});
            weight += row[1] * l.quantity;
        }
        // Fifty values in the order of the column list. The weight and item count come from the
        // pass above, the grand total also fills the paid and original totals, and the payment
        // status 10 is the one WriteOne sets.
        order.Run({empty,
                   o.salesNumber,
                   invoiceSeq,
                   deliverySeq,
                   0.0,
                   o.postage,
                   0.0,
                   0.0,
                   o.grandTotal,
                   std::string("PayPal"),
                   std::string("2026/05/01 10:00"),
                   empty,
                   std::string("2026/05/01 10:05"),
                   empty,
                   empty,
                   empty,
                   empty,
                   empty,
                   empty,
                   empty,
                   std::string("Royal Mail"),
                   empty,
                   o.orderId,
                   std::string("GBP"),
                   empty,
                   orderSeq,
                   -1LL,
                   empty,
                   empty,
                   weight,
                   0LL,
                   empty,
                   10LL,
                   0LL,
                   o.subTotal,
                   0.0,
                   items,
                   0.0,
                   0.0,
                   empty,
                   0LL,
                   0LL,
                   std::string("2026/05/01 10:00"),
                   empty,
                   empty,
                   empty,
                   empty,
                   -1LL,
                   o.grandTotal,
                   o.grandTotal});
        // The order's number comes first, then a value for every custom column: the three that
        // MakeOrder supplies and empty texts for the rest, so that the prepared statement has all
        // its parameters.
        std::vector<CBareInsert::Value> values{orderSeq};
        for (int i = 0; i < kCustomValueCount; ++i)
            values.push_back(i < kCustomValues ? o.customValues[i] : empty);
        custom.Run(values);
        // The second pass, after the order row: each line is stored with the product number and
        // weight the first pass kept at the same index.
        for (size_t i = 0; i < o.lines.size(); ++i) {
            const NativeFileLine& l = o.lines[i];
            line.Run({l.itemId, l.title, l.sku, static_cast<long long>(l.quantity), l.price, 0.0, 0.0, 0.0,
                      0.0, l.price * l.quantity, orderSeq, nextLine++, found[i].id, found[i].weight, 0LL,
                      empty});
        }
        db.CommitTrans();
    }
    processor += ProcessorNow() - processorStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process clock supplies the total over all threads, in seconds and nanoseconds: 1 s and
// 500,000,000 ns make 1.5. The kernel part comes from getrusage, which counts in microseconds,
// hence the different divisor.
ProcessorTime ProcessorNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9,
            static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6};
}

// The two parts are kept separate because the growth check compares their times per order.
// Processor time is only summed, as each part adds its own share to the same field.
struct Timing {
    double firstPart = 0, rest = 0;
    ProcessorTime processor;
    double Total() const { return firstPart + rest; }
};

// Imports orders first to last as one run of the importer; seconds taken.
double ImportThroughBase(long first, long last, ProcessorTime& processor) {
    CDBAccess db(true);
    CBaseWritersImport importer(&db);
    const ProcessorTime processorStart = ProcessorNow();
    auto start = std::chrono::steady_clock::now();
    for (long n = first; n <= last; ++n) {
        // MakeOrder runs inside the timed loop here, as it does in BareInserts, so the cost of
        // building the orders weighs on both sides alike.
        if (!importer.WriteOne(MakeOrder(n)))
            throw CDBException(AFX_SQL_ERROR, "an order was not written");
        // Takes the orders noted by AddImportedOrder off the importer at orders 1000, 2000 and so
        // on. Nothing here needs the result, so it is dropped.
        if (n % 1000 == 0)
            importer.TakeImportedOrders();
    }
    processor += ProcessorNow() - processorStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file is written before the clock starts, so the time covers reading it and storing its
// orders but not producing it. Naming it after its first order keeps the two parts apart:
// orders-1.csv and, for 100,000 orders, orders-10001.csv.
double ImportThroughNative(const std::string& folder, long first, long last, bool sampleOrders,
                           const CString& stepsKey, ProcessorTime& processor) {
    const std::string file = folder + "/orders-" + std::to_string(first) + ".csv";
    WriteNativeFile(file, first, last, sampleOrders);
    CDBAccess db(true);
    long newProducts = 0;
    CNativeImport importer(false, "GBP", 0, 0, kShop, true, true, CString(), file.c_str(), false, false, 20.0,
                           false, nullptr, &newProducts, false, "£", false, false, &db);
    // The dates as a native type's default date format reads them, as the import window sets it.
    importer.SetDateLayout(CNativeImport::DateLayoutFromSetting(0));
    importer.SetStepsTypeKey(stepsKey);
    long count = 0;
    const ProcessorTime processorStart = ProcessorNow();
    auto start = std::chrono::steady_clock::now();
    const bool ok = importer.Import(count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processor += ProcessorNow() - processorStart;
    // A successful return is not enough: the number stored must also match the range, 90,000 for
    // orders 10,001 to 100,000. Otherwise a partial import would pass for a fast one.
    if (!ok || count != last - first + 1) {
        CString text;
        text.Format("the import stopped: %ld of %ld orders", count, last - first + 1);
        throw CDBException(AFX_SQL_ERROR, text);
    }
    std::filesystem::remove(file);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    long orders = 100000;
    bool throughBase = false;
    bool sampleOrders = false;
    std::string keep;
    CString stepsKey;
    // An argument not recognised above is read as the number of orders. A misspelt option, or
    // --keep or --steps-key without a value, thus becomes 0 and ends in the usage message.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--base") == 0)
            throughBase = true;
        else if (std::strcmp(argv[i], "--sample-orders") == 0)
            sampleOrders = true;
        else if (std::strcmp(argv[i], "--steps-key") == 0 && i + 1 < argc)
            stepsKey = argv[++i];
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else
            orders = std::atol(argv[i]);
    }
    // Ten orders is the least that leaves one in the first tenth. Sample orders exclude --base,
    // and a steps key is accepted only together with them.
    if (orders < 10 || (throughBase && sampleOrders) || (!sampleOrders && !stepsKey.IsEmpty())) {
        std::fprintf(stderr,
                     "usage: %s [orders, at least 10] [--base | --sample-orders [--steps-key <type>]] "
                     "[--keep <file>]\n",
                     argv[0]);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    std::filesystem::create_directories(base + "/work");

    int status = 0;
    try {
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(true);
        const CSiteSession bareShop = MakeSite(base, kBareShop);
        const CSiteSession shop = MakeSite(base, kShop);
        long long nextBareProduct = 0;
        {
            // The inner scope closes this connection once the seeding is done; the bare side opens
            // its own later. The site is reached by its connect string, as it is not the current
            // session.
            CDatabase db;
            db.OpenEx(bareShop.BuildDefaultConnect(), CDatabase::useCursorLib);
            nextBareProduct = AddProducts(db);
        }
        {
            // Makes the importer's site current only while it is seeded. Its next product number
            // is not kept, since BareInserts is the only code that needs one handed to it.
            CSiteSession::ScopedCurrent seeding(shop);
            CDBAccess db(true);
            AddProducts(db.GetDatabase(), sampleOrders);
        }

        // For 100,000 orders the parts are 10,000 and 90,000. The second runs on the database the
        // first has filled, which is what makes their times per order comparable as small against
        // large.
        const long firstPart = orders / 10;
        Timing import;
        // Held in an optional so that the session can be ended by hand before the bare side runs,
        // while the import calls and the checks below still share it.
        std::optional<CSiteSession::ScopedCurrent> current(std::in_place, shop);
        if (throughBase) {
            import.firstPart = ImportThroughBase(1, firstPart, import.processor);
            import.rest = ImportThroughBase(firstPart + 1, orders, import.processor);
        } else {
            import.firstPart =
                ImportThroughNative(base + "/work", 1, firstPart, sampleOrders, stepsKey, import.processor);
            import.rest =
                ImportThroughNative(base + "/work", firstPart + 1, orders, sampleOrders, stepsKey, import.processor);
        }
        // Read before the checks and the bare side run, so that their memory does not count
        // towards the import's target.
        const double peakMB = PeakMegabytes();
        long lines = orders * kLinesPerOrder;
        if (sampleOrders) {
            lines = 0;
            // Sample orders differ in length, so the expected number of lines is found by making
            // each order again and counting.
            for (long n = 1; n <= orders; ++n)
                lines += static_cast<long>(MakeSampleOrder(n, n - 1).lines.size());
        }
        {
            // The site was fresh, so its totals must equal the run's exactly. A shortfall throws,
            // which skips the report and sets the exit status to 1.
            CDBAccess check(true);
            if (check.QueryLong("select count(*) from TOrder") != orders ||
                check.QueryLong("select count(*) from TOrderLine") != lines)
                throw CDBException(AFX_SQL_ERROR, "orders or lines missing after the import");
            // Every line linked to its product, and the stock taken.
            if (check.QueryLong("select count(*) from TOrderLine where nProductSeq < 1") != 0 ||
                check.QueryLong("select count(*) from TProductMain where nCurrentStock < " +
                                CString(std::to_string(static_cast<long>(kStartStock)).c_str())) == 0)
                throw CDBException(AFX_SQL_ERROR, "lines without their product, or no stock taken");
            // There must be one waiting entry per order under the given type. The type is passed
            // as a bound value, so its characters cannot disturb the statement.
            if (!stepsKey.IsEmpty() &&
                check.QueryLong("select count(*) from TOrderStepsWaiting where sImportType = ?",
                                {std::string(stepsKey.GetString())}) != orders)
                throw CDBException(AFX_SQL_ERROR, "orders not recorded as awaiting their steps");
        }

        // The importer's site stops being current here. The bare side does not depend on it, as it
        // connects by its own site's connect string.
        current.reset();
        Timing bare;
        if (!sampleOrders) {
            CDatabase db;
            db.OpenEx(bareShop.BuildDefaultConnect(), CDatabase::useCursorLib);
            // Both parts use one connection, and nextBareProduct is passed by reference, so
            // products created in the second part continue the numbering of the first.
            bare.firstPart = BareInserts(db, 1, firstPart, nextBareProduct, bare.processor);
            bare.rest = BareInserts(db, firstPart + 1, orders, nextBareProduct, bare.processor);
        }

        if (!keep.empty()) {
            // Every connection is closed: the log is checkpointed into the file.
            std::filesystem::copy_file(shop.GetDatabasePath().GetString(), keep,
                                       std::filesystem::copy_options::overwrite_existing);
        }

        // Captures the total number of orders, so it is only right for the time of a whole run;
        // the parts go through perOrderUs with their own counts. Both lambdas return 0 instead of
        // dividing by zero.
        auto perSecond = [orders](double seconds) { return seconds > 0 ? orders / seconds : 0.0; };
        auto perOrderUs = [](double seconds, long count) { return count > 0 ? seconds * 1e6 / count : 0.0; };
        if (sampleOrders)
            std::printf("%ld sample orders, %ld lines (2 to 4 each), 2 customers and %d custom values each; one "
                        "transaction per order%s\n%ld products on the site, the orders' %d among them; stock "
                        "updated\n\n",
                        orders, lines, kSampleCustomValues,
                        stepsKey.IsEmpty() ? "" : ", each recorded as awaiting its order steps",
                        kSkus - kSkus / 10 + kSampleProducts, kSampleProducts);
        else
            std::printf("%ld orders, %d lines, 2 customers and %d custom values each; one transaction per order\n"
                        "%ld products on the site for %ld SKUs; products created, stock updated\n\n",
                        orders, kLinesPerOrder, kCustomValues, kSkus - kSkus / 10, kSkus);
        std::printf("%-42s %10s %10s %14s %14s\n", "way", "seconds", "orders/s", "us/order 1st",
                    "us/order rest");
        std::printf("%-42s %10.2f %10.0f %14.1f %14.1f\n",
                    throughBase ? "(a) order-import base writers" : "(a) CNativeImport::Import",
                    import.Total(), perSecond(import.Total()), perOrderUs(import.firstPart, firstPart),
                    perOrderUs(import.rest, orders - firstPart));
        if (!sampleOrders)
            std::printf("%-42s %10.2f %10.0f %14.1f %14.1f\n", "(b) bare prepared INSERTs", bare.Total(),
                        perSecond(bare.Total()), perOrderUs(bare.firstPart, firstPart),
                        perOrderUs(bare.rest, orders - firstPart));
        // Time per order in the large part over that in the small one: 480 us against 400 us gives
        // 1.20. A first part measured as zero makes this infinite or not a number, and then the
        // comparison with 1.5 fails.
        const double growth =
            perOrderUs(import.rest, orders - firstPart) / perOrderUs(import.firstPart, firstPart);
        if (sampleOrders) {
            std::printf("\nprocessor seconds: (a) %.2f, of them in the kernel %.2f\n", import.processor.all,
                        import.processor.kernel);
        } else {
            // Orders per second of the importer over those of the bare side: 100,000 orders in 50
            // s against 30 s are 2,000 and 3,333, so 0.60, which meets the target.
            std::printf("\n(a)/(b) %.2f (target at least 0.50)\n",
                        perSecond(import.Total()) / perSecond(bare.Total()));
            // The processor ratio is the bare side's time over the importer's, turned round so
            // that, as with the speed ratio, a higher figure favours the importer.
            std::printf("processor seconds: (a) %.2f, (b) %.2f; (a)/(b) by processor time %.2f\n",
                        import.processor.all, bare.processor.all,
                        import.processor.all > 0 ? bare.processor.all / import.processor.all : 0.0);
            std::printf("of them in the kernel: (a) %.2f, (b) %.2f\n", import.processor.kernel,
                        bare.processor.kernel);
        }
        std::printf("per order, orders %ld..%ld against 1..%ld: %.2f (target at most 1.50)\n", firstPart + 1,
                    orders, firstPart, growth);
        std::printf("peak resident memory during the import: %.1f MB (target under 200 MB)\n", peakMB);
        // With sample orders there is no bare side, so the speed condition is passed over and only
        // growth and memory decide. The processor figures are printed but play no part.
        const bool met = (sampleOrders || perSecond(import.Total()) >= 0.5 * perSecond(bare.Total())) &&
                         growth <= 1.5 && peakMB < 200.0;
        std::printf("targets %s\n", met ? "met" : "NOT met");
        if (!met)
            status = 1;
    } catch (const CDBException& e) {
        // A failed import, a failed check and a database error all arrive here as the same
        // exception type. The function then goes on to the clean-up below instead of returning.
        std::fprintf(stderr, "failed: %s%s\n", e.m_strError.GetString(),
                     e.m_strStateNativeOrigin.GetString());
        status = 1;
    }
    std::error_code ignored;
    // Runs after success and failure alike. The error code overload keeps a folder that cannot be
    // deleted from throwing, and the exit status stays as it was.
    std::filesystem::remove_all(base, ignored);
    return status;
}
