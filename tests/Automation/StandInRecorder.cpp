// A program the scheduler starts in tests: it appends its arguments, one a line after a line
// "@@run", to "<its own path>.runs", the format vqtest::StandInRuns reads. Given "--hold" it then
// stays until "<its own path>.release" exists (at most a minute), so a test can end a run while
// it is still going.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    bool hold = false;
    {
        std::ofstream runs(self + ".runs", std::ios::app);
        runs << "@@run\n";
        for (int i = 1; i < argc; ++i) {
            runs << argv[i] << "\n";
            hold = hold || std::string(argv[i]) == "--hold";
        }
    }
    if (hold) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(self + ".release") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
