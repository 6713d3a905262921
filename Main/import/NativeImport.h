#pragma once
// The importer of the system's own comma-separated order file, and of the shop exports read
// through it (Magento, ekmPowershop, Pinnacle Cart, the storefront's online shop, PayPal) and
// CubeCart files. Every file is rewritten into the full native layout by column name first, so
// a file may hold any of the native columns in any order. Given "!" and a list of order numbers
// instead of a file, it copies those orders from SourceDatabase (moving orders between sites).
#include "Main/import/NativeImportOptions.h"
#include "Main/import/OrderImport.h"
#include "Main/orders/CurrencyFormatter.h"

class CNativeImport : public COrderImport {
public:
    CNativeImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel, long settingsNumber,
                  const CString& siteName, bool createProducts, bool updateStock,
                  const CString& productSection, const CString& fileName, bool confirmEachOrder,
                  bool overwriteExisting, double vatPercentage, bool verbose, CString* lastInvoiceNumber,
                  long* newProductCount, bool updateOrdersOnly, const CString& currencySymbol,
                  bool cubeCartMode, bool splitVatPostage, CDBAccess* database);
    ~CNativeImport() override;

    // False when the file could not be read or any order could not be written, so that the
    // caller keeps the file; rows dropped for too few fields do not count.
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

private:
    // Copies the orders of "!<list>" from SourceDatabase.
    bool CopyOrders(long& count);
};
