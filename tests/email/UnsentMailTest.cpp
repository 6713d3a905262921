/*
 * Checks that messages put aside by CUnsentMail survive as files in the "Unsent mail" folder and
 * come back unchanged and in order. Keep writes a message, Load lists the stored ones, ReadBody
 * fetches a text and Remove deletes one; the tests load through fresh objects, so the files alone
 * carry the state. For the crash case a child process keeps one message and is killed while
 * writing another.
 */
#include "email/lib/UnsentMail.h"

#include "Common/Files/PartFile.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps one message, starts writing a second and is killed before that one is complete.
VQ_CHILD(keep_mail_and_die) {
    CUnsentMail unsent;
    if (unsent.Keep("owner@example.com", "Results of the killed run", "Run text\r\n").IsEmpty())
        return 1;
    CString part;
    const int fd = OpenPartFile(unsent.Folder() + "/half.mail", part);
    const char half[] = "To: owner@example.com\r\nSubj";
    // The terminating NUL is left out, so the part file breaks off in the middle of the subject
    // header.
    WriteToPart(fd, half, sizeof half - 1);
    // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up the part file.
    // The return is reached only if raise fails, and the parent then sees a normal exit and fails
    // the test.
    raise(SIGKILL);
    return 2;
}

class UnsentMailTest : public vqtest::SandboxTest {
protected:
    // Spelled out here instead of asking CUnsentMail, so that the first test can compare the two.
    std::string Folder() const { return ProgramFolder() + "/Unsent mail"; }
};

TEST_F(UnsentMailTest, MessagesComeBackAsTheyWereKeptOldestFirst) {
    vqtest::FakeClock clock(2026, 12, 15, 9, 0, 0);
    struct Row {
        const char* to;
        const char* subject;
        const char* body;
    };
    const Row rows[] = {
        {"owner@example.com", "Results from Automation run at 2026/12/15 09:00", "Line 1\r\nLine 2\r\n"},
        {"a@example.com; b@example.com", "", ""},
        // What looks like header lines inside the text stays text.
        {"owner@example.com", "Error! Results", "\r\n\r\nTo: eve@example.com\r\nSubject: other\r\n.\r\n"},
        {"owner@example.com", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9\n\xE2\x82\xAC 10"},
    };
    CUnsentMail unsent;
    EXPECT_EQ(unsent.Folder(), Folder()) << "beside the program log";
    for (const Row& row : rows) {
        EXPECT_FALSE(unsent.Keep(row.to, row.subject, row.body).IsEmpty()) << row.subject;
        // Each message gets a time of its own, which gives "oldest first" a definite order.
        clock.Advance(std::chrono::seconds(1));
    }
    // A file of another kind in the folder is none of its business.
    vqtest::WriteWholeFile(Folder() + "/notes.txt", "To: x@example.com\r\nSubject: y\r\n\r\nz");

    std::vector<CUnsentMail::Message> kept = CUnsentMail().Load();
    ASSERT_EQ(kept.size(), std::size(rows));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].to, rows[i].to);
        EXPECT_EQ(kept[i].subject, rows[i].subject);
        EXPECT_EQ(CUnsentMail::ReadBody(kept[i]), rows[i].body);
    }
    // The second Remove finds nothing and must say so. The rows left are 0, 2 and 3, so kept[1] is
    // then the former third row.
    EXPECT_TRUE(unsent.Remove(kept[1]));
    EXPECT_FALSE(unsent.Remove(kept[1]));
    kept = unsent.Load();
    ASSERT_EQ(kept.size(), std::size(rows) - 1);
    EXPECT_EQ(kept[1].subject, rows[2].subject);
    EXPECT_EQ(vqtest::ListTree(Folder()).size(), std::size(rows)) << "three messages and the notes";
}

// Written into a header, a CR LF or a bare LF would turn the text after it into a header line of
// its own, here an extra Bcc recipient. Keep refuses with an empty result and leaves no file.
TEST_F(UnsentMailTest, ALineBreakInTheRecipientsOrSubjectIsNotKept) {
    CUnsentMail unsent;
    EXPECT_TRUE(unsent.Keep("owner@example.com\r\nBcc: eve@example.com", "Results", "text").IsEmpty());
    EXPECT_TRUE(unsent.Keep("owner@example.com", "Results\nBcc: eve@example.com", "text").IsEmpty());
    EXPECT_TRUE(unsent.Load().empty());
}

TEST_F(UnsentMailTest, AKeptMessageOutlivesAKilledProgramAndItsHalfWrittenOneIsCleared) {
    const pid_t child = vqtest::StartChild("keep_mail_and_die", {});
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The folder is counted before Load because Load is what clears the part: two files here, one
    // at the end.
    ASSERT_EQ(vqtest::ListTree(Folder()).size(), 2u) << "the kept message and the part being written";

    const std::vector<CUnsentMail::Message> kept = CUnsentMail().Load();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].to, "owner@example.com");
    EXPECT_EQ(kept[0].subject, "Results of the killed run");
    EXPECT_EQ(CUnsentMail::ReadBody(kept[0]), "Run text\r\n");
    EXPECT_EQ(vqtest::ListTree(Folder()).size(), 1u) << "the dead writer's part is gone";
}

} // namespace
