// The finder's program icon: a crossword grid with a found word in yellow under a
// magnifying glass, 32 x 32 pixels in the 16 standard colours.
#include "assets.h"

namespace {

// The 16 standard colours, indexed by the hexadecimal digits of the rows below.
constexpr unsigned char Palette[16][3] = {
    {0, 0, 0},       // 0 black
    {128, 0, 0},     // 1 maroon
    {0, 128, 0},     // 2 green
    {128, 128, 0},   // 3 olive
    {0, 0, 128},     // 4 navy
    {128, 0, 128},   // 5 purple
    {0, 128, 128},   // 6 teal
    {192, 192, 192}, // 7 silver
    {128, 128, 128}, // 8 grey
    {255, 0, 0},     // 9 red
    {0, 255, 0},     // A lime
    {255, 255, 0},   // B yellow
    {0, 0, 255},     // C blue
    {255, 0, 255},   // D fuchsia
    {0, 255, 255},   // E aqua
    {255, 255, 255}, // F white
};

constexpr int Size = 32;

constexpr const char *Rows[Size] = {
    "00000000000000000000000000000007",
    "0FFFFF0FFFFF0444440FFFFF0FFFFF07",
    "0FFFFF0FFFFF0444440FFFFF0FFFFF07",
    "0FFFFF0FFFFF0444440FFFFF0FFFFF07",
    "0FFFFF0FFFFF0444440FFFFF0FFFFF07",
    "0FFFFF0FFFFF0444440FFFFF0FFFFF07",
    "00000000000000000000000000000007",
    "0FFFFF0444440FFFFF0FFFFF04444407",
    "0FFFFF0444440FFFFF0FFFFF04444407",
    "0FFFFF0444440FFFFF0FFFFF04444407",
    "0FFFFF0444440FFFFF0FFFFF04444407",
    "0FFFFF0444440FFFFF0FFFFF04444407",
    "00000000000000000000000000000007",
    "0BBBBB0BBBBB0BB0088888000FFFFF07",
    "0B1B1B0B11BB0B088B0CCC880FFFFF07",
    "0B111B0B1B1B0088BF0CCCC880FFFF07",
    "0B1B1B0B11BB0081FF0CCCCC80FFFF07",
    "0BBBBB0BBBBB08BFFB0CCCCC080FFF07",
    "00000000000008000000000008000007",
    "0444440FFFFF08EEEE0EEEEE080FFF07",
    "0444440FFFFF08EEEE0EEEEE080FFF07",
    "0444440FFFFF08EEEE0EEEEE080FFF07",
    "0444440FFFFF008EEE0EEEEE80FFFF07",
    "0444440FFFFF0088EE0EEEE880FFFF07",
    "00000000000000088000008801000007",
    "0FFFFF0FFFFF0440088888001110FF07",
    "0FFFFF0FFFFF0444400000FF01110F07",
    "0FFFFF0FFFFF0444440FFFFF00111007",
    "0FFFFF0FFFFF0444440FFFFF0F011107",
    "0FFFFF0FFFFF0444440FFFFF0FF01110",
    "00000000000000000000000000000111",
    "77777777777777777777777777777011",
};

int PaletteIndex(char digit)
{
    return digit <= '9' ? digit - '0' : digit - 'A' + 10;
}

} // namespace

TBitmap ProgramIconBitmap()
{
    TBitmap icon;
    icon.Width = Size;
    icon.Height = Size;
    icon.Rgb.reserve(Size * Size * 3);
    for (const char *row : Rows)
        for (int x = 0; x < Size; ++x)
            for (unsigned char channel : Palette[PaletteIndex(row[x])])
                icon.Rgb.push_back(channel);
    return icon;
}
