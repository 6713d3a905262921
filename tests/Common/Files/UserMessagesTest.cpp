/*
 * Checks how one PC leaves a short message for another in a shared notice file, and how the
 * addressee takes it out and answers. A notice is one string, addressee||sender~~text. Post puts
 * notices into the file, the receive and reply functions work on it through their own
 * CMessageFile, and NoticesIn reads the result back through yet another, so the checks rest on
 * what is stored and not on one object's memory. The last test repeats the exchange with each side
 * in a child process.
 */
#include "Common/Files/UserMessages.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Files/MessageFile.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "LPMBK";

// Every notice in the folder's file, in file order, as another PC's window would list them.
std::vector<std::string> NoticesIn(const std::string& folder) {
    // 30 is the number of notices the file takes: thirty posts fill it in the test of the full
    // file. Each CMessageFile here is constructed with the same numbers.
    CMessageFile reader(kFileName, 30, 20);
    reader.SetFolder(folder.c_str());
    reader.SyncSlot(folder.c_str(), "", false, false, true);
    std::vector<std::string> notices;
    for (int i = 0; i < reader.GetOwnerList().GetSize(); ++i)
        notices.push_back(reader.GetOwnerList()[i].str());
    return notices;
}

// Posts a notice and keeps it there after the object goes, as the sending window does.
void Post(const std::string& folder, const std::string& notice) {
    CMessageFile writer(kFileName, 30, 20);
    // A failed ASSERT here returns from Post only; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(writer.WriteComputerSlot(folder.c_str(), notice.c_str()), CLockFile::kSyncDone) << notice;
    writer.SetSlotText(GetThisComputerName() + "_kept");
}

std::string This() {
    return GetThisComputerName().str();
}

class UserMessagesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder());
    }
    std::string Folder() const { return Path("data"); }
};

TEST_F(UserMessagesTest, AMessageIsSplitShownOnceAndTakenOutOfTheFile) {
    struct Row {
        std::string notice;
        bool isMessage;
        std::string sender, message;
    };
    // The tildes are looked for only after the first bars. In PC-A~~before||after the text behind
    // the bars is just "after", with no tildes, so it is no message. An empty sender or an empty
    // text still makes a message.
    const std::vector<Row> rows = {
        {"PC-B||PC-A~~Is order 1042 yours?", true, "PC-A", "Is order 1042 yours?"},
        {"PC-B||PC-A~~", true, "PC-A", ""},
        {"PC-B||~~no sender", true, "", "no sender"},
        // Only the first "||" and the first "~~" after it divide.
        {"PC-B||PC-A~~a||b~~c", true, "PC-A", "a||b~~c"},
        {"PC-B||PC-A~~x~~y", true, "PC-A", "x~~y"},
        {"PC-B||PC-A no tildes", false, "", ""},
        {"PC-B~~PC-A no bars", false, "", ""},
        {"PC-A~~before||after", false, "", ""},
        {"!RVT2!||Idle", false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.notice);
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        // The row's notice sits between two others, so taking out the wrong one, or more than one,
        // would show in the list that is left.
        Post(Folder(), "PC-C||PC-A~~for someone else");
        Post(Folder(), row.notice);
        Post(Folder(), "!ORDS!||MyShop");

        CMessageFile notices(kFileName, 30, 20);
        // Both start with text, because a notice that is no message must leave them empty, not as
        // they were.
        CString sender = "was here", message = "was here";
        EXPECT_EQ(ReceiveUserMessage(notices, Folder().c_str(), row.notice.c_str(), sender, message),
                  row.isMessage);
        EXPECT_EQ(std::string(sender), row.sender);
        EXPECT_EQ(std::string(message), row.message);
        std::vector<std::string> left = {"PC-C||PC-A~~for someone else", "!ORDS!||MyShop"};
        if (!row.isMessage)
            left.insert(left.begin() + 1, row.notice);
        EXPECT_EQ(NoticesIn(Folder()), left);
        if (row.isMessage) {
            EXPECT_EQ(std::string(FormatUserMessageCaption(sender)),
                      "You have received a message from " + row.sender);
        }
    }
}

TEST_F(UserMessagesTest, AReplyGoesBackToTheSenderStaysUntilReadAndIsOfferedNextTime) {
    struct Row {
        std::string reply;
        bool sent;
    };
    // A reply may have 100 characters; 101 are refused, and an empty reply is still sent, as a
    // notice that ends in the tildes.
    const std::vector<Row> rows = {
        {"Yes, I am closing it now", true},
        {std::string(100, 'r'), true},
        {std::string(101, 'r'), false},
        {"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply.size());
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        // Seeds the stored reply, so that a refused one can be told from a sent one: after 101
        // characters the old text must still be there, after an empty reply it must be gone.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "NWReplyMessage", "the reply before");
        const std::string message = This() + "||PC-A~~Is order 1042 yours?";
        Post(Folder(), message);
        {
            CMessageFile notices(kFileName, 30, 20);
            CString sender, text;
            ASSERT_TRUE(ReceiveUserMessage(notices, Folder().c_str(), message.c_str(), sender, text));
            EXPECT_EQ(SendUserMessageReply(notices, Folder().c_str(), sender, row.reply.c_str()), row.sent);
            // The window's object goes when the window does.
        }
        // The slot holds 143 bytes of a notice; the rest of a long reply is cut.
        const std::string posted = CutText(("PC-A||" + This() + "~~" + row.reply).c_str(), 143).str();
        // The fixed parts and 100 characters come to 108 bytes, so the cut bites only when this
        // PC's name has more than 35. After a refused reply the file is empty, since the received
        // message has already been taken out.
        EXPECT_EQ(NoticesIn(Folder()),
                  row.sent ? std::vector<std::string>{posted} : std::vector<std::string>{});
        EXPECT_EQ(std::string(ReadLastUserMessageReply()), row.sent ? row.reply : "the reply before");
    }
}

TEST_F(UserMessagesTest, AReplyToAFullFileIsNotReportedSent) {
    for (int i = 0; i < 30; ++i)
        Post(Folder(), "PC-Z||PC-Y~~message " + std::to_string(i));
    CMessageFile notices(kFileName, 30, 20);
    EXPECT_FALSE(SendUserMessageReply(notices, Folder().c_str(), "PC-A", "no room"));
    EXPECT_EQ(NoticesIn(Folder()).size(), 30u);
}

VQ_CHILD(user_message_post) {
    CMessageFile notices(kFileName, 30, 20);
    if (notices.WriteComputerSlot(args.at(0).c_str(),
                                  FormatUserMessage(args.at(1).c_str(), "PC-A", "Is order 1042 yours?")) != 0)
        return 2;
    notices.SetSlotText(GetThisComputerName() + "_kept");
    return 0;
}

// The addressee's window: finds the message for its PC, shows it, answers it.
VQ_CHILD(user_message_answer) {
    const CString folder = args.at(0).c_str();
    CMessageFile notices(kFileName, 30, 20);
    notices.SetFolder(folder);
    notices.SyncSlot(folder, "", false, false, true);
    int answered = 0;
    for (int i = 0; i < notices.GetOwnerList().GetSize(); ++i) {
        CString notice = notices.GetOwnerList()[i];
        if (notice.Left(notice.Find("||")) != GetThisComputerName())
            continue;
        CString sender, message;
        if (!ReceiveUserMessage(notices, folder, notice, sender, message) || sender != "PC-A" ||
            message != "Is order 1042 yours?")
            return 3;
        if (!SendUserMessageReply(notices, folder, sender, "Yes, closing it now"))
            return 4;
        ++answered;
    }
    return answered == 1 ? 0 : 5;
}

TEST_F(UserMessagesTest, AMessagePostedByOneProgramIsReadAndAnsweredByAnother) {
    Post(Folder(), "OTHER-PC||PC-A~~not for this PC");
    // Both programs run on this machine, so This() is also the name the answering child looks for.
    ASSERT_EQ(vqtest::RunChildren({{"user_message_post", {Folder(), This()}}}), 0);
    EXPECT_EQ(NoticesIn(Folder()), (std::vector<std::string>{"OTHER-PC||PC-A~~not for this PC",
                                                             This() + "||PC-A~~Is order 1042 yours?"}));

    ASSERT_EQ(vqtest::RunChildren({{"user_message_answer", {Folder()}}}), 0);
    EXPECT_EQ(NoticesIn(Folder()), (std::vector<std::string>{"OTHER-PC||PC-A~~not for this PC",
                                                             "PC-A||" + This() + "~~Yes, closing it now"}));
    // The child stored this reply in its own process; reading it here shows that it went to
    // storage both processes share.
    EXPECT_EQ(std::string(ReadLastUserMessageReply()), "Yes, closing it now");
}

} // namespace
