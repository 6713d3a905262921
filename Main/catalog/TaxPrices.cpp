/*
 * Converts price texts between net and gross in floating point, rounding only when the result is
 * formatted to two decimals.
 */
#include "Main/catalog/TaxPrices.h"

#include <cstdlib>

bool IsUsableVatRate(double rate) {
    return rate + 100.0 != 0.0;
}

double VatRateOf(const CString& rate) {
    return std::atof(rate);
}

CString PriceIncludingTax(const CString& price, double rate) {
    CString text;
    // "10.00" at rate 20 is 10 x 120 x 0.01, written as "12.00".
    text.Format("%.02f", std::atof(price) * (rate + 100.0) * 0.01);
    return text;
}

CString PriceExcludingTax(const CString& price, double rate) {
    if (!IsUsableVatRate(rate))
        return price;
    CString text;
    // The way back: "12.00" at rate 20 is 1200 / 120, written as "10.00".
    text.Format("%.02f", std::atof(price) * 100.0 / (rate + 100.0));
    return text;
}
