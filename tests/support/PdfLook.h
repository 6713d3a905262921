#pragma once
// How a printed PDF looks to a reader: each page drawn small in grey by pdftoppm and measured for
// light pixels. A page printed on a black background keeps all its text, so only a look finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqtest {

// The share of pixels lighter than mid-grey (above 128 of 255) on each page, drawn at 20 dpi.
// Empty, with the reason in `problem`, when the file could not be drawn.
std::vector<double> LightShareOfPages(const std::string& pdf, std::string& problem);

// Passes when the PDF has pages and more than `share` of each page is light.
::testing::AssertionResult PagesMostlyLight(const std::string& pdf, double share = 0.9);

} // namespace vqtest
