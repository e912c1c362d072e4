// Pictures as the windows hold them: decoded pixels, ready to be drawn.
#pragma once

#include <cstddef>
#include <vector>

// An RGB picture: Height rows of Width pixels, three bytes (red, green, blue) each.
struct TBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgb;
    bool Empty() const { return Width == 0 || Height == 0; }
};

// Decodes a JPEG image (baseline or progressive, colour or grey) into RGB.
// Corrupt or truncated data gives false and leaves out empty; nothing is printed.
bool DecodeJpeg(const unsigned char *data, std::size_t size, TBitmap &out);
