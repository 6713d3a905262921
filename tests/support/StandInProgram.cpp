/*
 * Writes shell scripts that log their own runs and reads those logs back. Script and reader share
 * one plain text format, a mark line and then one line for each argument, so a change to one needs
 * the same change in the other.
 */
#include "support/StandInProgram.h"

#include "support/Sandbox.h"
#include "support/Waiting.h"

#include <filesystem>
#include <fstream>

namespace vqtest {

namespace {

// Arguments are written one a line; a line of its own marks the start of a run.
const char kRunMark[] = "@@run";

} // namespace

void WriteStandInProgram(const std::string& folder, const std::string& name, int exitCode,
                         const std::string& extraLines) {
    std::filesystem::create_directories(folder);
    std::string runs = folder + "/" + name + ".runs";
    // The run is logged before the extra lines, so it counts even if they exit early. Called with
    // -d and "my printer", the script appends @@run, -d and my printer; the quoted "$@" keeps the
    // space inside one argument.
    std::string script = "#!/bin/sh\n"
                         "printf '%s\\n' '" +
                         std::string(kRunMark) + "' >> '" + runs + "'\n" +
                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + runs + "'; done\n" + extraLines +
                         "\nexit " + std::to_string(exitCode) + "\n";
    WriteWholeFile(folder + "/" + name, script);
    std::filesystem::permissions(folder + "/" + name, std::filesystem::perms::owner_all);
}

std::vector<std::vector<std::string>> StandInRuns(const std::string& folder, const std::string& name) {
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(folder + "/" + name + ".runs");
    std::string line;
    while (std::getline(in, line)) {
        // A mark opens a new run, so a run without arguments is an empty list; lines before the
        // first mark are dropped.
        if (line == kRunMark)
            runs.emplace_back();
        else if (!runs.empty())
            runs.back().push_back(line);
    }
    return runs;
}

std::vector<std::vector<std::string>> WaitForStandInRuns(const std::string& folder, const std::string& name,
                                                         size_t count, int seconds) {
    std::vector<std::vector<std::string>> runs;
    WaitFor(
        [&] {
            // Each try reads the whole log again, so after a timeout runs holds what the last try
            // found.
            runs = StandInRuns(folder, name);
            return runs.size() >= count;
        },
        std::chrono::seconds(seconds), std::chrono::milliseconds(100));
    return runs;
}

} // namespace vqtest
