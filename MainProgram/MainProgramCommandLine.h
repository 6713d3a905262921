#pragma once
// The main program's command line: the site to open and the batch start a scheduled task asks for
// (README "VQ_FNKD's command line"). Switches in the order processor's form, "-X" or "/X" with a
// value as the next argument; anything the program does not know is refused, never passed over.
#include "Platform/Afx/String.h"

#include <vector>

struct MainProgramStartOptions {
    // -S site: the site the window opens on in place of the one used last.
    CString strSite;
    // -B, or any of the batch steps below: the window runs the batch start over its list.
    bool bBatch = false;
    bool bExport = false;            // -E
    bool bEmail = false;             // -M [template name]
    CString strEmailTemplate;        // empty: the template the window has chosen
    bool bEmailWhenNoOrders = false; // -N, with -M
    bool bPrintInvoices = false;     // -I
    bool bShip = false;              // -D
    bool bExit = false;              // -X
    // -C: the site database compacted and repaired before the window reads it.
    bool bCompactAtStart = false;
};

// The switches, one a line, as the usage text and the README list them.
const char* MainProgramUsage();

// The names of the switches the parser knows ("S", "B", ...), so the help page can be held to them.
std::vector<CString> MainProgramSwitchNames();

// Reads the arguments after the program's name. False, with `error` saying why, for a switch it
// does not know, a value where the switch takes none or none where it needs one, an argument that
// belongs to no switch, or -N without -M.
bool ReadMainProgramCommandLine(const std::vector<CString>& arguments, MainProgramStartOptions& options,
                                CString& error);

// Sets the window's batch values and the compact-at-start flag from the options; all off without a
// batch start.
void ApplyMainProgramStartOptions(const MainProgramStartOptions& options);
