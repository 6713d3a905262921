// The order-edit lock between PCs: two processes with different computer names on one data folder
// play two PCs. The parent is PC "PCA".
#include "Main/orders/OrderEditLock.h"

#include "Common/Files/MessageFile.h"
#include "Platform/Win/SharedFile.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

constexpr char kLockSite[] = "Shop";
constexpr char kLockReady[] = "ready";
constexpr char kLockDone[] = "done";

bool WaitForLockFile(const std::string& path) {
    for (int turn = 0; turn < 600; ++turn) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The other PC: args folder, computer name, order, action ("take", "message" or "takeover") and
// the status the take must give. A "takeover" then also saves, tells the parent it holds the order
// and keeps it until the parent is done. 0 when everything went as the parent expects.
VQ_CHILD(OrderLockOtherPc) {
    const std::string& folder = args.at(0);
    setenv("VQ_COMPUTER_NAME", args.at(1).c_str(), 1);
    COrderEditLock lock(folder.c_str(), kLockSite, std::atol(args.at(2).c_str()));
    const std::string& action = args.at(3);
    if (lock.Take() != std::atoi(args.at(4).c_str()))
        return 2;
    if (action == "message") {
        if (lock.GetHolderName() != "PCA")
            return 3;
        CMessageFile notices("LPMBK", 30, 20);
        if (lock.SendMessage(notices, lock.GetHolderName(), "Please let me change it") !=
            CLockFile::kSyncDone)
            return 4;
    }
    if (action == "takeover") {
        if (lock.TakeOver(lock.GetHolderName()) != CLockFile::kSyncDone)
            return 5;
        bool wrote = false;
        if (lock.WriteWhileHeld([&] { wrote = true; }) != COrderEditLock::SaveCheck::Written || !wrote)
            return 6;
        vqtest::WriteWholeFile(folder + "/" + kLockReady, "");
        if (!WaitForLockFile(folder + "/" + kLockDone))
            return 7;
    }
    return 0;
}

class OrderEditLockTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        env.Set("VQ_COMPUTER_NAME", "PCA");
        folder = Path("data");
        std::filesystem::create_directories(folder);
    }

    int RunOtherPc(const std::string& order, const std::string& action, int status) {
        return vqtest::RunChildren(
            {{"OrderLockOtherPc", {folder, "PCB", order, action, std::to_string(status)}}});
    }

    // Every slot's owner, by a list pass of a lock object of its own.
    std::vector<std::string> Owners() {
        CLockFile reader("LDODR", 30, 20);
        // Its release when it goes would otherwise take this PC's slots with it.
        reader.SetSlotComputer("LISTER");
        reader.SetFolder(folder.c_str());
        reader.SyncSlot(folder.c_str(), "", false, false, true);
        std::vector<std::string> owners;
        for (int i = 0; i < reader.GetOwnerList().GetSize(); ++i)
            owners.push_back(reader.GetOwnerList()[i].str());
        return owners;
    }

    bool LockFileExists() const { return std::filesystem::exists(folder + "/LDODR.LDF"); }

    // Whether a save of the lock's order wrote.
    static bool Saves(COrderEditLock& lock) {
        bool wrote = false;
        const auto result = lock.WriteWhileHeld([&] { wrote = true; });
        EXPECT_EQ(wrote, result == COrderEditLock::SaveCheck::Written);
        return wrote;
    }

    vqtest::ScopedEnv env;
    std::string folder;
};

TEST_F(OrderEditLockTest, AnotherPcFindsTheOrderTakenAndItsMessageReachesTheHolder) {
    COrderEditLock lock(folder.c_str(), kLockSite, 1234);
    EXPECT_EQ(lock.GetKey(), "Shop1234");
    ASSERT_EQ(lock.Take(), CLockFile::kSyncDone);
    EXPECT_EQ(Owners(), std::vector<std::string>{"PCA"});

    ASSERT_EQ(RunOtherPc("1234", "message", CLockFile::kSyncKeyHeld), 0);

    std::vector<std::string> notices;
    CMessageFile reader("LPMBK", 30, 20);
    reader.ReplaceNotices(folder.c_str(), [&](const std::vector<CString>& texts, std::vector<bool>&) {
        for (const CString& text : texts)
            notices.push_back(text.str());
        return std::optional<CString>();
    });
    EXPECT_EQ(notices, std::vector<std::string>{"PCA||PCB~~Please let me change it"});
    // The other PC only asked: this PC still holds the order and saves.
    EXPECT_EQ(Owners(), std::vector<std::string>{"PCA"});
    EXPECT_TRUE(Saves(lock));
}

TEST_F(OrderEditLockTest, AfterATakeOverTheFormerHolderCannotSaveEvenHoldingAnotherOrder) {
    COrderEditLock lock(folder.c_str(), kLockSite, 1234);
    ASSERT_EQ(lock.Take(), CLockFile::kSyncDone);

    const std::vector<std::string> args{folder, "PCB", "1234", "takeover",
                                        std::to_string(CLockFile::kSyncKeyHeld)};
    const pid_t other = vqtest::StartChild("OrderLockOtherPc", args);
    ASSERT_TRUE(WaitForLockFile(folder + "/" + kLockReady));

    EXPECT_EQ(Owners(), std::vector<std::string>{"PCB"});
    EXPECT_FALSE(Saves(lock));
    // This PC opens another order in a second sheet: holding some slot is not holding this one.
    COrderEditLock other5678(folder.c_str(), kLockSite, 5678);
    ASSERT_EQ(other5678.Take(), CLockFile::kSyncDone);
    EXPECT_FALSE(Saves(lock));
    EXPECT_TRUE(Saves(other5678));

    vqtest::WriteWholeFile(folder + "/" + kLockDone, "");
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(OrderEditLockTest, TwoSheetsOfOneOrderOnOnePcShareOneSlot) {
    { COrderEditLock onlyShown(folder.c_str(), kLockSite, 1234); }
    EXPECT_FALSE(LockFileExists());

    auto first = std::make_unique<COrderEditLock>(folder.c_str(), kLockSite, 1234);
    COrderEditLock second(folder.c_str(), kLockSite, 1234);
    ASSERT_EQ(first->Take(), CLockFile::kSyncDone);
    ASSERT_EQ(second.Take(), CLockFile::kSyncDone);
    EXPECT_EQ(Owners(), std::vector<std::string>{"PCA"});
    EXPECT_TRUE(Saves(second));

    // Closing either sheet removes the one slot.
    first.reset();
    EXPECT_FALSE(LockFileExists());
    EXPECT_FALSE(Saves(second));
    EXPECT_FALSE(LockFileExists());
}

TEST_F(OrderEditLockTest, ABusyLockFileLetsTheUserEditButNotSave) {
    COrderEditLock lock(folder.c_str(), kLockSite, 1234);
    {
        CSharedFile busy;
        ASSERT_TRUE(busy.OpenExclusive((folder + "/LDODR.LDF").c_str(), 1, 0));
        EXPECT_EQ(lock.Take(), CLockFile::kSyncNotOpened);
    }
    EXPECT_FALSE(Saves(lock));
    // The save's own look at the file leaves none behind.
    EXPECT_FALSE(LockFileExists());
}

TEST_F(OrderEditLockTest, WithoutADataFolderNoFileIsUsed) {
    COrderEditLock lock("", kLockSite, 1234);
    EXPECT_EQ(lock.Take(), CLockFile::kSyncDone);
    EXPECT_TRUE(Saves(lock));
}

} // namespace
