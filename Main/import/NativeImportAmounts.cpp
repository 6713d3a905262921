/*
 * Works out the money of an imported order, with an Amounts object carrying the rate and the
 * running sums from method to method. StartAmounts settles the rate that StartPostage may need, so
 * it comes first. StartPostage sets net and tax to 0, LineAmounts adds an item to them and
 * WriteDiscountLine takes the discount off. FinishTotals turns the sums into the order's slots and
 * so comes last. LineAmounts only fills slots of the current line, while WriteDiscountLine clears
 * them and writes a line of its own.
 */
#include "Main/import/NativeImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImportColumns.h"
#include "Platform/Afx/CRuntime.h"

namespace {

CString RateText(double rate) {
    return TwoDecimalText(rate) + "%";
}

// Read as money: the amount without its currency sign.
double MoneyValue(const CString& text) {
    return AfxAtof(StripCurrencySymbol(text));
}

} // namespace

void CNativeImport::StartAmounts(Amounts& amounts) {
    amounts.rate = m_dVatPercentage;
    if (AfxAtof(Field(kColSubTotalTax)) != 0 || AfxAtof(Field(kColTotalPnPTax)) != 0 ||
        AfxAtof(Field(kColInsuranceTax)) != 0)
        amounts.rate = 0; // the file carries its own taxes
    // This replaces whichever rate was chosen above. A tax of 20 in a total of 120 gives 20 / 100
    // * 100 = 20 before snapping.
    if (ImportFormat == kFormatPinnacleCart) {
        const double tax = ParseAmount(Field(kColTotalTax));
        const double total = ParseAmount(Field(kColGrandTotal));
        // A total no larger than its tax says nothing of the rate.
        amounts.rate = total - tax > 0 ? SnapVatRate(tax / (total - tax) * 100) : 0;
    }

    amounts.insurance = AfxAtof(Field(kColInsurance));
    amounts.insuranceTax = AfxAtof(Field(kColInsuranceTax));
    if (amounts.split && m_bSplitVatPostage)
        SplitVat(amounts.insurance, amounts.insuranceTax, amounts.rate, VATExclusive);
    // In an update, a file without insurance leaves both slots alone; a full import writes them
    // even when they are 0.
    if (!m_bUpdateOrdersOnly || amounts.insurance != 0 || amounts.insuranceTax != 0) {
        m_arrOrder[kOrderInsurance] = MoneyText(amounts.insurance);
        m_arrOrder[kOrderInsuranceTax] = MoneyText(amounts.insuranceTax);
    }
}

// Postage starts with the order's own figure; LineAmounts adds the postage of the items to it.
void CNativeImport::StartPostage(Amounts& amounts) {
    CheckNumberField(Field(kColTotalPnP), "Total P&P");
    amounts.postage = MoneyValue(Field(kColTotalPnP));
    amounts.postageTax = MoneyValue(Field(kColTotalPnPTax));
    // Here the postage contains its tax: 6.00 with a tax of 1.00 starts as 5.00, or the tax would
    // count twice in the grand total.
    if (RetailPrices && ImportFormat == kFormatStorefrontOnline)
        amounts.postage -= amounts.postageTax;
    // Postage of 5 at a rate of 20 gets a tax of 1.
    if (VATExclusive && ImportFormat == kFormatPinnacleCart)
        amounts.postageTax = amounts.postage * amounts.rate * 0.01;
    amounts.net = 0;
    amounts.tax = 0;
}

// Returns false when the old discount cannot be deleted or the new line cannot be written. The
// sums already hold the discount by then, so a second try with the same Amounts would take it off
// twice.
bool CNativeImport::WriteDiscountLine(long orderSeq, Amounts& amounts) {
    double discount = ParseAmount(StripCurrencySymbol(Field(kColDiscount)));
    double tax = 0;
    // The order's rate is 0 when the file carries its own taxes; the file's VAT rate column then
    // serves for the discount.
    const double rate = amounts.rate != 0 ? amounts.rate : AfxAtof(Field(kColVATRate));
    CString rateText;
    if (rate > 0 && amounts.split) {
        SplitVat(discount, tax, rate, VATExclusive);
        rateText = RateText(rate);
    }
    // Negated only after the split, which so works on the file's own figure. A discount of 12
    // split into 10 and 2 becomes -10 and -2, and adding these lowers the sums.
    discount = -discount;
    tax = -tax;
    amounts.net += discount;
    amounts.tax += tax;

    CStringArray& slot = m_arrOrderLine;
    for (int i = 0; i < kLineSlots; ++i)
        slot[i].Empty();
    slot[kLineItemID] = "DSCNT";
    slot[kLineItemTitle] = "Discount";
    slot[kLineSKU] = "DSCNT";
    slot[kLineQty] = "1";
    slot[kLinePrice] = MoneyText(discount);
    slot[kLineTotal] = MoneyText(discount);
    slot[kLineTax] = MoneyText(tax);
    slot[kLinePnP] = MoneyText(0);
    slot[kLinePnPTax] = MoneyText(0);
    slot[kLineVAT] = rateText;
    slot[kLineOrderSeq].Format("%ld", orderSeq);
    slot[kLineShipped] = "1";
    if (m_bUpdateOrdersOnly) {
        // An update replaces the order's discount; it must not add one more at each import.
        CString sql;
        sql.Format("delete from TOrderLine where nOrderSeq = %ld and sItemID = 'DSCNT'", orderSeq);
        if (!GetDatabase().Execute(sql))
            return false;
    }
    if (WriteOrderLine() == -1)
        return false;
    AddComponentLines();
    return true;
}

// Fills the price, total, tax, postage and rate slots of one item and adds its figures to the
// sums. The line's other slots, its quantity among them, are not touched here.
void CNativeImport::LineAmounts(int item, Amounts& amounts) {
    CheckNumberField(ItemEntry(item, kItemPrice), "Item price");
    CheckNumberField(ItemEntry(item, kItemPnP), "Item P&P");
    CheckNumberField(ItemEntry(item, kItemTotal), "Item total");
    const long quantity = AfxAtol(ItemEntry(item, kItemQty));
    double price = MoneyValue(ItemEntry(item, kItemPrice));
    double tax = MoneyValue(ItemEntry(item, kItemTax));
    const double postage = MoneyValue(ItemEntry(item, kItemPnP));
    const double postageTax = MoneyValue(ItemEntry(item, kItemPnPTax));
    const double weight = MoneyValue(ItemEntry(item, kItemWeight));
    double total = MoneyValue(ItemEntry(item, kItemTotal));

    // In this mode the file's total is for one unit: 4.50 with a quantity of 3 becomes 13.50.
    if (CubeCartMode && CubeCartQtyAdjust)
        total = quantity * total;
    // A missing figure comes from the other one: a total of 30 for 3 gives a price of 10, and a
    // price of 10 for 3 gives a total of 30. Negative figures fill in nothing, since both tests
    // ask for more than 0.
    if (price == 0 && total > 0)
        price = total / quantity;
    else if (total == 0 && price > 0)
        total = quantity * price;

    // Set when the rate comes from the registry and not from the file. The line's tax and rate are
    // then written as 0.
    bool storedRate = false;
    if (ImportFormat == kFormatEkmPowershop && RetailPrices) {
        // The rate is brought to a step of 2.5. A tax of 20 in a total of 120 gives (20 + 1) * 0.4
        // = 8.4, cut to 8, times 2.5 = 20; a ratio of 17.5 gives 7.4, cut to 7, and 17.5 again.
        const double fileTax = AfxAtof(Field(kColTotalTax));
        const double fileTotal = AfxAtof(Field(kColGrandTotal));
        // A grand total that is all tax gives no rate: the configured one is taken, as for 0.
        amounts.rate = fileTotal - fileTax > 0
                           ? static_cast<long>(((fileTax / (fileTotal - fileTax)) * 100 + 1) * 0.4) * 2.5
                           : 0;
        if (amounts.rate <= 0) {
            CRegistryKey registry;
            amounts.rate = registry.ReadDouble(RegKeyOrderProcessing, kFnkdSubkey, "VAT percentage", 20.0);
            storedRate = true;
        }
    }
    // A reference, so filling an empty entry changes the item's entry itself, and later reads see
    // the rate too.
    CString& rateEntry = ItemEntry(item, kItemVATRate);
    if (rateEntry.IsEmpty())
        rateEntry = MoneyText(amounts.rate);
    if (ImportFormat == kFormatPinnacleCart)
        tax = total * amounts.rate * 0.01;
    // The line's own rate: the file's where it gives one, 0 included.
    const double lineRate = AfxAtof(rateEntry);
    // A tax from the file is kept unless prices are retail. Price and total are split one after
    // the other, and the tax is set to 0 in between: the line's tax is that of its total, not of
    // one unit.
    if (tax == 0 || RetailPrices) {
        if (amounts.split) {
            SplitVat(price, tax, lineRate, VATExclusive);
            const double found = storedRate ? 0 : tax;
            if (ImportFormat == kFormatStorefrontOnline && found > 0)
                price -= found / quantity;
        }
        tax = 0;
        if (amounts.split) {
            SplitVat(total, tax, lineRate, VATExclusive);
            if (storedRate)
                tax = 0;
        }
    }
    // Cleared so that the registry's rate does not reach the steps that follow, such as the split
    // of the postage.
    if (storedRate)
        amounts.rate = 0;
    const CString rateText = RateText(storedRate ? 0 : lineRate);

    amounts.net += total;
    amounts.tax += tax;
    amounts.postage += postage;
    amounts.postageTax += postageTax;
    amounts.weight += weight;
    amounts.quantity += quantity;

    CStringArray& slot = m_arrOrderLine;
    slot[kLinePrice] = MoneyText(price);
    // The line's net is the total whose tax was split out, so that net and tax add up to the
    // file's line to the penny; the unit price, rounded on its own, would not.
    slot[kLineTotal] = MoneyText(total);
    slot[kLineTax] = MoneyText(tax);
    slot[kLinePnP] = MoneyText(postage);
    slot[kLinePnPTax] = MoneyText(postageTax);
    slot[kLineVAT] = rateText;
}

void CNativeImport::FinishTotals(Amounts& amounts) {
    const double fileTax = AfxAtof(Field(kColTotalTax));
    // For such an order the postage setting alone does not split the postage; a total tax in the
    // file still does.
    const bool ekmRetail = ImportFormat == kFormatEkmPowershop && RetailPrices && amounts.items > 0;
    if (amounts.split &&
        ((m_bSplitVatPostage && !ekmRetail) || (ImportFormat == kFormatEkmPowershop && fileTax != 0)))
        SplitVat(amounts.postage, amounts.postageTax, amounts.rate, VATExclusive);
    // The file's total tax wins over the sum of the lines. Of 21 in all, with 1 on postage and
    // none on insurance, 20 is left for the goods. The postage split has to come first because it
    // can change postageTax.
    if (fileTax != 0)
        amounts.tax = fileTax - amounts.postageTax - amounts.insuranceTax;
    m_arrOrder[kOrderTotalTax] = MoneyText(amounts.postageTax + amounts.tax + amounts.insuranceTax);

    double grandTotal = 0;
    if (ImportFormat == kFormatPayPal) {
        CheckNumberField(Field(kColGrandTotal), "Grand total");
        grandTotal = ParseAmount(Field(kColGrandTotal));
        // Here the file's grand total leads: net and tax are worked back from it and replace the
        // sums of the lines.
        amounts.net = grandTotal;
        SplitVat(amounts.net, amounts.tax, amounts.rate, VATExclusive);
    } else {
        grandTotal = amounts.postageTax + amounts.postage + amounts.tax + amounts.net + amounts.insuranceTax +
                     amounts.insurance;
    }
    CStringArray& slot = m_arrOrder;
    slot[kOrderTotalItems].Format("%ld", amounts.quantity);
    slot[kOrderSubTotal] = MoneyText(amounts.net);
    slot[kOrderSubTotalTax] = MoneyText(amounts.tax);
    slot[kOrderTotalPnP] = MoneyText(amounts.postage);
    slot[kOrderTotalPnPTax] = MoneyText(amounts.postageTax);
    slot[kOrderGrandTotal] = MoneyText(grandTotal);
    // A weight set earlier stands; only an empty slot gets the sum of the lines.
    if (slot[kOrderWeight].IsEmpty())
        slot[kOrderWeight] = CurrencyFormatter.FormatAmount(amounts.weight, false, true);
}
