/*
 * Moves the order processor's settings between memory and the settings store. The mappings are
 * kept flat: each field is a value of its own, its name ending in the mapping's index, and
 * "NumMappings" says how many sets to read. Load and Save must therefore agree on every name and
 * type. Column widths and the last site are not members: static functions read them, and write the
 * widths, directly in the store.
 */
#include "OrderProcessor/OrderProcessorSettings.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"

#include <algorithm>

namespace {

// Builds the name of one mapping's value: "MappingName" and 3 give "MappingName3". Indexes start
// at 0 and are not padded.
CString Numbered(const char* name, long number) {
    CString text;
    text.Format("%s%ld", name, number);
    return text;
}

} // namespace

void COrderProcessorSettings::Load() {
    CRegistryKey key;
    const int id = RegKeyOrderProcessing;
    UpdateInterval = key.ReadLong(id, kSubkey, "UpdateInterval", kDefaultUpdateInterval);
    SchedulerOn = key.ReadBool(id, kSubkey, "SchedulerOn", false);
    PlaySound = key.ReadBool(id, kSubkey, "PlaySound", false);
    Sound = key.ReadString(id, kSubkey, "Sound", "");
    Website = key.ReadString(id, kSubkey, "Website", kDefaultWebsite);
    Website2 = key.ReadString(id, kSubkey, "Website2", "");
    long count = key.ReadLong(id, kSubkey, "NumMappings", 0);
    // A stored 620 is logged and cut to 500, which also bounds the allocation and the loop below.
    if (count > kMaxMappings) {
        CString line;
        line.Format("%ld mappings are stored: only the first %d are read", count, kMaxMappings);
        g_Log.AddLine(line);
        count = kMaxMappings;
    }
    // A negative count would turn into a huge size in the cast below; -5 becomes 0 and no mapping
    // is read.
    count = std::max(count, 0L);

    // Replaces whatever was loaded before, so a second Load does not append, and gives the loop
    // elements to fill by index.
    Mappings.assign(static_cast<size_t>(count), MappingRecord());
    for (long n = 0; n < count; ++n) {
        MappingRecord& mapping = Mappings[static_cast<size_t>(n)];
        mapping.Name = key.ReadString(id, kSubkey, Numbered("MappingName", n), "");
        mapping.TestType = static_cast<int>(key.ReadLong(id, kSubkey, Numbered("MappingTest", n), 0));
        mapping.DeliveryCheck = key.ReadBool(id, kSubkey, Numbered("MappingDeliveryCheck", n), false);
        // A mapping stored without this value gets its memo notes, and likewise StoreDelivery
        // below, while the delivery check itself is off unless stored as on.
        mapping.Memo = key.ReadBool(id, kSubkey, Numbered("MappingMemo", n), true);
        mapping.StoreDelivery = key.ReadBool(id, kSubkey, Numbered("MappingStoreDelivery", n), true);
        mapping.TestValue = key.ReadString(id, kSubkey, Numbered("MappingValue", n), "");
        mapping.DeliveredAction =
            static_cast<int>(key.ReadLong(id, kSubkey, Numbered("MappingDelAction", n), 0));
        mapping.DeliveredValue = key.ReadString(id, kSubkey, Numbered("MappingDelActionValue", n), "");
        mapping.NotDeliveredAction =
            static_cast<int>(key.ReadLong(id, kSubkey, Numbered("MappingNonDelAction", n), 0));
        mapping.NotDeliveredValue = key.ReadString(id, kSubkey, Numbered("MappingNonDelActionValue", n), "");
    }
}

// Writes the names that Load reads; a field added to one needs the same name and type in the
// other.
void COrderProcessorSettings::Save() const {
    CRegistryKey key;
    const int id = RegKeyOrderProcessing;
    key.WriteLong(id, kSubkey, "UpdateInterval", UpdateInterval);
    key.WriteBool(id, kSubkey, "SchedulerOn", SchedulerOn);
    key.WriteBool(id, kSubkey, "PlaySound", PlaySound);
    key.WriteString(id, kSubkey, "Sound", Sound);
    key.WriteString(id, kSubkey, "Website", Website);
    key.WriteString(id, kSubkey, "Website2", Website2);
    key.WriteLong(id, kSubkey, "Upgrade1", 1);
    // The same limit as in Load, so the count written at the end is one that Load accepts without
    // cutting.
    const long count = std::min(static_cast<long>(Mappings.size()), static_cast<long>(kMaxMappings));
    for (long n = 0; n < count; ++n) {
        const MappingRecord& mapping = Mappings[static_cast<size_t>(n)];
        key.WriteString(id, kSubkey, Numbered("MappingName", n), mapping.Name);
        key.WriteLong(id, kSubkey, Numbered("MappingTest", n), mapping.TestType);
        key.WriteBool(id, kSubkey, Numbered("MappingDeliveryCheck", n), mapping.DeliveryCheck);
        key.WriteBool(id, kSubkey, Numbered("MappingMemo", n), mapping.Memo);
        key.WriteBool(id, kSubkey, Numbered("MappingStoreDelivery", n), mapping.StoreDelivery);
        key.WriteString(id, kSubkey, Numbered("MappingValue", n), mapping.TestValue);
        key.WriteLong(id, kSubkey, Numbered("MappingDelAction", n), mapping.DeliveredAction);
        key.WriteString(id, kSubkey, Numbered("MappingDelActionValue", n), mapping.DeliveredValue);
        key.WriteLong(id, kSubkey, Numbered("MappingNonDelAction", n), mapping.NotDeliveredAction);
        key.WriteString(id, kSubkey, Numbered("MappingNonDelActionValue", n), mapping.NotDeliveredValue);
    }
    // Last: a reader never finds a count of mappings not yet written.
    key.WriteLong(id, kSubkey, "NumMappings", count);
}

// The stored name, or the default one, is only a proposal; ChooseStartSite has the last word.
CString COrderProcessorSettings::ReadLastSite() {
    // A new home over another person's sites has no "Last Site": open one that is there.
    return ChooseStartSite(
        CRegistryKey().ReadString(RegKeyOrderProcessing, CString(), "Last Site", kDefaultSite));
}

int COrderProcessorSettings::ReadColumnWidth(int column) {
    // A column outside 0 to 3 gets the default 0 instead of a read past the array.
    const long def = column >= 0 && column < kColumnCount ? kDefaultColumnWidths[column] : 0;
    CString name;
    name.Format("ColWidth%d", column);
    return static_cast<int>(CRegistryKey().ReadLong(RegKeyOrderProcessing, kSubkey, name, def));
}

// Takes effect in the store at once, without Save. The value name must stay the one
// ReadColumnWidth builds, such as "ColWidth2" for column 2.
void COrderProcessorSettings::WriteColumnWidth(int column, int width) {
    CString name;
    name.Format("ColWidth%d", column);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kSubkey, name, width);
}
