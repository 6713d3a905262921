#pragma once
// The storefront import (order type 9): orders read straight out of the storefront's catalogue
// database (a catalogue file in the storefront's site folder, or SQL Server for an Enterprise
// storefront) of up to twenty storefront sites, each within one date window, and written into the
// current site. The storefront side is only read.
#include "Main/import/CorvexImportSettings.h"
#include "Main/import/OrderImport.h"
#include "Main/import/OrderImporters.h"
#include "Platform/Afx/Time.h"
#include "Platform/Afx/WinTypes.h"

#include <memory>
#include <set>
#include <string>

class CCorvexData;

inline constexpr int kCorvexOrderType = 9;
// The storefront's channel: its product codes live in the product table's sCorvex.
inline constexpr long kCorvexChannel = 8;
// The one data source every storefront row is reached through, registered again for each row.
inline constexpr const char* kCorvexDataSource = "VQOPCRV";

// A date window of the import: the label logged ("Importing %s orders") and the condition on
// [Date Ordered] (empty for none).
struct CorvexDateWindow {
    CString label;
    CString condition;
};
CorvexDateWindow GetCorvexDateWindow(long index, const CTime& now);

// The connect text of a storefront row: the data source, with the SQL Server login for an
// Enterprise row that does not use Windows authentication.
CString BuildCorvexConnect(const CorvexSiteRow& row);

// The tax rate in percent of a line's opaque tax text ("code=rate=amount"); totalCost is the
// line's total as the storefront keeps it.
double CorvexLineTaxRate(const CString& opaqueTax, double totalCost);

class CCorvexImport : public COrderImport {
public:
    CCorvexImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel, long settingsNumber,
                  const CString& siteName, bool createProducts, bool updateStock,
                  const CString& productSection, HWND window, bool confirmEachOrder, bool overwriteExisting,
                  double vatPercentage, bool verbose, CString* lastInvoiceNumber, long* newProductCount,
                  bool updateOrdersOnly);
    ~CCorvexImport() override;

    // Counts each storefront order written. False once a failure has been reported (a storefront
    // that cannot be opened or read); the orders written before it stay.
    bool Import(long& count) override;

    // The row's amounts made tax-exclusive, once, when the storefront kept them tax-inclusive.
    static void ConvertTaxInclusiveRow(CCorvexData& row);

private:
    struct RunState {
        const CorvexSiteRow* row = nullptr;
        CString siteName;
        CDBAccess* storefront = nullptr;
        long version = 9;
        long errors = 0;
    };

    bool ImportSite(const CorvexSiteRow& row, long& count);
    void ListExistingOrders();
    void MoveNext(CCorvexData& data);
    void TakeOrder(CCorvexData& data, RunState& state, long& count);
    bool WriteWholeOrder(CCorvexData& data, RunState& state, long& orderSeq, bool& ignored);
    void FillCustomer(const CCorvexData& data, bool delivery);
    void FillOrder(const CCorvexData& data, RunState& state, long invoiceSeq, long deliverySeq);
    void WriteDiscountLine(const CCorvexData& data, long orderSeq, double& goodsTotal);
    bool WriteProductLine(CCorvexData& data, RunState& state, long orderSeq, double& goodsTotal,
                          long& totalQuantity, long& productLines);
    CString RowTitle(const CCorvexData& data, CString& reportSuffix) const;
    CString OptionPart(const CString& description) const;
    void RepaintEvery(long count, long every);

    HWND m_hWindow;
    CCorvexImportSettings m_settings;
    // The whole order numbers of the storefront's orders the site has already.
    std::set<std::string> m_existingOrders;
    long m_nIgnoredRows = 0;
    long m_nRowsMoved = 0;
    CorvexDateWindow m_window;
};

// The controller's way to the storefront import.
std::unique_ptr<COrderImport> MakeCorvexImport(const OrderImporterValues& values);
