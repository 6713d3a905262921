/*
 * Checks that the reader yields the same SMTP replies however the bytes are cut up, and that it
 * notices input past its limit. For each table row, Feed gives a fresh reader one piece at a time,
 * drains the finished replies after each piece, and hands back the unfinished rest, so a row
 * checks both halves. The limit test drives a reader directly, because it must look at the state
 * between two appends.
 */
#include "email/lib/SmtpReplyReader.h"

#include <gtest/gtest.h>

namespace {

struct Reply {
    std::string text;
    int code;
    bool operator==(const Reply&) const = default;
};

// Feeds the pieces one by one, taking every reply that completes, and returns them with what
// is left over.
std::pair<std::vector<Reply>, std::string> Feed(const std::vector<std::string>& pieces,
                                                size_t limit = 1 << 20) {
    CSmtpReplyReader reader(limit);
    std::vector<Reply> replies;
    for (const auto& piece : pieces) {
        reader.Append(piece.data(), piece.size());
        CString text;
        int code = 0;
        // A loop, not a single call, because one piece can finish two replies, as "250 one" and
        // "354 two" do.
        while (reader.TakeReply(text, code))
            replies.push_back({text.GetString(), code});
    }
    return {replies, reader.Pending().GetString()};
}

} // namespace

TEST(SmtpReplyReaderTest, RepliesAreAssembledHoweverTheyArrive) {
    // 4 + 594 + 2 = 600 bytes. A reply is taken without its last line end, so the row expects the
    // first 598.
    const std::string long600 = "250 " + std::string(594, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<Reply> replies;
        std::string pending;
    };
    const Case cases[] = {
        {"one line", {"220 ready\r\n"}, {{"220 ready", 220}}, ""},
        {"first line before the last",
         {"250-first\r\n", "250 last\r\n"},
         {{"250-first\r\n250 last", 250}},
         ""},
        {"cut inside the line end", {"250 ok\r", "\n"}, {{"250 ok", 250}}, ""},
        {"cut before the blank", {"250", " ok\r\n"}, {{"250 ok", 250}}, ""},
        {"byte by byte",
         {"2", "5", "0", "-", "a", "\r", "\n", "2", "5", "0", " ", "b", "\r", "\n"},
         {{"250-a\r\n250 b", 250}},
         ""},
        {"the bare code is a whole reply", {"250\r\n"}, {{"250", 250}}, ""},
        {"bare code after a continuation",
         {"250-PIPELINING\r\n250\r\n"},
         {{"250-PIPELINING\r\n250", 250}},
         ""},
        {"a long reply", {long600.substr(0, 256), long600.substr(256)}, {{long600.substr(0, 598), 250}}, ""},
        {"two replies in one read", {"250 one\r\n354 two\r\n"}, {{"250 one", 250}, {"354 two", 354}}, ""},
        {"empty challenge", {"334 \r\n"}, {{"334 ", 334}}, ""},
        {"no line end yet", {"250 ok"}, {}, "250 ok"},
        {"continuation only", {"250-more\r\n"}, {}, "250-more\r\n"},
        {"line feed alone ends nothing", {"250 ok\n"}, {}, "250 ok\n"},
        {"too short to be a reply", {"25\r\n"}, {}, "25\r\n"},
        {"no digits give code 0", {"abc def\r\n"}, {{"abc def", 0}}, ""},
    };
    for (const Case& c : cases) {
        auto [replies, pending] = Feed(c.pieces);
        EXPECT_EQ(replies, c.replies) << c.name;
        EXPECT_EQ(pending, c.pending) << c.name;
    }
}

TEST(SmtpReplyReaderTest, AReplyPastTheLimitIsRefused) {
    CSmtpReplyReader reader(100);
    // 4 + 60 + 2 = 66 bytes, so one append stays under the limit of 100 and the second, at 132,
    // passes it. The hyphen keeps the reply open.
    std::string line = "250-" + std::string(60, 'y') + "\r\n";
    reader.Append(line.data(), line.size());
    EXPECT_FALSE(reader.Overflowed());
    reader.Append(line.data(), line.size());
    EXPECT_TRUE(reader.Overflowed());
    reader.Clear();
    EXPECT_FALSE(reader.HasPending());
}
