/*
 * Offers the target sites and the ages for moving orders. The age functions share two parallel
 * tables, so a code and its text must stand at the same index, and the order of both is the order
 * of the choices.
 */
#include "Main/orders/MoveOrderChoices.h"

#include "Common/Helpers/FileHelpers.h"

namespace {
// A week, 10, 30, 60 and 90 days, 6 months, a year.
constexpr long kAgeCodes[kMoveAgeChoiceCount] = {32, 33, 34, 35, 36, 40, 41};
constexpr long kDefaultAgeCode = 35;
constexpr const char* kAgeTexts[kMoveAgeChoiceCount] = {"a week",  "10 days",  "30 days", "60 days",
                                                        "90 days", "6 months", "a year"};
} // namespace

bool ListMoveTargetSites(const CString& dataFolder, const CString& currentSite, const CString& target,
                         CStringArray& sites, int& selected) {
    sites.RemoveAll();
    selected = -1;
    CStringArray found;
    // The outputs are already reset, so a failure leaves no sites and -1.
    if (!FindFiles(JoinPath(dataFolder, "websites"), found, true, false))
        return false;
    for (int i = 0; i < found.GetSize(); ++i) {
        if (found[i] != currentSite)
            sites.Add(found[i]);
    }
    // Searches sites, not found, because leaving out the current site shifts the rows: with A, B,
    // C, current A and target C, the row is 1.
    for (int i = 0; i < sites.GetSize() && selected < 0; ++i) {
        if (sites[i] == target)
            selected = i;
    }
    if (selected < 0 && sites.GetSize() > 0)
        selected = 0;
    return true;
}

int MoveAgeChoiceFromCode(long code) {
    for (int i = 0; i < kMoveAgeChoiceCount; ++i) {
        if (kAgeCodes[i] == code)
            return i;
    }
    return 0;
}

long MoveAgeCodeFromChoice(int choice) {
    if (choice < 0 || choice >= kMoveAgeChoiceCount)
        return kDefaultAgeCode;
    return kAgeCodes[choice];
}

CString MoveAgeText(long code) {
    // The index is in range for every code: 40 gives 5, "6 months"; 99 gives 0, "a week".
    return kAgeTexts[MoveAgeChoiceFromCode(code)];
}
