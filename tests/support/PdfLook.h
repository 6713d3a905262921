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

// The widths in pixels (drawn at 600 dpi) of the outermost vertical lines at least `minHeightMm`
// tall on the first page: the leftmost one in the page's left sixth and the rightmost one in its
// right sixth; 0 where there is none. A box whose border is cut by the page's edge shows a
// narrower line on that side. False, with the reason in `problem`, when the page could not be drawn.
bool EdgeLineWidths(const std::string& pdf, double minHeightMm, int& left, int& right, std::string& problem);

// One picture drawn on a page, as pdfimages lists it: its page (from 1) and its size in pixels.
struct PdfPicture {
    int page = 0;
    int width = 0;
    int height = 0;
};

// Every picture drawn on the pages, in page order, each time it is drawn; the soft masks that give
// pictures their transparency are left out. Empty, with the reason in `problem`, when the file
// could not be read.
std::vector<PdfPicture> PicturesOfPages(const std::string& pdf, std::string& problem);

// The text of the pages as a reader copies it, in reading order (pdftotext, UTF-8). Empty, with the
// reason in `problem`, when the file could not be read.
std::string TextOfPages(const std::string& pdf, std::string& problem);

// Passes when the PDF has pages and more than `share` of each page is light.
::testing::AssertionResult PagesMostlyLight(const std::string& pdf, double share = 0.9);

} // namespace vqtest
