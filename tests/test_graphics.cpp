// Pictures: the JPEG decoder, the embedded start-up photograph and the program icon.
#include "assets.h"
#include "graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

// Rgb holds three bytes per pixel, row after row, so pixel (x, y) starts at (y * Width + x) * 3;
// for example, (2, 1) in a 461-wide picture starts at byte 1389. The row is widened to size_t
// first so that the product is computed in size_t, not int.
std::array<unsigned char, 3> PixelAt(const TBitmap &bitmap, int x, int y)
{
    const unsigned char *p = &bitmap.Rgb[(static_cast<std::size_t>(y) * bitmap.Width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Gathers the distinct colours of rows top to bottom - 1 across the full width; the set drops
// repeats, so its size is the colour count.
std::set<std::array<unsigned char, 3>> ColoursIn(const TBitmap &bitmap, int top, int bottom)
{
    std::set<std::array<unsigned char, 3>> colours;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
            colours.insert(PixelAt(bitmap, x, y));
    return colours;
}

} // namespace

TEST(StartFoto, DecodesToAColourPictureOfItsSize)
{
    TBitmap photo;
    ASSERT_TRUE(DecodeJpeg(StartFotoJpeg, StartFotoJpegSize, photo));
    EXPECT_EQ(photo.Width, 461);
    EXPECT_EQ(photo.Height, 375);
    ASSERT_EQ(photo.Rgb.size(), 461u * 375u * 3u);

    // A pixel counts as colour only if all three channels differ pairwise, so grey pixels and
    // pixels with two equal channels do not count.
    bool colour = false;
    for (std::size_t i = 0; i < photo.Rgb.size(); i += 3)
        colour = colour || (photo.Rgb[i] != photo.Rgb[i + 1] && photo.Rgb[i + 1] != photo.Rgb[i + 2] &&
                            photo.Rgb[i] != photo.Rgb[i + 2]);
    EXPECT_TRUE(colour);

    // The water fills the lower part above the band the label covers; it is not one flat tone.
    EXPECT_GT(ColoursIn(photo, 200, 344).size(), 100u);
}

TEST(StartFoto, IsStoredAsAProgressiveJpeg)
{
    bool progressiveFrame = false;
    // Scans for the JPEG progressive frame marker FF C2 anywhere in the data; i + 1 < size keeps
    // the second byte in range.
    for (std::size_t i = 0; i + 1 < StartFotoJpegSize; ++i)
        progressiveFrame = progressiveFrame || (StartFotoJpeg[i] == 0xFF && StartFotoJpeg[i + 1] == 0xC2);
    EXPECT_TRUE(progressiveFrame);
}

TEST(DecodeJpeg, DamagedDataGivesFalseAndAnEmptyBitmap)
{
    const std::vector<unsigned char> firstHalf(StartFotoJpeg, StartFotoJpeg + StartFotoJpegSize / 2);
    std::vector<unsigned char> garbage(4096);
    // A fixed byte pattern, so every run feeds the decoder the same garbage.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 131 + 7);
    // The photo's first 600 bytes come first, so the decoder meets valid leading data before the
    // garbage.
    std::vector<unsigned char> headerThenGarbage(StartFotoJpeg, StartFotoJpeg + 600);
    headerThenGarbage.insert(headerThenGarbage.end(), garbage.begin(), garbage.end());

    const struct {
        const char *name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"first half", firstHalf},
        {"garbage", garbage},
        {"header, then garbage", headerThenGarbage},
        {"nothing", {}},
    };
    for (const auto &c : cases) {
        TBitmap bitmap;
        bitmap.Width = 1; // stale content must not survive a failure
        bitmap.Height = 1;
        bitmap.Rgb = {1, 2, 3};
        // Captured so the test can check that a failed decode writes nothing to stderr.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), bitmap)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_TRUE(bitmap.Empty()) << c.name;
        EXPECT_TRUE(bitmap.Rgb.empty()) << c.name;
    }
}

TEST(ProgramIcon, Is32By32InAtMost16Colours)
{
    const TBitmap icon = ProgramIconBitmap();
    EXPECT_EQ(icon.Width, 32);
    EXPECT_EQ(icon.Height, 32);
    ASSERT_EQ(icon.Rgb.size(), 32u * 32u * 3u);
    const auto colours = ColoursIn(icon, 0, 32);
    EXPECT_LE(colours.size(), 16u);
    // More than two colours rules out a blank or two-tone picture.
    EXPECT_GT(colours.size(), 2u);
}
