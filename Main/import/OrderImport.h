#pragma once
// The base of every order importer. An importer reads its input and, order by order, fills the
// four records of text slots held here and hands each to a writer, which makes a row of TOrder,
// TCustomer, TOrderLine or TCustomValues in the site's order database.
//
// Slots hold plain text: the writers cut each text to its column and quote it themselves, so an
// importer never doubles quotes. The writes of one order (customers, order, custom values, lines,
// the final write and its follow-ups) belong between BeginOrder and EndOrder: they reach the
// database together or not at all, and the write lock is held from before the first id is looked
// for, so two programs importing into one site never hand out one id twice.
#include "Common/Database/WOCustom.h"
#include "Main/catalog/StockSettings.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "Platform/Db/Recordset.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDBAccess;
class CProductAnswers;
struct ImportProductDetails;
struct ColumnRemapReport;

// Order record slots.
enum OrderSlot : int {
    kOrderSalesSource = 0,
    kOrderSalesNum = 1,
    kOrderSubTotalTax = 2,
    kOrderTotalPnP = 3,
    kOrderTotalPnPTax = 4,
    kOrderInsurance = 5,
    kOrderGrandTotal = 6,
    kOrderPaymentMethod = 7,
    kOrderOrderDate = 8,
    kOrderCheckoutDate = 9,
    kOrderPaymentDate = 10,
    kOrderDispatchDate = 11,
    kOrderInvoiceDate = 12,
    kOrderInvoiceNumber = 13,
    kOrderFeedbackLeft = 14,
    kOrderFeedbackReceived = 15,
    kOrderNotes = 16,
    kOrderListedOn = 17,
    kOrderPostalService = 18,
    kOrderTransactionID = 19,
    kOrderOrderID = 20,
    kOrderCurrency = 21,
    kOrderVATNumber = 22,
    kOrderPaypalID = 23,
    kOrderPurchaseOrderNum = 24,
    kOrderWeight = 25,
    kOrderPaymentStatus = 26,
    kOrderShippedStatus = 27,
    kOrderSubTotal = 28,
    kOrderInvoiceSeq = 29,
    kOrderDeliverySeq = 30,
    kOrderInsuranceTax = 31,
    kOrderTotalItems = 32,
    kOrderFees = 33,
    kOrderTotalTax = 34,
    kOrderShippingInstructions = 35,
    kOrderColourSeq = 36,
    kOrderInvoiceStatus = 37,
    kOrderPackingListStatus = 38,
    kOrderCourier = 39,
    kOrderTrackingID = 40,
    kOrderTrackingInfo = 41,
    kOrderConnectionName = 42,
    kOrderSlots = 43,
};

// Customer record slots; the customer type is given to the writer.
enum CustomerSlot : int {
    kCustName = 0,
    kCustTel = 1,
    kCustEmail = 2,
    kCustAddress1 = 3,
    kCustAddress2 = 4,
    kCustAddress3 = 5,
    kCustAddress4 = 6,
    kCustCounty = 7,
    kCustPostCode = 8,
    kCustCountry = 9,
    kCustVATNumber = 10,
    kCustBuyerID = 11,
    kCustCompany = 12,
    kCustFax = 13,
    kCustCode = 14,
    kCustNotes = 15,
    kCustomerSlots = 16,
};

// Order-line record slots; the writer gives the line its own key.
enum LineSlot : int {
    kLineItemID = 0,
    kLineItemTitle = 1,
    kLineSKU = 2,
    kLineQty = 3,
    kLinePrice = 4,
    kLineVAT = 5,
    kLineTax = 6,
    kLinePnP = 7,
    kLinePnPTax = 8,
    kLineTotal = 9,
    kLineOrderSeq = 10,
    kLineProductSeq = 11,
    kLineWeight = 12,
    kLineShipped = 13,
    kLineTransID = 14,
    kLineSlots = 15,
};

// Custom-value record: slot 0 the order's nOrderSeq, slots 1 to 50 the values C1 to C50
// (kCustomValueCount, shared with the recordsets over TCustomValues).
inline constexpr int kCustomValueSlots = 52;

// Customer types (nType).
enum : long { kCustomerInvoice = 0, kCustomerDelivery = 1, kCustomerSupplier = 2 };

// The order-processing settings' default courier, taken by an added order that names none.
void SetImportDefaultCourier(const CString& courier);
CString GetImportDefaultCourier();

class COrderImport {
public:
    COrderImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel, long settingsNumber,
                 bool overwriteExisting, bool confirmEachOrder, double vatPercentage, long channel,
                 bool verbose, CString* lastInvoiceNumber, long* newProductCount, bool updateOrdersOnly,
                 bool createProducts, bool updateStock, const CString& productSection,
                 const CString& siteName, bool splitVatPostage, CDBAccess* database);
    virtual ~COrderImport();
    COrderImport(const COrderImport&) = delete;
    COrderImport& operator=(const COrderImport&) = delete;

    // Imports the input the importer was built for, counting each imported order; true when it ran.
    virtual bool Import(long& count) = 0;

    // What kept orders out of the last Import: only what the input holds (refused orders, a file
    // that does not read as its layout), which the same input meets again, or something else, such
    // as a database that refused the writes, which a later try of the same input may get past.
    // None where the importer does not tell. Stopped: the run asked the import to stop between two
    // orders; the orders after are left for the next import of the same input.
    enum class Shortfall { None, Content, Other, Stopped };
    Shortfall GetShortfall() const { return m_bStopped ? Shortfall::Stopped : m_shortfall; }
    // The orders of the input the last Import refused or could not write; -1 where not known. At
    // least that many where the input broke off, so that orders after the break were not told apart.
    long GetOrdersNotImported() const { return m_nOrdersNotImported; }
    bool OrdersNotImportedAtLeast() const { return m_bOrdersNotImportedAtLeast; }

    // The channel, and with it the date layout; returns the previous one.
    long SetChannel(long channel);
    void SetSalesName(const CString& name) { m_strSalesName = name; }
    // The connection record of the import's type; the orders that name none are stored with it.
    void SetConnectionRecord(const CString& record) { m_strConnectionRecord = record; }
    void SetUseProductVat(bool use) { m_bUseProductVat = use; }
    void SetOverwriteProductDetails(bool overwrite) { m_bOverwriteProductDetails = overwrite; }
    void SetOverwriteExisting(bool overwrite) { m_bOverwriteExisting = overwrite; }

    const CString& AddImportedOrder(long orderSeq);
    // An unattended run with order steps names its import type: each kept order is then recorded
    // as waiting for the type's steps, in the transaction that writes it. Empty: nothing recorded.
    void SetStepsTypeKey(const CString& typeKey) { m_strStepsTypeKey = typeKey; }
    // Ends the open order as kept, with its waiting record when asked, and adds it to the imported
    // orders; false, and the order rolled back, when either could not be written.
    bool KeepImportedOrder(long orderSeq);
    CString GetImportedOrders() const { return m_strImportedOrders; }
    // The imported-order list, emptied together with the product-link and stock-updated lists.
    CString TakeImportedOrders();
    CString GetStockUpdatedProducts() const { return m_strStockUpdated; }
    CString TakeStockUpdatedProducts();
    CString GetProductLinkList() const { return m_strProductLinks; }

    // One order's writes, all or nothing. BeginOrder waits for the site's write lock (false when
    // it cannot be had or the database is not open); EndOrder commits when keep is set and the
    // commit works, else rolls back, and says whether the order was kept. A writer called outside
    // an order runs in a transaction of its own.
    bool BeginOrder();
    bool EndOrder(bool keep);
    bool IsOrderOpen() const;
    // Between two orders, never inside one: true when the run asks the import to stop before the
    // order of that key (said in the log, GetShortfall Stopped from then on).
    bool StopBeforeOrder(const CString& orderKey);
    bool WasStopped() const { return m_bStopped; }

    // The writers: the new or found key, or -1 when nothing was written.
    long WriteOrder(bool& ignored, long orderSeq = -1);
    // The first and the last write of an order built up in the slots. BeginOrderRow is WriteOrder's
    // first write, except that a new order's row and its lines are held in memory; FinishOrderRow
    // then writes them once, with the line weights, product links, order weight, paid totals and
    // item count that UpdateOrderWeight, LinkLinesToProducts and UpdatePaidTotals would give them.
    // For an order that was there already FinishOrderRow writes it again and runs those passes.
    // Both: the order's key, or -1.
    long BeginOrderRow(bool& ignored);
    long FinishOrderRow(long orderSeq);
    // The orders WriteOrder left alone because they were in the database already.
    long GetOrdersAlreadyStored() const { return m_nOrdersAlreadyStored; }
    // A line for the import's summary when any order was left so; nothing otherwise.
    void LogOrdersAlreadyStored() const;
    // The order as a row of its own under a new id, even when another order has its sales number:
    // a refund or a typed-in order never overwrites one.
    long WriteNewOrder();
    long WriteOrderLine();
    long WriteCustomValues();
    long WriteCustomer(long type);
    long WriteCustomerFromFields(long type, const CString& address1, const CString& address2,
                                 const CString& address3, const CString& address4, const CString& buyerID,
                                 const CString& company, const CString& country, const CString& county,
                                 const CString& email, const CString& fax, const CString& name,
                                 const CString& tel, const CString& postCode, const CString& vatNumber,
                                 const CString& code, const CString& notes);
    // row: the seventeen fields of a customer file row; returns the row's buyer ID. custSeq is -1
    // also when the customer was there already and left as it was: the file wrote nothing.
    CString WriteCustomerFromRow(const CStringArray& row, bool overwrite, bool updateOnly, long& custSeq);

    // The id of the row whose key column holds the key (extraCondition appended to the lookup),
    // else the next free id, with isNew set. -1 when neither could be had.
    long FindOrAllocateId(const CString& table, const CString& keyColumn, const CString& key,
                          const CString& idColumn, bool& isNew, const CString& extraCondition);
    long FindOrderSeqBySalesNum(const CString& salesNum);

    // The one-way scramble of "EncryptOnImport": same text, same result; letters and digits stay
    // letters and digits, everything else is kept.
    static void ScrambleImportText(CString& text);

    // Before a file is read: its columns made the wanted ones, in order (the file is consumed;
    // returns the new file's name; the records it could not read whole go into the report), and the
    // order types whose files have a number of columns.
    CString RemapFileColumns(const CString& fileName, const CString& wantedHeader, const CString& mainField,
                             char quote, bool keepQuotes, char separator, bool quotesAtFieldStart,
                             bool upperCase, ColumnRemapReport* report = nullptr);
    CString CheckFileType(long columns);

    // Field parsing and the VAT decision.
    CString StripQuotes(const CString& text);
    // The date in the stored form "%Y/%m/%d %H:%M", the text unchanged (layout 8, digits only) or
    // empty (year 0 or 2000, month and day 0). layout -1: the channel's. A text whose first field
    // has four digits is read year first in every layout. A result that names no real day and
    // time is noted as the order's value fault (column left to the caller to name); layout 8 takes
    // any text as it stands.
    CString NormaliseDate(const CString& text, long layout = -1);
    // Whether the text reads as a number: blanks around, a sign, digits with one point at most.
    static bool IsNumberText(const CString& text);
    // Whether a quantity, price, postage or total reads as a number once its currency sign is off.
    static bool IsNumberValue(const CString& text);
    // A quantity, price, postage or total as read: a non-empty text that does not read as a number
    // once the currency sign is off is noted as the order's value fault, naming the column.
    void CheckNumberField(const CString& text, const CString& column);

    // The first value of the order being read that cannot be stored as it stands: the order is
    // refused rather than stored with some other value in its place.
    struct ValueFault {
        CString column;
        CString text;
        // "a date", "a number".
        CString kind;
    };
    void NoteValueFault(const CString& column, const CString& text, const char* kind);
    bool HasValueFault() const { return m_bValueFault; }
    void ClearValueFault() { m_bValueFault = false; }
    // The refusal's words, "Order <order> not imported - <column> "<text>" is not <kind>".
    CString ValueFaultLine(const CString& order) const;
    ValueFault& CurrentValueFault() { return m_ValueFault; }
    CString CurrencyCodeFromSymbol(const CString& price);
    double RoundMoney(double value);
    long RoundNearest(double value);
    double ParseAmount(const CString& text);
    CString CountryNameFromCode(const CString& code);
    bool ShouldSplitVat(long addressLayout);
    void SplitVat(double& amount, double& tax, double rate, bool exclusive);
    double GetProductVatRate(const CString& code, double defaultRate);
    CString ProtectEmbeddedQuotes(const CString& line);

    // Products and stock of the current line, and the derived figures of written orders. The
    // product work goes through the installed product seam (ImportProductSeam.h).
    // costPrice -1.0: none. Updates line slots 2 (SKU), 3 (quantity) and 11 (product nID).
    void LookupLineProduct(double costPrice);
    bool UpdateStockForLine();
    // A line of the order for every component of the line's product, components of components too.
    void AddComponentLines();
    double UpdateOrderWeight(long orderSeq);
    void LinkLinesToProducts(long orderSeq);
    void UpdatePaidTotals(long orderSeq);
    void DistributePostage(long orderSeq, double postage, double postageTax, long lineCount);
    // orders: nOrderSeq separated by commas.
    void RecalculateImportedLines(const CString& orders);

    CDBAccess& GetDatabase() { return *m_pDb; }

    // The registry counters of handed-out ids, per user, shared by every site.
    static constexpr const char* kCounterSubkey = "\\OrderImport";

protected:
    // An importer that checks its orders' lines against their totals once the file is read
    // (RecalculateImportedLines) may have a new order's held lines checked as they are written
    // instead: then LinesChecked() tells whether the last order needs the later check no more.
    virtual bool ChecksHeldLines() const { return false; }
    bool LinesChecked() const { return m_bLinesChecked; }

    CStringArray m_arrOrder;
    CStringArray m_arrCustomer;
    CStringArray m_arrOrderLine;
    CStringArray m_arrCustomValues;

    // Construction values.
    bool m_bUpdateStockPaidOnly;
    CString m_strImportCurrency;
    long m_nTaxModel;
    long m_nSettingsNumber;
    bool m_bOverwriteExisting;
    bool m_bConfirmEachOrder;
    double m_dVatPercentage;
    long m_nChannel;
    bool m_bVerbose;
    CString* m_pLastInvoiceNumber;
    long* m_pNewProductCount;
    bool m_bUpdateOrdersOnly;
    bool m_bCreateProducts;
    bool m_bUpdateStock;
    CString m_strProductSection;
    CString m_strSiteName;
    bool m_bSplitVatPostage;

    // Set after construction.
    CString m_strSalesName;
    CString m_strConnectionRecord;
    bool m_bUseProductVat = false;
    bool m_bOverwriteProductDetails = false;

    // The VAT decision, set by the importers' constructors; the lists upper case, wrapped in commas.
    bool m_bSplitVat = false;
    CString m_strVatCountries;
    bool m_bDontSplitVat = false;
    CString m_strDontSplitVatLocations;
    // The eBay importer's quote protection.
    bool m_bProtectQuotes = false;

    bool m_bEncryptOnImport = false;
    bool m_bCustomersSameAddress = true;
    bool m_bUniqueCustomer = true;
    bool m_bMatchBuyerIdOnly = false;
    // The last WriteCustomer found its customer and left it unchanged.
    bool m_bCustomerLeft = false;
    bool m_bOrderAdded = false;
    long m_nOrdersAlreadyStored = 0;

    // Built for channels 1, 2, 4 and 12: "[code]" rows of 6 and names of 37 characters.
    CString m_strCountryCodes;
    CString m_strCountryNames;
    // What CountryNameFromCode answered, by the text it was given.
    std::unordered_map<std::string, CString> m_countryNameOf;
    static constexpr size_t kCountryNamesRemembered = 1000;

    // The stock options, read when an import begins: a stock change of every line would read the
    // settings store again.
    StockSettings m_stockSettings;

    Shortfall m_shortfall = Shortfall::None;
    bool m_bStopped = false;
    long m_nOrdersNotImported = -1;
    bool m_bOrdersNotImportedAtLeast = false;

    CString m_strImportedOrders;
    CString m_strStepsTypeKey;
    CString m_strStockUpdated;
    CString m_strProductLinks;

private:
    class CWriteScope;

    bool m_bValueFault = false;
    ValueFault m_ValueFault;

    CDBAccess* m_pDb = nullptr;
    bool m_bOwnDb = false;
    // A TConnect row stored by a rolled-back order is gone again, so the cache must forget it.
    bool m_bConnectionStored = false;

    // The registry counters: each read at its first use in an import, where the run starts above
    // both it and the table's highest id, then counted on in memory (after another connection's
    // commit, from above the table's highest id again), and stored when an order ends (every
    // kOrdersPerCounterStore orders, at the end of an import and at once outside an order) so that
    // other programs and later imports start past them. Outside an order nothing is remembered.
    struct IdCounter {
        long last = 0;
        bool known = false;
        bool toStore = false;
    };
    std::map<std::string, IdCounter> m_idCounters;
    // A writer's own transaction stores its counters at once.
    bool FinishOrder(bool keep, bool storeCounters);
    // The database's count of other connections' commits when this import's order began, and
    // whether it stood still since the order before: then no row was written since but this
    // import's own, and the ids above the last ones it handed out are free.
    long m_nDataVersion = -1;
    bool m_bNoOtherWriter = false;
    static constexpr int kOrdersPerCounterStore = 50;
    // The highest id: the counters are stored as 32-bit numbers.
    static constexpr long kLastId = 2147483647;
    int m_nOrdersSinceCounterStore = 0;
    void StoreIdCounters();

    CString ScrambledIfAsked(const CString& text) const;
    // A new id of the table's id column, free in the table; -1 when none can be had.
    long AllocateId(const CString& table, const CString& idColumn);
    // FindOrAllocateId with a condition whose values are bound to its "?" marks.
    long FindOrAllocateIdWhere(const CString& table, const CString& keyColumn, const CString& key,
                               const CString& idColumn, bool& isNew, const CString& condition,
                               const std::vector<CRecordset::Cell>& conditionValues);
    // What the passes over a held order's lines give its row.
    struct HeldTotals {
        double weight = 0;
        long long items = 0;
        CRecordset::Cell totalPaid;
    };
    // hold: a new order's row is not written yet (BeginOrderRow); held: the held row written now.
    long WriteOrderRow(long orderSeq, bool isNew, bool fieldUpdate, const CString& salesNum,
                       bool hold = false, const HeldTotals* held = nullptr);
    long FindOrWriteOrder(bool& ignored, long orderSeq, bool hold);
    // The order BeginOrderRow holds, with the insert values of its lines; orderSeq -1: none.
    struct HeldOrder {
        long orderSeq = -1;
        CString salesNum;
        std::vector<std::vector<CRecordset::Cell>> lines;
    };
    HeldOrder m_heldOrder;
    // What the products answered; see ProductAnswers.h. Null while nothing may be remembered.
    std::unique_ptr<CProductAnswers> m_pProductAnswers;
    CProductAnswers* RememberedProducts();
    bool ReadProductDetails(long productId, ImportProductDetails& details);
    long WriteHeldOrder();
    // The held lines' weights and product links as the passes over stored lines would make them;
    // the order's weight, or its slot's when the passes leave it.
    double SettleHeldLines(double orderWeight);
    // One order's amounts and its lines' as stored, lines in nOrderLineSeq order: what the last
    // line must take for the lines to add up to the order.
    struct LineCheck {
        double subTotal = 0, subTotalTax = 0, totalPnP = 0, totalPnPTax = 0;
        double total = 0, tax = 0, pnp = 0, pnpTax = 0;
        long lastLine = 0, lastQty = 0;
        double lastTotal = 0, lastTax = 0, lastPnP = 0, lastPnPTax = 0;
        void AddLine(long lineSeq, long qty, double lineTotal, double lineTax, double linePnP,
                     double linePnPTax);
        // The last line's columns that move, each with its new value as the statement states it.
        std::vector<std::pair<const char*, CString>> Settlement() const;
    };
    // The held lines checked against the order's amounts as its row stores them; false, nothing
    // changed, when the check after the file must see the order (lines of it stored already, or
    // amounts whose text would not give the same number back).
    bool CheckHeldLines();
    bool m_bLinesChecked = false;
    long ConnectionIdForOrder();
    // The sell-pack size of the product; 1 for none, 0, or a product id without a row.
    long ProductPackSize(const CString& productSeq);
    static constexpr int kOrdersPerLineCheck = 500;
    // At most kOrdersPerLineCheck orders.
    void RecalculateLinesOf(const std::vector<long>& batch);
    void WriteComponentLines(long productId, long quantity, bool isComponent, std::vector<long>& path);
};
