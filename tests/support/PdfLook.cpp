/*
 * Judges a PDF by running the pdftoppm, pdfimages and pdftotext tools and reading what they
 * produce. For looks, pages are drawn as binary grey maps in a temporary folder, then the pixels
 * are either counted as light or searched column by column for tall dark lines. Pictures and text
 * come straight from the tools' output. A tool that exits with anything but 0 puts its output in
 * problem, and the caller gets an empty or false result.
 */
#include "support/PdfLook.h"

#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace vqtest {
namespace {

// Share of light pixels of a binary grey map (P5, at most 255 levels); a negative share when the
// file is no such map.
double LightShareOfGreyMap(const std::string& bytes) {
    size_t at = 0;
    // The magic number, width, height and largest level, each after blanks and "#" comments.
    auto next = [&]() -> long {
        // Blanks and comments may alternate, so after each comment the blanks are skipped again.
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const size_t start = at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            ++at;
        // Without a digit the result is -1, which the range check below turns away.
        return at > start ? std::stol(bytes.substr(start, at - start)) : -1;
    };
    if (bytes.compare(0, 2, "P5") != 0)
        return -1;
    at = 2;
    // Declarators in one declaration are evaluated from left to right, so the three calls read the
    // header in its own order.
    const long width = next(), height = next(), levels = next();
    // One blank ends the header; the pixels follow, one byte each.
    ++at;
    // The size check comes before any pixel is touched, so a truncated file gives -1 and no read
    // past its end.
    if (width <= 0 || height <= 0 || levels <= 0 || levels > 255 ||
        bytes.size() < at + static_cast<size_t>(width * height))
        return -1;
    const auto first = bytes.begin() + static_cast<long>(at);
    const long light = std::count_if(first, first + width * height,
                                     [](char pixel) { return static_cast<unsigned char>(pixel) > 128; });
    return static_cast<double>(light) / static_cast<double>(width * height);
}

// The pixels of a binary grey map (P5, 8 bits) with its width and height; empty when it is none.
std::string GreyMapPixels(const std::string& bytes, long& width, long& height) {
    std::istringstream header(bytes);
    std::string magic;
    long levels = 0;
    header >> magic >> width >> height >> levels;
    if (magic != "P5" || width <= 0 || height <= 0 || levels != 255)
        return {};
    // Reading the last number stops right behind it, and the 1 steps over the single blank that
    // ends the header. With "P5", "826 7016" and "255" on three lines, tellg gives 15 and the
    // pixels start at byte 16.
    const auto start = static_cast<size_t>(header.tellg()) + 1;
    if (bytes.size() < start + static_cast<size_t>(width * height))
        return {};
    return bytes.substr(start, static_cast<size_t>(width * height));
}

// The widths of the runs of neighbouring columns that hold a dark run at least `minRun` tall.
std::vector<int> TallLineWidths(const std::string& pixels, long width, long height, long minRun) {
    // Widths are listed from left to right. If columns 3, 4 and 5 and then column 9 hold a tall
    // enough run, the result is 3 and 1.
    std::vector<int> widths;
    int current = 0;
    for (long x = 0; x < width; ++x) {
        long run = 0, longest = 0;
        for (long y = 0; y < height; ++y) {
            // Pixels are stored row by row, hence y * width + x. A pixel of 200 or more breaks the
            // run, so separate short strokes in one column do not add up to a tall line.
            run = static_cast<unsigned char>(pixels[static_cast<size_t>(y * width + x)]) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= minRun) {
            ++current;
        } else if (current > 0) {
            widths.push_back(current);
            current = 0;
        }
    }
    // A line that reaches the last column has no lighter column after it to close it.
    if (current > 0)
        widths.push_back(current);
    return widths;
}

} // namespace

bool EdgeLineWidths(const std::string& pdf, double minHeightMm, int& left, int& right, std::string& problem) {
    constexpr int kDpi = 600;
    // A4 at 600 dpi; a strip a sixth of the page wide at each side.
    constexpr long kPageWidth = 4961, kStrip = kPageWidth / 6;
    left = right = 0;
    TempFolder folder;
    for (const bool leftSide : {true, false}) {
        const std::string out = folder / (leftSide ? "left" : "right");
        // Only the first page is drawn, and only the strip, which keeps the picture small at this
        // resolution. With -singlefile the output name gets .pgm but no page number.
        const ProgramResult drawn =
            RunProgram({"pdftoppm", "-gray", "-singlefile", "-f", "1", "-l", "1", "-r", std::to_string(kDpi),
                        "-x", std::to_string(leftSide ? 0 : kPageWidth - kStrip), "-y", "0", "-W",
                        std::to_string(kStrip), "-H", "7016", pdf, out});
        if (drawn.exitCode != 0) {
            problem = "pdftoppm " + pdf + ": " + drawn.output;
            return false;
        }
        long width = 0, height = 0;
        const std::string pixels = GreyMapPixels(ReadWholeFile(out + ".pgm"), width, height);
        if (pixels.empty()) {
            problem = out + ".pgm is no grey map";
            return false;
        }
        // Millimetres become pixels through inches: 10 mm is 10 / 25.4 * 600, cut to 236 pixels.
        const std::vector<int> widths =
            TallLineWidths(pixels, width, height, static_cast<long>(minHeightMm / 25.4 * kDpi));
        // The outermost line is the first one found in the left strip but the last one in the
        // right strip. A strip without a line leaves its 0.
        if (!widths.empty())
            (leftSide ? left : right) = leftSide ? widths.front() : widths.back();
    }
    return true;
}

std::vector<double> LightShareOfPages(const std::string& pdf, std::string& problem) {
    std::vector<double> shares;
    TempFolder folder;
    const ProgramResult drawn = RunProgram({"pdftoppm", "-gray", "-r", "20", pdf, folder / "page"});
    if (drawn.exitCode != 0) {
        problem = "pdftoppm " + pdf + ": " + drawn.output;
        return shares;
    }
    // pdftoppm numbers the pages with as many digits as the last one needs, so names sort in order.
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".pgm")
            pages.push_back(entry.path().string());
    std::sort(pages.begin(), pages.end());
    for (const std::string& page : pages) {
        const double share = LightShareOfGreyMap(ReadWholeFile(page));
        // One unreadable page discards the shares already measured, so a caller never takes part
        // of the pages for the whole file.
        if (share < 0) {
            problem = page + " is no grey map";
            return {};
        }
        shares.push_back(share);
    }
    if (shares.empty())
        problem = pdf + " has no page";
    return shares;
}

std::vector<PdfPicture> PicturesOfPages(const std::string& pdf, std::string& problem) {
    const ProgramResult listed = RunProgram({"pdfimages", "-list", pdf});
    if (listed.exitCode != 0) {
        problem = "pdfimages " + pdf + ": " + listed.output;
        return {};
    }
    // Below two heading lines, a row a picture: page, number, type, width, height, ...
    std::vector<PdfPicture> pictures;
    std::istringstream rows(listed.output);
    std::string row;
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        PdfPicture picture;
        int number = 0;
        std::string type;
        // The heading lines drop out by themselves, because their first word does not read as a
        // number. A soft mask has a row of its own and is left out by its type.
        if (fields >> picture.page >> number >> type >> picture.width >> picture.height && type != "smask")
            pictures.push_back(picture);
    }
    return pictures;
}

std::string TextOfPages(const std::string& pdf, std::string& problem) {
    // The final "-" sends the text to standard output, where RunProgram collects it.
    const ProgramResult text = RunProgram({"pdftotext", "-enc", "UTF-8", pdf, "-"});
    if (text.exitCode != 0) {
        problem = "pdftotext " + pdf + ": " + text.output;
        return {};
    }
    return text.output;
}

::testing::AssertionResult PagesMostlyLight(const std::string& pdf, double share) {
    std::string problem;
    const std::vector<double> shares = LightShareOfPages(pdf, problem);
    // Each path that returns no shares has set problem, so the failure carries a reason.
    if (shares.empty())
        return ::testing::AssertionFailure() << problem;
    std::ostringstream dark;
    // A share equal to the limit fails too: with 0.9, a page at exactly 0.9 is reported.
    // Percentages are cut, not rounded, so 0.899 shows as 89%.
    for (size_t page = 0; page < shares.size(); ++page)
        if (shares[page] <= share)
            dark << " page " << page + 1 << " is " << static_cast<int>(shares[page] * 100) << "% light;";
    if (!dark.str().empty())
        return ::testing::AssertionFailure()
               << pdf << ":" << dark.str() << " more than " << static_cast<int>(share * 100) << "% wanted";
    return ::testing::AssertionSuccess();
}

} // namespace vqtest
