/*
 * Turns the program's arguments into a MainProgramStartOptions and, as a second step, copies such
 * options into the globals that the order window's batch start reads. Reading is driven by one
 * table of switches, which also supplies the list of names, so a switch added to the table is
 * accepted and listed together; the usage text is separate and must be edited by hand. Reading
 * touches no global: the caller checks the result first and applies the options later. Applying
 * default options clears an earlier batch.
 */
#include "MainProgram/MainProgramCommandLine.h"

#include "Common/Sites/Sites.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/SwitchCommandLineInfo.h"

#include <string>

namespace {

enum class Takes { Nothing, Value, OptionalValue };

// The flag is a pointer to the option member that the switch turns on. It is null for "S", whose
// presence shows in strSite alone.
struct Switch {
    const char* name;
    Takes takes;
    bool MainProgramStartOptions::*flag;
};

const Switch kSwitches[] = {
    {"S", Takes::Value, nullptr},
    {"B", Takes::Nothing, &MainProgramStartOptions::bBatch},
    {"E", Takes::Nothing, &MainProgramStartOptions::bExport},
    {"M", Takes::OptionalValue, &MainProgramStartOptions::bEmail},
    {"N", Takes::Nothing, &MainProgramStartOptions::bEmailWhenNoOrders},
    {"I", Takes::Nothing, &MainProgramStartOptions::bPrintInvoices},
    {"D", Takes::Nothing, &MainProgramStartOptions::bShip},
    {"X", Takes::Nothing, &MainProgramStartOptions::bExit},
    {"C", Takes::Nothing, &MainProgramStartOptions::bCompactAtStart},
};

const Switch* FindSwitch(const CString& name) {
    for (const Switch& entry : kSwitches)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

const char* MainProgramUsage() {
    return "Usage: VQ_FNKD [-S site] [-B] [-E] [-M [template]] [-N] [-I] [-D] [-X] [-C]\n"
           "  -S site      open the window on this site instead of the one used last\n"
           "  -B           batch start: tick every order the window's filters list\n"
           "  -E           batch: export the ticked orders with the current view\n"
           "  -M [name]    batch: e-mail the customers with this template (or the chosen one)\n"
           "  -N           batch: e-mail only when no orders were found (with -M)\n"
           "  -I           batch: print the invoices of the ticked orders\n"
           "  -D           batch: mark the ticked orders shipped\n"
           "  -X           batch: close the window when done\n"
           "  -C           compact and repair the site database before the window opens\n"
           "Each batch step switch implies -B.\n";
}

std::vector<CString> MainProgramSwitchNames() {
    std::vector<CString> names;
    for (const Switch& entry : kSwitches)
        names.emplace_back(entry.name);
    return names;
}

bool ReadMainProgramCommandLine(const std::vector<CString>& arguments, MainProgramStartOptions& options,
                                CString& error) {
    // Starts from defaults, so nothing of an earlier read survives. After a refusal the options
    // may be partly filled and should not be applied.
    options = MainProgramStartOptions();
    CSwitchCommandLineInfo info;
    info.ParseArguments(arguments);
    if (!info.GetStrayArguments().empty()) {
        error.Format("\"%s\" belongs to no switch.", info.GetStrayArguments().front().GetString());
        return false;
    }
    for (const CString& name : info.GetSwitchNames()) {
        const Switch* entry = FindSwitch(name);
        if (!entry) {
            error.Format("\"-%s\" is not a switch of this program.", name.GetString());
            return false;
        }
        CString value;
        info.GetSwitch(name, value);
        // Asked separately because an empty text alone would not tell "-M" without a template from
        // a switch that was given a value.
        const bool valued = info.HasValue(name);
        if (entry->takes == Takes::Nothing && valued) {
            error.Format("-%s takes no value (\"%s\").", entry->name, value.GetString());
            return false;
        }
        if (entry->takes == Takes::Value && !valued) {
            error.Format("-%s needs a value.", entry->name);
            return false;
        }
        if (entry->flag)
            options.*(entry->flag) = true;
        // The two switches with a value store it here, since the table can express no more than a
        // bool.
        if (name == "S") {
            if (!IsSafeSiteName(value)) {
                error.Format("\"%s\" is not a site name.", value.GetString());
                return false;
            }
            options.strSite = value;
        } else if (name == "M" && valued) {
            options.strEmailTemplate = value;
        }
    }
    // Waits until the loop has ended, because -N may be reported before -M.
    if (options.bEmailWhenNoOrders && !options.bEmail) {
        error = "-N e-mails only when no orders were found, so it needs -M.";
        return false;
    }
    // "-E -X" therefore gives a batch start without -B. bCompactAtStart is left out, so -C alone
    // opens an ordinary window, and -N needs no mention because the check above has already made
    // sure of bEmail.
    options.bBatch = options.bBatch || options.bExport || options.bEmail || options.bPrintInvoices ||
                     options.bShip || options.bExit;
    return true;
}

// Each step is combined with bBatch, so options filled in by code with bExport set but bBatch
// clear start no export. Compacting does not depend on a batch. Every global is assigned on each
// call, which is what lets default options switch everything off.
void ApplyMainProgramStartOptions(const MainProgramStartOptions& options) {
    g_bBatchCommand = options.bBatch;
    g_bBatchExport = options.bBatch && options.bExport;
    // The export asks nothing in this program, so no switch sets its option flag.
    g_bBatchExportOption = false;
    g_bBatchEmail = options.bBatch && options.bEmail;
    g_sBatchEmailTemplate = options.bBatch ? options.strEmailTemplate : CString();
    g_bBatchPrintInvoices = options.bBatch && options.bPrintInvoices;
    g_bBatchShip = options.bBatch && options.bShip;
    g_bBatchEmailWhenNoOrders = options.bBatch && options.bEmailWhenNoOrders;
    g_bBatchExit = options.bBatch && options.bExit;
    g_bCompactAtStart = options.bCompactAtStart;
}
