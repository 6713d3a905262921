/*
 * Builds the printer list from two lpstat runs, each with its own time limit: the first supplies
 * the names, and the second only changes their order.
 */
#include "Platform/Win/Printers.h"

#include "Platform/Win/Process.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// A dead print server must not hold up a window that lists printers.
constexpr DWORD kLpstatTimeLimitMs = 5000;

std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

} // namespace

std::vector<CString> CupsPrinters() {
    std::string listing;
    if (!RunProgramForOutput("lpstat", {"-e"}, kLpstatTimeLimitMs, listing).Succeeded())
        return {};
    std::vector<CString> printers;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::string name = Trimmed(line);
        // Blank lines and repeated names are dropped; the first occurrence keeps its place.
        if (!name.empty() && std::find(printers.begin(), printers.end(), CString(name)) == printers.end())
            printers.emplace_back(name);
    }
    // "system default destination: NAME", or "no system default destination".
    std::string answer;
    // If this run fails, the list is still returned in lpstat's order.
    if (RunProgramForOutput("lpstat", {"-d"}, kLpstatTimeLimitMs, answer).Succeeded()) {
        size_t colon = answer.find(':');
        std::string name = colon == std::string::npos ? std::string() : Trimmed(answer.substr(colon + 1));
        // Trimmed leaves line feeds in place, so " Office\n" arrives here as "Office\n" and is cut
        // to "Office".
        if (size_t end = name.find('\n'); end != std::string::npos)
            name = Trimmed(name.substr(0, end));
        auto found = std::find(printers.begin(), printers.end(), CString(name));
        // Moves the default to the front and keeps the others in order: A, B, C with default C
        // becomes C, A, B. A default that is not listed changes nothing.
        if (!name.empty() && found != printers.end())
            std::rotate(printers.begin(), found, found + 1);
    }
    return printers;
}
