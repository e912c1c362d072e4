// The one integer reader, read leniently (the count box) and strictly (StrToInt).
#include "sysutils.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a text and the value the lenient reading must give for it.
struct LenientCase {
    const char *text;
    int32_t value;
};

// The count box's examples: what the lenient reading makes of each text.
const LenientCase kLenientCases[] = {
    {"", 0},           {" ", 0},          {"1", 1},          {"7", 7},
    {" 5", 5},         {"5 ", 5},         {"5x", 5},         {"3.5", 3},
    {"abc", 0},        {"-3", -3},        {"-3x", 3},        {"+7", 7},
    {"$A", 10},        {"0x8", 8},        {"$B", 11},        {"$", 0},
    {"11", 11},        {"12x", 12},       {"99999999999", 999999999},
    {"2147483648", INT32_MIN},            {"$FFFFFFFF", -1},
    {"x1f", 31},       {"X1F", 31},       {"0X10", 16},      {"0x", 0},
    {"-", 0},          {"+$5", 0},        {"-x5", 0},        {"\t5", 0},
    {"-2147483648", INT32_MIN},           {"2147483647", INT32_MAX},
    {"$123456789", 0x12345678},
};

TEST(IntegerReader, LenientValueOfEveryExample)
{
    for (const auto &c : kLenientCases)
        EXPECT_EQ(ReadInteger(c.text).Value, c.value) << "text '" << c.text << "'";
}

TEST(IntegerReader, NumbersBeyondThirtyTwoBitsWrap)
{
    // One past INT32_MAX comes out negative, and one below INT32_MIN comes out positive.
    EXPECT_LT(ReadInteger("2147483648").Value, 0);
    EXPECT_GT(ReadInteger("-2147483649").Value, 0);
}

// Strict reading takes leading blanks, a sign, the $ and 0x prefixes and leading zeros. It refuses
// trailing text, a tab, empty input and values outside 32 bits.
TEST(IntegerReader, StrictAcceptsWholeNumbersOnly)
{
    EXPECT_EQ(StrToInt("  7"), 7);
    EXPECT_EQ(StrToInt("-3"), -3);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt("$A"), 10);
    EXPECT_EQ(StrToInt("0x8"), 8);
    EXPECT_EQ(StrToInt("03"), 3);
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // Several of these have lenient values in the table above, for example "$123456789" gives
    // 0x12345678 and "2147483648" gives INT32_MIN.
    for (const char *refused : {"", " ", "5x", "5 ", "3.5", "abc", "-", "$", "0x", "+$5",
                                "2147483648", "-2147483649", "99999999999", "$123456789", "\t5"}) {
        try {
            StrToInt(refused);
            // Reached only when StrToInt returned instead of throwing.
            ADD_FAILURE() << "accepted '" << refused << "'";
        } catch (const EConvertError &e) {
            // The expected message has no final period, unlike the text the search test expects in
            // its message box.
            EXPECT_EQ(e.Message, std::string("'") + refused + "' is not a valid integer value");
        }
    }
}

} // namespace
