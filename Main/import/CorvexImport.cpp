/*
 * Imports orders from storefront databases, one site row of the settings after another. ImportSite
 * connects to the site, opens the joined recordset and passes each order to TakeOrder, which opens
 * an order in the base class, has WriteWholeOrder fill and write it, and then keeps or drops it.
 * The slot arrays of the base class carry the customer, order and line values to its write
 * methods. Rows must arrive sorted by order, since an order ends where the sequence number
 * changes. Moves go through the class's own MoveNext, which counts them and takes the tax out of
 * tax-inclusive amounts.
 */
#include "Main/import/CorvexImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderData.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/CorvexData.h"
#include "Main/import/NativeImportOptions.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Db/ConnectString.h"

#include <algorithm>

namespace {

const ErrorTitle kCorvexImportTitle = "Corvex Import Base";
constexpr const char* kCatalogueFile = "\\CorvexCatalog.mdb";
// The storefront keeps every amount in whole hundredths.
constexpr double kHundredth = 0.01;
constexpr const char* kFolded = ":::::";
constexpr long kPaidStatus = 10;
constexpr long kProgressEvery = 1000;
constexpr long kRepaintEvery = 50;

// Turns hundredths into text with two decimals: 12345 becomes "123.45".
CString Money(double hundredths) {
    CString text;
    text.Format("%.2f", hundredths * kHundredth);
    return text;
}

CString Number(long value) {
    return FormatLongText(value);
}

// "YYYY/MM/DD" read day-month-year.
CString DayFirstDate(const CString& date) {
    return date.Right(2) + "-" + date.Mid(5, 2) + "-" + date.Left(4);
}

// Year first and fixed widths make these texts sort in time order, so the bounds also hold when
// compared as text.
CString DateBound(const CTime& time) {
    return time.Format("%Y/%m/%d %H:%M");
}

} // namespace

// Turns the index of the orders choice into a label for the log and a condition to append to the
// row filter. The bounds are whole calendar days counted from now.
CorvexDateWindow GetCorvexDateWindow(long index, const CTime& now) {
    const int year = now.GetYear();
    const int month = now.GetMonth();
    const int day = now.GetDay();
    // An offset can leave the month, giving day 0 or 32, so CTime has to carry it over into the
    // neighbouring month.
    auto dayStart = [&](int offset) { return CTime(year, month, day + offset, 0, 0, 0); };
    auto dayEnd = [&](int offset) { return CTime(year, month, day + offset, 23, 59, 0); };
    // Weeks begin on Sunday (day of week 1).
    const int sinceSunday = now.GetDayOfWeek() - 1;

    struct Window {
        const char* label;
        CTime start;
        CTime end;
        // An inclusive end is 23:59 of the last day; an exclusive end is the midnight that follows
        // the period.
        bool inclusiveEnd;
    };
    Window window{"", CTime(), CTime(), false};
    switch (index) {
    case 0:
        window = {"Today's", dayStart(0), dayEnd(0), true};
        break;
    case 1:
        window = {"Yesterday's", dayStart(-1), dayEnd(-1), true};
        break;
    case 2:
        // On a Wednesday this runs from 3 days back up to, but not including, the midnight 4 days
        // ahead: seven whole days.
        window = {"this Week's", dayStart(-sinceSunday), dayStart(7 - sinceSunday), false};
        break;
    case 3:
        window = {"last Week's", dayStart(-sinceSunday - 7), dayStart(-sinceSunday), false};
        break;
    case 4:
        // Today counts as one of the days, so seven days start six days back; the 10 and 30 day
        // choices work alike.
        window = {"last 7 Day's", dayStart(-6), dayEnd(0), true};
        break;
    case 5:
        window = {"last 10 Day's", dayStart(-9), dayEnd(0), true};
        break;
    case 6:
        // In December the end is month 13, which has to roll over to January; last month likewise
        // starts at month 0 in January.
        window = {"this Month's", CTime(year, month, 1, 0, 0, 0), CTime(year, month + 1, 1, 0, 0, 0), false};
        break;
    case 7:
        window = {"last 30 Day's", dayStart(-29), dayEnd(0), true};
        break;
    case 8:
        window = {"last Month's", CTime(year, month - 1, 1, 0, 0, 0), CTime(year, month, 1, 0, 0, 0), false};
        break;
    case 9:
        window = {"this Year's", CTime(year, 1, 1, 0, 0, 0), CTime(year + 1, 1, 1, 0, 0, 0), false};
        break;
    case 10:
        window = {"last Year's", CTime(year - 1, 1, 1, 0, 0, 0), CTime(year, 1, 1, 0, 0, 0), false};
        break;
    case 11:
        return {"All", CString()};
    default:
        // An unknown index sets no date condition either, so it selects the same orders as "All"
        // but has no label.
        return {CString(), CString()};
    }
    CorvexDateWindow result{window.label, CString()};
    result.condition.Format(
        window.inclusiveEnd ? " AND %s >= '%s' AND %s <= '%s'" : " AND %s >= '%s' AND %s < '%s'",
        "[Date Ordered]", DateBound(window.start), "[Date Ordered]", DateBound(window.end));
    return result;
}

// Only an enterprise row with sqlAuth 0 brings its own login; for the others the text names just
// the data source.
CString BuildCorvexConnect(const CorvexSiteRow& row) {
    CString login;
    if (row.IsEnterprise() && row.sqlAuth == 0)
        login.Format(";UID=%s;PWD=%s;", ConnectStringValue(row.sqlUser), ConnectStringValue(row.sqlPassword));
    CString connect;
    connect.Format("ODBC;DSN=%s%s", kCorvexDataSource, login);
    return connect;
}

// Reads the percentage from a text of the form code=rate=amount, with numbers in hundredths.
// "1=1750=350" gives 17.5 from its second field. "5=0=350" with a line total of 2000 takes the
// amount instead: 3.5 * 10000 / 2000 = 17.5. With a total of 0 the rate field is used for codes 5
// and 6 too, which avoids dividing by zero.
double CorvexLineTaxRate(const CString& opaqueTax, double totalCost) {
    CString text = opaqueTax;
    // An empty field between two "=" reads as one blank.
    text.Replace("==", "= =");
    CString fields[3];
    int start = 0;
    for (CString& field : fields) {
        // After the last field start lies one past the end of the text; the fields not reached
        // stay empty and read as 0.
        if (start > text.GetLength())
            break;
        int end = text.Find('=', start);
        if (end < 0)
            end = text.GetLength();
        field = text.Mid(start, end - start);
        start = end + 1;
    }
    CString code;
    // Padding to three digits makes "5" and "005" the same code.
    code.Format("%03ld", AfxAtol(fields[0]));
    double rate = AfxAtof(fields[1]) * kHundredth;
    const double amount = AfxAtof(fields[2]) * kHundredth;
    // Codes 5 and 6 keep an amount instead of a rate.
    if ((code == "005" || code == "006") && totalCost != 0)
        rate = amount * 10000 / totalCost;
    return rate;
}

CCorvexImport::CCorvexImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel,
                             long settingsNumber, const CString& siteName, bool createProducts,
                             bool updateStock, const CString& productSection, HWND window,
                             bool confirmEachOrder, bool overwriteExisting, double vatPercentage,
                             bool verbose, CString* lastInvoiceNumber, long* newProductCount,
                             bool updateOrdersOnly)
    : COrderImport(updateStockPaidOnly, importCurrency, taxModel, settingsNumber, overwriteExisting,
                   confirmEachOrder, vatPercentage, kCorvexChannel, verbose, lastInvoiceNumber,
                   newProductCount, updateOrdersOnly, createProducts, updateStock, productSection, siteName,
                   true, nullptr),
      m_hWindow(window) {}

CCorvexImport::~CCorvexImport() = default;

// A count of 0 passes the test as well, so the window is repainted after each attempt until the
// first order is counted.
void CCorvexImport::RepaintEvery(long count, long every) {
    if (count % every == 0)
        UpdateWindowChain(m_hWindow);
}

// Works through the site rows in order and stops at the first that returns false. The caller's
// count and the ignored rows add up over the sites, while errors are counted for each site anew.
bool CCorvexImport::Import(long& count) {
    g_Log.AddLine("");
    g_Log.AddLine("Importing Corvex/Tovrane orders");
    CLogIndentScope indent;
    m_settings.LoadForImport(m_nSettingsNumber);
    m_nIgnoredRows = 0;
    // Worked out once for the whole run, so sites read after midnight still use the same period as
    // the first.
    m_window = GetCorvexDateWindow(m_settings.ordersToImport, CTime::GetCurrentTime());
    CString line;
    line.Format("Importing %s orders", m_window.label);
    g_Log.AddLine(line);

    bool ok = true;
    for (long row = 0; row < kCorvexSiteRows && ok; ++row)
        ok = ImportSite(m_settings.rows[row], count);
    // An order a failure left open is not whole: it goes.
    if (IsOrderOpen())
        EndOrder(false);
    return ok;
}

// Returns true for a row that is skipped, also when its data source cannot be created, so that the
// next sites still get their turn. A catalogue file that is not found, or a failure while
// importing, returns false and ends the run.
bool CCorvexImport::ImportSite(const CorvexSiteRow& row, long& count) {
    if (!row.include)
        return true;
    CString folder = row.folder;
    if (folder.IsEmpty() || row.site.IsEmpty())
        return true;
    folder += BackslashIfMissing(folder);
    // Exact, letter case included.
    if (m_settings.useSameSite && row.site != m_strSiteName)
        return true;
    folder += row.site;

    const bool enterprise = row.IsEnterprise();
    // An enterprise row reaches its data by server and site name; its folder then serves only the
    // log line below.
    if (enterprise) {
        if (!CreateSqlServerDSN(kCorvexDataSource, row.sqlServer, row.site, row.sqlAuth != 0))
            return true;
    } else {
        folder += kCatalogueFile;
        // The driver would make an empty catalogue where none is: nothing is written there.
        if (!WaitForFile(folder, 1, 0)) {
            CString text;
            text.Format("The Corvex/Tovrane database %s was not found", folder);
            g_Log.Report(text, kCorvexImportTitle.title, MB_OK);
            return false;
        }
        if (!CreateAccessDSN(kCorvexDataSource, folder, CString()))
            return true;
    }

    RunState state;
    state.row = &row;
    state.siteName = row.site;
    // A row without a version is read as version 9.
    state.version = StorefrontVersionNumber(row.version.IsEmpty() ? CString("9") : row.version);
    ClearCodeMap();

    g_Log.AddLine("");
    CString line;
    line.Format("Processing %s...", folder);
    g_Log.AddLine(line);
    g_Log.AddLine("Opening Corvex/Tovrane database...");
    CDBAccess storefront(false, BuildCorvexConnect(row), true);
    // Opened for a SQL Server data source, whatever name its driver gives the server.
    if (enterprise && storefront.IsOpen())
        storefront.SetSqlServerDialect(true);
    g_Log.AddLine("Corvex/Tovrane database opened");
    // The state only borrows this connection and the row, so it must not be kept beyond this call.
    state.storefront = &storefront;

    return RunReported(kCorvexImportTitle, [&] {
        SetErrorStep(-3);
        CCorvexData data(&storefront.GetDatabase());
        // WriteWholeOrder takes rows until the order number changes, and WriteProductLine folds in
        // the component rows that directly follow a line. Both need an order's rows side by side
        // and in line order.
        data.m_strSort =
            state.version < 6
                ? "[Order].[Order Sequence Number], [OrderDetail].[OrderDetailID]"
                : "OrderDetail.OrderSequenceNumber, OrderDetail.nSequenceNumber, OrderDetail.OrderDetailID";
        data.m_strFilter.Format("[Order].[bOrderIsDeleted] = false %s", m_window.condition);
        // Confirming each order admits only payment status 10. Otherwise status 0 is left out,
        // unless the settings ask for those orders too.
        if (m_bConfirmEachOrder)
            data.m_strFilter += " AND [Order].[nPaymentStatus] = 10";
        else if (!m_settings.importPspOrders)
            data.m_strFilter += " AND [Order].[nPaymentStatus] <> 0";

        g_Log.AddLine(
            "Checking to see if Fennick Order Processing for Corvex/Tovrane Custom fields required");
        // The query serves as a test for the table. It has to run before Open, because the flag
        // decides both the join and the bound columns.
        data.m_bCustomTable = storefront.Execute("SELECT TOP 1 C1 FROM ZV_YHX_OrderDetail", true);
        line.Format("...%s Required", data.m_bCustomTable ? "" : " Not");
        g_Log.AddLine(line);

        line.Format("Corvex/Tovrane version being used: %ld", state.version == 12 ? 2013L : state.version);
        g_Log.AddLine(line);
        data.m_nVersion = state.version;

        // Needed only when existing orders are kept, as TakeOrder does not look at the list
        // otherwise.
        if (!m_bOverwriteExisting)
            ListExistingOrders();

        g_Log.AddLine("Retrieving Corvex/Tovrane orders");
        data.Open();
        g_Log.AddLine("Orders retrieved. Now processing...");
        // Open stands on the first row without going through MoveNext, so that row is converted
        // here.
        if (!data.IsEOF())
            ConvertTaxInclusiveRow(data);
        g_Log.AddLine(m_bOverwriteExisting ? "Existing orders will be overwritten"
                                           : "Existing orders won't be overwritten");
        // The loop ends because TakeOrder moves at least one row on whether the order is written,
        // ignored or failed.
        while (!data.IsEOF() && !StopBeforeOrder(data.m_OrderNumber)) {
            TakeOrder(data, state, count);
            RepaintEvery(count, kRepaintEvery);
        }
        data.Close();
        line.Format("%ld items successfully processed. %ld errors", count, state.errors);
        g_Log.AddLine(line);
        line.Format("%ld items ignored.", m_nIgnoredRows);
        g_Log.AddLine(line);

        g_Log.AddLine("Validating orderlines against main orders");
        // Done after the last row, and only when this run has imported something.
        const CString imported = GetImportedOrders();
        if (!imported.IsEmpty())
            RecalculateImportedLines(imported);
    });
}

// Collects the sales numbers of stored orders with this sales source, whatever site they came
// from, for the lookup in TakeOrder. The list is emptied first, since it is built again for each
// site. The logged count is of rows, so a repeated number counts twice there but is held once in
// the set.
void CCorvexImport::ListExistingOrders() {
    g_Log.AddLine("Get list of existing Corvex/Tovrane orders");
    long found = 0;
    m_existingOrders.clear();
    {
        CLogIndentScope indent;
        COrderData orders(&GetDatabase().GetDatabase());
        orders.m_strFilter = "sSalesSource = ?";
        orders.SetParameters({std::string(GetOrderTypeName(kCorvexOrderType).GetString())});
        orders.Open();
        CString line;
        while (!orders.IsEOF()) {
            m_existingOrders.insert(orders.m_sSalesNum.GetString());
            if (++found % kProgressEvery == 0) {
                line.Format("%ld Orders existing orders found", found);
                g_Log.AddLine(line);
            }
            orders.MoveNext();
        }
        orders.Close();
    }
    CString line;
    line.Format("%ld existing Corvex/Tovrane orders found", found);
    g_Log.AddLine(line);
}

// The only way to step through the rows during an import: a direct move would skip the tax
// conversion and the count by which TakeOrder tells whether a failed order used up any row.
void CCorvexImport::MoveNext(CCorvexData& data) {
    data.MoveNext();
    ++m_nRowsMoved;
    if (!data.IsEOF())
        ConvertTaxInclusiveRow(data);
}

void CCorvexImport::TakeOrder(CCorvexData& data, RunState& state, long& count) {
    // Whole numbers: a text search in the list would take order 100 for a present 1001.
    if (!m_bOverwriteExisting && m_existingOrders.count(data.m_OrderNumber.GetString())) {
        // Moves a single row, so an existing order of three lines passes here three times and adds
        // 3 to the ignored rows.
        MoveNext(data);
        if (++m_nIgnoredRows % kProgressEvery == 0) {
            CString line;
            line.Format("%ld existing orders ignored", m_nIgnoredRows);
            g_Log.AddLine(line);
            UpdateWindowChain(m_hWindow);
        }
        return;
    }
    if (!BeginOrder()) {
        ++state.errors;
        MoveNext(data);
        return;
    }
    // Compared after a failure to see whether the order had already moved past its first row.
    const long movesBefore = m_nRowsMoved;
    long orderSeq = -1;
    bool ignored = false;
    // A failure inside ends the whole import; the import drops the open order.
    const bool written = WriteWholeOrder(data, state, orderSeq, ignored);
    if (!written) {
        EndOrder(false);
        // An order the base class chose to ignore is dropped like a failed one but is not an
        // error.
        if (!ignored)
            ++state.errors;
        // The row that failed, or that names an order the site keeps, is not tried again.
        if (m_nRowsMoved == movesBefore)
            MoveNext(data);
        return;
    }
    // The order's rows are already used up here, so a refusal counts as an error without moving
    // on.
    if (!KeepImportedOrder(orderSeq)) {
        ++state.errors;
        return;
    }
    CString line;
    line.Format("Order added for: [%s]%s", state.siteName, m_arrCustomer[kCustName]);
    g_Log.AddLine(line);
    ++count;
}

// Fills the shared customer slots from one of the two persons. They are emptied first, so nothing
// of the customer written before remains in a slot left unset. The VAT number comes from the order
// and is the same for both.
void CCorvexImport::FillCustomer(const CCorvexData& data, bool delivery) {
    const CCorvexData::Person& person = delivery ? data.m_Delivery : data.m_Invoice;
    CStringArray& slot = m_arrCustomer;
    for (int i = 0; i < kCustomerSlots; ++i)
        slot[i].Empty();
    slot[kCustName] = person.Name;
    slot[kCustTel] = person.Phone;
    if (!person.Mobile.IsEmpty())
        slot[kCustTel] += " / " + person.Mobile;
    slot[kCustEmail] = person.Email;
    slot[kCustAddress1] = person.Address1;
    slot[kCustAddress2] = person.Address2;
    slot[kCustAddress3] = person.Address3;
    slot[kCustCounty] = person.Address4;
    slot[kCustPostCode] = person.PostalCode;
    slot[kCustCountry] = person.Country;
    slot[kCustVATNumber] = data.m_sTax1ExemptionData;
    // Both customers are known by the invoice address's e-mail.
    slot[kCustBuyerID] = data.m_Invoice.Email;
    slot[kCustCompany] = person.Company;
    slot[kCustFax] = person.Fax;
    slot[kCustCode] = person.UserDefined;
}

// Fills the shared order slots from the order's first row, amounts converted from hundredths. The
// subtotal and the item count are provisional: WriteWholeOrder sets them again once the lines are
// known.
void CCorvexImport::FillOrder(const CCorvexData& data, RunState& state, long invoiceSeq, long deliverySeq) {
    CStringArray& slot = m_arrOrder;
    for (int i = 0; i < kOrderSlots; ++i)
        slot[i].Empty();
    // Postage covers handling and shipping. A total tax of 350 with 50 of shipping tax gives
    // "3.00" for the goods and "0.50" for postage.
    const double postageTax = data.m_dHandlingTax1 + data.m_ShippingTaxCost1;
    slot[kOrderSalesSource] = GetOrderTypeName(kCorvexOrderType);
    slot[kOrderSalesNum] = data.m_OrderNumber;
    slot[kOrderSubTotalTax] = Money(data.m_TaxTotalCost1 - postageTax);
    slot[kOrderTotalPnP] = Money(data.m_dHandlingCost + data.m_ShippingTotalCost);
    slot[kOrderTotalPnPTax] = Money(postageTax);
    slot[kOrderInsurance] = "0.00";
    slot[kOrderGrandTotal] = Money(data.m_OrderTotalCost);
    slot[kOrderPaymentMethod] = GetPaymentMethodText(
        Number(data.m_PaymentOption), &state.storefront->GetDatabase(), static_cast<int>(state.version));
    slot[kOrderOrderDate] = data.m_DateOrdered;
    slot[kOrderCheckoutDate] = data.m_DateOrdered;
    CString sql;
    // The newest entry is taken, so an order paid in several parts gets the date of its last
    // payment.
    sql.Format("SELECT TOP 1 DateTimeCreated from PaymentHistory WHERE OrderNumber = %ld ORDER by "
               "DateTimeCreated DESC",
               data.m_OrderSequenceNumber);
    state.storefront->QueryValue(sql, slot[kOrderPaymentDate]);
    slot[kOrderDispatchDate] = data.m_DateOrderFinished;
    slot[kOrderInvoiceDate] = data.m_DateReceived;
    const CString nextInvoice = m_pLastInvoiceNumber ? *m_pLastInvoiceNumber : CString();
    // Without a next invoice number, or with an empty one, the order number serves as invoice
    // number.
    slot[kOrderInvoiceNumber] = nextInvoice.IsEmpty() ? data.m_OrderNumber : nextInvoice;
    slot[kOrderFeedbackLeft] = data.m_sUserDefinedGeneral;
    slot[kOrderFeedbackReceived] = data.m_HowFindSite + " " + data.m_ReasonForPurchase;
    slot[kOrderFeedbackReceived].Remove('\'');
    slot[kOrderNotes] = data.m_sJournal;
    slot[kOrderListedOn] = state.siteName;
    slot[kOrderPostalService] = data.m_sShippingDescription;
    slot[kOrderTransactionID] = data.m_OrderNumber;
    slot[kOrderOrderID] = data.m_OrderNumber;
    slot[kOrderCurrency] = GetCurrencySymbol(data.m_Currency, m_strImportCurrency);
    slot[kOrderVATNumber] = data.m_sTax1ExemptionData;
    slot[kOrderPurchaseOrderNum] = data.m_PONumber;
    slot[kOrderPaymentStatus] = Number(data.m_nPaymentStatus);
    // A finish date is what marks the order as shipped.
    slot[kOrderShippedStatus] = data.m_DateOrderFinished.IsEmpty() ? "0" : "1";
    slot[kOrderSubTotal] = Money(data.m_TotalCost);
    slot[kOrderInvoiceSeq] = Number(invoiceSeq);
    slot[kOrderDeliverySeq] = Number(deliverySeq);
    slot[kOrderInsuranceTax] = "0.00";
    slot[kOrderTotalItems] = "0";
    slot[kOrderFees] = "0.00";
    slot[kOrderTotalTax] = Money(data.m_TaxTotalCost1);
    slot[kOrderShippingInstructions] = data.m_sUserDefinedShipping;
    slot[kOrderColourSeq] = Number(data.m_nColor);
    slot[kOrderInvoiceStatus] = "0";
    slot[kOrderPackingListStatus] = "0";
}

// Writes the customers first because the order holds their numbers, then the order because its
// lines hold the order's number. Any false return leaves a partly written order, which the caller
// drops with EndOrder. On success the rows of the order are used up and data stands on the next
// order or at the end.
bool CCorvexImport::WriteWholeOrder(CCorvexData& data, RunState& state, long& orderSeq, bool& ignored) {
    FillCustomer(data, false);
    const long invoiceSeq = WriteCustomer(kCustomerInvoice);
    if (invoiceSeq == -1)
        return false;
    FillCustomer(data, true);
    const long deliverySeq = WriteCustomer(kCustomerDelivery);
    if (deliverySeq == -1)
        return false;

    FillOrder(data, state, invoiceSeq, deliverySeq);
    orderSeq = WriteOrder(ignored);
    if (orderSeq == -1 || ignored)
        return false;

    CStringArray& custom = m_arrCustomValues;
    for (int i = 0; i < kCustomValueSlots; ++i)
        custom[i].Empty();
    // Slot 0 holds the order's number, so the storefront's C1 to C50 land in the slots of the same
    // index.
    custom[0] = Number(orderSeq);
    int filled = 0;
    for (int i = 0; i < CCorvexData::kCustomColumns; ++i) {
        custom[i + 1] = data.m_Custom[i];
        filled += custom[i + 1].IsEmpty() ? 0 : 1;
    }
    if (CCorvexData::BindsStatusAndTracking(state.version)) {
        // C11 and C13 carry the storefront's status text and tracking code there.
        CString sql;
        sql.Format("SELECT CustomStatusMessage from OrderStatusMessage where StatusID = %ld",
                   data.m_nCustomMessageStatusID);
        custom[11].Empty();
        state.storefront->QueryValue(sql, custom[11]);
        custom[13] = data.m_sTrackingCode;
        // From version 11 on, except for 75, the values are written even when all are empty.
        filled = std::max(filled, 1);
    }
    if (filled != 0 && WriteCustomValues() == -1)
        return false;

    // Kept in hundredths and passed along by reference: the discount line and the folded rows add
    // to it before it becomes the subtotal.
    double goodsTotal = data.m_TotalCost;
    long totalQuantity = 0;
    long productLines = 0;
    // Has to come before the product lines, which move data off the order's first row. The check
    // also keeps the rate calculation from dividing by zero.
    if (data.m_DiscountCost != 0)
        WriteDiscountLine(data, orderSeq, goodsTotal);
    // Copied because the member changes with each move.
    const long storefrontOrder = data.m_OrderSequenceNumber;
    while (!data.IsEOF() && data.m_OrderSequenceNumber == storefrontOrder) {
        if (!WriteProductLine(data, state, orderSeq, goodsTotal, totalQuantity, productLines))
            return false;
    }

    m_arrOrder[kOrderSubTotal] = Money(goodsTotal);
    m_arrOrder[kOrderTotalItems] = Number(totalQuantity);
    // The second write passes the order's own number and stores the subtotal and item count that
    // only the finished lines give.
    if (WriteOrder(ignored, orderSeq) == -1)
        return false;
    // The count covers product lines with a quantity above 0; the discount line is not among them.
    DistributePostage(orderSeq, AfxAtof(m_arrOrder[kOrderTotalPnP]), AfxAtof(m_arrOrder[kOrderTotalPnPTax]),
                      productLines);
    UpdateOrderWeight(orderSeq);
    LinkLinesToProducts(orderSeq);
    UpdatePaidTotals(orderSeq);
    return true;
}

// Writes the order's discount or surcharge as a line of its own with quantity 1, and adds its net
// amount to the goods total.
void CCorvexImport::WriteDiscountLine(const CCorvexData& data, long orderSeq, double& goodsTotal) {
    CStringArray& slot = m_arrOrderLine;
    for (int i = 0; i < kLineSlots; ++i)
        slot[i].Empty();
    CString rate;
    // The discount is already net here: 1000 with a tax of 200 gives "20.00". An order that was
    // not tax-inclusive has no discount tax and gets "0.00".
    rate.Format("%.2f", data.m_dDiscountTax * 100 / data.m_DiscountCost);
    slot[kLineItemID] = "DSCNT";
    slot[kLineItemTitle] = "Surcharge/Discount";
    slot[kLineSKU] = "DSCNT";
    slot[kLineQty] = "1";
    slot[kLinePrice] = Money(data.m_DiscountCost);
    slot[kLineVAT] = rate;
    slot[kLineTax] = Money(data.m_dDiscountTax);
    slot[kLinePnP] = "0.0";
    slot[kLinePnPTax] = "0.0";
    slot[kLineTotal] = slot[kLinePrice];
    slot[kLineOrderSeq] = Number(orderSeq);
    slot[kLineWeight] = "0.00";
    slot[kLineShipped] = "1";
    goodsTotal += data.m_DiscountCost;
    // -1 stands for no known cost price, as in WriteProductLine.
    LookupLineProduct(-1.0);
    WriteOrderLine();
}

// Builds a line's title from the description, the customer's input and the date. It is empty for a
// main product without a line of its own, so the title then comes from the component rows. The
// report text is returned apart because the component texts go between it and the title.
CString CCorvexImport::RowTitle(const CCorvexData& data, CString& reportSuffix) const {
    reportSuffix.Empty();
    if (data.m_bNoOrderLineForMainProduct && data.m_nLineType == 0)
        return CString();
    CString title = data.m_sProductDescription;
    if (!data.m_InformationInput.IsEmpty())
        title += " : " + data.m_InformationInput;
    if (!data.m_DateInput.IsEmpty())
        title += " : " + DayFirstDate(data.m_DateInput);
    if (!m_settings.useReportDescription && !data.m_sReportDescription.IsEmpty())
        reportSuffix = " - " + data.m_sReportDescription;
    return title;
}

// Gives the text an option adds to the item's identifier. Without option names, only the values
// between a colon and the next comma count: "Colour: Red, Size: L" with separator "-" gives
// "-Red-L". A description without a colon then adds nothing.
CString CCorvexImport::OptionPart(const CString& description) const {
    if (m_settings.includeOptionNames)
        return m_settings.uniqueIdSeparator + description;
    CString part;
    for (int colon = description.Find(':'); colon >= 0; colon = description.Find(':', colon + 1)) {
        int end = description.Find(',', colon + 1);
        if (end < 0)
            end = description.GetLength();
        CString value = description.Mid(colon + 1, end - colon - 1);
        value.Trim();
        part += m_settings.uniqueIdSeparator + value;
    }
    return part;
}

// Writes one order line from the current row and the component rows folded into it, and leaves
// data on the first row not used. Even a row that gives no line is moved past, which the loop in
// WriteWholeOrder needs to end.
bool CCorvexImport::WriteProductLine(CCorvexData& data, RunState& state, long orderSeq, double& goodsTotal,
                                     long& totalQuantity, long& productLines) {
    if (!data.m_bIsComponent && !data.m_bComponentsAsSepOrderLines && data.m_bNoOrderLineForMainProduct) {
        MoveNext(data);
        return true;
    }
    CStringArray& slot = m_arrOrderLine;
    for (int i = 0; i < kLineSlots; ++i)
        slot[i].Empty();

    bool fromBarcode = false;
    // The identifier is the report description if the settings want it and there is one, then the
    // barcode, then the product reference.
    if (m_settings.useReportDescription && !data.m_sReportDescription.IsEmpty())
        slot[kLineItemID] = data.m_sReportDescription;
    else if (!data.m_sBarcode.IsEmpty()) {
        slot[kLineItemID] = data.m_sBarcode;
        fromBarcode = true;
    } else
        slot[kLineItemID] = data.m_ProductReference;

    CString reportSuffix;
    CString title = RowTitle(data, reportSuffix);
    slot[kLineSKU] = data.m_ProductReference;
    long quantity = data.m_QuantityOrdered - data.m_QuantityCancelled;
    // A priced row with nothing ordered counts as one piece, unless it is of line type 2. A fully
    // cancelled row, say 2 ordered and 2 cancelled, stays at 0.
    if (quantity == 0 && data.m_Price != 0 && data.m_nLineType != 2 && data.m_QuantityCancelled == 0)
        quantity = 1;
    totalQuantity += quantity;
    slot[kLineQty] = Number(quantity);
    CString rate;
    rate.Format("%.2f", CorvexLineTaxRate(data.m_sTax1OpaqueData, data.m_LineTotalCost));
    slot[kLineVAT] = rate;
    slot[kLinePnP] = "0.00";
    slot[kLinePnPTax] = "0.00";
    slot[kLineOrderSeq] = Number(orderSeq);
    slot[kLineWeight] = "0.00";
    slot[kLineShipped] = Number(data.m_QuantityShipped);
    // These are copied, and the slots above filled, before MoveNext puts the next row's values
    // into the same members.
    double price = data.m_Price;
    double tax = data.m_Tax1;
    double total = data.m_LineTotalCost;
    if (data.m_ProductReference == kFolded)
        goodsTotal += data.m_Price - data.m_Tax1;

    // Component rows that belong to this line are folded into it.
    const long storefrontOrder = data.m_OrderSequenceNumber;
    MoveNext(data);
    while (!data.IsEOF() && data.m_OrderSequenceNumber == storefrontOrder && data.m_nLineType == 1 &&
           !data.m_bComponentsAsSepOrderLines) {
        // The dash only separates; the first component of a line without a title starts the title
        // itself.
        CString text = title.IsEmpty() ? CString() : CString(" - ");
        text += data.m_sProductDescription;
        if (!data.m_InformationInput.IsEmpty())
            text += " : " + data.m_InformationInput;
        if (!data.m_DateInput.IsEmpty())
            text += " : " + DayFirstDate(data.m_DateInput);
        title += text;
        price += data.m_Price;
        tax += data.m_Tax1;
        total += data.m_LineTotalCost;
        if (m_settings.createUniqueId) {
            const CString part = OptionPart(data.m_sProductDescription);
            if (!part.IsEmpty()) {
                slot[kLineSKU] += part;
                // Option texts extend only an identifier taken from the product reference; a
                // barcode is left as it is.
                if (!fromBarcode && !m_settings.useReportDescription)
                    slot[kLineItemID] += part;
            }
        }
        MoveNext(data);
    }
    slot[kLinePrice] = Money(price);
    slot[kLineTax] = Money(tax);
    slot[kLineTotal] = Money(total);

    // Stays -1 when the version is not asked or the query gives -1; a stored 1250 becomes 12.50.
    double costPrice = -1.0;
    if (state.version > 8 && state.version != CCorvexData::kMultiUserVersion) {
        // The reference comes from the storefront: bound, never spliced into the text.
        const long cost =
            state.storefront->QueryLong("SELECT [nCostPrice] FROM Product WHERE [Product Reference] = ?",
                                        {std::string(slot[kLineSKU].GetString())});
        if (cost != -1)
            costPrice = cost * kHundredth;
    }
    slot[kLineItemTitle] = title + reportSuffix;

    LookupLineProduct(costPrice);
    UpdateStockForLine();
    if (WriteOrderLine() == -1)
        return false;
    if (AfxAtol(slot[kLineQty]) > 0)
        ++productLines;
    AddComponentLines();
    return true;
}

// Takes the tax out of the row's amounts in place. A line of 2 at 6000 with a total of 12000 and a
// tax of 2000 becomes a price of 5000 and a total of 10000.
void CCorvexImport::ConvertTaxInclusiveRow(CCorvexData& row) {
    if (!row.m_bTaxInclusiveMode)
        return;
    SetErrorStep(-50);
    // Negative taxes count as positive for the conversion and are dropped after it.
    bool negativeTotalTax = false, negativeShippingTax = false, negativeHandlingTax = false,
         negativeLineTax = false;
    auto makePositive = [](double& value, bool& negative) {
        if (value < 0) {
            value = -value;
            negative = true;
        }
    };
    makePositive(row.m_TaxTotalCost1, negativeTotalTax);
    makePositive(row.m_ShippingTaxCost1, negativeShippingTax);
    makePositive(row.m_dHandlingTax1, negativeHandlingTax);
    if (row.m_Tax1 < 0) {
        row.m_Tax1 = -row.m_Tax1;
        negativeLineTax = row.m_ProductReference != kFolded;
    }

    double discountTax = 0.0;
    if (row.m_DiscountCost != 0) {
        // The snap works on a percentage: snapping the bare fraction would always give 0.
        const double rate = SnapVatRate(row.m_TaxTotalCost1 /
                                        (row.m_TotalCost + row.m_DiscountCost - row.m_TaxTotalCost1) * 100);
        // With a rate of 20, a discount of -240 splits into -200 net and -40 tax.
        const double net = row.m_DiscountCost * 100 / (rate + 100);
        discountTax = row.m_DiscountCost - net;
        row.m_DiscountCost = net;
        row.m_dDiscountTax = discountTax;
    }
    // What remains of the total tax after handling, shipping and discount is the goods' share, and
    // only that leaves the goods total. The tax fields must still hold their values here, so they
    // are set to zero further down.
    row.m_TotalCost -= row.m_TaxTotalCost1 - (row.m_dHandlingTax1 + row.m_ShippingTaxCost1 + discountTax);
    row.m_ShippingTotalCost -= row.m_ShippingTaxCost1;
    row.m_dHandlingCost -= row.m_dHandlingTax1;
    const long quantity = row.m_QuantityOrdered - row.m_QuantityCancelled;
    // A row cancelled in full keeps its price, as no piece is left to share the tax; one with
    // nothing ordered divides by 1.
    if (quantity > 0 || row.m_QuantityOrdered == 0) {
        const double divisor = std::max(quantity, 1L);
        if (row.m_LineTotalCost >= 0)
            row.m_Price -= row.m_Tax1 / divisor;
        else
            row.m_Price += row.m_Tax1 / divisor;
    }
    // The tax is positive by now, so for a negative line it is added to bring the total nearer to
    // zero: -1200 with 200 becomes -1000.
    if (row.m_LineTotalCost >= 0)
        row.m_LineTotalCost -= row.m_Tax1;
    else
        row.m_LineTotalCost += row.m_Tax1;
    if (negativeTotalTax)
        row.m_TaxTotalCost1 = 0;
    if (negativeShippingTax)
        row.m_ShippingTaxCost1 = 0;
    if (negativeHandlingTax)
        row.m_dHandlingTax1 = 0;
    if (negativeLineTax)
        row.m_Tax1 = 0;
    // Marks the row as net, so a second call on it changes nothing.
    row.m_bTaxInclusiveMode = FALSE;
}

// Builds the importer without a window and without a counter for new products. The next invoice
// number goes in as a pointer that is read while orders are filled, so it has to stay valid for
// the whole import.
std::unique_ptr<COrderImport> MakeCorvexImport(const OrderImporterValues& values) {
    // The storefront takes the type's own VAT percentage whether or not the type adjusts for VAT,
    // and an unattended run never overwrites from the constructor (the controller sets the final
    // value afterwards).
    return std::make_unique<CCorvexImport>(
        values.updateStockWhenPaid, values.importCurrency, values.taxModel, values.settingsNumber,
        values.site, values.importProductDetails, values.updateStockFromProducts, values.productSection,
        nullptr, values.confirmEachOrder, values.unattended ? false : values.overwriteExisting,
        values.typeVatPercentage, values.verbose, values.nextInvoiceNumber, nullptr, false);
}
