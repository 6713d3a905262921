/*
 * Keeps the X-Cart import choices and moves them between an XCartSettings and the registry.
 * Construction fills in the defaults, Load replaces them with what is stored for one settings
 * number, and Save writes the members back under the same value names, so a name changed in one of
 * the two must change in the other. OrderPrefix works on the members alone and does not touch the
 * registry.
 */
#include "Main/channels/XCartOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/VatSplitSettings.h"

namespace {

constexpr const char* kXCartSubkey = "\\FNKD";

CString XCartNumbered(const CString& name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

XCartSettings::XCartSettings() {
    for (int i = 0; i < kMappings; ++i) {
        fileNames[i].Format("orders%ld", static_cast<long>(i + 1));
        prefixes[i].Format("ORD%ld", static_cast<long>(i + 1));
    }
}

XCartSettings XCartSettings::Load(long settingsNumber) {
    CRegistryKey registry;
    // Starts from the constructor's defaults; the reads below pass each member's present value as
    // the fallback, so a value that is not stored keeps its default.
    XCartSettings s;
    auto text = [&](const CString& name, const CString& fallback) {
        return registry.ReadString(RegKeyOrderProcessing, kXCartSubkey, XCartNumbered(name, settingsNumber),
                                   fallback);
    };
    auto flag = [&](const char* name, bool fallback) {
        return registry.ReadBool(RegKeyOrderProcessing, kXCartSubkey, XCartNumbered(name, settingsNumber),
                                 fallback);
    };
    for (int i = 0; i < kMappings; ++i) {
        // The name is numbered twice, first with the entry's index from 0 and then with the
        // settings number; Save has to build it in the same order.
        s.fileNames[i] = text(AppendNumber("XCartOFilename", i), s.fileNames[i]);
        s.prefixes[i] = text(AppendNumber("XCartOPrefix", i), s.prefixes[i]);
    }
    s.useMapping = flag("XCartUseMapping", s.useMapping);
    s.notesAsShipping = flag("XCartNotesAsShipping", s.notesAsShipping);
    s.useGifts = flag("XCartUseGifts", s.useGifts);
    s.firstGiftColumn =
        registry.ReadLong(RegKeyOrderProcessing, kXCartSubkey,
                          XCartNumbered("XCartUseGiftsCustom", settingsNumber), s.firstGiftColumn);
    return s;
}

void XCartSettings::Save(long settingsNumber) const {
    CRegistryKey registry;
    auto text = [&](const CString& name, const CString& value) {
        registry.WriteString(RegKeyOrderProcessing, kXCartSubkey, XCartNumbered(name, settingsNumber), value);
    };
    auto flag = [&](const char* name, bool value) {
        registry.WriteBool(RegKeyOrderProcessing, kXCartSubkey, XCartNumbered(name, settingsNumber), value);
    };
    for (int i = 0; i < kMappings; ++i) {
        text(AppendNumber("XCartOFilename", i), fileNames[i]);
        text(AppendNumber("XCartOPrefix", i), prefixes[i]);
    }
    flag("XCartUseMapping", useMapping);
    flag("XCartNotesAsShipping", notesAsShipping);
    flag("XCartUseGifts", useGifts);
    registry.WriteLong(RegKeyOrderProcessing, kXCartSubkey,
                       XCartNumbered("XCartUseGiftsCustom", settingsNumber), firstGiftColumn);
    MarkChannelSettingsUpgraded(kChannel);
}

std::optional<CString> XCartSettings::OrderPrefix(const CString& fileName) const {
    if (!useMapping)
        return CString();
    CString name = fileName;
    name.MakeUpper();
    // Entries are tried in order and the first match wins, so a pattern that begins another one
    // takes its files if it stands earlier. With the defaults "Orders2_may.csv" becomes
    // "ORDERS2_MAY.CSV", fails "ORDERS1" and matches "ORDERS2", which gives "ORD2".
    for (int i = 0; i < kMappings; ++i) {
        CString pattern = fileNames[i];
        pattern.MakeUpper();
        // Left returns the whole name when the pattern is longer than it, so such a pattern cannot
        // match.
        if (name.Left(pattern.GetLength()) == pattern)
            return prefixes[i];
    }
    // Not the same as the empty text above: the caller can tell a file no entry covers from one
    // that needs no prefix.
    return std::nullopt;
}
