/*
 * Turns numbers into the texts and presets of import types from fixed tables, and keeps the last
 * choice in the registry. Two numberings meet here: a choice is a row of kChoices, and that row
 * gives the order type, which selects the display name and the help page. ReadDefaultImportType
 * returns a choice, not an order type.
 */
#include "Main/import/ImportTypeChoices.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"

namespace {

constexpr const char* kImportTypeChoicesSubkey = "\\FNKD";
constexpr const char* kDefaultImportType = "DefaultImportType";
constexpr int kNativeFile = 6;

struct ChoiceRow {
    int orderType;
    int shopFormat;
    const char* typeName; // nullptr: the order type's display name
};

// The row's position is the choice number that gets stored as the default, so reordering rows
// changes what a saved default means. Choice 5 gives order type 6 with shop format 5, named
// "Corvex Online"; choice 16 gives order type 6 with format 0 under its display name.
const ChoiceRow kChoices[kImportTypeChoiceCount] = {
    {1, 0, nullptr},         {3, 0, nullptr},  {4, 0, nullptr},   {2, 0, nullptr},         {9, 0, nullptr},
    {6, 5, "Corvex Online"}, {6, 6, "Paypal"}, {6, 2, "Magento"}, {11, 0, nullptr},        {5, 0, nullptr},
    {6, 3, "ekmPowershop"},  {8, 0, nullptr},  {7, 0, nullptr},   {6, 4, "Pinnacle Cart"}, {10, 0, nullptr},
    {13, 0, nullptr},        {6, 0, nullptr}};

} // namespace

CString ImportTypeHelpPage(int orderType) {
    switch (orderType) {
    case 0:
    case 6:
        return "FennickOrdersAutoFNKD.html";
    case 1:
        return "EbayOrders.html";
    case 2:
        return "AmazonMarketPlaceOrders.html";
    case 3:
        return "AmazonSellerCentralOrders.html";
    case 4:
        return "PlayTradeOrders.html";
    case 5:
        return "RomanCartOrders.html";
    case 7:
        return "EBidOrders.html";
    case 8:
        return "OsCommerceOrders.html";
    case 9:
        return "CorvexOrders.html";
    case 10:
        return "CubeCartOrders.html";
    case 11:
        return "InterspireOrders.html";
    case 12:
        return "EdirectoryOrders.html";
    case 13:
        return "XCartOrders.html";
    default:
        return CString();
    }
}

ImportTypeChoice ImportTypeChoiceOf(int choice) {
    // Starts as the plain native row, so -1 or 17 gives the same result as choice 16.
    ChoiceRow row{kNativeFile, 0, nullptr};
    if (choice >= 0 && choice < kImportTypeChoiceCount)
        row = kChoices[choice];
    ImportTypeChoice result;
    result.nOrderType = row.orderType;
    result.sOrderTypeName = GetOrderTypeName(row.orderType);
    result.sTypeName = row.typeName ? CString(row.typeName) : result.sOrderTypeName;
    result.nShopFormat = row.shopFormat;
    return result;
}

int ReadDefaultImportType() {
    // The stored number is not range-checked here; ImportTypeChoiceOf copes with one outside the
    // table.
    return static_cast<int>(
        CRegistryKey().ReadLong(RegKeyOrderProcessing, kImportTypeChoicesSubkey, kDefaultImportType, 0));
}

void WriteDefaultImportType(int choice) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kImportTypeChoicesSubkey, kDefaultImportType, choice);
}
