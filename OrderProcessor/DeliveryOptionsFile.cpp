/*
 * Saves a set of mappings and the two courier addresses as an INI file, reads such a file back,
 * and remembers the last file name in the order processor's settings. Writing goes to a part file
 * that takes the target's place only after the batch is committed. Reading checks the head section
 * first, fills a local set and hands it over at the end. WriteMapping and ReadMapping must agree
 * on the key names.
 */
#include "OrderProcessor/DeliveryOptionsFile.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "OrderProcessor/OrderProcessorSettings.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kHeadSection = "DespatchDetails";
constexpr const char* kFileNameValue = "ImportExportDelOptions";

// Numbers start at 1: the mapping at index 0 goes to "Option1", the one at index 499 to
// "Option500".
CString OptionSection(long number) {
    CString section;
    section.Format("Option%ld", number);
    return section;
}

// Ten keys per mapping. A key added here needs its counterpart in ReadMapping, or its value is
// lost on import.
void WriteMapping(CPrivateProfile& file, const CString& section, const MappingRecord& mapping) {
    file.WriteString(section, "Name", mapping.Name);
    file.WriteInt(section, "TestType", mapping.TestType);
    file.WriteBool(section, "DeliveryCheck", mapping.DeliveryCheck);
    file.WriteBool(section, "Memo", mapping.Memo);
    file.WriteBool(section, "StoreDelivery", mapping.StoreDelivery);
    file.WriteString(section, "TestValue", mapping.TestValue);
    file.WriteInt(section, "DeliveredAction", mapping.DeliveredAction);
    file.WriteString(section, "DeliveredValue", mapping.DeliveredValue);
    file.WriteInt(section, "NotDeliveredAction", mapping.NotDeliveredAction);
    file.WriteString(section, "NotDeliveredValue", mapping.NotDeliveredValue);
}

// Every key on its own, with the file's defaults: flags off when missing, not the registry's "on".
MappingRecord ReadMapping(CPrivateProfile& file, const CString& section) {
    MappingRecord mapping;
    file.GetString(section, "Name", mapping.Name, "");
    file.GetInt(section, "TestType", mapping.TestType, 0);
    file.GetBool(section, "DeliveryCheck", mapping.DeliveryCheck, false);
    file.GetBool(section, "Memo", mapping.Memo, false);
    file.GetBool(section, "StoreDelivery", mapping.StoreDelivery, false);
    file.GetString(section, "TestValue", mapping.TestValue, "");
    file.GetInt(section, "DeliveredAction", mapping.DeliveredAction, 0);
    file.GetString(section, "DeliveredValue", mapping.DeliveredValue, "");
    file.GetInt(section, "NotDeliveredAction", mapping.NotDeliveredAction, 0);
    file.GetString(section, "NotDeliveredValue", mapping.NotDeliveredValue, "");
    return mapping;
}

} // namespace

bool WriteDeliveryOptionsFile(const CString& path, const DeliveryOptions& options) {
    const CString target = ToSystemPath(path);
    CString partPath;
    int fd = OpenPartFile(target, partPath);
    if (fd < 0)
        return false;
    // The profile writes replace the part by renaming, so the part is reopened before it is kept.
    close(fd);
    bool ok = false;
    {
        // One rewrite of the part for the whole file; a rewrite per key costs minutes for 500 mappings.
        CPrivateProfile file(partPath, false, false);
        file.BeginWriteBatch();
        ok = file.WriteInt(kHeadSection, "Version", kDeliveryOptionsVersion);
        for (size_t i = 0; ok && i < options.Mappings.size(); ++i)
            WriteMapping(file, OptionSection(static_cast<long>(i + 1)), options.Mappings[i]);
        // From here the call stands left of "&& ok", so it runs even after an earlier failure and
        // that failure is still kept.
        ok = file.WriteString(kHeadSection, "Website", options.Website) && ok;
        ok = file.WriteString(kHeadSection, "Website2", options.Website2) && ok;
        // The reader goes by this number and does not look for further sections.
        ok = file.WriteInt(kHeadSection, "NumOptions", static_cast<int>(options.Mappings.size())) && ok;
        // Runs even when ok is already false, so a failed write does not leave the batch open.
        ok = file.CommitWriteBatch() && ok;
    }
    if (!ok) {
        unlink(partPath);
        return false;
    }
    return CommitPartFile(open(partPath, O_RDONLY | O_CLOEXEC), partPath, target);
}

DeliveryOptionsRead ReadDeliveryOptionsFile(const CString& path, DeliveryOptions& options) {
    // Read once and answered from memory: a file of 500 mappings is 5000 values.
    CPrivateProfile file(path, false, false);
    file.ReadWholeFile();
    int version = 0;
    // The result of GetInt tells a missing key from a stored 0: without "Version" the file is
    // NotAnOptionsFile, while "Version=0" passes here and is Invalid below.
    if (!file.GetInt(kHeadSection, "Version", version, 0))
        return DeliveryOptionsRead::NotAnOptionsFile;
    // Only the lower end is checked, so a file of version 3 is read in the same way as one of
    // version 2.
    if (version < 1)
        return DeliveryOptionsRead::Invalid;
    int count = 0;
    if (!file.GetInt(kHeadSection, "NumOptions", count, 0))
        return DeliveryOptionsRead::NotAnOptionsFile;
    // More than the list holds is refused rather than cut: a cut import would silently lose rules.
    if (count < 0 || count > kMaxDeliveryOptions)
        return DeliveryOptionsRead::Invalid;

    // A local set, so the caller's options change in one move at the end and not mapping by
    // mapping.
    DeliveryOptions read;
    read.Mappings.reserve(static_cast<size_t>(count));
    // A count of 2 reads "Option1" and "Option2"; an "Option3" in the file is ignored.
    for (long n = 1; n <= count; ++n)
        read.Mappings.push_back(ReadMapping(file, OptionSection(n)));
    file.GetString(kHeadSection, "Website", read.Website, "");
    file.GetString(kHeadSection, "Website2", read.Website2, "");
    options = std::move(read);
    return DeliveryOptionsRead::Read;
}

CString ReadLastDeliveryOptionsFileName() {
    const char* home = std::getenv("HOME");
    // HOME may be unset, and a CString must not be built from getenv's null without this test; the
    // folder is then empty.
    CString def = JoinPath(home ? CString(home) : CString(), "DeliveryOptions.zvo", true);
    CRegistryKey key;
    // Key and value name must stay the same as in WriteLastDeliveryOptionsFileName, or the stored
    // name is not found and the default comes back.
    return key.ReadString(RegKeyOrderProcessing, COrderProcessorSettings::kSubkey, kFileNameValue, def);
}

void WriteLastDeliveryOptionsFileName(const CString& path) {
    CRegistryKey key;
    key.WriteString(RegKeyOrderProcessing, COrderProcessorSettings::kSubkey, kFileNameValue, path);
}
