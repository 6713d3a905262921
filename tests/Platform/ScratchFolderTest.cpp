#include "Platform/Win/ScratchFolder.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::DeadProcess;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScratchFolderTest : public vqtest::SandboxTest {};

TEST_F(ScratchFolderTest, ItsNameCarriesItsOwnerAndItGoesWithTheObject) {
    std::string first;
    {
        CScratchFolder scratch("vq-print-", Temp().c_str());
        CScratchFolder second("vq-print-", Temp().c_str());
        ASSERT_TRUE(scratch.IsValid() && second.IsValid());
        first = scratch.Path().str();
        EXPECT_EQ(first.rfind(Temp() + "/vq-print." + std::to_string(getpid()) + ".", 0), 0u) << first;
        EXPECT_TRUE(first.ends_with(".vq-scratch")) << first;
        EXPECT_NE(second.Path(), scratch.Path());
        fs::create_directories(first + "/profile/tmp");
        vqtest::WriteWholeFile(first + "/profile/tmp/file", "x");
    }
    EXPECT_FALSE(fs::exists(first));
}

// What a killed run left goes; a folder of a program still running stays, and so does anything
// that is not a scratch folder of ours, whatever its name.
TEST_F(ScratchFolderTest, LeftoversOfDeadOwnersAreRemovedAndLivingOnesKept) {
    vqtest::HeldChild living(0);
    const std::string dead = std::to_string(DeadProcess());
    const std::string alive = std::to_string(living.Pid());
    const std::string self = std::to_string(getpid());
    const std::string tmp = Path("tmp");
    const std::string outside = Path("outside");
    fs::create_directories(outside);
    vqtest::WriteWholeFile(outside + "/keep", "x");

    const std::vector<std::string> leftovers = {
        "_dwd." + dead + ".0.vq-scratch",
        "vq-print." + dead + ".12.vq-scratch",
    };
    for (const std::string& name : leftovers) {
        fs::create_directories(tmp + "/" + name + "/profile/tmp/org.chromium.Chromium.abc");
        vqtest::WriteWholeFile(tmp + "/" + name + "/_dwdA1b2C3", "order file copy");
    }
    std::vector<std::string> kept = {
        "_dwd." + alive + ".0.vq-scratch", // its owner is still at work
        "_dwd." + self + ".1.vq-scratch",
        "_dwd." + dead + ".0",            // not a scratch folder of ours
        "_dwdX" + dead + ".0.vq-scratch", // no process id in the name
    };
    for (const std::string& name : kept)
        fs::create_directories(tmp + "/" + name + "/inner");
    // A file or a link under such a name is none of our folders, and a link is never followed.
    vqtest::WriteWholeFile(tmp + "/_dwd." + dead + ".2.vq-scratch", "a file");
    fs::create_directory_symlink(outside, tmp + "/_dwd." + dead + ".3.vq-scratch");
    kept.push_back("_dwd." + dead + ".2.vq-scratch");
    kept.push_back("_dwd." + dead + ".3.vq-scratch");
    std::sort(kept.begin(), kept.end());

    CScratchFolder::RemoveLeftovers(tmp.c_str());
    EXPECT_EQ(Names(tmp), kept);
    EXPECT_TRUE(fs::exists(outside + "/keep"));
    EXPECT_TRUE(fs::exists(tmp + "/_dwd." + alive + ".0.vq-scratch/inner"));
    living.Release();
}

} // namespace
