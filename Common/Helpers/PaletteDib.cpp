/*
 * Holds a bitmap as one byte vector and does its drawing by arithmetic on that block. Create fixes
 * the geometry that later offsets are computed from, so it comes before the other calls; until it
 * succeeds the counts are zero and the range checks turn reads and writes away. Colours pass
 * through Blend for ramps and tints, while FillEffect writes palette indices through SetPixel, so
 * shading and palette can be changed independently.
 */
#include "Common/Helpers/PaletteDib.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {
constexpr int kEntryBytes = 4;

// A COLORREF keeps red in its low byte, the reverse of the blue-first order in the block, so
// channels go through these helpers instead of being copied whole.
int Red(COLORREF colour) {
    return colour & 0xFF;
}
int Green(COLORREF colour) {
    return (colour >> 8) & 0xFF;
}
int Blue(COLORREF colour) {
    return (colour >> 16) & 0xFF;
}
COLORREF Colour(int red, int green, int blue) {
    return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}
} // namespace

bool CPaletteDib::Create(int width, int height, int bitsPerPixel) {
    // Cleared before the checks, so a refused size or depth leaves an empty bitmap instead of the
    // previous one.
    m_block.clear();
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nStride = m_nPaletteEntries = 0;
    if (width < 1 || height < 1)
        return false;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        m_nPaletteEntries = 1 << bitsPerPixel;
        break;
    case 24:
        break;
    default:
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bitsPerPixel;
    // Rounds the row's bits up to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 units, 32 bytes for 30 bytes of colour.
    m_nStride = ((width * bitsPerPixel + 31) / 32) * 4;
    m_block.assign(static_cast<size_t>(m_nPaletteEntries) * kEntryBytes +
                       static_cast<size_t>(m_nStride) * static_cast<size_t>(height),
                   0);
    return true;
}

// An index out of range gives 0, which a caller cannot tell from a black entry.
COLORREF CPaletteDib::GetPaletteColour(int index) const {
    if (index < 0 || index >= m_nPaletteEntries)
        return 0;
    const BYTE* entry = &m_block[static_cast<size_t>(index) * kEntryBytes];
    return Colour(entry[2], entry[1], entry[0]);
}

void CPaletteDib::SetPaletteColour(int index, COLORREF colour) {
    if (index < 0 || index >= m_nPaletteEntries)
        return;
    BYTE* entry = &m_block[static_cast<size_t>(index) * kEntryBytes];
    entry[0] = static_cast<BYTE>(Blue(colour));
    entry[1] = static_cast<BYTE>(Green(colour));
    entry[2] = static_cast<BYTE>(Red(colour));
    entry[3] = 0;
}

void CPaletteDib::RampPalette(COLORREF from, COLORREF middle, COLORREF to) {
    if (m_nPaletteEntries < 2)
        return;
    int last = m_nPaletteEntries - 1;
    // With 256 entries the lower half has 128 steps and the upper 127, hence the separate
    // divisors. With 2 entries half equals last, so the division by last - half is never reached.
    int half = m_nPaletteEntries / 2;
    for (int index = 0; index <= last; ++index) {
        // Blend percent along the half the entry lies in.
        COLORREF colour = index <= half ? Blend(from, middle, index * 100 / half)
                                        : Blend(middle, to, (index - half) * 100 / (last - half));
        SetPaletteColour(index, colour);
    }
}

COLORREF CPaletteDib::Blend(COLORREF entry, COLORREF colour, int percent) {
    int p = std::clamp(percent, 0, 100);
    // Integer division drops the fraction: 255 blended halfway to 0 gives 12750 / 100 = 127.
    auto channel = [p](int a, int b) { return (a * (100 - p) + b * p) / 100; };
    return Colour(channel(Red(entry), Red(colour)), channel(Green(entry), Green(colour)),
                  channel(Blue(entry), Blue(colour)));
}

// Works on the current entries, so calls add up: 50 percent twice moves an entry about 75 percent
// of the way.
void CPaletteDib::BlendPalette(COLORREF colour, int percent) {
    for (int index = 0; index < m_nPaletteEntries; ++index)
        SetPaletteColour(index, Blend(GetPaletteColour(index), colour, percent));
}

// Does no range check, so the caller must have checked y, as SetPixel does. Row 0 is the last one
// in the block.
BYTE* CPaletteDib::Row(int y) {
    return &m_block[static_cast<size_t>(m_nPaletteEntries) * kEntryBytes +
                    static_cast<size_t>(m_nHeight - 1 - y) * static_cast<size_t>(m_nStride)];
}

const BYTE* CPaletteDib::GetRow(int y) const {
    if (y < 0 || y >= m_nHeight)
        return nullptr;
    return &m_block[static_cast<size_t>(m_nPaletteEntries) * kEntryBytes +
                    static_cast<size_t>(m_nHeight - 1 - y) * static_cast<size_t>(m_nStride)];
}

DWORD CPaletteDib::GetPixel(int x, int y) const {
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return 0;
    const BYTE* row = GetRow(y);
    switch (m_nBitsPerPixel) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8:
        return row[x];
    default:
        return Colour(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
}

void CPaletteDib::SetPixel(int x, int y, DWORD value) {
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return;
    BYTE* row = Row(y);
    switch (m_nBitsPerPixel) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = static_cast<BYTE>((value & 1) ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        int shift = x % 2 ? 0 : 4;
        // Clears only this pixel's half of the byte before writing, so its neighbour survives;
        // even x uses the high half.
        row[x / 2] = static_cast<BYTE>((row[x / 2] & ~(0xF << shift)) | ((value & 0xF) << shift));
        break;
    }
    case 8:
        row[x] = static_cast<BYTE>(value);
        break;
    default:
        row[x * 3] = static_cast<BYTE>(Blue(value));
        row[x * 3 + 1] = static_cast<BYTE>(Green(value));
        row[x * 3 + 2] = static_cast<BYTE>(Red(value));
        break;
    }
}

void CPaletteDib::FillEffect(int effect, int noise, unsigned seed) {
    if (m_nBitsPerPixel != 8)
        return;
    const double pi = std::acos(-1.0);
    // At least 1, so a bitmap one pixel wide or high does not divide by zero.
    const double w = std::max(1, m_nWidth - 1);
    const double h = std::max(1, m_nHeight - 1);
    std::mt19937 random(seed);
    int amplitude = std::max(0, noise);
    // A negative noise has become 0 by here, since the distribution needs its lower bound no
    // greater than its upper.
    std::uniform_int_distribution<int> jitter(-amplitude, amplitude);
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            double fx = x / w, fy = y / h;
            double level; // 0 shadow, 0.5 face, 1 highlight
            switch (effect) {
            case 1:
                level = 1.0 - (fx + fy) / 2.0;
                break;
            case 2:
                level = 1.0 - fx;
                break;
            case 3:
                level = 1.0 - fy;
                break;
            case 4:
                level = 0.25 + 0.75 * std::sin(pi * fx);
                break;
            case 5:
                level = 0.25 + 0.75 * std::sin(pi * fy);
                break;
            case 6:
                level = 0.3 + 0.7 * std::sin(pi * fx) * std::sin(pi * fy) * 0.5 + 0.35 * (1.0 - fy);
                break;
            case 7:
                // The highlight test comes first, so the top right and bottom left corners are
                // light, not dark.
                level = (fx < 0.1 || fy < 0.2) ? 1.0 : (fx > 0.9 || fy > 0.8) ? 0.0 : 0.5 + 0.3 * (1.0 - fy);
                break;
            case 8:
                level = 0.5 + 0.3 * std::cos(2.0 * pi * fy) + 0.1 * std::sin(6.0 * pi * fx + 3.0 * fy);
                break;
            default:
                level = 0.5;
                break;
            }
            // Level 0.5 gives lround(127.5) = 128, the index where RampPalette puts its middle
            // colour in 256 entries.
            int value = static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 255.0));
            if (amplitude > 0)
                value += jitter(random);
            // Noise can push the value past either end, and without this clamp the cast to a byte
            // in SetPixel would wrap 260 to 4.
            SetPixel(x, y, static_cast<DWORD>(std::clamp(value, 0, 255)));
        }
    }
}
