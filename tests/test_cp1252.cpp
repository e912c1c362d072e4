// The cp1252 boundary: conversions both ways and the code page's capitals.
#include "cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, ConvertsTheCodePagesOwnCharacters)
{
    EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "café €");
    EXPECT_EQ(Utf8ToAnsi("CAFÉ Ÿ œ"), "CAF\xC9 \x9F \x9C");
    EXPECT_EQ(Utf8ToAnsi("łódź"), "?\xF3" "d?"); // ł and ź are not in cp1252
}

TEST(Cp1252, UpperCaseFollowsTheCodePage)
{
    EXPECT_EQ(AnsiUpperCase("abz \xE9\xFF\x9A\xF7\xDF"), "ABZ \xC9\x9F\x8A\xF7\xDF"); // ÷ and ß stay
}
