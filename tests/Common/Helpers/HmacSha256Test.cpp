/*
 * Checks SHA-256 and HMAC-SHA-256 against published digests and against an HMAC assembled by hand
 * from the hash functions. Small wrappers turn the raw digests into lower-case hex, so that
 * expected values can be written as text. Messages go through both the one-call functions and the
 * context functions, where the order is Init, any number of Updates, then Final. Further tests
 * cover the key length at which hashing starts, the cap on the digest length and the reuse of a
 * context.
 */
#include "Common/Helpers/HmacSha256.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Hex(const BYTE* bytes, size_t length) {
    std::string hex;
    // Two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

// A run of one repeated byte, the form in which several of the RFC keys and messages are given.
std::string Bytes(int value, size_t count) {
    return std::string(count, static_cast<char>(value));
}

std::string Sha256Hex(const std::string& message) {
    BYTE digest[SHA256_DIGEST_BYTES];
    Sha256Digest(message.data(), message.size(), digest);
    return Hex(digest, sizeof digest);
}

// The length must not exceed SHA256_DIGEST_BYTES here, because Hex reads that many bytes from the
// local digest.
std::string HmacHex(const std::string& key, const std::string& message, size_t length = SHA256_DIGEST_BYTES) {
    BYTE digest[SHA256_DIGEST_BYTES];
    HmacSha256(key.data(), key.size(), message.data(), message.size(), digest, length);
    return Hex(digest, length);
}

// Message fed in chunks of the given size, so that block borders fall inside and between calls.
template <class Context, class Update>
void FeedInChunks(Context& context, Update update, const std::string& message, size_t chunk) {
    // An empty message makes no update call at all, so that row tests Init followed directly by
    // Final. The last chunk is cut to what is left: 56 bytes in chunks of 1000 are one call of 56.
    for (size_t at = 0; at < message.size(); at += chunk)
        update(context, message.data() + at, std::min(chunk, message.size() - at));
}

TEST(HmacSha256Test, Sha256GivesThePublishedDigestsWholeAndInChunks) {
    struct Row {
        std::string message;
        std::string digest;
    };
    // The third message is 56 bytes long. With the 0x80 marker and the 8-byte length it needs 65
    // bytes, one more than a block, so the padding spills into a second block.
    const std::vector<Row> rows = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message.substr(0, 20));
        EXPECT_EQ(Sha256Hex(row.message), row.digest);
        // The sizes lie around the 64-byte block: 63 leaves a block one byte short, 64 fills it
        // exactly, and 65 completes one and carries a byte over.
        for (size_t chunk : {1, 63, 64, 65, 1000}) {
            // In one-byte chunks the million-byte message would take a million update calls. It
            // still runs with 64, 65 and 1000.
            if (row.message.size() > 100000 && chunk < 64)
                continue;
            Sha256Context context;
            Sha256Init(context);
            FeedInChunks(context, Sha256Update, row.message, chunk);
            BYTE digest[SHA256_DIGEST_BYTES];
            Sha256Final(context, digest);
            EXPECT_EQ(Hex(digest, sizeof digest), row.digest) << "chunks of " << chunk;
        }
    }
}

// RFC 4231, cases 1 to 7; case 5 publishes only the first 128 bits.
TEST(HmacSha256Test, GivesTheRfc4231DigestsWholeAndInChunks) {
    struct Row {
        const char* name;
        std::string key;
        std::string message;
        std::string digest;
    };
    // The key of case 4: the bytes 0x01 to 0x19 in order.
    std::string counting;
    for (int b = 1; b <= 25; ++b)
        counting += static_cast<char>(b);
    const std::vector<Row> rows = {
        {"case 1", Bytes(0x0b, 20), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", Bytes(0xaa, 20), Bytes(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", counting, Bytes(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 5", Bytes(0x0c, 20), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {"case 6", Bytes(0xaa, 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7", Bytes(0xaa, 131),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {"empty key and message", "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two hex digits stand for one byte: 64 digits ask for 32 bytes, and the 32 digits of case
        // 5 ask for 16. The shortened output is thereby tested as well.
        size_t length = row.digest.size() / 2;
        EXPECT_EQ(HmacHex(row.key, row.message, length), row.digest);
        for (size_t chunk : {1, 7, 64}) {
            HmacSha256Context context;
            HmacSha256Init(context, row.key.data(), row.key.size());
            FeedInChunks(context, HmacSha256Update, row.message, chunk);
            BYTE digest[SHA256_DIGEST_BYTES];
            HmacSha256Final(context, digest, length);
            EXPECT_EQ(Hex(digest, length), row.digest) << "chunks of " << chunk;
        }
    }
}

// RFC 2104 written out with the hash functions: H((K ^ opad) || H((K ^ ipad) || message)), K the
// key padded with zeros to 64 bytes.
std::string HmacByHand(const std::string& paddedKeySource, const std::string& message) {
    // Both pads start out as their constant, and only the key's bytes are XORed in. That equals
    // padding the key with zeros, since XOR with zero changes nothing. The key passed in must be
    // at most 64 bytes, or the loop would index past the pads.
    std::string inner(64, '\x36'), outer(64, '\x5c');
    for (size_t i = 0; i < paddedKeySource.size(); ++i) {
        inner[i] = static_cast<char>(inner[i] ^ paddedKeySource[i]);
        outer[i] = static_cast<char>(outer[i] ^ paddedKeySource[i]);
    }
    BYTE innerDigest[SHA256_DIGEST_BYTES];
    Sha256Context context;
    Sha256Init(context);
    Sha256Update(context, inner.data(), inner.size());
    Sha256Update(context, message.data(), message.size());
    Sha256Final(context, innerDigest);
    BYTE digest[SHA256_DIGEST_BYTES];
    // The context can serve the outer hash because the inner digest has already been copied out of
    // it.
    Sha256Init(context);
    Sha256Update(context, outer.data(), outer.size());
    Sha256Update(context, innerDigest, sizeof innerDigest);
    Sha256Final(context, digest);
    return Hex(digest, sizeof digest);
}

std::string Sha256Bytes(const std::string& message) {
    BYTE digest[SHA256_DIGEST_BYTES];
    Sha256Digest(message.data(), message.size(), digest);
    // The length is passed because a raw digest may contain zero bytes, which would otherwise cut
    // the string short.
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// The block size is the border: a key of up to 64 bytes is padded as it is, a longer one is
// hashed first.
TEST(HmacSha256Test, KeysUpTo64BytesAreUsedAsTheyAreAndLongerOnesHashedFirst) {
    const std::string message = "POST\nmws.amazonservices.com\n/Orders/2013-09-01\nAction=ListOrders";
    for (size_t keyLength : {1, 32, 63, 64, 65, 200}) {
        SCOPED_TRACE(keyLength);
        std::string key;
        // The bytes run from 0x41 to 0x72 and then repeat, so the key has no zero byte that could
        // be confused with padding.
        for (size_t i = 0; i < keyLength; ++i)
            key += static_cast<char>(0x41 + i % 50);
        bool hashed = keyLength > 64;
        EXPECT_EQ(HmacHex(key, message), HmacByHand(hashed ? Sha256Bytes(key) : key, message));
        // Only short keys can be told apart this way. For a longer key, HMAC hashes it first, so
        // the key and its hash give the same result and this check would fail.
        if (!hashed) {
            EXPECT_NE(HmacHex(key, message), HmacHex(Sha256Bytes(key), message));
        }
    }
}

TEST(HmacSha256Test, DigestLengthIsCappedAtThe32BytesThereAre) {
    const std::string full = HmacHex("key", "message");
    struct Row {
        size_t asked;
        size_t written;
    };
    // Lengths above 32 are asked for as well, and the buffer of 40 bytes has room to show a write
    // past the digest. For 33 asked, 32 are written and the last 8 bytes must keep their fill.
    for (const Row& row : std::vector<Row>{{0, 0}, {1, 1}, {16, 16}, {32, 32}, {33, 32}, {40, 32}}) {
        SCOPED_TRACE(row.asked);
        BYTE buffer[40];
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        HmacSha256("key", 3, "message", 7, buffer, row.asked);
        // Each byte is two hex digits, so 16 written bytes are compared with the first 32
        // characters. A shorter digest is the start of the full one.
        EXPECT_EQ(Hex(buffer, row.written), full.substr(0, row.written * 2));
        EXPECT_TRUE(std::all_of(buffer + row.written, std::end(buffer), [](BYTE b) { return b == 0xEE; }))
            << "wrote past the digest";
    }
}

TEST(HmacSha256Test, ContextsGiveFreshResultsAfterInitAgain) {
    // Declared outside the loop on purpose: the second round starts with contexts that have
    // already been finalized, and Init alone must clear what the first round left in them.
    HmacSha256Context hmac;
    Sha256Context sha;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BYTE digest[SHA256_DIGEST_BYTES];
        HmacSha256Init(hmac, "Jefe", 4);
        // The message of RFC case 2 split into 16 and 12 bytes, so the digest must equal the one
        // for the whole text.
        HmacSha256Update(hmac, "what do ya want ", 16);
        HmacSha256Update(hmac, "for nothing?", 12);
        HmacSha256Final(hmac, digest, sizeof digest);
        EXPECT_EQ(Hex(digest, sizeof digest),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        Sha256Init(sha);
        Sha256Update(sha, "abc", 3);
        Sha256Final(sha, digest);
        EXPECT_EQ(Hex(digest, sizeof digest),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
}

} // namespace
