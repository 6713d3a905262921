#pragma once
// The importer of the system's own comma-separated order file, and of the shop exports read
// through it (Magento, ekmPowershop, Pinnacle Cart, the storefront's online shop, PayPal) and
// CubeCart files. Every file is rewritten into the full native layout by column name first, so
// a file may hold any of the native columns in any order. Given "!" and a list of order numbers
// instead of a file, it copies those orders from SourceDatabase (moving orders between sites).
#include "Main/import/NativeImportOptions.h"
#include "Main/import/OrderImport.h"
#include "Main/orders/AddedOrderValues.h"
#include "Main/orders/CurrencyFormatter.h"

#include <map>
#include <vector>

class CDelimitedFileReader;
class CScratchFolder;

// Headless: an importer with no window; what it has to say goes through the run log.
class CNativeImport : public COrderImport {
public:
    CNativeImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel, long settingsNumber,
                  const CString& siteName, bool createProducts, bool updateStock,
                  const CString& productSection, const CString& fileName, bool confirmEachOrder,
                  bool overwriteExisting, double vatPercentage, bool verbose, CString* lastInvoiceNumber,
                  long* newProductCount, bool updateOrdersOnly, const CString& currencySymbol,
                  bool cubeCartMode, bool splitVatPostage, CDBAccess* database);
    ~CNativeImport() override;

    // False when the file could not be read, any order could not be written, or any order could
    // not be read whole (a row cut short, a quoted field that never closes), so that the caller
    // keeps the file. Such an order is not stored at all; the file's whole orders are.
    bool Import(long& count) override;

    // The value name's prefix; the settings number goes behind it with AppendIndexIfAbove.
    static CString OptionName(const CString& name, bool cubeCart) {
        return CString(cubeCart ? "CC" : "NA") + name;
    }
    // The date layout of a file, from its import type's NativeImportDateFormat.
    static long DateLayoutFromSetting(long dateFormat);
    // The layout dates are read by (the base keeps it where the product-code channel is kept).
    void SetDateLayout(long layout) { SetChannel(layout); }

    // The native layout: 156 columns, 276 with the Pinnacle Cart extra fields.
    static constexpr int kNativeColumns = 156;
    static constexpr int kPinnacleColumns = 276;
    static constexpr int kItemEntries = 12;
    // The layout's header row, names joined by the delimiter.
    static CString NativeHeader(bool withExtraFields, char delimiter);

    CCurrencyFormatter CurrencyFormatter;
    // The copy mode's source; set by the caller, not owned.
    CDBAccess* SourceDatabase = nullptr;
    // The source nOrderSeq of the orders the copy mode copied, separated by commas.
    CString CopiedOrderIds;
    // Set by the caller: the copy mode writes each order as a new one, whatever orders of its sales
    // number the target holds (one whose number is empty or shared cannot be told apart by it).
    bool CopyAsNewOrders = false;
    // Set by the caller: the name of the move the copy mode copies for; each copy is recorded under
    // it in the target's TMovedOrders, in the copy's own transaction.
    CString CopyMoveName;

    // An order of the file as the import would write it: what a check of a site against its file
    // compares.
    struct FileOrder {
        CString orderID;
        CString salesNum;
        CString invoiceName;
        CString deliveryName;
        // The order lines, a discount line included.
        int lines = 0;
        // "Custom:Entered val. 1" on; the order stores them only when any is set.
        std::vector<CString> customValues;
    };
    // Reads the file as Import does, writing nothing; false when it cannot be read. The orders the
    // import would refuse are left out.
    bool ReadFileOrders(std::vector<FileOrder>& orders);

    // Orders that no file brought, each written whole or not at all; the new nOrderSeq, or -1.
    // A refund of `amount` (tax included) of an existing order: one line, negative amounts, the
    // customers and custom values of the refunded order, numbers no other order holds. The caller
    // marks it as a refund.
    long CreateRefundOrder(long refundedSeq, double amount, const CString& lineTitle, const CString& itemText,
                           const CString& prefix, bool shipped);
    // An order typed in through the add-order wizard.
    long AddOrderFromFields(const AddedOrderValues& values);

protected:
    CString FileName;
    // The order being read: the layout's columns, then twelve entries per item; grows as an
    // order needs.
    CStringArray FieldArray;
    bool RetailPrices = false;
    bool VATExclusive = false;
    bool CubeCartMode = false;
    long ImportFormat = 0;
    bool CubeCartQtyAdjust = false;

    // The rows of the next order into FieldArray; false once the file holds no more. A row too
    // short to start an order is logged, counted in removed and passed over.
    bool ReadOrder(CDelimitedFileReader& reader, long& removed);
    // One field of a row of the order at its position; itemCursor is the next item entry.
    void StoreField(const CString& field, int position, bool firstRow, int& itemCursor);
    // Entry `entry` of the first item, cut at each delimiter, spread over the items in turn.
    void SpreadMultiValue(int entry, char delimiter);
    // The entry of an item (0 the first), the array grown to hold it and an empty item after it.
    CString& ItemEntry(int item, int entry);
    // A column of the order's first row; empty beyond the layout.
    CString Field(int position) const;
    // Every order of a file is checked against its lines once the file is read; a new one's lines
    // are checked as they are written.
    bool ChecksHeldLines() const override { return true; }

private:
    // Refused: a value of it cannot be stored as it stands (the value fault says which).
    enum class OrderResult { Kept, Skipped, Missing, Failed, Refused };
    // The money of the order being written.
    struct Amounts {
        double rate = 0;
        bool split = true;
        double insurance = 0;
        double insuranceTax = 0;
        double postage = 0;
        double postageTax = 0;
        double net = 0;
        double tax = 0;
        double weight = 0;
        long quantity = 0;
        int items = 0;
    };

    // Copies the orders of "!<list>" from SourceDatabase.
    bool CopyOrders(long& count);
    // The customers a copy wrote (-1: it found one in the target and left it as it was).
    struct CopiedCustomers {
        long invoice = -1;
        long delivery = -1;
    };
    // Gives the copy orderSeq every stored value of the source's order sourceSeq but the ids: the
    // order's columns, its lines (each source row with the target line written for it), the
    // customers the copy wrote, its custom values and the order steps it waits for.
    bool CarryWholeOrder(long sourceSeq, long orderSeq, const CopiedCustomers& customers,
                         const std::vector<std::pair<std::vector<CRecordset::Cell>, long>>& lines);
    bool ImportFile(long& count);
    // The file copied into the scratch folder and rewritten into the native layout. False (logged)
    // when it could not be copied; an empty result when the last rewrite failed. The orders the
    // rewrites could not read whole are noted as refused.
    bool RewriteIntoNativeLayout(CScratchFolder& scratch, CString& rewritten);
    // When the order just read is refused: logged, counted in failed, true.
    bool RefuseOrder(long& failed);
    // The refused orders of which no row reached the rewritten file (a broken record ended it
    // first): logged and counted in failed.
    void RefuseUnreadOrders(long& failed);
    char FileDelimiter() const { return ImportFormat == kFormatStorefrontOnline ? ';' : ','; }
    // Copies the file without its blank lines, the header row replaced when asked.
    bool CopyWithoutBlankLines(const CString& from, const CString& to);

    OrderResult ImportOrder(long& count, CString& runOrders);
    OrderResult WriteWholeOrder(long& orderSeq);
    void CleanFields();
    bool WriteCustomers(long& invoiceSeq, long& deliverySeq, bool& split);
    CString InvoiceName();
    CString DeliveryName(const CString& invoiceName);
    void FillOrderSlots(long invoiceSeq, long deliverySeq);
    bool WriteCustomValues(long orderSeq);
    bool WriteLines(long orderSeq, Amounts& amounts);
    bool PrepareLine(int item);

    // Before the first write: the order's rate and the insurance.
    void StartAmounts(Amounts& amounts);
    // After the first write: the postage as the file gives it.
    void StartPostage(Amounts& amounts);
    bool WriteDiscountLine(long orderSeq, Amounts& amounts);
    void LineAmounts(int item, Amounts& amounts);
    void FinishTotals(Amounts& amounts);

    static CString ShopColumnList(long format);
    // The names as each layout builds them, before the first and last names are added; the
    // columns they use up are emptied. Empty from ShopDeliveryName: nobody named for delivery.
    CString ShopInvoiceName();
    CString ShopDeliveryName();
    void ReworkShopItems();
    void ReadPinnacleGroups();
    bool PaymentReceived() const;
    // The columns a PayPal file needs that its header row lacks, joined by ", "; empty when it has
    // them all (or cannot be read: the rewrite then says so).
    static CString MissingPayPalColumns(const CString& file);

    int m_nColumns = kNativeColumns;
    // The columns of the file as it came, before it was rewritten into the layout's.
    long m_nFileColumns = 0;
    bool m_bPaid = false;
    bool m_bDispatched = false;
    // The reader's place between orders: the first field of the next row, read ahead.
    bool m_bReaderAtEnd = false;
    bool m_bHaveNextField = false;
    bool m_bNextEndsRecord = false;
    CString m_strNextField;
    // The orders not to store, by Order ID as the rows give it, and why.
    struct Refusal {
        CString reason;
        bool met = false;
    };
    std::map<CString, Refusal> m_Refused;
    // The rewrite stopped at a record it could not read: what followed was never read.
    bool m_bFileBroken = false;
};
