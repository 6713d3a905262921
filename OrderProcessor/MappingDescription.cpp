#include "OrderProcessor/MappingDescription.h"

#include "OrderProcessor/RuleCatalogue.h"

namespace {

CString NameOf(const CatalogueEntry* entry) {
    return entry ? entry->Name : CString();
}

CString DescribeAction(const CatalogueEntry* action, const CString& value) {
    return NameOf(action) + " " + value;
}

} // namespace

CString DescribeMappingRule(const MappingRecord& mapping, const CRuleCatalogue& catalogue) {
    const CatalogueEntry* rule = catalogue.Rule(mapping.TestType);
    CString text;
    if (mapping.DeliveryCheck) {
        text = "Delivered";
        if (!rule || rule->Type != kCatalogueNoValue)
            text += " and ";
    }
    return text + NameOf(rule) + mapping.TestValue;
}

CString DescribeFoundAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue) {
    return DescribeAction(catalogue.Action(mapping.DeliveredAction), mapping.DeliveredValue);
}

CString DescribeNotDeliveredAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue) {
    if (!mapping.DeliveryCheck)
        return CString();
    return DescribeAction(catalogue.Action(mapping.NotDeliveredAction), mapping.NotDeliveredValue);
}
