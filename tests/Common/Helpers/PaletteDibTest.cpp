/*
 * Checks an in-memory bitmap of 1, 4, 8 or 24 bits per pixel through its public calls. The tests
 * create their own bitmaps, so no state passes between them: Create sets the size and depth,
 * SetPixel, RampPalette or FillEffect change the content, and GetPixel, GetRow or GetPaletteColour
 * read it back. Layout and blending are held against numbers worked out by hand, while the noise
 * test compares fills with one another.
 */
#include "Common/Helpers/PaletteDib.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Red goes in the low byte, then green, then blue: Rgb(1, 2, 3) is 0x030201. Nothing is masked, so
// a channel above 255 would spill into the next one.
constexpr COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

TEST(PaletteDibTest, RowsArePaddedToFourBytesAndPaletteFollowsTheDepth) {
    struct Row {
        int width, bits;
        bool created;
        int stride, entries;
    };
    // The stride is the row's bits rounded up to whole groups of 32: 33 pixels of 1 bit need 5
    // bytes and take 8, 3 pixels of 24 bits need 9 and take 12. A refused width or depth must
    // leave stride and palette at 0.
    const std::vector<Row> rows = {
        {1, 1, true, 4, 2},   {33, 1, true, 8, 2},  {3, 4, true, 4, 16},  {9, 4, true, 8, 16},
        {5, 8, true, 8, 256}, {4, 8, true, 4, 256}, {3, 24, true, 12, 0}, {1, 24, true, 4, 0},
        {0, 8, false, 0, 0},  {4, 2, false, 0, 0},  {4, 32, false, 0, 0},
    };
    for (const Row& row : rows) {
        CPaletteDib dib;
        EXPECT_EQ(dib.Create(row.width, 3, row.bits), row.created) << row.width << "x" << row.bits;
        EXPECT_EQ(dib.GetStride(), row.stride) << row.width << "x" << row.bits;
        EXPECT_EQ(dib.GetPaletteEntries(), row.entries) << row.width << "x" << row.bits;
        EXPECT_EQ(dib.IsEmpty(), !row.created);
    }
}

TEST(PaletteDibTest, PixelsKeepTheirValuesAndRowsLieBottomUp) {
    for (int bits : {1, 4, 8, 24}) {
        CPaletteDib dib;
        ASSERT_TRUE(dib.Create(11, 4, bits));
        // The value has to fit the depth: 1 bit can hold nothing above 1, and 24 bits carry a
        // colour instead of a palette index.
        DWORD top = bits == 24 ? Rgb(1, 2, 3) : 1;
        DWORD other = bits == 24 ? Rgb(200, 100, 50) : (bits == 1 ? 1 : 3);
        dib.SetPixel(10, 0, top);
        dib.SetPixel(9, 3, other);
        EXPECT_EQ(dib.GetPixel(10, 0), top) << bits;
        EXPECT_EQ(dib.GetPixel(9, 3), other) << bits;
        // At 1 bit, pixels 9 and 10 share the second byte of a row, so a write that replaced the
        // whole byte would show up here.
        EXPECT_EQ(dib.GetPixel(9, 0), 0u) << bits << ": a neighbour in the same byte stays";
        EXPECT_EQ(dib.GetPixel(10, 3), 0u) << bits;
        // The top row is the last one in the block.
        EXPECT_EQ(dib.GetRow(0) - dib.GetRow(1), dib.GetStride()) << bits;
        EXPECT_EQ(dib.GetRow(3) + 3 * dib.GetStride(), dib.GetRow(0)) << bits;
    }
}

TEST(PaletteDibTest, BlendingMovesEachChannelByThePercentAndCapsAtAHundred) {
    struct Row {
        COLORREF entry, colour;
        int percent;
        COLORREF expected;
    };
    // A channel is the weighted mean of both colours, cut to an integer: 10 towards 110 by 20
    // percent is 30. The cut applies to the mean and not to the step: 1 towards 0 by 50 percent is
    // 0.5 and so 0, whereas cutting the step of -0.5 would leave 1.
    const std::vector<Row> rows = {
        {Rgb(200, 100, 0), Rgb(0, 0, 255), 0, Rgb(200, 100, 0)},
        {Rgb(200, 100, 0), Rgb(0, 0, 255), 100, Rgb(0, 0, 255)},
        {Rgb(200, 100, 0), Rgb(0, 0, 255), 50, Rgb(100, 50, 127)},
        {Rgb(200, 100, 0), Rgb(0, 0, 255), 150, Rgb(0, 0, 255)},
        {Rgb(1, 1, 1), Rgb(0, 0, 0), 50, Rgb(0, 0, 0)}, // the fraction is dropped
        {Rgb(10, 20, 30), Rgb(110, 120, 130), 20, Rgb(30, 40, 50)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CPaletteDib::Blend(row.entry, row.colour, row.percent), row.expected) << row.percent;

    CPaletteDib dib;
    ASSERT_TRUE(dib.Create(2, 2, 8));
    dib.RampPalette(Rgb(0, 0, 0), Rgb(100, 100, 100), Rgb(250, 250, 250));
    EXPECT_EQ(dib.GetPaletteColour(0), Rgb(0, 0, 0));
    EXPECT_EQ(dib.GetPaletteColour(128), Rgb(100, 100, 100));
    EXPECT_EQ(dib.GetPaletteColour(255), Rgb(250, 250, 250));
    // Read before BlendPalette, which changes the entries in place.
    COLORREF middle = dib.GetPaletteColour(128);
    COLORREF last = dib.GetPaletteColour(255);
    dib.BlendPalette(Rgb(0, 255, 0), 10);
    EXPECT_EQ(dib.GetPaletteColour(128), CPaletteDib::Blend(middle, Rgb(0, 255, 0), 10));
    EXPECT_EQ(dib.GetPaletteColour(255), CPaletteDib::Blend(last, Rgb(0, 255, 0), 10));
}

TEST(PaletteDibTest, EffectsShadeWithinThePaletteAndNoiseIsRepeatable) {
    auto fill = [](int effect, int noise, unsigned seed) {
        CPaletteDib dib;
        dib.Create(40, 20, 8);
        dib.FillEffect(effect, noise, seed);
        return dib;
    };
    auto pixels = [](const CPaletteDib& dib) {
        std::vector<DWORD> all;
        for (int y = 0; y < dib.GetHeight(); ++y)
            for (int x = 0; x < dib.GetWidth(); ++x)
                all.push_back(dib.GetPixel(x, y));
        return all;
    };
    // Without noise the plain fill is the face colour everywhere.
    std::set<DWORD> flat;
    for (DWORD value : pixels(fill(0, 0, 1)))
        flat.insert(value);
    EXPECT_EQ(flat, std::set<DWORD>{128});

    CPaletteDib vertical = fill(3, 0, 1);
    EXPECT_GT(vertical.GetPixel(5, 0), vertical.GetPixel(5, 19)) << "lit at the top, shaded at the bottom";
    CPaletteDib horizontal = fill(2, 0, 1);
    EXPECT_GT(horizontal.GetPixel(0, 5), horizontal.GetPixel(39, 5));

    std::set<std::vector<DWORD>> looks;
    for (int effect = 0; effect <= 8; ++effect) {
        std::vector<DWORD> noisy = pixels(fill(effect, 8, 7));
        EXPECT_EQ(noisy, pixels(fill(effect, 8, 7))) << effect;
        for (DWORD value : noisy)
            ASSERT_LE(value, 255u) << effect;
        // Compared without noise, so that the looks differ by the effect itself. Two equal fills
        // would merge in the set and leave fewer than nine.
        looks.insert(pixels(fill(effect, 0, 1)));
    }
    EXPECT_EQ(looks.size(), 9u) << "every effect has a look of its own";
}

} // namespace
