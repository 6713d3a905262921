// make_new_order_sound <file>: writes neworder.wav, the scheduler's default sound for a run that
// brought new orders: two short rising tones, 16-bit mono PCM.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSampleRate = 22050;
constexpr double kLoudness = 0.4 * 32767;

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A tone with a short rise and a longer fall, so that it starts and ends without a click.
void AddTone(std::vector<std::int16_t>& samples, double frequency, double seconds) {
    const auto count = static_cast<size_t>(seconds * kSampleRate);
    const size_t rise = kSampleRate / 200;
    for (size_t i = 0; i < count; ++i) {
        const double envelope =
            i < rise ? static_cast<double>(i) / rise : std::exp(-4.0 * static_cast<double>(i - rise) / count);
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / kSampleRate;
        samples.push_back(static_cast<std::int16_t>(kLoudness * envelope * std::sin(phase)));
    }
}

std::string WaveFile(const std::vector<std::int16_t>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::string bytes = "RIFF";
    PutLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    PutLittleEndian(bytes, 16, 4);              // size of the format chunk
    PutLittleEndian(bytes, 1, 2);               // PCM
    PutLittleEndian(bytes, 1, 2);               // mono
    PutLittleEndian(bytes, kSampleRate, 4);     // samples a second
    PutLittleEndian(bytes, kSampleRate * 2, 4); // bytes a second
    PutLittleEndian(bytes, 2, 2);               // bytes a sample
    PutLittleEndian(bytes, 16, 2);              // bits a sample
    bytes += "data";
    PutLittleEndian(bytes, dataSize, 4);
    for (std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_new_order_sound <file>\n");
        return 2;
    }
    std::vector<std::int16_t> samples;
    AddTone(samples, 880.0, 0.15);
    AddTone(samples, 1318.5, 0.3);
    const std::string bytes = WaveFile(samples);
    FILE* file = std::fopen(argv[1], "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "make_new_order_sound: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
