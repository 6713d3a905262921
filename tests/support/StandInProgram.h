#pragma once
// Stand-in programs for tests: small shell scripts put on PATH in place of a program that cannot
// run here (a printer spooler) or whose failure a test needs, recording every run's arguments.
#include <string>
#include <vector>

namespace vqtest {

// Writes the executable script folder/name. Each run appends its arguments to folder/name.runs,
// runs the extra shell lines (they see the arguments as "$@") and exits with the exit code.
void WriteStandInProgram(const std::string& folder, const std::string& name, int exitCode,
                         const std::string& extraLines = "");

// The arguments of each run of the stand-in, in order; empty when it never ran.
std::vector<std::vector<std::string>> StandInRuns(const std::string& folder, const std::string& name);

// StandInRuns once the stand-in has run at least `count` times, or as it is after `seconds` (a
// program that starts it runs on its own).
std::vector<std::vector<std::string>> WaitForStandInRuns(const std::string& folder, const std::string& name,
                                                         size_t count, int seconds = 60);

} // namespace vqtest
