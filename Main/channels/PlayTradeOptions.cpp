/*
 * Loads and saves one settings number's options in the registry; Load and Save build their value
 * names alike, so what one writes the other finds.
 */
#include "Main/channels/PlayTradeOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/ChannelFileImport.h"

namespace {
// The reading and the writing must build the stored name from this with the same arguments, or a
// saved flag would not be read back.
constexpr const char* kConvertName = "PlayTradeConvertToGBP";
} // namespace

VatSplitNames PlayTradeSettings::VatNames() {
    return VatSplitNames::OfPrefix("Playtrade");
}

PlayTradeSettings PlayTradeSettings::Load(long settingsNumber) {
    PlayTradeSettings s;
    s.convertToGbp = LoadConvertToGbp(settingsNumber);
    s.vatSplit = VatSplitSettings::Load(VatNames(), settingsNumber);
    return s;
}

bool PlayTradeSettings::LoadConvertToGbp(long settingsNumber) {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD",
                                   AppendIndexIfAbove(kConvertName, settingsNumber, 0), false);
}

void PlayTradeSettings::Save(long settingsNumber) const {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\FNKD",
                             AppendIndexIfAbove(kConvertName, settingsNumber, 0), convertToGbp);
    vatSplit.Save(VatNames(), settingsNumber);
    MarkChannelSettingsUpgraded(kChannel);
}
