#include "Main/orders/OrderItemValues.h"

#include "Common/Database/DBProductDetails.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CodePage.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr char kLastLineKey[] = "\\LastOrderLine";

struct StoredText {
    CString COrderItemValues::*member;
    const char* name;
    const char* fallback;
};

// The pound sign of the sample line is UTF-8 inside the programs.
const StoredText kStoredTexts[] = {
    {&COrderItemValues::m_sItemCode, "LastItemCode", "1234567"},
    {&COrderItemValues::m_sProductCode, "LastProductCode", "NW421"},
    {&COrderItemValues::m_sItemDesc, "LastItemDesc", "Sample product title"},
    {&COrderItemValues::m_sItemPrice, "LastItemPrice",
     "\xC2\xA3"
     "0.85"},
    {&COrderItemValues::m_sItemQty, "LastItemQty", "1"},
    {&COrderItemValues::m_sItemTax, "LastItemTax",
     "\xC2\xA3"
     "0.15"},
    {&COrderItemValues::m_sItemTotal, "LastItemTotal",
     "\xC2\xA3"
     "1"},
    {&COrderItemValues::m_sItemPnP, "LastItemPnP",
     "\xC2\xA3"
     "0.25"},
    {&COrderItemValues::m_sItemPnPTax, "LastItemPnpTax",
     "\xC2\xA3"
     "0.04"},
    {&COrderItemValues::m_sItemPnPTotal, "LastItemPnPTotal",
     "\xC2\xA3"
     "0.29"},
    {&COrderItemValues::m_sItemWeight, "LastItemWeight", "1.00KG"},
    {&COrderItemValues::m_sVatRate, "LastVatRate", "20.0"},
    {&COrderItemValues::m_sTotal, "LastTotal",
     "\xC2\xA3"
     "1.29"},
};

long WholeNumber(const CString& text) {
    return std::atol(text);
}

CString RateText(double rate) {
    CString text;
    text.Format("%.2f", rate);
    return text;
}

} // namespace

ProductPick ReadProductPick(const CDBProductDetails& products) {
    ProductPick pick;
    pick.sSKU = products.m_sSKU;
    pick.sTitle = products.m_sTitle;
    pick.dPrice = products.m_dPrice;
    pick.dShipCost = products.m_dShipCost;
    pick.dVATRate = products.m_dVATRate;
    pick.dWeight = products.m_dWeight;
    pick.sCurrency = products.m_sCurrency;
    pick.nID = products.m_nID;
    return pick;
}

CString ProductCodeFilter(const CString& code, bool liveOnly) {
    CString pattern;
    for (char c : code.str()) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    CString filter = "sSKU LIKE '%" + EscapeSqlQuotes(pattern) + "%' ESCAPE '\\'";
    if (liveOnly)
        filter += " AND [TProductMain].[nState] = 0";
    return filter;
}

double TextAmount(const CString& text) {
    return std::atof(StripCurrencySymbol(text));
}

bool IsSingleCharacter(const CString& text) {
    if (text.IsEmpty())
        return false;
    char32_t c = 0;
    const size_t length =
        DecodeUtf8Char(std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())), 0, c);
    return static_cast<int>(length == 0 ? 1 : length) == text.GetLength();
}

COrderItemValues::COrderItemValues(const CString& symbol) : m_Currency(symbol) {}

void COrderItemValues::ReadStored() {
    CRegistryKey registry;
    m_bUseLastStoredItem = registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "UseLastStoredItem", true);
    for (const StoredText& stored : kStoredTexts)
        this->*stored.member = m_bUseLastStoredItem ? registry.ReadString(RegKeyOrderProcessing, kLastLineKey,
                                                                          stored.name, stored.fallback)
                                                    : CString();
    m_sShipped = "0";
    m_bUseVATInclusivePrices =
        registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "UseVATInclusivePrices", false);
    m_bOverrideTax = registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "OverrideTax", false);
    m_bPricesShownGross = false;
}

void COrderItemValues::Store() const {
    CRegistryKey registry;
    for (const StoredText& stored : kStoredTexts)
        registry.WriteString(RegKeyOrderProcessing, kLastLineKey, stored.name, this->*stored.member);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "UseLastStoredItem", m_bUseLastStoredItem);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "UseVATInclusivePrices",
                       m_bUseVATInclusivePrices);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "OverrideTax", m_bOverrideTax);
}

void COrderItemValues::ConvertToNet(const CString& oldRate) {
    if (!m_bPricesShownGross)
        return;
    const double rate = TextAmount(oldRate.IsEmpty() ? m_sVatRate : oldRate);
    m_sItemPrice = Money(TextAmount(m_sItemPrice) * 100 / (rate + 100));
    m_sItemPnP = Money(TextAmount(m_sItemPnP) * 100 / (rate + 100));
    m_bPricesShownGross = false;
}

void COrderItemValues::ConvertToGross() {
    if (!m_bUseVATInclusivePrices)
        return;
    const double rate = TextAmount(m_sVatRate);
    m_sItemPrice = Money(TextAmount(m_sItemPrice) * (rate + 100) * 0.01);
    m_sItemPnP = Money(TextAmount(m_sItemPnP) * (rate + 100) * 0.01);
    m_sItemTotal = m_sTotal;
    m_bPricesShownGross = true;
}

void COrderItemValues::RecalcTotals(bool display) {
    if (!m_bOverrideTax)
        ConvertToNet();
    m_sItemTotal = Money(TextAmount(m_sItemPrice) * TextAmount(m_sItemQty));
    m_sItemPnPTotal = Money(TextAmount(m_sItemPnP) + TextAmount(m_sItemPnPTax));
    m_sTotal = Money(TextAmount(m_sItemTotal) + TextAmount(m_sItemTax));
    if (display && !m_bOverrideTax)
        ConvertToGross();
}

void COrderItemValues::RecomputeTaxes(bool tax, bool pnpTax) {
    const double rate = TextAmount(m_sVatRate);
    if (tax)
        m_sItemTax = Money((rate * 0.01) * (TextAmount(m_sItemPrice) * TextAmount(m_sItemQty)));
    if (pnpTax)
        m_sItemPnPTax = Money(TextAmount(m_sItemPnP) * (rate * 0.01));
}

bool COrderItemValues::PriceFieldLeft(const Before& before) {
    // A rate changed while prices show gross is undone with the rate that grossed them up.
    ConvertToNet(before.sVatRate);
    const bool rateChanged = m_sVatRate != before.sVatRate && !m_bOverrideTax;
    const bool tax = rateChanged || m_sItemPrice != before.sItemPrice || m_sItemQty != before.sItemQty;
    const bool pnpTax = rateChanged || m_sItemPnP != before.sItemPnP;
    RecomputeTaxes(tax, pnpTax);
    const bool changed = tax || pnpTax || m_sItemPnPTax != before.sItemPnPTax;
    ConvertToGross();
    if (changed)
        RecalcTotals(true);
    return changed;
}

void COrderItemValues::QuantityLeft(const Before& before) {
    if (WholeNumber(m_sItemQty) < 0)
        m_sItemQty = "0";
    PriceFieldLeft(before);
    if (m_sItemQty == before.sItemQty)
        return;
    if (TextAmount(m_sItemWeight) == 0)
        m_sItemWeight = "1.00KG";
    if (WholeNumber(m_sShipped) > WholeNumber(m_sItemQty))
        m_sShipped = m_sItemQty;
    const double oldQuantity = TextAmount(before.sItemQty);
    if (oldQuantity > 0)
        m_sItemWeight = Weight(TextAmount(m_sItemWeight) * TextAmount(m_sItemQty) / oldQuantity);
}

void COrderItemValues::ShippedLeft(const CString& shippedBefore) {
    if (m_sShipped == shippedBefore)
        return;
    if (WholeNumber(m_sShipped) < 0)
        m_sShipped = "0";
    if (WholeNumber(m_sShipped) > WholeNumber(m_sItemQty))
        m_sShipped = m_sItemQty;
}

void COrderItemValues::InclusiveChanged() {
    if (m_bUseVATInclusivePrices)
        ConvertToGross();
    else
        ConvertToNet();
    RecalcTotals(true);
}

void COrderItemValues::FillFromProduct(const ProductPick& product) {
    if (!product.sCurrency.IsEmpty())
        m_Currency.SetSymbol(product.sCurrency);
    m_sItemCode.Empty();
    m_sProductCode = product.sSKU;
    m_sItemDesc = product.sTitle;
    m_sItemPrice = Money(product.dPrice);
    m_sItemQty = "1";
    m_sVatRate = RateText(product.dVATRate);
    m_sItemTotal.Empty();
    m_sItemPnP = Money(product.dShipCost);
    m_sItemPnPTotal.Empty();
    m_sItemWeight = Weight(product.dWeight);
    m_sTotal.Empty();
    m_sShipped = "0";
    // The values just set are net, whatever the window showed before.
    m_bPricesShownGross = false;
    RecomputeTaxes(true, true);
    ConvertToGross();
    RecalcTotals(true);
}

void COrderItemValues::CopyBackFromProduct(const ProductPick& product) {
    m_Currency.SetSymbol(product.sCurrency);
    m_sProductCode = product.sSKU;
    m_sItemDesc = product.sTitle;
    m_sItemPrice = Money(product.dPrice);
    m_sItemPnP = Money(product.dShipCost);
    m_sItemWeight = Weight(product.dWeight);
    m_sVatRate = RateText(product.dVATRate);
    m_bPricesShownGross = false;
    RecomputeTaxes(true, true);
}

void COrderItemValues::Accept() {
    RecalcTotals(false);
}
