#include "Common/Helpers/TextScrambler.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Fixed for good: a change makes every stored password and connection record unreadable, here and
// in every other program that reads the same settings.
// The rotation of a byte is the running sum of the bytes before it modulo this, at least 1; at
// most 8 so that no count rotates a byte back onto itself.
constexpr int kRotationModulus = 7;
// The separator follows every kSeparatorInterval + 1 bytes (the count is compared before it is
// raised). Stored texts are far shorter, so they never carry one.
constexpr int kSeparatorInterval = 1023;
constexpr std::string_view kSeparator = "\r\n";

static_assert(kRotationModulus >= 2 && kRotationModulus <= 8);

// The input is a zero-terminated text: a zero byte ends it.
std::string_view UpToZero(const CString& text) {
    std::string_view bytes = text.view();
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// The remainder keeps the sign of the sum (C++ truncates towards zero), so a sum of 0 or below
// rotates by 1.
int RotationFor(std::int32_t sum) {
    return std::max(1, static_cast<int>(sum % kRotationModulus));
}

// The sum wraps at 32 bits, as the old signed arithmetic did on every machine, without the
// undefined overflow.
std::int32_t AddSigned(std::int32_t sum, unsigned char byte) {
    auto signedByte = static_cast<std::int8_t>(byte);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                     static_cast<std::uint32_t>(signedByte));
}

unsigned char RotateLeft(unsigned char value, int count) {
    return static_cast<unsigned char>((value << count) | (value >> (8 - count)));
}

unsigned char RotateRight(unsigned char value, int count) {
    return static_cast<unsigned char>((value >> count) | (value << (8 - count)));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Encode(std::string_view plain) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(plain.size() * 2 + plain.size() / (kSeparatorInterval + 1) * kSeparator.size());
    std::int32_t sum = 0;
    int count = 0;
    for (char c : plain) {
        auto byte = static_cast<unsigned char>(c);
        unsigned char rotated = RotateLeft(byte, RotationFor(sum));
        sum = AddSigned(sum, byte);
        hex += kDigits[rotated >> 4];
        hex += kDigits[rotated & 0x0F];
        if (count == kSeparatorInterval) {
            hex += kSeparator;
            count = 0;
        } else {
            ++count;
        }
    }
    return hex;
}

// Never fails, whatever the input. The text is read two characters at a time; a pair's number
// stops at its first character that is not a hex digit (upper case is read too), so "4g" reads 4
// and a pair that starts with such a character reads 0. An odd last digit is read alone as the
// final byte. A byte that decodes to zero ends the text there, as it always ended the old
// zero-terminated result; the result therefore never holds a zero byte. The separator, where it
// stands between pairs, is skipped, so that even a text long enough to carry one comes back whole.
std::string Decode(std::string_view hex) {
    std::string plain;
    plain.reserve(hex.size() / 2 + 1);
    std::int32_t sum = 0;
    size_t position = 0;
    while (position < hex.size()) {
        if (hex.substr(position, kSeparator.size()) == kSeparator) {
            position += kSeparator.size();
            continue;
        }
        size_t pairLength = std::min<size_t>(2, hex.size() - position);
        unsigned value = 0;
        for (size_t i = 0; i < pairLength; ++i) {
            int digit = HexValue(hex[position + i]);
            if (digit < 0)
                break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        position += pairLength;
        unsigned char byte = RotateRight(static_cast<unsigned char>(value), RotationFor(sum));
        if (byte == 0)
            break;
        sum = AddSigned(sum, byte);
        plain += static_cast<char>(byte);
    }
    return plain;
}

} // namespace

void TextScrambler(bool encode, const CString& input, CString& output) {
    std::string_view text = UpToZero(input);
    output = encode ? Encode(text) : Decode(text);
}

void ScrambleText(const CString& plain, CString& scrambled) {
    TextScrambler(true, plain, scrambled);
}

void UnscrambleText(const CString& scrambled, CString& plain) {
    TextScrambler(false, scrambled, plain);
}

void ScrambleTextReversed(const CString& plain, CString& scrambled) {
    std::string text(UpToZero(plain));
    std::reverse(text.begin(), text.end());
    CString hex;
    TextScrambler(true, CString(std::move(text)), hex);
    std::string stored = hex.str();
    std::reverse(stored.begin(), stored.end());
    // The last character moves to the front.
    if (!stored.empty())
        std::rotate(stored.begin(), stored.end() - 1, stored.end());
    scrambled = std::move(stored);
}

void UnscrambleTextReversed(const CString& scrambled, CString& plain) {
    std::string hex(UpToZero(scrambled));
    if (hex.size() < 2) {
        plain.Empty();
        return;
    }
    // The first character moves back to the end.
    std::rotate(hex.begin(), hex.begin() + 1, hex.end());
    std::reverse(hex.begin(), hex.end());
    CString text;
    TextScrambler(false, CString(std::move(hex)), text);
    std::string result = text.str();
    std::reverse(result.begin(), result.end());
    plain = std::move(result);
}
