/*
 * Expands the keys of an order document from the record, the user's macros, the company settings
 * and the products and suppliers of its lines, then escapes the result. Each byte of a ValueText
 * is marked as template or data, and a key counts only where all of it is template, so key text
 * inside an order's note is printed as it stands. ExpandOrderMacroText runs the steps in a fixed
 * order and reaches files, registry and database through OrderMacroSources, which
 * ExpandOrderMacros fills. A value inserted as template can bring in keys for later steps and is
 * not escaped; a value inserted as data is escaped by FinishOrderMacroText at the end.
 */
#include "Main/documents/OrderMacroExpander.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Database/ReportText.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/DBAccessUI.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/EmailMap.h"
#include "Main/documents/OrderItemTables.h"
#include "Main/documents/ValueFormats.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kOrderMacroExpanderTitle = "WendleHelper Error";
constexpr long kExpandStep = -23;
// Used when the options give an address width below 1.
constexpr int kDefaultAddressWidth = 35;
constexpr int kPaddedAddressLines = 8;
// Address blocks are padded only up to this many labels; with more labels they keep just their own
// lines.
constexpr int kMaxLabelsForPadding = 4;
// Up to this row number BlankLeftoverLines replaces keys without first looking whether any are
// there.
constexpr int kFixedLineRows = 22;
// Keys numbered beyond both this and the order's last line are not blanked and stay in the text.
constexpr int kMaxNumberedKey = 200;
constexpr int kSupplierCount = 3;
constexpr int kProductCustomCount = 20;
// Joins keys sent through a text helper in one call; no key or company text holds it.
constexpr const char* kJoin = "\x01\x02\x01";

ValueText Data(const CString& text) {
    return ValueText::Data(text);
}

// Each doubled percent sign prints one, so the name ITEM_SKU with 3 gives [%ITEM_SKU3%].
CString NumberedKey(const char* name, long n) {
    CString key;
    key.Format("[%%%s%ld%%]", name, n);
    return key;
}

CString NumberedKey(const char* name, long n, long k) {
    CString key;
    key.Format("[%%%s%ld-%ld%%]", name, n, k);
    return key;
}

// Runs a text helper over several keys at once and gives each key's result.
std::vector<CString> ThroughHelper(const std::vector<CString>& keys,
                                   const std::function<CString(const CString&)>& helper) {
    // The keys travel as one text with the separator between them. The helper replaces keys in
    // place, so splitting at the separator gives the values in the order of the keys.
    CString joined;
    for (size_t i = 0; i < keys.size(); ++i)
        joined += (i ? CString(kJoin) : CString()) + keys[i];
    const CString done = helper(joined);
    std::vector<CString> values;
    int start = 0;
    for (;;) {
        const int at = done.Find(kJoin, start);
        if (at < 0) {
            // The part after the last separator is a value too: two separators give three values,
            // and an empty result still gives one.
            values.push_back(done.Mid(start));
            break;
        }
        values.push_back(done.Mid(start, at - start));
        start = at + CString(kJoin).GetLength();
    }
    if (values.size() != keys.size())
        return keys; // a value held the separator: leave the keys as they are
    return values;
}

// Only keys listed here are sent to the company helper; ReplaceCompany leaves any other company
// key in the text.
const char* const kCompanyKeys[] = {
    "[%COMPANY_ID%]",     "[%COMPANY_POST_CODE%]", "[%COMPANY_TEL%]",  "[%COMPANY_FAX%]",
    "[%COMPANY_EMAIL%]",  "[%COMPANY_VAT%]",       "[%COMPANY_REG%]",  "[%COMPANY_COUNTRY%]",
    "[%COMPANY_COUNTY%]", "[%COMPANY_ADD3%]",      "[%COMPANY_ADD4%]", "[%COMPANY_ADD2%]",
    "[%COMPANY_ADD1%]",   "[%COMPANY_WEBSITE%]",   "[%COMPANY_NAME%]", "[%COMPANY_CONTACT%]",
};

// The values go in as template text, so they are not escaped and may hold keys for later steps.
// The helper gets the list of keys rather than the document, because it takes a plain text and
// could not tell order data from template.
void ReplaceCompany(ValueText& text, OrderMacroSources& sources) {
    if (!sources.companyMacros || !HasTemplateKey(text, "[%COMPANY_"))
        return;
    std::vector<CString> keys(std::begin(kCompanyKeys), std::end(kCompanyKeys));
    const std::vector<CString> values = ThroughHelper(keys, sources.companyMacros);
    for (size_t i = 0; i < keys.size(); ++i)
        ReplaceTemplateKey(text, keys[i], ValueText(values[i]));
}

// ReplaceDateMacros works on a plain text without marks, so it is given just the two keys; run
// over the whole document it could also change key text inside order data.
void ReplaceDates(ValueText& text) {
    if (!HasTemplateKey(text, "[%DATE"))
        return;
    const std::vector<CString> keys{"[%DATE%]", "[%DATETIME%]"};
    const std::vector<CString> values = ThroughHelper(keys, [](const CString& joined) {
        CString done = joined;
        ReplaceDateMacros(done);
        return done;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        ReplaceTemplateKey(text, keys[i], ValueText(values[i]));
}

// The prefix selects the address: INV_ with CUST_NAME gives [%INV_CUST_NAME%], and DEL_ gives the
// matching delivery key. An empty field removes its key.
void ReplaceCustomer(ValueText& text, const char* prefix, const OrderSubstRecord::Customer& c) {
    const std::pair<const char*, const CString*> keys[] = {
        {"CUST_NAME", &c.sName},     {"COMPANY", &c.sCompany},    {"TEL_NUM", &c.sTel},
        {"FAX_NUM", &c.sFax},        {"EMAIL", &c.sEmail},        {"ADD_LINE1", &c.sAddress1},
        {"ADD_LINE2", &c.sAddress2}, {"ADD_LINE3", &c.sAddress3}, {"ADD_LINE4", &c.sAddress4},
        {"COUNTY", &c.sCounty},      {"POSTCODE", &c.sPostCode},  {"COUNTRY", &c.sCountry},
        {"BUYER_ID", &c.sBuyerID},   {"CODE", &c.sCode},
    };
    for (const auto& [name, value] : keys)
        ReplaceTemplateKey(text, CString("[%") + prefix + name + "%]", Data(*value));
}

void ReplaceOrderKeys(ValueText& text, const OrderSubstRecord& r) {
    // The pairs hold their texts by value because FormatWithDashGroups returns temporaries, which
    // a pointer would outlive.
    const std::pair<const char*, CString> keys[] = {
        {"[%SALES_SOURCE%]", r.SalesSource},
        {"[%SALES_NAME%]", r.SalesName},
        {"[%ORD_NUM%]", r.SalesNum},
        {"[%ORD_NUM_FORMATTED%]", FormatWithDashGroups(r.SalesNum)},
        {"[%ORD_TRANS_ID%]", r.TransactionID},
        {"[%ORDER_ID%]", r.OrderID},
        {"[%INVOICE_NUM%]", r.InvoiceNumber},
        {"[%INVOICE_NUM_FORMATTED%]", FormatWithDashGroups(r.InvoiceNumber)},
        {"[%CHECKOUT_DATE%]", r.CheckoutDate},
        {"[%ORD_DATE%]", r.OrderDate},
        {"[%INV_DATE%]", r.InvoiceDate},
        {"[%PAY_DATE%]", r.PaymentDate},
        {"[%DISPATCH_DATE%]", r.DispatchDate},
        {"[%LISTED_ON%]", r.ListedOn},
        {"[%PAYMENT_METHOD%]", r.PaymentMethod},
        {"[%PAYMENT_STATUS%]", r.PaymentStatus},
        {"[%PAYPAL_ID%]", r.PaypalID},
        {"[%VAT_NUMBER%]", r.VATNumber},
        {"[%INVOICE_VAT_NUMBER%]", r.InvoiceVATNumber},
        {"[%DELIVERY_VAT_NUMBER%]", r.DeliveryVATNumber},
        {"[%CURRENCY%]", r.Currency},
        {"[%PO_NUMBER%]", r.PurchaseOrderNum},
        {"[%TOTAL_WEIGHT%]", r.Weight},
        {"[%POSTAL_SERVICE%]", r.PostalService},
        {"[%DELIVERY_INSTRUCTIONS%]", r.ShippingInstructions},
        {"[%COURIER%]", r.Courier},
        {"[%TRACKING_ID%]", r.TrackingID},
        {"[%TRACKING_INFO%]", r.TrackingInfo},
        {"[%FEEDBACK_LEFT%]", r.FeedbackLeft},
        {"[%FEEDBACK_RECEIVED%]", r.FeedbackReceived},
        {"[%NOTES%]", r.Notes},
        {"[%ORD_SUB_TOTAL%]", r.SubTotal},
        {"[%ORD_SUB_TOTAL_TAX%]", r.SubTotalTax},
        {"[%ORD_PNP%]", r.TotalPnP},
        {"[%ORD_PNP_TAX%]", r.TotalPnPTax},
        {"[%ORD_INSURANCE%]", r.Insurance},
        {"[%ORD_INSURANCE_TAX%]", r.InsuranceTax},
        {"[%ORD_TOTAL_TAX%]", r.TotalTax},
        {"[%ORD_TOTAL_NO_TAX%]", r.TotalNoTax},
        {"[%ORD_GRAND_TOTAL%]", r.GrandTotal},
        {"[%ORD_TOTAL_PAID%]", r.TotalPaid},
    };
    // Each value is marked as data, so key text inside one of them is not picked up by a later
    // round of this loop.
    for (const auto& [key, value] : keys)
        ReplaceTemplateKey(text, key, Data(value));
}

// The order has to match the lists array in ExpandLines, where index 3, ITEM_QTY, is the one that
// goes through Quantity.
const char* const kLineKeys[] = {"ITEM_ID",     "ITEM_TITLE",      "ITEM_SKU", "ITEM_QTY",
                                 "ITEM_PRICE",  "ITEM_VAT_RATE",   "ITEM_TAX", "ITEM_TOTAL",
                                 "ITEM_WEIGHT", "ITEM_SHIPPED_QTY"};

// The record's lists can differ in length; a missing entry counts as empty text.
CString Entry(const CStringArray& list, int i) {
    return i < list.GetSize() ? list[i] : CString();
}

// From 2 upwards the quantity is set into the highlight pattern wherever [%%] stands: the pattern
// x[%%]x with quantity 3 gives x3x. Text that is not a number converts to 0 and is printed plain.
ValueText Quantity(const CString& quantity, const OrderMacroOptions& options) {
    if (!options.quantityHighlight || std::atof(quantity) < 2)
        return Data(quantity);
    // The pattern is the user's; only the quantity in it is data.
    ValueText out;
    const CString& pattern = options.highlightPattern;
    int start = 0;
    for (;;) {
        const int at = pattern.Find("[%%]", start);
        if (at < 0)
            break;
        out.AppendTemplate(pattern.Mid(start, at - start)).AppendData(quantity);
        // 4 is the length of the mark [%%].
        start = at + 4;
    }
    return out.AppendTemplate(pattern.Mid(start));
}

using ProductText = CString CDBProductDetails::*;
const std::pair<const char*, ProductText> kProductTexts[] = {
    {"PRODUCT_SKU", &CDBProductDetails::m_sSKU},
    {"PRODUCT_EAN", &CDBProductDetails::m_sEAN},
    {"PRODUCT_TITLE", &CDBProductDetails::m_sTitle},
    {"PRODUCT_DESC", &CDBProductDetails::m_sDescription},
    {"PRODUCT_BIN", &CDBProductDetails::m_sBinLocation},
    {"PRODUCT_TYPE", &CDBProductDetails::m_sType},
    {"PRODUCT_AVAILABILITY", &CDBProductDetails::m_sAvailability},
    {"PRODUCT_BRAND", &CDBProductDetails::m_sBrand},
    {"PRODUCT_CATEGORY", &CDBProductDetails::m_sCategory},
    {"PRODUCT_CONDITION", &CDBProductDetails::m_sCondition},
    {"PRODUCT_CURRENCY", &CDBProductDetails::m_sCurrency},
    {"PRODUCT_DURATION", &CDBProductDetails::m_sDuration},
    {"PRODUCT_MANUFACTURER", &CDBProductDetails::m_sManufacturer},
    {"PRODUCT_NOTES", &CDBProductDetails::m_sNotes},
    {"PRODUCT_PRODUCT_TYPE", &CDBProductDetails::m_sProductType},
    {"PRODUCT_SEARCH_TERMS", &CDBProductDetails::m_sSearchTerms},
    {"PRODUCT_SELLING_FORMAT", &CDBProductDetails::m_sSellingFormat},
    {"PRODUCT_SHIPPING_DESTINATION", &CDBProductDetails::m_sShippingDest},
    {"PRODUCT_SUPPLIER1-", &CDBProductDetails::m_sSupplier},
    {"PRODUCT_SUPPLIER2-", &CDBProductDetails::m_sSupplier2},
    {"PRODUCT_SUPPLIER3-", &CDBProductDetails::m_sSupplier3},
    {"PRODUCT_WEBPAGE", &CDBProductDetails::m_sWebPage},
    {"PRODUCT_CORVEX_SKU", &CDBProductDetails::m_sCorvex},
    {"PRODUCT_AMAZON_MP_SKU", &CDBProductDetails::m_sAmazon_mp},
    {"PRODUCT_AMAZON_SC_SKU", &CDBProductDetails::m_sAmazon_sc},
    {"PRODUCT_CUBE_CART_SKU", &CDBProductDetails::m_sCube_cart},
    {"PRODUCT_EDIRECTORY_SKU", &CDBProductDetails::m_sEdirectory},
    {"PRODUCT_INTERSPIRE_SKU", &CDBProductDetails::m_sInterspire},
    {"PRODUCT_EBAY_SKU", &CDBProductDetails::m_sEbay},
    {"PRODUCT_EBID_SKU", &CDBProductDetails::m_sEbid},
    {"PRODUCT_FENNICK_SKU", &CDBProductDetails::m_sFennick},
    {"PRODUCT_OSCOMMERCE_SKU", &CDBProductDetails::m_sOscommerce},
    {"PRODUCT_PLAYTRADE_SKU", &CDBProductDetails::m_sPlaytrade},
    {"PRODUCT_ROMAN_CART_SKU", &CDBProductDetails::m_sRoman_cart},
    {"PRODUCT_XCART_SKU", &CDBProductDetails::m_sXCart},
};
using ProductAmount = double CDBProductDetails::*;
// Formatted with the product's own currency, which need not be that of the order.
const std::pair<const char*, ProductAmount> kProductMoney[] = {
    {"PRODUCT_PRICE", &CDBProductDetails::m_dPrice},
    {"PRODUCT_SHIP_COST", &CDBProductDetails::m_dShipCost},
    {"PRODUCT_COST_PRICE", &CDBProductDetails::m_dCostPrice},
    {"PRODUCT_COST_PRICE_SHIPPING", &CDBProductDetails::m_dShipCostPrice},
    {"PRODUCT_ORIGINAL_PRICE", &CDBProductDetails::m_dOriginalPrice},
};
// Printed with two decimals, so a rate of 20 appears as 20.00.
const std::pair<const char*, ProductAmount> kProductNumbers[] = {
    {"PRODUCT_VAT_RATE", &CDBProductDetails::m_dVATRate},
    {"PRODUCT_WEIGHT", &CDBProductDetails::m_dWeight},
};
using ProductCount = long CDBProductDetails::*;
const std::pair<const char*, ProductCount> kProductCounts[] = {
    {"PRODUCT_STOCK_LEVEL", &CDBProductDetails::m_nCurrentStock},
    {"PRODUCT_STOCK_REORDER_LEVEL", &CDBProductDetails::m_nReorderStockLvl},
    {"PRODUCT_STOCK_OUT_LEVEL", &CDBProductDetails::m_nOutOfStockLvl},
};
// The position of a name is the index into m_sImage: PRODUCT_IMAGE1- reads m_sImage[0].
const char* const kProductImages[] = {"PRODUCT_IMAGE1-", "PRODUCT_IMAGE2-", "PRODUCT_IMAGE3-",
                                      "PRODUCT_IMAGE4-", "PRODUCT_IMAGE5-"};

// Every numbered product key of line n but the custom values, each with the function's text.
template <class Each> void ForEachProductKey(long n, Each each) {
    // Members are copied out of the table entries: lambdas cannot capture structured bindings
    // on every compiler we build with.
    for (const auto& entry : kProductTexts) {
        const ProductText member = entry.second;
        each(
            NumberedKey(entry.first, n), [member](const CDBProductDetails& p) { return p.*member; }, false);
    }
    for (const auto& entry : kProductMoney) {
        const ProductAmount member = entry.second;
        each(
            NumberedKey(entry.first, n),
            [member](const CDBProductDetails& p) { return FormatMoney(p.*member, p.m_sCurrency); }, false);
    }
    for (const auto& entry : kProductNumbers) {
        const ProductAmount member = entry.second;
        each(
            NumberedKey(entry.first, n),
            [member](const CDBProductDetails& p) {
                CString t;
                t.Format("%.2f", p.*member);
                return t;
            },
            false);
    }
    for (const auto& entry : kProductCounts) {
        const ProductCount member = entry.second;
        each(
            NumberedKey(entry.first, n),
            [member](const CDBProductDetails& p) {
                CString t;
                t.Format("%ld", p.*member);
                return t;
            },
            false);
    }
    // The flag true marks the value as an image path, which ExpandLines turns into an image
    // element. The function may only be called with a product that was read; when blanking keys it
    // is passed over.
    for (int k = 0; k < 5; ++k)
        each(
            NumberedKey(kProductImages[k], n), [k](const CDBProductDetails& p) { return p.m_sImage[k]; },
            true);
}

using SupplierText = CString CFNKDAddress::*;
const std::pair<const char*, SupplierText> kSupplierTexts[] = {
    {"SUPPLIER_NAME", &CFNKDAddress::m_sName},          {"SUPPLIER_COMPANY", &CFNKDAddress::m_sCompany},
    {"SUPPLIER_TEL_NUM", &CFNKDAddress::m_sTel},        {"SUPPLIER_FAX_NUM", &CFNKDAddress::m_sFax},
    {"SUPPLIER_EMAIL", &CFNKDAddress::m_sEmail},        {"SUPPLIER_ADD_LINE1", &CFNKDAddress::m_sAddress1},
    {"SUPPLIER_ADD_LINE2", &CFNKDAddress::m_sAddress2}, {"SUPPLIER_ADD_LINE3", &CFNKDAddress::m_sAddress3},
    {"SUPPLIER_ADD_LINE4", &CFNKDAddress::m_sAddress4}, {"SUPPLIER_COUNTY", &CFNKDAddress::m_sCounty},
    {"SUPPLIER_POSTCODE", &CFNKDAddress::m_sPostCode},  {"SUPPLIER_COUNTRY", &CFNKDAddress::m_sCountry},
    {"SUPPLIER_ID", &CFNKDAddress::m_sBuyerID},         {"SUPPLIER_VAT", &CFNKDAddress::m_sVATNumber},
    {"SUPPLIER_CODE", &CFNKDAddress::m_sCode},          {"SUPPLIER_NOTES", &CFNKDAddress::m_sNotes},
};

void AddIfText(CStringArray& lines, const CString& text) {
    if (!text.IsEmpty())
        lines.Add(text);
}

// Empty fields are left out, so the address has no gaps. The lines are not yet broken to a width;
// BuildAddressBlock does that.
void SupplierAddressLines(const CFNKDAddress& s, const OrderMacroOptions& options, CStringArray& lines) {
    AddIfText(lines, s.m_sName);
    AddIfText(lines, s.m_sCompany);
    AddIfText(lines, s.m_sAddress1);
    AddIfText(lines, s.m_sAddress2);
    // In the EU form, a country outside the default list gets the post code, the last two address
    // fields and the county joined on one line, followed by the country whatever countryMode says.
    if (options.euAddressForm && !CountryInList(s.m_sCountry, kDefaultCountryList)) {
        AddIfText(lines, JoinNonEmptyWithSpaces(s.m_sPostCode, s.m_sAddress3, s.m_sAddress4, s.m_sCounty));
        AddIfText(lines, s.m_sCountry);
        return;
    }
    AddIfText(lines, s.m_sAddress3);
    AddIfText(lines, s.m_sAddress4);
    AddIfText(lines, s.m_sCounty);
    AddIfText(lines, s.m_sPostCode);
    CString upper = s.m_sCountry;
    upper.MakeUpper();
    // Mode 0 prints the country, mode 2 decides by its name, and any other mode leaves it out. The
    // test uses an upper-case copy, while the country prints as it is stored.
    if (options.countryMode == 0)
        AddIfText(lines, s.m_sCountry);
    else if (options.countryMode == 2 && upper.Find("UK") < 0 && upper.Find("KING") < 0 &&
             upper.Find("GB") < 0)
        AddIfText(lines, s.m_sCountry);
}

// The blank goes in as template text, so an entity in it keeps its meaning; the product's own text
// is escaped.
ValueText ProductOrBlank(const CString& text, const CString& blank) {
    return text.IsEmpty() ? ValueText(blank) : Data(text);
}

ValueText ImageElement(const CString& image, const CString& blank) {
    if (image.IsEmpty())
        return ValueText(blank);
    // The address is the product's: data, so that a quote in it cannot end the attribute.
    return ValueText("<img src=\"").AppendData(PathToFileUrl(image)).AppendTemplate("\" >");
}

void ExpandLines(ValueText& text, const OrderSubstRecord& r, const OrderMacroOptions& options,
                 OrderMacroSources& sources, int width) {
    // ItemIDs sets the number of lines here and for DropLeftoverLineRows and BlankLeftoverLines.
    // All three need the same count, or keys of real lines would be blanked or keys of absent ones
    // left standing.
    const int lineCount = r.ItemIDs.GetSize();
    const CString& blank = sources.blankText;
    for (int i = 0; i < lineCount; ++i) {
        const long n = i + 1;
        const CStringArray* lists[] = {&r.ItemIDs,     &r.ItemTitles,   &r.ItemSKUs,  &r.ItemQtys,
                                       &r.ItemPrices,  &r.ItemVATRates, &r.ItemTaxes, &r.ItemTotals,
                                       &r.ItemWeights, &r.ItemShipped};
        for (int key = 0; key < 10; ++key) {
            const CString value = Entry(*lists[key], i);
            ReplaceTemplateKey(text, NumberedKey(kLineKeys[key], n),
                               key == 3 ? Quantity(value, options) : Data(value));
        }

        const bool wantsProduct = HasTemplateKey(text, "[%PRODUCT");
        const bool wantsSupplier = HasTemplateKey(text, "[%SUPPLIER");
        if (!wantsProduct && !wantsSupplier)
            continue;
        // Created without a connection; the readProduct source sets one before it opens the
        // record.
        CDBProductDetails product(nullptr);
        const long productSeq = i < r.ItemProductSeqs.GetSize() ? static_cast<long>(r.ItemProductSeqs[i]) : 0;
        // The product is needed for supplier keys as well, since it names the suppliers.
        const bool haveProduct = sources.readProduct && sources.readProduct(productSeq, product);
        if (wantsProduct) {
            // Without a product, textOf is not called and each key gets the blank text, so the
            // defaults of an unread record never print.
            ForEachProductKey(n, [&](const CString& key, auto textOf, bool image) {
                if (!haveProduct)
                    ReplaceTemplateKey(text, key, ValueText(blank));
                else if (image)
                    ReplaceTemplateKey(text, key, ImageElement(textOf(product), blank));
                else
                    ReplaceTemplateKey(text, key, ProductOrBlank(textOf(product), blank));
            });
            if (HasTemplateKey(text, "[%PRODUCT_CUSTOM"))
                for (int k = 0; k < kProductCustomCount; ++k)
                    ReplaceTemplateKey(text, NumberedKey("PRODUCT_CUSTOM", n, k + 1),
                                       haveProduct ? ProductOrBlank(product.m_sCustVal[k], blank)
                                                   : ValueText(blank));
        }
        if (!wantsSupplier)
            continue;
        const CString supplierTexts[] = {product.m_sSupplier, product.m_sSupplier2, product.m_sSupplier3};
        for (int k = 0; k < kSupplierCount; ++k) {
            CFNKDAddress supplier(nullptr);
            // The tests run from cheap to dear: the supplier is looked up only when the product
            // was read and names one in this place.
            const bool haveSupplier = haveProduct && !supplierTexts[k].IsEmpty() && sources.readSupplier &&
                                      sources.readSupplier(supplierTexts[k], supplier);
            for (const auto& [name, member] : kSupplierTexts)
                ReplaceTemplateKey(text, NumberedKey(name, n, k + 1),
                                   haveSupplier ? ProductOrBlank(supplier.*member, blank) : ValueText(blank));
            // The complete address as one value, for a key such as [%SUPPLIER_ADD2-1%]. It keeps
            // the blank text when no supplier was found.
            ValueText block(blank);
            if (haveSupplier) {
                CStringArray lines;
                SupplierAddressLines(supplier, options, lines);
                block = BuildAddressBlock(lines, width);
            }
            ReplaceTemplateKey(text, NumberedKey("SUPPLIER_ADD", n, k + 1), block);
        }
    }
}

// The numbers of the order-line keys ("[%ITEM_SKU3%]" gives 3) in the template part of a text.
std::vector<long> LineKeyNumbers(const ValueText& row) {
    std::vector<long> numbers;
    // The search resumes just after the opening of the key found, so each key is seen once.
    for (int at = FindTemplateKey(row, "[%ITEM_"); at >= 0; at = FindTemplateKey(row, "[%ITEM_", at + 2)) {
        const int end = row.text.Find("%]", at);
        if (end < 0)
            break;
        const CString key = row.text.Mid(at + 2, end - at - 2);
        // Walks back over the digits at the end, so ITEM_SKU12 splits into ITEM_SKU and 12. A key
        // without digits belongs to no line and is skipped.
        int digits = key.GetLength();
        while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9')
            --digits;
        if (digits == key.GetLength())
            continue;
        // Only the names of kLineKeys count; another key that starts with ITEM_ and ends in a
        // number does not make the text a line's row.
        for (const char* name : kLineKeys)
            if (key.Left(digits) == name)
                numbers.push_back(atol(key.Mid(digits)));
    }
    return numbers;
}

// A text line that is a row of one order line past the order's last (it holds keys of such lines
// only) goes whole: its blanked keys would leave the row's own words (" x  @  = "). In HTML only a
// line without markup but line breaks goes, so that no element loses its end.
void DropLeftoverLineRows(ValueText& text, int lineCount, bool html) {
    if (!HasTemplateKey(text, "[%ITEM_"))
        return;
    ValueText kept;
    // A row includes its line feed, so the rows that are kept join up again unchanged. The last
    // row may have none.
    for (int start = 0; start < text.GetLength();) {
        int end = text.text.Find('\n', start);
        end = end < 0 ? text.GetLength() : end + 1;
        const ValueText row = text.Mid(start, end - start);
        bool leftover = false;
        bool used = false;
        for (const long n : LineKeyNumbers(row)) {
            leftover = leftover || (n > lineCount && n <= kMaxNumberedKey);
            used = used || n <= lineCount;
        }
        if (leftover && !used && html) {
            // The break elements are taken out of a copy only. If a less-than sign remains, the
            // row holds other markup and is kept.
            CString markup = row.text;
            for (const char* lineBreak : {"<br>", "<br/>", "<br />", "<BR>", "<BR/>", "<BR />"})
                markup.Replace(lineBreak, "");
            leftover = markup.Find('<') < 0;
        }
        if (!leftover || used)
            kept.Append(row);
        start = end;
    }
    text = std::move(kept);
}

// Keys of lines the order does not have become empty, unlike the keys of a real line without a
// product, which get the blank text. It has to run after ExpandLines has filled the real lines.
void BlankLeftoverLines(ValueText& text, int lineCount) {
    const ValueText empty;
    for (long n = lineCount + 1; n <= kMaxNumberedKey; ++n) {
        // Past the fixed rows a quick search for the start of a key comes first, so that a text
        // with no such keys left is spared the many single replacements of each further line.
        const bool fixedRow = n <= kFixedLineRows;
        if (fixedRow || HasTemplateKey(text, "[%ITEM"))
            for (const char* name : kLineKeys)
                ReplaceTemplateKey(text, NumberedKey(name, n), empty);
        if (fixedRow || HasTemplateKey(text, "[%PRODUCT")) {
            ForEachProductKey(n,
                              [&](const CString& key, auto, bool) { ReplaceTemplateKey(text, key, empty); });
            if (HasTemplateKey(text, "[%PRODUCT_CUSTOM"))
                for (int k = 1; k <= kProductCustomCount; ++k)
                    ReplaceTemplateKey(text, NumberedKey("PRODUCT_CUSTOM", n, k), empty);
        }
        if (fixedRow || HasTemplateKey(text, "[%SUPPLIER"))
            for (int k = 1; k <= kSupplierCount; ++k) {
                for (const auto& [name, member] : kSupplierTexts)
                    ReplaceTemplateKey(text, NumberedKey(name, n, k), empty);
                ReplaceTemplateKey(text, NumberedKey("SUPPLIER_ADD", n, k), empty);
            }
    }
}

// Kind 1 is a file, kind 2 a web address and any other kind plain text. The values go in as
// template text, so a macro may hold keys for the later steps, or the key of a macro further down
// the list.
void ReplaceUserMacros(ValueText& text, OrderMacroSources& sources) {
    for (const OrderUserMacro& macro : sources.userMacros) {
        if (macro.kind == 1) {
            // Checked first, so that a file is looked for and read only when the text uses its
            // key.
            if (!HasTemplateKey(text, macro.key))
                continue;
            CString path = macro.value;
            // A file that is not there is replaced by the blank image.
            if (!sources.fileExists || !sources.fileExists(path))
                path = sources.blankImagePath;
            CString replacement;
            // An image is inserted as its file address, for use inside an image element; another
            // file is inserted as its content.
            if (GetFileKind(path) == FileKindImage)
                replacement = PathToFileUrl(path);
            else if (sources.readFile)
                replacement = sources.readFile(path);
            ReplaceTemplateKey(text, macro.key, ValueText(replacement));
        } else if (macro.kind == 2) {
            // The scheme is put in front only when the value holds no http at all; without a
            // scheme a browser would take the link as relative to the page.
            const CString address = macro.value.Find("http") >= 0 ? macro.value : "http://" + macro.value;
            ReplaceTemplateKey(text, macro.key, ValueText(address));
        } else {
            ReplaceTemplateKey(text, macro.key, ValueText(macro.value));
        }
    }
}

void ReplacePrintControls(ValueText& text, const OrderMacroOptions& options) {
    CString number;
    number.Format("%ld", options.printWidth);
    ReplaceTemplateKey(text, "[%PRINT_WIDTH%]", ValueText(number));
    number.Format("%ld", options.printHeight);
    ReplaceTemplateKey(text, "[%PRINT_HEIGHT%]", ValueText(number));
    number.Format("%ld", options.messageHeight);
    ReplaceTemplateKey(text, "[%PRINT_MESSAGE_HEIGHT%]", ValueText(number));
    ReplaceTemplateKey(text, "[%BLANK%]", ValueText());
    // The key stands inside an element's tag: without the ink saver it becomes an attribute for a
    // black background, with it nothing.
    ReplaceTemplateKey(text, "[%INK_SAVER%]", ValueText(options.inkSaver ? "" : "bgcolor=\"#000000\""));
}

void ReplaceReprint(ValueText& text, const OrderSubstRecord& r, const OrderMacroOptions& options,
                    OrderMacroSources& sources) {
    if (!HasTemplateKey(text, "[%REPRINT%]"))
        return;
    // Asked for before it is known whether the mark will print; the source that ExpandOrderMacros
    // supplies also stores the text in the registry.
    const CString reprintText = sources.reprintText ? sources.reprintText() : CString("Reprint");
    CString mark;
    // Only a status of 1 prints the mark. Kind 0 asks for no status at all, and in each other case
    // the key simply disappears.
    if (options.reprintKind != 0 && sources.reprintStatus &&
        sources.reprintStatus(options.reprintKind, r.OrderSeq) == 1)
        mark = reprintText;
    ReplaceTemplateKey(text, "[%REPRINT%]", ValueText(mark));
}

// fromData holds one mark per byte of the text, with 1 for data. An empty range counts as
// template; first must not lie beyond the end, where substr throws.
bool AllTemplate(const ValueText& text, int first, int count) {
    return std::string_view(text.fromData)
               .substr(static_cast<size_t>(first), static_cast<size_t>(count))
               .find('1') == std::string_view::npos;
}

// Splices the part [first, first + count) of the text by the value.
void Splice(ValueText& text, int first, int count, const ValueText& value) {
    // Mid and Append carry the marks along with the text, so the value keeps its own marks and its
    // surroundings keep theirs.
    ValueText out = text.Mid(0, first);
    out.Append(value).Append(text.Mid(first + count));
    text = std::move(out);
}

// The length of both block markers, #=# and #!#.
constexpr int kMarkerLength = 3;

void ExpandFileBlocks(ValueText& text, OrderMacroSources& sources) {
    int start = 0;
    for (;;) {
        const int first = FindTemplateKey(text, "#=#", start);
        if (first < 0)
            return;
        const int second = FindTemplateKey(text, "#=#", first + kMarkerLength);
        // A marker without a partner ends the search and stays in the text.
        if (second < 0)
            return;
        const int nameStart = first + kMarkerLength;
        // The markers themselves are template, as FindTemplateKey found them, but a key expanded
        // between them can have brought in order data.
        if (!AllTemplate(text, nameStart, second - nameStart)) {
            // A file name that came with the order is never read.
            start = second + kMarkerLength;
            continue;
        }
        // Kept together with its markers, as the key for replacing equal blocks.
        const CString block = text.text.Mid(first, second + kMarkerLength - first);
        const CString content =
            sources.readFile ? sources.readFile(text.text.Mid(nameStart, second - nameStart)) : CString();
        Splice(text, first, block.GetLength(), ValueText(content));
        // The same block elsewhere takes the same text.
        ReplaceTemplateKey(text, block, ValueText(content));
        start = first + content.GetLength();
    }
}

void ExpandValueBlocks(ValueText& text, const OrderSubstRecord& r, OrderMacroSources& sources) {
    int start = 0;
    for (;;) {
        const int first = FindTemplateKey(text, "#!#", start);
        if (first < 0)
            return;
        const int second = FindTemplateKey(text, "#!#", first + kMarkerLength);
        if (second < 0)
            return;
        // The inner text is taken with its marks, since they decide below whether the result is
        // escaped. Without a formatValues source it stays as it is and only the markers go.
        const ValueText inner = text.Mid(first + kMarkerLength, second - first - kMarkerLength);
        ValueText value = inner;
        if (sources.formatValues) {
            const CString formatted = sources.formatValues(inner, r.Currency);
            // A result made with order data counts as data.
            value = inner.HasData() ? Data(formatted) : ValueText(formatted);
        }
        Splice(text, first, second + kMarkerLength - first, value);
        // Continues after the inserted value, so a marker inside that value does not open a new
        // block.
        start = first + value.GetLength();
    }
}

} // namespace

// Text and marks have the same length, so a position found in one holds for the other. A match
// with even one data character is passed over, and the search goes on at the next byte. An empty
// key gives -1, as it would otherwise match everywhere and keep ReplaceTemplateKey from ending.
int FindTemplateKey(const ValueText& text, const CString& key, int start) {
    const std::string& s = text.text.str();
    const size_t length = static_cast<size_t>(key.GetLength());
    if (length == 0 || start < 0)
        return -1;
    for (size_t at = static_cast<size_t>(start); (at = s.find(key.str(), at)) != std::string::npos; ++at)
        if (std::string_view(text.fromData).substr(at, length).find('1') == std::string_view::npos)
            return static_cast<int>(at);
    return -1;
}

bool HasTemplateKey(const ValueText& text, const CString& key) {
    return FindTemplateKey(text, key) >= 0;
}

// Builds the new text and its marks side by side in one pass and returns the number of
// replacements. The inserted value is not searched again, so a value that contains its own key
// cannot loop.
int ReplaceTemplateKey(ValueText& text, const CString& key, const ValueText& value) {
    int at = FindTemplateKey(text, key);
    if (at < 0)
        return 0;
    // s refers to the text being replaced, so text may be assigned only after both outputs are
    // complete.
    const std::string& s = text.text.str();
    std::string outText, outMarks;
    size_t last = 0;
    int count = 0;
    while (at >= 0) {
        outText.append(s, last, static_cast<size_t>(at) - last);
        outMarks.append(text.fromData, last, static_cast<size_t>(at) - last);
        outText += value.text.str();
        outMarks += value.fromData;
        // Each search starts after the key just replaced, in the old text, so positions never have
        // to be corrected for the length of the value.
        last = static_cast<size_t>(at + key.GetLength());
        ++count;
        at = FindTemplateKey(text, key, static_cast<int>(last));
    }
    outText.append(s, last, std::string::npos);
    outMarks.append(text.fromData, last, std::string::npos);
    text.text = CString(std::move(outText));
    text.fromData = std::move(outMarks);
    return count;
}

// The break goes between pieces, not after the last one, and long lines and separate lines are
// joined alike. An empty line yields no piece: the lines A, empty, B give A and B with one break
// between them.
ValueText BuildAddressBlock(const CStringArray& lines, int width, const CString& lineBreak) {
    ValueText block;
    for (int i = 0; i < lines.GetSize(); ++i) {
        CStringArray pieces;
        BreakAtWidth(lines[i], width, pieces);
        for (int p = 0; p < pieces.GetSize(); ++p) {
            if (block.GetLength() > 0)
                block.AppendTemplate(lineBreak);
            block.AppendData(pieces[p]);
        }
    }
    return block;
}

ValueText ExpandOrderMacroText(ValueText text, const OrderSubstRecord& record,
                               const OrderMacroOptions& options, OrderMacroSources& sources) {
    const int width = options.addressBlockWidth < 1 ? kDefaultAddressWidth : options.addressBlockWidth;

    // User macros come first because their values are template text and may hold any of the keys
    // handled below.
    ReplaceUserMacros(text, sources);
    ReplaceDates(text);
    ReplaceCompany(text, sources);
    ReplaceCustomer(text, "INV_", record.Invoice);
    ReplaceCustomer(text, "DEL_", record.Delivery);

    const std::pair<const char*, const CStringArray*> blocks[] = {{"[%INV_ADD%]", &record.InvoiceAddress},
                                                                  {"[%DEL_ADD%]", &record.DeliveryAddress}};
    // A plain text breaks its lines as it breaks its own, and is no page to fill.
    const CString lineBreak = options.html ? CString("<br>") : PlainLineBreak(text);
    for (const auto& [key, lines] : blocks) {
        ValueText block = BuildAddressBlock(*lines, width, lineBreak);
        // The padding counts the address's lines, not the pieces they were broken into: 5 lines
        // get 3 extra breaks, even if one of them wrapped.
        if (options.html && options.labelCount <= kMaxLabelsForPadding)
            for (int i = lines->GetSize(); i < kPaddedAddressLines; ++i)
                block.AppendTemplate("<br>");
        ReplaceTemplateKey(text, key, block);
    }

    for (int i = 0; i < OrderSubstRecord::kCustomValueCount; ++i)
        ReplaceTemplateKey(text, NumberedKey("CUSTOM_ENTERED", i + 1),
                           // A field definition's value standing in for an empty one is the user's.
                           record.CustomValueFromField[i] ? ValueText(record.CustomValues[i])
                                                          : Data(record.CustomValues[i]));
    // Fixed values go in as template text, so keys inside them are still expanded by the steps
    // that follow.
    for (int i = 0; i < OrderSubstRecord::kFixedValueCount; ++i)
        ReplaceTemplateKey(text, NumberedKey("CUSTOM_FIXED", i + 1), ValueText(record.FixedValues[i]));

    ReplaceOrderKeys(text, record);
    // Has to run before the next two steps: rows are recognised by their numbered line keys, which
    // ExpandLines and BlankLeftoverLines replace.
    DropLeftoverLineRows(text, record.ItemIDs.GetSize(), options.html);
    ExpandLines(text, record, options, sources, width);
    BlankLeftoverLines(text, record.ItemIDs.GetSize());

    const char* const orderedKeys[] = {"[%ITEMS_ORDERED%]", "[%ITEMS_ORDERED2%]", "[%ITEMS_ORDERED3%]"};
    if (HasTemplateKey(text, orderedKeys[0]) || HasTemplateKey(text, orderedKeys[1]) ||
        HasTemplateKey(text, orderedKeys[2])) {
        // The table is built once, while the keys are still in the text, because the builder
        // chooses the Code column by them. All three variants then receive the same table.
        const ValueText table = sources.itemsOrderedTable ? sources.itemsOrderedTable(text) : ValueText();
        for (const char* key : orderedKeys)
            ReplaceTemplateKey(text, key, table);
    }
    const char* const packingKeys[] = {"[%ITEMS_PACKING_LIST%]", "[%ITEMS_PACKING_LIST2%]",
                                       "[%ITEMS_PACKING_LIST3%]"};
    if (HasTemplateKey(text, packingKeys[0]) || HasTemplateKey(text, packingKeys[1]) ||
        HasTemplateKey(text, packingKeys[2])) {
        // Built before its keys are replaced for the same reason, but from the record alone, so no
        // source is needed.
        const ValueText table = BuildPackingTable(text, record, sources.blankText, options.html);
        for (const char* key : packingKeys)
            ReplaceTemplateKey(text, key, table);
    }

    // The second pass serves company keys that arrived with template values inserted since the
    // first one, such as the fixed values.
    ReplaceCompany(text, sources);
    ReplacePrintControls(text, options);
    ReplaceReprint(text, record, options, sources);
    // Blocks come after the keys, so that a file name or a value list can be put together from
    // keys. File blocks come before value blocks, so a file's text may contain value blocks, while
    // other keys in it come too late for the steps above.
    ExpandFileBlocks(text, sources);
    ExpandValueBlocks(text, record, sources);
    return text;
}

// Escapes data characters and lets template characters through unchanged; plain text is returned
// as it is. It must run once, after all replacing, because the returned text no longer carries
// marks and a second run could not tell data from markup.
CString FinishOrderMacroText(const ValueText& text, bool html) {
    if (!html)
        return text.text;
    const std::string& s = text.text.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (text.fromData[i] == '1') {
            // In the cases, continue goes on to the next character of the text; only a character
            // without an entity of its own reaches the append below.
            switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&#39;";
                continue;
            default:
                break;
            }
        }
        out += c;
    }
    CString done(std::move(out));
    // The UTF-8 pound and euro signs become entities in template and data alike, so they show
    // correctly whatever character set the page is read in. Done earlier, the ampersand of the
    // entity would be escaped where the sign was data.
    done.Replace("\xC2\xA3", "&pound;");
    done.Replace("\xE2\x82\xAC", "&euro;");
    return done;
}

namespace {

// The user macros of TText, each group of rows of one key with the value its conditions give.
void LoadUserMacros(CDBAccess& database, const OrderSubstRecord& record,
                    std::vector<OrderUserMacro>& macros) {
    CReportText rows(&database.GetDatabase());
    // The loop below treats neighbouring rows with the same key as one macro, so it relies on this
    // sort. The ID keeps the rows of a key in a fixed order.
    rows.m_strSort = "sField, ID";
    if (!rows.Open())
        return;
    const CEmailMap matcher;
    while (!rows.IsEOF()) {
        const CString key = rows.m_sField;
        // The kind is taken from the first row of the key and holds for the whole group.
        const long kind = rows.m_nType;
        CStringArray fields, checks, values;
        // The inner loop moves on at least once, as the first row matches its own key, so the
        // outer loop always ends. The three lists stay parallel: an index means the same row in
        // each.
        for (; !rows.IsEOF() && rows.m_sField == key; rows.MoveNext()) {
            fields.Add(rows.m_sCheckField);
            checks.Add(rows.m_sCheckValue);
            values.Add(rows.m_sValue);
        }
        macros.push_back({key, kind, matcher.MatchOrder(fields, checks, values, record)});
    }
}

} // namespace

ValueText ExpandOrderMacros(const ValueText& templateText, const OrderSubstRecord& record,
                            const OrderMacroOptions& options) {
    ValueText text = templateText;
    SetErrorStep(kExpandStep);
    RunReported(kOrderMacroExpanderTitle, [&] {
        // The functions set below refer to the locals of this block, so the sources must not
        // outlive it; they serve only the one call at its end.
        OrderMacroSources sources;
        CRegistryKey registry;
        sources.blankText = registry.ReadString(RegKeyOrderProcessing, "\\HTML", "BlankSpace", "&nbsp;");
        CDBAccess database(false, CString());
        // A TText that cannot be read leaves the user macros out; the rest goes on.
        if (database.IsOpen())
            RunReported(kOrderMacroExpanderTitle,
                        [&] { LoadUserMacros(database, record, sources.userMacros); });
        sources.blankImagePath = GetProgramPath("blank.gif");
        // An empty path counts as missing without a look at the disk.
        sources.fileExists = [](const CString& path) { return !path.IsEmpty() && WaitForFile(path, 1, 0); };
        sources.readFile = [](const CString& path) { return ReadFileText(path); };
        sources.companyMacros = [](const CString& keys) { return ReplaceCompanyMacros(keys); };
        sources.readProduct = [&](long productSeq, CDBProductDetails& product) {
            // With no database each product counts as not found, so its keys and those of its
            // suppliers get the blank text.
            if (!database.IsOpen())
                return false;
            product.m_pDatabase = &database.GetDatabase();
            // The same platform row as the order's documents join.
            product.m_strFilter.Format(
                "[TProductMain].[nID] = %ld AND %s", productSeq,
                static_cast<const char*>(FirstPlatformRowCondition("[TProductMain].[nID]")));
            bool found = false;
            // A product that cannot be read leaves its keys blank; the failure is still reported.
            RunReported(kOrderMacroExpanderTitle, [&] { found = product.Open() && !product.IsEOF(); });
            return found;
        };
        sources.readSupplier = [&](const CString& buyerId, CFNKDAddress& supplier) {
            if (!database.IsOpen())
                return false;
            supplier.m_pDatabase = &database.GetDatabase();
            // Suppliers only: a buyer's row with the same id must not print as the supplier.
            supplier.m_strFilter.Format("[sBuyerID] = '%s' AND [nType] = 2", EscapeSqlQuotes(buyerId));
            bool found = false;
            // A failed read is reported and leaves found false, so the supplier's keys print as
            // blank.
            RunReported(kOrderMacroExpanderTitle, [&] { found = supplier.Open() && !supplier.IsEOF(); });
            return found;
        };
        sources.itemsOrderedTable = [&](const ValueText& current) {
            // Stays empty when there is no database or the table cannot be built; its key then
            // disappears from the document.
            ValueText table;
            if (database.IsOpen())
                RunReported(kOrderMacroExpanderTitle, [&] {
                    table =
                        BuildItemsOrderedTable(current, record, sources.blankText, database, options.html);
                });
            return table;
        };
        sources.reprintText = [&] {
            const CString reprint =
                registry.ReadString(RegKeyOrderProcessing, "\\FNKD", "InvoiceReprintText", "Reprint");
            // Written back as read, so that after the first use the default text stands in the
            // registry as an entry that can be edited.
            registry.WriteString(RegKeyOrderProcessing, "\\FNKD", "InvoiceReprintText", reprint);
            return reprint;
        };
        sources.reprintStatus = [&](int kind, long orderSeq) {
            if (!database.IsOpen())
                return -1L;
            // Kind 2 asks for the packing list's status, any other kind for the invoice's.
            return database.QueryLong(kind == 2 ? "SELECT nPackingListStatus FROM TOrder WHERE nOrderSeq = ?"
                                                : "SELECT nInvoiceStatus FROM TOrder WHERE nOrderSeq = ?",
                                      {static_cast<long long>(orderSeq)});
        };
        sources.formatValues = [&](const ValueText& inner, const CString& currency) {
            // FormatValueList needs a variable for a number; only the text it returns is used
            // here.
            double value = 0;
            return FormatValueList(database, inner, currency, 2, value);
        };
        text = ExpandOrderMacroText(std::move(text), record, options, sources);
    });
    return text;
}

// Serves callers that have a plain template and single settings, and returns text that is already
// escaped. The whole template is treated as template text, so order values must come in through
// the record to be escaped. The html flag goes to both stages: the first chooses line breaks and
// table form by it, the second whether to escape.
CString ExpandOrderMacros(CString templateText, const OrderSubstRecord& record, bool html, long printWidth,
                          long printHeight, long messageHeight, bool inkSaver, bool quantityHighlight,
                          const CString& highlightPattern, int labelCount, int reprintKind, int countryMode,
                          int addressBlockWidth, bool euAddressForm) {
    OrderMacroOptions options;
    options.html = html;
    options.printWidth = printWidth;
    options.printHeight = printHeight;
    options.messageHeight = messageHeight;
    options.inkSaver = inkSaver;
    options.quantityHighlight = quantityHighlight;
    options.highlightPattern = highlightPattern;
    options.labelCount = labelCount;
    options.reprintKind = reprintKind;
    options.countryMode = countryMode;
    options.addressBlockWidth = addressBlockWidth;
    options.euAddressForm = euAddressForm;
    return FinishOrderMacroText(ExpandOrderMacros(ValueText(templateText), record, options), html);
}
