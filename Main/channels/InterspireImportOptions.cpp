/*
 * Loads and saves the VAT split settings under names with the prefix "Interspire", which the
 * importer reads too; saving also marks the channel's settings as upgraded.
 */
#include "Main/channels/InterspireImportOptions.h"

#include "Main/channels/ChannelFileImport.h"

VatSplitNames InterspireSettings::VatNames() {
    return VatSplitNames::OfPrefix("Interspire");
}

InterspireSettings InterspireSettings::Load(long settingsNumber) {
    InterspireSettings s;
    s.vatSplit = VatSplitSettings::Load(VatNames(), settingsNumber);
    return s;
}

void InterspireSettings::Save(long settingsNumber) const {
    vatSplit.Save(VatNames(), settingsNumber);
    MarkChannelSettingsUpgraded(kChannel);
}
