#pragma once
// Prices shown with or without tax. The database keeps prices without tax; a window may show them
// with it. Texts are read by their leading decimal number (0 when they have none) and written with
// two decimals, so a conversion there and back can move the last digit.
#include "Platform/Afx/String.h"

// A rate of -100 per cent would make every price with tax 0 and the way back a division by zero.
bool IsUsableVatRate(double rate);

// price x (rate + 100) / 100.
CString PriceIncludingTax(const CString& price, double rate);
// price x 100 / (rate + 100); the price unchanged for an unusable rate.
CString PriceExcludingTax(const CString& price, double rate);

// The rate a text gives: its leading number.
double VatRateOf(const CString& rate);
