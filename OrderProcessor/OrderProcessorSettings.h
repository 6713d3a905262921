#pragma once
// The order processor's settings and mappings under "\FennickDelivery" of the order-processing
// key, and the site of interactive runs ("Last Site" of the key itself). Loaded once when the
// program starts and written back when the main window closes; a batch run never writes them.
#include "OrderProcessor/MappingRecord.h"

#include <vector>

class COrderProcessorSettings {
public:
    static constexpr int kMaxMappings = 500;
    static constexpr const char* kSubkey = "\\FennickDelivery";
    static constexpr long kDefaultUpdateInterval = 15;
    // None until the user names their courier's page: a made-up address would only be asked in
    // vain for every order.
    static constexpr const char* kDefaultWebsite = "";
    static constexpr const char* kDefaultSite = "Website1";
    // The Options window's four mapping columns.
    static constexpr int kColumnCount = 4;
    static constexpr int kDefaultColumnWidths[kColumnCount] = {150, 175, 175, 175};

    // Minutes between timed runs (the main window accepts 1 to 3600).
    long UpdateInterval = kDefaultUpdateInterval;
    bool SchedulerOn = false;
    bool PlaySound = false;
    CString Sound;
    CString Website = kDefaultWebsite;
    CString Website2;
    // In the order the run processes them; never more than kMaxMappings.
    std::vector<MappingRecord> Mappings;

    // Every value from the store, the defaults for those missing. A stored "NumMappings" above
    // kMaxMappings reads the first kMaxMappings with a log line; one below 0 reads none.
    void Load();
    // Every value, "Upgrade1" as 1 and "NumMappings" last. The values of mappings at and above the
    // count stay in the store unread.
    void Save() const;

    // "Last Site", the site of interactive runs.
    static CString ReadLastSite();
    static int ReadColumnWidth(int column);
    static void WriteColumnWidth(int column, int width);
};
