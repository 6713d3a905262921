#include "Main/import/NativeImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/NativeImportColumns.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The shop exports' columns the first rewrite keeps, in the order their presets name them. The
// last name is in no export, so the rewritten file ends with one empty column.
constexpr const char* kPayPalColumns =
    "Date,Time,Time Zone,Name,Type,Status,Currency,Gross,Fee,Net,From Email Address,To Email Address,"
    "Transaction ID,Item Title,Reference Txn ID,Invoice Number,Receipt ID,Address Line 1,"
    "Address Line 2/District/Neighbourhood,Town/City,"
    "State/Province/Region/County/Territory/Prefecture/Republic,Postcode,Country,"
    "Postage and Packaging Amount,Postal Address,Item ID, 1Ignore";
constexpr const char* kEkmPowershopColumns =
    "CustomerID,OrderGateway,OrderNumber,OrderDate,TotalTax,TotalDelivery,TotalDiscounts,SubTotal,"
    "TotalCost,BillingEmailAddress,BillingFirstName,BillingLastName,BillingCompanyName,BillingAddress1,"
    "BillingAddress2,BillingTown,BillingCounty,BillingCountry,BillingPostCode,BillingTelephone,"
    "ShippingCompany,ShippingFirstName,ShippingLastName,ShippingAddress1,ShippingAddress2,ShippingTown,"
    "ShippingCounty,ShippingCountry,ShippingPostCode,DeliveryMethod,Discounts,CheckoutFields,Notes,Status,"
    "TransactionID,TransactionStatus,ProductID,ProductName,ProductCode,ProductOptions,ProductPrice,"
    "ProductDiscount,ProductDelivery,ProductQuantity,ProductRRP, 1Ignore";

// The PayPal columns without which a row makes no order: its key, its date, the buyer, whether it
// is a payment received, the amount and what was bought.
constexpr const char* kPayPalNeededColumns[] = {"Date",  "Name",           "Type",      "Status",
                                                "Gross", "Transaction ID", "Item Title"};

// The Pinnacle Cart products after the first: seven columns each, read as one run from
// "Custom:Entered val. 2" to "Custom:Entered val. 48" and on through the extra fields.
constexpr int kPinnacleGroupColumns = 7;
constexpr int kPinnacleMaxGroups = 24;
constexpr int kPinnacleCustomRun = kColCustom48 - kColCustom2 + 1;

int PinnacleRunPosition(int index) {
    return index < kPinnacleCustomRun ? kColCustom2 + index : kColExtraField1 + index - kPinnacleCustomRun;
}

// A title, a first name and a last name as one name: the title and a blank only when given.
CString TitledName(const CString& title, const CString& first, const CString& last) {
    return (title.IsEmpty() ? CString() : title + " ") + first + " " + last;
}

} // namespace

CString CNativeImport::ShopColumnList(long format) {
    return format == kFormatPayPal         ? kPayPalColumns
           : format == kFormatEkmPowershop ? kEkmPowershopColumns
                                           : "";
}

CString CNativeImport::ShopInvoiceName() {
    const CString customer = Field(kColInvoiceCustomer);
    CString name = customer;
    switch (ImportFormat) {
    case kFormatEkmPowershop:
        // The first name arrives in the fax column.
        name = Field(kColInvoiceFax) + " " + customer;
        FieldArray[kColInvoiceFax].Empty();
        break;
    case kFormatStorefrontOnline:
        name = TitledName(Field(kColCustom1), Field(kColCustom1 + 1), customer);
        FieldArray[kColCustom1].Empty();
        FieldArray[kColCustom1 + 1].Empty();
        break;
    case kFormatPayPal: {
        // The postal address begins with the addressee.
        const CString address = Field(kColNotes);
        const int comma = address.Find(',');
        if (comma >= 0)
            name = address.Left(comma) + " " + customer;
        break;
    }
    default:
        break;
    }
    return name;
}

CString CNativeImport::ShopDeliveryName() {
    const CString customer = Field(kColDeliveryCustomer);
    CString name = customer;
    switch (ImportFormat) {
    case kFormatEkmPowershop:
        if (!customer.IsEmpty())
            name = Field(kColDeliveryFax) + " " + customer;
        FieldArray[kColDeliveryFax].Empty();
        break;
    case kFormatStorefrontOnline:
        if (!customer.IsEmpty())
            name = TitledName(Field(kColCustom1 + 2), Field(kColCustom1 + 3), customer);
        FieldArray[kColCustom1 + 2].Empty();
        FieldArray[kColCustom1 + 3].Empty();
        break;
    default:
        break;
    }
    return name;
}

bool CNativeImport::PaymentReceived() const {
    CString type = Field(kColPaymentMethod);
    type.MakeUpper();
    if (type.Find("RECEIVED") >= 0)
        return true;
    // Activity downloads name a payment by its kind ("Website Payment") and say it arrived by its
    // status and a positive amount; refunds and payments sent are negative.
    CString status = Field(kColPaymentStatus);
    status.Trim();
    CString gross = Field(kColGrandTotal);
    gross.Remove(',');
    return type.Find("PAYMENT") >= 0 && status.CompareNoCase("Completed") == 0 && std::atof(gross) > 0.0;
}

CString CNativeImport::MissingPayPalColumns(const CString& file) {
    CDelimitedFileReader reader('"', false, ',', true);
    if (!reader.Open(file, 0, false))
        return CString();
    std::vector<CString> present;
    const CStringArray& names = reader.GetHeaderNames();
    for (int i = 0; i < names.GetSize(); ++i) {
        CString plain = ::StripQuotes(names[i]);
        plain.Trim();
        present.push_back(plain);
    }
    reader.Close();
    CString missing;
    for (const char* needed : kPayPalNeededColumns)
        if (std::find(present.begin(), present.end(), CString(needed)) == present.end())
            missing += (missing.IsEmpty() ? "" : ", ") + CString(needed);
    return missing;
}

void CNativeImport::SpreadMultiValue(int entry, char delimiter) {
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-100);
        CString text = ItemEntry(0, entry);
        if (text.Find(delimiter) < 0)
            return;
        text += delimiter;
        int start = 0;
        int item = 0;
        for (int at = text.Find(delimiter); at >= 0; at = text.Find(delimiter, start), ++item) {
            ItemEntry(item, entry) = text.Mid(start, at - start);
            start = at + 1;
        }
    });
}

void CNativeImport::ReworkShopItems() {
    if (ImportFormat == kFormatEkmPowershop) {
        for (int entry = 0; entry < kItemEntries; ++entry)
            SpreadMultiValue(entry, entry == kItemWeight ? '|' : ':');
        // The weight column holds the options: they go to the title, so the lines have no weight.
        for (int item = 0; !ItemEntry(item, kItemTitle).IsEmpty(); ++item) {
            CString& options = ItemEntry(item, kItemWeight);
            if (!options.IsEmpty() && options != "[No Options]")
                ItemEntry(item, kItemTitle) += " " + options;
            options.Empty();
        }
    } else if (ImportFormat == kFormatPinnacleCart) {
        ReadPinnacleGroups();
    }
}

void CNativeImport::ReadPinnacleGroups() {
    constexpr int kGroupEntries[kPinnacleGroupColumns] = {kItemSKU,   kItemID,     kItemTitle,     kItemQty,
                                                          kItemPrice, kItemWeight, kItemShippedQty};
    for (int group = 0; group < kPinnacleMaxGroups; ++group) {
        const int first = group * kPinnacleGroupColumns;
        if (Field(PinnacleRunPosition(first)).IsEmpty())
            break;
        for (int column = 0; column < kPinnacleGroupColumns; ++column)
            ItemEntry(group + 1, kGroupEntries[column]) = Field(PinnacleRunPosition(first + column));
    }
}
