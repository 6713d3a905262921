#pragma once
// Which controls of the order-list window's filter panel are shown and enabled. While advanced
// filtering is on, the value boxes follow the chosen filter field's type and criterion; the
// stored-filter controls follow whether stored filters are in use.
#include <optional>
#include <vector>

namespace OrderListFilterPanel {

// The panel's control ids.
enum Control : int {
    kTextValue = 1047,
    kDateFrom = 1063,
    kDateTo = 1064,
    kSecondDateTo = 1068,
    kSecondDateFrom = 1069,
    kNumberFrom = 1071,
    kNumberTo = 1072,
    kStoredFilterList = 1081,
    kHighlightFilter = 1194,
    kDateChoice = 1195,
    kShopFilter = 1196,
    kHighlightColours = 1207,
    kDateRanges = 1208,
    kUseStoredFilters = 1391,
    kExportSettings = 1807,
    kSaveFilter = 1808,
    kAmendFilter = 1809,
    kRemoveFilter = 1810,
};

// The most filters that can be stored.
inline constexpr long kMaxStoredFilters = 25;
// The feature bit of the highlight colours button.
inline constexpr long kHighlightColoursFeature = 0x4000;

struct Inputs {
    bool bAdvancedFiltering = false;
    bool bUseStoredFilters = false;
    long nStoredFilterCount = 0;
    long nFeaturesAvailable = 0;
    // The chosen filter field's type (0 when none is chosen) and its criterion's code (-1 none).
    long nFilterType = 0;
    long nCriterion = -1;
    // The date choice list's code (0 "Ignore"); it shares the first pair of date boxes.
    long nDateChoice = 0;
};

// What to do with one control; a state left empty is not changed.
struct ControlState {
    int nId = 0;
    std::optional<bool> Shown;
    std::optional<bool> Enabled;
};

// Stored filters are in use while their box is ticked, advanced filtering is off and at least one
// is stored: a ticked box with none stored would otherwise lock the list filters with nothing to
// untick it from.
bool StoredFiltersInUse(const Inputs& inputs);

std::vector<ControlState> Decide(const Inputs& inputs);

} // namespace OrderListFilterPanel
