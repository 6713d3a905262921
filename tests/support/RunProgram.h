#pragma once
// Starts a real program from a test (Debian's zip and unzip, for one) and waits for it.
#include <string>
#include <vector>

namespace vqtest {

struct ProgramResult {
    // The exit status; 128 + signal when a signal ended it, 127 when it could not be started.
    int exitCode = 127;
    // Standard output and standard error together, or why the program did not start.
    std::string output;
};

// args[0] is looked up on PATH; the arguments go to the program as they are, no shell between.
// An empty folder runs it in the current folder.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder = "");

} // namespace vqtest
