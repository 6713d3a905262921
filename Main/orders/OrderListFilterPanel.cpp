#include "Main/orders/OrderListFilterPanel.h"

#include "Main/orders/OrderListCriteria.h"

namespace OrderListFilterPanel {
namespace {

constexpr long kDateFilterType = 2;

bool IsNumberType(long filterType) {
    return filterType == 3 || filterType == 15;
}

// The date codes that take a date from the boxes: the first box, and the second for a range.
bool TakesFirstDate(long code) {
    using namespace OrderListCriteria;
    return code == kDateOnOrBefore || code == kDateOnOrAfter || code == kDateOnOrBetween ||
           code == kDateEquals;
}

} // namespace

bool StoredFiltersInUse(const Inputs& inputs) {
    return inputs.bUseStoredFilters && !inputs.bAdvancedFiltering && inputs.nStoredFilterCount > 0;
}

std::vector<ControlState> Decide(const Inputs& in) {
    std::vector<ControlState> states;
    auto shown = [&states](int id, bool show) { states.push_back({id, show, std::nullopt}); };

    if (in.bAdvancedFiltering) {
        const bool date = in.nFilterType == kDateFilterType;
        const bool number = IsNumberType(in.nFilterType);
        // The date choice list bounds its choices with the same pair of boxes.
        const bool fieldFrom = date && TakesFirstDate(in.nCriterion);
        const bool choiceFrom = TakesFirstDate(in.nDateChoice);
        shown(kDateFrom, fieldFrom || choiceFrom);
        shown(kDateTo, (fieldFrom && in.nCriterion == OrderListCriteria::kDateOnOrBetween) ||
                           (choiceFrom && in.nDateChoice == OrderListCriteria::kDateOnOrBetween));
        // Nothing filters on the second pair.
        shown(kSecondDateFrom, false);
        shown(kSecondDateTo, false);
        shown(kNumberFrom, number);
        // By its code: "Between" is not the fifth entry of the number criteria.
        shown(kNumberTo, number && in.nCriterion == OrderListCriteria::kBetween);
        shown(kTextValue, !date && !number);
    } else {
        for (int id :
             {kDateFrom, kDateTo, kSecondDateFrom, kSecondDateTo, kNumberFrom, kNumberTo, kTextValue})
            shown(id, true);
    }
    shown(kHighlightFilter, true);
    shown(kHighlightColours, (in.nFeaturesAvailable & kHighlightColoursFeature) != 0);
    shown(kExportSettings, true);

    const bool inUse = StoredFiltersInUse(in);
    const bool anyStored = in.nStoredFilterCount > 0;
    states.push_back({kUseStoredFilters, std::nullopt, anyStored});
    states.push_back({kStoredFilterList, inUse, inUse});
    states.push_back({kSaveFilter, std::nullopt, !inUse && in.nStoredFilterCount < kMaxStoredFilters});
    states.push_back({kRemoveFilter, inUse, anyStored});
    states.push_back({kAmendFilter, inUse, std::nullopt});
    for (int id : {kHighlightFilter, kDateChoice, kShopFilter, kHighlightColours, kDateRanges})
        states.push_back({id, std::nullopt, !inUse});
    return states;
}

} // namespace OrderListFilterPanel
