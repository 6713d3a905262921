#pragma once
// CPaletteDib: a device-independent bitmap in one owned block: palette entries (blue, green, red,
// reserved, as RGBQUAD) followed by the pixel rows, each padded to 4 bytes and stored bottom-up.
// 1, 4 and 8 bits per pixel have 2, 16 and 256 palette entries; 24 bits have none.
#include "Platform/Afx/WinTypes.h"

#include <vector>

using COLORREF = DWORD;

class CPaletteDib {
public:
    // False (and an empty bitmap) for a size below 1 or another bit depth.
    bool Create(int width, int height, int bitsPerPixel);
    bool IsEmpty() const { return m_block.empty(); }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitsPerPixel() const { return m_nBitsPerPixel; }
    int GetStride() const { return m_nStride; }
    int GetPaletteEntries() const { return m_nPaletteEntries; }

    COLORREF GetPaletteColour(int index) const;
    void SetPaletteColour(int index, COLORREF colour);
    // 256 entries from 'from' (index 0) through 'middle' (128) to 'to' (255); fewer entries
    // spread the same way.
    void RampPalette(COLORREF from, COLORREF middle, COLORREF to);
    // Moves every palette entry towards the colour by the percent.
    void BlendPalette(COLORREF colour, int percent);
    // Each channel becomes (entry * (100 - p) + colour * p) / 100, p from 0 to 100.
    static COLORREF Blend(COLORREF entry, COLORREF colour, int percent);

    // Palette index (or, at 24 bits, the colour) of the pixel at x, y counted from the top.
    DWORD GetPixel(int x, int y) const;
    void SetPixel(int x, int y, DWORD value);
    // Row y counted from the top; rows lie bottom-up in the block.
    const BYTE* GetRow(int y) const;

    // Fills an 8-bit bitmap with a shading over its palette: 0 noise, 1 diagonal shade,
    // 2 horizontal shade, 3 vertical shade, 4 horizontal bump, 5 vertical bump, 6 soft bump,
    // 7 hard bump, 8 metal; then adds random noise of up to the amplitude. Other effects give a
    // flat fill. The noise is the same for the same seed.
    void FillEffect(int effect, int noise, unsigned seed = 1);

private:
    BYTE* Row(int y);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nStride = 0;
    int m_nPaletteEntries = 0;
    std::vector<BYTE> m_block;
};
