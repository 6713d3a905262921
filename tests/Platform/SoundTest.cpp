// PlaySoundA plays a file through the first sound player on PATH; stand-in players record what
// they were asked to play.
#include "Platform/Win/Sound.h"
#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class SoundTest : public vqtest::SandboxTest {
protected:
    std::string Bin() const { return Path("bin"); }
    std::string Wav() const { return Path("new order.wav"); }
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::WriteWholeFile(Wav(), "RIFF");
    }
};

TEST_F(SoundTest, PlaysWithTheFirstPlayerFoundAndOnlyExistingFiles) {
    // Where two players are installed, aplay is written first yet must not be chosen, so the order
    // of installation cannot decide the result.
    const struct {
        std::vector<const char*> players; // installed, each exiting 0
        const char* file;                 // null: the test's wav file
        DWORD flags;
        BOOL result;
        const char* used; // empty: no player ran
    } cases[] = {
        {{"aplay", "paplay"}, nullptr, SND_FILENAME, TRUE, "paplay"},
        {{"aplay", "pw-play"}, nullptr, SND_FILENAME, TRUE, "pw-play"},
        {{"aplay"}, nullptr, SND_FILENAME, TRUE, "aplay"},
        {{}, nullptr, SND_FILENAME, FALSE, ""},
        {{"paplay"}, "missing.wav", SND_FILENAME, FALSE, ""},
        // A folder is no sound file.
        {{"paplay"}, ".", SND_FILENAME, FALSE, ""},
        // Named system sounds do not exist here.
        {{"paplay"}, nullptr, 0, FALSE, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a new folder, bin0, bin1 and so on, so players and run records of earlier
        // cases do not count. PATH holds that folder alone, which hides the players of the
        // machine.
        const std::string bin = Bin() + std::to_string(n++);
        SCOPED_TRACE(bin);
        std::filesystem::create_directories(bin);
        for (const char* player : c.players)
            vqtest::WriteStandInProgram(bin, player, 0);
        vqtest::ScopedEnv env;
        env.Set("PATH", bin);
        const std::string file = c.file ? Path(c.file) : Wav();
        // The call waits for the player to end, so the run records are complete when they are read
        // below.
        EXPECT_EQ(PlaySoundA(file.c_str(), nullptr, c.flags | SND_SYNC), c.result);
        for (const char* player : c.players) {
            const auto runs = vqtest::StandInRuns(bin, player);
            if (std::string(player) == c.used) {
                ASSERT_EQ(runs.size(), 1u);
                EXPECT_EQ(runs[0], std::vector<std::string>{Wav()}) << "the path is one argument";
            } else {
                EXPECT_TRUE(runs.empty()) << player;
            }
        }
    }
}

TEST_F(SoundTest, AFailingPlayerFailsOnlyTheWaitingCall) {
    vqtest::WriteStandInProgram(Bin(), "paplay", 1);
    vqtest::ScopedEnv env;
    env.Set("PATH", Bin());
    // The waiting call learns that the player exited with 1. The asynchronous one returns TRUE
    // because the player was started, before its exit code is known.
    EXPECT_FALSE(PlaySoundA(Wav().c_str(), nullptr, SND_FILENAME));
    EXPECT_TRUE(PlaySoundA(Wav().c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    // The asynchronous player runs on after the call.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Two runs are expected, as the waiting call above left the first. Comparing the argument too
    // keeps the loop waiting while the second record is incomplete.
    auto played = [&] {
        const auto runs = vqtest::StandInRuns(Bin(), "paplay");
        return runs.size() == 2 && runs[1] == std::vector<std::string>{Wav()};
    };
    while (!played() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(played());
    // A null name asks for playing to stop, and succeeds even with nothing to stop.
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, SND_ASYNC)) << "nothing to stop";
}

} // namespace
